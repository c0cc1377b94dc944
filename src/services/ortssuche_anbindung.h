#pragma once
// Binds the place search into the program: the map window's "btnOrtssuche" and start-up
// search, the open command's "FKZ (*.fkz)" entry, and the map the hit display drives.
#include "services/gazetteer_treffer.h"

class FormMap;

// The hit display's map: the map window's own fields and handlers.
class FormMapOrtssucheKarte : public OrtssucheKarte
{
public:
    explicit FormMapOrtssucheKarte(FormMap& karte) : m(karte) {}
    QString Maßstabsanzeige() const override;
    void MaßstabAnwenden(const QString& zahl) override;
    QString Referenzkoordinaten() const override;
    void ReferenzAnwenden(const QString& text) override;
    QString Ebene(int ebene) const override;
    void EbeneTextSetzen(int ebene, const QString& text) override;
    void EbeneWählen(const QString& name, int ebene) override;
    void LayerEbene2Leeren() override;
    void UmringZeichnen(const QString& umring) override;
    void PunktZeichnen(const QString& rechtswert, const QString& hochwert) override;

private:
    FormMap& m;
};

// Shows the search window for the map (made on first use, the map as owner).
void OrtssucheZeigen(FormMap& karte);
// The start-up search by parcel key: the key into txtFKZ, the cadastre tab, the search.
void OrtssucheStartsucheAusführen(FormMap& karte, const QString& fkz);
// Registers the hooks (before the main window is made).
void OrtssucheAnbinden();

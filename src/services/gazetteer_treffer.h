#pragma once
// Showing a picked hit on the map: presets of the first two map levels and the scale by
// the kind of the hit, the centre, the outline or point over the map; then the parcel
// fields of the cadastre tab from the picked line, its neighbours and the answer table.
#include "services/ortssuche_zustand.h"

// What the hit display needs of the map window. The real one writes the map window's
// fields visibly and runs what their Enter and click handlers run; tests record calls.
class OrtssucheKarte
{
public:
    virtual ~OrtssucheKarte() = default;
    // The displayed scale ("1:10000").
    virtual QString Maßstabsanzeige() const = 0;
    // Writes the scale number into the scale field and applies it (the map rebuilds).
    virtual void MaßstabAnwenden(const QString& zahl) = 0;
    // The centre field "E;N".
    virtual QString Referenzkoordinaten() const = 0;
    // Writes the centre field and applies it (the map rebuilds).
    virtual void ReferenzAnwenden(const QString& text) = 0;
    // The text of the service box of level 1 or 2, and setting that text directly.
    virtual QString Ebene(int ebene) const = 0;
    virtual void EbeneTextSetzen(int ebene, const QString& text) = 0;
    // Selects the entry of that name in the level's list (nothing when missing).
    virtual void EbeneWählen(const QString& name, int ebene) = 0;
    virtual void LayerEbene2Leeren() = 0;
    // The outline text or the point symbol over the map picture.
    virtual void UmringZeichnen(const QString& umring) = 0;
    virtual void PunktZeichnen(const QString& rechtswert, const QString& hochwert) = 0;
};

// The centre of an outline text: the mean of its coordinate pairs (split at blank runs).
// False when it holds no pair.
bool UmringSchwerpunkt(const QString& umring, double& rechts, double& hoch);

// The hit display (listSucheNach_Click). Without a map nothing is drawn or applied.
void listSucheNach_Click(OrtssucheZustand& z, OrtssucheKarte* karte);

// The parcel details of the picked line (run by the hit display, not on the coordinates
// tab). Reads the answer table of the working directory.
void TrefferDetails(OrtssucheZustand& z);

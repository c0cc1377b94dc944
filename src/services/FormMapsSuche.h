#pragma once
// The place-search window "suche nach ... in Brandenburg": four tabs of input fields, the
// hit list, the result grid in the wide view and the buttons. It only wires its controls
// to the search functions; their state travels in an OrtssucheZustand.
#include "services/gazetteer_batch.h"
#include "services/ortssuche_zustand.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class OrtssucheKarte;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

class FormMapsSuche : public QWidget
{
public:
    explicit FormMapsSuche(QWidget* eltern = nullptr);

    void Form_Load();
    // The search ("Anfrage"), the hit display and the batch lookup of a parcel list.
    void cmdSuchen_Click();
    void listSucheNach_Click();
    void easyToUseGazetteerKoordAusFKZ(const QString& datei);
    void cmdDateilDAO_Click();
    void cmdDel_Click();
    void cmdSchließen_Click();
    void TabStripSuche_Click(int tab);
    // The result grid's row handler for a row from 0.
    void GridDAO_Zeile(int zeile);

    // The map the hit display drives, and the request log; unset: no map, no log.
    std::function<OrtssucheKarte*()> Karte;
    std::function<void(const QString&)> Protokoll;
    // The wait frame of the batch lookup.
    FkzUmgebung Warten;

    OrtssucheZustand& Zustand() { return z; }
    // Control texts into the state, and back.
    void Einlesen();
    void Anzeigen();
    int BreiteTwips() const { return breiteTwips; }

    QFrame* FrameMapsSuche;
    QTabWidget* TabStripSuche;
    QLineEdit *txtOrt, *txtPLZ, *txtStr, *txtNr;
    QLineEdit *txtGem, *txtFlur, *txtFlst, *txtKreis, *txtGemeinde, *txtBBox, *txtFKZ;
    QLineEdit* txtKoord;
    QLineEdit* txtHostnameEasyToUseGazetteer;
    QLineEdit *KooYX, *txtMaxFeature, *txtFindFeature;
    QCheckBox *chkFlstAnzeigen, *chkEasyToUseGazetteerAnfrage, *chkSchwerpunkt, *chkSucheEinkringeln;
    QPushButton *cmdDateilDAO, *cmdDel, *cmdSuchen, *cmdSchließen;
    QListWidget* listSucheNach;
    QTableWidget* GridDAO;
    QLabel* Label12;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Ausführen(const std::function<void()>& handler);
    void Beschäftigt(bool ja);
    void EnterTaste(QLineEdit* feld);
    void BreiteSetzen(int twips);
    OrtssucheUmgebung Umgebung();

    OrtssucheZustand z;
    QList<QWidget*> zeigerZurück;
    int breiteTwips = 6585;
    bool läuft = false;     // a handler runs: the control events it causes are not handled
    bool belegt = false;    // a search runs: the search frame stays disabled
    bool geschlossen = false;   // closed while a handler ran: deleted when it is done
};

// The single window (made on first use, with the map window as owner).
FormMapsSuche& FormMapsSucheHolen(QWidget* eltern = nullptr);
// The window when it exists, else nullptr.
FormMapsSuche* FormMapsSucheInstanz();

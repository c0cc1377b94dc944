#pragma once
// What the main window needs of windows and commands that live in other parts of the
// program (the open command, the exports, the map window, the NAS window). Each part
// registers its entry here when it is built; until then the main window shows the
// command disabled with a tooltip that says it is not available yet.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// The map window as the main window drives it.
class KartenFensterSchnittstelle
{
public:
    virtual ~KartenFensterSchnittstelle() = default;
    virtual bool Existiert() const = 0;              // the window is loaded (MapGeöffnet)
    virtual void Erzeugen() = 0;                     // load it hidden, with its load sequence
    virtual void Zeigen() = 0;                       // modeless, owned by the main window
    virtual void MapLoad() = 0;                      // rebuild the map
    virtual void MapVisSetzen(bool gedrückt, bool aktiv) = 0;   // its own btnMapVis
    // When shown: in front of the other windows and the active one (a message of its build
    // may have had another window in front).
    virtual void NachVorn() {}
    // Runs `tun` once the map stands with its picture: at once when no build is running or
    // due, else when the build that runs or is due (a new map's first picture) has ended,
    // with the map as the window its boxes stand over.
    virtual void WennAufgebaut(std::function<void()> tun) { tun(); }
    virtual void DemoTimerAus() = 0;                 // stop the slide show
    virtual void Entladen() = 0;

    // What the point window drives, by direct calls on the map's own controls (the
    // defaults do nothing, for a map without these controls).
    // txtMapReferenzkoordinaten takes the text, then cmdNeueReferenz: new centre, redraw.
    virtual void ReferenzSetzen(const QString& text) { (void)text; }
    // comboMapMaßstabManu: its text, and a new text taken as by its Enter (redraw).
    virtual QString MaßstabText() const { return QString(); }
    virtual void MaßstabSetzen(const QString& text) { (void)text; }
    // The map picture's size in points.
    virtual double BildBreitePunkte() const { return 0; }
    virtual double BildHöhePunkte() const { return 0; }
    // Repaint at once, the map picture visible.
    virtual void Neuzeichnen() {}
    // Zoom window released, pan copy for the free format, tile and zoom flags off,
    // temporary drawings gone.
    virtual void MauswerkzeugeZurücksetzen() {}
    // Selects the service preset of that name ("BB-Basemap") unless it is the current one.
    virtual void DienstVorlageWählen(const QString& name) { (void)name; }
    // MapZoomFensterModus: the tool lock while another window's command runs.
    virtual void ZoomFensterModusSetzen(bool an) { (void)an; }
    // btnQGIS: the point window, shown with the map as owner.
    virtual void PunktfensterZeigen() {}
};

// The NAS window as the main window drives it.
class NASFensterSchnittstelle
{
public:
    virtual ~NASFensterSchnittstelle() = default;
    virtual void Zeigen() = 0;                       // modeless, without owner
    virtual void Verbergen() = 0;                    // the window's own hide command
    virtual QString ComboTblText() const = 0;
    virtual void ComboTblSetzen(const QString& tabelle) = 0;
    virtual void ComboTbl_Click() = 0;
    virtual void LstAuswFkzKatavoSetzen(const QStringList& kennzeichen) = 0;
    virtual bool TabelleVorhanden(const QString& tabelle) = 0;   // in the working database
    virtual void NaBerechnungVorbereiten() = 0;      // tick chkNaBerechnung, chkMitNaBerechnung, chkMitFlächenAnpassung
    virtual void AuswahlNaBerechnung() = 0;
    virtual void ALKISZusammenstellung() = 0;
    virtual void ALKISnachKatavo() = 0;
    virtual void MitNaBerechnungAus() = 0;           // untick chkMitNaBerechnung
};

struct Anbindungen
{
    std::function<void()> ALBDatenLaden_Click;              // the open command
    std::function<void()> ALBDatenSpeichernUnter_Click;     // save-as and export
    std::map<QString, std::function<void()>> Markierung;     // marking menu entries by key
    std::function<void()> GridHtmlBericht;                   // the grid as HTML report
    std::function<void()> FlurstücksnachweisPDF;             // PDF parcel statement
    std::function<void(int knopf)> GridKatavo_MouseUp;       // selection hand-over to the map
    std::function<void()> GridKatavo_KeyUp;                  // the same after a key changed the selection
    std::map<QString, std::function<void()>> Zwischenablage; // clipboard panel buttons by name
    std::function<void()> NaAnpassung2019;                   // land-use names of all rows (NA-2019)
    std::function<KartenFensterSchnittstelle*()> Karte;      // the map window (created on demand)
    std::function<NASFensterSchnittstelle*()> NAS;           // the NAS window (created on demand)
};

// The registry the main window reads when it builds its toolbars.
inline Anbindungen& HauptfensterAnbindungen()
{
    static Anbindungen a;
    return a;
}

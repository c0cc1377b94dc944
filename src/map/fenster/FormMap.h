#pragma once
// The map window: the map picture with its canvas on the left, the options panel with the
// scale, shift, reference point and EPSG controls on the right, the toolbar across the top
// and the pointer's coordinates in the status bar. The logic lives in the canvas, the map
// build and the controls; the window wires widgets to them.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/karte/kartensteuerung.h"
#include "map/karte/mauswerkzeuge.h"
#include "map/info/miniladen.h"

class DataGrid;
class KartenEbenen;
struct Startumgebung;
class FormXMLMiniLaden;
struct KurzinfoUmgebung;
class QAction;
class QListWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;

class FormMap;
// The place search: "btnOrtssuche" opens it, and the first drawing runs the start-up search
// by parcel key (MapStartSucheFKZ). Set by the search window's binding; unset, the button
// stays disabled.
inline std::function<void(FormMap&)> OrtssucheÖffnen;
inline std::function<void(FormMap&, const QString& fkz)> OrtssucheStartsuche;

class FormMap : public QMainWindow
{
public:
    explicit FormMap(QWidget* eltern = nullptr);
    ~FormMap() override;

    // The load sequence: map state defaults, start flags, Timer3.
    void Form_Load();
    // The first drawing after the window has been laid out (and after every resize while
    // "chkAutoZeichnen" is ticked).
    void Timer1_Timer();
    // Builds the map with the texts of the controls, and shows the results in them.
    void MapLoad();
    // The wait frame.
    void BitteWarten(bool zeigen, const QString& text);

    // The hand-over grid the parcel drawing reads (the main window's sevGridDummy).
    void ÜbergabeSetzen(const DataGrid* grid) { aufbau.Übergabe = grid; }
    // The main grid the short information searches and marks (GridKatavo).
    void HauptrasterSetzen(DataGrid* grid) { hauptraster = grid; }
    // The hand-over grid itself, which the remove button empties.
    void ÜbergaberasterSetzen(DataGrid* grid)
    {
        übergaberaster = grid;
        aufbau.Übergabe = grid;
    }
    // The parcel buttons: all (true) or the marked rows of the main grid handed over, with
    // filling and labels by service; the hand-over itself belongs to the main window.
    void FlurstückeDarstellen(bool alle);
    void btnVisualisierungEntfernen_Click();
    std::function<void(bool alle)> FlurstückeÜbergeben;
    // The main window's btnMapVis, set in pairs with the map's own.
    std::function<void(bool gedrückt, bool aktiv)> HauptMapVisSetzen;
    // The point file dialog (a file dialog unless set).
    std::function<QString()> PunktdateiWählen;
    // The GRAFBAT file dialog of "btnMapAlkisVis" (a file dialog unless set).
    std::function<QString()> GrafbatWählen;
    // The toolbar's commands by button key, and the drop-down buttons' entries.
    void Coolbar2_ButtonClick(const QString& schlüssel);
    void Coolbar2_ButtonMenuClick(const QString& knopf, const QString& eintrag);
    QAction* Menüeintrag(const QString& knopf, const QString& schlüssel) const;
    // The commands whose windows other parts build: enabled once registered, else disabled
    // with "(noch nicht verfügbar)"; a registered one runs instead of the map's own handling.
    void FremdbefehleAbgleichen();
    bool FremdbefehlAusführen(const QString& schlüssel);
    // The feature-information tool: pressed, it owns the mouse (the parcel information is
    // released and disabled); released, its answer window goes.
    void btnMapInfo_Click(bool gedrückt);
    // "btnMapInfo" enabled again, unless its window is not part of the program yet.
    void MerkmalsknopfFreigeben();
    // Files dropped on the map: the first becomes the point file, shown at once. Nothing
    // happens while a tool hides the dragging copy (zoom, label tool, paper format).
    void MovePicture_OLEDragDrop(const QStringList& dateien);
    bool MovePictureSichtbar() const;
    // Shows or hides the dragging copy `MovePicture` (which then receives the mouse).
    void MovePictureSetzen(bool sichtbar);
    // The mouse on the dragging copy: drag to pan, middle button for the zoom tool.
    // Positions are in the copy's own units (the map's pixels minus the drag offset).
    void MovePicture_MouseDown(int knopf, int umschalt, double x, double y);
    void MovePicture_MouseMove(int knopf, int umschalt, double x, double y);
    void MovePicture_MouseUp(int knopf, int umschalt, double x, double y);
    // The last pointer position of the pointer refresh; -1 after every build.
    double MausStartX = -1, MausStartY = -1;
    // The cursor file last set on the map.
    QString Zeigername;
    // Called first by every toolbar command (lets a test make a command fail).
    std::function<void(const QString&)> Coolbar2_Prüfung;
    // Rubber bands, outlines and labels over the built map vanish; the map stays.
    void TemporäreZeichnungenLöschen();
    // The question whether to empty a crowded working directory (a message box unless set).
    std::function<bool(const QString&)> Aufräumfrage;
    // The floating parcel list of the short information (made when first needed).
    FormXMLMiniLaden* MiniLaden();
    KurzinfoUmgebung KurzinfoZiele();
    void MapVisSetzen(bool gedrückt, bool aktiv);
    bool MapVisGedrückt() const;
    // Set by the print extension: the print menu ("btnMapDrucken") and the image export
    // ("btnMapSpeichern").
    std::function<void(const QString& eintrag)> Druckmenü;
    std::function<void()> MapSpeichernAls;
    // The paper format's routine (plot box, scale bar, source notice over the finished map),
    // for windows that put a new picture into the map themselves.
    std::function<void()> comboMapFormat_Click;
    // A toolbar button by key ("btnMapVis", "btnMapZoomFenster", "btnMapNeuZeichnen").
    QAction* Knopf(const QString& schlüssel) const;

    // The web map levels with their controls and tools.
    KartenEbenen* WebEbenen = nullptr;
    Kartenleinwand& Leinwand() { return leinwand; }
    Kartenaufbau& Aufbau() { return aufbau; }
    Kartensteuerung& Steuerung() { return steuerung; }
    Kartenmauswerkzeuge& Werkzeuge() { return werkzeuge; }
    KartenEingaben& Eingaben() { return e; }

    // Controls other windows read and write.
    KartenWidget* PictureMap;
    QComboBox* comboMapMaßstabManu;
    QPushButton* cmdMapMKorr;
    QCheckBox* chkZoomDoppelt;
    QCheckBox* chkAutoZeichnen;
    QCheckBox* chkMitFüllung;
    QCheckBox* chkMitFüllungLöschen;
    QCheckBox* chkDarstellungGGoutMitPunkten;
    QCheckBox* chkBeschrFlstNr;
    QLineEdit* MapVerschiebung;
    QLineEdit* MapMaßstabKorr;
    QPushButton *cmdMapXplus, *cmdMapXminus, *cmdMapYplus, *cmdMapYminus;
    QLineEdit* txtMapReferenzkoordinaten;
    QPushButton* cmdNeueReferenz;
    QComboBox* ComboEPSG;
    QLineEdit* txtEPSG;
    QPushButton* cmdNeuZeichnen;
    QPushButton* cmdRefresh;
    QLineEdit* MapAnzMaßstab;
    QLineEdit* txtYMapMouse;
    QLineEdit* txtXMapMouse;
    QLabel* StatusProjektion;     // status panel 2
    QLabel* StatusGeographisch;   // status panel 5
    QLabel* labelEigentTemp;      // owner names next to the hovered parcel
    QListWidget* listXMLFKZ;      // keys marked by the short information
    QTimer* TimerALBKurzinfoGesperrt;
    QPushButton *btnVisualisiereAlleFlstAusAlkis, *btnVisualisiereMarkierteFlstAusAlkis, *btnVisualisierungEntfernen;
    QFrame* xpFrameBitteWarten;
    QLabel* LabelBitteWarten;
    QSlider* slidMapMaßstab;
    QSlider* slidMapVerschiebung;
    QLineEdit* AnzeigeMapMaßstabKorr;
    QLineEdit* AnzeigeMapVerschiebung;
    QTimer* Timer2;
    // The options panel on the right; the option tab strip (paper format, display, web map
    // requests) stands in the fourth tab of the service tab strip, and the print part puts
    // its paper format into the first page (a vertical layout).
    QFrame* FormMapOpt;
    QTabWidget* sevTabStripOptionen;
    QWidget* SeitePlotbox;
    // Enables or disables the controls standing directly in the options panel; those of
    // its tab strips are left alone.
    void OptionsfeldEnabled(bool an);
    // The service tab strip's fourth tab, "Optionen" (its rule then shows the first page
    // of the option tab strip).
    void TabOptionenWählen();
    QToolBar* Coolbar2;
    QTimer* Timer1;
    QCheckBox* chkDemoKatavo;
    QTimer* DemoTimer;
    QTimer* Timer4;
    bool DemoZoomKleiner = true;
    // The display switches and their timers.
    void chkAutoZeichnen_MouseDown();
    void chkBeschrFlstNr_Click();
    void chkMitFüllung_Click();
    void chkMitFüllungLöschen_Click();
    void chkDemoKatavo_Click();
    void DemoTimer_Timer();
    void Timer4_Timer();
    // The tile window of "btnMapKacheln", set at start-up by the tile download: told
    // "Zeigen" by the tools entry, "Laden" when the map loads, "Schließen" when the map closes
    // and "MausLos" after every mouse-up on the pan picture; "BearbeitenAus" ends its
    // edit mode (the zoom button and the point window's mouse-tool reset).
    static inline std::function<void(FormMap&, const QString& ereignis)> Kachelfenster;
    // Selects the first level-3 service containing the text (the level lists belong to the
    // service set-up; unset, nothing is selected).
    std::function<void(const QString&)> WMSEbene3Wählen;
    // The web map service windows plug in here (the services library registers itself): the
    // button that opens the layer control window, the legend box, and what runs after a build.
    QPushButton* cmdWebDienste = nullptr;
    QCheckBox* chkLegendeShow = nullptr;
    // Work after every map build, in the order the extensions added it (the layer run, the
    // paper format's plot box).
    std::vector<std::function<void()>> NachMapLoad;
    // Runs `tun` once the window stands with its picture: at once when no build runs and
    // none is due (the layout's redraw timer), else after the build that ends that.
    void WennAufgebaut(std::function<void()> tun);
    // Extensions of other libraries, applied to every new map window at the end of its
    // construction, in the order they were registered.
    inline static std::vector<std::function<void(FormMap&)>> Erweiterungen;
    // What Enter in the scale field and a click on cmdNeueReferenz run: the field's text
    // applied and the map rebuilt (other windows write the field first).
    void MaßstabfeldAnwenden();
    // Inserts an entry into the request log `txtErrorTextBox` at its caret (every window
    // that logs requests writes there).
    void ProtokollEinfügen(const QString& text);
    // The centre box applied as by cmdNeueReferenz; false when the centre was refused.
    bool ReferenzfeldAnwenden();

    // Start-up and shut-down. The load's state defaults beyond the controls' own (EPSG
    // code and zone, status panels, the parcel-number choice), and Timer3 250 ms later.
    void StartzustandSetzen();
    // A start that found no centre: nothing is built, the option controls are not left
    // locked, and the user is told once per opening (a resize runs the start again).
    void StartOhneMitte();
    // Chooses a paper format by code, as a pick in the print set-up's format box does.
    void PapierformatWählen(const QString& format);
    QTimer* Timer3;
    void Timer3_Timer();
    // The toolbar's end: hides the map and its satellite windows and shows the main
    // window again (after "/map" the program ends).
    void MapBeenden();
    // The close box asks first; closing by code does not.
    bool Form_QueryUnload(bool vomBenutzer);
    // The smallest map picture, 9375 twips square plus the paper format's difference; the
    // window's minimum follows from its layouts.
    void MindestgrößeSetzen();
    // The status bar's seven panels by number (1 to 7): 2 is StatusProjektion, 5 StatusGeographisch.
    QLabel* Statusfeld(int nummer) const;
    DataGrid* Hauptraster() const { return hauptraster; }
    // The main window as start and end need it (set by the registration).
    std::function<bool()> HauptMapVisGedrückt;
    std::function<void()> HauptfensterZeigen;
    std::function<void()> NurKarteBeenden;   // "/map": the main window's end timer

    // The mouse wheel over the map picture zooms around the pointer (hooked while active).
    void MausradAnbinden(bool an);

protected:
    void changeEvent(QEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    // Control texts into the model before a handler, and back afterwards.
    void Einlesen();
    void Anzeigen();
    // Around every build, whichever command started it: the floating list out of the way
    // before; after, the closing steps (list, tool state, the extensions' NachMapLoad).
    void AufbauBeginnen();
    void AufbauAbschließen();
    // What waits for the picture (WennAufgebaut), run once the build's own work has returned.
    std::vector<std::function<void()>> wennAufgebaut;
    void WartendeNachDemBild();
    int abschlüsse = 0;
    bool listeWiederZeigen = false;
    bool ohneMitteGemeldet = false;
    // Set by every load until the window is next shown: that showing lays it out as a new
    // window, and its first picture follows.
    bool anordnungNachLaden = false;
    void MausradFelderAbgleichen();
    void Ausführen(const std::function<void()>& handler);
    void MausGedrückt(int knopf, int umschalt, double x, double y);
    void MausBewegt(int knopf, int umschalt, double x, double y);
    void MausLosgelassen(int knopf, int umschalt, double x, double y);
    void slidMapMaßstab_MouseMove();
    void Coolbar2_Befehl(const QString& schlüssel);
    void KoordinatenZeigen(double x, double y);
    void ZeigerSetzen(const QString& datei);
    QPointF ziehstart;
    bool ziehstartGesetzt = false;
    void slidMapVerschiebung_MouseMove();
    QScrollArea* reiter = nullptr;   // holds the service tab strip in the options panel

    DataGrid* hauptraster = nullptr;
    DataGrid* übergaberaster = nullptr;
    QPointer<FormXMLMiniLaden> miniLaden;
    bool kurzinfoErsteSperre = true;
    KartenEingaben e;
    Kartenleinwand leinwand;
    Kartenaufbau aufbau{leinwand, e};
    Kartensteuerung steuerung{aufbau, e};
    Kartenmauswerkzeuge werkzeuge{leinwand, aufbau, e};
};

// The deferred start's view of the window (levels, main grid, controls, the build).
Startumgebung StartumgebungDerKarte(FormMap& f);

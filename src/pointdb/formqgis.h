#pragma once
// The point window: point list, height history, line table, display options and the
// toolbar with the file commands. It only wires its controls to the headless operations;
// the options the map's overlay reads are kept in the shared state object.
#include "pointdb/linien.h"
#include "pointdb/punktdb.h"

#include <QMainWindow>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMimeData;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;

// What the point window needs of the map it belongs to. The window moves and scales the
// map through the map's own controls, by direct calls.
class PunktKarte
{
public:
    virtual ~PunktKarte() = default;
    // Rebuilds the map (its drawing reads the shared point state).
    virtual void MapLoad() = 0;
    // Repaints the map window at once and shows the map picture.
    virtual void Neuzeichnen() = 0;
    // The text of the manual scale box, and a new text taken as by Enter (redraws).
    virtual QString MaßstabText() const = 0;
    virtual void MaßstabSetzen(const QString& text) = 0;
    // A centre text ("easting;northing" or "easting northing") taken as by the centre
    // button (redraws); false when the map refused it (after its own message).
    virtual bool ReferenzSetzen(const QString& text) = 0;
    // The map picture's size in its own units, the map's pixels.
    virtual double BildBreitePunkte() const = 0;
    virtual double BildHöhePunkte() const = 0;
    // The resolution the map's scale box counts those pixels with (its MapScreenDpi, which
    // the map keeps at 96): one pixel is 72 / dpi points of 1/72 inch.
    virtual double BildschirmDpi() const { return 96; }
    // Zoom window released, pan copy shown for the free format, tile and zoom flags off,
    // temporary drawings gone: a click on the map reaches the point look-up.
    virtual void MauswerkzeugeZurücksetzen() = 0;
    // Selects the service preset of that name unless it is the current one.
    virtual void DienstVorlageWählen(const QString& name) = 0;
    // The map's tool lock while a file command runs.
    virtual void ZoomFensterModusSetzen(bool an) = 0;
};

class FormQGIS : public QMainWindow
{
    Q_OBJECT
public:
    FormQGIS(PunktZustand& zustand, const QString& arbeitsverzeichnis, PunktKarte* karte,
             QWidget* owner = nullptr);
    ~FormQGIS() override;

    // The toolbar command of the button with this key.
    void Coolbar1_ButtonClick(const QString& key);
    // Lists a table of the current point database into the point list.
    void QGIS_öffnen(const QString& tabelle);
    // Checks (or clears) the document links of a table; the table stays selected afterwards.
    void LinksPrüfen(const QString& tabelle);
    // A file dropped on the drop box: starts the open command with it as starting name.
    bool DateiFallenLassen(const QMimeData* daten);

    // File choice: the title, the filter list ("Text (*.x)|*.x|"), the starting name, the
    // starting filter index (1-based); answers the path (empty when cancelled) and the chosen
    // index. Replaceable so that the window runs without a modal dialog.
    std::function<QString(const QString& titel, const QString& filter, const QString& start, int* index)> dateiWahl;
    // A question with Yes, No and Cancel; answers 0, 1 or 2.
    std::function<int(const QString& titel, const QString& text)> frage;
    // A message box.
    std::function<void(const QString& titel, const QString& text)> meldung;
    // The folder picker; empty when cancelled.
    std::function<QString(const QString& titel)> VerzeichnisAuswählen;
    // The save name of the line table when no point file was chosen.
    std::function<QString(const QString& titel)> speicherName;

    // The template database and its fallback; the tool tip of "öffne QGIS" names the first.
    void VorlageSetzen(const QString& pfad, const QString& ersatz);
    QString vorlagePfad, vorlageErsatzPfad;

    // The list actions (mouse-up on the list, search, sort, deletion, history).
    void GridQGIS_MouseUp();
    void QGISsuche_Click();
    void QGISSortNachNr_Click();
    void QGISZeileLöschen_Click();
    // The two map buttons.
    void QGISPunktwolkeEinpassen_Click();
    void QGISHardzoom_Click();
    // Line table commands.
    void LinienZuweisen(int spalte, const QString& wert);
    void QGISLinienSpeichern_Click();
    void Command3_Click();

    QToolBar* Coolbar1 = nullptr;
    QTabWidget* sevTabStripDienst = nullptr;
    QComboBox* ComboTabl = nullptr;
    QTableWidget* GridQGIS = nullptr;
    QTableWidget* QGISPktInfo = nullptr;
    QTableWidget* sevGridLinien = nullptr;
    QLineEdit* QGISPktNr = nullptr;
    QPushButton* QGISsuche = nullptr;
    QPushButton* QGISZeileLöschen = nullptr;
    QPushButton* QGISSortNachNr = nullptr;
    QLabel* QGISaktHöhe = nullptr;
    QLabel* QGISAnzPunkte = nullptr;
    QLabel* txtDragDrop = nullptr;
    QLabel* grid_Beschriftung = nullptr;

    // Display options.
    QTabWidget* TabStripSuche = nullptr;
    QButtonGroup* QGISVisualisierung = nullptr;
    QCheckBox* QGISKooToMap = nullptr;
    QCheckBox* QGISAbfrageNormalisiert = nullptr;
    QComboBox* comboTextfarbe = nullptr;
    QLineEdit* txtQGISPunktGröße = nullptr;
    QCheckBox* QGISFontFüllung = nullptr;
    QComboBox* comboBeschriftung = nullptr;
    QCheckBox* QGISFontBeschriftung = nullptr;
    QCheckBox* QGISVisualisierung6stellig = nullptr;
    QCheckBox* QGISFontTransparent = nullptr;
    QCheckBox* QGISTxtFreigestellt = nullptr;
    QCheckBox* QGISPunktvektorfarbe = nullptr;
    QCheckBox* QGISPunktvektorform = nullptr;
    QCheckBox* QGISDatenNeuzeichnenBeiMapÄnderung = nullptr;
    QLineEdit* QGIStxtPunktvektorfarbe = nullptr;
    QCheckBox* QGISVektGrößer = nullptr;
    QLineEdit* QGIStxtVektorAb = nullptr;
    QSlider* QGISTransparenzPunktvektorfarbe = nullptr;
    QCheckBox* QGISDatenKürzen = nullptr;
    QPushButton* QGISHardzoom = nullptr;
    QPushButton* QGISPunktwolkeEinpassen = nullptr;

    // Point documents.
    QButtonGroup* QGISBeschreibung = nullptr;
    QCheckBox* chkPunktNurMitFestpktbeschr = nullptr;
    QRadioButton* OptZorvak = nullptr;
    QRadioButton* optYldren = nullptr;
    QPushButton* QGIS_LW = nullptr;
    QPushButton* QGISLinksPrüfen = nullptr;
    QPushButton* QGISLinksLöschen = nullptr;
    QLineEdit* QGISBeschreibungPfad = nullptr;

    // Line table options.
    QLineEdit* txtLinienNummer = nullptr;
    QPushButton* btnÜbernahmeLinienNummer = nullptr;
    QLineEdit* txtLinienbreite = nullptr;
    QPushButton* btnÜbernahmeBreite = nullptr;
    QListWidget* ListLinienfarbe = nullptr;
    QListWidget* ListLinienform = nullptr;
    QCheckBox* chkQGISLinienZeichnen = nullptr;
    QCheckBox* chkQGISLinienUmringSchließen = nullptr;
    QPushButton* QGISLinienSpeichern = nullptr;
    QPushButton* Command3 = nullptr;

    QProgressBar* ProgressBar = nullptr;
    QStatusBar* xpStatusBar1 = nullptr;
    QList<QLabel*> statusPanels;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void aufbauen();
    QWidget* optionenAufbauen();
    QWidget* dokumenteAufbauen();
    QWidget* linienAufbauen();
    void verbinden();
    void optionenVerbinden();
    void öffnen(const QString& vorgabe);
    void erweitern();
    void speichernUnter();
    void etrs89Zuordnen();
    void vorlageÖffnen();
    void tabellenListen(const QString& auswahl);
    void listeZeigen(QTableWidget* grid, const PunktListe& liste);
    void linienZeigen();
    void linienÜbernehmen();
    void ringPrüfen();
    void listeSortieren();
    void listenLeeren();
    void auswahlMerken();
    void PktInfoAnzeigen();
    void schwelleNormalisieren(QLineEdit* box);
    void vektorfarbeUmschalten();
    void beschreibungGewählt();
    void fehler(const PunktErgebnis& e);
    int spalte(const QTableWidget* grid, const QString& key) const;
    QString zelle(const QTableWidget* grid, int zeile, const QString& key) const;
    QList<int> gewählteZeilen(const QTableWidget* grid) const;

    PunktZustand& z;
    QString arbeitsverzeichnis;
    PunktKarte* karte;
    QString letzteDatei;
    int erweiternIndex = 1;
    int speichernIndex = 1;   // the save dialog's filter as last used
    int etrs89Index = 1;
    bool linienFüllen = false;   // the table is being filled by code, not edited
};

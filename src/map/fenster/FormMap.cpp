/*
 * Builds the map window and routes its input: toolbar commands, scale and shift controls, mouse
 * work on the picture and dropped files. Handlers work on the values in `e`; Ausführen reads the
 * controls into them, runs the handler and writes the values back. Commands here that need a new
 * picture call MapLoad, and AufbauAbschließen then restores the floating list, the drag offset and
 * the tool lock. A resize merely starts Timer1, which builds once the size has settled. Map
 * centre, fill and tool lock are program-wide variables shared with other code.
 */
#include "map/fenster/FormMap.h"
#include "nasimport/zusammenstellung.h"
#include "mainwindow/gridereignisse.h"
#include "map/kachel_zustand.h"

#include <memory>
#include "map/web/kartenebenen.h"
#include "map/druckzustand.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "map/karte/startablauf.h"
#include "common/anzeigetext.h"
#include "common/klartext.h"
#include "common/steuerelemente.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QApplication>
#include <QFileInfo>
#include "exchange/ggvis.h"
#include "common/meldung.h"
#include "common/datei.h"
#include "common/mausrad.h"
#include "common/ereignisse.h"
#include <QHash>
#include "map/fenster/dateiablage.h"
#include "map/fenster/punktkarte_anbindung.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QFrame>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/mausrad.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "mainwindow/FormInfo.h"
#include "mainwindow/start.h"
#include "mainwindow/werkzeuge.h"
#include "common/datei.h"
#include "common/textdatei.h"
#include "common/zitat.h"
#include "map/fenster/arbeitsordner.h"
#include "map/info/kurzinfo.h"
#include "map/info/kurzinfofenster.h"
#include "geometry/bildkoord.h"
#include "map/karte/mauszeiger.h"
#include "map/karte/regler.h"
#include "map/kartenzustand.h"

namespace {

// The 17 standard scales of the list.
const QStringList StandardMaßstäbe = {
    "1:250",    "1:500",    "1:750",    "1:1.000",   "1:1.500",   "1:2.000",   "1:3.000",   "1:5.000",  "1:10.000",
    "1:25.000", "1:50.000", "1:75.000", "1:100.000", "1:250.000", "1:500.000", "1:1.000.000", "1:1.400.000"};

// The button has no parent yet; the caller must put it into a layout of a widget, which then owns
// it.
QPushButton* Schaltfläche(const QString& name, const QString& text, const QString& tipp)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(tipp);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The order is widgets first, then signal connections and callbacks, then the registered
// extensions. Values set before a connection is made do not run its handler, which is why
// Form_Load later calls the slider handlers itself. No picture is built here: that waits for
// Form_Load and the first showing.
FormMap::FormMap(QWidget* eltern) : QMainWindow(eltern)
{
    setObjectName(QStringLiteral("FormMap"));
    setWindowTitle(QStringLiteral("Tessaro"));

    Coolbar2 = addToolBar(QStringLiteral("Coolbar2"));
    Coolbar2->setObjectName(QStringLiteral("Coolbar2"));
    // The 27 buttons in their order: key, style, caption, tool tip.
    enum Art { Normal, Prüfbar, Menü, Trenner, Lücke };
    // The key becomes the action's objectName and is what Coolbar2_Befehl compares, so a key
    // changed in the table has to be changed there too. Captions and tips are decoded as UTF-8
    // below because of their umlauts.
    struct Eintrag { const char* schlüssel; Art art; const char* text; const char* tipp; };
    const Eintrag knöpfe[] = {
        {"btnMapSpeichern", Normal, "speichern", "georeferenzierte Grafik speichern unter"},
        {"btnMapDrucken", Menü, "drucken", "RTF/PDF-Druck"},
        {"btnMapKopieren", Normal, "kopieren", "kopiert die sichtbare Grafik in die Zwischenablage"},
        {"btnSep", Trenner, "", ""},
        {"", Trenner, "", ""},
        {"btnMapAlbAlkisBeschriftung", Prüfbar, "ALKIS", "Auskunft Flurstück"},
        {"btnMapVis", Prüfbar, "Kataster", "Visualisierung Flurstück"},
        {"btnMapInfo", Prüfbar, "WMS-Info", "WMS GetFeatureInfo"},
        {"btnMapAlkisVis", Prüfbar, "GeoGraf", "Flurstücke/Gebäude per GeoGraf-OUT-Datei visualisieren"},
        {"", Trenner, "", ""},
        {"btnMapNeuZeichnen", Normal, "Hardzoom", "Bild neu laden"},
        {"btnMapZoomFenster", Prüfbar, "Zoom", "Auswahl Zoombereich"},
        {"", Trenner, "", ""},
        {"btnTools", Menü, "Tools ", ""},
        {"", Trenner, "", ""},
        {"btnOrtssuche", Normal, "suche Bbg", "Ortssuche für das Land Brandenburg"},
        {"btnOrtssucheArchiv", Normal, "letzter Ort", "Ortssuche zurück"},
        {"", Trenner, "", ""},
        {"", Lücke, "", ""},
        {"btnAufrufLGB", Normal, "LGB", ""},
        {"btnAufrufGoogle", Normal, "Google", ""},
        {"btnPlaceholder", Lücke, "", ""},
        {"btnInfo", Normal, "Info", ""},
        {"btnPlaceholder", Lücke, "", ""},
        {"btnMapHilfe", Normal, "Hilfe", ""},
        {"btnPlaceholder", Lücke, "", ""},
        {"btnMapEnde", Normal, "Ende", ""},
    };
    for (const Eintrag& k : knöpfe) {
        const QString schlüssel = QString::fromUtf8(k.schlüssel);
        if (k.art == Trenner) {
            QAction* a = Coolbar2->addSeparator();
            a->setObjectName(schlüssel);
            continue;
        }
        if (k.art == Lücke) {
            // Only the first "btnPlaceholder" widens: it pushes "Info", "Hilfe" and "Ende"
            // to the right edge; the other gaps stay narrow.
            auto* platz = new QWidget;
            // The widened gap gets a name of its own, and addWidget makes it a child of the bar.
            // The search for that name therefore succeeds at the second and third
            // "btnPlaceholder", and these get the fixed 8 units.
            const bool erster = schlüssel == QLatin1String("btnPlaceholder") && !Coolbar2->findChild<QWidget*>(QStringLiteral("btnPlaceholderBreit"));
            if (erster) {
                platz->setObjectName(QStringLiteral("btnPlaceholderBreit"));
                platz->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            } else {
                platz->setFixedWidth(8);
            }
            Coolbar2->addWidget(platz)->setObjectName(schlüssel);
            continue;
        }
        QAction* a = Coolbar2->addAction(QString::fromUtf8(k.text));
        a->setObjectName(schlüssel);
        a->setToolTip(QString::fromUtf8(k.tipp));
        a->setCheckable(k.art == Prüfbar);
        // Menu buttons are not connected to Coolbar2_ButtonClick; their entries report through
        // Coolbar2_ButtonMenuClick. The key is captured by value in the other branch because the
        // loop's string is gone when the button is clicked.
        if (k.art == Menü) {
            auto* menü = new QMenu(this);
            a->setMenu(menü);
            // A click opens the menu, as in the main window (not only a long press).
            if (auto* knopf = qobject_cast<QToolButton*>(Coolbar2->widgetForAction(a)))
                knopf->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(a, &QAction::triggered, this, [this, schlüssel] { Coolbar2_ButtonClick(schlüssel); });
        }
    }
    // Works only for buttons declared as `Menü` in the table, since the menu is used without a
    // test. The new action is a child of that menu, which is how Menüeintrag finds it by name.
    auto menüeintrag = [this](const QString& knopf, const QString& schlüssel, const QString& text) {
        QAction* a = Knopf(knopf)->menu()->addAction(text);
        a->setObjectName(schlüssel);
        connect(a, &QAction::triggered, this, [this, knopf, schlüssel] {
            Coolbar2_ButtonMenuClick(knopf, schlüssel);
        });
        return a;
    };
    menüeintrag(QStringLiteral("btnMapDrucken"), QStringLiteral("btnMapDruckenPNG"), QStringLiteral("nach Word (nur Dienste)"));
    menüeintrag(QStringLiteral("btnMapDrucken"), QStringLiteral("btnMapDruckenZA"), QStringLiteral("nach Word (Ansicht)"));
    menüeintrag(QStringLiteral("btnMapDrucken"), QStringLiteral("btnMapPDFDruckPNG"), QStringLiteral("nach PDF (nur Dienste)"));
    menüeintrag(QStringLiteral("btnMapDrucken"), QStringLiteral("btnMapPDFDruckZA"), QStringLiteral("nach PDF (Ansicht)"));
    menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnMapKacheln"), QStringLiteral("Map-Kacheln"));
    menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnMapService"), QStringLiteral("Map-Service"));
    menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnMapPunktdatei"), QStringLiteral("Punkte visualisieren"))
        ->setCheckable(true);
    menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnQGIS"), QStringLiteral("Veltrano"));
    FremdbefehleAbgleichen();
    Knopf(QStringLiteral("btnOrtssucheArchiv"))->setEnabled(false);
    Knopf(QStringLiteral("btnMapVis"))->setEnabled(false);

    auto* mitte = new QWidget;
    auto* zeile = new QHBoxLayout(mitte);
    zeile->setContentsMargins(2, 2, 2, 2);
    PictureMap = new KartenWidget(leinwand);
    PictureMap->setObjectName(QStringLiteral("PictureMap"));
    MindestgrößeSetzen();
    PictureMap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    zeile->addWidget(PictureMap, 1);

    // The options panel: the scale, shift, reference and EPSG controls stand in it directly,
    // below them the service tab strip with its three levels and the option tab strip.
    FormMapOpt = new QFrame;
    // The fixed width belongs together with the stretch of 1 given to PictureMap: extra window
    // width goes to the map, not to the panel.
    FormMapOpt->setObjectName(QStringLiteral("FormMapOpt"));
    FormMapOpt->setFixedWidth(300);
    auto* panel = new QVBoxLayout(FormMapOpt);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* form = new QGridLayout;
    panel->addLayout(form);
    // `r` is the current grid row. The last widget of a row carries the `r++`, so a widget added
    // to a row has to stand before that call.
    int r = 0;
    comboMapMaßstabManu = new QComboBox;
    comboMapMaßstabManu->setObjectName(QStringLiteral("comboMapMaßstabManu"));
    comboMapMaßstabManu->setEditable(true);
    comboMapMaßstabManu->addItems(StandardMaßstäbe);
    comboMapMaßstabManu->setToolTip(QStringLiteral("Eingabe Maßstab als Zahl"));
    comboMapMaßstabManu->setMinimumContentsLength(9);
    comboMapMaßstabManu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmdMapMKorr = Schaltfläche(QStringLiteral("cmdMapMKorr"), QStringLiteral("o"), QStringLiteral("ENT/ESC - größer/kleiner"));
    // With this policy a right click arrives as customContextMenuRequested. The two connections
    // further down hand the left click to the same handler as button 1 and the right click as
    // button 2.
    cmdMapMKorr->setContextMenuPolicy(Qt::CustomContextMenu);
    chkZoomDoppelt = new QCheckBox;
    chkZoomDoppelt->setToolTip(QStringLiteral("Zoom um jeweils Hälfte/Doppelte des Maßstabes"));
    form->addWidget(KlartextLabelNeu(QStringLiteral("Maßstab")), r, 0);
    form->addWidget(comboMapMaßstabManu, r, 1);
    form->addWidget(cmdMapMKorr, r, 2);
    form->addWidget(chkZoomDoppelt, r++, 3);
    MapAnzMaßstab = new QLineEdit;
    MapAnzMaßstab->setReadOnly(true);
    form->addWidget(KlartextLabelNeu(QStringLiteral("Anzeige")), r, 0);
    form->addWidget(MapAnzMaßstab, r++, 1, 1, 3);
    // The steps: the sliders set the values the buttons use (hidden) and show them as scale
    // number and metres.
    slidMapMaßstab = new QSlider(Qt::Horizontal);
    slidMapMaßstab->setObjectName(QStringLiteral("slidMapMaßstab"));
    slidMapMaßstab->setRange(1, 200);
    slidMapMaßstab->setPageStep(5);
    // Set while the slider is still unconnected, so the step fields are not recomputed here;
    // Form_Load does that with its explicit call of slidMapMaßstab_MouseMove.
    slidMapMaßstab->setValue(20);
    // Hidden, but needed: Einlesen takes the step from this field and Anzeigen writes it back. The
    // visible field beside the slider shows the same step as a readable number and is never read
    // back.
    MapMaßstabKorr = new QLineEdit(e.MapMaßstabKorr);
    MapMaßstabKorr->hide();
    AnzeigeMapMaßstabKorr = new QLineEdit(QStringLiteral("1000"));
    AnzeigeMapMaßstabKorr->setReadOnly(true);
    form->addWidget(KlartextLabelNeu(QStringLiteral("Schritt")), r, 0);
    form->addWidget(slidMapMaßstab, r, 1, 1, 2);
    form->addWidget(AnzeigeMapMaßstabKorr, r++, 3);
    slidMapVerschiebung = new QSlider(Qt::Horizontal);
    slidMapVerschiebung->setObjectName(QStringLiteral("slidMapVerschiebung"));
    slidMapVerschiebung->setRange(1, 200);
    slidMapVerschiebung->setPageStep(5);
    MapVerschiebung = new QLineEdit(e.MapVerschiebung);
    MapVerschiebung->hide();
    AnzeigeMapVerschiebung = new QLineEdit(QStringLiteral("200"));
    AnzeigeMapVerschiebung->setReadOnly(true);
    form->addWidget(KlartextLabelNeu(QStringLiteral("Verschiebung")), r, 0);
    form->addWidget(slidMapVerschiebung, r, 1, 1, 2);
    form->addWidget(AnzeigeMapVerschiebung, r++, 3);
    form->addWidget(MapMaßstabKorr, r, 0);
    form->addWidget(MapVerschiebung, r++, 1);
    cmdMapXplus = Schaltfläche(QStringLiteral("cmdMapXplus"), QStringLiteral("+"), QStringLiteral("Verschiebung nach Norden"));
    cmdMapXminus = Schaltfläche(QStringLiteral("cmdMapXminus"), QStringLiteral("-"), QStringLiteral("Verschiebung nach Süden"));
    cmdMapYplus = Schaltfläche(QStringLiteral("cmdMapYplus"), QStringLiteral("+"), QStringLiteral("Verschiebung nach Osten"));
    cmdMapYminus = Schaltfläche(QStringLiteral("cmdMapYminus"), QStringLiteral("-"), QStringLiteral("Verschiebung nach Westen"));
    form->addWidget(KlartextLabelNeu(QStringLiteral("X")), r, 0);
    form->addWidget(cmdMapXplus, r, 1);
    form->addWidget(cmdMapXminus, r++, 2);
    form->addWidget(KlartextLabelNeu(QStringLiteral("Y")), r, 0);
    form->addWidget(cmdMapYplus, r, 1);
    form->addWidget(cmdMapYminus, r++, 2);
    txtMapReferenzkoordinaten = new QLineEdit;
    txtMapReferenzkoordinaten->setObjectName(QStringLiteral("txtMapReferenzkoordinaten"));
    txtMapReferenzkoordinaten->setToolTip(
        QStringLiteral("Referenzkoordinaten (Y, X) oder Flurstückskennzeichen (GGGGGGFFFZZZZZNNN)"));
    cmdNeueReferenz = Schaltfläche(QStringLiteral("cmdNeueReferenz"), QStringLiteral("..."), QStringLiteral("neue WMS-Map-Anfrage"));
    form->addWidget(txtMapReferenzkoordinaten, r, 0, 1, 3);
    form->addWidget(cmdNeueReferenz, r++, 3);
    ComboEPSG = new QComboBox;
    ComboEPSG->setObjectName(QStringLiteral("ComboEPSG"));
    ComboEPSG->addItems({QStringLiteral("25832"), QStringLiteral("25833")});
    ComboEPSG->setEditable(true);
    // Filling an empty box selects its first item. Taking the selection away keeps 25832 from
    // looking like a choice; the code in force stands in txtEPSG.
    ComboEPSG->setCurrentIndex(-1);
    txtEPSG = new QLineEdit(e.txtEPSG);
    txtEPSG->setObjectName(QStringLiteral("txtEPSG"));
    txtEPSG->setToolTip(QStringLiteral("aktueller EPSG, oder EPSG-Vorgabe"));
    form->addWidget(KlartextLabelNeu(QStringLiteral("EPSG")), r, 0);
    form->addWidget(ComboEPSG, r, 1);
    form->addWidget(txtEPSG, r++, 2, 1, 2);
    cmdNeuZeichnen = Schaltfläche(QStringLiteral("cmdNeuZeichnen"), QStringLiteral("Hardzoom"), QStringLiteral("WMS-Map-Anfrage"));
    cmdRefresh = Schaltfläche(QStringLiteral("cmdRefresh"), QStringLiteral("neu zeichnen"), QStringLiteral("WMS-Map-Anfrage"));
    form->addWidget(cmdNeuZeichnen, r, 0, 1, 2);
    form->addWidget(cmdRefresh, r++, 2, 1, 2);
    // The option tab strip: paper format, display switches, web map requests.
    sevTabStripOptionen = new QTabWidget;
    sevTabStripOptionen->setObjectName(QStringLiteral("sevTabStripOptionen"));
    SeitePlotbox = new QWidget;
    SeitePlotbox->setObjectName(QStringLiteral("SeitePlotbox"));
    // The layout installs itself on the page and belongs to it, so no pointer is kept.
    new QVBoxLayout(SeitePlotbox);
    auto* anzeige = new QWidget;
    anzeige->setObjectName(QStringLiteral("SeiteVisualisierung"));
    auto* vis = new QGridLayout(anzeige);
    int v = 0;
    auto prüfkasten = [](const char* name, const char* text, const char* tipp) {
        auto* c = new QCheckBox(QString::fromUtf8(text));
        c->setObjectName(QString::fromUtf8(name));
        c->setToolTip(QString::fromUtf8(tipp));
        return c;
    };
    chkAutoZeichnen = prüfkasten("chkAutoZeichnen", "Grafik immer aktualisieren", "Resize und Layeränderungen werden ignoriert");
    chkMitFüllung = prüfkasten("chkMitFüllung", "transparent ...", "Flurstück lt. Katavo");
    chkMitFüllungLöschen = prüfkasten("chkMitFüllungLöschen", "mit Schraffur", "Schraffur an/aus");
    chkBeschrFlstNr = prüfkasten("chkBeschrFlstNr", "mit Nummer", "Flurstück aus Katavo mit Nummer beschriften");
    chkDemoKatavo = prüfkasten("chkDemoKatavo", "Demo-Betrieb",
                               "Demo-Betrieb WMS-Dienst, alle 2 sec neuer Aufruf, Zoom-In ... Zoom-Out");
    chkDarstellungGGoutMitPunkten = prüfkasten("chkDarstellungGGoutMitPunkten", "GeoGraf mit Punkten",
                                               "GeoGraf-Punkte der Art 1 mit Symbol darstellen");
    for (QCheckBox* c : {chkAutoZeichnen, chkMitFüllung, chkMitFüllungLöschen, chkBeschrFlstNr, chkDemoKatavo,
                         chkDarstellungGGoutMitPunkten})
        vis->addWidget(c, v++, 0, 1, 4);
    btnVisualisiereAlleFlstAusAlkis = Schaltfläche(QStringLiteral("btnVisualisiereAlleFlstAusAlkis"), QStringLiteral("..."),
                                                   QStringLiteral("alle Flurstücke aus Katavo darstellen"));
    btnVisualisiereMarkierteFlstAusAlkis = Schaltfläche(QStringLiteral("btnVisualisiereMarkierteFlstAusAlkis"), QStringLiteral("x"),
                                                        QStringLiteral("markierte Flurstücke aus Katavo darstellen"));
    btnVisualisierungEntfernen = Schaltfläche(QStringLiteral("btnVisualisierungEntfernen"), QStringLiteral("x"),
                                              QStringLiteral("Visualisierung entfernen"));
    vis->addWidget(btnVisualisiereAlleFlstAusAlkis, v, 0);
    vis->addWidget(btnVisualisiereMarkierteFlstAusAlkis, v, 1);
    vis->addWidget(btnVisualisierungEntfernen, v++, 2);
    // `v` now points one row past the buttons; giving that row the stretch keeps the boxes
    // together at the top of the page.
    vis->setRowStretch(v, 1);
    // The layer control window and the legend belong to the web map page.
    cmdWebDienste = Schaltfläche(QStringLiteral("cmdWebDienste"), QStringLiteral("WMS-Dienste"),
                                 QStringLiteral("Web-Dienste auswählen und darstellen"));
    chkLegendeShow = prüfkasten("chkLegendeShow", "Legende", "Legende des Dienstes anzeigen");
    connect(btnVisualisiereAlleFlstAusAlkis, &QPushButton::clicked, this, [this] { FlurstückeDarstellen(true); });
    connect(btnVisualisiereMarkierteFlstAusAlkis, &QPushButton::clicked, this, [this] { FlurstückeDarstellen(false); });
    connect(btnVisualisierungEntfernen, &QPushButton::clicked, this, [this] { btnVisualisierungEntfernen_Click(); });
    auto* wms = new QWidget;
    wms->setObjectName(QStringLiteral("SeiteWMS"));
    sevTabStripOptionen->addTab(SeitePlotbox, QStringLiteral("   Plotbox   "));
    sevTabStripOptionen->addTab(anzeige, QStringLiteral("  Visualisierung  "));
    sevTabStripOptionen->addTab(wms, QStringLiteral("   WMS  "));
    // The levels fill the web map page and make the service tab strip, whose fourth tab
    // holds the option tab strip.
    WebEbenen = new KartenEbenen(*this, sevTabStripOptionen);
    WebEbenen->MerkmaleAnbinden();
    // In a scroll area, so that the level pages never make the window taller.
    reiter = new QScrollArea;
    reiter->setObjectName(QStringLiteral("FormMapOptReiter"));
    reiter->setWidgetResizable(true);
    reiter->setFrameShape(QFrame::NoFrame);
    reiter->setWidget(WebEbenen->sevTabStripDienst);
    panel->addWidget(reiter, 1);
    zeile->addWidget(FormMapOpt);
    setCentralWidget(mitte);
    // Leaving the map for the panels or the free area brings the default pointer back.
    for (QWidget* w : {static_cast<QWidget*>(mitte), static_cast<QWidget*>(FormMapOpt)}) {
        // Without tracking, a widget gets mouse moves only while a button is held, and the event
        // filter could not restore the pointer on a plain hover.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    txtYMapMouse = new QLineEdit;
    txtXMapMouse = new QLineEdit;
    // Seven panels, written by their number; the first names the bar. They show texts of
    // the data and the services (the EPSG code, names, paths) as written.
    for (int i = 0; i < 7; ++i) {
        auto* feld = new QLabel;
        KlartextSetzen(feld, i == 0 ? QStringLiteral("Status  ") : QString());
        feld->setObjectName(QStringLiteral("xpStatusBar1_") + QString::number(i + 1));
        statusBar()->addWidget(feld);
    }
    StatusProjektion = Statusfeld(2);
    StatusGeographisch = Statusfeld(5);
    for (QLineEdit* t : {txtYMapMouse, txtXMapMouse}) {
        t->setReadOnly(true);
        t->setFixedWidth(110);
        statusBar()->addPermanentWidget(t);
    }
    labelEigentTemp = new QLabel(PictureMap);
    KlartextLabel(labelEigentTemp);   // owner names from the data
    labelEigentTemp->setObjectName(QStringLiteral("labelEigentTemp"));
    labelEigentTemp->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray"));
    labelEigentTemp->hide();
    listXMLFKZ = new QListWidget(this);   // never shown: the window owns it, so it goes with it
    listXMLFKZ->setObjectName(QStringLiteral("listXMLFKZ"));
    listXMLFKZ->hide();
    TimerALBKurzinfoGesperrt = new QTimer(this);
    TimerALBKurzinfoGesperrt->setSingleShot(true);
    // Ends the lock that MausBewegt sets after a short-information query. The first lock lasts 250
    // ms, the interval set below; the timeout shortens it to 100 ms for those that follow.
    connect(TimerALBKurzinfoGesperrt, &QTimer::timeout, this, [this] {
        KurzinfoGesperrt = false;
        TimerALBKurzinfoGesperrt->setInterval(100);
    });
    TimerALBKurzinfoGesperrt->setInterval(250);

    // A child of the window without a place in a layout, so that BitteWarten can move it freely
    // over the map.
    xpFrameBitteWarten = new QFrame(this);
    xpFrameBitteWarten->setObjectName(QStringLiteral("xpFrameBitteWarten"));
    xpFrameBitteWarten->setFrameShape(QFrame::Panel);
    xpFrameBitteWarten->setFrameShadow(QFrame::Raised);
    xpFrameBitteWarten->setAutoFillBackground(true);
    xpFrameBitteWarten->setFixedSize(260, 60);
    LabelBitteWarten = new QLabel(xpFrameBitteWarten);
    KlartextLabel(LabelBitteWarten);
    LabelBitteWarten->setObjectName(QStringLiteral("LabelBitteWarten"));
    LabelBitteWarten->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(xpFrameBitteWarten))->addWidget(LabelBitteWarten);
    xpFrameBitteWarten->hide();

    // Runs from the window's creation; pending events are delivered by the event loop it
    // ticks in, so the tick itself has nothing more to do.
    Timer2 = new QTimer(this);
    Timer2->setInterval(250);
    Timer2->start();

    Timer3 = new QTimer(this);
    Timer3->setSingleShot(true);
    Timer3->setInterval(250);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });

    // Each start() of a running timer begins the second anew. Dragging the window border thus
    // leads to one build, a second after the last change of size, instead of one per step.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // Enter in the box takes the typed scale; the list handler is for picked entries only.
    // The box neither adds typed texts to its list nor may its own Enter reaction (it
    // activates an entry matching the text) run the list handler as well: that handler
    // reads "1:n" and would cut the first two characters off a plain number.
    comboMapMaßstabManu->setInsertPolicy(QComboBox::NoInsert);
    // Held by a shared pointer because the handlers below outlive this constructor and must all
    // see the same flag.
    auto enterLäuft = std::make_shared<bool>(false);
    connect(comboMapMaßstabManu, &QComboBox::activated, this, [this, enterLäuft](int i) {
        if (*enterLäuft)
            return;
        const QString eintrag = comboMapMaßstabManu->itemText(i);
        Ausführen([this, eintrag] { steuerung.comboMapMaßstabManu_Click(eintrag); });
    });
    connect(comboMapMaßstabManu->lineEdit(), &QLineEdit::returnPressed, this, [this, enterLäuft] {
        MaßstabfeldAnwenden();
        // The box's own reaction follows at once (editing finished); code that only
        // signals Enter has none, so the next turn of the event loop ends the Enter too.
        *enterLäuft = true;
        QTimer::singleShot(0, this, [enterLäuft] { *enterLäuft = false; });
    });
    // Connected after the box's own reaction, so this ends the Enter once that has run.
    connect(comboMapMaßstabManu->lineEdit(), &QLineEdit::editingFinished, this,
            [enterLäuft] { *enterLäuft = false; });
    // Both clicks run through Ausführen, so the handler sees the typed scale and its result
    // appears in the fields. The check box is read at the click and decides between a step and
    // halving or doubling.
    connect(cmdMapMKorr, &QPushButton::clicked, this,
            [this] { Ausführen([this] { steuerung.cmdMapMKorr_MouseUp(1, chkZoomDoppelt->isChecked()); }); });
    connect(cmdMapMKorr, &QWidget::customContextMenuRequested, this,
            [this] { Ausführen([this] { steuerung.cmdMapMKorr_MouseUp(2, chkZoomDoppelt->isChecked()); }); });
    connect(cmdMapXplus, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdMapXplus_Click(); }); });
    connect(cmdMapXminus, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdMapXminus_Click(); }); });
    connect(cmdMapYplus, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdMapYplus_Click(); }); });
    connect(cmdMapYminus, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdMapYminus_Click(); }); });
    connect(cmdNeueReferenz, &QPushButton::clicked, this, [this] { ReferenzfeldAnwenden(); });
    txtMapReferenzkoordinaten->installEventFilter(this);
    cmdNeueReferenz->installEventFilter(this);
    // Connected to valueChanged, so the handlers named after the mouse also run for the keyboard
    // and for setValue in code.
    connect(slidMapMaßstab, &QSlider::valueChanged, this, [this] { slidMapMaßstab_MouseMove(); });
    connect(slidMapVerschiebung, &QSlider::valueChanged, this, [this] { slidMapVerschiebung_MouseMove(); });
    // The text is read before Ausführen and passed by value, so nothing the handler or Anzeigen
    // changes in the controls can affect it.
    connect(ComboEPSG, &QComboBox::activated, this, [this](int) {
        const QString t = ComboEPSG->currentText();
        Ausführen([this, t] { steuerung.ComboEPSG_Click(t); });
    });
    connect(cmdNeuZeichnen, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdNeuZeichnen_Click(); }); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { Ausführen([this] { steuerung.cmdRefresh_Click(); }); });
    // Set by code or by the user alike, a change of value runs the handler.
    connect(chkMitFüllung, &QCheckBox::toggled, this, [this] { chkMitFüllung_Click(); });
    connect(chkMitFüllungLöschen, &QCheckBox::toggled, this, [this] { chkMitFüllungLöschen_Click(); });
    // The choice is only noted here; no build is started, so it shows in the next picture.
    connect(chkDarstellungGGoutMitPunkten, &QCheckBox::toggled, this, [this](bool an) { e.GeografMitPunkten = an; });
    connect(chkBeschrFlstNr, &QCheckBox::toggled, this, [this] { chkBeschrFlstNr_Click(); });
    connect(chkDemoKatavo, &QCheckBox::toggled, this, [this] { chkDemoKatavo_Click(); });
    chkAutoZeichnen->installEventFilter(this);
    DemoTimer = new QTimer(this);
    DemoTimer->setInterval(2000);
    connect(DemoTimer, &QTimer::timeout, this, [this] { DemoTimer_Timer(); });
    // A repeating timer that acts once per start, because Timer4_Timer stops it first.
    Timer4 = new QTimer(this);
    Timer4->setInterval(100);
    connect(Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    steuerung.Timer4Starten = [this] { Timer4->start(); };

    // The callbacks from here on let the control, tool and build objects reach the window's
    // buttons. They ask for the button state at the time of the call, so no copy can go stale.
    steuerung.ZoomFensterAus = [this] { Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false); };
    werkzeuge.ZoomFensterGedrückt = [this] { return Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked(); };
    werkzeuge.BeschriftungGedrückt = [this] { return Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked(); };
    // The picture position passed in is ignored. The query uses the ground coordinates in the two
    // mouse fields, which KoordinatenZeigen must have filled before.
    werkzeuge.Kurzinfo = [this](double, double) {
        KurzinfoUmgebung u = KurzinfoZiele();
        AlbKurzinfoZeigen(u, txtYMapMouse->text(), txtXMapMouse->text());
    };
    aufbau.Minimiert = [this] { return isMinimized(); };
    aufbau.BitteWarten = [this](bool zeigen, const QString& t) { BitteWarten(zeigen, t); };
    aufbau.Demo = [this] { return chkDemoKatavo->isChecked(); };
    aufbau.TitelSetzen = [this](const QString& t) { ::TitelSetzen(this, t); };
    aufbau.OrtsarchivFreigeben = [this] { Knopf(QStringLiteral("btnOrtssucheArchiv"))->setEnabled(true); };
    // These two hooks frame a build: the first hides the floating parcel list, the second brings
    // the tools back to rest and raises the counter by which MapLoad recognises a finished build.
    aufbau.VorDemAufbau = [this] { AufbauBeginnen(); };
    aufbau.Abschluss = [this] { AufbauAbschließen(); };
    // Unlocks the option controls and shows the values the build has left, then repaints.
    aufbau.NachDemAufbau = [this] {
        OptionsfeldEnabled(true);
        Anzeigen();
        PictureMap->update();
    };
    // The canvas takes the new size at once, but the picture is rebuilt only when automatic
    // drawing is ticked, and then through Timer1. Without the tick the old picture stays until a
    // build is asked for.
    PictureMap->GrößeGeändert = [this](int b, int h) {
        leinwand.GrößeSetzen(b, h);
        if (chkAutoZeichnen->isChecked())
            Timer1->start();
    };
    PictureMap->MausGedrückt = [this](int k, int u, double x, double y) { MausGedrückt(k, u, x, y); };
    PictureMap->MausBewegt = [this](int k, int u, double x, double y) { MausBewegt(k, u, x, y); };
    PictureMap->MausLosgelassen = [this](int k, int u, double x, double y) { MausLosgelassen(k, u, x, y); };
    PictureMap->DateienAnnehmen = [this] { return MovePictureSichtbar(); };
    PictureMap->DateienAbgelegt = [this](const QStringList& d) { MovePicture_OLEDragDrop(d); };
    // The request log `txtErrorTextBox` (other windows insert their entries at its caret),
    // shown and hidden by its button; only when the web map levels have not brought theirs.
    if (!findChild<QWidget*>(QStringLiteral("txtErrorTextBox"))) {
        auto* knopf = Schaltfläche(QStringLiteral("cmdErrorTextBox"), QStringLiteral("Meldungen"),
                                   QStringLiteral("Meldungen der Web-Dienste ein/aus"));
        auto* log = new QPlainTextEdit;
        log->setObjectName(QStringLiteral("txtErrorTextBox"));
        log->setReadOnly(true);
        log->setVisible(false);
        form->setRowStretch(r, 0);
        form->addWidget(knopf, r++, 0, 1, 2);
        form->addWidget(log, r++, 0, 1, 4);
        form->setRowStretch(r, 1);
        connect(knopf, &QPushButton::clicked, log, [log] { log->setVisible(!log->isVisible()); });
    }
    // Run last, so that an extension finds the widgets by name and the callbacks already set.
    for (const auto& erweitern : Erweiterungen)
        erweitern(*this);
    FremdbefehleAbgleichen();
}

bool FormMap::MovePictureSichtbar() const { return werkzeuge.MovePictureModus; }

// This is a mode, not the visibility of a widget. While it is on, mouse events go to the
// MovePicture handlers and files may be dropped; while it is off, they go to the zoom, label and
// move tools.
void FormMap::MovePictureSetzen(bool sichtbar) { werkzeuge.MovePictureModus = sichtbar; }

// A dropped file acts like a choice of "Punkte visualisieren": the entry is ticked, the flag set
// and a build started. Of several files the first is taken. The meridian warning only informs; the
// file is drawn in either case.
void FormMap::MovePicture_OLEDragDrop(const QStringList& dateien)
{
    if (dateien.isEmpty() || !MovePictureSichtbar())
        return;
    MapZoomFensterModus = true;
    Menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnMapPunktdatei"))->setChecked(true);
    e.PunktdateiAn = true;
    GGVisDatei = dateien.first();
    // An unreadable first line gives no warning: the build below still runs and
    // releases the tool lock, and the drawing skips what it cannot read.
    if (const std::optional<double> y = ErsterRechtswert(GGVisDatei)) {
        const QString warnung = MeridianstreifenWarnung(*y);
        if (!warnung.isEmpty())
            Meldungen().Zeigen(warnung, QStringLiteral("unzulässiger Meridianstreifen"), Knöpfe::Ok,
                               Symbol::Information, Antwort::Ok);
    }
    MapLoad();
}

// Covers a window destroyed without a closeEvent, so that the program-wide flag does not claim an
// open map.
FormMap::~FormMap()
{
    MapGeöffnet = false;
}

// Null when the button is unknown, has no menu or lacks the entry. Knopf cannot find these actions
// because they are children of the menu, not of the bar.
QAction* FormMap::Menüeintrag(const QString& knopf, const QString& schlüssel) const
{
    QAction* k = Knopf(knopf);
    return k && k->menu() ? k->menu()->findChild<QAction*>(schlüssel) : nullptr;
}

// The calls on the canvas change its contents; the screen follows with the repaint that update()
// requests.
void FormMap::TemporäreZeichnungenLöschen()
{
    leinwand.ÜberlagerungLeeren();
    leinwand.Karte().Cls();
    PictureMap->update();
}

// A command registered from outside comes first and ends the handling when it accepts the key.
// Otherwise the window's own dispatch runs. Besides the toolbar, the mouse handlers call this for
// the middle button, after they have changed the button's state themselves.
void FormMap::Coolbar2_ButtonClick(const QString& schlüssel)
{
    Timer2->stop();
    if (FremdbefehlAusführen(schlüssel))
        return;
    // The dragging copy is shown again unless a paper format hides it; the zoom and label
    // tools hide it once more below.
    MovePictureSetzen(!werkzeuge.MapPlotbox);
    try {
        Coolbar2_Befehl(schlüssel);
    } catch (const std::exception& fehler) {
        // An exception skips the line at the end of Coolbar2_Befehl that unlocks the bar, so it is
        // done here. It comes before the box, so that the bar is usable again behind it.
        Coolbar2->setEnabled(true);
        DoEvents();
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::fromUtf8(fehler.what()) +
                               QStringLiteral("]Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "),
                           QStringLiteral("Katavo: Coolbar2"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    }
}

// The bar is locked while a command runs, so that a second click during a long build does not
// start another. Each early return after the lock has to unlock it itself, as the "btnMapEnde" and
// label branches do.
void FormMap::Coolbar2_Befehl(const QString& schlüssel)
{
    if (Coolbar2_Prüfung)
        Coolbar2_Prüfung(schlüssel);
    if (schlüssel == QLatin1String("btnAufrufGoogle") || schlüssel == QLatin1String("btnAufrufLGB")) {
        // Leaves before the bar is locked, so nothing has to be undone.
        schlüssel == QLatin1String("btnAufrufGoogle") ? WebEbenen->AufrufGoogle() : WebEbenen->AufrufLGB();
        return;
    }
    Coolbar2->setEnabled(false);
    auto knopf = [this](const char* k) { return Knopf(QString::fromUtf8(k)); };
    // Qt switches a checkable action before it emits `triggered`, so this is the state after the
    // click: true means the tool has just been turned on.
    const bool gedrückt = Knopf(schlüssel) && Knopf(schlüssel)->isChecked();
    if (schlüssel == QLatin1String("btnMapVis")) {
        // Without a selection in the main grid the button does nothing. Otherwise the handed-over
        // rows are emptied and the selection lifted before the build, so the new picture no longer
        // contains them.
        if (hauptraster && hauptraster->AnzahlAusgewählt() > 0) {
            if (übergaberaster)
                übergaberaster->ZeilenLeeren();
            hauptraster->AuswahlAufheben();
            // Called after the selection was lifted, so it sees the empty selection.
            ÜbergabeAuswahlMerken(*hauptraster);
            // The same value sets pressed and enabled: once released, the button is also greyed
            // out. The main window's button is set alike so that both bars agree.
            MapVisSetzen(gedrückt, gedrückt);
            if (HauptMapVisSetzen)
                HauptMapVisSetzen(gedrückt, gedrückt);
            MapLoad();
        }
    } else if (schlüssel == QLatin1String("btnMapAlkisVis")) {
        // Cleared first and set again only after a successful conversion. Releasing the button,
        // cancelling, an unreadable file and a conversion error therefore all lead to a build
        // without the drawing.
        e.GeografAn = false;
        if (gedrückt) {
            const QString datei = GrafbatWählen ? GrafbatWählen()
                                                : Meldungen().DateiÖffnen(QString(), DialogOrdner,
                                                                          QStringLiteral("Geograf (*.out);;alle Daten (*)"));
            // The lock keeps the mouse tools still while the dialogs are open. It may also be set
            // on a cancel, because the MapLoad below runs on each path and its closing steps
            // release it.
            MapZoomFensterModus = true;
            if (datei.isEmpty() || !QFileInfo(datei).isFile() || !QFileInfo(datei).isReadable()) {
                // Cancelled, or a file that cannot be read: the button goes back, silently.
                PictureMap->unsetCursor();
                knopf("btnMapAlkisVis")->setChecked(false);
            } else {
                GGVisDatei = datei;
                // "J" means that the user wants the point display hidden, although the variable's
                // name suggests text; "N" keeps it.
                GGVisMitText = Meldungen().Zeigen(QStringLiteral("Punktdarstellung Gebäude und Nutzung verbergen?   "),
                                                  QStringLiteral("Punktdarstellung GEOgraf OUT"), Knöpfe::JaNein,
                                                  Symbol::Frage, Antwort::Ja) == Antwort::Ja
                                   ? QStringLiteral("J")
                                   : QStringLiteral("N");
                const QString staging = GGVisStagingPfad();
                // An empty answer means success; otherwise it is an error that GGVisFehlertext
                // turns into a message, and the button goes back.
                const QString fehler = GGVis(datei, staging);
                if (!fehler.isEmpty()) {
                    knopf("btnMapAlkisVis")->setChecked(false);
                    Meldungen().Zeigen(GGVisFehlertext(fehler), QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung,
                                       Antwort::Ok);
                } else {
                    e.GeografAn = true;
                    e.GeografStaging = staging;
                }
            }
        }
        e.GeografMitPunkten = chkDarstellungGGoutMitPunkten->isChecked();
        MapLoad();
    } else if (schlüssel == QLatin1String("btnMapSpeichern") && MapSpeichernAls) {
        MapSpeichernAls();
    } else if (schlüssel == QLatin1String("btnMapKopieren")) {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setImage(leinwand.Karte().Image().Bild());
    } else if (schlüssel == QLatin1String("btnInfo")) {
        InfoZeigen(this);
    } else if (schlüssel == QLatin1String("btnOrtssuche")) {
        knopf("btnMapZoomFenster")->setChecked(false);
        if (OrtssucheÖffnen)
            OrtssucheÖffnen(*this);
    } else if (schlüssel == QLatin1String("btnOrtssucheArchiv")) {
        // The last entry is the place shown now, the one before it is the target. With A, B, C the
        // first click drops C and goes to B, the second drops B and goes to A; then one entry is
        // left and the button is disabled. Fewer than two entries offer no way back.
        QStringList& liste = aufbau.mapListLastOrtssuche;
        if (liste.size() < 2) {
            knopf("btnOrtssucheArchiv")->setEnabled(false);
        } else {
            knopf("btnMapZoomFenster")->setChecked(false);
            liste.removeLast();
            // Set before MapLoad, because Einlesen reads this field there. An entry holds easting
            // and northing separated by a semicolon, and the centre is taken from those two parts.
            txtMapReferenzkoordinaten->setText(liste.last());
            MapMitteRechtswert = Val(liste.last().section(QLatin1Char(';'), 0, 0));
            MapMitteHochwert = Val(liste.last().section(QLatin1Char(';'), 1, 1));
            // Marks the build as a return to an earlier place. The flag must hold for this one
            // call only, hence the reset directly after it.
            OrtssucheAusArchiv = true;
            MapLoad();
            OrtssucheAusArchiv = false;
            if (liste.size() == 1)
                knopf("btnOrtssucheArchiv")->setEnabled(false);
        }
    } else if (schlüssel == QLatin1String("btnMapHilfe")) {
        const QString hilfe = PfadNormalisieren(QCoreApplication::applicationDirPath()) + QStringLiteral("/Katavo.htm");
        if (DateiVorhanden(hilfe))
            DateiExternÖffnen(hilfe);
    } else if (schlüssel == QLatin1String("btnMapEnde")) {
        // A closed window is kept and can be shown again, so the bar must not stay locked. The
        // command returns at once, without touching the controls after the end.
        Coolbar2->setEnabled(true);
        MapBeenden();
        return;
    } else if (schlüssel == QLatin1String("btnMapNeuZeichnen")) {
        Ausführen([this] { steuerung.cmdNeuZeichnen_Click(); });
    } else if (schlüssel == QLatin1String("btnMapZoomFenster")) {
        // Tile editing also uses clicks on the map, so it is switched off before the zoom tool
        // changes.
        if (Kachelfenster)
            Kachelfenster(*this, QStringLiteral("BearbeitenAus"));
        if (gedrückt) {
            // Zoom, label and information tool exclude each other. The dragging mode has to go as
            // well, and the tool lock with it; otherwise MausGedrückt would return before the zoom
            // tool saw the press.
            MovePictureSetzen(false);
            knopf("btnMapAlbAlkisBeschriftung")->setChecked(false);
            knopf("btnMapInfo")->setChecked(false);
            MapZoomFensterModus = false;
        }
        // Drops a half-drawn rectangle, whether the tool was turned on or off.
        MapZoomFensterGezogen = false;
        TemporäreZeichnungenLöschen();
    } else if (schlüssel == QLatin1String("btnMapAlbAlkisBeschriftung")) {
        TabOptionenWählen();
        Einlesen();
        // The label tool needs an allowed scale and rows in the main grid. If one is missing, the
        // button springs back, and this path unlocks the bar itself because it returns early.
        if (!aufbau.MaßstabGrenzePrüfen(MapMaßstabMax) || !hauptraster || hauptraster->ZeilenAnzahl() == 0) {
            knopf("btnMapAlbAlkisBeschriftung")->setChecked(false);
            knopf("btnMapZoomFenster")->setChecked(false);
            Coolbar2->setEnabled(true);
            PictureMap->unsetCursor();
            return;
        }
        if (gedrückt) {
            MovePictureSetzen(false);
            knopf("btnMapZoomFenster")->setChecked(false);
            knopf("btnMapInfo")->setChecked(false);
            // The information button stays blocked as long as the label tool is on;
            // MerkmalsknopfFreigeben is the counterpart on each way out.
            knopf("btnMapInfo")->setEnabled(false);
            MiniLadenAusMap = true;
            // ALB data name their zone in the last character of the district key.
            if (EPSGZoneNr == 0 && !(ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("Alkis"))))
                EPSGZoneNr = GanzzahlAbgeschnittenInt(Val(hauptraster->Zelle(1, QStringLiteral("MKZ")).right(1)));
            // Created on first use and otherwise reused, so its size and old text are reset before
            // it is shown.
            FormXMLMiniLaden* m = MiniLaden();
            m->Form_Resize();
            m->txtXMLMiniLaden->clear();
            if (HauptMapVisSetzen)
                HauptMapVisSetzen(false, true);
            m->show();
            // Visualising from the list needs an open database with the "Alkis" table. Without it
            // the box is greyed out and also unticked, so that an earlier tick has no effect.
            const bool nas = ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("Alkis"));
            m->chkVisualisierung->setEnabled(nas);
            if (!nas)
                m->chkVisualisierung->setChecked(false);
        } else {
            PictureMap->unsetCursor();
            MerkmalsknopfFreigeben();
            delete miniLaden;
        }
        TemporäreZeichnungenLöschen();
        MapZoomFensterGezogen = false;
    } else if (schlüssel == QLatin1String("btnMapInfo")) {
        btnMapInfo_Click(gedrückt);
    }
    Coolbar2->setEnabled(true);
}

// Three groups are told apart: the point window opens without changing anything else, print
// entries go to a registered command or else to the print menu, and the tools entries first reset
// the zoom tool and the point display.
void FormMap::Coolbar2_ButtonMenuClick(const QString& knopf, const QString& eintrag)
{
    if (eintrag == QLatin1String("btnQGIS")) {
        PunktfensterZeigen(*this);
        return;
    }
    Timer2->stop();
    if (knopf != QLatin1String("btnTools")) {
        // The print entries.
        if (!FremdbefehlAusführen(eintrag) && knopf == QLatin1String("btnMapDrucken") && Druckmenü)
            Druckmenü(eintrag);
        return;
    }
    // Each remaining tools entry ends the zoom tool and switches the points off. "Punkte
    // visualisieren" then ticks itself again, so choosing it a second time asks for a new file
    // instead of switching the points off.
    Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
    QAction* punkte = Menüeintrag(knopf, QStringLiteral("btnMapPunktdatei"));
    punkte->setChecked(false);
    e.PunktdateiAn = false;
    if (eintrag == QLatin1String("btnMapPunktdatei")) {
        MapZoomFensterModus = true;
        punkte->setChecked(true);
        e.PunktdateiAn = true;
        GGVisDatei = PunktdateiWählen ? PunktdateiWählen()
                                      : Meldungen().DateiÖffnen(QString(), DialogOrdner,
                                                                QStringLiteral("Geograf (*.in);;Geograf (*.pkt);;alle Daten (*)"));
        MapLoad();
    } else if (eintrag == QLatin1String("btnMapService")) {
        WebServiceKatalogÖffnen(this);
    } else {
        FremdbefehlAusführen(eintrag);
    }
    if (eintrag == QLatin1String("btnMapKacheln") && Kachelfenster)
        Kachelfenster(*this, QStringLiteral("Zeigen"));
    PictureMap->setCursor(KartenMauszeiger(QStringLiteral("cursor_finger.cur"), Qt::SizeAllCursor));
}

// Hands all parcels or only the marked ones to the map, depending on `alle`. The check boxes are
// set before the hand-over, because their handlers set the fill and label flags. An empty or
// absent main grid ends the call with nothing changed.
void FormMap::FlurstückeDarstellen(bool alle)
{
    if (!hauptraster || hauptraster->ZeilenAnzahl() == 0)
        return;
    Einlesen();
    // Parcel numbers are switched off when the name of the level-1 service contains "ALKIS", as
    // "BB-ALKIS" does, and on otherwise.
    chkBeschrFlstNr->setChecked(!e.WMSEbene1.contains(QStringLiteral("ALKIS")));
    // Runs chkMitFüllung_Click if the box was not ticked yet; that handler also turns on the
    // hatching and may choose the level-3 service.
    chkMitFüllung->setChecked(true);
    Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->setChecked(false);
    delete miniLaden;
    if (FlurstückeÜbergeben)
        FlurstückeÜbergeben(alle);
    PictureMap->unsetCursor();
}

// Unticking the boxes resets the flags through their handlers, then the rows go, and only then is
// the map built. Built earlier, the picture would still show the parcels.
void FormMap::btnVisualisierungEntfernen_Click()
{
    if (!übergaberaster || übergaberaster->ZeilenAnzahl() == 0)
        return;
    for (QCheckBox* c : {chkMitFüllung, chkBeschrFlstNr, chkMitFüllungLöschen})
        c->setChecked(false);
    übergaberaster->ZeilenLeeren();
    MapLoad();
    PictureMap->unsetCursor();
}

// Creates the floating list on first use and connects it with the grid, the owner label and the
// key list of this window. It may have been deleted in between, so callers fetch it here instead
// of keeping a pointer.
FormXMLMiniLaden* FormMap::MiniLaden()
{
    if (!miniLaden) {
        miniLaden = new FormXMLMiniLaden(this);
        miniLaden->grid = hauptraster;
        miniLaden->labelEigentTemp = labelEigentTemp;
        miniLaden->listXMLFKZ = listXMLFKZ;
        // Undoes what turning on the label tool did: button released, information button free
        // again, dragging mode back unless a paper format is set, offset zero.
        miniLaden->KarteBeenden = [this] {
            Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->setChecked(false);
            MerkmalsknopfFreigeben();
            // The dragging copy shows the current map again, unless a paper format hides it.
            leinwand.Versatz = QPoint(0, 0);
            MovePictureSetzen(!werkzeuge.MapPlotbox);
            PictureMap->unsetCursor();
            PictureMap->update();
        };
    }
    return miniLaden;
}

// Has a side effect: it creates the floating list if there is none. MausBewegt therefore tests
// `miniLaden` first, so that a mere hover does not bring one into being. The result points into
// this window and is meant for immediate use.
KurzinfoUmgebung FormMap::KurzinfoZiele()
{
    KurzinfoUmgebung u;
    u.fenster = MiniLaden();
    u.datenbank = &ALKISDatenbank;
    u.grid = hauptraster;
    u.bild = &leinwand.Karte();
    u.eigentümer = labelEigentTemp;
    u.listXMLFKZ = listXMLFKZ;
    u.neuZeichnen = [this] { PictureMap->update(); };
    return u;
}

// Searches direct children of the bar, so menu entries are not found. An unknown key gives null,
// and for the name shared by three gaps the first one is returned.
QAction* FormMap::Knopf(const QString& schlüssel) const
{
    return Coolbar2->findChild<QAction*>(schlüssel, Qt::FindDirectChildrenOnly);
}

// Puts the shared map state back to its start values, tidies the working folder, sets the controls
// and loads the web map levels. It draws nothing; the flag set at the end makes the next showing
// start the first build.
void FormMap::Form_Load()
{
    MapMeterJePunkt = 0;
    MapMaßstabKorrektur = 0;
    MapMaßstabMax = 5000000;
    MapErsterStart1 = MapErsterStart2 = true;
    MapGeöffnet = true;
    {
        // The open database and the imported file are listed as files to keep, since they may lie
        // in the very folder being tidied. The clean-up is also told whether another instance of
        // the program is running.
        Aufräumumgebung a;
        a.ordner = tempArbeitsverzeichnis;
        a.andereInstanz = InstanzSperre().AndereInstanzAktiv();
        a.behalten = {ALKISDatenbank.IstOffen() ? ALKISDatenbank.Pfad() : QString(), ImportDatei};
        // Asked through the message service like every box: German buttons, the whole text, and
        // "Nein" (nothing removed) for a run that cannot ask.
        a.frage = Aufräumfrage ? Aufräumfrage : [](const QString& t) {
            return Meldungen().Zeigen(t, QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) ==
                   Antwort::Ja;
        };
        ArbeitsverzeichnisAufräumen(a);
    }
    chkAutoZeichnen->setChecked(true);
    // Ticking alone is not enough: toggled comes only on a change, and the handler returns early
    // while the main grid is empty. Therefore the flag is also set directly.
    chkMitFüllung->setChecked(false);
    MapMitFüllung = false;
    // This flag otherwise follows the mouse press on the box, which setChecked does not produce,
    // so it needs its own assignment.
    MapAutoZeichnen = true;
    MaßstabSchrittFaktor = 50;
    slidMapVerschiebung->setValue(2);
    // Called explicitly, because setValue sends no signal when the slider already has the value
    // and the scale slider got its value before it was connected.
    slidMapMaßstab_MouseMove();
    slidMapVerschiebung_MouseMove();
    StartzustandSetzen();
    WebEbenen->Form_Load();
    if (Kachelfenster)
        Kachelfenster(*this, QStringLiteral("Laden"));
    Anzeigen();
    anordnungNachLaden = true;
}

// Builds the first picture and the one after a resize. It does not pass through Ausführen, so it
// reads the controls beforehand and shows the values afterwards by itself. The answer '-' from the
// start sequence leads to StartOhneMitte.
void FormMap::Timer1_Timer()
{
    Timer1->stop();
    Einlesen();
    Startumgebung u = StartumgebungDerKarte(*this);
    if (Timer1Ablauf(u) == '-')
        StartOhneMitte();
    Anzeigen();
    // A start that built no picture still lets what waited for it run.
    WartendeNachDemBild();
}

// Switches the direct children one by one instead of the whole panel, because disabling the panel
// would take the tab strips along. Child windows of their own, recognised by a different window(),
// are left alone too.
void FormMap::OptionsfeldEnabled(bool an)
{
    // The tab strips keep their state: the build locks the service tab strip itself.
    for (QWidget* w : FormMapOpt->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != reiter && w->window() == window())
            w->setEnabled(an);
}

// The option tab strip sits in the last tab of the service strip, so the last index brings it
// forward.
void FormMap::TabOptionenWählen()
{
    if (WebEbenen)
        WebEbenen->sevTabStripDienst->setCurrentIndex(WebEbenen->sevTabStripDienst->count() - 1);
}

void FormMap::MaßstabfeldAnwenden()
{
    Ausführen([this] { steuerung.comboMapMaßstabManu_Enter(); });
}

// Without a log box the text is dropped. The box being read-only stops the user's typing, not an
// insertion through the cursor.
void FormMap::ProtokollEinfügen(const QString& text)
{
    if (auto* log = findChild<QPlainTextEdit*>(QStringLiteral("txtErrorTextBox")))
        log->textCursor().insertText(AusgabeText(text));
}

// The answer can be captured by reference because Ausführen runs the handler before it returns.
bool FormMap::ReferenzfeldAnwenden()
{
    bool übernommen = false;
    Ausführen([this, &übernommen] { übernommen = steuerung.cmdNeueReferenz_Click(); });
    return übernommen;
}

// The counter shows whether the build reached its end. If it was 4 and is 5 afterwards,
// AufbauAbschließen has run; if it is still 4 and no build is under way, the build stopped early
// and the closing steps are made up for here.
void FormMap::MapLoad()
{
    const int vorher = abschlüsse;
    Ausführen([this] { aufbau.MapLoad(); });
    // A build that ended at one of its guards still leaves the tools as after a build; one
    // asked for while another runs is finished by that one.
    if (abschlüsse == vorher && !aufbau.Läuft())
        AufbauAbschließen();
}

void FormMap::AufbauBeginnen()
{
    // The floating parcel list stays out of the way while the picture is built; it comes
    // back while the parcel-information tool is on and goes with it otherwise.
    if (miniLaden && miniLaden->isVisible()) {
        listeWiederZeigen = true;
        miniLaden->hide();
    }
}

void FormMap::AufbauAbschließen()
{
    // Counted first, as MapLoad compares this number to avoid running the closing steps twice.
    ++abschlüsse;
    // What the closing steps read of the controls (the scale shown) is the build's.
    Anzeigen();
    if (miniLaden) {
        if (!Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked())
            delete miniLaden;
        else if (listeWiederZeigen)
            miniLaden->show();
    }
    listeWiederZeigen = false;
    // The tool lock set by a point file or a drop rests the mouse tools only until the new
    // picture stands; the feature-information tool keeps it.
    if (!Knopf(QStringLiteral("btnMapInfo"))->isChecked())
        MapZoomFensterModus = false;
    // The copy lies at (0, 0) over the new picture. It stays hidden under the zoom and the
    // label tool, whose mouse work happens on the map itself, and for a paper format.
    leinwand.Versatz = QPoint(0, 0);
    MovePictureSetzen(!Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked() &&
                      !Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked() && !werkzeuge.MapPlotbox);
    // No position inside the picture, so the next mouse move is not mistaken for a repeat of the
    // last one and skipped.
    MausStartX = MausStartY = -1;
    // These run after every completed build and find the tools already at rest. The list in
    // `wennAufgebaut`, by contrast, is used up once.
    for (const auto& danach : NachMapLoad)
        danach();
    PictureMap->update();
    WartendeNachDemBild();
}

// Runs the action at once only when no build is running, none is due through Timer1 and nothing
// else waits. The last condition keeps the order: a later action cannot overtake those already
// queued.
void FormMap::WennAufgebaut(std::function<void()> tun)
{
    if (!aufbau.Läuft() && !Timer1->isActive() && wennAufgebaut.empty()) {
        tun();
        return;
    }
    wennAufgebaut.push_back(std::move(tun));
}

void FormMap::WartendeNachDemBild()
{
    if (wennAufgebaut.empty())
        return;
    // After the build has returned: a box of what waits opens over the finished map, not
    // inside the build.
    QTimer::singleShot(0, this, [this] {
        if (aufbau.Läuft() || Timer1->isActive())
            return;   // the next picture is due; its end runs them
        // The list is taken out before its entries run. An entry may call WennAufgebaut again, and
        // appending to the vector being walked through would invalidate the loop.
        auto liste = std::move(wennAufgebaut);
        wennAufgebaut.clear();
        for (const auto& tun : liste)
            tun();
    });
}

void FormMap::BitteWarten(bool zeigen, const QString& text)
{
    // The frame's lower right corner sits at the window's middle.
    xpFrameBitteWarten->move(width() / 2 - xpFrameBitteWarten->width(), height() / 2 - xpFrameBitteWarten->height());
    LabelBitteWarten->setText(text);
    xpFrameBitteWarten->setVisible(zeigen);
    if (zeigen)
        xpFrameBitteWarten->raise();
}

// The step goes into `e` and into the hidden field alike. If the field were left out, the next
// Einlesen would overwrite the new step with the old text.
void FormMap::slidMapMaßstab_MouseMove()
{
    const Reglerwerte w = slidMapMaßstabWerte(slidMapMaßstab->value(), e.MapScreenDpi);
    e.MapMaßstabKorr = w.wert;
    MapMaßstabKorr->setText(w.wert);
    AnzeigeMapMaßstabKorr->setText(w.anzeige);
}

void FormMap::slidMapVerschiebung_MouseMove()
{
    const Reglerwerte w = slidMapVerschiebungWerte(slidMapVerschiebung->value(), e.MapScreenDpi);
    e.MapVerschiebung = w.wert;
    MapVerschiebung->setText(w.wert);
    AnzeigeMapVerschiebung->setText(w.anzeige);
}

// Serves five widgets: the automatic-drawing box, the reference field and its button, and the two
// areas around the map. Returning true swallows the Enter key; everything else is passed on, so
// the widgets react as usual.
bool FormMap::eventFilter(QObject* objekt, QEvent* ereignis)
{
    // The press arrives before the box changes its state, and chkAutoZeichnen_MouseDown depends on
    // that.
    if (objekt == chkAutoZeichnen && ereignis->type() == QEvent::MouseButtonPress)
        chkAutoZeichnen_MouseDown();
    if (ereignis->type() == QEvent::MouseMove && (objekt == centralWidget() || objekt == FormMapOpt))
        BildschirmMauszeiger(0);
    if (ereignis->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(objekt, ereignis);
    const int taste = static_cast<QKeyEvent*>(ereignis)->key();
    const bool enter = taste == Qt::Key_Return || taste == Qt::Key_Enter;
    if (objekt == txtMapReferenzkoordinaten) {
        // Every key releases the zoom tool; Enter normalises the pair and hands the focus
        // to the button, whose Enter then starts the new map.
        Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
        if (enter) {
            QString t = txtMapReferenzkoordinaten->text();
            txtMapReferenzkoordinaten->setText(KoordinatenpaarNormalisieren(t));
            cmdNeueReferenz->setFocus();
            return true;
        }
    } else if (objekt == cmdNeueReferenz && enter) {
        cmdNeueReferenz->click();
        return true;
    }
    return QMainWindow::eventFilter(objekt, ereignis);
}

// setChecked does not emit `triggered`, so following the main window's button here does not run
// the command again.
void FormMap::MapVisSetzen(bool gedrückt, bool aktiv)
{
    QAction* a = Knopf(QStringLiteral("btnMapVis"));
    a->setChecked(gedrückt);
    a->setEnabled(aktiv);
}

bool FormMap::MapVisGedrückt() const { return Knopf(QStringLiteral("btnMapVis"))->isChecked(); }

// Copies the controls into the values the handlers work with. Handlers started outside Ausführen,
// such as Timer1_Timer, have to call this themselves, or they work with the values from before the
// last typing.
void FormMap::Einlesen()
{
    e.comboMapMaßstabManu = comboMapMaßstabManu->currentText();
    e.MapMaßstabKorr = MapMaßstabKorr->text();
    e.MapVerschiebung = MapVerschiebung->text();
    e.txtMapReferenzkoordinaten = txtMapReferenzkoordinaten->text();
    e.txtEPSG = txtEPSG->text();
    e.ZoomFensterGedrückt = Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked();
}

// The counterpart of Einlesen. It overwrites what stands in the fields, so text that was typed but
// not yet read is lost if Einlesen did not run before. The displayed scale goes only in this
// direction, the zoom button only in the other.
void FormMap::Anzeigen()
{
    comboMapMaßstabManu->setEditText(e.comboMapMaßstabManu);
    MapAnzMaßstab->setText(e.MapAnzMaßstab);
    MapMaßstabKorr->setText(e.MapMaßstabKorr);
    MapVerschiebung->setText(e.MapVerschiebung);
    txtMapReferenzkoordinaten->setText(e.txtMapReferenzkoordinaten);
    txtEPSG->setText(e.txtEPSG);
    MausradFelderAbgleichen();
}

// The frame around the control handlers: read, run, show, repaint. A handler has to put its
// results into `e`; what it writes directly into one of the shown fields is replaced by Anzeigen.
// If the handler throws, showing and repainting are skipped.
void FormMap::Ausführen(const std::function<void()>& handler)
{
    Einlesen();
    handler();
    Anzeigen();
    PictureMap->update();
}

void FormMap::changeEvent(QEvent* ereignis)
{
    // The wheel zooms the map only while this window is the active one.
    if (ereignis->type() == QEvent::ActivationChange)
        MausradAnbinden(isActiveWindow());
    QMainWindow::changeEvent(ereignis);
}

void FormMap::resizeEvent(QResizeEvent* ereignis)
{
    // Any resize ends a zoom rectangle in progress; the new size draws again through Timer1.
    Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
    leinwand.ÜberlagerungLeeren();
    QMainWindow::resizeEvent(ereignis);
}

void FormMap::showEvent(QShowEvent* ereignis)
{
    QMainWindow::showEvent(ereignis);
    // The first showing after a load is the window's first layout, as for a window just
    // created. A window kept after its close keeps its size, and the window system may
    // give it none anew (a close box took its native window away), so the layout's
    // redraw timer is started here rather than left to a resize that may not come.
    if (!anordnungNachLaden)
        return;
    // Cleared before anything else, so that a later showing without a new load does not start
    // another build.
    anordnungNachLaden = false;
    Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
    leinwand.ÜberlagerungLeeren();
    if (chkAutoZeichnen->isChecked())
        Timer1->start();
}

// The base size is 9375 / 15 = 625 units each way. A paper format adds its share: a
// MapPlotboxDeltaX of 1500 twips makes the minimum width 725.
void FormMap::MindestgrößeSetzen()
{
    constexpr double Twips = 15;
    PictureMap->setMinimumSize(int(std::lround((9375 + MapPlotboxDeltaX) / Twips)),
                               int(std::lround((9375 + MapPlotboxDeltaY) / Twips)));
}

void FormMap::closeEvent(QCloseEvent* ereignis)
{
    // A spontaneous event comes from the window system, for example from the close box; a close()
    // in the program is not spontaneous. If the query declines, the event is ignored and the
    // window stays open with nothing stopped.
    if (!Form_QueryUnload(ereignis->spontaneous())) {
        ereignis->ignore();
        return;
    }
    if (miniLaden)
        miniLaden->hide();
    // Closing keeps the window object alive, so a demo timer left running would go on changing the
    // scale of a hidden map.
    DemoTimer->stop();
    PunktfensterSchließen();
    MapGeöffnet = false;
    if (Kachelfenster)
        Kachelfenster(*this, QStringLiteral("Schließen"));
    QMainWindow::closeEvent(ereignis);
}

void FormMap::MausGedrückt(int knopf, int umschalt, double x, double y)
{
    // In dragging mode the position is counted from the corner of the shifted copy: with an offset
    // of 30 a pointer at 130 is passed on as 100. MovePicture_MouseMove relies on this when it
    // adds to the offset.
    if (werkzeuge.MovePictureModus) {
        MovePicture_MouseDown(knopf, umschalt, x - leinwand.Versatz.x(), y - leinwand.Versatz.y());
        return;
    }
    // A click tool that owns the mouse (the feature information, a build on its way).
    if (MapZoomFensterModus)
        return;
    const bool zoom = Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked();
    const bool alkis = Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked();
    // The middle button does not switch tools while the parcel information is on.
    if (alkis && knopf == 4) {
        // While this is set, MausBewegt returns before it updates the coordinates, so the fields
        // keep the position of the press.
        werkzeuge.MapKurzinfoMausGedrückt = true;
        return;
    }
    if (knopf == 1) {
        if (zoom)
            ZeigerSetzen(QStringLiteral("cursor_fenster.cur"));
        else if (alkis) {
            ZeigerSetzen(QStringLiteral("cursor_anfrage.cur"));
            // Lets the new pointer appear before the query that may follow the press.
            DoEvents();
        } else
            ZeigerSetzen(QStringLiteral("cursor_move.cur"));
    } else if (knopf == 2) {
        // Zoom out shows its magnifier wherever a step out is possible.
        if (zoom || slidMapMaßstab->value() > 0)
            ZeigerSetzen(QStringLiteral("cursor_lupe-.cur"));
        else {
            PictureMap->setCursor(QCursor(Qt::ArrowCursor));
            Zeigername.clear();
        }
    } else if (knopf == 4) {
        // toggle() does not emit `triggered`, so the command is called by hand, and after the
        // toggle, because it reads the new state of the button.
        Knopf(QStringLiteral("btnMapZoomFenster"))->toggle();
        Coolbar2_ButtonClick(QStringLiteral("btnMapZoomFenster"));
    }
    werkzeuge.MouseDown(knopf, x, y);
}

// In dragging mode everything is left to MovePicture_MouseMove. Otherwise the tests run from cheap
// to costly: held middle button, unchanged position, tool lock. Only then come the pointer, the
// coordinates, the short information and the tool itself.
void FormMap::MausBewegt(int knopf, int umschalt, double x, double y)
{
    if (werkzeuge.MovePictureModus) {
        MovePicture_MouseMove(knopf, umschalt, x - leinwand.Versatz.x(), y - leinwand.Versatz.y());
        PictureMap->update();
        return;
    }
    MapLayerControlAktualisieren = true;
    if (werkzeuge.MapKurzinfoMausGedrückt)
        return;
    // An event at the last position changes nothing once a tool pointer shows.
    if (x == MausStartX && y == MausStartY && PictureMap->testAttribute(Qt::WA_SetCursor))
        return;
    MausStartX = x;
    MausStartY = y;
    if (MapZoomFensterModus)
        return;
    // While the waiting frame is shown the pointer is left as it is. During moves `knopf` is
    // tested bit by bit, because several buttons can be held at once.
    if (!xpFrameBitteWarten->isVisible()) {
        const bool zoom = Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked();
        const bool alkis = Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked();
        if (zoom)
            ZeigerSetzen(QString::fromLatin1(knopf & 2 ? "cursor_lupe-.cur" : "cursor_fenster.cur"));
        if (knopf & 1)
            ZeigerSetzen(QString::fromLatin1(alkis ? "cursor_anfrage.cur" : zoom ? "cursor_fenster.cur" : "cursor_move.cur"));
    }
    // Must come before the short information, which reads the ground position from the two fields
    // filled here.
    KoordinatenZeigen(x, y);
    if (!KurzinfoGesperrt && Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked() &&
        miniLaden) {
        KurzinfoUmgebung u = KurzinfoZiele();
        // An answer of true starts the lock, so a quick movement does not set off a query for each
        // event.
        if (KurzinfoBeimBewegen(u, txtYMapMouse->text(), txtXMapMouse->text())) {
            KurzinfoGesperrt = true;
            TimerALBKurzinfoGesperrt->start();
        }
    }
    werkzeuge.MouseMove(knopf, x, y);
    PictureMap->update();
}

void FormMap::MausLosgelassen(int knopf, int umschalt, double x, double y)
{
    if (werkzeuge.MovePictureModus) {
        MovePicture_MouseUp(knopf, umschalt, x - leinwand.Versatz.x(), y - leinwand.Versatz.y());
        PictureMap->update();
        return;
    }
    // Releasing the button can change scale or centre, so it runs through Ausführen and the fields
    // follow.
    Ausführen([&] { werkzeuge.MouseUp(knopf, x, y); });
    PictureMap->unsetCursor();
}

// An invalid ground point leaves the last values standing. In the fields Y is the easting and X
// the northing, as with the shift buttons; MausradX and MausradY are the other way round, with the
// easting in X.
void FormMap::KoordinatenZeigen(double x, double y)
{
    const Bodenpunkt p = BodenpunktAus(x, y, GanzzahlAbgeschnittenInt(MapBildBreite), GanzzahlAbgeschnittenInt(MapBildHöhe), MapBitmapFaktor);
    if (!p.gültig)
        return;
    const Koordinatenanzeige a = KoordinatenTexte(p, txtEPSG->text(), werkzeuge.MovePictureModus);
    txtYMapMouse->setText(a.y);
    txtXMapMouse->setText(a.x);
    MausradX = p.ost;
    MausradY = p.nord;
    StatusProjektion->setText(a.projektion);
    StatusGeographisch->setText(a.geographisch);
}

// Each pointer file is paired with a standard shape as substitute. A name that is not in the
// table, such as the magnifier, gets the arrow.
void FormMap::ZeigerSetzen(const QString& datei)
{
    static const QHash<QString, Qt::CursorShape> ersatz = {
        {QStringLiteral("cursor_move.cur"), Qt::SizeAllCursor},
        {QStringLiteral("cursor_finger.cur"), Qt::PointingHandCursor},
        {QStringLiteral("cursor_anfrage.cur"), Qt::WhatsThisCursor},
        {QStringLiteral("cursor_fenster.cur"), Qt::CrossCursor},
    };
    PictureMap->setCursor(KartenMauszeiger(datei, ersatz.value(datei, Qt::ArrowCursor)));
    Zeigername = datei;
}

void FormMap::MovePicture_MouseDown(int knopf, int, double x, double y)
{
    QAction* zoom = Knopf(QStringLiteral("btnMapZoomFenster"));
    if (knopf == 1) {
        ZeigerSetzen(QStringLiteral("cursor_move.cur"));
        // Without a hover before the press (touch, a window that just came up) the drag
        // starts where the button went down.
        if (!ziehstartGesetzt)
            ziehstart = QPointF(x, y);
    } else if (knopf == 4) {
        // The button is switched before the command is called, since Coolbar2_Befehl takes on or
        // off from its state.
        if (!zoom->isChecked()) {
            zoom->setChecked(true);
            Coolbar2_ButtonClick(QStringLiteral("btnMapZoomFenster"));
            MausradSteuerelement.clear();
        } else {
            zoom->setChecked(false);
            Coolbar2_ButtonClick(QStringLiteral("btnMapZoomFenster"));
        }
    }
}

void FormMap::MovePicture_MouseMove(int knopf, int, double x, double y)
{
    auto gedrückt = [this](const char* k) { return Knopf(QString::fromUtf8(k))->isChecked(); };
    // Movements of less than 3 units in both directions do not renew the pointer, unless the
    // picture shows the default one. The position is remembered only on a renewal, so slow
    // movements add up until the limit is reached.
    auto zeigerErneuern = [&](bool nurAnfrage) {
        const bool standard = !PictureMap->testAttribute(Qt::WA_SetCursor);
        if (std::abs(x - MausStartX) < 3 && std::abs(y - MausStartY) < 3 && !standard)
            return;
        if (nurAnfrage || gedrückt("btnMapAlbAlkisBeschriftung"))
            ZeigerSetzen(QStringLiteral("cursor_anfrage.cur"));
        else if (gedrückt("btnMapZoomFenster")) {
            ZeigerSetzen(QStringLiteral("cursor_move.cur"));
            Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
        } else if (gedrückt("btnMapInfo"))
            ZeigerSetzen(QStringLiteral("cursor_anfrage.cur"));
        else
            ZeigerSetzen(QStringLiteral("cursor_finger.cur"));
        MausStartX = x;
        MausStartY = y;
    };
    if (MapZoomFensterModus) {
        // Under the tool lock neither the copy nor the coordinates follow the mouse; the
        // information tool just keeps its query pointer.
        if (gedrückt("btnMapInfo"))
            zeigerErneuern(true);
        return;
    }
    if (!gedrückt("btnMapZoomFenster"))
        MausradSteuerelement = QStringLiteral("movePicture");
    // Tile editing: the pointer only names the ground point its click selects; the copy
    // never follows it, so that a press, a small move and the release pick a tile.
    if (MapKachelnBearbeiten) {
        KoordinatenZeigen(x, y);
        return;
    }
    // While the left button is held the coordinates stay as they were, since the copy moves along
    // with the pointer.
    if (knopf != 1) {
        KoordinatenZeigen(x, y);
        zeigerErneuern(false);
    }
    // ControlZiehen: with the left button the copy follows the pointer from the start
    // point; otherwise the position becomes the start point of the next drag.
    if (knopf == 1) {
        // Because x is counted from the copy, each event adds only what is new. With a start at
        // 100 and the pointer at 110, the offset becomes 10; with the pointer at 115, x is 105 and
        // 5 more are added, giving 15. Resetting the start point during the drag would break this.
        if (!gedrückt("btnMapZoomFenster"))
            leinwand.Versatz += QPoint(int(std::lround(x - ziehstart.x())), int(std::lround(y - ziehstart.y())));
    } else {
        // Updated on each hover, so the next drag starts from the last position before the press.
        ziehstart = QPointF(x, y);
        ziehstartGesetzt = true;
    }
}

// Ends a drag by moving the map centre and building anew, then sets the pointer and serves the
// click tools. The point description and the feature information are asked after the build, so
// they refer to the picture now shown.
void FormMap::MovePicture_MouseUp(int knopf, int, double x, double y)
{
    auto gedrückt = [this](const char* k) { return Knopf(QString::fromUtf8(k))->isChecked(); };
    try {
        if (!gedrückt("btnMapInfo") && MapZoomFensterModus)
            return;
        // Remembered before the tile window is called, since that call may end the editing; the
        // release must still not count as a drag.
        const bool kacheln = MapKachelnBearbeiten;
        if (kacheln && Kachelfenster)
            Kachelfenster(*this, QStringLiteral("MausLos"));
        DoEvents();
        werkzeuge.MapMausDownX = werkzeuge.MapMausDownY = 0;
        werkzeuge.MapMausUpX = leinwand.Versatz.x();
        werkzeuge.MapMausUpY = leinwand.Versatz.y();
        if (knopf == 1 && !kacheln && leinwand.Versatz != QPoint(0, 0)) {
            // Dragging the picture to the right moves the centre west, dragging it down moves it
            // north. If the offset stands for 20 m each way, the easting falls by 20 and the
            // northing rises by 20. With a paper format the sign is reversed. Both values must be
            // set before MapLoad, whose closing steps set the offset back to zero.
            const double richtung = werkzeuge.MapPlotbox ? 1 : -1;
            MapMitteRechtswert += richtung * PunktZuMeter(leinwand.Versatz.x()) * MapMeterJePunkt;
            MapMitteHochwert -= richtung * PunktZuMeter(leinwand.Versatz.y()) * MapMeterJePunkt;
            MapLoad();
        }
        if (gedrückt("btnMapAlbAlkisBeschriftung"))
            ZeigerSetzen(QStringLiteral("cursor_anfrage.cur"));
        else if (gedrückt("btnMapZoomFenster"))
            ZeigerSetzen(QStringLiteral("cursor_fenster.cur"));
        else
            ZeigerSetzen(QStringLiteral("cursor_finger.cur"));
        if (gedrückt("btnMapInfo")) {
            ZeigerSetzen(QStringLiteral("cursor_anfrage.cur"));
        }
        if (knopf == 1) {
            const Punktbeschreibungen& punkte = KartenfensterAnbindungen().Punkte;
            if (punkte.An && punkte.An())
                PunktbeschreibungÖffnen(punkte, txtYMapMouse->text(), txtXMapMouse->text(), EPSG, MapMeterJePunkt,
                                        DateiExternÖffnen);
            if (gedrückt("btnMapZoomFenster")) {
                ZeigerSetzen(QStringLiteral("cursor_finger.cur"));
                Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
            } else {
                ZeigerSetzen(gedrückt("btnMapInfo") ? QStringLiteral("cursor_anfrage.cur")
                                                    : QStringLiteral("cursor_finger.cur"));
            }
        }
        if (gedrückt("btnMapInfo")) {
            // Without a callback for the level-1 row, row 1 of the service list is asked, with an
            // empty name. The busy pointer covers the time of the request.
            const Merkmalsinformation& m = KartenfensterAnbindungen().Merkmale;
            BildschirmMauszeiger(11);
            MerkmalsinfoAbfragen(m, int(std::lround(x)), int(std::lround(y)), m.Ebene1Zeile ? m.Ebene1Zeile() : 1,
                                 m.Ebene1Name ? m.Ebene1Name() : QString());
            BildschirmMauszeiger(0);
        }
    } catch (const std::exception& fehler) {
        // Only a file error carries a code; for other exceptions the message shows 0.
        const auto* datei = dynamic_cast<const DateiFehler*>(&fehler);
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::number(datei ? datei->Code() : 0) +
                               QStringLiteral(", ") + QString::fromUtf8(fehler.what()) +
                               QStringLiteral("] Zeile: , bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "),
                           QStringLiteral("MouseUp"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    }
}

void FormMap::chkAutoZeichnen_MouseDown()
{
    // Before the box changes: the flag takes the state the click is about to give it.
    MapAutoZeichnen = !chkAutoZeichnen->isChecked();
}

// With an empty main grid the label flag keeps its value, whatever the box shows.
void FormMap::chkBeschrFlstNr_Click()
{
    if (!hauptraster || hauptraster->ZeilenAnzahl() == 0)
        return;
    MapFlstNrBeschriften = chkBeschrFlstNr->isChecked();
}

// The box chkMitFüllungLöschen is the one captioned "mit Schraffur", so ticking it here turns the
// hatching on. This box is already ticked by then, which is what the hatching handler checks.
void FormMap::chkMitFüllung_Click()
{
    if (!hauptraster || hauptraster->ZeilenAnzahl() == 0)
        return;
    if (chkMitFüllung->isChecked()) {
        MapMitFüllung = true;
        chkMitFüllungLöschen->setChecked(true);
        // The third level is changed only if it shows nothing ("ohne") and the first is
        // "BB-ALKIS", so a service the user has chosen there is not replaced.
        if (e.WMSEbene1 == QLatin1String("BB-ALKIS") && e.WMSEbene3 == QLatin1String("ohne") && WMSEbene3Wählen)
            WMSEbene3Wählen(QStringLiteral("BB-ALKIS"));
    } else {
        MapMitFüllung = false;
        chkMitFüllungLöschen->setChecked(false);
    }
}

void FormMap::chkMitFüllungLöschen_Click()
{
    if (!hauptraster || hauptraster->ZeilenAnzahl() == 0)
        return;
    // Ticked without the fill, the flag first becomes true; the setChecked(false) below then runs
    // this handler again and sets it to false. That second run ends, because unticking an unticked
    // box sends no signal.
    MapMitSchraffur = chkMitFüllungLöschen->isChecked();
    // Hatching only goes with the fill.
    if (!chkMitFüllung->isChecked())
        chkMitFüllungLöschen->setChecked(false);
}

void FormMap::chkDemoKatavo_Click()
{
    // Set on each switch, so the demo begins in the same direction every time.
    DemoZoomKleiner = true;
    if (chkDemoKatavo->isChecked())
        DemoTimer->start();
    else
        DemoTimer->stop();
}

// Types the next scale and sends a real Enter, so the demo takes the same way as a user through
// returnPressed and MaßstabfeldAnwenden. sendEvent delivers at once, which allows the two events
// to live on the stack.
void FormMap::DemoTimer_Timer()
{
    comboMapMaßstabManu->setCurrentText(DemoSchritt(MapAnzMaßstab->text(), DemoZoomKleiner));
    comboMapMaßstabManu->setFocus();
    QKeyEvent drücken(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent loslassen(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(comboMapMaßstabManu->lineEdit(), &drücken);
    QCoreApplication::sendEvent(comboMapMaßstabManu->lineEdit(), &loslassen);
}

// Stops first, as the timer would otherwise repeat every 100 ms. Only the text in the box is
// changed; it reaches the handlers with the next Einlesen.
void FormMap::Timer4_Timer()
{
    Timer4->stop();
    comboMapMaßstabManu->setCurrentText(Timer4Maßstabstext(MapMeterJePunkt, e.MapScreenDpi));
}

/*
 * Builds the window for point databases and turns its commands into calls on the point functions.
 * A toolbar key, or a click or drop on the blue label, goes through Coolbar1_ButtonClick and
 * PunktBefehl to the method for that command. An import leaves the name of its working copy in
 * z.QGISDatenbankDatei; tabellenListen, QGIS_öffnen and listeZeigen then bring its rows into the
 * list. The state z belongs to the caller and is shared with the map, so z.QGISDatenGeladen must
 * be false while points are written. Closing the window removes the working copies it made.
 */
#include "pointdb/formqgis.h"
#include "common/anzeigetext.h"
#include "common/dialognamen.h"
#include "common/zitat.h"

#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "pointdb/darstellung.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Whole rows are selected, several at once if wanted. With bearbeitbar false no gesture opens a
// cell editor, so the list can change only through the program.
QTableWidget* NeuesGrid(QWidget* eltern, bool bearbeitbar)
{
    auto* g = new QTableWidget(eltern);
    g->setEditTriggers(bearbeitbar ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->horizontalHeader()->setSectionsMovable(true);
    ListeEscaptZeigen(g, Listenart::Wort);   // a point database's values; an edit works on the value itself
    return g;
}

// Where a file dialog starts that has no name to show: the folder of the file last chosen
// in the program's dialogs, else the home folder; never the program's own folder (the
// working folder of a program started from its menu), which an installed program cannot
// write.
QString DialogStart(const QString& name)
{
    // A given name is passed on unchecked, even if the file no longer exists. Only the remembered
    // folder is tested, because it may have been deleted or unmounted since the last dialog.
    if (!name.isEmpty())
        return name;
    if (!DialogOrdner.isEmpty() && QFileInfo(DialogOrdner).isDir())
        return DialogOrdner;
    return QDir::homePath();
}

// The next dialog starts in the folder of the file chosen now.
void GewähltMerken(const QString& datei)
{
    // A cancelled dialog returns an empty name and must not wipe out the remembered folder.
    if (!datei.isEmpty())
        DialogOrdner = QFileInfo(datei).absolutePath();
}

// "Text (*.x)|*.x|..." to the Qt form "Text (*.x);;..."; the caption carries the pattern.
QString QtFilter(const QString& filter)
{
    // Takes every second part. "SQL (*.sql)|*.sql|Geograf (*.pkt)|*.pkt|" becomes "SQL
    // (*.sql);;Geograf (*.pkt)". The empty part after the last bar is skipped, and a caption
    // without a pattern behind it is dropped. The order is kept, which the filter numbers in
    // öffnen and erweitern depend on.
    const QStringList teile = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList aus;
    for (int i = 0; i + 1 < teile.size(); i += 2)
        aus << teile[i];
    return aus.join(QStringLiteral(";;"));
}

QFrame* Trennlinie()
{
    auto* l = new QFrame;
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Created without a parent, like the button and the text field below; the widget whose layout
// takes it in becomes its owner. The object name equals the member name in this window, so a
// control can be found by it.
QCheckBox* Kästchen(const QString& name, const QString& text, const QString& tipp = QString(), bool an = false)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    c->setToolTip(tipp);
    c->setChecked(an);
    return c;
}

QPushButton* Knopf(const QString& name, const QString& text, const QString& tipp = QString())
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(tipp);
    return b;
}

QLineEdit* Textfeld(const QString& name, const QString& text, const QString& tipp = QString())
{
    auto* t = new QLineEdit(text);
    t->setObjectName(name);
    t->setToolTip(tipp);
    return t;
}

}  // namespace

// The order matters: aufbauen creates the controls, then the lists are filled and z receives its
// starting values, and verbinden and optionenVerbinden follow last, when controls and state agree.
// The references zustand and karte_ are not owned; karte may be null and is tested before each
// use.
FormQGIS::FormQGIS(PunktZustand& zustand, const QString& arbeitsverzeichnis_, PunktKarte* karte_,
                   QWidget* owner)
    : QMainWindow(owner, Qt::Window), z(zustand), arbeitsverzeichnis(arbeitsverzeichnis_), karte(karte_)
{
    setObjectName(QStringLiteral("FormQGIS"));
    setWindowTitle(QStringLiteral("Veltrano"));
    // Closing only hides the window, the object lives on. This is why closeEvent has to tidy up
    // itself and cannot leave that to the destructor.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The dialogs and boxes go through the program's message service; tests replace them.
    dateiWahl = [](const QString& titel, const QString& filter, const QString& start, int* index) {
        const QStringList gewählt =
            Meldungen().DateienÖffnenMitFilter(titel, start, QtFilter(filter).split(QStringLiteral(";;")), index, false);
        return gewählt.isEmpty() ? QString() : gewählt.first();
    };
    // Answers as numbers: 0 for yes, 1 for no, 2 for cancel. Closing the box counts as cancel
    // because that is the default answer; erweitern relies on these values.
    frage = [](const QString& titel, const QString& text) {
        const Antwort a = Meldungen().Zeigen(text, titel, Knöpfe::JaNeinAbbrechen, Symbol::Frage, Antwort::Abbrechen);
        return a == Antwort::Ja ? 0 : a == Antwort::Nein ? 1 : 2;
    };
    meldung = [](const QString& titel, const QString& text) {
        Meldungen().Zeigen(text, titel, Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    };
    // Reads the path field at the time of the call, not now: the field does not exist before
    // aufbauen has run.
    VerzeichnisAuswählen = [this](const QString& titel) {
        return Meldungen().OrdnerWählen(titel, DialogStart(QGISBeschreibungPfad->text()));
    };
    speicherName = [](const QString& titel) {
        const QString name = Meldungen().DateiSpeichern(titel, DialogStart(QString()), QStringLiteral("Linie (*.linie)"));
        GewähltMerken(name);
        return name;
    };

    aufbauen();

    // Load: colour lists from the shared table, the overlay's starting values.
    const auto& namen = QGISFarbnamen();
    // Rows are added in table order, so a row number is the colour index. The line list shows that
    // number too, as in "0 = Blau"; only the last entry, "ohne", stands without one.
    for (int i = 0; i < 17; ++i) {
        const QString name = QString::fromUtf8(namen[i]);
        ListLinienfarbe->addItem(i == 16 ? name : QStringLiteral("%1 = %2").arg(i).arg(name));
        comboTextfarbe->addItem(name);
    }
    comboTextfarbe->setCurrentIndex(0);
    for (const char* s : {"0 = Linie", "1 = [LB=1] Strich", "2 = [LB=1] Punkt", "3 = [LB=1] Strich-Punkt",
                          "4 = [LB=1] Strich-Punkt-Punkt", "5 = Linie punktiert "})
        ListLinienform->addItem(QString::fromUtf8(s));
    // The label field: every field of table QGIS but link.
    for (const QString& feld : PunktFelder())
        if (feld != QLatin1String("link"))
            comboBeschriftung->addItem(feld);
    comboBeschriftung->setCurrentIndex(0);
    sevTabStripDienst->setCurrentIndex(0);
    TabStripSuche->setCurrentIndex(0);
    // The colour is kept as text, here the decimal form of 0xFF0000, "16711680". It matches entry
    // 0, "Blau", which was selected above.
    z.QGISTextfarbe = QString::number(QGISTextfarben()[0]);
    z.QGISFontFüllungWert = 1;
    // The other options mirror their controls' starting states.
    z.QGISVisualisierung = 0;
    // Taken from the control after it was filled, so z holds the first field that is not link.
    z.comboBeschriftung = comboBeschriftung->currentText();
    z.QGISFontBeschriftung = z.QGISVisualisierung6stellig = z.QGISFontTransparent = z.QGISTxtFreigestellt = false;
    z.QGISPunktvektorfarbe = z.QGISPunktvektorform = z.QGISVektGrößer = z.QGISDatenKürzen = false;
    z.QGISDatenNeuzeichnenBeiMapÄnderung = true;
    z.chkQGISLinienZeichnen = false;
    z.PunktNurMitNachweis = false;
    // Thresholds and transparency are read from the controls, so their starting values are defined
    // in one place, optionenAufbauen.
    z.QGIStxtVektorAb = QGIStxtVektorAb->text();
    z.QGIStxtPunktvektorfarbe = QGIStxtPunktvektorfarbe->text();
    z.QGISTransparenzPunktvektorfarbe = QGISTransparenzPunktvektorfarbe->value();
    z.QGISBeschreibung = 2;
    // The state comes from the caller and may still hold lines and list contents from before; the
    // new window starts with empty lists and must agree with them.
    z.linien.clear();
    z.listenFelder.clear();
    z.listenZeilen = 0;
    z.markierteZeilen.clear();
    z.aktuelleZeile.clear();
    // Both callbacks capture this window while z can outlive it, so the destructor has to reset
    // them. A negative maximum is raised to 0, which Qt shows as a busy bar without a percentage
    // when the minimum is 0 as well.
    z.Fortschritt = [this](int maximum, int wert) {
        ProgressBar->setMaximum(std::max(maximum, 0));
        ProgressBar->setValue(wert);
    };
    z.Statustext2 = [this](const QString& t) { statusPanels[1]->setText(t); };
    // Template, fallback and documents folder are office settings.
    VorlageSetzen(Einstellung(QStringLiteral("QGISVorlage")), Einstellung(QStringLiteral("QGISVorlageErsatz")));
    // A folder already in z wins over the office setting, and the setting is consulted only when z
    // has none. The result, possibly empty, goes to the field and back into z so that both agree.
    QString ordner = z.QGISBeschreibungPfad;
    if (ordner.isEmpty()) {
        const QString vorgabe = Einstellung(QStringLiteral("QGISBeschreibungOrdner"));
        if (!vorgabe.isEmpty())
            ordner = UnterordnerRegel(vorgabe, true);
    }
    QGISBeschreibungPfad->setText(ordner);
    z.QGISBeschreibungPfad = ordner;
    statusPanels[0]->setText(QStringLiteral("Status  "));
    resize(807, 470);

    verbinden();
    optionenVerbinden();
    // A wait cursor left by a long scan ends when the mouse moves over the window's own
    // background, the main tab strip or one of the two option panels.
    for (QWidget* w : {centralWidget(), static_cast<QWidget*>(sevTabStripDienst), TabStripSuche->widget(0), TabStripSuche->widget(1)}) {
        // Without tracking Qt reports mouse moves only while a button is held, and the filter
        // would not notice the pointer passing over.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// Creates the controls the constructor fills afterwards, so nothing here may depend on list
// contents or on z. The three pages of sevTabStripDienst are added in a fixed order, since öffnen
// selects them by index: 0 for the point list, 2 for the lines.
void FormQGIS::aufbauen()
{
    // Toolbar: the keys identify the commands.
    Coolbar1 = addToolBar(QStringLiteral("Coolbar1"));
    Coolbar1->setObjectName(QStringLiteral("Coolbar1"));
    Coolbar1->setMovable(false);
    // The key is stored as object name and as data of the action. Coolbar1_ButtonClick compares it
    // and VorlageSetzen looks it up, so a changed key must be changed there too. An empty tip
    // leaves Qt's own tooltip, the button text, in place.
    const struct { const char* key; const char* text; const char* tip; } knöpfe[] = {
        {"QGISöffnen", "öffnen", ""},
        {"QGISöffnenQGIS", "öffne QGIS", ""},
        {"QGISErweitern", "Datenbank erweitern", ""},
        {"QGISETRS89", "ETRS89 zuordnen", "ETRS89-Koo ergänzen"},
        {"QGISspeichern", "speichern unter", ""},
    };
    for (const auto& k : knöpfe) {
        QAction* a = Coolbar1->addAction(QString::fromUtf8(k.text));
        const QString key = QString::fromUtf8(k.key);
        a->setObjectName(key);
        a->setData(key);
        if (*k.tip)
            a->setToolTip(QString::fromUtf8(k.tip));
        // The key is captured by value because the loop variables are gone when the button is
        // pressed.
        connect(a, &QAction::triggered, this, [this, key] { Coolbar1_ButtonClick(key); });
    }

    auto* mitte = new QWidget(this);
    auto* haupt = new QHBoxLayout(mitte);
    auto* links = new QVBoxLayout;
    haupt->addLayout(links, 7);

    sevTabStripDienst = new QTabWidget(mitte);
    sevTabStripDienst->setObjectName(QStringLiteral("sevTabStripDienst"));
    links->addWidget(sevTabStripDienst, 1);

    // Tab 1: point list, search panel and drop box.
    auto* frame5 = new QWidget;
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto* l5 = new QHBoxLayout(frame5);
    auto* listeSpalte = new QVBoxLayout;
    grid_Beschriftung = new QLabel(QStringLiteral("Visualisierung Geograf, PostgreSQL, Access MDB"), frame5);
    KlartextLabel(grid_Beschriftung);   // a table name
    grid_Beschriftung->setObjectName(QStringLiteral("grid_Beschriftung"));
    listeSpalte->addWidget(grid_Beschriftung);
    GridQGIS = NeuesGrid(frame5, false);
    GridQGIS->setObjectName(QStringLiteral("GridQGIS"));
    // With sorting on, QTableWidget may move a row as soon as a cell is set, and listeZeigen,
    // which fills cell by cell, would spread one point over several rows.
    GridQGIS->setSortingEnabled(false);
    // In a Qt item view mouse events arrive at the viewport and not at the table itself, so the
    // filter has to sit there.
    GridQGIS->viewport()->installEventFilter(this);
    listeSpalte->addWidget(GridQGIS, 1);
    l5->addLayout(listeSpalte, 1);
    auto* frame3 = new QWidget(frame5);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* l3 = new QVBoxLayout(frame3);
    auto* suchZeile = new QHBoxLayout;
    suchZeile->addWidget(KlartextLabelNeu(QStringLiteral("Pkt.Nr.")));
    QGISPktNr = Textfeld(QStringLiteral("QGISPktNr"), QString());
    suchZeile->addWidget(QGISPktNr, 1);
    QGISsuche = Knopf(QStringLiteral("QGISsuche"), QStringLiteral("suche"));
    suchZeile->addWidget(QGISsuche);
    l3->addLayout(suchZeile);
    l3->addWidget(Trennlinie());
    l3->addWidget(KlartextLabelNeu(QStringLiteral("Auswahl Tabelle:")));
    ComboTabl = new QComboBox(frame3);
    ComboTabl->setObjectName(QStringLiteral("ComboTabl"));
    KombiEscaptZeigen(ComboTabl);   // the tables of the point database
    l3->addWidget(ComboTabl);
    QGISZeileLöschen = Knopf(QStringLiteral("QGISZeileLöschen"), QStringLiteral("Daten löschen"),
                             QStringLiteral("ausgewählte Zeile löschen"));
    QGISSortNachNr = Knopf(QStringLiteral("QGISSortNachNr"), QStringLiteral("Sortierung nach Nr"));
    l3->addWidget(QGISZeileLöschen);
    l3->addWidget(QGISSortNachNr);
    l3->addStretch(1);
    txtDragDrop = KlartextLabelNeu(QStringLiteral("+ Datei einlesen"), frame3);
    txtDragDrop->setObjectName(QStringLiteral("txtDragDrop"));
    txtDragDrop->setToolTip(QStringLiteral("Drag & Drop"));
    txtDragDrop->setAlignment(Qt::AlignCenter);
    txtDragDrop->setStyleSheet(QStringLiteral("background: rgb(47, 86, 151); color: palette(window);"));
    // A label has no signal for clicks or drops. Accepting drops makes Qt deliver the drag events,
    // and the event filter handles them together with the click.
    txtDragDrop->setAcceptDrops(true);
    txtDragDrop->installEventFilter(this);
    l3->addWidget(txtDragDrop);
    l5->addWidget(frame3);
    sevTabStripDienst->addTab(frame5, QStringLiteral("Datenbank"));

    // Tab 2: the height history of one point.
    auto* frame1 = new QWidget;
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QVBoxLayout(frame1);
    auto* höhenZeile = new QHBoxLayout;
    höhenZeile->addWidget(KlartextLabelNeu(QStringLiteral("aktuelle Höhe: ")));
    QGISaktHöhe = KlartextLabelNeu(QStringLiteral("ohne"));
    QGISaktHöhe->setObjectName(QStringLiteral("QGISaktHöhe"));
    höhenZeile->addWidget(QGISaktHöhe);
    höhenZeile->addStretch(1);
    QGISAnzPunkte = KlartextLabelNeu(QStringLiteral("0 Treffer"));
    QGISAnzPunkte->setObjectName(QStringLiteral("QGISAnzPunkte"));
    QGISAnzPunkte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    höhenZeile->addWidget(QGISAnzPunkte);
    l1->addLayout(höhenZeile);
    QGISPktInfo = NeuesGrid(frame1, true);
    QGISPktInfo->setObjectName(QStringLiteral("QGISPktInfo"));
    l1->addWidget(QGISPktInfo, 1);
    sevTabStripDienst->addTab(frame1, QStringLiteral(" Punkdaten "));

    // Tab 3: the line table and its options.
    sevTabStripDienst->addTab(linienAufbauen(), QStringLiteral("Liniendaten"));

    ProgressBar = new QProgressBar(mitte);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    links->addWidget(ProgressBar);

    // Right-hand panel: display options, point documents and the two map buttons.
    auto* frame2 = new QWidget(mitte);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* l2 = new QVBoxLayout(frame2);
    TabStripSuche = new QTabWidget(frame2);
    TabStripSuche->setObjectName(QStringLiteral("TabStripSuche"));
    TabStripSuche->addTab(optionenAufbauen(), QStringLiteral(" Visualisierung "));
    TabStripSuche->addTab(dokumenteAufbauen(), QStringLiteral(" Festpunktbeschreibung "));
    l2->addWidget(TabStripSuche, 1);
    auto* kartenZeile = new QHBoxLayout;
    QGISPunktwolkeEinpassen = Knopf(QStringLiteral("QGISPunktwolkeEinpassen"), QStringLiteral("Punkte einpassen"),
                                    QStringLiteral("Punktwolke in Tessaro einpassen"));
    QGISHardzoom = Knopf(QStringLiteral("QGISHardzoom"), QStringLiteral("neu zeichnen"));
    kartenZeile->addWidget(QGISPunktwolkeEinpassen);
    kartenZeile->addWidget(QGISHardzoom);
    l2->addLayout(kartenZeile);
    haupt->addWidget(frame2, 3);
    setCentralWidget(mitte);

    xpStatusBar1 = statusBar();
    xpStatusBar1->setObjectName(QStringLiteral("xpStatusBar1"));
    // The object names count from 1 while statusPanels counts from 0: the panel named "2" is
    // statusPanels[1], the one z.Statustext2 writes to.
    for (int i = 1; i <= 6; ++i) {
        auto* p = new QLabel(xpStatusBar1);
        KlartextLabel(p);   // paths and names from the database
        p->setObjectName(QString::number(i));
        xpStatusBar1->addWidget(p, 1);
        statusPanels << p;
    }
}

// r is the current grid row. It is raised with the last control of a row, so controls that share a
// row pass plain r and only the last one passes r++.
QWidget* FormQGIS::optionenAufbauen()
{
    auto* f = new QWidget;
    f->setObjectName(QStringLiteral("sevFrame2"));
    auto* l = new QGridLayout(f);
    int r = 0;
    QGISVisualisierung = new QButtonGroup(f);
    QGISVisualisierung->setObjectName(QStringLiteral("QGISVisualisierung"));
    auto* gruppe = new QHBoxLayout;
    // The ids are the values of z.QGISVisualisierung and differ from the order on screen: "ohne"
    // stands first but has id 3, "alle" has id 0.
    const std::pair<int, const char*> optionen[] = {{3, "ohne"}, {0, "alle "}, {2, "einzel"}, {1, "markiert"}};
    for (const auto& [id, text] : optionen) {
        auto* b = new QRadioButton(QString::fromUtf8(text));
        b->setObjectName(QStringLiteral("QGISVisualisierung%1").arg(id));
        QGISVisualisierung->addButton(b, id);
        gruppe->addWidget(b);
    }
    // Agrees with the 0 the constructor writes to z.QGISVisualisierung; the two must be changed
    // together.
    QGISVisualisierung->button(0)->setChecked(true);
    l->addLayout(gruppe, r++, 0, 1, 3);
    QGISKooToMap = Kästchen(QStringLiteral("QGISKooToMap"), QStringLiteral("gleich Punkt in der Karte anzeigen"));
    l->addWidget(QGISKooToMap, r++, 0, 1, 3);
    QGISAbfrageNormalisiert = Kästchen(QStringLiteral("QGISAbfrageNormalisiert"), QStringLiteral("Punkt in Liste nur einmal anzeigen"),
                                       QStringLiteral("wenn alle Punktinfos identisch sind"), true);
    l->addWidget(QGISAbfrageNormalisiert, r++, 0, 1, 3);
    l->addWidget(Trennlinie(), r++, 0, 1, 3);
    l->addWidget(KlartextLabelNeu(QStringLiteral("Punktfarbe:")), r, 0);
    comboTextfarbe = new QComboBox;
    comboTextfarbe->setObjectName(QStringLiteral("comboTextfarbe"));
    l->addWidget(comboTextfarbe, r++, 1, 1, 2);
    l->addWidget(KlartextLabelNeu(QStringLiteral("Punktgröße")), r, 0);
    txtQGISPunktGröße = Textfeld(QStringLiteral("txtQGISPunktGröße"), QStringLiteral("0"), QStringLiteral("Standardgröße 0, größer > 0"));
    l->addWidget(txtQGISPunktGröße, r, 1);
    QGISFontFüllung = Kästchen(QStringLiteral("QGISFontFüllung"), QStringLiteral("Punkt gefüllt"));
    l->addWidget(QGISFontFüllung, r++, 2);
    l->addWidget(Trennlinie(), r++, 0, 1, 3);
    l->addWidget(KlartextLabelNeu(QStringLiteral("Beschriftung:")), r, 0);
    comboBeschriftung = new QComboBox;
    comboBeschriftung->setObjectName(QStringLiteral("comboBeschriftung"));
    KombiEscaptZeigen(comboBeschriftung);   // the columns of the table shown
    l->addWidget(comboBeschriftung, r++, 1, 1, 2);
    QGISFontBeschriftung = Kästchen(QStringLiteral("QGISFontBeschriftung"), QStringLiteral("Punktbeschriftung "));
    QGISVisualisierung6stellig = Kästchen(QStringLiteral("QGISVisualisierung6stellig"), QStringLiteral("6-stellig"));
    l->addWidget(QGISFontBeschriftung, r, 0, 1, 2);
    l->addWidget(QGISVisualisierung6stellig, r++, 2);
    QGISFontTransparent = Kästchen(QStringLiteral("QGISFontTransparent"), QStringLiteral("Punktnummer transparent"),
                                   QStringLiteral("Transparenz nur wenn Map-Ebene 1 und 2 nicht belegt sind."));
    l->addWidget(QGISFontTransparent, r++, 0, 1, 3);
    QGISTxtFreigestellt = Kästchen(QStringLiteral("QGISTxtFreigestellt"), QStringLiteral("Text freigestellt"));
    l->addWidget(QGISTxtFreigestellt, r++, 0, 1, 3);
    QGISPunktvektorfarbe = Kästchen(QStringLiteral("QGISPunktvektorfarbe"), QStringLiteral("Vektor (Punktnummer) farbig darstellen"),
                                    QStringLiteral("farbliche Darstellung Punktvektor, Grün-Gelb-Rot, 0.000-maximalen Wert"));
    l->addWidget(QGISPunktvektorfarbe, r++, 0, 1, 3);
    QGISPunktvektorform = Kästchen(QStringLiteral("QGISPunktvektorform"), QStringLiteral("Punktcode 0"), QStringLiteral("Punktform einheitlich"));
    QGISDatenNeuzeichnenBeiMapÄnderung = Kästchen(QStringLiteral("QGISDatenNeuzeichnenBeiMapÄnderung"), QStringLiteral("immer neu zeichnen"),
                                                 QStringLiteral("Vektor immer neu zeichnen"), true);
    l->addWidget(QGISPunktvektorform, r, 0, 1, 2);
    l->addWidget(QGISDatenNeuzeichnenBeiMapÄnderung, r++, 2);
    l->addWidget(KlartextLabelNeu(QStringLiteral("Vektoranzeige: Max-Min Rot-Gelb-Grün")), r++, 0, 1, 3);
    l->addWidget(KlartextLabelNeu(QStringLiteral("max. V in m")), r, 0);
    QGIStxtPunktvektorfarbe = Textfeld(QStringLiteral("QGIStxtPunktvektorfarbe"), QStringLiteral("0.100"),
                                       QStringLiteral("maximaler Vektor, gleich ROT"));
    // The text "0.100" is also the starting threshold in z, because the constructor copies it from
    // this field. The same holds for "0.000" in the lower box.
    l->addWidget(QGIStxtPunktvektorfarbe, r++, 1);
    // The sign ">", the lower threshold box and "m" read as one row.
    auto* ab = new QHBoxLayout;
    QGISVektGrößer = Kästchen(QStringLiteral("QGISVektGrößer"), QStringLiteral(">"), QStringLiteral("nur Vektoren > als ... darstellen"));
    QGIStxtVektorAb = Textfeld(QStringLiteral("QGIStxtVektorAb"), QStringLiteral("0.000"), QStringLiteral("minimaler Vektor, gleich GRÜN"));
    ab->addWidget(QGISVektGrößer);
    ab->addWidget(QGIStxtVektorAb, 1);
    ab->addWidget(KlartextLabelNeu(QStringLiteral("m")));
    l->addLayout(ab, r++, 0, 1, 3);
    l->addWidget(KlartextLabelNeu(QStringLiteral("Transparenz")), r, 0);
    QGISTransparenzPunktvektorfarbe = new QSlider(Qt::Horizontal);
    QGISTransparenzPunktvektorfarbe->setObjectName(QStringLiteral("QGISTransparenzPunktvektorfarbe"));
    QGISTransparenzPunktvektorfarbe->setRange(0, 100);
    QGISTransparenzPunktvektorfarbe->setPageStep(10);
    QGISTransparenzPunktvektorfarbe->setSingleStep(5);
    QGISTransparenzPunktvektorfarbe->setToolTip(QStringLiteral("Transparenz"));
    l->addWidget(QGISTransparenzPunktvektorfarbe, r, 1);
    QGISDatenKürzen = Kästchen(QStringLiteral("QGISDatenKürzen"), QString(), QStringLiteral("nur jeder 10. Punkt wird gezeichnet"));
    l->addWidget(QGISDatenKürzen, r++, 2);
    // After the last r++ this is an empty row. It takes the spare height, so the controls stay
    // together at the top.
    l->setRowStretch(r, 1);
    return f;
}

QWidget* FormQGIS::dokumenteAufbauen()
{
    auto* f = new QWidget;
    f->setObjectName(QStringLiteral("sevFrame1"));
    auto* l = new QVBoxLayout(f);
    QGISBeschreibung = new QButtonGroup(f);
    QGISBeschreibung->setObjectName(QStringLiteral("QGISBeschreibung"));
    auto* nachAuswahl = new QRadioButton(QStringLiteral("Beschreibung nach Auswahl anzeigen"));
    nachAuswahl->setObjectName(QStringLiteral("QGISBeschreibung0"));
    auto* ohne = new QRadioButton(QStringLiteral("ohne Aktion"));
    ohne->setObjectName(QStringLiteral("QGISBeschreibung2"));
    // The ids 0 and 2 are the values for z.QGISBeschreibung; there is no button with id 1. The
    // constructor starts with 2, which fits the button checked here.
    QGISBeschreibung->addButton(nachAuswahl, 0);
    QGISBeschreibung->addButton(ohne, 2);
    ohne->setChecked(true);
    l->addWidget(nachAuswahl);
    l->addWidget(ohne);
    chkPunktNurMitFestpktbeschr = Kästchen(QStringLiteral("chkPunktNurMitFestpktbeschr"), QStringLiteral("visualisiere Punkte nur mit Nachweis"),
                                           QStringLiteral("Anzeige nur von Punkten mit Festpunktbeschreibung lt. Pfadangabe"));
    l->addWidget(chkPunktNurMitFestpktbeschr);
    l->addWidget(Trennlinie());
    auto* label5 = KlartextLabelNeu(QStringLiteral("Vorgabe Suchpfad:"));
    label5->setObjectName(QStringLiteral("Label5"));
    l->addWidget(label5);
    auto* frame3 = new QWidget;
    frame3->setObjectName(QStringLiteral("sevFrame3"));
    auto* l3 = new QHBoxLayout(frame3);
    // This pair has no button group. Radio buttons exclude each other among siblings, so the pair
    // sits in its own widget and stays independent of the two buttons above.
    OptZorvak = new QRadioButton(QStringLiteral("Zorvak"));
    OptZorvak->setObjectName(QStringLiteral("OptZorvak"));
    OptZorvak->setToolTip(QStringLiteral("Höhenfestpunktbeschreibung Zorvak und Yldren"));
    optYldren = new QRadioButton(QStringLiteral("Yldren-Amt"));
    optYldren->setObjectName(QStringLiteral("optYldren"));
    optYldren->setToolTip(QStringLiteral("AP/Lagefestpunktbeschreibung Amt"));
    OptZorvak->setChecked(true);
    l3->addWidget(OptZorvak);
    l3->addWidget(optYldren);
    l->addWidget(frame3);
    auto* knöpfe = new QHBoxLayout;
    QGIS_LW = Knopf(QStringLiteral("QGIS_LW"), QStringLiteral("Pfad"));
    QGISLinksPrüfen = Knopf(QStringLiteral("QGISLinksPrüfen"), QStringLiteral("prüfen"),
                            QStringLiteral("Nicht vorhandene Links lt. Pfad neu zuordnen. Nur für eine schnellere Visualisierung notwendig!"));
    QGISLinksLöschen = Knopf(QStringLiteral("QGISLinksLöschen"), QStringLiteral("löschen"), QStringLiteral("Links löschen"));
    knöpfe->addWidget(QGIS_LW);
    knöpfe->addWidget(QGISLinksPrüfen);
    knöpfe->addWidget(QGISLinksLöschen);
    l->addLayout(knöpfe);
    QGISBeschreibungPfad = Textfeld(QStringLiteral("QGISBeschreibungPfad"), QString());
    l->addWidget(QGISBeschreibungPfad);
    l->addStretch(1);
    return f;
}

// Returns the page without a parent; the addTab call in aufbauen makes the tab widget its owner.
// Both lists are still empty here and are filled by the constructor, whose row order gives the
// numbers of colour and line style.
QWidget* FormQGIS::linienAufbauen()
{
    auto* frame4 = new QWidget;
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* l4 = new QHBoxLayout(frame4);
    // Unlike the point list this table can be edited, by double click or the edit key.
    sevGridLinien = NeuesGrid(frame4, true);
    sevGridLinien->setObjectName(QStringLiteral("sevGridLinien"));
    l4->addWidget(sevGridLinien, 1);
    auto* frame6 = new QWidget(frame4);
    frame6->setObjectName(QStringLiteral("Frame6"));
    auto* l6 = new QGridLayout(frame6);
    int r = 0;
    auto* hinweis = KlartextLabelNeu(QStringLiteral("Zuweisung der Änderung durch Auswahl der Linie(n) und Auswahl"));
    hinweis->setWordWrap(true);
    l6->addWidget(hinweis, r++, 0, 1, 3);
    l6->addWidget(KlartextLabelNeu(QStringLiteral("Liniennummer:")), r, 0);
    txtLinienNummer = Textfeld(QStringLiteral("txtLinienNummer"), QString());
    l6->addWidget(txtLinienNummer, r, 1);
    btnÜbernahmeLinienNummer = Knopf(QStringLiteral("btnÜbernahmeLinienNummer"), QStringLiteral("ok"), QStringLiteral("Auswahl zuordnen"));
    l6->addWidget(btnÜbernahmeLinienNummer, r++, 2);
    l6->addWidget(KlartextLabelNeu(QStringLiteral("Linienbreite LB:")), r, 0);
    txtLinienbreite = Textfeld(QStringLiteral("txtLinienbreite"), QStringLiteral("3"), QStringLiteral("Linienbreite in Pixel"));
    l6->addWidget(txtLinienbreite, r, 1);
    btnÜbernahmeBreite = Knopf(QStringLiteral("btnÜbernahmeBreite"), QStringLiteral("ok"), QStringLiteral("Auswahl zuordnen"));
    l6->addWidget(btnÜbernahmeBreite, r++, 2);
    l6->addWidget(KlartextLabelNeu(QStringLiteral("der Linienfarbe:")), r++, 0, 1, 3);
    ListLinienfarbe = new QListWidget;
    ListLinienfarbe->setObjectName(QStringLiteral("ListLinienfarbe"));
    ListLinienfarbe->setMaximumHeight(80);
    l6->addWidget(ListLinienfarbe, r++, 0, 1, 3);
    l6->addWidget(KlartextLabelNeu(QStringLiteral("der Linienstyle:")), r++, 0, 1, 3);
    ListLinienform = new QListWidget;
    ListLinienform->setObjectName(QStringLiteral("ListLinienform"));
    ListLinienform->setMaximumHeight(110);
    l6->addWidget(ListLinienform, r++, 0, 1, 3);
    chkQGISLinienZeichnen = Kästchen(QStringLiteral("chkQGISLinienZeichnen"), QStringLiteral("Linien visualisieren"));
    l6->addWidget(chkQGISLinienZeichnen, r++, 0, 1, 3);
    chkQGISLinienUmringSchließen = Kästchen(QStringLiteral("chkQGISLinienUmringSchließen"), QStringLiteral("Umring schließen"),
                                             QStringLiteral("erste und letzte Koordinate identisch, Umring schließen"));
    l6->addWidget(chkQGISLinienUmringSchließen, r++, 0, 1, 3);
    auto* zeile = new QHBoxLayout;
    QGISLinienSpeichern = Knopf(QStringLiteral("QGISLinienSpeichern"), QStringLiteral("Linien speichern"),
                                QStringLiteral("Linien speichern unter \"Dateiname_n.lie\""));
    Command3 = Knopf(QStringLiteral("Command3"), QStringLiteral("Linien neu zeichnen"), QStringLiteral("Linien neu zeichnen"));
    zeile->addWidget(QGISLinienSpeichern);
    zeile->addWidget(Command3);
    l6->addLayout(zeile, r++, 0, 1, 3);
    l6->setRowStretch(r, 1);
    l4->addWidget(frame6);
    return frame4;
}

// The working copies are removed first, then the callbacks are reset. Without the reset a later
// import that uses the same z would call into a destroyed window.
FormQGIS::~FormQGIS()
{
    ArbeitskopienAufräumen(z);
    z.Fortschritt = nullptr;
    z.Statustext2 = nullptr;
}

void FormQGIS::closeEvent(QCloseEvent* e)
{
    // Only this window's own working copies go; other windows' databases stay open.
    if (z.eigeneArbeitskopien.contains(z.QGISDatenbankDatei))
        z.QGISDatenbankDatei.clear();
    // Runs after the name was emptied, so that z never names a file that has just been deleted.
    // The map is then told through QGISDatenGeladen that there are no points to draw.
    ArbeitskopienAufräumen(z);
    z.QGISDatenGeladen = false;
    // The base class decides about accepting the event; nothing here prevents closing.
    QMainWindow::closeEvent(e);
}

// Serves the surfaces with mouse tracking, the list's viewport and the drop label. True means the
// event ends here; the cursor reset and the mouse release only observe and let the event travel
// on.
bool FormQGIS::eventFilter(QObject* o, QEvent* e)
{
    // No return here: the widget still gets its move event.
    if (e->type() == QEvent::MouseMove &&
        (o == centralWidget() || o == sevTabStripDienst || o == TabStripSuche->widget(0) || o == TabStripSuche->widget(1)))
        unsetCursor();
    if (o == GridQGIS->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // The release ends the selection gesture: the current row is the one picked.
        QMetaObject::invokeMethod(this, [this] { GridQGIS_MouseUp(); }, Qt::QueuedConnection);
        return false;
    }
    if (o == txtDragDrop) {
        if (e->type() == QEvent::MouseButtonPress) {
            // The command runs inside the filter, so the file dialog opens before the press event
            // is finished. Returning true afterwards keeps the label from seeing it.
            Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
            return true;
        }
        if (e->type() == QEvent::DragEnter) {
            auto* d = static_cast<QDragEnterEvent*>(e);
            // Offers the drop for any list of URLs. Whether the first one is a local file is
            // checked only at the drop itself.
            if (d->mimeData()->hasUrls())
                d->acceptProposedAction();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (DateiFallenLassen(d->mimeData()))
                d->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// Uses only the first URL and ignores further files. False means nothing was taken: no data, no
// URL or a remote address. True says that the open command was started, not that a file was
// loaded, since the user can still cancel the dialog.
bool FormQGIS::DateiFallenLassen(const QMimeData* daten)
{
    const QList<QUrl> urls = daten ? daten->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    // The dropped file becomes the open dialog's starting name.
    letzteDatei = urls.first().toLocalFile();
    Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
    return true;
}

// Does nothing for a successful result, so callers can pass every result without testing it. An
// empty title is replaced by "Fehler".
void FormQGIS::fehler(const PunktErgebnis& e)
{
    if (!e.ok)
        meldung(e.titel.isEmpty() ? QStringLiteral("Fehler") : e.titel, e.meldung);
}

// Entry point for the toolbar as well as for click and drop on the label. The command runs inside
// PunktBefehl, whose return value says whether it was accepted; the lambda captures by reference
// and is meant to run within this call. An unknown key runs no command but still passes through
// the set-up and the reset.
void FormQGIS::Coolbar1_ButtonClick(const QString& key)
{
    const bool angenommen = PunktBefehl(z, [&] {
        QGISPunktwolkeEinpassen->setEnabled(true);
        // These commands switch the map's mouse mode for their duration; opening the template is
        // not among them. The reset after the chain is done for every key.
        const bool sperren = key == QStringLiteral("QGISöffnen") || key == QStringLiteral("QGISErweitern") ||
                             key == QStringLiteral("QGISETRS89") || key == QStringLiteral("QGISspeichern");
        if (sperren && karte)
            karte->ZoomFensterModusSetzen(true);
        // The commands leave by many early returns. The cursor is therefore set and reset here,
        // around the chain, and not in each of them.
        setCursor(Qt::WaitCursor);
        if (key == QStringLiteral("QGISöffnen"))
            öffnen(letzteDatei);
        else if (key == QStringLiteral("QGISöffnenQGIS"))
            vorlageÖffnen();
        else if (key == QStringLiteral("QGISErweitern"))
            erweitern();
        else if (key == QStringLiteral("QGISETRS89"))
            etrs89Zuordnen();
        else if (key == QStringLiteral("QGISspeichern"))
            speichernUnter();
        unsetCursor();
        // However the command ended, the map's mouse tools are free again.
        if (karte)
            karte->ZoomFensterModusSetzen(false);
    });
    // A command that was not accepted did nothing; only the status text goes back to its resting
    // state.
    if (!angenommen)
        statusPanels[0]->setText(QStringLiteral("Status  "));
}

// The filter number decides how the file is read: 1 is a database, 2 an SQL file, 3, 4 and 6 are
// point files, 5 is a line file. It follows the order of the filter text below, so a new entry in
// the middle shifts the later cases.
void FormQGIS::öffnen(const QString& vorgabe)
{
    int index = 6;
    const QString datei = dateiWahl(QStringLiteral("öffnen"),
        QStringLiteral("Datenbank (*.sqlite *.mdb)|*.sqlite;*.mdb|SQL (*.sql)|*.sql|Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|"
                       "Linie (*.*)|*.*|Geograf (*.*)|*.*|"),
        DialogStart(vorgabe), &index);
    // Also set on cancel, so z.QGISDatei is then empty, while letzteDatei keeps the last file
    // really chosen.
    z.QGISDatei = datei;
    if (datei.isEmpty())
        return;
    letzteDatei = datei;
    GewähltMerken(datei);
    ComboTabl->clear();
    // The previous import's working copy goes, if it is one of ours.
    if (z.eigeneArbeitskopien.contains(z.QGISDatenbankDatei)) {
        // The name is saved before z forgets it, since both the deletion and the removal from the
        // list of own copies still need it.
        const QString alt = z.QGISDatenbankDatei;
        z.QGISDatenbankDatei.clear();
        // SQLite may leave a journal, a write-ahead log and a shared memory file beside the
        // database. The empty ending stands for the database itself. Leftovers could otherwise be
        // applied to a new file of the same name.
        for (const char* endung : {"", "-journal", "-wal", "-shm"})
            QFile::remove(alt + QString::fromLatin1(endung));
        z.eigeneArbeitskopien.removeAll(alt);
    }
    QGISHardzoom->setFocus();
    // While the points are written the map leaves them out; it draws them once complete.
    z.QGISDatenGeladen = false;
    // A database that is not one of our copies is only forgotten here, its file stays untouched.
    z.QGISDatenbankDatei.clear();
    listenLeeren();
    // Lines need no point database. The rows that were read go to z.linien and into the table even
    // if the reading reported an error, but drawing is switched on only for a successful,
    // non-empty result.
    if (index == 5) {
        sevTabStripDienst->setCurrentIndex(2);
        std::vector<LinienZeile> gelesen;
        const LinienErgebnis le = LinienLesen(datei, &gelesen);
        z.linien = gelesen;
        linienZeigen();
        chkQGISLinienZeichnen->setChecked(le.ok && !z.linien.empty());
        z.QGISDatenGeladen = true;
        if (!le.ok)
            meldung(le.titel, le.meldung);
        return;
    }
    PunktErgebnis e;
    QString tabelle = QStringLiteral("QGIS");
    // A database is loaded with PunktdatenbankLaden, which can also name the table to show; the
    // preset "QGIS" applies to the other kinds. These go to QGIS_einlesen, with false as third
    // argument only for the SQL file.
    if (index == 1) {
        z.QGISDatei = PunktdatenbankName(datei);
        e = PunktdatenbankLaden(z, z.QGISDatei, arbeitsverzeichnis, &tabelle);
    } else {
        e = QGIS_einlesen(z, datei, index != 2, arbeitsverzeichnis);
    }
    // Set after success and failure alike, and before the message box, so the map is not held back
    // while the box is open.
    z.QGISDatenGeladen = true;
    fehler(e);
    // A stopped import keeps its rows in the working copy but lists nothing of them.
    if (!z.QGISDatenbankDatei.isEmpty() && (e.ok || index == 1))
        tabellenListen(tabelle);
    // Comes after tabellenListen has filled the window from the database; vorlageÖffnen keeps the
    // same order.
    if (index == 1 && e.ok)
        ArbeitskopieAblegen(z, arbeitsverzeichnis);
    sevTabStripDienst->setCurrentIndex(0);
}

void FormQGIS::speichernUnter()
{
    const QStringList filter{QStringLiteral("Datenbank (*.sqlite)"), QStringLiteral("Excel (*.xlsx)"),
                             QStringLiteral("Geograf (*.in)")};
    // A copy of the remembered filter number, 1 for sqlite, 2 for xlsx, 3 for in. It is stored
    // back only after a name was chosen, so a cancelled dialog does not change the preselection.
    int index = speichernIndex;
    const QString name =
        Meldungen().DateiSpeichernMitFilter(QStringLiteral("speichern unter"), DialogStart(QString()), filter, &index);
    if (name.isEmpty())
        return;
    GewähltMerken(name);
    speichernIndex = index;
    // After this test the number is certain to be 1, 2 or 3, and the last branch below can stand
    // for 3 without asking. That kind is written from the list on screen and so needs no database.
    if (index < 1 || index > 3)
        return;
    // Without a point database there is nothing to copy or to export as a table.
    if (index != 3 && z.QGISDatenbankDatei.isEmpty())
        return;
    // The ending follows from the kind and not from what was typed. The question about replacing
    // therefore has to use this name; any answer but yes ends the command, and no is the default.
    const QString ziel = DateiendungSetzen(name, QString::fromLatin1(index == 1 ? "sqlite" : index == 2 ? "xlsx" : "in"));
    // The kind decides the file written: the question is about that file.
    if (QFileInfo::exists(ziel) &&
        Meldungen().Zeigen(QStringLiteral("Datei \"") + PfadText(DateinameAusPfad(ziel)) + QStringLiteral("\" ersetzen?   "),
                           QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) != Antwort::Ja)
        return;
    DoEvents();
    if (index == 1) {
        fehler(DatenbankKopieren(z.QGISDatenbankDatei, ziel));
    } else if (index == 2) {
        fehler(ExcelExport(z.QGISDatenbankDatei, ComboTabl->currentText(), ziel));
    } else {
        // The point list as it stands: its rows in their order, the columns the point-file
        // import reads.
        std::vector<QStringList> zeilen;
        zeilen.reserve(size_t(GridQGIS->rowCount()));
        for (int r = 0; r < GridQGIS->rowCount(); ++r) {
            QStringList werte;
            // PunktdateiSpalten counts columns from 1, the table from 0. A cell without an item
            // gives an empty text and is not skipped, because otherwise the values after it would
            // slide into the wrong column.
            for (int c : PunktdateiSpalten())
                werte << (GridQGIS->item(r, c - 1) ? GridQGIS->item(r, c - 1)->text() : QString());
            zeilen.push_back(werte);
        }
        fehler(PunktdateiSchreiben(ziel, zeilen, [this](int zeile, int anzahl) {
            ProgressBar->setMaximum(anzahl);
            ProgressBar->setValue(zeile);
        }));
    }
    ProgressBar->setValue(0);
    DoEvents();
}

// Changes the database in place and then reads the list again, since the rows on screen do not
// follow by themselves. The chosen file and filter are remembered even if there is no database to
// fill.
void FormQGIS::etrs89Zuordnen()
{
    int index = etrs89Index;
    const QString datei = dateiWahl(QStringLiteral("ETRS89 zuordnen"),
                                    QStringLiteral("Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|alle (*.*)|*.*|"),
                                    DialogStart(letzteDatei), &index);
    if (datei.isEmpty())
        return;
    letzteDatei = datei;
    GewähltMerken(datei);
    etrs89Index = index;
    // Without a point database nothing can change.
    if (z.QGISDatenbankDatei.isEmpty())
        return;
    // Keeps the list from repainting while the progress callback runs; switched on again before
    // the list is rebuilt.
    GridQGIS->setUpdatesEnabled(false);
    const PunktErgebnis e = Etrs89Füllen(z.QGISDatenbankDatei, datei, [this](int zeile, int anzahl) {
        ProgressBar->setMaximum(anzahl);
        ProgressBar->setValue(zeile);
    });
    GridQGIS->setUpdatesEnabled(true);
    QGIS_öffnen(ComboTabl->currentText());
    // Reading the table again fills the list anew, so the sorting has to be repeated after it.
    listeSortieren();
    // The maximum was the number of rows in the file; it returns to Qt's default of 100.
    ProgressBar->setMaximum(100);
    ProgressBar->setValue(0);
    DoEvents();
    // Reported last, so that list and progress bar are in order again while the message box is
    // open.
    fehler(e);
}

void FormQGIS::listenLeeren()
{
    // clear removes items and headers but keeps the size of the table, so rows and columns are set
    // to 0 separately. Column count 0 also matters to tabellenListen, which uses it to tell
    // whether a table is shown.
    for (QTableWidget* g : {GridQGIS, sevGridLinien, QGISPktInfo}) {
        g->clear();
        g->setRowCount(0);
        g->setColumnCount(0);
    }
    z.linien.clear();
    // Runs after the tables are empty, as in QGIS_öffnen after a refill, so that the selection is
    // taken from the new contents.
    auswahlMerken();
}

void FormQGIS::VorlageSetzen(const QString& pfad, const QString& ersatz)
{
    vorlagePfad = pfad;
    vorlageErsatzPfad = ersatz;
    // The button is found by the key stored as its data. The tooltip names the main template even
    // if the substitute is loaded later.
    for (QAction* a : Coolbar1->actions())
        if (a->data().toString() == QStringLiteral("QGISöffnenQGIS"))
            a->setToolTip(KlartextTipp(QStringLiteral("öffne \"%1\"").arg(PfadText(pfad))));
}

void FormQGIS::vorlageÖffnen()
{
    QString pfad = vorlagePfad;
    // An unset path counts as missing. The message names the main template and appears even if the
    // substitute can be opened; if that is missing too, the command ends without a second message
    // and with z unchanged.
    if (pfad.isEmpty() || !QFileInfo::exists(pfad)) {
        meldung(QStringLiteral("Katavo"), QStringLiteral("QGIS-Datei ") + PfadText(vorlagePfad) + QStringLiteral(" fehlt! Abbruch!   "));
        pfad = vorlageErsatzPfad;
        if (pfad.isEmpty() || !QFileInfo::exists(pfad))
            return;
    }
    z.QGISDatei = pfad;
    // Every working copy of this window goes before the template loads, also the one the
    // list shows: nothing may open that name again.
    if (z.eigeneArbeitskopien.contains(z.QGISDatenbankDatei))
        z.QGISDatenbankDatei.clear();
    ArbeitskopienAufräumen(z);
    // The template is shown with all its points. The button and z are both set here, so the state
    // is right even if button 0 was already checked and no signal is sent.
    QGISVisualisierung->button(0)->setChecked(true);
    z.QGISVisualisierung = 0;
    QString tabelle;
    const PunktErgebnis e = PunktdatenbankLaden(z, pfad, arbeitsverzeichnis, &tabelle);
    fehler(e);
    // After a failed load the window keeps its lists; the name of our former copy is already gone
    // from z, so nothing can reopen it.
    if (!e.ok)
        return;
    // Entry 1 of the colour table, "Blaugrün", is 0x808000, the same value as the text in the next
    // line. The two belong together. The text is hexadecimal here, while the constructor writes a
    // decimal number.
    comboTextfarbe->setCurrentIndex(1);
    z.QGISTextfarbe = QStringLiteral("&H808000");
    tabellenListen(tabelle);
    ArbeitskopieAblegen(z, arbeitsverzeichnis);
    z.QGISDatenGeladen = true;
    if (karte)
        karte->DienstVorlageWählen(QStringLiteral("BB-Basemap"));
}

// Adds a point file to the open database or replaces that database with it. Filter 1 and 2 are the
// two point file kinds. Unlike öffnen it does not touch letzteDatei, so the next open dialog does
// not propose this file.
void FormQGIS::erweitern()
{
    ComboTabl->clear();
    int index = erweiternIndex;
    const QString datei = dateiWahl(QStringLiteral("Datenbank erweitern"),
                                    QStringLiteral("Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|"), DialogStart(QString()),
                                    &index);
    z.QGISDatei = datei;
    if (datei.isEmpty())
        return;
    GewähltMerken(datei);
    erweiternIndex = index;
    QGISHardzoom->setFocus();
    if (index != 1 && index != 2)
        return;
    PunktErgebnis e;
    // 1 means "import anew" and applies without a question when no points are listed or no
    // database is open. In the question 0 stands for appending and 2 for leaving everything as it
    // is.
    int antwort = 1;
    if (GridQGIS->rowCount() > 0 && !z.QGISDatenbankDatei.isEmpty())
        antwort = frage(QStringLiteral("Katavo"),
                        QStringLiteral("Soll die Datenbank erweitert werden?   \nWenn nicht, dann wird die Datenbank überschrieben!   "));
    if (antwort == 2)
        return;
    // While the points are written the map leaves them out.
    z.QGISDatenGeladen = false;
    // Appending writes into the database already open, importing anew makes z name a new one. Both
    // use the same result type, so the handling below is shared.
    if (antwort == 0)
        e = QGIS_anhängen(z, datei, z.QGISDatenbankDatei);
    else
        e = QGIS_einlesen(z, datei, true, arbeitsverzeichnis);
    fehler(e);
    // Depends on the database name and not on e.ok: after a failed append the existing database is
    // still open and its points may be drawn.
    z.QGISDatenGeladen = !z.QGISDatenbankDatei.isEmpty();
    if (!e.ok && antwort != 0)
        listenLeeren();   // a stopped import lists nothing, not even the points it replaced
    else if (z.QGISDatenGeladen)
        tabellenListen(QStringLiteral("QGIS"));
}

// Call it after z.QGISDatenbankDatei has changed or its contents have. It refills the table
// choice, shows the wanted table or else the first, offers that table's columns as label fields
// and sorts last, because the list is filled anew before. With no tables the current text is empty
// and QGIS_öffnen empties the list.
void FormQGIS::tabellenListen(const QString& auswahl)
{
    ComboTabl->clear();
    ComboTabl->addItems(PunktTabellen(z.QGISDatenbankDatei));
    const int i = ComboTabl->findText(auswahl);
    ComboTabl->setCurrentIndex(i >= 0 ? i : 0);
    QGIS_öffnen(ComboTabl->currentText());
    // The choice of label fields is replaced only if a table is really shown; otherwise the
    // previous fields remain. The first column becomes the label field, and z is set along with
    // it.
    if (GridQGIS->columnCount() > 0) {
        comboBeschriftung->clear();
        for (int c = 0; c < GridQGIS->columnCount(); ++c)
            comboBeschriftung->addItem(GridQGIS->horizontalHeaderItem(c)->text());
        comboBeschriftung->setCurrentIndex(0);
        z.comboBeschriftung = comboBeschriftung->currentText();
    }
    listeSortieren();
}

// Shows one table in the point list. An empty name reads nothing and leaves the list empty, which
// is how the old rows disappear when there is no table. After an error the message comes first and
// the list is then set from whatever was read.
void FormQGIS::QGIS_öffnen(const QString& tabelle)
{
    PunktListe liste;
    z.ComboTabl = tabelle;
    if (!tabelle.isEmpty()) {
        // The leading :: picks the free function; without it the name would mean this method. The
        // check box decides whether identical points are listed once only.
        const PunktErgebnis e = ::QGIS_öffnen(z.QGISDatenbankDatei, tabelle, QGISAbfrageNormalisiert->isChecked(), &liste);
        fehler(e);
    }
    listeZeigen(GridQGIS, liste);
    AnzeigeSetzen(grid_Beschriftung, QStringLiteral("Tabelle: ") + SatzText(tabelle, kNamensLänge));
    auswahlMerken();
}

void FormQGIS::LinksPrüfen(const QString& tabelle)
{
    PunktBefehl(z, [&] {
        if (z.QGISDatenbankDatei.isEmpty() || tabelle.isEmpty())
            return;
        // A point list read from an SQL file has no database to check.
        if (z.QGISDatenbankDatei.right(3).toLower() == QLatin1String("sql"))
            return;
        // Blocks the whole window during the check, so no second command can be started from it.
        // Both outcomes below meet again at the line that enables it.
        setEnabled(false);
        QGISLinksPrüfen->setText(QStringLiteral("prüfen"));
        // The callback shows the row being worked on as the button's text. After success the
        // number found stands there until the list is rebuilt and the message is closed.
        const PunktErgebnis e = QGIS_LinksPrüfen(z, z.QGISDatenbankDatei, tabelle, [this](int zeile, int anzahl) {
            ProgressBar->setMaximum(anzahl);
            ProgressBar->setValue(zeile);
            QGISLinksPrüfen->setText(QString::number(zeile));
        });
        if (!e.ok) {
            fehler(e);
        } else {
            QGISLinksPrüfen->setText(QString::number(e.zeilen));
            // The examined table stays the selected one, so a following deletion hits it.
            tabellenListen(tabelle);
            if (e.zeilen > 0)
                meldung(QStringLiteral("QGIS Links prüfen"),
                        QStringLiteral("Es wurden %1 Punkte ohne Dateiverknüpfungen vorgefunden!   ").arg(e.zeilen));
        }
        // Common end for success and failure: bar, button text and window return to their resting
        // state. The two early returns above come before anything was changed.
        ProgressBar->setValue(0);
        QGISLinksPrüfen->setText(QStringLiteral("prüfen"));
        setEnabled(true);
    });
}

// Replaces the whole contents of the table; an empty liste leaves neither rows nor columns.
// Repainting is off meanwhile, so a long list is drawn once and not for every cell.
void FormQGIS::listeZeigen(QTableWidget* grid, const PunktListe& liste)
{
    grid->setUpdatesEnabled(false);
    grid->clear();
    grid->setColumnCount(liste.felder.size());
    grid->setHorizontalHeaderLabels(liste.felder);
    // The size must be set before the items: QTableWidget takes no item for a cell outside its
    // rows and columns. The table owns the items afterwards and deletes them at the next clear.
    grid->setRowCount(int(liste.zeilen.size()));
    for (int r = 0; r < int(liste.zeilen.size()); ++r)
        for (int c = 0; c < liste.zeilen[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(liste.zeilen[r][c]));
    grid->setUpdatesEnabled(true);
}

// The NAS window: its controls, the load sequence, the content check of a NAS file, the
// reopening of a saved NAS database, the log, the busy display, the option rules of its
// "Verschneidung" tab and the closing.
#include "nasimport/window/FormALKIS.h"

#include "common/anzeigetext.h"
#include "common/ausgabekanal.h"
#include "common/dialognamen.h"
#include "common/rohname.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "database/mdbimport.h"
#include "database/nasdb.h"
#include "geometry/epsg.h"
#include "nasimport/kopftexte.h"
#include "nasimport/nashelfer.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTextCursor>
#include <QTime>

#include <algorithm>
#include <array>

namespace {

// Builds the NAS window and runs its life from loading to deletion. Form_Load() either prepares a
// batch run, opens a saved database or checks a NAS file; opening works on a copy, then fills the
// table chooser and the header labels. Toolbar, menu, table chooser and two of the timers start
// their handlers through Befehl(), which counts running commands, because those handlers may let
// events through and the user may close the window meanwhile. Entladen() relies on that count to
// decide when the object may be deleted. This pointer holds the current window and is cleared on
// unloading.
FormALKIS* instanz = nullptr;

// Creates a check box, appends it to the layout and gives it the object name by which it can be
// found. The parent widget owns it; an empty `tipp` sets no tooltip.
QCheckBox* Box(QWidget* eltern, QVBoxLayout* l, const char* name, const char* titel, const char* tipp = "")
{
    auto* c = new QCheckBox(QString::fromUtf8(titel), eltern);
    c->setObjectName(QString::fromUtf8(name));
    if (*tipp)
        c->setToolTip(QString::fromUtf8(tipp));
    l->addWidget(c);
    return c;
}

}  // namespace

// Null before the window is constructed and again from Entladen() on, even while the object itself
// still waits for its deletion. Callers have to test the result.
FormALKIS* FormALKISInstanz()
{
    return instanz;
}

// A missing box reads as 0, the same as an unchecked one, so the result is strictly 0 or 1 and can
// be compared with == 1.
int Wert01(const QCheckBox* box)
{
    return box && box->isChecked() ? 1 : 0;
}

void Setzen01(QCheckBox* box, int wert)
{
    if (box)
        box->setChecked(wert != 0);   // toggled runs the box's handler only on a change
}

FormALKIS::FormALKIS(const NASHauptfensterZugang& z, QWidget* eltern) : QWidget(eltern, Qt::Window), zugang(z)
{
    // Set before the controls exist, so code reached while they are being built already finds the
    // window.
    instanz = this;
    setObjectName(QStringLiteral("FormALKIS"));
    setWindowTitle(QStringLiteral("Orbisan"));
    // Closing must not delete the object: Entladen() does that, and postpones it while a command
    // is running.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Has to come before the rules, which connect the boxes created here. It also means that the
    // starting values set in Anlegen() run no rule.
    Anlegen();
    OptionsregelnVerbinden();
    // Wide enough for the whole toolbar, so that "Ende" stays at the right edge and does not
    // vanish into the toolbar's overflow menu.
    resize(std::max(1100, Coolbar2->sizeHint().width() + 40), 700);
}

FormALKIS::~FormALKIS()
{
    // A newer window may have taken the pointer over; only the one still registered may clear it.
    if (instanz == this)
        instanz = nullptr;
}

// Searches the toolbar's own actions. The entries of the XML-Tools menu belong to the menu, whose
// parent is the window, and are not found here. An unknown key gives null, and the callers in this
// class use the result at once, so a key must match an object name set in Anlegen() letter for
// letter.
QAction* FormALKIS::Knopf(const QString& schlüssel) const
{
    for (QAction* a : Coolbar2->findChildren<QAction*>())
        if (a->objectName() == schlüssel)
            return a;
    return nullptr;
}

// Creates the controls, their layout and the timers, in that order. The order of the addTab()
// calls matters beyond the looks: sevTabStripAlkis_Click() recognises a tab by its index.
void FormALKIS::Anlegen()
{
    Coolbar2 = new QToolBar(this);
    Coolbar2->setObjectName(QStringLiteral("Coolbar2"));
    Coolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes one toolbar button whose object name is its key. The action is returned so that a
    // button can be disabled or hidden in the same statement.
    auto knopf = [this](const char* key, const char* titel, const char* tipp) {
        QAction* a = Coolbar2->addAction(QString::fromUtf8(titel));
        a->setObjectName(QString::fromUtf8(key));
        if (*tipp)
            a->setToolTip(QString::fromUtf8(tipp));
        // Captured by value: the lambda outlives this call, and the handler gets the key, not the
        // action.
        const QString k = a->objectName();
        connect(a, &QAction::triggered, this, [this, k] { Befehl([&] { Coolbar2_ButtonClick(k); }); });
        return a;
    };
    knopf("btnDbÖffnen", "öffnen", "");
    knopf("btnDbSpeichernUnter", "speichern", "");
    Coolbar2->addSeparator();
    // A child of the window, since QToolBar does not own a menu attached to one of its actions.
    auto* werkzeuge = new QMenu(this);
    const char* einträge[][2] = {{"btnXMLMerge", "XML-Merge"},
                                 {"btnXMLAusdünnen", "XML-Ausdünnen"},
                                 {"btnXMLIDPrüfung", "XML-ID-Prüfung"},
                                 {"btnXMLUTF8", "UTF8 nach ANSI"},
                                 {"btnGGOUT", "GG-Out Batch"}};
    for (const auto& e : einträge) {
        QAction* a = werkzeuge->addAction(QString::fromUtf8(e[1]));
        a->setObjectName(QString::fromUtf8(e[0]));
        const QString k = a->objectName();
        connect(a, &QAction::triggered, this, [this, k] { Befehl([&] { Coolbar2_ButtonMenuClick(k); }); });
    }
    werkzeuge->setToolTipsVisible(true);
    QAction* tools = Coolbar2->addAction(QStringLiteral("XML-Tools"));
    tools->setObjectName(QStringLiteral("btnXMLTools"));
    tools->setMenu(werkzeuge);
    // Without this the button would follow the delayed mode, in which a plain click triggers the
    // action, to which nothing is connected, instead of opening the menu.
    if (auto* b = qobject_cast<QToolButton*>(Coolbar2->widgetForAction(tools)))
        b->setPopupMode(QToolButton::InstantPopup);
    Coolbar2->addSeparator();
    knopf("btnDirektNachKatavo", "Export mit Zusammenstellung", "Zusammenstellung und Export nach Katavo");
    // Off until there is something to export: NASDatenbankÖffnen() enables it when the opened
    // database already contains the table named by ALKISTabellenName.
    knopf("btnNachKatavo", "Export ohne Zusammenstellung", "Export nach Katavo")->setEnabled(false);
    Coolbar2->addSeparator();
    knopf("btnSQLAbfrage", "SQL-Abfrage", "Zusammenstellung der Daten per SQL-Anfrage")->setVisible(false);
    knopf("btnSQLZuordnung", "Zusammenstellung", "SQL-Anfrage mit anschließender Zusammenstellung");
    knopf("btnDatenansicht ", "Ansicht optimieren", "Spaltenansicht der SQL-Abfrage vereinfachen");
    Coolbar2->addSeparator();
    knopf("btnALKISausblenden", "Orbisan ausblenden", "");
    // An empty widget that takes up the spare width and so pushes "Ende" to the right edge.
    auto* platz = new QWidget(Coolbar2);
    platz->setObjectName(QStringLiteral("btnPlaceholder"));
    platz->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Coolbar2->addWidget(platz);
    knopf("btnEnde", "Ende", "");

    // values of the NAS header, and the status line that names files
    txtAntragsnr = new NamenLabel(QStringLiteral("AntragsNr.:"), this);
    txtAntragsnr->setObjectName(QStringLiteral("txtAntragsnr"));
    txtAlkisSystem = new NamenLabel(QStringLiteral("System:"), this);
    txtAlkisSystem->setObjectName(QStringLiteral("txtAlkisSystem"));
    ComboTbl = new QComboBox(this);
    ComboTbl->setObjectName(QStringLiteral("ComboTbl"));
    ComboTbl->setMinimumWidth(260);
    KombiEscaptZeigen(ComboTbl);   // the tables of the database the user opened
    // `activated` comes only from a choice by the user. Filling the list or selecting an entry by
    // code does not run the handler, so NASDatenbankÖffnen() calls ComboTbl_Click() itself.
    connect(ComboTbl, &QComboBox::activated, this, [this] { Befehl([&] { ComboTbl_Click(); }); });
    GridDAO = new DataGrid(this, QStringLiteral("GridDAO"));
    GridDAO->setObjectName(QStringLiteral("GridDAO"));
    GridDAO->SetzeFilterZeileSichtbar(true);
    GridDAO->SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    // Edits in the table view never reach the data.
    connect(GridDAO, &DataGrid::AenderungPruefen, this, [](int, int, QString*, int* aktion) { *aktion = 1; });
    connect(GridDAO, &DataGrid::SpaltenSuche, this, [this](int spalte) { GridDAO_ColumnSearch(spalte); });
    connect(GridDAO, &DataGrid::ExportFortschritt, this, [this](int erledigt, int gesamt) {
        // At least 1, since QProgressBar shows a range of 0 to 0 as an endless busy bar. The value
        // is capped to the same limit: 25 of 20 shows as 20, and 3 of 0 as 1 of 1.
        sevProgressBar1->setMaximum(std::max(1, gesamt));
        sevProgressBar1->setValue(std::min(erledigt, std::max(1, gesamt)));
        // Events are let through on every tenth step only, which keeps the bar moving without
        // slowing the export by a pass through the event loop per row.
        if (erledigt % 10 == 0)
            DoEvents();
    });

    sevTabStripAlkis = new QTabWidget(this);
    sevTabStripAlkis->setObjectName(QStringLiteral("sevTabStripAlkis"));
    auto* info = new QWidget;
    auto* il = new QVBoxLayout(info);
    btnClearInfoManager = new QPushButton(QStringLiteral("x"), info);
    btnClearInfoManager->setObjectName(QStringLiteral("btnClearInfoManager"));
    btnClearInfoManager->setToolTip(QStringLiteral("lösche Info-Manager"));
    btnClearInfoManager->setFixedWidth(24);
    connect(btnClearInfoManager, &QPushButton::clicked, this, [this] { txtALKISErr->clear(); });
    txtALKISErr = new QPlainTextEdit(info);
    txtALKISErr->setObjectName(QStringLiteral("txtALKISErr"));
    txtALKISErr->setReadOnly(true);
    il->addWidget(btnClearInfoManager, 0, Qt::AlignRight);
    il->addWidget(txtALKISErr, 1);
    sevTabStripAlkis->addTab(info, QStringLiteral(" Info "));

    auto* allgemein = new QWidget;
    auto* al = new QVBoxLayout(allgemein);
    chkKatavoSuchbegriffGemarkung =
        Box(allgemein, al, "chkKatavoSuchbegriffGemarkung", "Flurstückssuche im Katavo vereinfachen",
            "Auswahl Flurstück nach Gemarkung und Flur, gilt ab 5000 Flurstücken, verlangsamt den Import");
    chkWriteAlkisProtokolldatei = Box(allgemein, al, "chkWriteAlkisProtokolldatei", "Protokolldatei nicht schreiben");
    chkNutzung_tatsächlich = Box(allgemein, al, "chkNutzung_tatsächlich",
                                 "Anzeige \"Nutzung_tatsächlich\" ohne \"AX-Nutzung\" im Text");
    chkAlkisAnschrift =
        Box(allgemein, al, "chkAlkisAnschrift", "mehrere Anschriften pro Eigentümer zulässig (zusätzliche Zeilen)");
    chkSQLAbfrage = Box(allgemein, al, "chkSQLAbfrage", "nach Datei öffen gleich SQL-Abfrage");
    al->addStretch();
    sevTabStripAlkis->addTab(allgemein, QStringLiteral(" allgemein "));
    // The global sets the box here; from OptionsregelnVerbinden() on, the box sets the global.
    Setzen01(chkKatavoSuchbegriffGemarkung, NASSuchbegriffGemarkung);
    // Starts checked. Protokoll() passes the state of this box on with each line it writes.
    Setzen01(chkWriteAlkisProtokolldatei, 1);

    auto* versch = new QWidget;
    auto* vl = new QVBoxLayout(versch);
    chkMitNaBerechnung =
        Box(versch, vl, "chkMitNaBerechnung", "Flächenverschneidung Nutzungsart, Bodenschätzung und BOV");
    chkMitFlächenAnpassung = Box(versch, vl, "chkMitFlächenAnpassung", "mit Flächenanpassung an Buchfläche");
    chkQuickNaBerechnung = Box(versch, vl, "chkQuickNaBerechnung", "nur ausgewählte NA-Flächen und Bodenschätzung berechnen");
    chkQuickBSBerechnung = Box(versch, vl, "chkQuickBSBerechnung", "nur Bodenschätzung berechnen");
    chkQuickBROBBerechnung = Box(versch, vl, "chkQuickBROBBerechnung", "nur Bau-, Raum- oder Bodenordnungsrecht (BOV)");
    chkQuickLWBerechnung = Box(versch, vl, "chkQuickLWBerechnung", "nur Landwirtschaft berechnen");
    chkSVGlöschen = Box(versch, vl, "chkSVGlöschen", "grafischen Nachweis *.svg für Flächenberechnung löschen");
    vl->addStretch();
    sevTabStripAlkis->addTab(versch, QStringLiteral(" Verschneidung "));
    // These depend on the intersection, which starts unchecked; checking chkMitNaBerechnung
    // enables them.
    for (QCheckBox* c : {chkMitFlächenAnpassung, chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung,
                         chkQuickLWBerechnung})
        c->setEnabled(false);

    auto* export_ = new QWidget;
    auto* el = new QVBoxLayout(export_);
    el->addWidget(KlartextLabelNeu(QStringLiteral("DXF-Export"), export_));
    chkALKISDXFmitSchraffur = Box(export_, el, "chkALKISDXFmitSchraffur", "mit Schraffur Gebäude");
    chkALKISDXFmitPunktbeschriftung = Box(export_, el, "chkALKISDXFmitPunktbeschriftung", "mit Beschriftung Punktnummer");
    chkALKISDXFmitSachdaten = Box(export_, el, "chkALKISDXFmitSachdaten", "mit Sachdatenbeschriftung Punkt GWT");
    el->addWidget(KlartextLabelNeu(QStringLiteral("Geograf-Export"), export_));
    chkSQLMeridianKZ = Box(export_, el, "chkSQLMeridianKZ", "mit voller Meridiankennziffer",
                           "ansonsten Y-Koordinaten nur mit EINER Stelle der MKZ");
    chkSQLGGmitSchraffur = Box(export_, el, "chkSQLGGmitSchraffur", "mit Schraffur Gebäude");
    el->addStretch();
    sevTabStripAlkis->addTab(export_, QStringLiteral("Optionen Export "));
    // A click is reported even on the tab already open, but not a change made by code. The index
    // is set here first because sevTabStripAlkis_Click() reads currentIndex().
    connect(sevTabStripAlkis, &QTabWidget::tabBarClicked, this, [this](int i) {
        sevTabStripAlkis->setCurrentIndex(i);
        sevTabStripAlkis_Click();
    });

    Label1 = new NamenLabel(QStringLiteral("Status"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    sevProgressBar1 = new QProgressBar(this);
    sevProgressBar2 = new QProgressBar(this);
    sevProgressBar1->setObjectName(QStringLiteral("sevProgressBar1"));
    sevProgressBar2->setObjectName(QStringLiteral("sevProgressBar2"));
    for (QProgressBar* b : {sevProgressBar1, sevProgressBar2}) {
        b->setTextVisible(false);
        b->setMaximumHeight(10);
        b->setValue(0);
    }

    // Left the grid, right the table chooser, the header and the tabs; below the status.
    auto* rechts = new QVBoxLayout;
    rechts->addWidget(txtAntragsnr);
    rechts->addWidget(txtAlkisSystem);
    rechts->addWidget(ComboTbl);
    rechts->addWidget(sevTabStripAlkis, 1);
    auto* mitte = new QHBoxLayout;
    mitte->addWidget(GridDAO, 1);
    mitte->addLayout(rechts, 0);
    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(4, 4, 4, 4);
    haupt->addWidget(Coolbar2);
    haupt->addLayout(mitte, 1);
    haupt->addWidget(Label1);
    haupt->addWidget(sevProgressBar1);
    haupt->addWidget(sevProgressBar2);
    sevTabStripAlkis->setMaximumWidth(420);

    // The wait frame and the batch frame float above the grid, centred by the resize.
    xpFrameBitteWarten = new QFrame(this);
    xpFrameBitteWarten->setObjectName(QStringLiteral("xpFrameBitteWarten"));
    xpFrameBitteWarten->setFrameShape(QFrame::Box);
    xpFrameBitteWarten->setAutoFillBackground(true);
    LabelBitteWarten = new QLabel(QStringLiteral("Bitte haben Sie einen Augenblick Geduld ..."), xpFrameBitteWarten);
    KlartextLabel(LabelBitteWarten);
    LabelBitteWarten->setObjectName(QStringLiteral("LabelBitteWarten"));
    (new QVBoxLayout(xpFrameBitteWarten))->addWidget(LabelBitteWarten);
    xpFrameBitteWarten->resize(300, 60);
    xpFrameBitteWarten->hide();
    xpFrameAlkisGg = new QFrame(this);
    xpFrameAlkisGg->setObjectName(QStringLiteral("xpFrameAlkisGg"));
    xpFrameAlkisGg->setFrameShape(QFrame::Box);
    xpFrameAlkisGg->setAutoFillBackground(true);
    Label2 = new QLabel(QStringLiteral("Konvertierung ALKIS nach Geograf ..."), xpFrameAlkisGg);
    KlartextLabel(Label2);
    Label2->setObjectName(QStringLiteral("Label2"));
    sevProgressBar3 = new QProgressBar(xpFrameAlkisGg);
    sevProgressBar4 = new QProgressBar(xpFrameAlkisGg);
    sevProgressBar3->setObjectName(QStringLiteral("sevProgressBar3"));
    sevProgressBar4->setObjectName(QStringLiteral("sevProgressBar4"));
    auto* gl = new QVBoxLayout(xpFrameAlkisGg);
    gl->addWidget(Label2);
    gl->addWidget(sevProgressBar3);
    gl->addWidget(sevProgressBar4);
    xpFrameAlkisGg->resize(300, 90);
    xpFrameAlkisGg->hide();

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer1->setInterval(200);
    Timer2->setInterval(100);
    Timer3->setInterval(1000);
    // None of the timers starts here. Timer1 and Timer3 go through Befehl() because their handlers
    // can let events through.
    connect(Timer1, &QTimer::timeout, this, [this] { Befehl([&] { Timer1_Timer(); }); });
    // Connected directly: the handler only copies values between progress bars and never yields to
    // the event loop.
    connect(Timer2, &QTimer::timeout, this, &FormALKIS::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, [this] { Befehl([&] { Timer3_Timer(); }); });
}

// The rules of the intersection options: a change of a box by code runs its handler as a
// click does (toggled), so the rules below cascade.
void FormALKIS::OptionsregelnVerbinden()
{
    QCheckBox* quick[4] = {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung};
    // By the time this runs the box already has its new state, and the rules started from here
    // read it. Switching on therefore lets the adjustment's rule clear the quick modes, while
    // switching off makes both other rules give way.
    connect(chkMitNaBerechnung, &QCheckBox::toggled, this, [this, quick](bool an) {
        if (an) {
            Setzen01(chkMitFlächenAnpassung, 1);
            for (QCheckBox* q : quick)
                q->setEnabled(true);
            chkMitFlächenAnpassung->setEnabled(true);
        } else {
            Setzen01(chkMitFlächenAnpassung, 0);
            for (QCheckBox* q : quick)
                q->setEnabled(false);
            chkMitFlächenAnpassung->setEnabled(false);
            for (QCheckBox* q : quick)
                Setzen01(q, 0);
            Setzen01(chkMitFlächenAnpassung, 0);
        }
    });
    // With the intersection on, exactly one of adjustment and quick modes ends up chosen. Checking
    // the adjustment clears the quick modes. Unchecking it while no quick mode is on checks it
    // again at once, so the user cannot leave the group empty.
    connect(chkMitFlächenAnpassung, &QCheckBox::toggled, this, [this, quick](bool) {
        if (Wert01(chkMitFlächenAnpassung) == 1 && Wert01(chkMitNaBerechnung) == 1) {
            for (QCheckBox* q : quick)
                Setzen01(q, 0);
            return;
        }
        // Without the intersection the adjustment has no partner to keep in step with.
        if (Wert01(chkMitNaBerechnung) == 0)
            return;
        const bool keiner = std::all_of(quick, quick + 4, [](QCheckBox* q) { return !q->isChecked(); });
        Setzen01(chkMitFlächenAnpassung, keiner ? 1 : 0);
    });
    // The order in which each quick mode clears the others (0 = the adjustment).
    QCheckBox* folge[4][4] = {{chkQuickLWBerechnung, nullptr, chkQuickBSBerechnung, chkQuickBROBBerechnung},
                              {nullptr, chkQuickLWBerechnung, chkQuickNaBerechnung, chkQuickBROBBerechnung},
                              {nullptr, chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickLWBerechnung},
                              {nullptr, chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung}};
    for (int x = 0; x < 4; ++x) {
        // Copied into an array that the lambda can hold by value, since `folge` is gone when this
        // function returns.
        std::array<QCheckBox*, 4> f{folge[x][0], folge[x][1], folge[x][2], folge[x][3]};
        QCheckBox* box = quick[x];
        connect(box, &QCheckBox::toggled, this, [this, box, f](bool an) {
            // Without the intersection no quick mode may stay on. Unchecking the box runs this
            // handler a second time, which then finds nothing to change and stops the cascade.
            if (Wert01(chkMitNaBerechnung) == 0) {
                Setzen01(box, 0);
                return;
            }
            if (an) {
                for (QCheckBox* c : f)
                    Setzen01(c ? c : chkMitFlächenAnpassung, 0);
                // Needed because clearing another mode can clear this one. Suppose NA is on and BS
                // is clicked: clearing NA runs its handler, which checks the adjustment, whose
                // rule clears all quick modes including BS. Checking BS again runs this handler
                // once more; now no other mode is on, the adjustment goes to 0 and BS stays.
                Setzen01(box, 1);
                return;
            }
            // Leaving a quick mode returns to the adjustment, the default of the group.
            Setzen01(chkMitFlächenAnpassung, 1);
        });
    }
    // The GEOgraf and DXF hatching options always agree.
    connect(chkSQLGGmitSchraffur, &QCheckBox::toggled, chkALKISDXFmitSchraffur, &QCheckBox::setChecked);
    connect(chkALKISDXFmitSchraffur, &QCheckBox::toggled, chkSQLGGmitSchraffur, &QCheckBox::setChecked);
    connect(chkKatavoSuchbegriffGemarkung, &QCheckBox::toggled, this,
            [](bool an) { NASSuchbegriffGemarkung = an ? 1 : 0; });
}

// Brings the boxes of the tab into line with the intersection when it is clicked. If one of the
// modes tested here is on, everything stays as it is, because checking the adjustment would clear
// that choice.
void FormALKIS::sevTabStripAlkis_Click()
{
    if (Wert01(chkQuickNaBerechnung) || Wert01(chkQuickBSBerechnung) || Wert01(chkQuickBROBBerechnung))
        return;
    // Index 2 is "Verschneidung", the third tab added in Anlegen(). A tab inserted before it would
    // need this number changed.
    if (sevTabStripAlkis->currentIndex() != 2)
        return;
    const bool an = Wert01(chkMitNaBerechnung) == 1;
    Setzen01(chkMitFlächenAnpassung, an ? 1 : 0);
    for (QCheckBox* q : {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung})
        q->setEnabled(an);
}

// ---- log, protocol, busy display -----------------------------------------------------------

void FormALKIS::Log(const QString& text)
{
    const QString zeile = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + text;
    txtALKISErr->moveCursor(QTextCursor::End);
    LogZeileAnfügen(zeile);
}

// Both ways of adding a line pass through here, so that AusgabeText() is applied to each before it
// is shown.
void FormALKIS::LogZeileAnfügen(const QString& zeile) { txtALKISErr->appendPlainText(AusgabeText(zeile)); }

// The editor separates lines by LF; the text is handed out with CR LF.
QString FormALKIS::LogText() const
{
    return txtALKISErr->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Writes nothing without an import file. Closing the window empties ImportDatei, so lines arriving
// later are dropped too.
void FormALKIS::Protokoll(const QString& text)
{
    if (ImportDatei.isEmpty())
        return;
    // A folder that refuses the protocol, or something planted at its name, only costs the line.
    try {
        ProtokollAnhängen(NasProtokollDatei(),
                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + text, Wert01(chkWriteAlkisProtokolldatei));
    } catch (const DateiFehler& e) {
        // Goes to the window's log only. Calling Protokoll() from here would meet the same failure
        // again.
        Log(QStringLiteral(", Protokolldatei nicht beschreibbar: ") + e.Beschreibung());
    }
}

// Switches between working and waiting. An empty `text` keeps the wording last shown, and the
// calls are not counted: a single call with false ends the waiting, however many calls with true
// came before.
void FormALKIS::Beschäftigt(bool an, const QString& text)
{
    if (!text.isEmpty())
        LabelBitteWarten->setText(text);
    // Centred anew on each call from the current size: at a width of 1100 and a frame of 300 the
    // left edge is 550 - 150 = 400. In a window narrower than the frame the result would be
    // negative and becomes 0.
    xpFrameBitteWarten->move(std::max(0, width() / 2 - xpFrameBitteWarten->width() / 2),
                             std::max(0, height() / 2 - xpFrameBitteWarten->height() / 2));
    xpFrameBitteWarten->setVisible(an);
    if (an)
        xpFrameBitteWarten->raise();
    BildschirmMauszeiger(an ? 11 : 0);
    // The controls inside the three containers are switched first, then the containers themselves;
    // together with the toolbar this keeps the user from starting a second command during a run.
    for (QWidget* w : {static_cast<QWidget*>(GridDAO), static_cast<QWidget*>(ComboTbl),
                       static_cast<QWidget*>(sevTabStripAlkis)}) {
        ContainerSteuerelementeEnabled(this, w, !an);
        w->setEnabled(!an);
    }
    Coolbar2->setEnabled(!an);
    // The grid is redrawn only on release, after it has been enabled again.
    if (!an)
        GridDAO->Aktualisieren();
}

// The main window may hand over no callback; then nothing is brought to the front.
void FormALKIS::MainAktivieren()
{
    if (zugang.aktivieren)
        zugang.aktivieren();
}

// ---- start-up ----------------------------------------------------------------------------------

void FormALKIS::Form_Load()
{
    // The working database's name carries this process, so that two instances loading the
    // window in the same second never share a database, and the start of a later run can
    // tell a left-over of a process that ended. A window that is really prepared reserves
    // its name at once (created empty, for this process alone); one that is only loaded to
    // be referenced gets the name without a file.
    ALKISDatenbankDatei =
        FormALKISNurInitialisieren ? NasDatenbankName() : NasDatenbankNameReservieren(tempArbeitsverzeichnis);
    ALKISCsvDatei = QStringLiteral("_tmp_orbisan.csv");
    ALKISNaBerechnen = true;
    // A window loaded only for reference ends here with its names set: no file is checked and no
    // timer started.
    if (FormALKISNurInitialisieren)
        return;
    try {
        Label1->setText(QStringLiteral("Datenbank erstellen"));
        DoEvents();
        Timer1->stop();
        Knopf(QStringLiteral("btnNachKatavo"))->setEnabled(false);
        Knopf(QStringLiteral("btnALKISausblenden"))->setEnabled(true);
        // The silent batch run takes precedence over a file already chosen. It fixes its options,
        // hides the window and leaves the work to Timer1, so that Form_Load() returns before the
        // run starts.
        if (BatchStill) {
            NASDirektNachKatavo = false;
            NASDirektExport = true;
            // Also checks the DXF hatching box, through the connection between the two.
            Setzen01(chkSQLGGmitSchraffur, 1);
            DXFmitSachdaten = 0;
            DXFmitPunktnummer = 0;
            hide();
            Timer1->start();
        } else if (!ImportDatei.isEmpty()) {
            // Tells by the file filter chosen in the main window whether a saved database (5) or a
            // NAS file was picked. Without the callback the value 4 leads to the NAS branch.
            const int index = zugang.filterIndex ? zugang.filterIndex() : 4;
            if (index == 5) {
                NASDatenbankÖffnen(false);
            } else {
                // Set to true first, because NASDateiPrüfen() only ever lowers the flag; a false
                // from an earlier file would otherwise stick.
                NASDateiGültig = true;
                NASDateiPrüfen(QStringLiteral("NAS/Orbisan FormLoad"));
                // The start of an import empties the log, as the open command does: the
                // import's own lines begin with the file's name.
                if ((NASDateiGültig ||
                     Frage(QStringLiteral("Daten eventuell unvollständig! Daten trotzdem einlesen?   "),
                           QStringLiteral("NAS/Orbisan"), true)) &&
                    OptionenZeigen())
                    txtALKISErr->clear();
            }
        }
        GridDAO->SetzeFarbschema(QColor(0xE3, 0xEF, 0xFF), palette().base().color(), QColor(0x00, 0x00, 0x40),
                                 QColor(0x80, 0x80, 0x80));
        GridDAO->SetzeFilterBeschriftung(QStringLiteral("Suche:"));
        GridDAO->Aktualisieren();
        double p = 0;
        const QString text = DateiWertLesen(PfadNormalisieren(KatavoDatPfad()), QStringLiteral("PfeilhöheKreisZuLinie"));
        // Text that is no number leaves the value in force untouched, and a 0 is replaced by 0.01,
        // so this assignment never sets 0.
        if (ZahlLesen(text, &p))
            PfeilhöheKreisZuLinie = p == 0 ? 0.01 : p;
    } catch (const std::exception& f) {
        Meldungen().Zeigen(QStringLiteral("ALKIS Import-Fehler: ") + QString::fromUtf8(f.what()), QStringLiteral("Katavo"),
                           Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
    // Reached after an error as well, so that the window shows its first tab and the normal
    // pointer even when the loading broke off.
    sevTabStripAlkis->setCurrentIndex(0);
    BildschirmMauszeiger(0);
}

// Looks for one of two element names near the start of the import file and warns when neither is
// there. The result is the flag itself: a caller that has not set NASDateiGültig to true
// beforehand gets false even for a good file.
bool FormALKIS::NASDateiPrüfen(const QString& titel)
{
    // The file is only read: the reader takes LF and CR LF alike, so the user's file is
    // never rewritten for its line ends.
    LabelBitteWarten->setText(QStringLiteral("UNIX-PC Prüfung..."));
    Log(QStringLiteral(", UNIX-PC Prüfung..."));
    LabelBitteWarten->setText(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));
    DoEvents();
    const QString liste = QStringLiteral("AX_Bestandsdatenauszug,AX_Person");
    // Tries the short read first; the larger head of the file is read only when the names are not
    // in it.
    bool gefunden = EnthältListenelement(DateiAnfangLesen(ImportDatei, 500), liste);
    if (!gefunden)
        gefunden = EnthältListenelement(DateiKopfLesen(ImportDatei), liste);
    if (!gefunden) {
        // The title tells who called: a title with "Coolbar2" comes from the open command and gets
        // the text with trailing blanks.
        const bool befehl = titel.contains(QStringLiteral("Coolbar2"));
        Meldungen().Zeigen(QStringLiteral("Knoten \"AX_Bestandsdatenauszug/AX_Person\" fehlt!") +
                               (befehl ? QStringLiteral("   ") : QString()) + QStringLiteral("\nDaten unvollständig!?   "),
                           titel, Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        NASDateiGültig = false;
    }
    return NASDateiGültig;
}

// An open handle alone is not enough. The table AP_PTO serves as the mark of a NAS database, the
// same test NASDatenbankÖffnen() applies to a new copy.
bool FormALKIS::NASDatenbankOffen() const
{
    return ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("AP_PTO"));
}

// A saved NAS database is never changed: the window works on a copy in the working
// directory (a legacy .mdb becomes that copy through the database layer), and the handle
// is opened on the copy, so a compilation writes its table there.
bool FormALKIS::NASDatenbankÖffnen(bool befehl)
{
    const QString kopie = tempArbeitsverzeichnis + ALKISDatenbankDatei;
    // The open command replaces a database that may be in use: all handles are closed before the
    // old copy is removed, as an open file cannot be deleted on every platform. During loading
    // there is no such predecessor, and only the main window's wait frame is shown.
    if (befehl) {
        DAO_CloseAll(true);
        ALKISDatenbank = Datenbank();
        QFile::remove(kopie);
        QFile::remove(tempArbeitsverzeichnis + ALKISCsvDatei);
        DoEvents();
        LabelBitteWarten->setText(QStringLiteral("Datenbank wird geladen, bitte warten..."));
    } else if (zugang.warteRahmen) {
        zugang.warteRahmen(true);
    }
    Sanduhr sanduhr;
    bool ok = false;
    QString fehler;
    try {
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        if (IstAltDatenbank(ImportDatei)) {
            MdbNachSqlite(ImportDatei, kopie);
        } else {
            // A consistent copy even of a database that another program has open.
            Datenbank quelle = Datenbank::Öffnen(ImportDatei, true);
            // VACUUM INTO refuses a target that already has content. The removal comes after the
            // source was opened, so a source that cannot be opened does not get this far.
            QFile::remove(kopie);
            // The target is bound as a parameter, so a quote in the path needs no escaping.
            quelle.Ausführen(QStringLiteral("VACUUM INTO ?"), {Wert(kopie)});
            quelle.Schließen();
        }
        // The copy holds the user's data and lies in a working folder, so only the owner may read
        // and write it. This is done before the window opens its own handle.
        QFile::setPermissions(kopie, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ALKISDatenbank = Datenbank::Öffnen(kopie);
        // Can be false without an exception. Then `fehler` stays empty, and that is how the
        // message below tells a readable database of another kind from one that could not be
        // opened.
        ok = DAO_TableExists(ALKISDatenbank, QStringLiteral("AP_PTO"));
    } catch (const DBFehler& f) {
        fehler = f.beschreibung;
        Log(QStringLiteral(", Fehler: ") + f.beschreibung);
    }
    if (!ok) {
        if (zugang.warteRahmen)
            zugang.warteRahmen(false);
        // A file that could not be read at all says why; a database without the NAS tables is
        // refused as such.
        Meldungen().Zeigen(fehler.isEmpty() ? QStringLiteral("Die ausgewählte Datei ist ungültig! Daten unvollständig!?   ")
                                            : QStringLiteral("Fehler: [") + fehler +
                                                  QStringLiteral("]\nDie ausgewählte Datei wurde nicht geöffnet!   "),
                           QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return false;
    }
    NASDatenUnvollständig.clear();
    // The table is optional. Without it the request number and the reference systems keep their
    // former values and the labels are not touched.
    if (DAO_TableExists(ALKISDatenbank, QStringLiteral("Antragsbeschreibung"))) {
        try {
            Anweisung a = ALKISDatenbank.Vorbereiten(
                QStringLiteral("SELECT \"Antragsnummer\", \"Koordinatenreferenzsystem_Lage\", "
                               "\"Koordinatenreferenzsystem_Hoehe\", \"EPSG\", \"MKZ\" FROM \"Antragsbeschreibung\""));
            // Only the first row counts.
            if (a.Schritt()) {
                Antragsnummer = a.Text(0);
                KoordinatenreferenzsystemLage = a.Text(1);
                KoordinatenreferenzsystemHöhe = a.Text(2);
                // The file's code is taken only when it reads as one; else the map keeps its own.
                const QString epsg = a.Text(3), zone = a.Text(4);
                // Code and zone are tested together when there is a zone: "25832" with zone "32"
                // is checked as "25832_32", without a zone as "25832". Both globals are set or
                // neither, so they cannot come from different files.
                if (IstEPSGCode(zone.isEmpty() ? epsg : epsg + QLatin1Char('_') + zone)) {
                    EPSG = epsg;
                    EPSGZone = zone;
                }
                AnzeigeSetzen(txtAntragsnr, AntragKopfText(Antragsnummer));
                AnzeigeSetzen(txtAlkisSystem, SystemKopfText(KoordinatenreferenzsystemLage, EPSG, EPSGZone));
            }
        } catch (const DBFehler& f) {
            // Costs only the header values; the database stays open and the tables are listed all
            // the same.
            Log(QStringLiteral(", Fehler: ") + f.beschreibung);
        }
        DoEvents();
    }
    ComboTbl->clear();
    // The underscore is a wildcard in LIKE, hence the ESCAPE clause: "sqlite_sequence" is left
    // out, while a table called "sqliteX" would be listed. Sorting by rowid keeps the order of the
    // schema table.
    Anweisung t = ALKISDatenbank.Vorbereiten(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "ORDER BY rowid"));
    while (t.Schritt()) {
        const QString name = t.Text(0);
        ComboTbl->addItem(name);
        if (ComboTbl->count() == 1)
            ComboTbl->setCurrentText(name);
        // The result of a compilation is already in the file, so it can be exported without
        // compiling again.
        if (name == ALKISTabellenName)
            Knopf(QStringLiteral("btnNachKatavo"))->setEnabled(true);
    }
    if (!befehl) {
        DoEvents();
        if (zugang.warteRahmen)
            zugang.warteRahmen(false);
        // Selecting by code emits no `activated`, so the handler is called here by hand. If the
        // table is missing, the selection stays on the entry it had.
        ComboTbl->setCurrentText(QStringLiteral("AX_Flurstueck"));
        ComboTbl_Click();
    } else {
        // Emptied before the line with the file name is written, which makes that line the first
        // in the log.
        txtALKISErr->clear();
    }
    const QString text =
        QStringLiteral(", Datei: \"") + DateinamenAnzeige(ImportDatei) + QLatin1Char('"');
    Log(text);
    Protokoll(text);
    return true;
}

// ---- closing -------------------------------------------------------------------------------------

bool FormALKIS::Form_QueryUnload(int unloadMode)
{
    if (unloadMode == 0) {
        if (zugang.grid && zugang.grid->ZeilenAnzahl() > 0) {
            if (!Frage(QStringLiteral("Wollen Sie den Orbisan jetzt wirklich beenden?\nDie ALKIS-Datenbank wird dann "
                                      "geschlossen und kann nicht im Tessaro weiter verwendet werden!   "),
                       QStringLiteral("Orbisan"), true))
                return true;
            // Closes the shared handles first and then drops the window's own, so that nothing
            // keeps the database open after the user agreed.
            DAO_CloseAll(true);
            ALKISDatenbank = Datenbank();
        }
        ImportDatei.clear();
        // The next Form_Load() then only sets its names, until someone asks for a prepared window
        // again.
        FormALKISNurInitialisieren = true;
        MainAktivieren();
    }
    return false;
}

void FormALKIS::closeEvent(QCloseEvent* e)
{
    // Set by Entladen(): a window already being unloaded closes without asking the user again.
    if (schließtDurchCode) {
        e->accept();
        return;
    }
    if (Form_QueryUnload(0)) {
        e->ignore();
        return;
    }
    e->accept();
    Entladen();
}

// Unloads without a question, after closeEvent() has asked or on a call from code. The timers stop
// first so that they begin no further command, and the pointer is cleared before the main window
// is activated, so code run by that callback no longer finds this window.
void FormALKIS::Entladen()
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    schließtDurchCode = true;
    hide();
    if (instanz == this)
        instanz = nullptr;
    MainAktivieren();
    // With a command still on the stack the deletion is only noted; Befehl() carries it out when
    // the last one ends.
    if (befehle > 0)
        entladenFällig = true;
    else
        deleteLater();
}

// Each handler that may yield to the event loop has to run through here; one started directly
// would not be counted, and the window could be deleted under it.
void FormALKIS::Befehl(const std::function<void()>& befehl)
{
    // The commands yield to the event loop, in which the user may close the window: it is
    // deleted once the outermost command is done, never under one.
    ++befehle;
    // The count goes down in a destructor, so it is also right when the command throws.
    struct Ende
    {
        FormALKIS* f;
        ~Ende()
        {
            // Only the outermost command deletes. If a timer starts a second command inside the
            // first, the count is 2; closing the window then sets the mark, the inner end brings
            // it to 1 and does nothing, the outer end reaches 0 and calls deleteLater().
            if (--f->befehle == 0 && f->entladenFällig)
                f->deleteLater();
        }
    } ende{this};
    befehl();
}

// Keeps the window painted during long work. The events let through may include the user's close,
// which is why the timer is connected through Befehl().
void FormALKIS::Timer3_Timer()
{
    DoEvents();
    repaint();
    DoEvents();
}

// Mirrors the two bars of the window in those of the batch frame. The maximum is copied before the
// value, because QProgressBar ignores a value outside its current range.
void FormALKIS::Timer2_Timer()
{
    sevProgressBar3->setMaximum(sevProgressBar1->maximum());
    sevProgressBar3->setValue(sevProgressBar1->value());
    sevProgressBar4->setMaximum(sevProgressBar2->maximum());
    sevProgressBar4->setValue(sevProgressBar2->value());
}

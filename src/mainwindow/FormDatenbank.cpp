/*
 * Builds the program's main window and carries each user action to the code that does the work.
 * Anlegen creates the menu, both toolbars, the grids, the panels and the timers;
 * GridEreignisseVerbinden ties the grid's signals to free functions, and VerfügbarkeitSetzen marks
 * commands whose handler in HauptfensterAnbindungen is empty. Toolbar clicks arrive as string keys
 * and are compared with known names, while the menu bar and file drops reuse the same click
 * handlers. State lives in zustand, which the search panel shares by pointer, and in program-wide
 * globals such as ImportDatei, BatchStill and ProgrammBeendet. The grids' rows and columns count
 * from 1, the Qt models from 0.
 */
#include "mainwindow/FormDatenbank.h"
#include "common/dialognamen.h"
#include "mainwindow/warterahmen.h"

#include "common/anzeigetext.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/mausrad.h"
#include "common/menuefarben.h"
#include "common/meldung.h"
#include "common/rohname.h"
#include "common/steuerelemente.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "mainwindow/FormInfo.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/FormSystemoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/gridereignisse.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/spalten.h"
#include "mainwindow/spaltenansicht.h"
#include "mainwindow/spaltenauswahl.h"
#include "mainwindow/werkzeugbefehle.h"
#include "mainwindow/werkzeuge.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the window exists and
// after it has gone.
FormDatenbank* einziges = nullptr;

QString NichtVerfügbarText(const QString& was)
{
    return was + QStringLiteral(" (") + NichtVerfügbarHinweis + QStringLiteral(")");
}

}  // namespace

// Callers get a plain pointer without ownership and have to expect null outside the window's
// lifetime.
FormDatenbank* Hauptfenster()
{
    return einziges;
}

// The order matters: the two calls after Anlegen dereference toolbars, grid and buttons that it
// creates. VerfügbarkeitSetzen reads the handlers as they are registered at this moment. The
// resize comes last because resizeEvent leads to Form_Resize, which uses the wait frame and the
// grid.
FormDatenbank::FormDatenbank(QWidget* eltern) : QMainWindow(eltern)
{
    einziges = this;
    setObjectName(QStringLiteral("FormDatenbank"));
    setWindowTitle(QStringLiteral("Katavo"));
    Anlegen();
    GridEreignisseVerbinden();
    VerfügbarkeitSetzen();
    // At 15 twips to a pixel (1,440 to the inch at 96 dpi), 15,750 / 15 = 1,050 and 9,660 / 15 =
    // 644.
    resize(1050, 644);   // the client area of 15,750 x 9,660 twips
}

FormDatenbank::~FormDatenbank()
{
    // The comparison keeps the pointer of another window that has registered itself since; only
    // the window's own entry is cleared.
    if (einziges == this)
        einziges = nullptr;
}

// ---- construction ----------------------------------------------------------------------------

void FormDatenbank::Anlegen()
{
    // Menu bar; the pop-up menu of the grid never shows in it.
    QMenuBar* leiste = menuBar();
    // The object name matters beyond styling: VerfügbarkeitSetzen finds the actions again by it,
    // as children of the menu bar.
    auto menüEintrag = [&](const char* name, const char* titel, auto ziel) {
        QAction* a = leiste->addAction(QString::fromUtf8(titel));
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, ziel);
        return a;
    };
    // Loading and saving go through the toolbar's handler, so the menu gets the same locking of
    // frames and toolbars and the same reset of the map globals as a click on the button.
    menüEintrag("ALBDatenLaden", "ALB-Daten laden", [this] { Coolbar2_ButtonClick(QStringLiteral("btnDbÖffnen")); });
    menüEintrag("ALBDatenSpeichernUnter", "ALB-Daten speichern",
                [this] { Coolbar2_ButtonClick(QStringLiteral("btnDbSpeichernUnter")); });
    menüEintrag("Info", "Info", [this] { Info_Click(); });
    menüEintrag("Beenden", "Beenden", [this] { Beenden_Click(); });

    MenuPopUp = new QMenu(QStringLiteral("PopUp"), this);
    MenuPopUp->setObjectName(QStringLiteral("MenuPopUp"));
    const char* popup[] = {"Zelle Bearbeiten", "Zeile Löschen", "-", "Neue Datenzeile hinzufügen"};
    // The index counts the separator too: 0 edits the cell, 1 deletes the row, 2 is the line and 3
    // is the new row. mnuPopUp_Click receives these same numbers, so a new entry in the middle
    // would shift them there as well.
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            MenuPopUp->addSeparator();
            continue;
        }
        QAction* a = MenuPopUp->addAction(QString::fromUtf8(popup[i]));
        a->setObjectName(QStringLiteral("mnuPopUp%1").arg(i));
        if (i == 3) {
            a->setEnabled(false);
            a->setToolTip(NichtVerfügbarText(a->text()));
        }
        // The index is captured by value, since the loop variable is gone by the time the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, i] { mnuPopUp_Click(i); });
    }

    Coolbar1 = Coolbar1Anlegen(this);
    Coolbar2 = Coolbar2Anlegen(this);
    addToolBar(Qt::TopToolBarArea, Coolbar1);
    // Without the break Qt would try to put the second toolbar in the same row as the first.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, Coolbar2);
    connect(Coolbar1, &Werkzeugleiste::ButtonClick, this, &FormDatenbank::Coolbar1_ButtonClick);
    connect(Coolbar1, &Werkzeugleiste::ButtonMenuClick, this, &FormDatenbank::Coolbar1_ButtonMenuClick);
    connect(Coolbar2, &Werkzeugleiste::ButtonClick, this, &FormDatenbank::Coolbar2_ButtonClick);
    connect(Coolbar2, &Werkzeugleiste::ButtonMenuClick, this, &FormDatenbank::Coolbar2_ButtonMenuClick);

    // The large frame: the grid above, the panel of three frames below it.
    sevFrameKatavo = new QFrame(this);
    sevFrameKatavo->setObjectName(QStringLiteral("sevFrameKatavo"));
    GridKatavo = new DataGrid(sevFrameKatavo, QStringLiteral("GridKatavo"));
    GridKatavo->setObjectName(QStringLiteral("GridKatavo"));
    GridKatavo->setAcceptDrops(true);
    // Rows of a stopped import are no longer shown once the grid is empty (an overwrite, a
    // new table): the title's mark goes with them. Rows added to them keep it.
    connect(GridKatavo->model(), &QAbstractItemModel::modelReset, this, [this] {
        // A model reset can also leave rows behind, so the row count is tested as well; the mark
        // goes only when the table is really empty.
        if (!unvollständig.isEmpty() && GridKatavo->ZeilenAnzahl() == 0)
            TabelleUnvollständig(QString());
    });
    FrameAlbAnfrage = new QFrame(sevFrameKatavo);
    FrameAlbAnfrage->setObjectName(QStringLiteral("FrameAlbAnfrage"));

    FrameAlbSuchen = new SuchPanel(GridKatavo, &zustand, FrameAlbAnfrage);
    // The panel knows nothing of the window and reaches it through these callbacks.
    // ComboSpaltenansicht and xpFrameBitteWarten are created further down, so the panel must not
    // call the callbacks before Anlegen has finished.
    FrameAlbSuchen->status = [this](const QString& t) { Statustext(2, t); };
    FrameAlbSuchen->spaltenansicht = [this] { return ComboSpaltenansicht->currentText(); };
    FrameAlbSuchen->warteRahmenVerbergen = [this] { xpFrameBitteWarten->hide(); };

    FrameSpalteAnordnen = new QGroupBox(QStringLiteral("Spalten anordnen"), FrameAlbAnfrage);
    FrameSpalteAnordnen->setObjectName(QStringLiteral("FrameSpalteAnordnen"));
    ComboSpaltenansicht = new QComboBox(FrameSpalteAnordnen);
    ComboSpaltenansicht->setObjectName(QStringLiteral("ComboSpaltenansicht"));
    // Editable so that the field can show a view name that is not in the list, as the code does
    // with setEditText; NoInsert keeps typed text from becoming a list entry.
    ComboSpaltenansicht->setEditable(true);
    ComboSpaltenansicht->setInsertPolicy(QComboBox::NoInsert);
    // a view's name from its file does not widen the window
    ComboSpaltenansicht->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboSpaltenansicht->setMinimumContentsLength(12);
    KombiEscaptZeigen(ComboSpaltenansicht);   // the views' names, read from their file
    ComboSpaltenansicht->setEditText(QStringLiteral("Kataster"));
    ComboSpaltenKatavo = new QComboBox(FrameSpalteAnordnen);
    ComboSpaltenKatavo->setObjectName(QStringLiteral("ComboSpaltenKatavo"));
    // This box stays out of the layout and is never shown here; FeldListeFüllen fills it together
    // with the two field lists of the search panel.
    ComboSpaltenKatavo->hide();
    // An empty tip leaves the tooltip empty, and VerfügbarkeitSetzen then falls back on the
    // caption. For the clipboard buttons the object name is also the key under which the handler
    // is looked up.
    auto knopf = [](QWidget* eltern, const char* name, const char* titel, const char* tipp) {
        auto* k = new QPushButton(QString::fromUtf8(titel), eltern);
        k->setObjectName(QString::fromUtf8(name));
        if (*tipp)
            k->setToolTip(QString::fromUtf8(tipp));
        return k;
    };
    ALBDatenSpalteEdit = knopf(FrameSpalteAnordnen, "ALBDatenSpalteEdit", "edit", "Spaltenvorgabe editieren");
    ALBDatenSpalteNeu = knopf(FrameSpalteAnordnen, "ALBDatenSpalteNeu", "load", "Spaltenvorgabe neu einlesen");
    ALBDatenFormatierungKnopf = knopf(FrameSpalteAnordnen, "ALBDatenFormatierung", "II",
                                      "automatische Spaltenbreite, Flurstück farbig hinterlegt");
    ALBDatenSpalteMin = knopf(FrameSpalteAnordnen, "ALBDatenSpalteMin", "x", "minimale Spaltenbreite zurücksetzen");
    ALBDatenAnsichtManuell = knopf(FrameSpalteAnordnen, "ALBDatenAnsichtManuell", "Ansicht per Vorgabe", "");
    auto* sl = new QGridLayout(FrameSpalteAnordnen);
    sl->addWidget(ComboSpaltenansicht, 0, 0, 1, 4);
    sl->addWidget(ALBDatenSpalteEdit, 1, 0);
    sl->addWidget(ALBDatenSpalteNeu, 1, 1);
    sl->addWidget(ALBDatenFormatierungKnopf, 1, 2);
    sl->addWidget(ALBDatenSpalteMin, 1, 3);
    sl->addWidget(ALBDatenAnsichtManuell, 2, 0, 1, 4);
    // The activated signal comes only from a choice by the user. Code that changes the view's text
    // has to call ComboColVis itself, as the two toolbar handlers do.
    connect(ComboSpaltenansicht, &QComboBox::activated, this, [this] { ComboColVis(); });
    connect(ALBDatenSpalteEdit, &QPushButton::clicked, this,
            [this] { ALBDatenSpalteEdit_Click(SpaltenansichtDatei(), [this](const QString& p) { Öffnen(p); }); });
    connect(ALBDatenSpalteNeu, &QPushButton::clicked, this, [this] { SpaltenansichtenLaden(ComboSpaltenansicht); });
    connect(ALBDatenFormatierungKnopf, &QPushButton::clicked, this, [this] { ALBDatenColFormatierung(); });
    connect(ALBDatenSpalteMin, &QPushButton::clicked, this, [this] { ALBDatenSpalteMin_Click(*GridKatavo); });
    connect(ALBDatenAnsichtManuell, &QPushButton::clicked, this, [this] {
        // The environment is filled at the click, so the font and the loading flag are current.
        // The marked row goes in by address, so the called function works on the window's own
        // value and not on a copy.
        AnsichtUmgebung u;
        u.schrift = font();
        u.xmlDatenLädt = XMLDatenLädt;
        u.markierteZeile = &zustand.MarkierteZeile;
        ALBDatenAnsichtManuell_Click(*GridKatavo, ComboSpaltenansicht, u,
                                     [this](AnsichtAuswahl& a) { FormALBAnsichtZeigen(a, this); });
    });

    sevFrameZwischenablage = new QGroupBox(QStringLiteral("Zwischenablage für ..."), FrameAlbAnfrage);
    sevFrameZwischenablage->setObjectName(QStringLiteral("sevFrameZwischenablage"));
    auto* zl = new QGridLayout(sevFrameZwischenablage);
    // Each row holds object name, caption and tooltip. The object name doubles as the key into the
    // Zwischenablage map, so renaming one here cuts the button off from its handler.
    const char* zwischenablage[][3] = {
        {"ZwischenablageEigentümer", "Name, sonstiges, Straße, Ort", ""},
        {"Zwischenablage", "KafPlot", "Flurstücksinformationen für Flächenberechnung mittels KafPlot"},
        {"ZwischenablageEigentümerGN", "Name für GN", "Eigentümer für Grenzniederschrift"},
        {"ZwischenablageEigentümerGRBL", "Name, Grbl.", "Name, Grundbuchblattnummer"},
        {"ZwischenablageGeoBüro", "Geobüro", "Adressdaten für neue Adresse in Geobüro"}};
    // Row, column and column span for the button of the same index. {0, 0, 2} puts the first one
    // in row 0 over columns 0 and 1, {0, 2, 1} puts the second beside it in column 2, and the
    // other three fill row 1. Both tables and the loop's bound of 5 must change together.
    const int lage[][3] = {{0, 0, 2}, {0, 2, 1}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}};
    for (int i = 0; i < 5; ++i) {
        QPushButton* k = knopf(sevFrameZwischenablage, zwischenablage[i][0], zwischenablage[i][1], zwischenablage[i][2]);
        zl->addWidget(k, lage[i][0], lage[i][1], 1, lage[i][2]);
        const QString name = k->objectName();
        connect(k, &QPushButton::clicked, this, [name] {
            // The handler is looked up at each click, not when connecting. A missing key and an
            // empty function both make the click do nothing.
            const auto& z = HauptfensterAnbindungen().Zwischenablage;
            if (auto it = z.find(name); it != z.end() && it->second)
                it->second();
        });
    }
    auto* ohneNA = new QCheckBox(QStringLiteral("ohne Nutzungsart"), sevFrameZwischenablage);
    ohneNA->setObjectName(QStringLiteral("ZwischenablageNA"));
    ohneNA->setToolTip(QStringLiteral("kopieren ohne Nutzungsart(en)"));
    ohneNA->setChecked(true);
    zl->addWidget(ohneNA, 2, 0, 1, 3);

    // The three panels keep their widths' proportions (7,095 : 2,655 : 4,095).
    auto* al = new QHBoxLayout(FrameAlbAnfrage);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(FrameAlbSuchen, 7095);
    al->addWidget(FrameSpalteAnordnen, 2655);
    al->addWidget(sevFrameZwischenablage, 4095);
    // The fixed height keeps the panels at their size hint; the grid, with stretch 1 in the layout
    // below, takes all the height that is left.
    FrameAlbAnfrage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* kl = new QVBoxLayout(sevFrameKatavo);
    kl->setContentsMargins(4, 4, 4, 4);
    kl->addWidget(GridKatavo, 1);
    kl->addWidget(FrameAlbAnfrage, 0);
    setCentralWidget(sevFrameKatavo);

    // The please-wait frame floats above the grid; whoever shows it sets its text.
    auto* warten = new WarteRahmen(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."), sevFrameKatavo);
    // The frame is kept as a base pointer, and Form_Resize casts it back to WarteRahmen without a
    // check, so no other type may be stored here. It is not added to the layout, which is why
    // Form_Resize has to place it.
    xpFrameBitteWarten = warten;
    xpFrameBitteWarten->setObjectName(QStringLiteral("xpFrameBitteWarten"));
    LabelBitteWarten = warten->label;
    LabelBitteWarten->setObjectName(QStringLiteral("LabelBitteWarten"));
    KlartextLabel(LabelBitteWarten);   // the grid tools and imports show file names there
    sevWaitBar1 = warten->balken;
    sevWaitBar1->setObjectName(QStringLiteral("sevWaitBar1"));
    xpFrameBitteWarten->hide();

    // Hidden auxiliary grids.
    sevGridXML = new DataGrid(this, QStringLiteral("sevGridXML"));
    sevGridPW = new DataGrid(this, QStringLiteral("sevGridPW"));
    sevGridNA = new DataGrid(sevFrameKatavo, QStringLiteral("sevGridNA"));
    sevGridDummy = new DataGrid(this, QStringLiteral("sevGridDummy"));
    // The grid's own name serves as object name, so both stay the same. These grids hold data for
    // other code and are kept out of every layout.
    for (DataGrid* g : {sevGridXML, sevGridPW, sevGridNA, sevGridDummy}) {
        g->setObjectName(g->GridName());
        g->hide();
    }

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    TimerEnd = new QTimer(this);
    TimerStatus = new QTimer(this);
    // Single shot: each start begins the five seconds anew, so a message in panel 2 stays for five
    // seconds after the last change. Timer1, Timer2 and Timer3 repeat instead and are stopped in
    // their own slots.
    TimerStatus->setSingleShot(true);
    TimerStatus->setInterval(5000);
    TimerStatus->setObjectName(QStringLiteral("TimerStatus"));
    connect(TimerStatus, &QTimer::timeout, this, &FormDatenbank::DatendateiZeigen);
    Timer1->setInterval(100);
    Timer2->setInterval(250);
    Timer3->setInterval(100);
    TimerEnd->setInterval(500);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    TimerEnd->setObjectName(QStringLiteral("TimerEnd"));
    connect(Timer1, &QTimer::timeout, this, &FormDatenbank::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &FormDatenbank::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &FormDatenbank::Timer3_Timer);
    connect(TimerEnd, &QTimer::timeout, this, &FormDatenbank::TimerEnd_Timer);
}

// Several of these signals carry pointers through which the handler answers the grid, such as
// abbrechen, aktion and behandelt. That needs direct connections: a queued handler would write its
// answer after the grid had already gone on.
void FormDatenbank::GridEreignisseVerbinden()
{
    DataGrid* g = GridKatavo;
    connect(g, &DataGrid::VorLoeschen, this, [g](int kennung, bool* abbrechen) {
        *abbrechen = GridKatavo_BeforeDelete(kennung, g->AnzahlAusgewählt());
    });
    connect(g, &DataGrid::AenderungPruefen, this, [this](int, int, QString* text, int* aktion) {
        // The menu entry's check mark is the setting itself and is read anew for each edit; a
        // missing entry counts as switched off.
        QAction* a = Coolbar1->Eintrag(QStringLiteral("btnTools"), QStringLiteral("btnÄnderungNachfragen"));
        *aktion = GridKatavo_ValidateEdit(a && a->isChecked(), *text, *aktion);
    });
    connect(g, &DataGrid::ZellKlick, this, [this, g](int, int spalte, int knopf, int) {
        Statustext(6, QString());
        // Button 2 opens the pop-up menu. The column is left in the grid's tag as text, for
        // example "3", because the menu's handler gets only the entry's index. popup returns at
        // once, so the normal cell click below still runs for this click.
        if (knopf == 2) {
            g->tag = QString::number(spalte);
            MenuPopUp->popup(QCursor::pos());
        }
        GridKatavo_CellClick(*g, g->AktuelleZeile(), spalte, &zustand.MarkierteZeile);
        BildschirmMauszeiger(0);
        DoEvents();
    });
    connect(g, &DataGrid::KopfKlick, this, [this, g](int spalte, int* ordnung, bool* behandelt) {
        // The list of sort columns lives in zustand so that it lasts from one header click to the
        // next; choosing the menu entry for multiple sorting empties it.
        QAction* a = Coolbar2->Eintrag(QStringLiteral("btnTools"), QStringLiteral("btnMehrfachsortierung"));
        *behandelt = GridKatavo_HeaderClick(*g, a && a->isChecked(), spalte, *ordnung, &zustand.SortierSpalten);
    });
    connect(g, &DataGrid::ZeilenKlick, this, [this, g](int zeile, int knopf) {
        GridKatavo_RowClick(
            *g, zeile, knopf, [this](const QString& t) { Statustext(2, t); },
            [](int k) {
                if (HauptfensterAnbindungen().GridKatavo_MouseUp)
                    HauptfensterAnbindungen().GridKatavo_MouseUp(k);
            });
    });
    connect(g, &DataGrid::AuswahlGeaendert, this, [this, g] {
        // An empty text means there is nothing to report, and panel 2 then keeps what it shows.
        const QString t = AuswahlText(g->AnzahlAusgewählt());
        if (!t.isEmpty())
            Statustext(2, t);
    });
    // Makes one handler for each kind of progress. The returned lambda holds the kind by value, so
    // it stays valid after this method has returned. DoEvents runs only at the counts that
    // FortschrittRuhepunkt picks, not at each step.
    auto fortschritt = [this](Fortschritt art) {
        return [this, art](int erledigt, int gesamt) {
            const QString t = FortschrittText(art, erledigt, gesamt);
            if (!t.isEmpty())
                Statustext(2, t);
            if (FortschrittRuhepunkt(art, erledigt))
                DoEvents();
        };
    };
    connect(g, &DataGrid::LoeschFortschritt, this, fortschritt(Fortschritt::Löschen));
    connect(g, &DataGrid::LadeFortschritt, this, fortschritt(Fortschritt::Laden));
    connect(g, &DataGrid::ExportFortschritt, this, fortschritt(Fortschritt::Export));
    connect(g, &DataGrid::SpaltenSuche, this, [this, g](int spalte) {
        // The row goes into zustand, which the search panel reads through the same pointer; a
        // search from the column filter and one from the panel therefore share this value.
        zustand.GefundeneZeile = GridKatavo_ColumnSearch(*g, g->FilterText(spalte), spalte);
    });
    connect(g, &DataGrid::DateienAbgelegt, this, [this](const QStringList& dateien) {
        if (dateien.isEmpty())
            return;
        // Of several dropped files only the first is opened. The click handler takes just a key,
        // so the path has to be in CommonDialog1DateiName before the call.
        CommonDialog1DateiName = dateien.first();
        Coolbar2_ButtonClick(QStringLiteral("btnDbÖffnen"));
    });
    // Qt sends the header's tooltip events to its viewport, not to the header view, so the filter
    // has to sit there.
    g->horizontalHeader()->viewport()->installEventFilter(this);
}

// Commands whose subsystem is not part of the program yet stay disabled, saying so.
void FormDatenbank::VerfügbarkeitSetzen()
{
    const Anbindungen& a = HauptfensterAnbindungen();
    // Acts only when the handler is missing; an available command is left as the toolbar made it.
    auto prüfen = [](Werkzeugleiste* t, QAction* aktion, bool da, const QString& was) {
        if (!da)
            t->NichtVerfügbar(aktion, was);
    };
    prüfen(Coolbar1, Coolbar1->Eintrag(QStringLiteral("btnDatenbank"), QStringLiteral("btnDbÖffnen")),
           bool(a.ALBDatenLaden_Click), QStringLiteral("Daten öffnen"));
    prüfen(Coolbar1, Coolbar1->Eintrag(QStringLiteral("btnDatenbank"), QStringLiteral("btnDbSpeichernUnter")),
           bool(a.ALBDatenSpeichernUnter_Click), QStringLiteral("Daten speichern"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnDbÖffnen")), bool(a.ALBDatenLaden_Click),
           QStringLiteral("ALB-Daten öffnen"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnDbSpeichernUnter")), bool(a.ALBDatenSpeichernUnter_Click),
           QStringLiteral("ALB-Daten speichern unter"));
    for (QAction* e : Coolbar2->Menü(QStringLiteral("btnMarkierung"))->actions()) {
        // This entry is carried out by Coolbar2_ButtonMenuClick itself and needs no handler in the
        // map; without the exception it would be marked as unavailable.
        if (e->objectName() == QStringLiteral("btnDbEigentümerGGStempel"))
            continue;
        const auto it = a.Markierung.find(e->objectName());
        prüfen(Coolbar2, e, it != a.Markierung.end() && it->second, e->text());
    }
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnInternetMap")), bool(a.Karte), QStringLiteral("starte Tessaro"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnMapVis")), bool(a.Karte),
           QStringLiteral("Visualisierung Flurstück"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnDrucken")), bool(a.GridHtmlBericht),
           QStringLiteral("Übergabe Druckauswahl in Browser"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnPDFALB")), bool(a.FlurstücksnachweisPDF),
           QStringLiteral("ALB-Ausdruck als PDF-Datei"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnALKISeinblenden")), bool(a.NAS),
           QStringLiteral("Orbisan einblenden"));
    prüfen(Coolbar2, Coolbar2->Knopf(QStringLiteral("btnNABerechnung")), bool(a.NAS), QStringLiteral("NA-Berechnung"));
    // The menu bar's actions are separate objects from the toolbar buttons, so they have to be
    // disabled on their own, although both lead to the same command.
    if (!a.ALBDatenLaden_Click)
        if (QAction* m = menuBar()->findChild<QAction*>(QStringLiteral("ALBDatenLaden"))) {
            m->setEnabled(false);
            m->setToolTip(NichtVerfügbarText(m->text()));
        }
    if (!a.ALBDatenSpeichernUnter_Click)
        if (QAction* m = menuBar()->findChild<QAction*>(QStringLiteral("ALBDatenSpeichernUnter"))) {
            m->setEnabled(false);
            m->setToolTip(NichtVerfügbarText(m->text()));
        }
    for (QPushButton* k : sevFrameZwischenablage->findChildren<QPushButton*>()) {
        const auto it = a.Zwischenablage.find(k->objectName());
        if (it == a.Zwischenablage.end() || !it->second) {
            // A property and not setEnabled, because FramesSperren(true) enables all controls of
            // the frame again. It reads this property afterwards and disables the marked buttons
            // once more.
            k->setProperty("nichtVerfügbar", true);
            // ZwischenablageEigentümer has no tooltip, so its caption "Name, sonstiges, Straße,
            // Ort" is used with the hint in brackets after it; the button for KafPlot keeps its
            // tooltip and gets the hint appended.
            k->setToolTip(NichtVerfügbarText(k->toolTip().isEmpty() ? k->text() : k->toolTip()));
        }
    }
}

// ---- start-up ----------------------------------------------------------------------------------

StartErgebnis FormDatenbank::Form_Load(const StartUmgebung& u)
{
    // The controls are locked before the start begins, so the user cannot set off a command on a
    // window that is only half set up.
    FramesSperren(false);
    return StartAusführen(u, *this);
}

// The bare title is stored apart from the shown one, so the mark of an incomplete table can be
// added and taken off without cutting text.
void FormDatenbank::FensterTitel(const QString& t)
{
    titel = t;
    TitelZeigen();
}

void FormDatenbank::TitelZeigen()
{
    // With the title "Katavo" and a reason X the window shows "Katavo  -  X"; without a reason it
    // shows the title alone.
    setWindowTitle(unvollständig.isEmpty() ? titel : titel + QStringLiteral("  -  ") + unvollständig);
}

// An empty reason takes the mark off again, which is how the grid's reset handler in Anlegen uses
// it.
void FormDatenbank::TabelleUnvollständig(const QString& grund)
{
    unvollständig = grund;
    TitelZeigen();
}

void FormDatenbank::ZwischenablageZeigen()
{
    sevFrameZwischenablage->setVisible(true);
    // The check mark has to follow, because the menu's handler sets the frame's visibility from
    // it. If it stayed off, the user's next click would switch it on and the visible frame would
    // not change.
    if (QAction* a = Coolbar1->Eintrag(QStringLiteral("btnTools"), QStringLiteral("btnZwischenablage")))
        a->setChecked(true);
}

void FormDatenbank::MenüFarben()
{
    // The program's own menus are white; nothing outside the program changes.
    SetMenuColor(2, this, 0xFFFFFF, 1, false);
    SetMenuColor(1, this, 0xFFFFFF, 0, false);
    SetMenuColor(3, this, 0xFFFFFF, 0, false);
    // The drop-down menus of the toolbars and the grid's pop-up menu are menus of the window too.
    const QString stil = QStringLiteral("QMenu { background-color: #FFFFFF; }");
    MenuPopUp->setStyleSheet(stil);
    // findChildren searches at all depths, so submenus are covered too. It sees only menus that
    // exist now; one added later keeps its default colour.
    for (Werkzeugleiste* t : {Coolbar1, Coolbar2})
        for (QMenu* m : t->findChildren<QMenu*>())
            m->setStyleSheet(stil);
}

void FormDatenbank::Statusleiste()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("xpStatusBar1"));
    bar->setSizeGripEnabled(true);
    bar->setFixedHeight(24);
    // The old labels go first, so the method can run again without doubling the panels. Deleting a
    // label also takes it out of the bar.
    for (QLabel* p : panels)
        delete p;
    panels.clear();
    for (int i = 1; i <= 6; ++i) {
        // The panels show paths and names from files: one as long as a deep path takes its
        // share of the bar alone, cut in its middle, and leaves the others theirs.
        auto* p = new NamenLabel(QString(), bar);
        // Panels are numbered from 1, here and in Statustext, while the list counts from 0: panel
        // 2 is panels[1].
        p->setObjectName(QString::number(i));
        p->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(p, 1);
        panels << p;
    }
    panels[0]->setText(QStringLiteral("Status  "));
}

void FormDatenbank::Spaltenansichten(const QStringList& namen)
{
    // clear() also empties the edit field, so its text is saved and put back. The chosen view name
    // survives a reload even if the new list no longer has it.
    const QString text = ComboSpaltenansicht->currentText();
    ComboSpaltenansicht->clear();
    ComboSpaltenansicht->addItems(namen);
    ComboSpaltenansicht->setEditText(text);
}

// Sets up the columns "user" and "pw" that both WfsZugang methods address by name, and one row for
// them, so it has to run before access data are stored.
void FormDatenbank::HilfsGrids()
{
    sevGridXML->AllesLeeren();
    sevGridXML->SpalteHinzufügen(QStringLiteral("XML"), QStringLiteral("XML"), 1200);
    sevGridPW->AllesLeeren();
    sevGridPW->SpalteHinzufügen(QStringLiteral("user"), QStringLiteral("user"), 1200);
    sevGridPW->SpalteHinzufügen(QStringLiteral("pw"), QStringLiteral("pw"), 1200);
    sevGridPW->ZeileHinzufügen();
}

void FormDatenbank::WfsZugang(const WfsZugangDaten& daten)
{
    // The data always go into row 1; the row is added if the grid has been emptied in the
    // meantime.
    if (sevGridPW->ZeilenAnzahl() < 1)
        sevGridPW->ZeileHinzufügen();
    sevGridPW->SetzeZelle(1, QStringLiteral("user"), daten.benutzer);
    sevGridPW->SetzeZelle(1, QStringLiteral("pw"), daten.passwort);
}

WfsZugangDaten FormDatenbank::WfsZugang() const
{
    // Without a row the result is a pair of empty strings, so callers need not ask first whether
    // data were ever stored.
    if (sevGridPW->ZeilenAnzahl() < 1)
        return {};
    return {sevGridPW->Zelle(1, QStringLiteral("user")), sevGridPW->Zelle(1, QStringLiteral("pw"))};
}

void FormDatenbank::GridsEinrichten()
{
    GridKatavoEinrichten(*GridKatavo);
    sevGridNA->AllesLeeren();
    sevGridNA->SpalteHinzufügen(QStringLiteral("Code"), QStringLiteral("Code"), 1200);
    sevGridNA->SpalteHinzufügen(QStringLiteral("Nutzung"), QStringLiteral("Nutzung"), 1200);
    sevGridDummy->AllesLeeren();
    DummyGridAnlegen(*sevGridDummy);
    // Timer1 is held back while the grids are being set up; Befehlszeile starts it once a file
    // from the command line is to be loaded.
    Timer1->stop();
    FeldListeFüllen();
}

void FormDatenbank::Befehlszeile(const Befehlszeilenergebnis& e)
{
    // Map mode returns early, so neither of the load timers starts. The window is shown here
    // explicitly, and the map window is created only if it does not exist yet.
    if (e.NurMapModus) {
        show();
        if (HauptfensterAnbindungen().Karte) {
            KartenFensterSchnittstelle* karte = HauptfensterAnbindungen().Karte();
            if (!karte->Existiert())
                karte->Erzeugen();
            karte->Zeigen();
        } else {
            Meldungen().Zeigen(QStringLiteral("Fehler: [Das Kartenfenster ist ") + NichtVerfügbarHinweis +
                                   QStringLiteral("] Abbruch!   "),
                               QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
            // The exit code and the silent flag are set before the exit is queued. The zero timer
            // runs Beenden_Click from the event loop, after this start-up call has returned.
            ProgrammExitCode = 1;
            BatchStill = true;
            QTimer::singleShot(0, this, [this] { Beenden_Click(); });
        }
        return;
    }
    if (e.Timer1)
        Timer1->start();
    if (e.Timer2)
        Timer2->start();
}

void FormDatenbank::Abschluss()
{
    // A silent batch run never shows the window. Timer3 starts in either case, but its layout pass
    // returns at once while BatchStill is set.
    if (!BatchStill)
        showMaximized();
    Timer3->start();
}

// ---- status, frames, layout --------------------------------------------------------------------

namespace {
// Panel 2's lasting text: the data file as the loads show it.
QString DatendateiText()
{
    // Statustext compares against this exact string, the two trailing blanks included.
    // LadungBeginnt builds its text in the same way, so a change of form has to be made in both
    // places.
    const QString datei = PfadAnzeige(ImportDatei).trimmed();
    return datei.isEmpty() ? QString() : datei + QStringLiteral("  ");
}
}  // namespace

// Writes one panel; a number outside the list, such as 0 or 7, or any number before Statusleiste
// has run, changes no label. Panel 2 also drives TimerStatus, which brings the data file's name
// back after a passing message.
void FormDatenbank::Statustext(int panel, const QString& text)
{
    if (panel >= 1 && panel <= panels.size()) {
        // the status bar is a channel too: names reach it, the last guard stands before it
        panels[panel - 1]->setText(AusgabeText(text));
        // repaint draws at once, whereas update would wait for the event loop, which a long load
        // does not reach between two messages.
        panels[panel - 1]->repaint();
    }
    if (panel == 2) {
        // The lasting text must not start the timer. DatendateiZeigen comes through here as well,
        // and without this test its own call would start the next five seconds, again and again.
        if (text == DatendateiText())
            TimerStatus->stop();
        else
            TimerStatus->start();
    }
}

void FormDatenbank::DatendateiZeigen()
{
    Statustext(2, DatendateiText());
}

// Returns what the label holds, that is the text after AusgabeText, which need not equal the
// string given to Statustext. An unknown panel gives an empty string.
QString FormDatenbank::Panel(int panel) const
{
    return panel >= 1 && panel <= panels.size() ? panels[panel - 1]->text() : QString();
}

// The name stays in panel 2 if ImportDatei already holds the same file, because the text then
// equals the lasting one. Otherwise TimerStatus starts, and after five seconds the name from
// ImportDatei replaces it. Panel 1 is left alone.
void FormDatenbank::LadungBeginnt(const QString& datei)
{
    Statustext(2, PfadAnzeige(datei).trimmed() + QStringLiteral("  "));
    for (int p = 3; p <= 6; ++p)
        Statustext(p, QString());
}

// The argument is the enabled state, not the lock: false locks and true releases. The loop over
// the clipboard buttons has to come second, because the release before it enables them all.
void FormDatenbank::FramesSperren(bool enabled)
{
    for (QWidget* c : {static_cast<QWidget*>(sevFrameKatavo), static_cast<QWidget*>(FrameAlbSuchen),
                       static_cast<QWidget*>(FrameSpalteAnordnen), static_cast<QWidget*>(sevFrameZwischenablage)})
        ContainerSteuerelementeEnabled(this, c, enabled);
    // The clipboard commands not built yet stay disabled whatever the lock says.
    for (QPushButton* k : sevFrameZwischenablage->findChildren<QPushButton*>())
        if (k->property("nichtVerfügbar").toBool())
            k->setEnabled(false);
}

void FormDatenbank::Form_Resize()
{
    // A silent run has no visible window to arrange, so the work is skipped.
    if (BatchStill)
        return;
    // The layouts place the frames; the spacer of the first toolbar stretches so that the
    // right-hand group stands at the right edge. What is left is the wait frame's place.
    static_cast<WarteRahmen*>(xpFrameBitteWarten)->Anpassen();
    GridKatavo->Aktualisieren();
}

void FormDatenbank::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

bool FormDatenbank::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::ToolTip && o == GridKatavo->horizontalHeader()->viewport()) {
        // logicalIndexAt gives -1 beside the last column, which is skipped. It counts from 0 and
        // the grid's titles from 1, hence the + 1: index 4 asks for the title of column 5. The
        // logical index stays right even when columns have been moved.
        const int logisch = GridKatavo->horizontalHeader()->logicalIndexAt(static_cast<QHelpEvent*>(e)->pos());
        if (logisch >= 0) {
            Statustext(6, QStringLiteral("Spalte ") + SpaltenLangname(GridKatavo->SpaltenTitel(logisch + 1)));
            DoEvents();
        }
    }
    // The event is passed on and not swallowed, so the header's normal tooltip handling still
    // takes place.
    return QMainWindow::eventFilter(o, e);
}

void FormDatenbank::ComboColVis()
{
    // Collects what the free function of the same name needs from the window. The call below has
    // to be written with ::, since inside the class the bare name means this method.
    AnsichtUmgebung u;
    u.schrift = font();
    u.xmlDatenLädt = XMLDatenLädt;
    u.markierteZeile = &zustand.MarkierteZeile;
    ::ComboColVis(*GridKatavo, ComboSpaltenansicht->currentText(), u);
}

void FormDatenbank::ALBDatenColFormatierung()
{
    ::ALBDatenColFormatierung(*GridKatavo, font());
    GridKatavo->SetzeSperre(false);
    GridKatavo->Aktualisieren();
}

// One call fills three boxes: search field and sort field in the search panel and the hidden list
// in the column frame. All three must exist, so Anlegen comes first.
void FormDatenbank::FeldListeFüllen()
{
    ::FeldListeFüllen(FrameAlbSuchen->KatavoSuchenInFeld, FrameAlbSuchen->KatavoSortierenNachFeld, ComboSpaltenKatavo);
}

void FormDatenbank::LadeoptionenZeigen()
{
    ::LadeoptionenZeigen(this);
    // The dialog function leaves the choice in a global. It is copied into zustand so that the
    // search panel, which holds a pointer to zustand, sees the new value.
    zustand.EigentümerJeFlurstückWert = EigentümerJeFlurstückWert;
}

// ---- exit ----------------------------------------------------------------------------------------

bool FormDatenbank::Beenden_Click()
{
    // Works on a copy, so the defaults filled in below do not stick in the member. Steps already
    // set in beenden are kept and only empty ones get the window's own version.
    BeendenUmgebung u = beenden;
    if (!u.demoTimerAus)
        u.demoTimerAus = [] {
            const Anbindungen& a = HauptfensterAnbindungen();
            // The map is asked only while it is open, so quitting does not fetch a map window
            // merely to stop its timer.
            if (a.Karte && MapGeöffnet)
                a.Karte()->DemoTimerAus();
        };
    if (!u.spaltenbreitenSpeichern)
        u.spaltenbreitenSpeichern = [this] {
            GridKatavo->SpaltenbreitenSpeichern(QStringLiteral("GridKatavo"),
                                                QStringLiteral("ColWidths"));
        };
    return ::Beenden_Click(u);
}

// True means that the window stays open. Mode 0 is a close by the user and asks first; other modes
// close without a question. Once ProgrammBeendet is set nothing is asked, so a close that follows
// the exit does not bring the question up again.
bool FormDatenbank::Form_QueryUnload(int unloadMode)
{
    if (ProgrammBeendet)
        return false;
    const Anbindungen& a = HauptfensterAnbindungen();
    if (a.Karte && MapGeöffnet)
        a.Karte()->DemoTimerAus();
    if (unloadMode == 0) {
        if (Meldungen().Zeigen(BeendenFrage, QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) !=
            Antwort::Ja) {
            // Records that the user declined, and the true below makes closeEvent ignore the
            // event. After a yes the flag is reset before the exit steps run.
            BeendenNachfrage = true;
            return true;
        }
        BeendenNachfrage = false;
        Beenden_Click();
        return false;
    }
    MouseWheelUnhookAll();
    return false;
}

void FormDatenbank::closeEvent(QCloseEvent* e)
{
    // Qt marks a close that comes from the window system as spontaneous, such as a click on the
    // window's close button. A call of close() in the program is not spontaneous, counts as mode 1
    // and asks nothing.
    if (Form_QueryUnload(e->spontaneous() ? 0 : 1))
        e->ignore();
    else
        e->accept();
}

void FormDatenbank::Info_Click()
{
    InfoZeigen(this);
}

void FormDatenbank::mnuPopUp_Click(int index)
{
    const int zeile = GridKatavo->AktuelleZeile();
    if (index == 0) {
        // Reads back the column that the right click left in the tag. "3" becomes 3 and then model
        // column 2, as the index below counts from 0. The range check catches a column that is no
        // longer there.
        const int spalte = GanzzahlAbgeschnittenInt(Val(GridKatavo->tag));
        if (zeile >= 1 && spalte >= 1 && spalte <= GridKatavo->SpaltenAnzahl()) {
            const QModelIndex i = GridKatavo->model()->index(zeile - 1, spalte - 1);
            GridKatavo->setCurrentIndex(i);
            GridKatavo->edit(i);
        }
    } else if (index == 1 && zeile >= 1) {
        // Removing the row here asks the same function as the grid's own delete signal; true means
        // cancel.
        if (!GridKatavo_BeforeDelete(zeile, GridKatavo->AnzahlAusgewählt())) {
            GridKatavo->ZeileEntfernen(zeile);
            // The signal is raised by hand so that the progress handler reports this deletion in
            // panel 2 like one made by the grid: one of one done.
            emit GridKatavo->LoeschFortschritt(1, 1);
        }
    }
}

// ---- toolbars ------------------------------------------------------------------------------------

void FormDatenbank::ToolbarsAktiv(bool an)
{
    // After the program's end the toolbars are left alone. Handlers can therefore call this
    // unconditionally after a command that may have been the exit.
    if (ProgrammBeendet)
        return;
    Coolbar1->setEnabled(an);
    Coolbar2->setEnabled(an);
}

void FormDatenbank::Öffnen(const QString& pfad)
{
    // A function set in the member öffnen takes the place of the default and then gets every path
    // the window opens.
    if (öffnen)
        öffnen(pfad);
    else
        DateiExternÖffnen(pfad);
}

void FormDatenbank::Coolbar1_ButtonClick(const QString& schlüssel)
{
    // The toolbars are off while the command runs, so a second click cannot start another one in
    // between. The catch below reports the error and lets the code reach the line that switches
    // them on again.
    ToolbarsAktiv(false);
    try {
        if (schlüssel == QLatin1String("btnInfo")) {
            Info_Click();
        } else if (schlüssel == QLatin1String("btnHilfe")) {
            // Beside the program; with a per-user copy of config also beside the executable.
            QString seite = PfadNormalisieren(ProgrammOrdner) + QStringLiteral("/Katavo.htm");
            if (!DateiVorhanden(seite))
                seite = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()) + QStringLiteral("/Katavo.htm");
            if (DateiVorhanden(seite))
                Öffnen(seite);
        } else if (schlüssel == QLatin1String("btnEnde")) {
            Beenden_Click();
        }
    } catch (const std::exception& f) {
        Meldungen().Zeigen(QStringLiteral("Err: ") + QString::fromUtf8(f.what()) + QStringLiteral("!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
    ToolbarsAktiv(true);
}

void FormDatenbank::Coolbar1_ButtonMenuClick(int index, const QString& menüSchlüssel)
{
    ToolbarsAktiv(false);
    // The signal gives the button's position; the position is turned into its key first, so the
    // branches do not depend on the order of the buttons.
    const QString knopf = Coolbar1->KnopfSchlüssel(index);
    const Anbindungen& a = HauptfensterAnbindungen();
    try {
        if (knopf == QLatin1String("btnDatenbank")) {
            // Keys with an umlaut are compared through QStringLiteral. QLatin1String reads its
            // bytes as Latin-1, so the two UTF-8 bytes of the Ö would become two characters and
            // the comparison would never match.
            if (menüSchlüssel == QStringLiteral("btnDbÖffnen") && a.ALBDatenLaden_Click)
                a.ALBDatenLaden_Click();
            else if (menüSchlüssel == QLatin1String("btnDbSpeichernUnter") && a.ALBDatenSpeichernUnter_Click)
                a.ALBDatenSpeichernUnter_Click();
            else if (menüSchlüssel == QLatin1String("btnDbEnde"))
                Beenden_Click();
        } else if (knopf == QLatin1String("btnTools")) {
            // The toolkit has already toggled a check entry when its handler runs.
            if (menüSchlüssel == QLatin1String("btnOptSystem"))
                FormOptionenSystemZeigen(this);
            else if (menüSchlüssel == QLatin1String("btnZwischenablage"))
                sevFrameZwischenablage->setVisible(Coolbar1->Eintrag(knopf, menüSchlüssel)->isChecked());
        }
    } catch (...) {
        // Errors are passed over: the toolbars are always enabled again.
    }
    ToolbarsAktiv(true);
}

void FormDatenbank::FensterAktiv(bool aktiv)
{
    // Qt disables the child windows with their parent; an owned window that was not
    // disabled for itself is enabled again (a window, unlike a control, can be).
    std::vector<QPointer<QWidget>> fenster;
    // The list is gathered before the window is disabled. WA_ForceDisabled marks a window that was
    // disabled for itself, and such a one must not be enabled again below.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !w->testAttribute(Qt::WA_ForceDisabled))
            fenster.emplace_back(w);
    setEnabled(aktiv);
    // setEnabled sends events whose handlers may delete a window; the QPointer is then null and
    // the entry is skipped. When the main window is being enabled, the list is not used.
    if (!aktiv)
        for (const QPointer<QWidget>& w : fenster)
            if (w)
                w->setEnabled(true);
}

void FormDatenbank::Coolbar2_ButtonClick(const QString& schlüssel)
{
    ToolbarsAktiv(false);
    FramesSperren(false);
    // Both map globals are reset at each click, so a title or start flag from an earlier command
    // does not carry over into the next one.
    MapStartAusDaten = false;
    MapTitel.clear();
    const Anbindungen& a = HauptfensterAnbindungen();
    try {
        if (schlüssel == QLatin1String("btnNABerechnung")) {
            if (a.NAS)
                btnNABerechnung_Click(*GridKatavo, *a.NAS(), [this] {
                    // The name is written into the field first, so that ComboColVis reads it even
                    // if the list has no such entry; ComboTextSetzen then selects the entry if
                    // there is one. Column widths and colours come last, on the columns of the new
                    // view.
                    ComboSpaltenansicht->setEditText(QStringLiteral("Kataster mit NA"));
                    ComboTextSetzen(ComboSpaltenansicht, QStringLiteral("Kataster mit NA"));
                    ComboColVis();
                    ALBDatenColFormatierung();
                });
        } else if (schlüssel == QLatin1String("btnALKISeinblenden")) {
            if (a.NAS) {
                // The window stays disabled when this branch is left: releasing the toolbars and
                // frames below does not enable their parent. Whoever ends the NAS window has to
                // call FensterAktiv(true).
                FensterAktiv(false);
                a.NAS()->Zeigen();
            }
        } else if (schlüssel == QLatin1String("btnDrucken")) {
            if (a.GridHtmlBericht)
                a.GridHtmlBericht();
        } else if (schlüssel == QLatin1String("btnPDFALB")) {
            if (a.FlurstücksnachweisPDF)
                a.FlurstücksnachweisPDF();
        } else if (schlüssel == QStringLiteral("btnDbÖffnen")) {
            if (a.ALBDatenLaden_Click)
                a.ALBDatenLaden_Click();
        } else if (schlüssel == QLatin1String("btnDbSpeichernUnter")) {
            if (a.ALBDatenSpeichernUnter_Click)
                a.ALBDatenSpeichernUnter_Click();
        } else if (schlüssel == QLatin1String("btnMapVis") || schlüssel == QLatin1String("btnInternetMap")) {
            if (a.Karte) {
                QAction* vis = Coolbar2->Knopf(QStringLiteral("btnMapVis"));
                KartenstartUmgebung u;
                u.grid = GridKatavo;
                u.dummy = sevGridDummy;
                u.karte = a.Karte();
                // The map functions get the button's state as two callbacks and need not know the
                // toolbar. The lambdas copy the pointer, so they do not depend on this block's
                // local variable.
                u.mapVisSetzen = [vis](bool gedrückt, bool aktiv) {
                    vis->setChecked(gedrückt);
                    vis->setEnabled(aktiv);
                };
                u.mapVisGedrückt = [vis] { return vis->isChecked(); };
                if (schlüssel == QLatin1String("btnMapVis"))
                    btnMapVis_Click(u);
                else
                    btnInternetMap_Click(u);
            }
        }
    } catch (...) {
        // Errors are passed over: the final step always runs.
    }
    // The command may have ended the program. ToolbarsAktiv checks this itself but FramesSperren
    // does not, so the test has to stand before both.
    if (ProgrammBeendet)
        return;
    FramesSperren(true);
    ToolbarsAktiv(true);
    BildschirmMauszeiger(0);
    DoEvents();
}

void FormDatenbank::Coolbar2_ButtonMenuClick(int index, const QString& menüSchlüssel)
{
    const QString knopf = Coolbar2->KnopfSchlüssel(index);
    const Anbindungen& a = HauptfensterAnbindungen();
    try {
        if (knopf == QLatin1String("btnMarkierung")) {
            if (menüSchlüssel == QStringLiteral("btnDbEigentümerGGStempel")) {
                if (EigentümerGGStempelVorbereiten(*GridKatavo)) {
                    // The mark is cleared before ComboColVis runs, because that call passes the
                    // address of this very value on. If the preparation fails, mark and view both
                    // stay as they were.
                    zustand.MarkierteZeile = 0;
                    // ComboTextSetzen returns false when the list has no such view; the name is
                    // then written into the field, and ComboColVis reads it from there either way.
                    if (!ComboTextSetzen(ComboSpaltenansicht, QStringLiteral("AL-amtl.Lageplan")))
                        ComboSpaltenansicht->setEditText(QStringLiteral("AL-amtl.Lageplan"));
                    ComboColVis();
                }
            } else if (const auto it = a.Markierung.find(menüSchlüssel); it != a.Markierung.end() && it->second) {
                it->second();
            }
        } else if (knopf == QLatin1String("btnTools")) {
            if (menüSchlüssel == QLatin1String("btnMehrfachsortierung"))
                zustand.SortierSpalten.clear();
            else if (menüSchlüssel == QLatin1String("btnStempelPlus"))
                btnStempelPlus_Click(*GridKatavo, [this](const QString& t) { Statustext(4, t); });
        }
    } catch (const std::exception& f) {
        Meldungen().Zeigen(QStringLiteral("Err: ") + QString::fromUtf8(f.what()) + QStringLiteral("!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
    // Panel 4 shows the progress of the stamp command; it is cleared after each menu command, also
    // when one has failed.
    Statustext(4, QString());
}

// ---- timers --------------------------------------------------------------------------------------

void FormDatenbank::Timer1_Timer()
{
    // One tick hands over to the open command, which takes the command-line file.
    Timer1->stop();
    const Anbindungen& a = HauptfensterAnbindungen();
    if (a.ALBDatenLaden_Click) {
        a.ALBDatenLaden_Click();
        return;
    }
    // Here ::Befehlszeile is the global value; the bare name would mean the method of this class.
    Meldungen().Zeigen(QStringLiteral("Fehler: [Das Einlesen von Daten ist ") + NichtVerfügbarHinweis +
                           QStringLiteral("] Die Eingabedatei ") + PfadZitat(::Befehlszeile) +
                           QStringLiteral(" wurde nicht eingelesen!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    // Withdrawn only on this path, where no load takes place; with a handler present the method
    // has returned before.
    StartDateiLaden = false;
}

void FormDatenbank::Timer2_Timer()
{
    // The timer repeats every 250 ms, so it is stopped before the NAS window or a message opens;
    // otherwise a further tick could start the run a second time while that is on screen.
    Timer2->stop();
    FormALKISNurInitialisieren = false;
    // These globals are set before the NAS window is shown, and the message below quotes
    // ImportDatei too, so the assignment has to stand ahead of both branches.
    ImportDatei = StartDatei;
    DateiDialogFilterIndex = 6;
    ALKISZusammenstellungLäuft = false;
    const Anbindungen& a = HauptfensterAnbindungen();
    if (a.NAS) {
        a.NAS()->Zeigen();
        return;
    }
    // An unattended run that cannot do its job says so and ends with a failure code.
    Meldungen().Zeigen(QStringLiteral("Fehler: [Der NAS-Stapellauf ist ") + NichtVerfügbarHinweis +
                           QStringLiteral("] Die Datei ") + PfadZitat(ImportDatei) + QStringLiteral(" wurde nicht exportiert!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    // The exit code has to be set before Beenden_Click, since the program's end begins there.
    ProgrammExitCode = 1;
    Beenden_Click();
}

void FormDatenbank::Timer3_Timer()
{
    // One layout pass shortly after the start, 100 ms after Abschluss, when the maximized window
    // has had time to get its size.
    Form_Resize();
    Timer3->stop();
}

void FormDatenbank::TimerEnd_Timer()
{
    const Anbindungen& a = HauptfensterAnbindungen();
    if (a.Karte && MapGeöffnet)
        a.Karte()->Entladen();
    // The map window is unloaded first, while MapGeöffnet still tells that it is open; the silent
    // flag is set before the exit steps begin.
    BatchStill = true;
    Beenden_Click();
}

void FormDatenbank::NaAnpassung2019()
{
    // The naming lives with the grid tools, which register it; without them the rows stay.
    if (const auto& naAnpassung = HauptfensterAnbindungen().NaAnpassung2019)
        naAnpassung();
}

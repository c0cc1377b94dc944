// The main window offscreen: its toolbars and their keys, the commands that are not
// available yet, the close question, the timers and the panel lock.
#include "common/zitat.h"
#include "support/echte_fragen.h"
#include "hauptfenster_hilfe.h"

#include "common/anzeigetext.h"
#include "common/datagrid.h"
#include "common/rohname.h"
#include "common/zitat.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "common/datei.h"
#include "common/dialognamen.h"
#include "common/steuerelemente.h"
#include "mainwindow/spalten.h"
#include "mainwindow/suche.h"
#include "mainwindow/werkzeuge.h"
#include "support/kindprozess.h"
#include "support/takte.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

class Hauptfenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
    }
    void TearDown() override
    {
        HauptfensterAnbindungen() = {};
        SchalterZurücksetzen();
    }

    // A window before its start-up, its end and its openings the fixture's.
    std::unique_ptr<FormDatenbank> Anlegen()
    {
        auto f = std::make_unique<FormDatenbank>();
        f->beenden.prozessEnde = [this](int code) { endeCode = code; };
        f->öffnen = [this](const QString& p) { geöffnet << p; };
        f->beenden.spaltenbreitenSpeichern = [] {};   // not into the user's settings
        return f;
    }
    // Its start-up in the fixture program folder.
    void Laden(FormDatenbank& f, const QStringList& argumente = {})
    {
        const StartErgebnis r = f.Form_Load(p.Umgebung(argumente));
        EXPECT_TRUE(r.ok) << Texte().join("|").toStdString();
    }
    std::unique_ptr<FormDatenbank> Starten(const QStringList& argumente = {})
    {
        auto f = Anlegen();
        Laden(*f, argumente);
        return f;
    }

    // A shown window whose grid holds the rows of a WLDGE load: parcel 00012/003 with two
    // owners (rows 1 and 2 after the sort), parcel 00007/000 with one.
    std::unique_ptr<FormDatenbank> MitZeilen()
    {
        auto f = Starten();
        f->FramesSperren(true);
        DataGrid& g = *f->GridKatavo;
        GridSpaltenAnlegen(g, DateiTypWLDGE);
        const char* zeilen[][3] = {{"00012/003", "1", "Meier, Anna"}, {"00012/003", "2", "Meier, Bernd"}, {"00007/000", "1", "Schulz"}};
        for (const auto& z : zeilen) {
            const int r = g.ZeileHinzufügen();
            g.SetzeZelle(r, "Gemarkung", "Nord");
            g.SetzeZelle(r, "Gemarkungsschlüssel", "051234");
            g.SetzeZelle(r, "Flur", "003");
            g.SetzeZelle(r, "Flurstück", z[0]);
            g.SetzeZelle(r, "Eigentümerposition", z[1]);
            g.SetzeZelle(r, "Name", z[2]);
        }
        g.SetzeSperre(false);
        g.Aktualisieren();
        f->FrameAlbSuchen->stellen = SuchStellenFür(Datenart::WLDGE);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }

    Programmordner p;
    int endeCode = -1;
    QStringList geöffnet;
};

std::vector<int> Gewählt(const DataGrid& g)
{
    std::vector<int> r;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        if (g.Ausgewählt(z))
            r.push_back(z);
    return r;
}

TEST_F(Hauptfenster, WerkzeugleistenMitIhrenSchlüsseln)
{
    auto f = Starten();
    for (const char* k : {"btnDatenbank", "btnPlaceholder", "btnTools", "btnInfo", "btnHilfe", "btnEnde"})
        EXPECT_NE(f->Coolbar1->Knopf(QString::fromUtf8(k)), nullptr) << k;
    EXPECT_EQ(f->Coolbar1->KnopfSchlüssel(1), QStringLiteral("btnDatenbank"));
    EXPECT_EQ(f->Coolbar1->KnopfSchlüssel(4), QStringLiteral("btnPlaceholder"));
    EXPECT_EQ(f->Coolbar1->Knopf("btnInfo")->toolTip(), QStringLiteral("Info"));
    for (const char* k : {"btnDbÖffnen", "btnDbSpeichernUnter", "btnMarkierung", "btnTools", "btnInternetMap",
                          "btnMapVis", "btnDrucken", "btnPDFALB", "btnALKISeinblenden", "btnNABerechnung"})
        EXPECT_NE(f->Coolbar2->Knopf(QString::fromUtf8(k)), nullptr) << k;
    EXPECT_EQ(f->Coolbar2->Menü("btnMarkierung")->actions().size(), 8);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Katavo V1.0 (1)"));
    // Status bar with six panels; the clipboard panel shown and its entry checked.
    EXPECT_EQ(f->Panel(1), QStringLiteral("Status  "));
    EXPECT_EQ(f->statusBar()->findChildren<QLabel*>().size(), 6);
    EXPECT_TRUE(f->Coolbar1->Eintrag("btnTools", "btnZwischenablage")->isChecked());
    EXPECT_FALSE(f->Coolbar1->Eintrag("btnTools", "btnÄnderungNachfragen")->isChecked());
    EXPECT_FALSE(f->sevFrameZwischenablage->isHidden());
    EXPECT_EQ(f->sevGridDummy->SpaltenAnzahl(), 5);
    EXPECT_EQ(f->sevGridPW->SpaltenSchlüssel(2), QStringLiteral("pw"));
    EXPECT_GT(f->FrameAlbSuchen->KatavoSuchenInFeld->count(), 0);
    EXPECT_EQ(f->ComboSpaltenansicht->count(), 4);
}

// The panels show paths and names from files as written: a path whose text names a picture
// (<img src="/dev/zero">, a named pipe) opens no file. The window runs in a process of its
// own with a memory and time limit (DISABLED_StatusfelderImEigenenProzess).
TEST_F(Hauptfenster, StatusfelderZeigenPfadeAlsText)
{
    Testordner dir;
    Rohrwache rohr(dir.filePath("rohr"));
    ASSERT_TRUE(rohr.Angelegt());
    EXPECT_EQ(TestImNeuenProzess("Hauptfenster.DISABLED_StatusfelderImEigenenProzess",
                                 {"KATAVO_TEST_ROHR=" + rohr.pfad}, 120),
              0);
    EXPECT_FALSE(rohr.Geöffnet());
}

TEST_F(Hauptfenster, DISABLED_StatusfelderImEigenenProzess)
{
    SpeicherBegrenzen();
    const QString pfad = "/daten/<img src=\"/dev/zero\"><img src=\"" + qEnvironmentVariable("KATAVO_TEST_ROHR") +
                         "\">/bestand.sqlite";
    auto f = Starten();
    // Panel 2's text gives way to the data file seconds later; the yield may take that long.
    const QSignalBlocker halt(f->TimerStatus);
    f->show();
    for (int panel : {2, 4, 6})
        f->Statustext(panel, pfad);
    QCoreApplication::processEvents();
    for (int panel : {2, 4, 6})
        EXPECT_EQ(f->Panel(panel), pfad) << panel;
}

// A data file deep in folders: panel 2 cuts its path in the middle, the file whole, the
// whole path its tool tip; the bar and every other panel keep their widths. The window, its
// panels empty or full, fits a 1024x768 screen.
TEST_F(Hauptfenster, EinLangerPfadImStatusfeldBleibtInSeinemFeld)
{
    auto f = Starten();
    EXPECT_LE(f->minimumSizeHint().width(), 1024);
    EXPECT_LE(f->minimumSizeHint().height(), 768);
    const QSignalBlocker halt(f->TimerStatus);
    f->resize(1024, 768);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QCoreApplication::processEvents();
    QList<int> breiten;
    for (QLabel* l : f->statusBar()->findChildren<QLabel*>())
        breiten << l->width();
    QString pfad = QStringLiteral("/daten");
    while (pfad.size() < 1044 - 16)
        pfad += QStringLiteral("/Ordner_") + QString::number(pfad.size());
    pfad = pfad.left(1044 - 16) + QStringLiteral("/Flurkarte.wldge");
    ASSERT_EQ(pfad.size(), 1044);
    f->LadungBeginnt(pfad);
    QCoreApplication::processEvents();
    EXPECT_LE(f->minimumSizeHint().width(), 1024);
    EXPECT_EQ(f->width(), 1024);
    QList<int> danach;
    for (QLabel* l : f->statusBar()->findChildren<QLabel*>())
        danach << l->width();
    EXPECT_EQ(danach, breiten);
    auto* feld = dynamic_cast<NamenLabel*>(f->statusBar()->findChild<QLabel*>(QStringLiteral("2")));
    ASSERT_NE(feld, nullptr);
    EXPECT_EQ(feld->text(), PfadAnzeige(pfad) + QStringLiteral("  "));
    const QString gezeigt = feld->Gezeigt();
    EXPECT_LT(gezeigt.size(), 200);
    EXPECT_TRUE(gezeigt.startsWith(QStringLiteral("/da"))) << gezeigt.toStdString();
    EXPECT_TRUE(gezeigt.endsWith(QStringLiteral("/Flurkarte.wldge  "))) << gezeigt.toStdString();
    QHelpEvent tipp(QEvent::ToolTip, QPoint(5, 5), feld->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(feld, &tipp);
    EXPECT_EQ(QToolTip::text(), feld->text());
    QToolTip::hideText();
}

// The last guard stands before the status bar: a column title that a grid file brought,
// with controls and a direction override, reaches panel 6 through the head's tool tip with
// each of them as its reference.
TEST_F(Hauptfenster, DieStatusleisteZeigtSteuerzeichenAlsVerweis)
{
    auto f = MitZeilen();
    DataGrid& g = *f->GridKatavo;
    const int spalte = g.SpaltenNummer(QStringLiteral("Name"));
    const QString titel = QString::fromUtf16(u"Na\x1b]0;x\x07me\x202e\x9b");
    g.SetzeSpaltenTitel(spalte, titel);
    g.SetzeSpalteSichtbar(spalte, true);
    QHeaderView* kopf = g.horizontalHeader();
    kopf->moveSection(kopf->visualIndex(spalte - 1), 0);
    QApplication::processEvents();
    const QPoint punkt(kopf->sectionViewportPosition(spalte - 1) + 3, kopf->height() / 2);
    QHelpEvent tipp(QEvent::ToolTip, punkt, kopf->viewport()->mapToGlobal(punkt));
    QCoreApplication::sendEvent(kopf->viewport(), &tipp);
    QToolTip::hideText();
    const QString panel = f->Panel(6);
    EXPECT_EQ(panel, AusgabeText(QStringLiteral("Spalte ") + titel));
    EXPECT_TRUE(panel.contains(QStringLiteral("&#x1B;]0;x&#x7;me&#x202E;&#x9B;"))) << panel.toStdString();
    for (const QChar c : panel)
        EXPECT_TRUE(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            << "U+" << QString::number(c.unicode(), 16).toStdString();
}

TEST_F(Hauptfenster, NichtGebauteBefehleSindGesperrtUndSagenEs)
{
    auto f = Starten();
    for (const char* k : {"btnDbÖffnen", "btnDbSpeichernUnter", "btnInternetMap", "btnDrucken", "btnPDFALB",
                          "btnALKISeinblenden", "btnNABerechnung"}) {
        QAction* a = f->Coolbar2->Knopf(QString::fromUtf8(k));
        EXPECT_FALSE(a->isEnabled()) << k;
        EXPECT_TRUE(a->toolTip().contains(NichtVerfügbarHinweis)) << k;
    }
    EXPECT_FALSE(f->Coolbar2->Eintrag("btnMarkierung", "btnDbMarkierungAlle")->isEnabled());
    EXPECT_TRUE(f->Coolbar2->Eintrag("btnMarkierung", "btnDbEigentümerGGStempel")->isEnabled());
    EXPECT_TRUE(f->Coolbar2->Eintrag("btnTools", "btnStempelPlus")->isEnabled());
    EXPECT_FALSE(f->Coolbar1->Eintrag("btnDatenbank", "btnDbÖffnen")->isEnabled());
    EXPECT_TRUE(f->Coolbar1->Eintrag("btnDatenbank", "btnDbEnde")->isEnabled());
    // Registered commands are enabled and reached by the exact key.
    int geladen = 0;
    HauptfensterAnbindungen().ALBDatenLaden_Click = [&] { ++geladen; };
    FormDatenbank g;
    EXPECT_TRUE(g.Coolbar2->Knopf("btnDbÖffnen")->isEnabled());
    g.Coolbar2->Knopf("btnDbÖffnen")->trigger();
    g.Coolbar1->Eintrag("btnDatenbank", "btnDbÖffnen")->trigger();
    g.Coolbar2_ButtonClick(QStringLiteral("btnDböffnen"));   // wrong case: nothing
    EXPECT_EQ(geladen, 2);
}

TEST_F(Hauptfenster, ZwischenablageZweimalUndHilfeOhneSeite)
{
    auto f = Starten();
    QAction* z = f->Coolbar1->Eintrag("btnTools", "btnZwischenablage");
    z->trigger();
    EXPECT_FALSE(z->isChecked());
    EXPECT_TRUE(f->sevFrameZwischenablage->isHidden());
    z->trigger();
    EXPECT_TRUE(z->isChecked());
    EXPECT_FALSE(f->sevFrameZwischenablage->isHidden());

    f->Coolbar1->Knopf("btnHilfe")->trigger();
    EXPECT_TRUE(geöffnet.isEmpty());
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_TRUE(f->Coolbar1->isEnabled());
    EXPECT_TRUE(f->Coolbar2->isEnabled());
    DateiAnlegen(p.pfad + "/Katavo.htm");
    f->Coolbar1->Knopf("btnHilfe")->trigger();
    EXPECT_EQ(geöffnet, QStringList({p.pfad + "/Katavo.htm"}));
}

TEST_F(Hauptfenster, BeideLeistenGesperrtWährendEinBefehlLäuft)
{
    auto f = Starten();
    bool eins = true, zwei = true;
    ModalerDialogAusführer = [&](QDialog& d) {
        eins = f->Coolbar1->isEnabled();
        zwei = f->Coolbar2->isEnabled();
        EXPECT_EQ(d.objectName(), QStringLiteral("FormInfo"));
        return 0;
    };
    f->Coolbar1->Knopf("btnInfo")->trigger();
    EXPECT_FALSE(eins);
    EXPECT_FALSE(zwei);
    EXPECT_TRUE(f->Coolbar1->isEnabled());
    EXPECT_TRUE(f->Coolbar2->isEnabled());
}

TEST_F(Hauptfenster, SchließfrageEinmalUndNeinHältOffen)
{
    auto f = Starten();
    Dienst().antworten = {Antwort::Nein};
    EXPECT_TRUE(f->Form_QueryUnload(0));
    EXPECT_TRUE(BeendenNachfrage);
    EXPECT_FALSE(ProgrammBeendet);
    EXPECT_EQ(Dienst().einträge.size(), 1u);
    // The exit command asks again afterwards; No keeps running.
    Dienst().antworten = {Antwort::Nein};
    f->Coolbar1->Knopf("btnEnde")->trigger();
    EXPECT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_FALSE(ProgrammBeendet);
    // Closing by code neither asks nor ends.
    EXPECT_FALSE(f->Form_QueryUnload(1));
    EXPECT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_EQ(endeCode, -1);
    // Yes at the close box: one question only, then the end.
    DienstLeeren();
    Dienst().antworten = {Antwort::Ja};
    EXPECT_FALSE(f->Form_QueryUnload(0));
    EXPECT_EQ(Texte(), QStringList({BeendenFrage}));
    EXPECT_TRUE(ProgrammBeendet);
    EXPECT_EQ(endeCode, 0);
}

// The start's timers by their ticks, counted from before the start: the start itself yields
// to the event loop, in which a timer's tick may already have done its work.
struct Takte
{
    explicit Takte(FormDatenbank& f) : t1(f.Timer1), t2(f.Timer2), t3(f.Timer3) {}
    Takt t1, t2, t3;
};

TEST_F(Hauptfenster, ZeitgeberDerStartarten)
{
    {
        // A plain start: Timer3 lays the window out at one tick and stops; the others never run.
        auto f = Anlegen();
        EXPECT_EQ(f->Timer3->interval(), 100);
        Takte takte(*f);
        Laden(*f);
        ASSERT_TRUE(takte.t3.Abwarten(1, 30000));
        EXPECT_EQ(takte.t3.Anzahl(), 1);
        EXPECT_FALSE(f->Timer3->isActive());
        EXPECT_EQ(takte.t1.Anzahl(), 0);
        EXPECT_EQ(takte.t2.Anzahl(), 0);
        EXPECT_FALSE(f->Timer1->isActive());
        EXPECT_FALSE(f->Timer2->isActive());
    }
    DienstLeeren();
    {
        // A data file: Timer1 hands over once to the open command, at its one tick.
        int geladen = 0;
        HauptfensterAnbindungen().ALBDatenLaden_Click = [&] { ++geladen; };
        DateiAnlegen(p.dir.path() + "/Kreis.wldge");
        auto f = Anlegen();
        Takte takte(*f);
        Laden(*f, {p.dir.path() + "/Kreis.wldge"});
        EXPECT_TRUE(StartDateiLaden);
        ASSERT_TRUE(QTest::qWaitFor([&] { return geladen > 0; }, 30000));
        // Stopped after its one tick, the timer gives no later one.
        EXPECT_EQ(geladen, 1);
        EXPECT_EQ(takte.t1.Anzahl(), 1);
        EXPECT_FALSE(f->Timer1->isActive());
    }
    DienstLeeren();
    {
        // A data file that is not there: named at once, and the open command never runs.
        int geladen = 0;
        HauptfensterAnbindungen().ALBDatenLaden_Click = [&] { ++geladen; };
        auto f = Anlegen();
        Takte takte(*f);
        Laden(*f, {QStringLiteral("daten/x.xml")});
        EXPECT_EQ(Texte(), QStringList({"Fehler: [Die Eingabedatei \"" + PfadText(p.dir.path()) +
                                        "/daten/x.xml\" wurde nicht gefunden.] Sie wird nicht eingelesen!   "}));
        // Never armed: no tick in the start's yield, and none to come.
        EXPECT_EQ(geladen, 0);
        EXPECT_EQ(takte.t1.Anzahl(), 0);
        EXPECT_FALSE(f->Timer1->isActive());
    }
    SchalterZurücksetzen();
    HauptfensterAnbindungen() = {};
    {
        // A batch job without the NAS window: at Timer2's tick it says so and ends with a
        // failure code, unasked.
        auto f = Anlegen();
        EXPECT_EQ(f->Timer2->interval(), 250);
        Takte takte(*f);
        Laden(*f, {p.dir.path() + "/NAS.xml", "/ggout", "/still"});
        ASSERT_TRUE(QTest::qWaitFor([] { return ProgrammBeendet; }, 30000));
        EXPECT_EQ(takte.t2.Anzahl(), 1);
        EXPECT_EQ(endeCode, 1);
        EXPECT_EQ(ImportDatei, p.dir.path() + "/NAS.xml");
        EXPECT_FALSE(Texte().contains(BeendenFrage));
        EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: [Der NAS-Stapellauf ist noch nicht verfügbar]"));
    }
    SchalterZurücksetzen();
    {
        // The end timer after a map-only run: no question.
        auto f = Starten();
        f->TimerEnd->start();
        ASSERT_TRUE(QTest::qWaitFor([] { return ProgrammBeendet; }, 30000));
        EXPECT_TRUE(BatchStill);
        EXPECT_TRUE(Dienst().einträge.empty());
    }
}

// A folder named on the command line is named as a folder in the real box (also one whose
// name has a point, or the ending of a data file); Return closes it, the window starts and
// nothing is offered for loading.
TEST_F(Hauptfenster, EinOrdnerInDerBefehlszeileWirdAlsOrdnerGenannt)
{
    for (const char* name : {"Lieferungen", "los.2024", "kreis.wldge"}) {
        SCOPED_TRACE(name);
        SchalterZurücksetzen();
        const QString ordner = p.dir.path() + QStringLiteral("/") + QString::fromUtf8(name);
        ASSERT_TRUE(QDir().mkpath(ordner));
        int geladen = 0;
        HauptfensterAnbindungen().ALBDatenLaden_Click = [&] { ++geladen; };
        EchteFragen echt;
        auto f = Starten({ordner});
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text, QStringLiteral("Fehler: [Die Eingabedatei \"") + PfadText(ordner) +
                                          QStringLiteral("\" ist ein Ordner.] Sie wird nicht eingelesen!   "));
        EXPECT_EQ(echt.boxen[0].titel, QStringLiteral("Katavo"));
        EXPECT_EQ(echt.boxen[0].geklickt, QStringLiteral("OK"));
        EXPECT_FALSE(f->Timer1->isActive());
        EXPECT_FALSE(StartDateiLaden);
        QCoreApplication::processEvents();
        EXPECT_EQ(geladen, 0);
    }
}

TEST_F(Hauptfenster, RahmenSperrenLässtLeistenFrei)
{
    auto f = Starten();
    // The start-up leaves the panels locked until the first long operation has ended.
    EXPECT_FALSE(f->GridKatavo->isEnabled());
    EXPECT_FALSE(f->FrameAlbSuchen->KatavoSuchbegriff->isEnabled());
    EXPECT_TRUE(f->FrameSpalteAnordnen->isEnabledTo(f->FrameAlbAnfrage));   // its own switch stays
    EXPECT_TRUE(f->Coolbar1->isEnabled());
    f->FramesSperren(true);
    EXPECT_TRUE(f->GridKatavo->isEnabled());
    EXPECT_TRUE(f->FrameAlbSuchen->KatavoSuchbegriff->isEnabled());
    // Clipboard commands that are not built stay disabled.
    EXPECT_FALSE(f->sevFrameZwischenablage->findChild<QPushButton*>("ZwischenablageGeoBüro")->isEnabled());
}

TEST_F(Hauptfenster, StempelPlusUndGGStempelÜberDasMenü)
{
    auto f = Starten();
    DataGrid& g = *f->GridKatavo;
    GridSpaltenAnlegen(g, DateiTypXML);
    g.SpalteHinzufügen("ID_GG", "ID_GG", 600);
    g.SetzeSperre(false);
    for (int i = 0; i < 25; ++i)
        g.ZeileHinzufügen();
    // the number rules are the fraction helper's (its table in the text helpers' suite)
    g.SetzeZelle(1, "Flurstück", "00012/0003");
    g.SetzeZelle(5, "Flur", "007");
    Dienst().antworten = {Antwort::Ja};
    f->Coolbar2->Eintrag("btnTools", "btnStempelPlus")->trigger();
    EXPECT_TRUE(f->Panel(4).isEmpty());
    EXPECT_EQ(g.Zelle(1, "Flurstück"), "12/3");
    EXPECT_EQ(g.Zelle(6, "Flurstück"), "0");
    EXPECT_EQ(g.model()->index(4, g.SpaltenNummer("Flur") - 1).data().toString(), "7");

    f->Coolbar2->Eintrag("btnMarkierung", "btnDbEigentümerGGStempel")->trigger();
    EXPECT_EQ(f->ComboSpaltenansicht->currentText(), QStringLiteral("AL-amtl.Lageplan"));
    EXPECT_EQ(g.Spalte("ID_GG")->ausrichtung, Ausrichtung::Mitte);
    EXPECT_EQ(f->zustand.MarkierteZeile, 0);
}

TEST_F(Hauptfenster, MehrfachsortierungZweimalLässtAllesLeer)
{
    auto f = Starten();
    QAction* m = f->Coolbar2->Eintrag("btnTools", "btnMehrfachsortierung");
    f->zustand.SortierSpalten = "3, 4";
    m->trigger();
    EXPECT_TRUE(m->isChecked());
    EXPECT_TRUE(f->zustand.SortierSpalten.isEmpty());
    f->zustand.SortierSpalten = "7";
    m->trigger();
    EXPECT_FALSE(m->isChecked());
    EXPECT_TRUE(f->zustand.SortierSpalten.isEmpty());
}

TEST_F(Hauptfenster, KontextmenüBearbeitetDieGemerkteSpalteUndAblegenÖffnet)
{
    QStringList geöffnet;
    HauptfensterAnbindungen().ALBDatenLaden_Click = [&] { geöffnet << ::Hauptfenster()->CommonDialog1DateiName; };
    auto f = Starten();
    f->FramesSperren(true);
    DataGrid& g = *f->GridKatavo;
    for (const char* s : {"A", "B", "C"})
        g.SpalteHinzufügen(s, s, 600);
    g.ZeileHinzufügen("1\t2\t3");
    g.ZeileHinzufügen("4\t5\t6");
    g.SetzeSperre(false);
    g.Aktualisieren();
    f->show();
    g.SetzeAktuelleZeile(2);
    g.tag = "3";   // the column of the last right click, not the current one
    f->mnuPopUp_Click(0);
    EXPECT_NE(g.indexWidget(g.currentIndex()), nullptr);   // the cell editor is open
    EXPECT_EQ(g.currentIndex().row(), 1);
    EXPECT_EQ(g.currentIndex().column(), 2);
    // "Zeile Löschen" asks and deletes the current row on Yes.
    Dienst().antworten = {Antwort::Ja};
    f->mnuPopUp_Click(1);
    EXPECT_EQ(g.ZeilenAnzahl(), 1);
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Datensatz löschen?   "));
    // Two files dropped on the grid: only the first goes to the open command.
    emit g.DateienAbgelegt({"/daten/eins.wldge", "/daten/zwei.wldge"});
    EXPECT_EQ(geöffnet, QStringList({"/daten/eins.wldge"}));
}

// "edit" of the column panel: a copy of the view file named with the day first (day, month,
// four-digit year, hours, minutes, seconds), then the file handed to its program.
TEST_F(Hauptfenster, EditSichertDieSpaltenvorgabeMitZeitstempel)
{
    auto f = Starten();
    f->FramesSperren(true);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const QString datei = p.pfad + "/config/ALB_DatenbankSpalten.dat";
    auto* edit = f->findChild<QPushButton*>("ALBDatenSpalteEdit");
    ASSERT_NE(edit, nullptr);
    const QDate vorher = QDate::currentDate();
    Klick(edit, edit->rect().center());
    const QDate nachher = QDate::currentDate();
    EXPECT_EQ(geöffnet, QStringList{datei});
    const QStringList kopien = QDir(p.pfad + "/config").entryList({"ALB_DatenbankSpalten.dat_*"}, QDir::Files);
    ASSERT_EQ(kopien.size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression("^ALB_DatenbankSpalten\\.dat_(\\d{8})(\\d{6})\\.dat$").match(kopien.first());
    ASSERT_TRUE(m.hasMatch()) << kopien.first().toStdString();
    const QDate tag = QDate::fromString(m.captured(1), "ddMMyyyy");
    EXPECT_TRUE(tag == vorher || tag == nachher) << kopien.first().toStdString();
    EXPECT_TRUE(QTime::fromString(m.captured(2), "HHmmss").isValid());
    EXPECT_EQ(Bytes(p.pfad + "/config/" + kopien.first()), Bytes(datei));
}

// A search that fails on its way gives the window back as a failed job leaves it: its box,
// then drawing on, the wait frame hidden and the normal pointer; the hit selected before the
// failure stays selected.
TEST_F(Hauptfenster, EineScheiterndeSucheGibtDasFensterZurück)
{
    auto f = MitZeilen();
    SuchPanel* s = f->FrameAlbSuchen;
    s->KatavoSuchenInFeld->setCurrentText("Flurstück");
    s->KatavoSortierenNachFeld->setCurrentText("Flurstück");
    // The status panel fails when the search reports the second owner's row.
    s->status = [](const QString&) { throw std::runtime_error("Statusleiste"); };
    f->xpFrameBitteWarten->show();
    BildschirmMauszeiger(11);
    DienstLeeren();
    s->KatavoSuchbegriff->setFocus();
    QTest::keyClicks(s->KatavoSuchbegriff, "12/3");
    QTest::keyClick(s->KatavoSuchbegriff, Qt::Key_Return);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Katavo: Fehler Suchbegriff!"));
    EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("Fehler: [Statusleiste]\n! Bitte Daten bereinigen!   "));
    EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
    EXPECT_FALSE(f->GridKatavo->Gesperrt());
    EXPECT_EQ(BildschirmMauszeigerCode(), 0);
    EXPECT_EQ(f->GridKatavo->AnzahlAusgewählt(), 2);
}

// A click on a row's number selects that row as a click on one of its cells does: alone, or
// added with Ctrl; the status panel counts them; the right button takes a selected row out.
TEST_F(Hauptfenster, KlickAufDieZeilennummerWähltDieZeile)
{
    auto f = MitZeilen();
    DataGrid& g = *f->GridKatavo;
    QWidget* nummern = g.verticalHeader()->viewport();
    Klick(nummern, Zeilennummer(g, 2));
    EXPECT_EQ(Gewählt(g), (std::vector<int>{2}));
    EXPECT_EQ(g.AktuelleZeile(), 2);
    EXPECT_EQ(f->Panel(2), QStringLiteral("1 Zeile(n) selektiert  "));
    Klick(nummern, Zeilennummer(g, 3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Gewählt(g), (std::vector<int>{2, 3}));
    EXPECT_EQ(f->Panel(2), QStringLiteral("2 Zeile(n) selektiert  "));
    Klick(nummern, Zeilennummer(g, 1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Gewählt(g), (std::vector<int>{1, 2, 3}));
    Klick(nummern, Zeilennummer(g, 1));
    EXPECT_EQ(Gewählt(g), (std::vector<int>{1}));
    Klick(nummern, Zeilennummer(g, 1), Qt::RightButton);
    EXPECT_TRUE(Gewählt(g).empty());
    // A cell of the same row does the same.
    const QRect name = g.visualRect(g.model()->index(2, g.SpaltenNummer("Name") - 1));
    ASSERT_FALSE(name.isEmpty());
    Klick(g.viewport(), name.center());
    EXPECT_EQ(Gewählt(g), (std::vector<int>{3}));
}

// The program ends with a shown main window whose grid is locked or not yet redrawn: a load
// locked it and an error ended the run, or the user closed the program meanwhile. The
// window goes without a crash and leaves nothing behind that comes later.
TEST_F(Hauptfenster, DasFensterGehtMitGesperrtemGrid)
{
    const struct
    {
        const char* fall;
        std::function<void(DataGrid&)> vorher;
    } fälle[] = {
        {"ein Laden hat das Grid gesperrt", [](DataGrid& g) {
             GridSpaltenAnlegen(g, DateiTypWLDGE);
             g.SetzeZelle(g.ZeileHinzufügen(), "Flurstück", "00012/003");
         }},
        {"gesperrt und ohne Spalten", [](DataGrid& g) { g.SetzeSperre(true); g.AllesLeeren(); }},
        {"neue Spalten noch nicht gezeigt", [](DataGrid& g) { g.SpalteHinzufügen("a", "a", 900); g.SpalteHinzufügen("b", "b", 900); }},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.fall);
        auto f = Starten();
        DataGrid& g = *f->GridKatavo;
        ASSERT_TRUE(f->isVisible());
        ASSERT_TRUE(g.FilterZeileSichtbar());
        ASSERT_FALSE(g.Gesperrt());
        fall.vorher(g);
        f.reset();
        QApplication::processEvents();
    }
}

}  // namespace

// Views whose names no list would show as themselves (a terminal's controls, the escape's
// "&", a backslash), read anew from their file: the view box's list draws them through the
// escape, one line high as a plain name, and the view the user steps to there shows its own
// columns.
TEST_F(Hauptfenster, SpaltenansichtenZeigenIhreNamenEscapt)
{
    auto f = MitZeilen();
    {
        QFile d(p.pfad + QStringLiteral("/config/ALB_DatenbankSpalten.dat"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write("S\x1b]0;t\x07" "a=Flur;Name\r\na&b\\c=Name\r\nBasis=Flur\r\n");
    }
    auto* neu = f->findChild<QPushButton*>(QStringLiteral("ALBDatenSpalteNeu"));
    ASSERT_NE(neu, nullptr);
    QTest::mouseClick(neu, Qt::LeftButton);   // the views read anew
    QComboBox* box = f->ComboSpaltenansicht;
    ASSERT_EQ(box->count(), 3);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(box->view()->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const struct {
        QString gezeigt;
        QStringList sichtbar;
    } fälle[] = {
        {QStringLiteral("S&#x1B;]0;t&#x7;a"), {QStringLiteral("Flur"), QStringLiteral("Name")}},
        {QStringLiteral("a&amp;b\\c"), {QStringLiteral("Name")}},
    };
    const DataGrid& g = *f->GridKatavo;
    const int höhe = box->view()->sizeHintForIndex(box->model()->index(2, 0)).height();
    box->setCurrentIndex(2);
    box->setFocus();
    for (int i = 1; i >= 0; --i) {
        QTest::keyClick(box, Qt::Key_Up);   // the user steps to the view above
        ASSERT_EQ(box->currentIndex(), i);
        const QModelIndex eintrag = box->model()->index(i, 0);
        EXPECT_EQ(delegat->Gezeigt(eintrag), fälle[i].gezeigt);
        EXPECT_EQ(box->view()->sizeHintForIndex(eintrag).height(), höhe);
        QStringList sichtbar;
        for (const char* k : {"Flur", "Name"})
            if (g.SpalteSichtbar(g.SpaltenNummer(QString::fromUtf8(k))))
                sichtbar << QString::fromUtf8(k);
        EXPECT_EQ(sichtbar, fälle[i].sichtbar) << qPrintable(fälle[i].gezeigt);
    }
}

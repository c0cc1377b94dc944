// The grid tools reached through the main window: registered at start-up, enabled, and
// working on the window's grid, status bar and clipboard.
#include "common/atomar.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "common/zitat.h"
#include "fensterhilfe.h"
#include "gridhilfe.h"
#include "gridtools/speichernunter.h"
#include "gridtools/zwischenablage.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "gridtools/hauptfenster.h"
#include "mainwindow/start.h"
#include "mainwindow/werkzeuge.h"
#include "support/echte_fragen.h"
#include "support/gebietsschema.h"
#include "support/kindprozess.h"
#include "support/kastenblick.h"
#include "support/langerpfad.h"
#include "support/pfade.h"
#include "support/rohnamen.h"
#include "support/testordner.h"
#include "support/umbenennwache.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

class Fenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HauptfensterAnbindungen() = {};
        GridWerkzeugeAnbinden();
        f = std::make_unique<FormDatenbank>();
        // A command's passing text in panel 2, which the tests read, gives way to the data
        // file seconds later; a busy machine may hold any of the command's yields that long.
        statusHalt.emplace(f->TimerStatus);
        f->öffnen = [this](const QString& p) { geöffnet << p; };
        QString fehler;
        ASSERT_TRUE(f->GridKatavo->DateiLaden(Testdaten("/gridtools/eigentuemer_nas.fil"), &fehler));
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        // a save dialog opens in the folder the last one chose, whichever test chose it
        DialogOrdner.clear();
    }
    void TearDown() override
    {
        statusHalt.reset();
        f.reset();
        HauptfensterAnbindungen() = {};
        ProgrammOrdner.clear();
    }
    std::unique_ptr<FormDatenbank> f;
    std::optional<QSignalBlocker> statusHalt;
    QStringList geöffnet;
};

TEST_F(Fenster, BefehleSindFreiUndArbeitenAufDemGrid)
{
    for (const char* k : {"btnDbFlurstückMarkieren", "btnDbMarkierungAlle", "btnDbMarkerErzeugen", "btnDbMarkierungErzeugen",
                          "btnDbMarkierungSpeichern", "btnDbMarkierungLaden", "btnDbMarkierungLöschen"})
        EXPECT_TRUE(f->Coolbar2->Eintrag(U("btnMarkierung"), U(k))->isEnabled()) << k;
    EXPECT_TRUE(f->Coolbar2->Knopf(U("btnDbSpeichernUnter"))->isEnabled());
    EXPECT_TRUE(f->Coolbar2->Knopf(U("btnDrucken"))->isEnabled());
    for (QPushButton* k : f->sevFrameZwischenablage->findChildren<QPushButton*>())
        EXPECT_FALSE(k->property("nichtVerfügbar").toBool()) << k->objectName().toStdString();
    EXPECT_TRUE(f->sevFrameZwischenablage->findChild<QCheckBox*>(U("ZwischenablageNA"))->isChecked());

    // The marking menu by its key.
    f->Coolbar2_ButtonMenuClick(f->Coolbar2->KnopfIndex(U("btnMarkierung")), U("btnDbMarkierungAlle"));
    EXPECT_EQ(f->GridKatavo->AnzahlAusgewählt(), 20);

    // The clipboard panel: the KafPlot records of the selection, without land-use lines.
    f->GridKatavo->AuswahlAufheben();
    f->GridKatavo->SetzeAusgewählt(4, true);
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("Zwischenablage"))->click();
    EXPECT_EQ(ZwischenablageText, KafPlotZeile(*f->GridKatavo, 4));
    f->sevFrameZwischenablage->findChild<QCheckBox*>(U("ZwischenablageNA"))->setChecked(false);
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("Zwischenablage"))->click();
    EXPECT_TRUE(ZwischenablageText.endsWith(U("C N=Wohnbauflaeche=640\r\n")));
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("ZwischenablageEigentümerGRBL"))->click();
    EXPECT_EQ(ZwischenablageText.toStdString(), "Koch, Eva\r\ngeb. Beispiel\r\nGrbl.101");
}

TEST_F(Fenster, BerichtUndNutzungsnamenAusDemProgrammordner)
{
    Testordner dir;
    ProgrammOrdner = dir.path();
    f->Coolbar2_ButtonClick(U("btnDrucken"));
    ASSERT_EQ(geöffnet, QStringList{dir.path() + U("/report/report.htm")});
    EXPECT_TRUE(Bytes(geöffnet.first()).contains("<title>DataGrid Report</title>"));

    // Without a catalogue nothing changes; with the shipped one the column is named.
    f->NaAnpassung2019();
    EXPECT_EQ(f->GridKatavo->Zelle(1, U("NA-2019")), U("alt"));
    ProgrammOrdner = Binordner();
    f->NaAnpassung2019();
    EXPECT_EQ(f->GridKatavo->Zelle(1, U("NA-2019")), U("Ackerland (Landwirtschaft)=1200.50; Wald allgemein (Wald)=300.00"));
    EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
}

// The status bar's panels, which the start sequence lays out (a step of the window's private
// start interface, reached as the sequence reaches it).
void StatusleisteAnlegen(FormDatenbank& f) { ((StartFenster*)&f)->Statusleiste(); }

}  // namespace

// The marking menu's entries in their order with their captions, and the clipboard buttons
// with their captions and tool tips.
TEST_F(Fenster, MenüeinträgeUndKnöpfeMitIhrenTexten)
{
    const char* menü[][2] = {{"btnDbEigentümerGGStempel", "Eigentümer GG-Stempel"},
                             {"btnDbFlurstückMarkieren", "1. Eigentümer markieren"},
                             {"btnDbMarkierungAlle", "alle Zeilen markieren"},
                             {"btnDbMarkerErzeugen", "Marker aus Markierung erzeugen"},
                             {"btnDbMarkierungErzeugen", "Markierung aus Marker erzeugen"},
                             {"btnDbMarkierungSpeichern", "Markierung/Marker speichern"},
                             {"btnDbMarkierungLaden", "Markierung/Marker laden"},
                             {"btnDbMarkierungLöschen", "Markierung/Marker löschen"}};
    QStringList einträge;
    for (QAction* a : f->Coolbar2->Menü(U("btnMarkierung"))->actions())
        if (!a->isSeparator())
            einträge << a->objectName() + U("=") + a->text();
    QStringList erwartet;
    for (const auto& m : menü)
        erwartet << U(m[0]) + U("=") + U(m[1]);
    EXPECT_EQ(einträge, erwartet);

    const char* knöpfe[][3] = {{"ZwischenablageEigentümer", "Name, sonstiges, Straße, Ort", ""},
                               {"ZwischenablageEigentümerGN", "Name für GN", "Eigentümer für Grenzniederschrift"},
                               {"ZwischenablageEigentümerGRBL", "Name, Grbl.", "Name, Grundbuchblattnummer"},
                               {"ZwischenablageGeoBüro", "Geobüro", "Adressdaten für neue Adresse in Geobüro"}};
    for (const auto& k : knöpfe) {
        QPushButton* b = f->sevFrameZwischenablage->findChild<QPushButton*>(U(k[0]));
        ASSERT_TRUE(b) << k[0];
        EXPECT_EQ(b->text(), U(k[1])) << k[0];
        EXPECT_EQ(b->toolTip(), U(k[2])) << k[0];
    }
}

// Each clipboard button, clicked, puts its own text on the clipboard: rows 2 and 4 selected
// (Weber, Karl on sheet 100 of parcel 231/1; Koch, Eva, geb. Beispiel, on sheet 101 of 232).
TEST_F(Fenster, JederZwischenablageknopfMitSeinemText)
{
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->GridKatavo->AuswahlAufheben();
    f->GridKatavo->SetzeAusgewählt(4, true);
    f->GridKatavo->SetzeAusgewählt(2, true);
    struct Fall { const char* knopf; const char* text; };
    const Fall fälle[] = {
        {"Zwischenablage", "C!Flst: 121955-007-    231/1/000.0.01 F=1000 L=Am_Feld_1\r\n"
                           "C!Flst: 121955-007-      232/000.1.02 F=1037 S=00801 L=Am_Feld_2\r\n"},
        {"ZwischenablageEigentümer", "Koch, Eva\r\ngeb. Beispiel\r\nHauptstraße 11\r\n12341 Musterdorf\r\n"},
        {"ZwischenablageEigentümerGN", "Weber, Karl\r\nKoch, Eva geb. Beispiel"},
        {"ZwischenablageEigentümerGRBL", "Weber, Karl\r\nGrbl.100\r\nKoch, Eva\r\ngeb. Beispiel\r\nGrbl.101"},
        {"ZwischenablageGeoBüro", "Eva Koch\r\nHauptstraße 11\r\n12341 Musterdorf\r\n"},
    };
    for (const Fall& k : fälle) {
        ZwischenablageText = U("alt");
        QPushButton* knopf = f->sevFrameZwischenablage->findChild<QPushButton*>(U(k.knopf));
        ASSERT_TRUE(knopf) << k.knopf;
        Klicken(knopf);
        EXPECT_EQ(ZwischenablageText.toStdString(), k.text) << k.knopf;
    }
    EXPECT_TRUE(Dienst().einträge.empty());
    // Unticked "ohne Nutzungsart": each parcel line is followed by its land-use line.
    QCheckBox* ohneNA = f->sevFrameZwischenablage->findChild<QCheckBox*>(U("ZwischenablageNA"));
    Klicken(ohneNA, QPoint(8, ohneNA->height() / 2));   // on the box itself
    ASSERT_FALSE(ohneNA->isChecked());
    Klicken(f->sevFrameZwischenablage->findChild<QPushButton*>(U("Zwischenablage")));
    EXPECT_EQ(ZwischenablageText.toStdString(),
              "C!Flst: 121955-007-    231/1/000.0.01 F=1000 L=Am_Feld_1\r\nC N=Landwirtschaft=1200.5;Wald=300\r\n"
              "C!Flst: 121955-007-      232/000.1.02 F=1037 S=00801 L=Am_Feld_2\r\nC N=Wohnbauflaeche=640\r\n");
}

// Each entry of the marking menu, chosen with the mouse, with its own status text and the
// marks it leaves. The fixture's 20 rows hold eight parcels; their first owners stand in
// the rows 1, 4, 6, 10, 11, 14, 16 and 20.
TEST_F(Fenster, JederMarkierungsbefehlMitSeinemText)
{
    Testordner dir;
    ImportDatei = dir.filePath(U("flur7.wldge"));
    StatusleisteAnlegen(*f);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    DataGrid& g = *f->GridKatavo;
    const std::set<int> erste = {1, 4, 6, 10, 11, 14, 16, 20};
    auto ausgewählt = [&] {
        std::set<int> s;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
            if (g.Ausgewählt(r))
                s.insert(r);
        return s;
    };
    auto markiert = [&] {
        std::set<int> s;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
            if (g.Zelle(r, U("checkdruck")) == U("True"))
                s.insert(r);
        return s;
    };
    std::set<int> alle;
    for (int r = 1; r <= 20; ++r)
        alle.insert(r);

    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbFlurstückMarkieren");
    EXPECT_EQ(f->Panel(2), U("8 Markierungen erzeugt  "));
    EXPECT_EQ(ausgewählt(), erste);
    EXPECT_EQ(markiert(), erste);

    g.SetzeAusgewählt(2, true);
    std::set<int> neun = erste;
    neun.insert(2);
    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkerErzeugen");
    EXPECT_EQ(f->Panel(2), U("alle Marker erzeugt  "));
    EXPECT_EQ(markiert(), neun);

    g.AuswahlAufheben();
    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungErzeugen");
    EXPECT_EQ(f->Panel(2), U("alle Markierungen erzeugt  "));
    EXPECT_EQ(ausgewählt(), neun);

    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungSpeichern");
    EXPECT_EQ(Dienst().LetzterText(), U("Markierte Daten wurden unter: ") + PfadText(ImportDatei) + U(".lst abgespeichert!   "));
    EXPECT_EQ(Bytes(ImportDatei + U(".lst")).toStdString(),
              "12195500700231000100\r\n12195500700231000100\r\n12195500700232000000\r\n12195501200015000300\r\n"
              "12195600100001000000\r\n12195600100002000000\r\n12195600200088001200\r\n12195700300410000000\r\n"
              "12195700300411000200\r\n");

    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungAlle");
    EXPECT_EQ(f->Panel(2), U("alle Zeilen markiert  "));
    EXPECT_EQ(ausgewählt(), alle);
    EXPECT_EQ(markiert(), alle);

    {
        // Return on the real question keeps every mark and marker: its default is "Nein".
        EchteFragen echt;
        MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungLöschen");
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text, U("Es werden alle Markierungen und Marker gelöscht! Weiter?   "));
        EXPECT_EQ(echt.boxen[0].standard, U("Nein"));
        EXPECT_EQ(echt.boxen[0].geklickt, U("Nein"));
        EXPECT_EQ(ausgewählt(), alle);
        EXPECT_EQ(markiert(), alle);
    }
    Dienst().antworten = {Antwort::Nein};
    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungLöschen");
    EXPECT_EQ(Dienst().LetzterText(), U("Es werden alle Markierungen und Marker gelöscht! Weiter?   "));
    EXPECT_EQ(markiert(), alle);
    Dienst().antworten = {Antwort::Ja};
    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungLöschen");
    EXPECT_EQ(f->Panel(2), U("alle Markierungen gelöscht  "));
    EXPECT_TRUE(ausgewählt().empty());
    EXPECT_TRUE(markiert().empty());

    // A list of two parcels in two written forms and one parcel the grid does not hold.
    const QString liste = dir.filePath(U("suche.lst"));
    Anlegen(liste, "121955 7 232/0\r\n12-1956-001-2/0\r\n121999 1 1/1\r\n");
    Dienst().einträge.clear();
    Dienst().texte = {liste};
    MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungLaden");
    // The found rows are sorted together: parcel 232 (rows 4 and 5) and parcel 2 of Flur 1
    // (rows 11 to 13).
    QStringList gefunden;
    for (int r : ausgewählt())
        gefunden << g.Zelle(r, U("Flurstückskennzeichen"));
    gefunden.sort();
    EXPECT_EQ(gefunden, QStringList({U("12195500700232000000"), U("12195500700232000000"), U("12195600100002000000"),
                                     U("12195600100002000000"), U("12195600100002000000")}));
    EXPECT_EQ(markiert().size(), 5u);
    EXPECT_EQ(Dienst().LetzterText(), U("5 Zeilen selektiert\n1 von 3 Flurstücken nicht gefunden \nFehler siehe in ") + liste +
                                          U(".err   "));
    ImportDatei.clear();
}

// "Markierung/Marker speichern" answers with its box while the wait frame stands behind it:
// the frame shows its whole text, inside the window, and its bar runs.
TEST_F(Fenster, WarterahmenHinterDerMarkierungsmeldungGanzLesbar)
{
    Testordner dir;
    ImportDatei = dir.filePath(U("flur7.wldge"));
    StatusleisteAnlegen(*f);
    f->resize(900, 600);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    struct Blick
    {
        bool gesehen = false, sichtbar = false;
        QString text;
        QRect rahmen, label, eltern;
        int nötig = 0, minimum = -1, maximum = -1;
        bool balkenSichtbar = false;
    } blick;
    struct Beobachter : QObject
    {
        FormDatenbank* f;
        Blick* b;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<QMessageBox*>(o) && !b->gesehen) {
                b->gesehen = true;
                b->sichtbar = f->xpFrameBitteWarten->isVisible();
                b->text = f->LabelBitteWarten->text();
                b->rahmen = f->xpFrameBitteWarten->geometry();
                b->label = f->LabelBitteWarten->geometry();
                b->eltern = f->xpFrameBitteWarten->parentWidget()->rect();
                b->nötig = f->LabelBitteWarten->fontMetrics().horizontalAdvance(b->text);
                b->minimum = f->sevWaitBar1->minimum();
                b->maximum = f->sevWaitBar1->maximum();
                b->balkenSichtbar = f->sevWaitBar1->isVisible();
            }
            return false;
        }
    } beobachter;
    beobachter.f = f.get();
    beobachter.b = &blick;
    qApp->installEventFilter(&beobachter);
    f->GridKatavo->SetzeAusgewählt(3, true);
    {
        EchteFragen echt;
        MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungSpeichern");
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_TRUE(echt.boxen[0].text.startsWith(U("Markierte Daten wurden unter: "))) << echt.boxen[0].text.toStdString();
    }
    qApp->removeEventFilter(&beobachter);
    ASSERT_TRUE(blick.gesehen);
    EXPECT_TRUE(blick.sichtbar);
    EXPECT_EQ(blick.text, U("Bitte haben Sie einen Augenblick Geduld..."));
    EXPECT_GE(blick.label.width(), blick.nötig);
    EXPECT_TRUE(QRect(QPoint(0, 0), blick.rahmen.size()).contains(blick.label)) << blick.label.width();
    EXPECT_TRUE(blick.eltern.contains(blick.rahmen));
    // A running bar: no range, so that it moves while the frame stands.
    EXPECT_TRUE(blick.balkenSichtbar);
    EXPECT_EQ(blick.minimum, 0);
    EXPECT_EQ(blick.maximum, 0);
    EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
    ImportDatei.clear();
}

// The grid read from a file whose name is no UTF-8 text ("M\xfcller.fil", a Latin-1 "ü"),
// through the descriptor the start holds: "Markierung/Marker speichern", chosen with the
// mouse, says what the question before the loading said (the name and how to rename it) in
// one box, writes nothing, and the marks stay.
TEST_F(Fenster, MarkierungenEinerDateiOhneTextnamenSagenDenGrund)
{
    Testordner dir;
    RohnamenWeg weg(dir.path());
    QString grund;
    const QString gehalten =
        RohAnlegenUndHalten(dir.path(), kLatin1Müller + ".fil", Bytes(Testdaten("/gridtools/eigentuemer_nas.fil")), &grund);
    ASSERT_FALSE(gehalten.isEmpty()) << grund.toStdString();
    QString fehler;
    ASSERT_TRUE(f->GridKatavo->DateiLaden(gehalten, &fehler)) << fehler.toStdString();
    ImportDatei = gehalten;
    const auto zurück = qScopeGuard([] { ImportDatei.clear(); });
    f->GridKatavo->SetzeAusgewählt(3, true);
    {
        EchteFragen echt;
        MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungSpeichern");
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text,
                  U("Fehler: [Der Name der Eingabedatei \"") + PfadText(dir.path()) +
                      U("/M\\xFCller.fil\" ist kein UTF-8-Text; die Liste der Markierungen, die nach ihr benannt wird, kann "
                        "neben ihr nicht angelegt werden.] Bitte benennen Sie die Datei um, etwa in \"Müller.fil\". Die "
                        "Markierungen wurden nicht gespeichert!   "));
    }
    EXPECT_EQ(NamenImOrdner(dir.path()), std::vector<QByteArray>{kLatin1Müller + ".fil"});
    EXPECT_TRUE(f->GridKatavo->Ausgewählt(3));
    EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
}

// A data file whose path has 1,020 characters, its folders' "&" shown as five each: the box
// after "Markierung/Marker speichern" and the question before a file is replaced name the file
// they are about at the end of their text and in the box's lines, whatever of the folders is
// cut in the middle.
TEST_F(Fenster, EinLangerPfadNenntSeineDateiInDenKästen)
{
    Testordner dir;
    const QString ordner = LangerOrdner(dir.path(), 1020, U("Flurkarte.xml"));
    ImportDatei = ordner + U("/Flurkarte.xml");
    ASSERT_EQ(ImportDatei.size(), 1020);
    const auto zurück = qScopeGuard([] { ImportDatei.clear(); });
    StatusleisteAnlegen(*f);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // What the user saw of each box, and what he read in it.
    const auto gesehen = [](EchteFragen& echt, std::vector<Kastenblick>& boxen) {
        echt.beimZeigen = [&boxen](const EchteFragen::Box&) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                boxen.push_back(KastenAnsehen(box));
        };
    };
    const struct
    {
        const char* was;
        std::function<void(EchteFragen&)> befehl;
        QString ende;
    } fälle[] = {
        {"Markierungen speichern",
         [this](EchteFragen&) {
             f->GridKatavo->SetzeAusgewählt(3, true);
             MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbMarkierungSpeichern");
         },
         U("/Flurkarte.xml.lst abgespeichert!   ")},
        {"Ersetzen",
         [this, ordner](EchteFragen& echt) {
             echt.Eingaben().texte = {ordner + U("/Flurkarte.txt")};
             echt.Eingaben().filterIndizes = {int(SpeichernArt::Tab)};
             echt.klicks = {U("Nein")};
             Klicken(f->Coolbar2->KnopfWidget(U("btnDbSpeichernUnter")));
         },
         U("/Flurkarte.txt ersetzen?   ")},
    };
    Anlegen(ordner + U("/Flurkarte.txt"), "meine Liste");
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.was);
        std::vector<Kastenblick> boxen;
        std::vector<EchteFragen::Box> antworten;
        {
            EchteFragen echt;
            gesehen(echt, boxen);
            fall.befehl(echt);
            antworten = echt.boxen;
        }
        ASSERT_EQ(antworten.size(), 1u);
        ASSERT_EQ(boxen.size(), 1u);
        // the box's lines end with the file; its details, where the box cut its lines, hold the
        // whole text, which ends with the file too
        EXPECT_TRUE(boxen[0].Zusammen().trimmed().endsWith(fall.ende.trimmed())) << boxen[0].Zusammen().toStdString();
        EXPECT_TRUE(boxen[0].außerhalb.isEmpty()) << boxen[0].außerhalb.join(U("|")).toStdString();
        const QString ganz = boxen[0].details.isEmpty() ? antworten[0].text : boxen[0].details;
        EXPECT_TRUE(ganz.endsWith(fall.ende)) << ganz.toStdString();
        EXPECT_EQ(ganz.count(U(" Zeichen, in der Mitte gekürzt) …")), 1) << ganz.toStdString();
    }
    EXPECT_TRUE(QFile::exists(ImportDatei + U(".lst")));
    EXPECT_EQ(Bytes(ordner + U("/Flurkarte.txt")), QByteArray("meine Liste"));
}

// The save button, clicked with the Excel kind while the process has the user's German
// locale (the separator check switched off): the library prints the page margins with the
// C library, and the workbook must hold them with "." and as numbers, byte for byte as under
// the C locale.
TEST_F(Fenster, SpeichernAlsExcelUnterDeutschemGebietsschemaGleichWieUnterC)
{
    Testordner dir;
    StatusleisteAnlegen(*f);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->GridKatavo->AuswahlAufheben();
    std::map<std::string, QString> gelesen;
    for (const char* ort : {"C", DeutschesGebietsschema}) {
        SCOPED_TRACE(ort);
        const QString name = dir.filePath(QString::fromLatin1(ort));
        {
            const ProzessGebietsschema gebiet(ort);
            ASSERT_TRUE(gebiet.Gesetzt());
            Dienst().einträge.clear();
            Dienst().texte = {name + U(".xlsx")};
            Dienst().filterIndizes = {int(SpeichernArt::Excel)};
            Dienst().antworten = {Antwort::Ja};
            Klicken(f->Coolbar2->KnopfWidget(U("btnDbSpeichernUnter")));
        }
        ASSERT_EQ(f->Panel(2), U("Datei ") + PfadText(name) + U(".xlsx erzeugt   "));
        gelesen[ort] = MappeGelesen(name + U(".xlsx"));
    }
    const QString& de = gelesen[DeutschesGebietsschema];
    EXPECT_EQ(de, gelesen["C"]);
    for (const char* zeile : {"rand left float 0.7\n", "rand right float 0.7\n", "rand bottom float 0.75\n",
                              "rand footer float 0.3\n", "zelle A1 str 'checkdruck'\n"})
        EXPECT_TRUE(de.contains(QString::fromUtf8(zeile))) << zeile << de.toStdString();
    EXPECT_TRUE(de.contains(U("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                              "footer=\"0.3\"/>")))
        << de.toStdString();
}

// A run of another process that places two held outputs, flur.xlsx and then liste.txt, in
// the folder it is given, with its lock in the working folder it is given; the test kills it
// between the two.
TEST(FensterKind, DISABLED_ZweiAusgabenEinsetzen)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    tempArbeitsverzeichnis = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ASSERT_FALSE(o.isEmpty() || tempArbeitsverzeichnis.isEmpty());
    Prozesssperre sperre;
    ASSERT_TRUE(sperre.Nehmen(tempArbeitsverzeichnis));
    ZurückgehalteneAusgaben gehalten;
    for (const char* name : {"flur.xlsx", "liste.txt"}) {
        auto f = std::make_unique<AtomarDatei>(o + U(name));
        ASSERT_TRUE(f->open(QIODevice::WriteOnly));
        f->write("Ausgabe des Laufs");
        ASSERT_TRUE(f->Fertigstellen());
        gehalten.Halten(std::move(f));
    }
    gehalten.Einsetzen();
}

// A run was killed after it placed flur.xlsx, and the user then wrote a workbook of their own
// there. The Excel export clicked in the main window to that name asks to replace it; the
// take-back of the killed run, which comes first, says that the file stays the user's and lies
// also under flur.xlsx.gerettet, and the export, before it puts its workbook there, says so
// again: the user's workbook and the export both stand.
TEST_F(Fenster, ExcelExportÜberDieDateiDieDerNutzerNachEinemAbbruchSchrieb)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    Testordner dir, arbeit;
    const QString o = dir.path() + U("/"), ziel = o + U("flur.xlsx");
    const auto zurück = qScopeGuard([vorher = tempArbeitsverzeichnis] { tempArbeitsverzeichnis = vorher; });
    tempArbeitsverzeichnis = arbeit.path() + U("/");
    {
        Umbenennwache wache("liste.txt");
        ASSERT_EQ(TestImNeuenProzess(U("FensterKind.DISABLED_ZweiAusgabenEinsetzen"),
                                     {U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + tempArbeitsverzeichnis}, 60,
                                     wache.Filter()),
                  99);
        ASSERT_TRUE(wache.Getötet());
    }
    ASSERT_EQ(Bytes(ziel), QByteArray("Ausgabe des Laufs"));
    Anlegen(ziel, "meine Mappe");

    StatusleisteAnlegen(*f);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->GridKatavo->AuswahlAufheben();
    Dienst().texte = {ziel};
    Dienst().filterIndizes = {int(SpeichernArt::Excel)};
    Dienst().antworten = {Antwort::Ja, Antwort::Ja};
    Klicken(f->Coolbar2->KnopfWidget(U("btnDbSpeichernUnter")));
    ASSERT_EQ(f->Panel(2), U("Datei ") + PfadText(o) + U("flur.xlsx erzeugt   "));
    QStringList gesehen;
    for (const auto& e : Dienst().einträge)
        gesehen << e.art + U(" ") + e.titel + U(": ") + e.text;
    const QString z = PfadText(ziel);
    EXPECT_EQ(gesehen.join(U("\n|\n")).toStdString(),
              QStringList({U("DateiSpeichern ALB-Daten speichern unter: "),
                           U("Meldung Datei schon vorhanden!: Datei ") + z + U(" ersetzen?   "),
                           U("Meldung Katavo: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "),
                           U("Meldung Katavo: Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + z +
                               U(" bleibt Ihre Datei; vor dem Lauf stand dort keine Datei; Ihre Datei liegt jetzt auch unter ") +
                               z + U(".gerettet, wo ein späterer Lauf sie nicht ersetzt") +
                               U("\n\nEin abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") +
                               PfadText(o + U("liste.txt")) + U("   "),
                           U("Meldung Katavo: Ihre Datei an ") + z + U(", die der Start dort ließ, liegt jetzt auch unter ") +
                               z + U(".gerettet: dieser Lauf setzt seine Ausgabe an ihren Namen.   ")})
                  .join(U("\n|\n"))
                  .toStdString());
    EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("meine Mappe"));
    EXPECT_TRUE(MappeGelesen(ziel).contains(U("zelle A1 str 'checkdruck'\n"))) << MappeGelesen(ziel).toStdString();
    EXPECT_EQ(QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{U("flur.xlsx"), U("flur.xlsx.gerettet")}));
}

// The save button of the tools toolbar, clicked: the TAB kind writes the visible columns. The
// status bar names the file through the escape: its name's terminal controls, line feed and
// right-to-left override each by its reference, on one line.
TEST_F(Fenster, SpeichernknopfSchreibtDieGewählteArt)
{
    Testordner dir;
    StatusleisteAnlegen(*f);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->GridKatavo->AuswahlAufheben();
    const QString stamm = QString::fromUtf16(u"fl\x1b]0;t\x07\n\x202eur");
    Dienst().texte = {dir.filePath(stamm + U(".csv"))};
    Dienst().filterIndizes = {int(SpeichernArt::Tab)};
    Dienst().antworten = {Antwort::Ja};
    Klicken(f->Coolbar2->KnopfWidget(U("btnDbSpeichernUnter")));
    EXPECT_EQ(f->Panel(2), U("Datei ") + PfadText(dir.path()) + U("/fl&#x1B;]0;t&#x7;&#xA;&#x202E;ur.txt erzeugt   "));
    const QByteArray text = Bytes(dir.filePath(stamm + U(".txt")));
    EXPECT_TRUE(text.startsWith("checkdruck\t")) << text.left(60).constData();
    EXPECT_TRUE(text.endsWith("\r\nFalse\t\t12195700300411000200\tGem1957\t121957\t3\t411/2\t7\t8\t1259\t807\tAm Feld 8\t"
                              "Wohnbauflaeche=640\t107\t1\t1/1\t0001\tKoch, Eva\tgeb. Beispiel\tHauptstra\xDF" "e 71\t"
                              "12347 Musterdorf\tWohnbauflaeche\talt\r\n")) << text.right(300).constData();   // the last row
    QStringList fragen;
    for (const auto& e : Dienst().einträge)
        fragen << e.titel + U(": ") + e.text;
    EXPECT_TRUE(fragen.contains(U("Export-Spaltentrenner: TAB: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   ")))
        << fragen.join(U("\n")).toStdString();
}

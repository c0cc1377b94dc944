#include "common/zitat.h"
#include "hauptfenster_hilfe.h"

#include "common/atomar.h"
#include "common/atomar/rueckweg.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "common/zahlenformat.h"
#include "database/nasdb.h"
#include "mainwindow/beenden.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/start.h"
#include "nasimport/nasstatus.h"
#include "support/fremder_weg.h"
#include "support/frist.h"
#include "support/namenstausch.h"
#include "support/programmlauf.h"
#include "support/schreiberkind.h"
#include "support/sperrhilfe.h"
#include "support/systemaufruffilter.h"
#include "support/testordner.h"
#include "support/wachstum.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records the window's steps in the order the sequence calls them.
struct AufzeichnendesFenster : StartFenster
{
    QStringList schritte;
    QStringList ansichten;
    QString titel;
    WfsZugangDaten wfs;
    void FensterTitel(const QString& t) override { titel = t, schritte << "Titel"; }
    void ZwischenablageZeigen() override { schritte << "Zwischenablage"; }
    void MenüFarben() override { schritte << "Menüfarben"; }
    void Statusleiste() override { schritte << "Statusleiste"; }
    void Spaltenansichten(const QStringList& n) override { ansichten = n, schritte << "Spaltenansichten"; }
    void HilfsGrids() override { schritte << "HilfsGrids"; }
    void WfsZugang(const WfsZugangDaten& d) override { wfs = d, schritte << "WfsZugang"; }
    void GridsEinrichten() override { schritte << "Grids"; }
    void Befehlszeile(const Befehlszeilenergebnis&) override { schritte << "Befehlszeile"; }
    void Abschluss() override { schritte << "Abschluss"; }
};

class Start : public ::testing::Test
{
protected:
    // Each start begins as the program's does: no work file of an earlier window is named
    // yet (a test run before may have left the NAS window's names behind).
    void SetUp() override
    {
        SchalterZurücksetzen();
        ALKISDatenbankDatei.clear();
        ALKISCsvDatei.clear();
        KachelDatenbankDatei.clear();
    }
    void TearDown() override { SchalterZurücksetzen(); }
};

TEST_F(Start, ReihenfolgeUndZustandNachNormalemStart)
{
    Programmordner p;
    AufzeichnendesFenster f;
    SetBeep(1);
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    ASSERT_TRUE(r.ok) << Texte().join("|").toStdString();
    EXPECT_EQ(BeepEin(), 0);   // the start turns the warning beep off
    EXPECT_EQ(f.schritte, QStringList({"Titel", "Zwischenablage", "Menüfarben", "Statusleiste", "Spaltenansichten",
                                       "HilfsGrids", "WfsZugang", "Grids", "Befehlszeile", "Abschluss"}));
    EXPECT_EQ(r.schritte, QStringList({"Programmordner", "Zahlenformat", "Arbeitsverzeichnis", "Aufräumen", "Fenster",
                                       "Spaltenansichten", "WFS-Zugang", "Nutzungszeile", "Grids", "Dienstliste",
                                       "Befehlszeile", "Abschluss"}));
    EXPECT_EQ(ProgrammOrdner, p.pfad);
    EXPECT_EQ(tempArbeitsverzeichnis, p.temp);
    EXPECT_TRUE(QFileInfo(p.temp).isDir());
    EXPECT_EQ(f.titel, QStringLiteral("Katavo V1.0 (1)"));   // the program's version 1.0, revision 1
    // "Ja" with a capital counts as off; an empty view setting gives the default.
    EXPECT_EQ(ProtokollMapAnfrage, 0);
    EXPECT_EQ(KatavoSpaltenanzeige, QStringLiteral("Kataster ALKIS"));
    EXPECT_TRUE(BeendenNachfrage);
    // The view file's last line has no line break: it is not offered; a blank line is.
    EXPECT_EQ(f.ansichten, QStringList({"Kataster", "Kataster ALKIS", "", "AL-amtl.Lageplan"}));
    EXPECT_EQ(SpaltenansichtAnzahl, 4);
    EXPECT_TRUE(Dienst().einträge.empty()) << Texte().join("|").toStdString();
}

TEST_F(Start, WorkDirWithoutSlashGetsOneAndCommandLineEndsBeforeLayout)
{
    Programmordner p(QString(), QDir::tempPath() + QStringLiteral("/katavo-test-ohne-strich-") +
                                    QString::number(QCoreApplication::applicationPid()));
    AufzeichnendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung({QStringLiteral("/map"), QStringLiteral("1;2")}), f);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(tempArbeitsverzeichnis.endsWith('/'));
    // Map-only mode: start-up ends after the command line, without the final layout.
    EXPECT_EQ(f.schritte.last(), QStringLiteral("Befehlszeile"));
    EXPECT_TRUE(NurMapModus);
    InstanzSperre().Freigeben();
    QDir(tempArbeitsverzeichnis).removeRecursively();
}

TEST_F(Start, AufräumenNurEigeneDateienUndNichtNebenAndererInstanz)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    for (const char* n : {"tmp_dao_Gaz.xml", "tmp_dao_GGVis.out", "_tmpDAOdbFile20240101120000.sqlite",
                          "_tmpDAOdbFile20240101120001.sqlite", "fremd.txt", "_tmp_anderes.dat"})
        DateiAnlegen(p.temp + QString::fromUtf8(n));

    // Another running instance holds its lock there: nothing is deleted.
    {
        QLockFile andere(p.temp + QStringLiteral("katavo-1.lock"));
        ASSERT_TRUE(andere.tryLock(0));
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
        EXPECT_TRUE(QFile::exists(p.temp + "tmp_dao_Gaz.xml"));
        EXPECT_TRUE(QFile::exists(p.temp + "_tmpDAOdbFile20240101120000.sqlite"));
        InstanzSperre().Freigeben();
    }
    // Alone: the program's own names and pattern go, other files stay.
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    const QStringList übrig = QDir(p.temp).entryList(QDir::Files);
    EXPECT_TRUE(übrig.contains("fremd.txt"));
    EXPECT_TRUE(übrig.contains("_tmp_anderes.dat"));
    EXPECT_FALSE(übrig.contains("tmp_dao_Gaz.xml"));
    EXPECT_FALSE(übrig.contains("tmp_dao_GGVis.out"));
    EXPECT_FALSE(übrig.contains("_tmpDAOdbFile20240101120000.sqlite"));
    EXPECT_FALSE(übrig.contains("_tmpDAOdbFile20240101120001.sqlite"));
    // This instance holds its own lock now.
    EXPECT_TRUE(übrig.contains(QStringLiteral("katavo-%1.lock").arg(QCoreApplication::applicationPid())));
}

// Kennungen of other instances, none of them a process of this computer: one runs (on
// another computer or in a container: its lock is held), one ended (its lock file is free),
// one cannot be judged (no lock file).
constexpr qint64 Läuft = 900001, Beendet = 900002, Unbekannt = 900003;

TEST_F(Start, ArbeitsdateienBeendeterProzesseWegAuchNebenAndererInstanz)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    FremdeSperre läuft(p.temp, Läuft, true), beendet(p.temp, Beendet, false);
    ASSERT_TRUE(läuft.Gehalten());
    const QString tot = QString::number(Beendet), lebt = QString::number(Läuft),
                  unbekannt = QString::number(Unbekannt), selbst = QString::number(QCoreApplication::applicationPid());
    auto gg = [](const QString& pid) { return QStringLiteral("_tmp_DAO_ALKISout_20240101120000123_") + pid + QStringLiteral(".sqlite"); };
    auto dxf = [](const QString& pid) { return QStringLiteral("tmp_dao_dxf_export_01012024120000_") + pid + QStringLiteral("_1f3a.sqlite"); };
    const QStringList weg = {gg(tot), gg(tot) + ".punkte", gg(tot) + "-journal", dxf(tot), dxf(tot) + "-wal"};
    const QStringList bleiben = {gg(lebt), gg(lebt) + ".punkte", dxf(lebt), gg(unbekannt), dxf(unbekannt),
                                 gg(selbst), dxf(selbst), "tmp_dao_dxf_export_spill_a1b2c3",
                                 "_tmp_DAO_ALKISout_" + tot + ".sqlite", dxf(tot) + ".bak"};
    for (const QString& n : weg + bleiben)
        DateiAnlegen(p.temp + n);

    // Another instance holds its lock there: the files of a process that ended go all the same.
    QLockFile andere(p.temp + QStringLiteral("katavo-1.lock"));
    ASSERT_TRUE(andere.tryLock(0));
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    const QStringList übrig = QDir(p.temp).entryList(QDir::Files);
    for (const QString& n : weg)
        EXPECT_FALSE(übrig.contains(n)) << n.toStdString();
    for (const QString& n : bleiben)
        EXPECT_TRUE(übrig.contains(n)) << n.toStdString();
    // The ended one's lock file went with its files; the running ones' stay.
    EXPECT_FALSE(übrig.contains("katavo-" + tot + ".lock"));
    EXPECT_TRUE(übrig.contains("katavo-" + lebt + ".lock"));
    EXPECT_TRUE(übrig.contains("katavo-1.lock"));
    EXPECT_TRUE(übrig.contains("katavo-" + selbst + ".lock"));
}

// The area computation's drawing folders go whole when their process ended, a link at
// such a name as a link (what it leads to stays, as does a folder a link inside leads to);
// those of a running process, of one that cannot be judged and this process's own stay.
TEST_F(Start, ZeichnungsordnerBeendeterProzesseGehenGanz)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    FremdeSperre läuft(p.temp, Läuft, true), beendet(p.temp, Beendet, false), verweis(p.temp, 900004, false);
    const QString außen = p.dir.path() + QStringLiteral("/außen");
    QDir().mkpath(außen);
    DateiAnlegen(außen + "/bleibt.svg");
    const QString selbst = QString::number(QCoreApplication::applicationPid());
    // The drawings of an earlier run that a process put aside ("-alt<n>") go by the same rule.
    for (const QString& k : {QString::number(Läuft), QString::number(Beendet), QString::number(Unbekannt), selbst,
                             QString::number(Läuft) + "-alt2", QString::number(Beendet) + "-alt2"}) {
        const QString o = p.temp + "na-zeichnungen-" + k;
        QDir().mkpath(o + "/unter");
        DateiAnlegen(o + "/1_00001-0001_AX_Wald_Nr.1.svg");
        DateiAnlegen(o + "/unter/2.svg");
        ASSERT_TRUE(QFile::link(außen, o + "/verweis"));
    }
    ASSERT_TRUE(QFile::link(außen, p.temp + "na-zeichnungen-900004"));
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    QStringList übrig = QDir(p.temp).entryList({"na-zeichnungen-*"}, QDir::AllEntries | QDir::System);
    QStringList erwartet = {"na-zeichnungen-" + selbst, "na-zeichnungen-" + QString::number(Läuft),
                            "na-zeichnungen-" + QString::number(Läuft) + "-alt2",
                            "na-zeichnungen-" + QString::number(Unbekannt)};
    übrig.sort();
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
    for (const QString& o : übrig)
        EXPECT_TRUE(QFile::exists(p.temp + o + "/unter/2.svg")) << o.toStdString();
    EXPECT_TRUE(QFile::exists(außen + "/bleibt.svg"));
    EXPECT_FALSE(QFile::exists(beendet.pfad));
    EXPECT_FALSE(QFile::exists(verweis.pfad));
}

// The lock file of an ended instance goes only with the last of its files: while one of
// them cannot be removed (here a drawing folder nested deeper than the removal goes), the
// lock file stays, free, so that a later start can still tell whose the rest is. An ended
// instance whose files all went loses its lock file with them.
TEST_F(Start, SperrdateiBleibtSolangeEineDateiDesBeendetenBleibt)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    constexpr qint64 Rest = 900005;
    FremdeSperre beendet(p.temp, Beendet, false), mitRest(p.temp, Rest, false);
    const QString tot = QString::number(Beendet), rest = QString::number(Rest);
    QString tief = p.temp + "na-zeichnungen-" + rest;
    for (int i = 0; i < 40; ++i)
        tief += QStringLiteral("/t");
    ASSERT_TRUE(QDir().mkpath(tief));
    DateiAnlegen(tief + "/1.svg");
    for (const QString& k : {tot, rest})
        DateiAnlegen(p.temp + "_tmp_DAO_ALKISout_20240101120000123_" + k + ".sqlite");
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    InstanzSperre().Freigeben();
    const QStringList übrig = QDir(p.temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& k : {tot, rest})
        EXPECT_FALSE(übrig.contains("_tmp_DAO_ALKISout_20240101120000123_" + k + ".sqlite")) << k.toStdString();
    EXPECT_FALSE(übrig.contains("katavo-" + tot + ".lock"));
    EXPECT_TRUE(QFile::exists(tief + "/1.svg"));
    EXPECT_TRUE(übrig.contains("katavo-" + rest + ".lock")) << übrig.join(' ').toStdString();
    Sperrprüfung prüfung(p.temp);
    EXPECT_EQ(prüfung.Stand(Rest), Prozessstand::Beendet);
}

// The DXF job's intermediate GRAFBAT file, the temporary under which it is written, the
// NAS window's working database and the work files of the interactive features (the place
// search's answer and database, the map print's pictures, the NAS database's copy, the
// point window's working copy, the manual request's answer), named as the program names
// them: the start removes those of a process that ended, also beside another instance, and
// never those of a running process or of one that cannot be judged. The map documents and
// the search's kept copies are the user's and stay. Names without a process (left by an
// older version) go only when no other instance runs.
TEST_F(Start, ArbeitsdateienMitProzessNurBeendeterProzesseWeg)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    tempArbeitsverzeichnis = p.temp;
    const QString zwischen = QFileInfo(ArbeitsDateiAnlegen(QStringLiteral("#ggdxf.tmp"))).fileName();
    QString schreibtemp;
    {
        AtomarDatei a(p.temp + zwischen);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        const QStringList versteckt = QDir(p.temp).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(versteckt.size(), 1);
        schreibtemp = versteckt.first();
    }
    const QString datenbank = NasDatenbankNameReservieren(p.temp);
    ASSERT_TRUE(QFile::remove(p.temp + zwischen) && QFile::remove(p.temp + datenbank));
    const QString selbst = QString::number(QCoreApplication::applicationPid());
    const QStringList namen = {zwischen, schreibtemp, datenbank, datenbank + QStringLiteral("-journal"),
                               "tmp_dao_Gaz_" + selbst + ".xml", "tmp_dao_Gaz_" + selbst + ".sqlite",
                               "tmp_dao_Gaz_" + selbst + ".sqlite-journal", "tmp_dao_GazKoo_" + selbst + ".sqlite",
                               "#MapSpeichernAsBitmap#_" + selbst + ".png", "#MapSpeichernAsBitmap#_" + selbst + ".jpg",
                               "#MapSpeichernAsBitmap#_" + selbst + ".bmp", "#MapSpeichernAsBitmap2#_" + selbst + ".png",
                               ".#MapSpeichernAsBitmap#_" + selbst + ".png.0123456789abcdef.tmp",
                               "_tmp_kopie_20240101120000_" + selbst + "_Auszug.sqlite",
                               "_tmp_DAODB_QGIS_20240101120000_" + selbst + ".sqlite",
                               "_tmp_DAODB_QGIS_20240101120000_" + selbst + "_1.sqlite",
                               "WebServiceAnfrage_" + selbst + ".dat", "WebServiceAnfrage_" + selbst + ".html"};

    FremdeSperre läuft(p.temp, Läuft, true), beendet(p.temp, Beendet, false);
    const QString tot = QString::number(Beendet), lebt = QString::number(Läuft);
    QStringList weg, vonLebt, bleiben;
    for (const QString& n : namen) {
        weg << FürProzess(n, tot);
        vonLebt << FürProzess(n, lebt);
        bleiben << FürProzess(n, QString::number(Unbekannt)) << n;
    }
    bleiben << "Tessaro_20240101120000_" + tot + ".pdf" << "Tessaro_20240101120000_" + tot + "_1.docx"
            << "20240101-120000-00_tmp_dao_Gaz_" + tot + ".xml";
    const QStringList alt = {QStringLiteral("#katavo_0123456789abcdef#ggdxf.tmp"),
                             QStringLiteral(".#katavo_0123456789abcdef#ggdxf.tmp.fedcba9876543210.tmp"),
                             QStringLiteral("tmp_dao_GazKoo.xml"), QStringLiteral("#MapSpeichernAsBitmap#.png"),
                             QStringLiteral("#MapSpeichernAsBitmap1#.png"), QStringLiteral("WebServiceAnfrage.dat")};
    for (const QString& n : weg + vonLebt + bleiben + alt)
        DateiAnlegen(p.temp + n, "Eigentümer");

    auto übrig = [&] { return QDir(p.temp).entryList(QDir::Files | QDir::Hidden); };
    {
        QLockFile andere(p.temp + QStringLiteral("katavo-1.lock"));
        ASSERT_TRUE(andere.tryLock(0));
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
        InstanzSperre().Freigeben();
        for (const QString& n : weg)
            EXPECT_FALSE(übrig().contains(n)) << n.toStdString();
        for (const QString& n : vonLebt + bleiben + alt)
            EXPECT_TRUE(übrig().contains(n)) << n.toStdString();
    }
    // The other instance ended as well: now its files go, and the names without a process.
    läuft.Loslassen();
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    InstanzSperre().Freigeben();
    for (const QString& n : vonLebt + alt)
        EXPECT_FALSE(übrig().contains(n)) << n.toStdString();
    for (const QString& n : bleiben)
        EXPECT_TRUE(übrig().contains(n)) << n.toStdString();
}

// A writer of an output in a process of its own (this test program started again), killed
// while it writes beside its target; answers its Kennung.
qint64 SchreiberTöten(const QString& arbeit, const QString& ziel)
{
    SchreiberKind kind(QStringLiteral("StartKind.DISABLED_SchreibenBisZumEnde"), arbeit, ziel);
    kind.Töten();
    return kind.kennung;
}

// The writer of SchreiberTöten.
TEST(StartKind, DISABLED_SchreibenBisZumEnde) { SchreibenBisZumEndeImKind("erste Zeilen"); }

// What runs that ended left beside the outputs they were writing goes with the next start:
// in the folder of the file named on the command line, and in every folder a killed run's
// lock file names (wherever the next start was asked to work). Temporaries of a running
// process stay, and so does the user's file of a similar name. The ended runs' lock files
// go with their left-overs.
TEST_F(Start, TemporäresBeendeterLäufeGehtMitDemNächstenStart)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    const QString nas = p.dir.path() + "/nas/", anderswo = p.dir.path() + "/anderswo/";
    QDir().mkpath(nas);
    QDir().mkpath(anderswo);
    DateiAnlegen(nas + "auftrag.xml");
    const qint64 getötet = SchreiberTöten(p.temp, anderswo + "plan.dxf");
    ASSERT_GT(getötet, 0);
    ASSERT_EQ(QDir(anderswo).entryList(QDir::Files | QDir::Hidden).size(), 1);
    FremdeSperre läuft(p.temp, Läuft, true), beendet(p.temp, Beendet, false);
    const QString tot = QString::number(Beendet), lebt = QString::number(Läuft);
    const QStringList weg = {".auftrag.out." + tot + ".0123456789abcdef.tmp",
                             ".auftrag_TxtSchraff.out." + tot + ".fedcba9876543210.tmp"};
    const QStringList bleiben = {"auftrag.xml", ".auftrag.dxf." + lebt + ".0123456789abcdef.tmp",
                                 ".auftrag.out." + tot + ".notiz.tmp"};
    for (const QString& n : weg + bleiben.mid(1))
        DateiAnlegen(nas + n);

    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung({nas + "auftrag.xml"}), f).ok) << Texte().join("|").toStdString();
    QStringList übrig = QDir(nas).entryList(QDir::Files | QDir::Hidden), erwartet = bleiben;
    übrig.sort();
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
    EXPECT_TRUE(QDir(anderswo).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(anderswo).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(p.temp + SperrdateiName(getötet)));
    EXPECT_FALSE(QFile::exists(beendet.pfad));
    EXPECT_TRUE(QFile::exists(läuft.pfad));
}

// Many instances that ended after writing into one folder (each left a note there and a hidden
// temporary) cost the start one pass over that folder, not one each: the clean-up of sixteen
// folders of n such instances costs what that of one folder of sixteen times n costs.
TEST_F(Start, VieleBeendeteInEinemOrdnerKostenEinenGangDurchIhn)
{
    // The start holds the lock of every ended instance it judged until that instance's files
    // are gone: a start among 1,024 of them needs more descriptors than the soft limit a
    // user's session has by default (1,024). It takes them up to the hard limit, as any
    // user may.
    constexpr int n = 64;
    constexpr rlim_t nötig = WachstumTeile * n + 256;
    rlimit vorherGrenze{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &vorherGrenze), 0);
    if (vorherGrenze.rlim_max != RLIM_INFINITY && vorherGrenze.rlim_max < nötig)
        GTEST_SKIP() << "the hard limit of open files (" << vorherGrenze.rlim_max << ") is below the " << nötig
                     << " this start among " << WachstumTeile * n << " ended instances needs";
    struct Grenze
    {
        rlimit alt;
        ~Grenze() { setrlimit(RLIMIT_NOFILE, &alt); }
    } zurück{vorherGrenze};
    if (vorherGrenze.rlim_cur != RLIM_INFINITY && vorherGrenze.rlim_cur < nötig) {
        rlimit mehr = vorherGrenze;
        mehr.rlim_cur = nötig;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &mehr), 0);
    }
    Testordner t;
    const QString arbeit = t.path() + "/arbeit/";
    ASSERT_TRUE(QDir().mkpath(arbeit));
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = arbeit;
    const auto schreiben = [](const QString& pfad, const QByteArray& inhalt, mode_t modus) {
        const int fd = open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
        ASSERT_GE(fd, 0) << pfad.toStdString();
        ASSERT_EQ(write(fd, inhalt.constData(), size_t(inhalt.size())), inhalt.size());
        close(fd);
    };
    const double wachstum = Wachstum(
        [&](int teile, int n) {
            QStringList ordner;
            for (int teil = 0; teil < teile; ++teil) {
                const QString o = t.path() + "/aus" + QString::number(teil) + "/";
                ASSERT_TRUE(QDir().mkpath(o));
                ordner << o;
                for (int i = 0; i < n; ++i) {
                    const QString k = QString::number(800000 + teil * n + i);
                    schreiben(arbeit + "katavo-" + k + ".lock", "1 rechner\n" + QFile::encodeName(o) + '\0', 0600);
                    schreiben(o + ".katavo." + k + ".0123456789abcdef.rueckweg",
                              "katavo-rueckweg 2\n0123456789abcdef\n", 0600);
                    schreiben(o + ".a.out." + k + ".0123456789abcdef.tmp", "halb", 0600);
                }
            }
            ProzessDateienLöschen(arbeit, false);
            for (const QString& o : ordner)
                ASSERT_EQ(QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                          QStringList());
            ASSERT_EQ(QDir(arbeit).entryList({"katavo-*.lock"}, QDir::Files), QStringList());
        },
        n);
    tempArbeitsverzeichnis = vorher;
    ASSERT_LT(wachstum, LinearGrenze);
}

// Twenty runs that ended while they placed their outputs, each in a folder of its own, and one
// whose note cannot be read beside a hidden file whose name a co-user gave ESC and BEL: the
// window start takes them all back before the main window and says so in one message, its
// names escaped and its list bounded, and the start's protocol holds the same texts. The exit
// says what it takes back of runs that ended meanwhile in one message too.
TEST_F(Start, AbgebrocheneLäufeSagtDerStartInEinerMeldung)
{
    Programmordner p;
    QDir().mkpath(p.temp);
    Testordner t;
    const auto schreiben = [](const QString& pfad, const QByteArray& inhalt) {
        const int fd = open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << pfad.toStdString();
        ASSERT_EQ(write(fd, inhalt.constData(), size_t(inhalt.size())), inhalt.size());
        close(fd);
    };
    // A run `k` that ended in its folder: its lock file names the folder, and its note one
    // placed output there (the new file at its name, the earlier under the new file's hidden
    // name), or with `unlesbar` a note cut short beside a hidden file of its Kennung.
    const auto beendet = [&](int k, bool unlesbar = false) {
        const QString o = t.path() + "/aus " + QString::number(k) + "/", kennung = QString::number(800000 + k);
        EXPECT_TRUE(QDir().mkpath(o));
        schreiben(p.temp + "katavo-" + kennung + ".lock", "1 rechner\n" + QFile::encodeName(o) + '\0');
        const QString vermerk = o + ".katavo." + kennung + ".0123456789abcdef.rueckweg";
        if (unlesbar) {
            schreiben(vermerk, "katavo-rueckweg 2\n01234567");
            schreiben(QFile::decodeName(QFile::encodeName(o) + ".\x1b]0;x\x07.out." + kennung.toLatin1() +
                                        ".0123456789abcdef.tmp"),
                      "versteckt");
            return o;
        }
        Rückweg r;
        r.ziel = o + "a.out";
        r.neu = o + ".a.out." + kennung + ".0123456789abcdef.tmp";
        r.alt = o + ".a.out." + kennung + ".fedcba9876543210.tmp";
        schreiben(r.ziel, "neu");
        schreiben(r.neu, "alt");
        struct stat st {};
        EXPECT_EQ(lstat(QFile::encodeName(r.ziel).constData(), &st), 0);
        r.neuGerät = st.st_dev;
        r.neuKnoten = st.st_ino;
        r.neuStand = schreibstand::AbdruckVon(st);
        schreiben(vermerk, RückwegText("fedcba9876543210", {r}));
        return r.ziel;
    };
    QStringList ziele;
    for (int k = 0; k < 20; ++k)
        ziele << beendet(k);
    const QString o = beendet(20, true);
    Dienst().einträge.clear();
    RückwegBerichteNehmen();
    AufzeichnendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    ASSERT_TRUE(r.ok) << Texte().join("|").toStdString();
    for (const QString& z : ziele)
        EXPECT_EQ(Bytes(z), QByteArray("alt")) << z.toStdString();
    EXPECT_EQ(Bytes(QFile::decodeName(QFile::encodeName(o) + "\x1b]0;x\x07.out.gerettet")), QByteArray("versteckt"));
    ASSERT_EQ(MeldungsBoxen().size(), 1) << MeldungsBoxen().join("|").toStdString();
    const QString box = Dienst().einträge.front().text;
    EXPECT_FALSE(box.contains(QChar(0x1b)) || box.contains(QChar(0x07))) << box.toStdString();
    // the lock files are judged in the order of their names, so the folders come in that order
    // the names as the words show them
    const auto gezeigt = [](QStringList namen) {
        for (QString& n : namen)
            n = PfadText(n);
        return namen;
    };
    const QString zurück = "Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: " +
                           gezeigt(ziele.mid(0, 10)).join(", ") + ", … und 10 weitere";
    const QString unlesbar = "Der Vermerk " + PfadText(o) + ".katavo.800020.0123456789abcdef.rueckweg eines abgebrochenen Laufs "
                             "kann nicht gelesen werden (er ist unvollständig oder beschädigt). Entfernt wurde nur "
                             "der Vermerk selbst; die verborgenen Dateien seines Laufs liegen jetzt unter:\n" +
                             PfadText(o) + "&#x1B;]0;x&#x7;.out.gerettet";
    // what asks for action first
    EXPECT_EQ(box.toStdString(), (unlesbar + "\n\n" + zurück + "   ").toStdString());
    EXPECT_EQ(r.protokoll, (QStringList{unlesbar, zurück}));
    EXPECT_EQ(RückwegBerichteNehmen(), (QStringList{unlesbar, zurück}));

    const QStringList später{beendet(21), beendet(22), beendet(23)};
    TemporäreDateienBeimBeenden(p.temp);
    for (const QString& z : später)
        EXPECT_EQ(Bytes(z), QByteArray("alt")) << z.toStdString();
    EXPECT_EQ(MeldungsBoxen().size(), 2) << MeldungsBoxen().join("|").toStdString();
    EXPECT_EQ(Dienst().einträge.back().text.toStdString(),
              ("Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: " + gezeigt(später).join(", ") + "   ").toStdString());
    RückwegBerichteNehmen();
    Dienst().einträge.clear();
}

// A start in a process of its own (this test program again), for the folders the parent names.
TEST(StartKind, DISABLED_StartImOrdner)
{
    StartUmgebung u;
    u.programmOrdner = qEnvironmentVariable("KATAVO_KIND_PROGRAMM");
    u.arbeitsordner = qEnvironmentVariable("KATAVO_KIND_ARBEITSORDNER");
    ASSERT_FALSE(u.programmOrdner.isEmpty() || u.arbeitsordner.isEmpty());
    u.wfs.zugangsDatei = u.arbeitsordner + QStringLiteral("/wfs-zugang");
    u.wfs.schlüsselbund = false;
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(u, f).ok);
    InstanzSperre().Freigeben();
}

// In the child: a removal from a folder opened for it (unlinkat with a folder's descriptor, as
// the clean-up removes) is refused as in a folder the process may not write into; a removal
// by path (the start's own files, the lock files) is not.
void EntfernenImOrdnerVerweigern()
{
    const sock_filter regeln[] = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unlinkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(AT_FDCWD), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    FilterSetzen(regeln);
}

// A start that cannot remove what a killed run left beside its output (the folder refuses it
// at that moment) keeps the ended run's lock file, so that a later start can still tell whose
// the left-over is: that start removes it, and the lock file with it.
TEST_F(Start, EinRestDenDerStartNichtEntfernenKonnteGehtMitEinemSpäteren)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    Programmordner p;
    QDir().mkpath(p.temp);
    const QString anderswo = p.dir.path() + "/anderswo/";
    QDir().mkpath(anderswo);
    const qint64 getötet = SchreiberTöten(p.temp, anderswo + "plan.dxf");
    ASSERT_GT(getötet, 0);
    const QString sperrdatei = p.temp + SperrdateiName(getötet);
    const QStringList rest = QDir(anderswo).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(rest.size(), 1);
    ASSERT_TRUE(QFile::exists(sperrdatei));

    QProcess kind;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("KATAVO_KIND_PROGRAMM", p.pfad);
    e.insert("KATAVO_KIND_ARBEITSORDNER", p.dir.path());
    kind.setProcessEnvironment(e);
    kind.setProcessChannelMode(QProcess::ForwardedChannels);
    kind.setChildProcessModifier(EntfernenImOrdnerVerweigern);
    kind.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=StartKind.DISABLED_StartImOrdner", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(kind.waitForFinished(120000));
    ASSERT_EQ(kind.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(kind.exitCode(), 0);
    EXPECT_EQ(QDir(anderswo).entryList(QDir::Files | QDir::Hidden), rest);
    EXPECT_TRUE(QFile::exists(sperrdatei));

    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
    InstanzSperre().Freigeben();
    EXPECT_TRUE(QDir(anderswo).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(sperrdatei));
}

TEST_F(Start, StoppsMitIhrenMeldungen)
{
    {
        // The working directory cannot be written: this process's folder in /proc is its
        // user's own, and no one, root included, can make a file there.
        const QString proc = QStringLiteral("/proc/%1/").arg(QCoreApplication::applicationPid());
        Programmordner p(QString(), proc);
        AufzeichnendesFenster f;
        const StartErgebnis r = StartAusführen(p.Umgebung(), f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text,
                  QStringLiteral("Das Arbeitsverzeichnis: \"") + proc +
                      QStringLiteral("\" konnte nicht erstellt werden.\n\nBitte prüfen Sie "
                                     "Ihre Lese- und Schreibrechte,\noder informieren Ihren System-Administrator!\n\n"
                                     "Abbruch!   "));
        EXPECT_TRUE(f.schritte.isEmpty());
    }
    DienstLeeren();
    {
        // Its parent folder is missing: only one level is created.
        Programmordner p;
        Programmordner q(QString(), p.dir.path() + QStringLiteral("/fehlt/auch/"));
        AufzeichnendesFenster f;
        EXPECT_FALSE(StartAusführen(q.Umgebung(), f).ok);
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_TRUE(Dienst().einträge[0].text.startsWith("ERROR: "));
        EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Katavo FormDatenbank"));
    }
    DienstLeeren();
    {
        // No service list: the installation message, nothing after it.
        Programmordner p;
        QFile::remove(p.pfad + "/config/WebService.fil");
        AufzeichnendesFenster f;
        EXPECT_FALSE(StartAusführen(p.Umgebung(), f).ok);
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("Katavo nicht korrekt installiert! Abbruch!   "));
        EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Tessaro"));
        EXPECT_FALSE(f.schritte.contains("Befehlszeile"));
    }
    DienstLeeren();
    {
        // A command line without a file: the path message stops before the window's steps end.
        Programmordner p;
        AufzeichnendesFenster f;
        EXPECT_FALSE(StartAusführen(p.Umgebung({QStringLiteral("/still")}), f).ok);
        EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Fehlerhafte Auftragspfadbeschreibung! Abbruch!   "));
        EXPECT_FALSE(f.schritte.contains("Abschluss"));
    }
}

// A data file named on the command line that is not there, or is no regular file, is named
// with the path looked for (relative to the folder the program was started in) as the start
// shows its messages; the start goes on, and nothing is offered for loading.
TEST_F(Start, EineFehlendeEingabedateiWirdSofortMitIhremPfadGenannt)
{
    Programmordner p;
    QDir().mkpath(p.dir.path() + "/daten/ordner.fil");
    DateiAnlegen(p.dir.path() + "/daten/da.wldge");
    const struct
    {
        const char* argument;
        const char* meldung;   // empty: none, the file is offered
    } fälle[] = {
        {"daten/x.xml", "Fehler: [Die Eingabedatei \"@/daten/x.xml\" wurde nicht gefunden.] Sie wird nicht eingelesen!   "},
        {"@/daten/Kreis.wldge",
         "Fehler: [Die Eingabedatei \"@/daten/Kreis.wldge\" wurde nicht gefunden.] Sie wird nicht eingelesen!   "},
        {"daten/ordner.fil",
         "Fehler: [Die Eingabedatei \"@/daten/ordner.fil\" ist ein Ordner.] Sie wird nicht eingelesen!   "},
        {"daten/da.wldge", ""},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.argument);
        SchalterZurücksetzen();
        DienstLeeren();
        const QString argument = QString::fromUtf8(fall.argument).replace(QLatin1Char('@'), p.dir.path());
        AufzeichnendesFenster f;
        const StartErgebnis r = StartAusführen(p.Umgebung({argument}), f);
        InstanzSperre().Freigeben();
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(f.schritte.contains("Abschluss"));
        const bool fehlt = *fall.meldung != 0;
        EXPECT_EQ(Texte(), fehlt ? QStringList({QString::fromUtf8(fall.meldung).replace(QLatin1Char('@'), PfadText(p.dir.path()))})
                                 : QStringList());
        EXPECT_EQ(r.befehlszeile.Timer1, !fehlt);
        EXPECT_EQ(StartDateiLaden, !fehlt);
        EXPECT_EQ(StartDatei.isEmpty(), fehlt);
    }
}

TEST_F(Start, NutzungszeileNurWennDerOrdnerDaIst)
{
    Testordner statistik;
    {
        Programmordner p(statistik.path() + QStringLiteral("/fehlt"));
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
        EXPECT_FALSE(QFile::exists(statistik.path() + "/fehlt/katavo_statistik.dat"));
        InstanzSperre().Freigeben();
    }
    Programmordner p(statistik.path());
    for (int i = 0; i < 2; ++i) {
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok);
        InstanzSperre().Freigeben();
    }
    QFile datei(statistik.path() + "/katavo_statistik.dat");
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const QStringList zeilen = VonAnsi(datei.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_TRUE(zeilen[0].endsWith(QStringLiteral(", ") + Computername())) << zeilen[0].toStdString();
    EXPECT_EQ(zeilen[0].count(", "), 2);
}

TEST_F(Start, NichtBeschreibbaresConfigWirdAlsBenutzerkopieGenutzt)
{
    // Without any config folder beside the program, the program folder stays as it is.
    Testordner leer;
    EXPECT_EQ(ProgrammOrdnerBestimmen(leer.path(), leer.path() + "/benutzer"), leer.path());
    Programmordner p;
    EXPECT_EQ(ProgrammOrdnerBestimmen(p.pfad, p.dir.path() + "/benutzer"), p.pfad);
}

namespace {

// A start on the working folder `ordner` stops with one message that holds `meldung`, before
// any step of the window and without taking a lock there.
void StartLehntAb(const QString& ordner, const char* meldung, const char* fall)
{
    SCOPED_TRACE(fall);
    DienstLeeren();
    Programmordner p(QString(), ordner);
    AufzeichnendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(Dienst().einträge.size(), 1u) << Texte().join("|").toStdString();
    EXPECT_TRUE(Dienst().einträge[0].text.contains(QString::fromUtf8(meldung))) << Dienst().einträge[0].text.toStdString();
    EXPECT_TRUE(f.schritte.isEmpty());
    EXPECT_TRUE(QDir(p.temp).entryList({"katavo-*.lock"}, QDir::Files).isEmpty());
}

}  // namespace

// Working folders another user could have planted or may write into are refused before
// anything is written there; a link in place of the write-test file is never followed.
TEST_F(Start, FremderArbeitsordnerWirdAbgelehnt)
{
    Testordner basis;
    const QString ziel = basis.path() + QStringLiteral("/ziel.txt");
    DateiAnlegen(ziel, "unberührt");
    struct Fall
    {
        const char* name;
        std::function<QString()> anlegen;   // answers the working folder
        const char* meldung;
    };
    const QString b = basis.path();
    QString ohneFremden;   // why no folder of another user is at hand
    const std::vector<Fall> fälle = {
        // Root gives a folder to "nobody"; where no folder can be given away, root's own
        // folder "/" is another's to any other user (and the case is left out where it is
        // the user's own, as for root in a user namespace).
        {"fremder_Besitzer",
         [b, &ohneFremden] {
             const QString o = b + "/fremd";
             QDir().mkdir(o);
             const QString nein = AnderemGeben(o);
             if (nein.isEmpty())
                 return o + "/";
             struct stat st;
             if (::stat("/", &st) == 0 && st.st_uid != ::geteuid())
                 return QStringLiteral("/");
             ohneFremden = nein + QStringLiteral(", and \"/\" is this user's own");
             return QString();
         },
         "Der Ordner gehört einem anderen Benutzer."},
        {"fuer_alle_beschreibbar",
         [b] {
             const QString o = b + "/offen";
             QDir().mkdir(o);
             chmod(QFile::encodeName(o).constData(), 0777);
             return o + "/";
         },
         "Andere Benutzer dürfen in den Ordner schreiben."},
        {"Verknuepfung",
         [b] {
             QDir().mkdir(b + "/echt");
             QFile::link(b + "/echt", b + "/verweis");
             return b + "/verweis/";
         },
         "Der Ordner ist eine Verknüpfung (symbolischer Link)."},
        // The folder itself is the user's, but a folder above lets others rename it away and
        // put a folder of theirs in its place.
        {"Ordner_darueber_fuer_alle_beschreibbar",
         [b] {
             const QString o = b + "/geteilt/wd";
             QDir().mkpath(o);
             chmod(QFile::encodeName(o).constData(), 0700);
             chmod(QFile::encodeName(b + "/geteilt").constData(), 0777);
             return o + "/";
         },
         "/geteilt\" auf dem Pfad dürfen andere Benutzer schreiben."},
        {"Verknuepfung_statt_Testdatei",
         [b, ziel] {
             const QString o = b + "/eigen";
             QDir().mkdir(o);
             chmod(QFile::encodeName(o).constData(), 0700);
             QFile::link(ziel, o + "/###schreibrecht###_" + QString::number(QCoreApplication::applicationPid()));
             return o + "/";
         },
         "konnte nicht erstellt werden."},
    };
    for (const Fall& fall : fälle)
        if (const QString ordner = fall.anlegen(); !ordner.isEmpty())
            StartLehntAb(ordner, fall.meldung, fall.name);
    QFile z(ziel);
    ASSERT_TRUE(z.open(QIODevice::ReadOnly));
    EXPECT_EQ(z.readAll(), QByteArray("unberührt"));
    if (!ohneFremden.isEmpty())
        GTEST_SKIP() << "the case of another user's folder is left out: " << ohneFremden.toStdString()
                     << "; the other cases ran";
}

// A folder above the working folder that belongs to another user (not root) lets that user
// put a folder of his in its place.
TEST_F(Start, OrdnerDarüberEinesAnderenWirdAbgelehnt)
{
    Testordner basis;
    const QString o = basis.path() + "/fremdoben/wd";
    QDir().mkpath(o);
    chmod(QFile::encodeName(o).constData(), 0700);
    if (const QString nein = AnderemGeben(basis.path() + "/fremdoben"); !nein.isEmpty())
        GTEST_SKIP() << nein.toStdString() << ", and a folder of root's above the working folder is no one else's";
    StartLehntAb(o + "/", "/fremdoben\" auf dem Pfad gehört einem anderen Benutzer.", "Ordner_darueber_gehoert_anderem");
}

TEST_F(Start, NeuerArbeitsordnerGehörtDemBenutzerAllein)
{
    Programmordner p;
    AufzeichnendesFenster f;
    ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok) << Texte().join("|").toStdString();
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(p.temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // A left-over write-test file of the user's own does not block the next start.
    InstanzSperre().Freigeben();
    DateiAnlegen(p.temp + "###schreibrecht###");
    DienstLeeren();
    EXPECT_TRUE(StartAusführen(p.Umgebung(), f).ok) << Texte().join("|").toStdString();
    EXPECT_FALSE(QFile::exists(p.temp + "###schreibrecht###"));
}

// The program itself, started as another process: a working folder planted in the user's
// cache folder stops it with the message, before anything is written there.
TEST(StartProgramm, GepflanzterArbeitsordnerHältDasProgrammAn)
{
    Testordner dir;
    const QString cache = dir.path() + "/cache";
    QDir().mkpath(cache);
    QDir().mkpath(dir.path() + "/fremd");
    ASSERT_TRUE(QFile::link(dir.path() + "/fremd", cache + "/katavo"));
    const Stapelergebnis e = StapelLaufen(dir.path(), {dir.path() + "/NAS.xml", "/ggout", "/still"}, {}, 60);
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1);
    const QString& fehler = e.fehlerausgabe;
    EXPECT_TRUE(fehler.contains(QStringLiteral("Der Ordner ist eine Verknüpfung (symbolischer Link)."))) << fehler.toStdString();
    EXPECT_TRUE(QDir(dir.path() + "/fremd").isEmpty());
}


// The unattended forms the program refuses end with their message and exit code 1, and
// leave nothing in the working folder: not the lock file, not a work file; nor does a run
// that fails at once.
TEST(StartProgramm, AbgelehnteStilleLäufeLassenImArbeitsordnerNichts)
{
    Testordner dir;
    const QString o = dir.path() + "/";
    DateiAnlegen(o + "nas.xml", "<x/>");
    QDir().mkpath(o + "ordner");
    ASSERT_EQ(::mkfifo(QFile::encodeName(o + "rohr").constData(), 0600), 0);
    const struct
    {
        QStringList argumente;
        const char* meldung;
    } fälle[] = {
        {{"/dev/null", "/ggout", "/still"}, "ist keine gewöhnliche Datei"},
        {{o + "rohr", "/dxfout", "/still"}, "ist keine gewöhnliche Datei"},
        {{o + "ordner", "/ggout", "/still", "/txt-sch"}, "ordner\" ist ein Ordner.] Abbruch!"},
        {{o + "ordner", "/still"}, "ordner\" ist ein Ordner.] Abbruch!"},
        {{o + "fehlt", "/ggout", "/still"}, "wurde nicht gefunden.] Abbruch!"},
        // a NAS file's name: the run starts and fails at reading it
        {{o + "fehlt.xml", "/ggout", "/still"}, "wurde nicht gefunden oder kann nicht gelesen werden"},
        {{o + "nas.xml", "/still", "/ggout"}, "kann vom Katavo z.Z. nicht automatisiert eingelesen werden"},
        {{"/ggout", "/still", o + "nas.xml"}, "Fehlerhafte Auftragspfadbeschreibung"},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.argumente.join(' ').toStdString());
        const QString cache = o + "cache";
        QDir(cache).removeRecursively();
        const Stapelergebnis e = StapelLaufen(dir.path(), fall.argumente, {}, 60);   // its cache folder: o + "cache"
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.status, QProcess::NormalExit);
        EXPECT_EQ(e.code, 1);
        const QString& fehler = e.fehlerausgabe;
        EXPECT_TRUE(fehler.contains(QString::fromUtf8(fall.meldung))) << fehler.toStdString();
        ASSERT_TRUE(QFileInfo(cache + "/katavo").isDir());
        EXPECT_EQ(QDir(cache + "/katavo").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// A working folder of the user's own below a folder that others may write into: a co-user
// renames it away and puts a link to a folder of theirs in its place, again and again while
// the program starts. Every start stops with the message, and nothing of the run reaches the
// co-user's folder. Below a sticky folder (others cannot rename the user's folder there) the
// start goes on.
TEST_F(Start, ArbeitsordnerUnterGeteiltemOrdnerWährendErGetauschtWird)
{
    Frist frist(180, "starts while a second process swaps the working folder");
    Testordner basis;
    const QString geteilt = basis.path() + "/geteilt", wd = geteilt + "/wd", fremd = basis.path() + "/fremd";
    ASSERT_TRUE(QDir().mkpath(wd) && QDir().mkpath(fremd));
    ASSERT_EQ(chmod(QFile::encodeName(wd).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(fremd).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(fremd, geteilt + "/verweis"));
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    {
        NamenTausch tausch(wd, geteilt + "/verweis");
        for (int i = 0; i < 2000 && (i < 40 || tausch.Bisher() < 10); ++i) {
            DienstLeeren();
            Programmordner p(QString(), wd + "/");
            AufzeichnendesFenster f;
            ASSERT_FALSE(StartAusführen(p.Umgebung(), f).ok) << "round " << i;
            ASSERT_EQ(Dienst().einträge.size(), 1u);
            EXPECT_TRUE(Dienst().einträge[0].text.contains(QStringLiteral("\" kann nicht genutzt werden.")))
                << Dienst().einträge[0].text.toStdString();
        }
        EXPECT_GE(tausch.Anhalten(), 10) << "the second process hardly ran";
    }
    EXPECT_TRUE(QDir(fremd).isEmpty()) << QDir(fremd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(",").toStdString();

    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 01777), 0);
    DienstLeeren();
    Programmordner p(QString(), wd + "/");
    AufzeichnendesFenster f;
    EXPECT_TRUE(StartAusführen(p.Umgebung(), f).ok) << Texte().join("|").toStdString();
}

}  // namespace

// A folder of per-computer service lists: the first start of this computer copies the
// program's list there and works on the copy; when the copy cannot be made (a folder holds
// its name), the start says so and works on the program's list.
TEST_F(Start, ListeDiesesRechnersWirdAngelegt)
{
    for (const bool geht : {true, false}) {
        SCOPED_TRACE(geht ? "Kopie gelingt" : "Kopie scheitert");
        DienstLeeren();
        Programmordner p;
        const QString listen = p.dir.path() + "/listen";
        ASSERT_TRUE(QDir().mkpath(listen));
        const QString liste = listen + "/" + Computername() + ".fil";
        if (!geht) {
            ASSERT_TRUE(QDir().mkpath(liste));
        }
        EinstellungenAnhängen(p.pfad, "WebServiceBenutzerOrdner =" + listen);
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok) << Texte().join("|").toStdString();
        if (geht) {
            EXPECT_TRUE(Dienst().einträge.empty()) << Texte().join("|").toStdString();
            EXPECT_EQ(WebServiceBenutzerDatei, liste);
            EXPECT_EQ(Bytes(liste), Bytes(p.pfad + "/config/WebService.fil"));
        } else {
            ASSERT_EQ(Dienst().einträge.size(), 1u);
            EXPECT_TRUE(Dienst().einträge[0].text.startsWith("Fehler: [Die Web-Service-Liste " + PfadText(liste) +
                                                             " konnte nicht angelegt werden: "))
                << Dienst().einträge[0].text.toStdString();
            EXPECT_TRUE(WebServiceBenutzerDatei.isEmpty());
            EXPECT_TRUE(f.schritte.contains("Abschluss"));
        }
        InstanzSperre().Freigeben();
        WebServiceBenutzerDatei.clear();
    }
}

// The office's template, when one is set and there, is what a new computer's list is made
// from; a template that is set but gone leaves the program's list as the source.
TEST_F(Start, ListeDiesesRechnersAusDerVorlage)
{
    for (const bool vorlageDa : {true, false}) {
        SCOPED_TRACE(vorlageDa ? "Vorlage da" : "Vorlage fehlt");
        DienstLeeren();
        Programmordner p;
        const QString listen = p.dir.path() + "/listen";
        ASSERT_TRUE(QDir().mkpath(listen));
        const QString vorlage = p.dir.path() + "/amt/Vorlage.fil";
        ASSERT_TRUE(QDir().mkpath(p.dir.path() + "/amt"));
        const QByteArray vorlageInhalt = "Vorlage des Amts\r\nDienst A\r\nDienst B\r\n";
        if (vorlageDa)
            DateiAnlegen(vorlage, vorlageInhalt);
        EinstellungenAnhängen(p.pfad, "WebServiceBenutzerOrdner =" + listen + "\r\nWebServiceVorlage =" + vorlage);
        const QByteArray programmListe = Bytes(p.pfad + "/config/WebService.fil");
        ASSERT_NE(programmListe, vorlageInhalt);
        AufzeichnendesFenster f;
        ASSERT_TRUE(StartAusführen(p.Umgebung(), f).ok) << Texte().join("|").toStdString();
        const QString liste = listen + "/" + Computername() + ".fil";
        EXPECT_TRUE(Dienst().einträge.empty()) << Texte().join("|").toStdString();
        EXPECT_EQ(WebServiceBenutzerDatei, liste);
        EXPECT_EQ(Bytes(liste), vorlageDa ? vorlageInhalt : programmListe);
        InstanzSperre().Freigeben();
        WebServiceBenutzerDatei.clear();
    }
}

// A computer that has its own list starts on it, unchanged, even when the program's list is
// missing; the template is not copied over it.
TEST_F(Start, EigeneListeGenügtOhneDieDesProgramms)
{
    Programmordner p;
    const QString listen = p.dir.path() + "/listen";
    ASSERT_TRUE(QDir().mkpath(listen));
    const QString liste = listen + "/" + Computername() + ".fil";
    const QByteArray eigene = "eigene Liste dieses Rechners\r\n";
    DateiAnlegen(liste, eigene);
    DateiAnlegen(p.dir.path() + "/Vorlage.fil", "Vorlage\r\n");
    EinstellungenAnhängen(p.pfad, "WebServiceBenutzerOrdner =" + listen + "\r\nWebServiceVorlage =" + p.dir.path() +
                                      "/Vorlage.fil");
    ASSERT_TRUE(QFile::remove(p.pfad + "/config/WebService.fil"));
    AufzeichnendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    ASSERT_TRUE(r.ok) << Texte().join("|").toStdString();
    EXPECT_TRUE(Dienst().einträge.empty()) << Texte().join("|").toStdString();
    EXPECT_EQ(WebServiceBenutzerDatei, liste);
    EXPECT_EQ(Bytes(liste), eigene);
    EXPECT_TRUE(f.schritte.contains("Abschluss"));
    InstanzSperre().Freigeben();
    WebServiceBenutzerDatei.clear();
}

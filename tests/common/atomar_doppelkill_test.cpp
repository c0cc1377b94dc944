// A start killed while it takes back a killed run, and the start after it: the words about each
// output match the disk, the earlier outputs stand again with their bytes and inodes, and the
// run after it keeps no copy of them as the user's. And what a start that keeps the user's file
// says at the end of its run, once its own output has or has not taken that file's name; that a
// user's edit which keeps the placed output's size and time stays the user's.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/atomar_beobachter.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include "support/umbenennwache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Alles(const QString& o)
{
    return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

ino_t Knoten(const QString& pfad)
{
    struct stat st {};
    return lstat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_ino : 0;
}

// A run's two held outputs in the folder `o`, placed in this order; some runs have a third.
const char* const kAusgaben[] = {"x.out", "x_TxtSchraff.out", "x_drei.out"};

// What a run writes to the output `name`: "neu <name>", in a large output followed by 200,000
// bytes, past any first block a reader takes.
QByteArray Neu(const char* name, bool groß = false)
{
    return QByteArray("neu ") + name + (groß ? QByteArray(200000, 'n') : QByteArray());
}

// The held outputs placed together, each as Neu; with `scheitern` a folder takes the second
// one's name before they are placed; with `doppelt` the first output's target is held a second
// time before the others ("zweite <name>"). Answers whether they stand.
bool Platzieren(const QString& o, bool scheitern = false, bool dritte = false, bool groß = false, bool doppelt = false)
{
    ZurückgehalteneAusgaben gehalten;
    for (const char* name : kAusgaben) {
        if (name == kAusgaben[2] && !dritte)
            break;
        auto f = std::make_unique<AtomarDatei>(o + U(name));
        EXPECT_TRUE(f->open(QIODevice::WriteOnly)) << name;
        f->write(Neu(name, groß));
        EXPECT_TRUE(f->Fertigstellen()) << name;
        gehalten.Halten(std::move(f));
        if (doppelt && name == kAusgaben[0]) {
            auto z = std::make_unique<AtomarDatei>(o + U(name));
            EXPECT_TRUE(z->open(QIODevice::WriteOnly)) << name;
            z->write(QByteArray("zweite ") + name);
            EXPECT_TRUE(z->Fertigstellen()) << name;
            gehalten.Halten(std::move(z));
        }
    }
    if (scheitern) {
        EXPECT_TRUE(QFile::remove(o + U(kAusgaben[1])) && QDir().mkpath(o + U(kAusgaben[1]) + U("/inhalt")));
    }
    return gehalten.Einsetzen();
}

// The child that places them with its lock in the working folder, until the watch kills it.
TEST(AtomarDoppelkill, DISABLED_EinsetzenImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER"), arbeit = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ASSERT_FALSE(o.isEmpty() || arbeit.isEmpty());
    tempArbeitsverzeichnis = arbeit;
    Prozesssperre sperre;
    ASSERT_TRUE(sperre.Nehmen(arbeit));
    GanzeSekundenVorgeben(qEnvironmentVariableIsSet("KATAVO_KIND_GANZE_SEKUNDEN"));
    // Killed by its own hand at a moment of the placing: the n-th output just placed, before the
    // note says so; or the n-th exchange of a take-back.
    const auto töten = [](const char* variable, Einsetzmoment moment) {
        const int n = qEnvironmentVariableIntValue(variable);
        if (n <= 0)
            return;
        EinsetzenBeobachten([moment, n, gezählt = 0](Einsetzmoment m) mutable {
            if (m == moment && ++gezählt == n)
                ::raise(SIGKILL);
        });
    };
    töten("KATAVO_KIND_NACH_DEM_PLATZ", Einsetzmoment::NachDemPlatzieren);
    töten("KATAVO_KIND_NACH_DEM_TAUSCH", Einsetzmoment::NachDemTausch);
    // Or held there, its locks kept, until the test kills it: it says so on its output first.
    if (const int n = qEnvironmentVariableIntValue("KATAVO_KIND_HALTEN_NACH_DEM_PLATZ"); n > 0) {
        EinsetzenBeobachten([n, gezählt = 0](Einsetzmoment m) mutable {
            if (m != Einsetzmoment::NachDemPlatzieren || ++gezählt != n)
                return;
            std::fputs("\ngehalten\n", stdout);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    }
    Platzieren(o, qEnvironmentVariableIsSet("KATAVO_KIND_SCHEITERN"), qEnvironmentVariableIsSet("KATAVO_KIND_DRITTE"),
               qEnvironmentVariableIsSet("KATAVO_KIND_GROSS"), qEnvironmentVariableIsSet("KATAVO_KIND_DOPPELT"));
}

// A start's clean-up of that folder, in a child of its own, until the watch kills it.
TEST(AtomarDoppelkill, DISABLED_AufräumenImKind)
{
    tempArbeitsverzeichnis = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ZurückgelasseneTemporäreLöschen(qEnvironmentVariable("KATAVO_KIND_ORDNER"));
}

// The folder `o` with the earlier outputs, and a run killed as it places the second (the first
// placed, the second waiting under its hidden name), on the file system `filter` gives; with
// KATAVO_KIND_DRITTE in `umgebung` as it places the third; with KATAVO_KIND_NACH_DEM_PLATZ=1 at
// the moment the first has taken its name, before its note says so (KATAVO_KIND_NACH_DEM_TAUSCH:
// at a take-back's exchange).
void EinenLaufTöten(const QString& o, const QStringList& umgebung, void (*filter)())
{
    Anlegen(o + U("x.out"), "frühere Ausgabe");
    Anlegen(o + U("x_TxtSchraff.out"), "frühere Schraffur");
    const bool dritte = umgebung.contains(U("KATAVO_KIND_DRITTE=1"));
    if (dritte)
        Anlegen(o + U("x_drei.out"), "frühere dritte");
    if (!umgebung.filter(U("KATAVO_KIND_NACH_DEM_")).isEmpty()) {
        EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60, filter), 99);
    } else {
        Umbenennwache wache(kAusgaben[dritte ? 2 : 1]);
        EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60, wache.Filter(filter)), 99);
        EXPECT_TRUE(wache.Getötet());
    }
    EXPECT_EQ(Bytes(o + U("x.out")), Neu("x.out", umgebung.contains(U("KATAVO_KIND_GROSS=1"))));
}

struct Arbeitsordner
{
    explicit Arbeitsordner(const QString& pfad) : vorher(tempArbeitsverzeichnis) { tempArbeitsverzeichnis = pfad; }
    ~Arbeitsordner() { tempArbeitsverzeichnis = vorher; }
    QString vorher;
};

// The test's stand-in for a file system of whole-second times, for as long as it lives.
struct GanzeSekunden
{
    explicit GanzeSekunden(bool ja) { GanzeSekundenVorgeben(ja); }
    ~GanzeSekunden() { GanzeSekundenVorgeben(false); }
};

const QString kZurück = U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ");

// What the start says of the output `ziel` that it keeps as the user's file: `wie` ("; die
// frühere Ausgabe liegt …" or nothing), and the second name the file got.
QString Behalten(const QString& ziel, const QString& wie, const QString& zweiter)
{
    return U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + PfadText(ziel) + U(" bleibt Ihre Datei") +
           wie + U("; Ihre Datei liegt jetzt auch unter ") + PfadText(zweiter) + U(", wo ein späterer Lauf sie nicht ersetzt");
}

QString Früher(const QString& wo) { return U("; die frühere Ausgabe liegt jetzt unter ") + PfadText(wo); }

// A start's clean-up of the folder in a child, killed at its first renaming of a file called
// `name`.
void EinenStartTöten(const char* name, const QStringList& umgebung, void (*filter)() = nullptr)
{
    Umbenennwache wache(name);
    EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_AufräumenImKind"), umgebung, 60, wache.Filter(filter)), 99);
    EXPECT_TRUE(wache.Getötet());
}

// The start after the kill is killed itself as it takes back the first output, once it has
// taken back the second (its new file gone, the earlier one never left its name); its note
// stays. The next start takes the run back once more: it says both outputs are as before the
// run (not that the second name holds the user's file, nor that no file stood there), and they
// are, byte for byte with their first inodes, nothing else in the folder. The good run after it
// places its outputs and says nothing: no copy of an earlier output is kept as the user's.
TEST(AtomarDoppelkill, DieWorteNachDemZweitenKillStimmenMitDerPlatte)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const struct
    {
        const char* art;
        void (*filter)();
    } arten[] = {{"Tausch", nullptr}, {"ohne Tausch", OhneTausch}};
    for (const auto& a : arten)
    for (const bool bearbeitet : {false, true}) {
        SCOPED_TRACE(std::string(a.art) + (bearbeitet ? ", the earlier file written since" : ""));
        Testordner arbeit, d;
        const QString o = d.path() + U("/");
        const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
        EinenLaufTöten(o, umgebung, a.filter);
        const ino_t x = Knoten(o + U("x_TxtSchraff.out"));
        EinenStartTöten(kAusgaben[0], umgebung, a.filter);
        EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("neu x.out"));
        EXPECT_EQ(Alles(o).filter(U(".x_TxtSchraff.out.")), QStringList());   // its new file went
        EXPECT_EQ(Alles(o).filter(U(".rueckweg")).size(), 1);                  // the note stays

        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        if (bearbeitet) {
            // The same inode at the name, but no longer as it was before the run: the user's.
            QFile f(o + U("x_TxtSchraff.out"));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(" und meine");
            f.close();
            ZurückgelasseneTemporäreLöschen(d.path());
            const QString ziel = o + U("x_TxtSchraff.out");
            EXPECT_EQ(RückwegBerichteNehmen(), (QStringList{Behalten(ziel, QString(), ziel + U(".gerettet")), kZurück + PfadText(o) + U("x.out")}));
            EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out"), U("x_TxtSchraff.out.gerettet")}));
            EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("frühere Schraffur und meine"));
            EXPECT_EQ(Knoten(ziel), x);
            Dienst().einträge.clear();
            continue;
        }
        ZurückgelasseneTemporäreLöschen(d.path());
        EXPECT_EQ(RückwegBerichteNehmen(), QStringList{kZurück + PfadText(o) + U("x.out, ") + PfadText(o) + U("x_TxtSchraff.out")});
        EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));
        EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("frühere Ausgabe"));
        EXPECT_EQ(Bytes(o + U("x_TxtSchraff.out")), QByteArray("frühere Schraffur"));
        EXPECT_EQ(Knoten(o + U("x_TxtSchraff.out")), x);

        EXPECT_TRUE(Platzieren(o));
        EXPECT_EQ(RückwegBerichteNehmen(), QStringList());
        EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));
        EXPECT_EQ(Bytes(o + U("x_TxtSchraff.out")), QByteArray("neu x_TxtSchraff.out"));
        EXPECT_EQ(MeldungsBoxen().size(), 1);   // the start's one message, nothing after it
        Dienst().einträge.clear();
    }
}

// The start after a kill of a run of three outputs is killed itself as it takes back the first,
// once it has given the earlier file of the second, whose placed file the user wrote since, a
// rescue name: "<name>.gerettet", or, where a file of the user's holds that name, a numbered one.
// The next start names where that earlier file lies, found by the note's record of it among the
// rescue names (not the user's file there), and keeps the user's file under a second name too;
// the first and third are as before.
TEST(AtomarDoppelkill, DerStartDanachNenntDieGerettete)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    for (const bool belegt : {false, true}) {
        SCOPED_TRACE(belegt ? "\"<name>.gerettet\" holds a file of the user's" : "\"<name>.gerettet\" is free");
        Testordner arbeit, d;
        const QString o = d.path() + U("/"), ziel = o + U("x_TxtSchraff.out");
        const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/"),
                                   U("KATAVO_KIND_DRITTE=1")};
        EinenLaufTöten(o, umgebung, nullptr);
        Anlegen(ziel, "meine Schraffur");
        if (belegt)
            Anlegen(ziel + U(".gerettet"), "frühere Schraffur");   // the same bytes, another file
        const QString gerettet = ziel + (belegt ? U(".gerettet_2") : U(".gerettet"));
        const QString zweiter = ziel + (belegt ? U(".gerettet_3") : U(".gerettet_2"));
        EinenStartTöten(kAusgaben[0], umgebung);
        EXPECT_EQ(Bytes(gerettet), QByteArray("frühere Schraffur"));
        EXPECT_EQ(Alles(o).filter(U(".rueckweg")).size(), 1);

        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        ZurückgelasseneTemporäreLöschen(d.path());
        EXPECT_EQ(RückwegBerichteNehmen(),
                  (QStringList{Behalten(ziel, Früher(gerettet), zweiter), kZurück + PfadText(o) + U("x.out, ") + PfadText(o) + U("x_drei.out")}));
        QStringList alles = Alles(o), erwartet{U("x.out"), U("x_TxtSchraff.out"), U("x_TxtSchraff.out.gerettet"),
                                                U("x_TxtSchraff.out.gerettet_2"), U("x_drei.out")};
        if (belegt)
            erwartet.insert(4, U("x_TxtSchraff.out.gerettet_3"));
        alles.sort();
        EXPECT_EQ(alles, erwartet);
        EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("frühere Ausgabe"));
        EXPECT_EQ(Bytes(o + U("x_drei.out")), QByteArray("frühere dritte"));
        EXPECT_EQ(Bytes(ziel), QByteArray("meine Schraffur"));
        EXPECT_EQ(Bytes(zweiter), QByteArray("meine Schraffur"));
        Dienst().einträge.clear();
    }
}

// After a run killed at its placement the user writes its placed output in place, at the same
// size, and sets its modification time back (as `touch -r` or an editor that keeps it does): the
// next start keeps it as the user's and gives the earlier output a name beside it; left as it
// was, the output goes and the earlier one is back. So also where the run was killed the moment
// its first output took its name, before its note said so, where only the content recorded
// before the exchange proves the file the run's; and where the file system's times are whole
// seconds (the test's stand-in), where the content tells what the change time tells elsewhere,
// also of an edit past the first 64 KiB of a large output.
TEST(AtomarDoppelkill, EineÄnderungMitZurückgesetzterZeitBleibt)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    enum Änderung { Keine, Vorn, Hinten };
    for (const bool gleichNachDemTausch : {false, true})
    for (const bool ganze : {false, true})
    for (const Änderung änderung : {Keine, Vorn, Hinten}) {
        SCOPED_TRACE(std::string(gleichNachDemTausch ? "killed right after the first exchange" : "killed at the second") +
                     (ganze ? ", whole seconds" : ", nanoseconds") +
                     (änderung == Keine ? ", as placed" : änderung == Vorn ? ", written" : ", written past 64 KiB"));
        Testordner arbeit, d;
        const QString o = d.path() + U("/"), ziel = o + U("x.out");
        QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
        if (ganze)
            umgebung << U("KATAVO_KIND_GANZE_SEKUNDEN=1");
        if (gleichNachDemTausch)
            umgebung << U("KATAVO_KIND_NACH_DEM_PLATZ=1");
        if (änderung == Hinten)
            umgebung << U("KATAVO_KIND_GROSS=1");
        GanzeSekunden vorgabe(ganze);
        EinenLaufTöten(o, umgebung, nullptr);
        const QByteArray z = QFile::encodeName(ziel);
        struct stat platziert {};
        ASSERT_EQ(lstat(z.constData(), &platziert), 0);
        QByteArray geschrieben;
        if (änderung != Keine) {
            QFile f(ziel);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (änderung == Hinten) {
                ASSERT_TRUE(f.seek(150000));
            }
            ASSERT_EQ(f.write("NEU X.OUT"), 9);
            f.close();
            geschrieben = Bytes(ziel);
            const struct timespec zeiten[2] = {platziert.st_atim, platziert.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, z.constData(), zeiten, AT_SYMLINK_NOFOLLOW), 0);
            struct stat da {};
            ASSERT_EQ(lstat(z.constData(), &da), 0);
            ASSERT_TRUE(da.st_ino == platziert.st_ino && da.st_size == platziert.st_size &&
                        da.st_mtim.tv_sec == platziert.st_mtim.tv_sec && da.st_mtim.tv_nsec == platziert.st_mtim.tv_nsec);
        }
        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        ZurückgelasseneTemporäreLöschen(d.path());
        if (änderung != Keine) {
            EXPECT_EQ(RückwegBerichteNehmen(), (QStringList{Behalten(ziel, Früher(ziel + U(".gerettet")), ziel + U(".gerettet_2")),
                                                             kZurück + PfadText(o) + U("x_TxtSchraff.out")}));
            EXPECT_EQ(Bytes(ziel), geschrieben);
            EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("frühere Ausgabe"));
            EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x.out.gerettet"), U("x.out.gerettet_2"), U("x_TxtSchraff.out")}));
        } else {
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList{kZurück + PfadText(o) + U("x.out, ") + PfadText(o) + U("x_TxtSchraff.out")});
            EXPECT_EQ(Bytes(ziel), QByteArray("frühere Ausgabe"));
            EXPECT_EQ(Bytes(o + U("x_TxtSchraff.out")), QByteArray("frühere Schraffur"));
            EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));
        }
        Dienst().einträge.clear();
    }
}

// Runs side by side on one output: each places its outputs and is held the moment its first
// (or second) output has taken its name, before its note says so, while the next one starts;
// then all are killed. The user does nothing, or appends to the first output. Each note knows
// only the file its run replaced; the next start takes them back together: the outputs from
// before the runs stand at their names again (or, beside the user's file, the one earlier
// output lies under a rescue name, and the user's file gets one second name), the killed runs'
// files are gone, and the words name only the true earlier output. On nanosecond times and on
// whole seconds, where the content alone proves a file the run's.
TEST(AtomarDoppelkill, LäufeNebeneinanderAufEinerAusgabe)
{
    for (const bool ganze : {false, true})
    for (const int läufe : {2, 10})
    for (const int halt : {1, 2})
    for (const bool angehängt : {false, true}) {
        SCOPED_TRACE(std::to_string(läufe) + " runs held after output " + std::to_string(halt) + (ganze ? ", whole seconds" : "") +
                     (angehängt ? ", appended" : ""));
        Testordner arbeit, d;
        const QString o = d.path() + U("/"), ziel = o + U("x.out"), schraffur = o + U("x_TxtSchraff.out");
        Anlegen(ziel, "frühere Ausgabe");
        Anlegen(schraffur, "frühere Schraffur");
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(U("KATAVO_KIND_ORDNER"), o);
        umgebung.insert(U("KATAVO_KIND_ARBEIT"), arbeit.path() + U("/"));
        umgebung.insert(U("KATAVO_KIND_HALTEN_NACH_DEM_PLATZ"), QString::number(halt));
        if (ganze)
            umgebung.insert(U("KATAVO_KIND_GANZE_SEKUNDEN"), U("1"));
        GanzeSekunden vorgabe(ganze);
        std::vector<std::unique_ptr<QProcess>> kinder;
        for (int k = 0; k < läufe; ++k) {
            kinder.push_back(std::make_unique<QProcess>());
            QProcess& p = *kinder.back();
            p.setProcessEnvironment(umgebung);
            p.start(QCoreApplication::applicationFilePath(),
                    {U("--gtest_filter=AtomarDoppelkill.DISABLED_EinsetzenImKind"), U("--gtest_also_run_disabled_tests")});
            QByteArray ausgabe;
            while (!ausgabe.contains("\ngehalten\n") && p.waitForReadyRead(60000))
                ausgabe += p.readAllStandardOutput();
            ASSERT_TRUE(ausgabe.contains("\ngehalten\n")) << k << ausgabe.toStdString();
        }
        for (auto& p : kinder) {
            ::kill(pid_t(p->processId()), SIGKILL);
            ASSERT_TRUE(p->waitForFinished(60000));
        }
        ASSERT_EQ(Alles(o).filter(U(".rueckweg")).size(), läufe);
        QByteArray eigene;
        if (angehängt) {
            QFile f(ziel);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(" und meine Zeile");
            f.close();
            eigene = Bytes(ziel);
        }
        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        ZurückgelasseneTemporäreLöschen(d.path());
        EXPECT_EQ(Bytes(schraffur), QByteArray("frühere Schraffur"));
        const QString zurück = U("Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: ");
        if (!angehängt) {
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList{zurück + PfadText(ziel) + U(", ") + PfadText(schraffur)});
            EXPECT_EQ(Bytes(ziel), QByteArray("frühere Ausgabe"));
            EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));
        } else {
            EXPECT_EQ(RückwegBerichteNehmen(),
                      (QStringList{U("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\nAn ") + PfadText(ziel) +
                                       U(" bleibt Ihre Datei") + Früher(ziel + U(".gerettet")) + U("; Ihre Datei liegt jetzt auch unter ") +
                                       PfadText(ziel) + U(".gerettet_2, wo ein späterer Lauf sie nicht ersetzt"),
                                   zurück + PfadText(schraffur)}));
            EXPECT_EQ(Bytes(ziel), eigene);
            EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("frühere Ausgabe"));
            EXPECT_EQ(Knoten(ziel + U(".gerettet_2")), Knoten(ziel));
            EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x.out.gerettet"), U("x.out.gerettet_2"), U("x_TxtSchraff.out")}));
        }
        Dienst().einträge.clear();
    }
}

// A link the user puts at an output's name after a kill stays, and gets a second name at once:
// the next run, in a process of its own, puts its output at the name, and the link lies, leading
// where it led, under that second name.
TEST(AtomarDoppelkill, EineVerknüpfungDesNutzersBleibtAuchBeimNächstenLauf)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    Testordner arbeit, d;
    const QString o = d.path() + U("/"), ziel = o + U("x.out");
    const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
    EinenLaufTöten(o, umgebung, nullptr);
    Anlegen(o + U("woanders"), "woanders");
    ASSERT_TRUE(QFile::remove(ziel) && QFile::link(o + U("woanders"), ziel));
    {
        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        ZurückgelasseneTemporäreLöschen(d.path());
        EXPECT_EQ(RückwegBerichteNehmen().value(0),
                  U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + PfadText(ziel) +
                      U(" steht inzwischen eine Verknüpfung, die bleibt") + Früher(ziel + U(".gerettet")) +
                      U("; Ihre Datei liegt jetzt auch unter ") + PfadText(ziel) + U(".gerettet_2, wo ein späterer Lauf sie nicht ersetzt"));
    }
    EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60), 0);
    EXPECT_EQ(Bytes(ziel), QByteArray("neu x.out"));
    EXPECT_FALSE(QFileInfo(ziel).isSymLink());
    EXPECT_EQ(QFileInfo(ziel + U(".gerettet_2")).symLinkTarget(), o + U("woanders"));
    EXPECT_EQ(Bytes(o + U("woanders")), QByteArray("woanders"));
    Dienst().einträge.clear();
}

// After a kill the user writes a file of their own at the first output's name; the start says
// first that it stays theirs and lies also under a second name it got at once (so that no later
// run's output takes it), then what is as before. A run of this process then puts its own
// output at that name (by another spelling of its path) and says again where the user's file
// lies; the next run, in a process of its own, finds the file there too. What is said at the end
// holds then: when the output stands, that another file holds the name and the user's file lies
// under its second name, and of the second output, replaced since, no "as before"; when the run
// failed and took its output back, that the user's file stays at the name and lies also under
// its second name. The disk shows the same.
TEST(AtomarDoppelkill, DieSchlussworteSagenWasDannGilt)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    enum Danach { Gelingt, Scheitert, NächsterLauf, ZweiterEntfernt };
    for (const Danach danach : {Gelingt, Scheitert, NächsterLauf, ZweiterEntfernt}) {
        SCOPED_TRACE(danach == Gelingt     ? "der Lauf gelingt"
                     : danach == Scheitert ? "der Lauf scheitert"
                     : danach == NächsterLauf ? "der nächste Lauf"
                                              : "der zweite Name entfernt");
        Testordner arbeit, d;
        const QString o = d.path() + U("/");
        const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
        EinenLaufTöten(o, umgebung, nullptr);
        {
            QFile f(o + U("x.out"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("meine eigene Datei");
        }
        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        const QString zurück = U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + PfadText(o) + U("x_TxtSchraff.out");
        const QString kopf = U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + PfadText(o) + U("x.out ");
        const QString früher = U("; die frühere Ausgabe liegt jetzt unter ") + PfadText(o) + U("x.out.gerettet");
        const QString behalten = kopf + U("bleibt Ihre Datei") + früher + U("; Ihre Datei liegt jetzt auch unter ") + PfadText(o) +
                                 U("x.out.gerettet_2, wo ein späterer Lauf sie nicht ersetzt");
        {
            RückwegMeldungen start;
            ZurückgelasseneTemporäreLöschen(d.path());
            EXPECT_EQ(start.Zeigen(), (QStringList{behalten, zurück}));
        }
        QStringList boxen{U("Katavo: ") + behalten + U("\n\n") + zurück + U("   ")};
        if (danach == ZweiterEntfernt) {
            // no run: what holds at the end is only what the user did
            ASSERT_TRUE(QFile::remove(o + U("x.out.gerettet_2")));
            EXPECT_EQ(MeldungsBoxen(), boxen);
            EXPECT_EQ(RückwegBerichteNehmen(),
                      (QStringList{kopf + U("bleibt Ihre Datei") + früher + U("; unter ") + PfadText(o) +
                                       U("x.out.gerettet_2 steht Ihre Datei nicht mehr"),
                                   zurück}));
            Dienst().einträge.clear();
            continue;
        }
        if (danach == NächsterLauf) {
            EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60), 0);
        } else {
            EXPECT_EQ(Platzieren(danach == Gelingt ? o + U("./") : o, danach == Scheitert), danach == Gelingt);
            boxen << U("Katavo: Ihre Datei an ") + PfadText(o) + (danach == Gelingt ? U("./") : QString()) +
                         U("x.out, die der Start dort ließ, liegt jetzt auch unter ") + PfadText(o) +
                         U("x.out.gerettet_2: dieser Lauf setzt seine Ausgabe an ihren Namen.   ");
        }
        EXPECT_EQ(MeldungsBoxen(), boxen);
        const QString seitdem =
            U("Ein abgebrochener Lauf wurde zurückgenommen; nach der Rücknahme wieder wie vor ihm, seitdem geändert: ") + PfadText(o) +
            U("x_TxtSchraff.out");
        const QStringList schluss =
            danach == Scheitert
                ? QStringList{behalten, seitdem}   // a folder took the second output's name
                : QStringList{kopf + U("steht jetzt eine andere Datei") + früher +
                                  U("; Ihre Datei, die der Start dort ließ, liegt jetzt unter ") + PfadText(o) + U("x.out.gerettet_2"),
                              seitdem};
        EXPECT_EQ(RückwegBerichteNehmen(), schluss);
        EXPECT_EQ(Bytes(o + U("x.out")), danach == Scheitert ? QByteArray("meine eigene Datei") : QByteArray("neu x.out"));
        EXPECT_EQ(Bytes(o + U("x.out.gerettet")), QByteArray("frühere Ausgabe"));
        EXPECT_EQ(Bytes(o + U("x.out.gerettet_2")), QByteArray("meine eigene Datei"));
        EXPECT_EQ(Knoten(o + U("x.out.gerettet_2")) == Knoten(o + U("x.out")), danach == Scheitert);
        EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x.out.gerettet"), U("x.out.gerettet_2"), U("x_TxtSchraff.out")}));
        if (danach != Scheitert) {
            EXPECT_EQ(Bytes(o + U("x_TxtSchraff.out")), QByteArray("neu x_TxtSchraff.out"));
        }
        Dienst().einträge.clear();
    }
}

// A run that puts two outputs at one name fails at its third and takes them back, the last
// first: once the first output is back at the name (the second's exchange done), its change time
// is no longer the one its note records, as the later placement at its name moved it; it is
// judged by its size, times and content, and goes. So when the run takes them back itself, and
// when it is killed there and the next start does: the output from before the run stands at
// its name again, nothing else beside it.
TEST(AtomarDoppelkill, EinSpätererPlatzAmSelbenNamen)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    Testordner arbeit, d;
    const QString o = d.path() + U("/");
    {
        Arbeitsordner hier(arbeit.path() + U("/"));
        Anlegen(o + U("x.out"), "frühere Ausgabe");
        Anlegen(o + U("x_TxtSchraff.out"), "frühere Schraffur");
        EXPECT_FALSE(Platzieren(o, true, false, false, true));
        EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("frühere Ausgabe"));
        EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));
        ASSERT_TRUE(QDir(o + U("x_TxtSchraff.out")).removeRecursively());
    }
    const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/"),
                               U("KATAVO_KIND_DOPPELT=1"), U("KATAVO_KIND_SCHEITERN=1"), U("KATAVO_KIND_NACH_DEM_TAUSCH=1")};
    EinenLaufTöten(o, umgebung, nullptr);
    Arbeitsordner hier(arbeit.path() + U("/"));
    Dienst().einträge.clear();
    RückwegBerichteNehmen();
    ZurückgelasseneTemporäreLöschen(d.path());
    EXPECT_EQ(RückwegBerichteNehmen(), QStringList{kZurück + PfadText(o) + U("x.out, ") + PfadText(o) + U("x_TxtSchraff.out")});
    EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("frühere Ausgabe"));
    EXPECT_EQ(Alles(o), (QStringList{U("x.out"), U("x_TxtSchraff.out")}));   // the folder the test put there
    Dienst().einträge.clear();
}

// After a kill the start keeps the user's file at the first output's name and gives it a second
// name; the user then puts another file under that second name. A run of this process that puts
// its output at the name judges the second name by the file it holds, not by its name: the
// user's file gets a new one before the output takes its name, the box says where, and the
// other file stays.
TEST(AtomarDoppelkill, EinErsetzterZweiterNameZähltNicht)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    Testordner arbeit, d;
    const QString o = d.path() + U("/"), ziel = o + U("x.out");
    const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
    EinenLaufTöten(o, umgebung, nullptr);
    Anlegen(ziel, "meine eigene Datei");
    Arbeitsordner hier(arbeit.path() + U("/"));
    Dienst().einträge.clear();
    RückwegBerichteNehmen();
    ZurückgelasseneTemporäreLöschen(d.path());
    ASSERT_EQ(Bytes(ziel + U(".gerettet_2")), QByteArray("meine eigene Datei"));
    ASSERT_TRUE(QFile::remove(ziel + U(".gerettet_2")));
    Anlegen(ziel + U(".gerettet_2"), "eine andere Datei");
    Dienst().einträge.clear();
    EXPECT_TRUE(Platzieren(o));
    EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: Ihre Datei an ") + PfadText(ziel) + U(", die der Start dort ließ, liegt jetzt auch unter ") +
                                           PfadText(ziel) + U(".gerettet_3: dieser Lauf setzt seine Ausgabe an ihren Namen.   ")});
    EXPECT_EQ(Bytes(ziel), QByteArray("neu x.out"));
    EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("frühere Ausgabe"));
    EXPECT_EQ(Bytes(ziel + U(".gerettet_2")), QByteArray("eine andere Datei"));
    EXPECT_EQ(Bytes(ziel + U(".gerettet_3")), QByteArray("meine eigene Datei"));
    RückwegBerichteNehmen();
    Dienst().einträge.clear();
}

// Where the start's words do not name the target (a long list's further entries), the second
// name of the file left there is said on its own, by what holds when the protocol is taken:
// the file at both names, only under its second name (another file or none at the target), only
// at the target, or at neither; at once it is said as the run is about to place its file.
TEST(AtomarDoppelkill, DerZweiteNameAllein)
{
    Testordner d;
    const QString z = d.filePath(U("x.out")), g = d.filePath(U("x.out.gerettet"));
    const QString beide = U("Ihre Datei an ") + PfadText(z) + U(", die der Start dort ließ, liegt jetzt auch unter ") + PfadText(g);
    const QString nurDort = U("Ihre Datei, die der Start an ") + PfadText(z) + U(" ließ, liegt jetzt unter ") + PfadText(g) + U("; an ihrem Namen ");
    const struct
    {
        const char* fall;
        std::function<void()> danach;
        QString worte;
    } fälle[] = {
        {"an beiden Namen", [] {}, beide + U(".")},
        {"eine andere Datei am Namen", [&] { QFile::remove(z); Anlegen(z, "neu"); }, nurDort + U("steht jetzt eine andere Datei.")},
        {"keine Datei am Namen", [&] { QFile::remove(z); }, nurDort + U("steht jetzt keine Datei.")},
        {"nur am Namen", [&] { QFile::remove(g); },
         U("Ihre Datei an ") + PfadText(z) + U(", die der Start dort ließ, steht dort noch, unter ") + PfadText(g) + U(" nicht mehr.")},
        {"an keinem", [&] { QFile::remove(z); QFile::remove(g); },
         U("Ihre Datei, die der Start an ") + PfadText(z) + U(" ließ, steht weder dort noch unter ") + PfadText(g) + U(".")},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.fall);
        QFile::remove(z);
        QFile::remove(g);
        Anlegen(z, "meine eigene Datei");
        ASSERT_EQ(link(QFile::encodeName(z).constData(), QFile::encodeName(g).constData()), 0);
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(z).constData(), &st), 0);
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        RückwegZweiterName(z, QFile::encodeName(g), st, st);
        EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + beide + U(": dieser Lauf setzt seine Ausgabe an ihren Namen.   ")});
        f.danach();
        EXPECT_EQ(RückwegBerichteNehmen(), QStringList{f.worte});
    }
    Dienst().einträge.clear();
}

}  // namespace

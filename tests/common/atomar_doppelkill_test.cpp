// A start killed while it takes back a killed run, and the start after it: the words about each
// output match the disk, the earlier outputs stand again with their bytes and inodes, and the
// run after it keeps no copy of them as the user's. And what a start that keeps the user's file
// says at the end of its run, once its own output has or has not taken that file's name.
#include "common/atomar.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include "support/umbenennwache.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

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

// A run's two held outputs in the folder `o`, placed in this order.
const char* const kAusgaben[] = {"x.out", "x_TxtSchraff.out"};

// The held outputs placed together, each as "neu <name>"; with `scheitern` a folder takes the
// second one's name before they are placed. Answers whether they stand.
bool Platzieren(const QString& o, bool scheitern = false)
{
    ZurückgehalteneAusgaben gehalten;
    for (const char* name : kAusgaben) {
        auto f = std::make_unique<AtomarDatei>(o + U(name));
        EXPECT_TRUE(f->open(QIODevice::WriteOnly)) << name;
        f->write(QByteArray("neu ") + name);
        EXPECT_TRUE(f->Fertigstellen()) << name;
        gehalten.Halten(std::move(f));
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
    Platzieren(o);
}

// A start's clean-up of that folder, in a child of its own, until the watch kills it.
TEST(AtomarDoppelkill, DISABLED_AufräumenImKind)
{
    tempArbeitsverzeichnis = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ZurückgelasseneTemporäreLöschen(qEnvironmentVariable("KATAVO_KIND_ORDNER"));
}

// The folder `o` with the earlier outputs, and a run killed as it places the second (the first
// placed, the second waiting under its hidden name), on the file system `filter` gives.
void EinenLaufTöten(const QString& o, const QStringList& umgebung, void (*filter)())
{
    Anlegen(o + U("x.out"), "frühere Ausgabe");
    Anlegen(o + U("x_TxtSchraff.out"), "frühere Schraffur");
    Umbenennwache wache(kAusgaben[1]);
    EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60, wache.Filter(filter)), 99);
    EXPECT_TRUE(wache.Getötet());
    EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("neu x.out"));
}

struct Arbeitsordner
{
    explicit Arbeitsordner(const QString& pfad) : vorher(tempArbeitsverzeichnis) { tempArbeitsverzeichnis = pfad; }
    ~Arbeitsordner() { tempArbeitsverzeichnis = vorher; }
    QString vorher;
};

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
    for (const auto& a : arten) {
        SCOPED_TRACE(a.art);
        Testordner arbeit, d;
        const QString o = d.path() + U("/");
        const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
        EinenLaufTöten(o, umgebung, a.filter);
        const ino_t x = Knoten(o + U("x_TxtSchraff.out"));
        {
            Umbenennwache wache(kAusgaben[0]);
            EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_AufräumenImKind"), umgebung, 60, wache.Filter(a.filter)),
                      99);
            EXPECT_TRUE(wache.Getötet());
        }
        EXPECT_EQ(Bytes(o + U("x.out")), QByteArray("neu x.out"));
        EXPECT_EQ(Alles(o).filter(U(".x_TxtSchraff.out.")), QStringList());   // its new file went
        EXPECT_EQ(Alles(o).filter(U(".rueckweg")).size(), 1);                  // the note stays

        Arbeitsordner hier(arbeit.path() + U("/"));
        Dienst().einträge.clear();
        RückwegBerichteNehmen();
        ZurückgelasseneTemporäreLöschen(d.path());
        EXPECT_EQ(RückwegBerichteNehmen(),
                  QStringList{U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + o + U("x.out, ") + o +
                              U("x_TxtSchraff.out")});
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
    enum Danach { Gelingt, Scheitert, NächsterLauf };
    for (const Danach danach : {Gelingt, Scheitert, NächsterLauf}) {
        SCOPED_TRACE(danach == Gelingt ? "der Lauf gelingt" : danach == Scheitert ? "der Lauf scheitert" : "der nächste Lauf");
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
        const QString zurück = U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + o + U("x_TxtSchraff.out");
        const QString kopf = U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + o + U("x.out ");
        const QString früher = U("; die frühere Ausgabe liegt jetzt unter ") + o + U("x.out.gerettet");
        const QString behalten = kopf + U("bleibt Ihre Datei") + früher + U("; Ihre Datei liegt jetzt auch unter ") + o +
                                 U("x.out.gerettet_2, wo ein späterer Lauf sie nicht ersetzt");
        {
            RückwegMeldungen start;
            ZurückgelasseneTemporäreLöschen(d.path());
            EXPECT_EQ(start.Zeigen(), (QStringList{behalten, zurück}));
        }
        QStringList boxen{U("Katavo: ") + behalten + U("\n\n") + zurück + U("   ")};
        if (danach == NächsterLauf) {
            EXPECT_EQ(TestImNeuenProzess(U("AtomarDoppelkill.DISABLED_EinsetzenImKind"), umgebung, 60), 0);
        } else {
            EXPECT_EQ(Platzieren(danach == Gelingt ? o + U("./") : o, danach == Scheitert), danach == Gelingt);
            boxen << U("Katavo: Ihre Datei an ") + o + (danach == Gelingt ? U("./") : QString()) +
                         U("x.out, die der Start dort ließ, liegt jetzt auch unter ") + o +
                         U("x.out.gerettet_2: dieser Lauf setzt seine Ausgabe an ihren Namen.   ");
        }
        EXPECT_EQ(MeldungsBoxen(), boxen);
        const QString seitdem =
            U("Ein abgebrochener Lauf wurde zurückgenommen; nach der Rücknahme wieder wie vor ihm, seitdem geändert: ") + o +
            U("x_TxtSchraff.out");
        const QStringList schluss =
            danach == Scheitert
                ? QStringList{behalten, seitdem}   // a folder took the second output's name
                : QStringList{kopf + U("steht jetzt eine andere Datei") + früher +
                                  U("; Ihre Datei, die der Start dort ließ, liegt jetzt unter ") + o + U("x.out.gerettet_2"),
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

// Where the start's words do not name the target (a long list's further entries), the second
// name of the file left there is said on its own, by what holds when the protocol is taken:
// the file at both names, only under its second name (another file or none at the target), only
// at the target, or at neither; at once it is said as the run is about to place its file.
TEST(AtomarDoppelkill, DerZweiteNameAllein)
{
    Testordner d;
    const QString z = d.filePath(U("x.out")), g = d.filePath(U("x.out.gerettet"));
    const QString beide = U("Ihre Datei an ") + z + U(", die der Start dort ließ, liegt jetzt auch unter ") + g;
    const QString nurDort = U("Ihre Datei, die der Start an ") + z + U(" ließ, liegt jetzt unter ") + g + U("; an ihrem Namen ");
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
         U("Ihre Datei an ") + z + U(", die der Start dort ließ, steht dort noch, unter ") + g + U(" nicht mehr.")},
        {"an keinem", [&] { QFile::remove(z); QFile::remove(g); },
         U("Ihre Datei, die der Start an ") + z + U(" ließ, steht weder dort noch unter ") + g + U(".")},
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

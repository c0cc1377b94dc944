// A file that a take-back of this process left at its name as the user's (their own file or
// link, written there after a run was killed) is never replaced without a second name: every
// way of placing an output there first gives it a visible name beside it that no file holds,
// says so, and only then puts the output at its name; once per such file, and only while it
// is still at that name. Where the file system makes no second names it gets a copy (of a
// link: a new link to the same place); where it gets neither, nothing takes its name.
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/zitat.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Alles(const QString& o)
{
    return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What the placement says of the user's file `ziel` that now also lies under `zweiter`.
QString Gesagt(const QString& ziel, const QString& zweiter)
{
    return U("Ihre Datei an ") + PfadText(ziel) + U(", die der Start dort ließ, liegt jetzt auch unter ") +
           PfadText(zweiter) + U(": dieser Lauf setzt seine Ausgabe an ihren Namen.");
}

// What the run's report says of it afterwards, from what then stands: the output at its name.
QString Berichtet(const QString& ziel, const QString& zweiter)
{
    return U("Ihre Datei, die der Start an ") + PfadText(ziel) + U(" ließ, liegt jetzt unter ") + PfadText(zweiter) +
           U("; an ihrem Namen steht jetzt eine andere Datei.");
}

// The user's file at `ziel`, "meine" (or a link to `verweis`), as a take-back left it there.
void Belassen(const QString& ziel, const QString& verweis = {})
{
    if (verweis.isEmpty()) {
        Anlegen(ziel, "meine");
    } else {
        ASSERT_TRUE(QFile::link(verweis, ziel));
    }
    atomar::BelassenVermerken(ziel);
    RückwegBerichteNehmen();
    Dienst().einträge.clear();
}

// One way of putting the output "neu" at `ziel`; its answer and *fehler as it gave them.
struct Einsetzen
{
    const char* art;
    std::function<bool(const QString& ziel, QString* fehler)> tun;
};

// The finished file beside the target, on its file system: it is renamed, never copied.
QString Fertig(const QString& ziel)
{
    const QString f = QFileInfo(ziel).absolutePath() + U("/fertig.neu");
    Anlegen(f, "neu");
    return f;
}

const Einsetzen kArten[] = {
    {"AtomarDatei",
     [](const QString& ziel, QString* fehler) {
         AtomarDatei f(ziel);
         if (!f.open(QIODevice::WriteOnly))
             return false;
         f.write("neu");
         const bool ok = f.commit();
         *fehler = ok ? QString() : f.errorString();
         return ok;
     }},
    {"DateiEinsetzen", [](const QString& ziel, QString* fehler) { return DateiEinsetzen(Fertig(ziel), ziel, fehler); }},
    {"DateiKopieren",
     [](const QString& ziel, QString* fehler) {
         const QString quelle = Fertig(ziel);
         const bool ok = DateiKopieren(quelle, ziel, fehler);
         QFile::remove(quelle);
         return ok;
     }},
    {"DateiEinsetzenStatt",
     [](const QString& ziel, QString* fehler) {
         struct stat bisher;
         if (::lstat(QFile::encodeName(ziel).constData(), &bisher) != 0)
             return false;
         return DateiEinsetzenStatt(Fertig(ziel), ziel, bisher, fehler);
     }},
    {"ZurückgehalteneAusgaben",
     [](const QString& ziel, QString* fehler) {
         auto f = std::make_unique<AtomarDatei>(ziel);
         if (!f->open(QIODevice::WriteOnly))
             return false;
         f->write("neu");
         if (!f->Fertigstellen())
             return false;
         ZurückgehalteneAusgaben gehalten;
         gehalten.Halten(std::move(f));
         return gehalten.Einsetzen(fehler);
     }},
};

}  // namespace

// Each way of placing, at the user's file and at the user's link (the first rescue name
// taken by another file): the output stands at the name, the user's file or link under the
// next free rescue name, which the run says in its box and its report; nothing hidden is left.
// A second placement there makes no further name and says nothing.
TEST(AtomarBelassen, JedesEinsetzenGibtDerDateiDesNutzersZuerstEinenZweitenNamen)
{
    for (const Einsetzen& e : kArten) {
        for (const bool verweis : {false, true}) {
            SCOPED_TRACE(std::string(e.art) + (verweis ? ", a link" : ", a file"));
            Testordner d;
            const QString o = d.path() + U("/"), ziel = o + U("x.out"), zweiter = ziel + U(".gerettet_2");
            Anlegen(ziel + U(".gerettet"), "belegt");
            Anlegen(o + U("draussen"), "draussen");
            Belassen(ziel, verweis ? o + U("draussen") : QString());
            QString fehler;
            ASSERT_TRUE(e.tun(ziel, &fehler)) << fehler.toStdString();
            EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
            EXPECT_FALSE(QFileInfo(ziel).isSymLink());
            if (verweis) {
                EXPECT_EQ(QFileInfo(zweiter).symLinkTarget(), o + U("draussen"));
            } else {
                EXPECT_FALSE(QFileInfo(zweiter).isSymLink());
                EXPECT_EQ(Bytes(zweiter), QByteArray("meine"));
            }
            EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("belegt"));
            EXPECT_EQ(Bytes(o + U("draussen")), QByteArray("draussen"));
            EXPECT_EQ(Alles(o), (QStringList{U("draussen"), U("x.out"), U("x.out.gerettet"), U("x.out.gerettet_2")}));
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList{Berichtet(ziel, zweiter)});
            EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + Gesagt(ziel, zweiter) + U("   ")});

            Dienst().einträge.clear();
            ASSERT_TRUE(e.tun(ziel, &fehler)) << fehler.toStdString();
            EXPECT_EQ(Alles(o), (QStringList{U("draussen"), U("x.out"), U("x.out.gerettet"), U("x.out.gerettet_2")}));
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList());
            EXPECT_TRUE(MeldungsBoxen().isEmpty()) << MeldungsBoxen().join('\n').toStdString();
        }
    }
}

// The protection follows the file, not the name: the file has its second name from the take-back
// on, a placement under another spelling of the path says it too; once the user has removed
// the file or put another one at its name, the placement there makes no further name and says
// nothing.
TEST(AtomarBelassen, NurDieDateiDieDerStartLießUndNurSolangeSieDortSteht)
{
    const struct
    {
        const char* was;
        std::function<void(const QString& o)> danach;   // what the user does after the start
        const char* unter;                              // the path of the placement, in the folder
        bool zweiterName;
    } fälle[] = {
        {"the path spelled otherwise", [](const QString&) {}, "unten/../x.out", true},
        {"the file removed", [](const QString& o) { QFile::remove(o + U("x.out")); }, "x.out", false},
        {"another file put at its name",
         [](const QString& o) {
             Anlegen(o + U("andere"), "andere");
             ASSERT_EQ(std::rename(QFile::encodeName(o + U("andere")).constData(), QFile::encodeName(o + U("x.out")).constData()), 0);
         },
         "x.out", false},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        Testordner d;
        const QString o = d.path() + U("/"), ziel = o + U("x.out");
        ASSERT_TRUE(QDir().mkdir(o + U("unten")));
        Belassen(ziel);
        f.danach(o);
        QString fehler;
        ASSERT_TRUE(DateiEinsetzen(Fertig(ziel), o + U(f.unter), &fehler)) << fehler.toStdString();
        EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
        EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("meine"));
        EXPECT_EQ(Alles(o), (QStringList{U("unten"), U("x.out"), U("x.out.gerettet")}));
        if (f.zweiterName) {
            // said as the placement names it
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList{Berichtet(o + U(f.unter), ziel + U(".gerettet"))});
            EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + Gesagt(o + U(f.unter), ziel + U(".gerettet")) + U("   ")});
        } else {
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList());
            EXPECT_EQ(MeldungsBoxen(), QStringList());
        }
        Dienst().einträge.clear();
    }
}

// The child's part of the test below: the way of the file system it is given.
TEST(AtomarBelassen, DISABLED_OhneZweitenNamenImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER"), art = qEnvironmentVariable("KATAVO_KIND_ART");
    ASSERT_FALSE(o.isEmpty());
    const QString ziel = o + U("x.out"), verweis = o + U("v.out");
    Anlegen(o + U("draussen"), "draussen");
    Belassen(ziel);
    Belassen(verweis, o + U("draussen"));
    QString fehler;
    if (art == U("ohne zweiten Namen")) {
        // The filter holds: no second name is made.
        ASSERT_NE(::link(QFile::encodeName(o + U("draussen")).constData(), QFile::encodeName(o + U("zweiter")).constData()), 0);
        // A copy of the file, a new link to where the link leads.
        for (const QString& z : {ziel, verweis}) {
            ASSERT_TRUE(DateiEinsetzen(Fertig(z), z, &fehler)) << fehler.toStdString();
            EXPECT_EQ(Bytes(z), QByteArray("neu"));
            EXPECT_EQ(RückwegBerichteNehmen(), QStringList{Berichtet(z, z + U(".gerettet"))});
        }
        EXPECT_EQ(Bytes(ziel + U(".gerettet")), QByteArray("meine"));
        EXPECT_FALSE(QFileInfo(ziel + U(".gerettet")).isSymLink());
        EXPECT_EQ(QFileInfo(verweis + U(".gerettet")).symLinkTarget(), o + U("draussen"));
        EXPECT_EQ(Alles(o), (QStringList{U("draussen"), U("v.out"), U("v.out.gerettet"), U("x.out"), U("x.out.gerettet")}));
        return;
    }
    // Neither a second name nor a copy: the placement fails and the file stays, also at the
    // next try, by another way of placing.
    const QString grund = U("Ihre Datei, die der Start dort ließ, bekommt keinen zweiten Namen: ") +
                          QString::fromLocal8Bit(std::strerror(EIO));
    EXPECT_FALSE(DateiEinsetzen(Fertig(ziel), ziel, &fehler));
    EXPECT_EQ(fehler, U("Die Datei ") + PfadText(ziel) + U(" kann nicht ersetzt werden (") + grund + U(")"));
    EXPECT_FALSE(kArten[0].tun(ziel, &fehler));
    EXPECT_EQ(fehler, grund);
    EXPECT_EQ(Bytes(ziel), QByteArray("meine"));
    EXPECT_EQ(RückwegBerichteNehmen(), QStringList());
    EXPECT_EQ(Alles(o), (QStringList{U("draussen"), U("v.out"), U("x.out")}));
}

// On a file system that makes no second names (a FAT stick), and on one that refuses them
// with an error of its own.
TEST(AtomarBelassen, OhneZweitenNamenEineKopieOhneSieNichts)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const NamenloseArt arten[] = {{"ohne zweiten Namen", OhneTauschUndZweitenNamen},
                                  {"verweigert", [] { NamenFiltern(kVerknüpfen, Fehlernummer(EIO), kErlauben, kErlauben); }}};
    InJederArtImKind(U("AtomarBelassen.DISABLED_OhneZweitenNamenImKind"), arten);
}

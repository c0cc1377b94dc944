// A new file under a name no file holds: numbered past the names that are taken, never
// replacing a file or writing through a link, also when another process takes the free name
// a moment before, on a file system that exchanges names and in a process of its own on the
// kinds that cannot.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/atomar_beobachter.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Alles(const QString& o)
{
    return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t Modus(const QString& pfad)
{
    struct stat st;
    return ::lstat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t NeuerModus()
{
    const mode_t m = ::umask(022);
    ::umask(m);
    return 0666 & ~m;
}

// Both ways of making the file: the bytes, and a copy of a file that holds them.
const struct
{
    const char* art;
    QString (*anlegen)(const QString& o, const QString& stamm, const QByteArray& inhalt, QString* fehler);
} kWege[] = {
    {"Bytes",
     [](const QString&, const QString& stamm, const QByteArray& inhalt, QString* fehler) {
         return NeueDateiSchreiben(stamm, U(".dat"), inhalt, fehler);
     }},
    {"Kopie",
     [](const QString& o, const QString& stamm, const QByteArray& inhalt, QString* fehler) {
         QDir().mkpath(o + U("quelle"));
         Anlegen(o + U("quelle/q"), inhalt);
         const QString n = NeueKopieAnlegen(o + U("quelle/q"), stamm, U(".dat"), fehler);
         if (Bytes(o + U("quelle/q")) != inhalt)
             ADD_FAILURE() << "the source changed";
         QDir(o + U("quelle")).removeRecursively();
         return n;
     }},
};

void FreieNamen(const QString& o)
{
    for (const auto& w : kWege) {
        SCOPED_TRACE(w.art);
        for (const QString& n : Alles(o))
            QFile::remove(o + n);
        const QString stamm = o + U("s");
        QString fehler;
        // Free: the bare name.
        EXPECT_EQ(w.anlegen(o, stamm, "eins", &fehler), o + U("s.dat")) << fehler.toStdString();
        // Taken names are stepped over: "_2" is a link (to a file that stays as it is), "_3"
        // another process's file laid down just before the name is taken.
        Anlegen(o + U("ziel"), "Ziel des Links");
        ASSERT_EQ(::symlink("ziel", QFile::encodeName(o + U("s_2.dat")).constData()), 0);
        bool gekommen = false;
        EinsetzenBeobachten([&](Einsetzmoment m) {
            if (m == Einsetzmoment::VorDemBenennen && !gekommen && !QFileInfo::exists(o + U("s_3.dat")) &&
                QFileInfo(o + U("s_2.dat")).isSymLink()) {
                gekommen = true;
                Anlegen(o + U("s_3.dat.hin"), "fremd");
                std::rename(QFile::encodeName(o + U("s_3.dat.hin")).constData(),
                            QFile::encodeName(o + U("s_3.dat")).constData());
            }
        });
        const QString zweiter = w.anlegen(o, stamm, "zwei", &fehler);
        EinsetzenBeobachten({});
        EXPECT_TRUE(gekommen);
        EXPECT_EQ(zweiter, o + U("s_4.dat")) << fehler.toStdString();
        // A third in the same second gets a name of its own as well.
        EXPECT_EQ(w.anlegen(o, stamm, "drei", &fehler), o + U("s_5.dat")) << fehler.toStdString();
        EXPECT_EQ(Bytes(o + U("s.dat")), QByteArray("eins"));
        EXPECT_EQ(Bytes(o + U("ziel")), QByteArray("Ziel des Links"));
        EXPECT_TRUE(QFileInfo(o + U("s_2.dat")).isSymLink());
        EXPECT_EQ(Bytes(o + U("s_3.dat")), QByteArray("fremd"));
        EXPECT_EQ(Bytes(o + U("s_4.dat")), QByteArray("zwei"));
        EXPECT_EQ(Bytes(o + U("s_5.dat")), QByteArray("drei"));
        for (const char* n : {"s.dat", "s_4.dat", "s_5.dat"})
            EXPECT_EQ(Modus(o + U(n)), NeuerModus()) << n;
        // No temporary is left.
        EXPECT_EQ(Alles(o), QStringList({U("s.dat"), U("s_2.dat"), U("s_3.dat"), U("s_4.dat"), U("s_5.dat"), U("ziel")}));

        // A folder that takes no file: the reason, and nothing is made.
        fehler.clear();
        EXPECT_EQ(w.anlegen(o, o + U("fehlt/s"), "vier", &fehler), QString());
        EXPECT_TRUE(fehler.startsWith(U("Die Datei ") + PfadText(o) + U("fehlt/s.dat"))) << fehler.toStdString();
        EXPECT_FALSE(QFileInfo::exists(o + U("fehlt")));
    }
}

// The child's part of the test below, in the folder and on the file system it is given.
TEST(AtomarFreierName, DISABLED_ImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    ASSERT_FALSE(o.isEmpty());
    FreieNamen(o);
}

TEST(AtomarFreierName, NimmtDenErstenFreienUndErsetztKeinen)
{
    {
        Testordner d;
        FreieNamen(d.path() + U("/"));
    }
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    for (const auto& a : kNamenlose) {
        SCOPED_TRACE(a.art);
        Testordner d;
        EXPECT_EQ(TestImNeuenProzess(U("AtomarFreierName.DISABLED_ImKind"), {U("KATAVO_KIND_ORDNER=") + d.path() + U("/")},
                                     60, a.filter),
                  0);
    }
}

}  // namespace

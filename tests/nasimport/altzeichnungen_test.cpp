// The drawings of an earlier land-use run leave the drawing folder while the new run draws.
#include "nasimport/areas/flaechen_intern.h"
#include "support/frist.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>

namespace {

void Anlegen(const QString& pfad, const QByteArray& inhalt = "<svg/>")
{
    QFile d(pfad);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly)) << pfad.toStdString();
    d.write(inhalt);
}

QStringList Inhalt(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

class AlteZeichnungen : public ::testing::Test
{
public:
    Testordner dir;
    const QString ordner = dir.path() + QStringLiteral("/na-zeichnungen-7/");
    const QString ohneStrich = dir.path() + QStringLiteral("/na-zeichnungen-7");
    int läufe = 0;

    void Entfernen(const std::function<void()>& lauf = {})
    {
        flaechen::AlteZeichnungenEntfernen(
            ordner,
            [&] {
                ++läufe;
                if (lauf)
                    lauf();
            },
            [](long long) {});
    }
};

// Links are removed as links: the drawing folder that is a link to another folder, a drawing
// that links to a file elsewhere, and one that links to a folder leave what they point to
// as it was.
TEST_F(AlteZeichnungen, KeinemLinkGefolgt)
{
    const QString außen = dir.path() + QStringLiteral("/aussen");
    ASSERT_TRUE(QDir().mkpath(außen + QStringLiteral("/unter")));
    Anlegen(außen + QStringLiteral("/fremd.svg"));
    Anlegen(außen + QStringLiteral("/unter/innen.svg"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    Anlegen(ordner + QStringLiteral("eigen.svg"));
    ASSERT_TRUE(QFile::link(außen + QStringLiteral("/fremd.svg"), ordner + QStringLiteral("datei.svg")));
    ASSERT_TRUE(QFile::link(außen + QStringLiteral("/unter"), ordner + QStringLiteral("ordner.svg")));
    Entfernen();
    EXPECT_EQ(läufe, 1);
    EXPECT_FALSE(QFileInfo::exists(ohneStrich));
    EXPECT_FALSE(QFileInfo::exists(ohneStrich + QStringLiteral("-alt1")));
    EXPECT_EQ(Inhalt(außen), QStringList({QStringLiteral("fremd.svg"), QStringLiteral("unter")}));
    EXPECT_EQ(Inhalt(außen + QStringLiteral("/unter")), QStringList{QStringLiteral("innen.svg")});

    // The drawing folder itself a link to a folder of drawings.
    ASSERT_TRUE(QFile::link(außen + QStringLiteral("/unter"), ohneStrich));
    Entfernen();
    EXPECT_EQ(läufe, 2);
    EXPECT_EQ(Inhalt(außen + QStringLiteral("/unter")), QStringList{QStringLiteral("innen.svg")});
    EXPECT_TRUE(QFileInfo(ohneStrich + QStringLiteral("-alt1")).isSymLink());
}

// Only drawings go: a file of the user's own, a folder named like a drawing and a name that
// only holds "svg" stay, with the folder set aside that holds them.
TEST_F(AlteZeichnungen, NurZeichnungen)
{
    ASSERT_TRUE(QDir().mkpath(ordner + QStringLiteral("unter.svg")));
    Anlegen(ordner + QStringLiteral("unter.svg/1.svg"));
    Anlegen(ordner + QStringLiteral("1.svg"));
    Anlegen(ordner + QStringLiteral("45296.13_00123-0000_AX_Wald_Nr.17.svg"));
    Anlegen(ordner + QStringLiteral("notiz.txt"), "meins");
    Anlegen(ordner + QStringLiteral("svg"));
    Anlegen(ordner + QStringLiteral("plan.svg.txt"));
    Entfernen([&] {
        ASSERT_TRUE(QDir().mkpath(ordner));
        Anlegen(ordner + QStringLiteral("neu.svg"));
    });
    EXPECT_EQ(läufe, 1);
    EXPECT_EQ(Inhalt(ordner), QStringList{QStringLiteral("neu.svg")});
    const QString beiseite = ohneStrich + QStringLiteral("-alt1/");
    EXPECT_EQ(Inhalt(beiseite), QStringList({QStringLiteral("notiz.txt"), QStringLiteral("plan.svg.txt"),
                                             QStringLiteral("svg"), QStringLiteral("unter.svg")}));
    EXPECT_EQ(Inhalt(beiseite + QStringLiteral("unter.svg")), QStringList{QStringLiteral("1.svg")});
    QFile notiz(beiseite + QStringLiteral("notiz.txt"));
    ASSERT_TRUE(notiz.open(QIODevice::ReadOnly));
    EXPECT_EQ(notiz.readAll(), QByteArray("meins"));
}

// The drawings leave the drawing folder before the run begins, and those set aside go while
// it works: the run sees their folder vanish.
TEST_F(AlteZeichnungen, DieAltenGehenWährendDesLaufs)
{
    ASSERT_TRUE(QDir().mkpath(ordner));
    for (int i = 1; i <= 300; ++i)
        Anlegen(ordner + QStringLiteral("alt%1.svg").arg(i));
    bool frei = false;
    Entfernen([&] {
        const Frist frist(120, "the removal of the drawings set aside while the run waits for it");
        frei = !QFileInfo::exists(ohneStrich);
        while (QFileInfo::exists(ohneStrich + QStringLiteral("-alt1")))
            std::this_thread::yield();
    });
    EXPECT_TRUE(frei);
    EXPECT_EQ(läufe, 1);
    EXPECT_FALSE(QFileInfo::exists(ohneStrich));
}

// Aside folders of before that still hold something stay as they are. One of them makes the
// run take the next name; where every name is taken, the drawings are removed in the drawing
// folder before the run begins: the run finds none of them and keeps every drawing it writes.
// Without an earlier run the run just runs.
TEST_F(AlteZeichnungen, VolleBeiseiteOrdnerLassenDieNeuenZeichnungen)
{
    struct Fall
    {
        const char* name;
        int belegt;   // aside names taken, from -alt1 on
        bool vorher;  // an earlier run left drawings
    };
    for (const Fall fall : {Fall{"one taken", 1, true}, Fall{"all taken", 1000, true}, Fall{"no earlier run", 0, false}}) {
        SCOPED_TRACE(fall.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        läufe = 0;
        for (int n = 1; n <= fall.belegt; ++n) {
            const QString b = ohneStrich + QStringLiteral("-alt%1").arg(n);
            ASSERT_TRUE(QDir().mkpath(b));
            Anlegen(b + QStringLiteral("/rest.svg"));
        }
        constexpr int Alte = 2000, Neue = 50;
        if (fall.vorher) {
            ASSERT_TRUE(QDir().mkpath(ordner));
            for (int i = 1; i <= Alte; ++i)
                Anlegen(ordner + QStringLiteral("alt%1.svg").arg(i));
        }
        QStringList beimBeginn, neue;
        Entfernen([&] {
            beimBeginn = QDir(ordner).entryList({QStringLiteral("alt*.svg")}, QDir::Files);
            ASSERT_TRUE(QDir().mkpath(ordner));
            for (int i = 1; i <= Neue; ++i) {
                neue << QStringLiteral("neu%1.svg").arg(i);
                Anlegen(ordner + neue.back());
            }
        });
        EXPECT_EQ(läufe, 1);
        EXPECT_TRUE(beimBeginn.isEmpty()) << beimBeginn.size();
        neue.sort();
        EXPECT_EQ(Inhalt(ordner), neue);
        for (int n = 1; n <= fall.belegt; ++n)
            ASSERT_EQ(Inhalt(ohneStrich + QStringLiteral("-alt%1").arg(n)), QStringList{QStringLiteral("rest.svg")}) << n;
        EXPECT_FALSE(QFileInfo::exists(ohneStrich + QStringLiteral("-alt%1").arg(fall.belegt + 1)));
    }
}

}  // namespace

// Files the program did not make keep a name: a file rescued from under a hidden name always
// gets a visible name that no file holds, and taking back a placed output leaves a file that
// took the earlier output's name meanwhile where it is, the earlier output beside it under a
// visible name. A co-user lays such files down before, between and after the program's steps,
// on a file system that exchanges names and in a process of its own on the kinds that cannot.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar_beobachter.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Alles(const QString& o)
{
    return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void Leeren(const QString& o)
{
    for (const QString& n : Alles(o))
        QFileInfo(o + n).isDir() && !QFileInfo(o + n).isSymLink() ? (void)QDir(o + n).removeRecursively()
                                                                  : (void)QFile::remove(o + n);
}

// A co-user's program lays its file down at `pfad`: written beside it, renamed over the name.
void Hinlegen(const QString& pfad, const QByteArray& inhalt)
{
    Anlegen(pfad + U(".hin"), inhalt);
    ASSERT_EQ(std::rename(QFile::encodeName(pfad + U(".hin")).constData(), QFile::encodeName(pfad).constData()), 0);
}

// At the `mal`-th coming (from 0) of `moment` the co-user acts, once; unset at the end of the scope.
struct Drehbuch
{
    Drehbuch(Einsetzmoment moment, int mal, std::function<void()> tun)
    {
        EinsetzenBeobachten([moment, mal, tun, gekommen = gekommen, gesehen = 0](Einsetzmoment m) mutable {
            if (m == moment && gesehen++ == mal) {
                tun();
                *gekommen = true;
            }
        });
    }
    ~Drehbuch() { EinsetzenBeobachten({}); }
    std::shared_ptr<bool> gekommen = std::make_shared<bool>(false);
};

// The rescue of a file from under a hidden name beside a.sqlite. `reserviert`: the file system
// gives names neither in one step nor as second names, so the rescue reserves its name first.
void Retten(const QString& o, bool reserviert)
{
    Leeren(o);
    const QString ziel = o + U("a.sqlite"), stamm = ziel + U(".gerettet");
    const auto rettung = [&](int n) { return n == 1 ? stamm : stamm + U("_") + QString::number(n); };
    const auto versteckt = [&](const char* inhalt) {
        const QString h = TemporärerName(ziel);
        Anlegen(h, inhalt);
        return QFile::encodeName(h);
    };
    // Before: the first hundred names are taken, by files, a link that leads nowhere and a folder.
    for (int n = 1; n <= 100; ++n) {
        if (n == 2) {
            ASSERT_TRUE(QFile::link(o + U("nirgends"), rettung(n)));
        } else if (n == 3) {
            ASSERT_TRUE(QDir().mkdir(rettung(n)));
        } else {
            Anlegen(rettung(n), "belegt " + QByteArray::number(n));
        }
    }
    const QByteArray h1 = versteckt("fremd 1");
    EXPECT_EQ(atomar::Retten(h1, ziel), rettung(101));
    EXPECT_EQ(Bytes(rettung(101)), QByteArray("fremd 1"));
    // A second rescue beside the same file takes a new name; the first stays.
    EXPECT_EQ(atomar::Retten(versteckt("fremd 2"), ziel), rettung(102));
    EXPECT_EQ(Bytes(rettung(101)), QByteArray("fremd 1"));
    EXPECT_EQ(Bytes(rettung(102)), QByteArray("fremd 2"));
    {
        SCOPED_TRACE("a co-user lays a file down at the name that is tried");
        Drehbuch d(Einsetzmoment::VorDemBenennen, 0, [&] { Hinlegen(rettung(103), "dazwischen"); });
        EXPECT_EQ(atomar::Retten(versteckt("fremd 3"), ziel), rettung(104));
        EXPECT_TRUE(*d.gekommen);
    }
    EXPECT_EQ(Bytes(rettung(103)), QByteArray("dazwischen"));
    EXPECT_EQ(Bytes(rettung(104)), QByteArray("fremd 3"));
    {
        SCOPED_TRACE("a co-user replaces the reservation");
        Drehbuch d(Einsetzmoment::NachDemReservieren, 0, [&] { Hinlegen(rettung(105), "statt der Reservierung"); });
        EXPECT_EQ(atomar::Retten(versteckt("fremd 4"), ziel), rettung(reserviert ? 106 : 105));
        EXPECT_EQ(*d.gekommen, reserviert);
    }
    if (reserviert) {
        EXPECT_EQ(Bytes(rettung(105)), QByteArray("statt der Reservierung"));
        EXPECT_EQ(Bytes(rettung(106)), QByteArray("fremd 4"));
    }
    for (int n = 4; n <= 100; ++n)
        EXPECT_EQ(Bytes(rettung(n)), "belegt " + QByteArray::number(n)) << n;
    EXPECT_EQ(Bytes(rettung(1)), QByteArray("belegt 1"));
    EXPECT_TRUE(QFileInfo(rettung(2)).isSymLink());
    EXPECT_TRUE(QFileInfo(rettung(3)).isDir());
    // Nothing stays under a hidden name, and no reservation is left.
    EXPECT_EQ(Alles(o).size(), reserviert ? 106 : 105) << Alles(o).join(' ').toStdString();
}

// A held run whose last output cannot take its place (a folder took b.out) takes back what it
// placed: its new a.out and the removal of the outdated list liste.out. A co-user lays a file
// of its own down at one of those names at a moment of the taking back; that file stays there,
// the earlier file gets a visible name, which the message names; the other target is as before.
void Zurücknehmen(const QString& o)
{
    using M = Einsetzmoment;
    const struct
    {
        const char* fall;
        bool fremd;
        M moment;
        int mal;
        const char* name;   // where the co-user lays down its file
        const char* früher;
    } fälle[] = {
        {"kein Fremder", false, M::VorDemBlick, 0, "a.out", "alt a"},
        // the removed list is taken back first, then a.out
        {"die Liste, vor dem Blick", true, M::VorDemBlick, 0, "liste.out", "alte Liste"},
        {"a.out, vor dem Blick", true, M::VorDemBlick, 1, "a.out", "alt a"},
        {"a.out, zwischen Blick und Tausch", true, M::VorDemTausch, 0, "a.out", "alt a"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.fall);
        Leeren(o);
        Anlegen(o + U("a.out"), "alt a");
        Anlegen(o + U("liste.out"), "alte Liste");
        Anlegen(o + U("b.out"), "alt b");
        ZurückgehalteneAusgaben gehalten;
        const auto halten = [&](const char* name) {
            auto d = std::make_unique<AtomarDatei>(o + U(name));
            ASSERT_TRUE(d->open(QIODevice::WriteOnly));
            d->write(QByteArray("neu ") + name);
            ASSERT_TRUE(d->Fertigstellen());
            gehalten.Halten(std::move(d));
        };
        halten("a.out");
        gehalten.EntfernenHalten(o + U("liste.out"), [](const QString&) { return true; });
        halten("b.out");
        ASSERT_TRUE(QFile::remove(o + U("b.out")) && QDir().mkdir(o + U("b.out")));
        QString fehler;
        {
            Drehbuch d(f.moment, f.mal, [&] {
                if (f.fremd)
                    Hinlegen(o + U(f.name), "fremd");
            });
            EXPECT_FALSE(gehalten.Einsetzen(&fehler));
            EXPECT_TRUE(*d.gekommen);
        }
        const QString gerettet = o + U(f.name) + U(".gerettet");
        QStringList erwartet{U("a.out"), U("b.out"), U("liste.out")};
        if (f.fremd) {
            EXPECT_EQ(Bytes(o + U(f.name)), QByteArray("fremd"));
            EXPECT_EQ(Bytes(gerettet), QByteArray(f.früher));
            EXPECT_TRUE(fehler.contains(U("liegt jetzt unter ") + PfadText(gerettet))) << fehler.toStdString();
            erwartet << U(f.name) + U(".gerettet");
            erwartet.sort();
        }
        for (const auto& [name, alt] : {std::pair{"a.out", "alt a"}, std::pair{"liste.out", "alte Liste"}})
            if (!f.fremd || name != std::string(f.name)) {
                EXPECT_EQ(Bytes(o + U(name)), QByteArray(alt)) << name;
            }
        EXPECT_TRUE(QFileInfo(o + U("b.out")).isDir());
        EXPECT_EQ(Alles(o), erwartet);
    }
}

// The child's part of the test below, in the folder and on the file system it is given.
TEST(AtomarRetten, DISABLED_ImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER"), art = qEnvironmentVariable("KATAVO_KIND_ART");
    ASSERT_FALSE(o.isEmpty());
    {
        SCOPED_TRACE("Rettung");
        Retten(o, art == U("nur Umbenennen, ohne zweiten Namen"));
    }
    SCOPED_TRACE("Zurücknehmen");
    Zurücknehmen(o);
}

TEST(AtomarRetten, KeineDateiVerliertIhrenNamen)
{
    {
        SCOPED_TRACE("Namen werden getauscht");
        Testordner d;
        const QString o = d.path() + U("/");
        {
            SCOPED_TRACE("Rettung");
            Retten(o, false);
        }
        SCOPED_TRACE("Zurücknehmen");
        Zurücknehmen(o);
    }
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    InJederArtImKind(U("AtomarRetten.DISABLED_ImKind"), kNamenlose);
}

}  // namespace

// Reading the mapping script: comments, line ends, blank lines and TABs.
#include "nasimport/zusammenstellung.h"
#include "support/frist.h"
#include "support/testordner.h"
#include "support/wachstum.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

TEST(ZuordnungsSkript, LesenNachZeilenregeln)
{
    struct Fall
    {
        const char* datei;
        const char* skript;
    } fälle[] = {
        {"* nur\r\n* Kommentare\r\n", ""},
        {"\r\n  \r\nSQL A\r\n\r\nADD x dbText\r\n", "SQL A\r\n\r\nADD x dbText"},   // leading blanks vanish, inner stay
        {"SQL A\nSQL B\n", "SQL A\nSQL B\n"},                                     // LF alone ends no line
        {"* a\nSQL B\n", ""},                                                     // ... so the whole file is a comment
        {"SQL A\rDEL\tb\r\n *x\r\n", "SQL A\r\nDELb\r\n *x"},                     // lone CR ends a line; TABs go
    };
    Testordner dir;
    const QString pfad = dir.path() + QStringLiteral("/ALKIS_Zuordnung.dat");
    for (const Fall& f : fälle) {
        QFile d(pfad);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(f.datei);
        d.close();
        EXPECT_EQ(ZuordnungsSkriptLesen(pfad).toStdString(), std::string(f.skript)) << f.datei;
    }
}

// A script of many lines costs its length: the TABs go line by line, not from the whole
// script again after every line (which would go over 1.2 G characters for these 140 kB).
// Counted: its line ends are looked for, its lines cut out and their TABs removed once each,
// the script written once and moved as it doubles its room: at most six times its length,
// and at least its length once. Timed, whatever form the work takes: the script costs what
// sixteen scripts of a sixteenth of its lines cost (the script rebuilt with "+", or its TABs
// removed from it whole, after every line made it 16 times).
TEST(ZuordnungsSkript, VieleZeilenKostenIhreLänge)
{
    Testordner dir;
    const auto datei = [&dir](int zeilen) {
        const QString pfad = dir.path() + QStringLiteral("/ALKIS_Zuordnung_%1.dat").arg(zeilen);
        QByteArray inhalt;
        for (int i = 0; i < zeilen; ++i)
            inhalt += "SQL\tA\r\n";
        QFile d(pfad);
        EXPECT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(inhalt);
        return pfad;
    };
    const QString pfad = datei(20000);
    Frist frist(120, "the reading of a long mapping script");
    const std::uint64_t vorher = ZuordnungsSkriptGeprüft();
    const QString skript = ZuordnungsSkriptLesen(pfad);
    const std::uint64_t geprüft = ZuordnungsSkriptGeprüft() - vorher;
    EXPECT_GE(geprüft, 140000u) << geprüft;
    EXPECT_LE(geprüft, 6u * 140000u) << geprüft;
    EXPECT_EQ(skript.size(), 20000 * 6 - 2);
    EXPECT_TRUE(skript.startsWith(QStringLiteral("SQLA\r\nSQLA\r\n")));

    constexpr int klein = 20000 / WachstumTeile;
    const std::map<int, QString> dateien = {{WachstumTeile, datei(klein)}, {1, pfad}};
    const double wachstum = Wachstum(
        [&](int teile, int n) {
            for (int i = 0; i < teile; ++i)
                ASSERT_EQ(ZuordnungsSkriptLesen(dateien.at(teile)).size(), n * 6 - 2);
        },
        klein);
    EXPECT_LT(wachstum, LinearGrenze) << wachstum;
}

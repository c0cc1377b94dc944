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
// script again after every line. The script costs what sixteen scripts of a sixteenth of
// its lines cost, where the script rebuilt with "+", or its TABs removed from it whole,
// after every line makes it cost the square of its lines.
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
    // Scripts of 2,500 lines: the script rebuilt with "+", or its TABs removed from it whole,
    // after every line grew 14- to 20-fold here, good code about once.
    constexpr int klein = 2500;
    const std::map<int, QString> dateien = {{WachstumTeile, datei(klein)}, {1, datei(WachstumTeile * klein)}};
    Frist frist(120, "the reading of long mapping scripts");
    const double wachstum = Wachstum(
        [&](int teile, int n) {
            for (int i = 0; i < teile; ++i)
                ASSERT_EQ(ZuordnungsSkriptLesen(dateien.at(teile)).size(), n * 6 - 2);
        },
        klein);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
    EXPECT_EQ(ZuordnungsSkriptLesen(dateien.at(1)), QStringList(WachstumTeile * klein, QStringLiteral("SQLA")).join(u"\r\n"));
}

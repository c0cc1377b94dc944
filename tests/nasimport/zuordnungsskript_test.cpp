// Reading the mapping script: comments, line ends, blank lines and TABs.
#include "nasimport/zusammenstellung.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    QTemporaryDir dir;
    const QString pfad = dir.path() + QStringLiteral("/ALKIS_Zuordnung.dat");
    for (const Fall& f : fälle) {
        QFile d(pfad);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(f.datei);
        d.close();
        EXPECT_EQ(ZuordnungsSkriptLesen(pfad).toStdString(), std::string(f.skript)) << f.datei;
    }
}

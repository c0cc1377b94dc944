// The quick-selection file: CR LF and LF files, a last line without line end (loaded and kept
// on the next write), a blank line, a name given twice, and deleting all lines of a name.
#include "services/schnellwahl_datei.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

QString Fixture(const char* n) { return Testdaten("/services/ebenen/") + QLatin1String(n); }

TEST(Schnellwahl, LesenMitAllenZeilenenden)
{
    for (const char* n : {"schnellwahl_crlf.dat", "schnellwahl_lf.dat"}) {
        bool da = false;
        const auto e = SchnellwahlLesen(Fixture(n), &da);
        EXPECT_TRUE(da);
        ASSERT_EQ(e.size(), 2u) << n;
        EXPECT_EQ(e[0].name, "Basis");
        EXPECT_EQ(SchnellwahlNamen(e[0].liste), (QStringList{"Luftbild", "Karte"}));
        EXPECT_EQ(e[1].name, "Leer");
        EXPECT_TRUE(SchnellwahlNamen(e[1].liste).isEmpty());
    }
    const auto e = SchnellwahlLesen(Fixture("schnellwahl_ohne_ende.dat"));
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1].name, "");             // the blank line
    EXPECT_EQ(SchnellwahlNamen(e[2].liste), (QStringList{"Karte", "Karte"}));
    EXPECT_EQ(e[3].liste, "Karte");       // after a second ":" nothing counts
    EXPECT_EQ(e[4].name, "Letzte");       // the last line without line end
    bool da = true;
    EXPECT_TRUE(SchnellwahlLesen(Fixture("fehlt.dat"), &da).empty());
    EXPECT_FALSE(da);
}

TEST(Schnellwahl, SchreibenAnhaengenLoeschenSichern)
{
    Testordner d;
    const QString f = d.path() + "/ALKIS_WMSDienstErweitert.dat";
    ASSERT_TRUE(QFile::copy(Fixture("schnellwahl_ohne_ende.dat"), f));
    QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    // Appending keeps the last line and gives every line its CR LF.
    ASSERT_TRUE(SchnellwahlAnhängen(f, {"Neu", "Karte"}));
    EXPECT_EQ(Bytes(f), "Basis:Luftbild;Karte\r\n\r\nDoppelt:Karte;Karte\r\nBasis:Karte:Rest\r\nLetzte:Luftbild\r\nNeu:Karte\r\n");
    // Writing back from the loaded lists: the blank line becomes ":", nothing is lost.
    ASSERT_TRUE(SchnellwahlSchreiben(f, SchnellwahlLesen(f)));
    EXPECT_EQ(Bytes(f), "Basis:Luftbild;Karte\r\n:\r\nDoppelt:Karte;Karte\r\nBasis:Karte\r\nLetzte:Luftbild\r\nNeu:Karte\r\n");
    const QString kopie = SchnellwahlSichern(f);
    ASSERT_FALSE(kopie.isEmpty());
    EXPECT_TRUE(kopie.startsWith(f + "_") && kopie.endsWith(".dat"));
    EXPECT_EQ(Bytes(kopie), Bytes(f));
    // Deleting a name removes all its lines and the blank ones.
    ASSERT_TRUE(SchnellwahlLöschen(f, " Basis ", 0));
    EXPECT_EQ(Bytes(f), ":\r\nDoppelt:Karte;Karte\r\nLetzte:Luftbild\r\nNeu:Karte\r\n");
    ASSERT_TRUE(SchnellwahlLöschen(f, "", 1));
    EXPECT_EQ(Bytes(f), ":\r\nLetzte:Luftbild\r\nNeu:Karte\r\n");
    // A file that cannot be read is not written.
    QString fehler;
    EXPECT_FALSE(SchnellwahlAnhängen(d.path() + "/fehlt.dat", {"x", "y"}, &fehler));
    EXPECT_FALSE(QFile::exists(d.path() + "/fehlt.dat"));
}

}  // namespace

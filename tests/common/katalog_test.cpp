#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "common/global.h"
#include "common/katalog.h"
#include "common/meldung.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

QString Fixture(const char* name) { return Testdaten("/common/") + QLatin1String(name); }

}  // namespace

TEST(Katalog, ALKISPAZuordnung)
{
    const QString gg = KatalogText(Fixture("ALKIS_GG.dat"));
    ASSERT_FALSE(gg.isEmpty());
    struct { const char* art; int nummer; const char* typ; const char* code; } fälle[] = {
        {"PK", 3, "AX_Gebaeude", "0001.0001"},      // the first matching line wins, "0000" or not
        {"PK", 3, "AX_Turm", "0001.0001"},
        {"LI", 2, "AX_Flurstueck", "0100.0002"},    // "2.0" read as a number
        {"LI", 2, "AX_Gebaeude", "0000.0000"},
        {"li", 2, "AX_Flurstueck", "0000.0000"},    // letter case counts
        {"PK", 4, "AX_Gebaeude", "0000.0000"},
        {"TE", 0, "AX_Flurstueck", "0200.0000"},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ALKISPAZuordnung(U(f.art), f.nummer, U("="), U(f.typ), gg), U(f.code)) << f.art << f.typ;

    // numeric comparison of the number column; "*" lines are comments
    const QString zwei = U("PK=03=0005.0005=AX_Turm\r\nPK=3=0003.0003=AX_*\r\n");
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_Turm"), zwei), U("0005.0005"));
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_*"), zwei), U("0000.0000"));
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_Turm"), U("")), U(""));
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_Turm"), U("* a\r\n** b")), U(""));
}

TEST(Katalog, ZuordnungWert)
{
    const QString epsg = U("*Kommentar UTM33=1\r\n=25831\r\nUTM32=25832\r\nUTM33=25833_3\r\nGK3=31467\r\n");
    EXPECT_EQ(ZuordnungWert(1, U("urn:adv:crs:ETRS89_UTM33"), U("="), 2, epsg), U("25833_3"));
    EXPECT_EQ(ZuordnungWert(2, U("25832"), U("="), 1, epsg), U("UTM32"));   // the reverse lookup
    EXPECT_EQ(ZuordnungWert(1, U("EPSG:4326"), U("="), 2, epsg), U(""));    // the empty key column never matches
    EXPECT_EQ(ZuordnungWert(1, U("UTM33"), U("="), 2, U("")), U(""));
}

TEST(Katalog, ZuordWerteArt)
{
    const QString wa = KatalogText(Fixture("ALKIS_Werteart.dat"));
    EXPECT_EQ(ZuordWerteArt(U("AX_Person = anrede"), wa), U("1000 = Frau;2000 = Herr;3000 = Firma"));
    EXPECT_EQ(ZuordWerteArt(U("AX_Buchungsstelle = buchungsart"), wa), U("1100 = Grundstück"));
    EXPECT_EQ(ZuordWerteArt(U("AX_Buchungsblatt = blattart"), wa), U(""));
    // a foreign line between two lines of one header is taken in place of the last entry
    const QString lücke = U("A = x = 1 = eins\r\nB = y = 7 = sieben\r\nA = x = 2 = zwei\r\n");
    EXPECT_EQ(ZuordWerteArt(U("A = x"), lücke), U("1 = eins;B = y = 7 = sieben"));
}

TEST(Katalog, ZuordnungWerteNaArt)
{
    const QString wa = KatalogText(Fixture("ALKIS_Werteart.dat"));
    struct { const char* code; const char* spalten; const char* ergebnis; } fälle[] = {
        {"AX_Bodenschaetzung;bodenart;1200", "4", "Anlehmiger Sand (Sl)"},
        {"AX_Bodenschaetzung; bodenart ;3100", "4;3", "Lehm (L);3100"},
        {"AX_Bodenschaetzung;bodenart;1200|3100", "4", "Anlehmiger Sand (Sl) / Lehm (L)"},
        {"AX_Bodenschaetzung;bodenart;9999|3100", "4", " / Lehm (L)"},
        {"AX_Bodenschaetzung;bodenart;1200|9999", "4", "Anlehmiger Sand (Sl)"},
        {"AX_Bodenschaetzung;bodenart;9999", "4", ""},
        // a code that is only the beginning of an earlier, longer code finds its own line
        {"AX_Bodenschaetzung;bodenart;12", "4", "nur Anfang"},
        // the last line of a catalogue without a final line break
        {"AX_Bodenschaetzung;kulturart;1000", "4;2", "Ackerland (A);kulturart"},
        {"AX_Buchungsstelle;buchungsart;1100", "4", "Grundstück"},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ZuordnungWerteNaArt(U(f.code), U(f.spalten), U("="), wa), U(f.ergebnis)) << f.code;

    // no comment rule: a data line with "*" is found
    EXPECT_EQ(ZuordnungWerteNaArt(U("PK;3;0003.0003"), U("4"), U("="), U("PK = 3 = 0003.0003 = AX_*\r\n")),
              U("AX_*"));
    // land-use keys end in a delimiter: the following code of the line does not matter
    const QString na = U("Nutzungsart = AX_Wald = 1000 = = Wald = Forst = 7\r\n");
    EXPECT_EQ(ZuordnungWerteNaArt(U("Nutzungsart;AX_Wald;1000;"), U("6;5"), U("="), na), U("Forst;Wald"));
    EXPECT_EQ(ZuordnungWerteNaArt(U("AX_Wald"), U("2"), U("="), U("")), U(""));
    // an object type is not found inside a longer one that stands earlier
    const QString kennung = U("AX_GebaeudeAusgestaltung = 51009\r\nAX_Gebaeude = 31001\r\n");
    EXPECT_EQ(ZuordnungWerteNaArt(U("AX_Gebaeude"), U("2"), U("="), kennung), U("31001"));
}

TEST(Katalog, ZuordnungDat)
{
    const QString ag = U("* Amtsgerichte\r\n12345=Amtsgericht B\r\n1234=Amtsgericht A\r\n1234*=Kommentar\r\n");
    EXPECT_EQ(ZuordnungDat(U("1234"), U("1"), U("2"), U("="), ag), U("Amtsgericht A"));
    EXPECT_EQ(ZuordnungDat(U("123"), U("1"), U("2"), U("="), ag), U(""));
    EXPECT_EQ(ZuordnungDat(U("Amtsgericht B"), U("2"), U("1;2"), U("="), ag), U("12345;Amtsgericht B"));
    EXPECT_EQ(ZuordnungDat(U("1234"), U("1"), U("unbenutzt"), U("2"), U("="), ag), U("Amtsgericht A"));

    auto& aufz = Dienst();
    aufz.einträge.clear();
    EXPECT_EQ(ZuordnungDat(U("1234;Amtsgericht A"), U("1"), U("2"), U("="), ag), U(""));
    ASSERT_EQ(aufz.einträge.size(), 1u);
    EXPECT_TRUE(aufz.LetzterText().startsWith(U("Err: ")));
    EXPECT_TRUE(aufz.LetzterText().endsWith(U(", Fehler in Funktion: <ZuordnungDat>! ")));
    EXPECT_EQ(aufz.einträge.back().titel, U("Katavo"));
}

TEST(Katalog, ATextChangedByItsCallerIsSplitAnew)
{
    // the lines of a text are kept between lookups; a caller that changes its text in
    // place must get answers from the new content
    QString gg = U("PK=3=0001.0001=0000\r\n");
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_X"), gg), U("0001.0001"));
    gg.replace(QLatin1Char('1'), QLatin1Char('7'));
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_X"), gg), U("0007.0007"));
    gg.append(U("PK=7=0008.0008=0000\r\n"));
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 7, U("="), U("AX_X"), gg), U("0008.0008"));
}

TEST(Katalog, LinesEndingInLfAlone)
{
    const QString lf = U("PK=3=0001.0001=0000\nAX_Person = anrede = 1000 = Frau\nAX_Person = anrede = 2000 = Herr\n");
    EXPECT_EQ(ALKISPAZuordnung(U("PK"), 3, U("="), U("AX_X"), lf), U("0001.0001"));
    EXPECT_EQ(ZuordWerteArt(U("AX_Person = anrede"), lf), U("1000 = Frau;2000 = Herr"));
    EXPECT_EQ(ZuordnungWerteNaArt(U("AX_Person;anrede;1000"), U("4"), U("="), lf), U("Frau"));
}

TEST(Katalog, FilesAreReadOnceAndAnewWhenChanged)
{
    Testordner dir;
    ASSERT_TRUE(dir.isValid());
    const QString alt = ProgrammOrdner;
    ProgrammOrdner = dir.path();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config")));
    const QString pfad = KatalogPfad(QStringLiteral("ALKIS_Amtsgerichte.dat"));
    EXPECT_EQ(pfad, dir.path() + QStringLiteral("/config/ALKIS_Amtsgerichte.dat"));

    EXPECT_EQ(KatalogText(pfad), QString());            // missing: empty, and the lookups give ‹›
    EXPECT_EQ(ZuordnungDat(U("1"), U("1"), U("2"), U("="), KatalogText(pfad)), U(""));

    Anlegen(pfad, QByteArray("1=M\xFC" "nchen\r\n2=K\xF6ln\r\n"));   // Windows-1252
    EXPECT_EQ(KatalogText(pfad), U("1=München\r\n2=Köln\r\n"));
    EXPECT_EQ(KatalogZeilen(pfad), (QStringList{U("1=München"), U("2=Köln"), U("")}));
    EXPECT_EQ(ZuordnungDat(U("2"), U("1"), U("2"), U("="), KatalogText(pfad)), U("Köln"));

    // same size, new content: read anew
    Anlegen(pfad, QByteArray("1=M\xFC" "nchen\r\n2=Bonn\r\n"));
    EXPECT_EQ(ZuordnungDat(U("2"), U("1"), U("2"), U("="), KatalogText(pfad)), U("Bonn"));
    // replaced by another file under the same name
    const QString neu = pfad + QStringLiteral(".neu");
    Anlegen(neu, QByteArray("2=Trier\r\n"));
    ASSERT_TRUE(QFile::remove(pfad));
    ASSERT_TRUE(QFile::rename(neu, pfad));
    EXPECT_EQ(ZuordnungDat(U("2"), U("1"), U("2"), U("="), KatalogText(pfad)), U("Trier"));
    ASSERT_TRUE(QFile::remove(pfad));
    EXPECT_EQ(KatalogText(pfad), QString());

    KatalogCacheLeeren();
    ProgrammOrdner = alt;
}

/*
 * Pins down the text helpers of common/markup.h with fixed inputs and expected results: reading
 * values out of XML fragments, adding and averaging separated number lists, marking lower-case
 * letters in identifiers, and wording durations. The tests share no state, so they can run in any
 * order. A value that is not found is expected as an empty string, not as an error.
 */
#include <gtest/gtest.h>
#include "common/markup.h"
#include "support/testhilfe.h"

TEST(Markup, LineReaders)
{
    const QString a = U("antragsnr");
    EXPECT_EQ(XmlZeilenwert(U("<antragsnr>123</antragsnr>"), a), U("123"));
    EXPECT_EQ(XmlZeilenwert(U("  <antragsnr> 7</antragsnr>"), a), U("7"));
    EXPECT_EQ(XmlZeilenwert(U("<antragsnr>7 </antragsnr>"), a), U("7 "));   // trimmed before "</" goes
    EXPECT_EQ(XmlZeilenwert(U("<andere>7</andere>"), a), U(""));

    // The enclosing tag's name begins with the one searched for, the inner tag has an attribute,
    // and there are two matches: the first exact match must win, with its text trimmed.
    const QString fehler = U("<ServiceExceptionReport>\n <ServiceException code=\"x\">  Erste  </ServiceException>"
                             "<ServiceException>Zweite</ServiceException></ServiceExceptionReport>");
    EXPECT_EQ(XmlTagInhalt(fehler, U("ServiceException")), U("Erste"));
    EXPECT_EQ(XmlTagInhalt(U(""), U("ServiceException")), U(""));

    EXPECT_EQ(XmlErsterElementtext(U("<a x=\"1\"> Text </a>")), U("Text"));
    // Without a closing tag, the text runs to the end of the input.
    EXPECT_EQ(XmlErsterElementtext(U("<a>offen")), U("offen"));
    EXPECT_EQ(XmlErsterElementtext(U("kein Element")), U(""));

    EXPECT_EQ(TextInAnführungszeichen(U("name=\" a b \" x=\"c\"")), U("a b"));
    EXPECT_EQ(TextInAnführungszeichen(U("ohne")), U(""));

    EXPECT_EQ(TextInZweiterKlammer(U("[a] [b] [c]")), U("b"));
    // The second "[" of a CDATA section is the one right before its content, so the helper also
    // unwraps CDATA.
    EXPECT_EQ(TextInZweiterKlammer(U("<![CDATA[ Inhalt ]]>")), U("Inhalt"));
    EXPECT_EQ(TextInZweiterKlammer(U("[a]")), U(""));

    EXPECT_EQ(AttributWert(U("<x name=\"abc\">"), U("name")), U("abc"));
    // With "=" in the searched name, a blank before the equals sign prevents the match; a blank
    // after it, as in the next case, does not.
    EXPECT_EQ(AttributWert(U("<x id=\"1\" name = \" abc \">"), U("name=")), U(""));
    EXPECT_EQ(AttributWert(U("<x id=\"1\" name= \" abc \">"), U("name=")), U("abc"));
    EXPECT_EQ(AttributWert(U("<x id=\"1\">"), U("name")), U(""));
}

TEST(Markup, NumberLists)
{
    // Unreadable and empty pieces add zero: 1.5 + 2 + 0 + 0 - 0.5 = 3.
    EXPECT_DOUBLE_EQ(SummeListe(U("1.5;2;x;;-0.5"), U(";")), 3.0);
    EXPECT_DOUBLE_EQ(SummeListe(U(""), U(";")), 0.0);
    EXPECT_DOUBLE_EQ(MittelwertListe(U("2;;4"), U(";")), 2.0);        // empty pieces count in the divisor
    EXPECT_DOUBLE_EQ(MittelwertListe(U(""), U(";")), 0.0);
    EXPECT_DOUBLE_EQ(MittelwertListe(U(" 3 | 5"), U("|")), 4.0);

    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The mean takes only pieces above
    // zero, in sum and divisor alike: "0;4;;6;-2" gives (4 + 6) / 2 = 5, while its sum is 8.
    struct { const char* liste; const char* summe; const char* mittel; } fälle[] = {
        {"1.4;2.2", "4", "2"}, {"", "0", "0"}, {"0;4;;6;-2", "8", "5"}, {"0;-1", "-1", "0"},
        {"1.25;1.25", "3", "1"}, {"-2.5", "-3", "0"}, {"2.5;0", "3", "3"}, {"0.4;-0.4", "0", "0"},
    };
    for (auto& f : fälle) {
        EXPECT_EQ(SummeText(U(f.liste), U(";")), U(f.summe)) << f.liste;
        EXPECT_EQ(MittelwertPositivText(U(f.liste), U(";")), U(f.mittel)) << f.liste;
    }
}

TEST(Markup, NasIdentifierLowerCaseMarks)
{
    // An apostrophe follows each lower-case letter, umlauts included, but only under certain
    // element or attribute names; "lage" leaves the value unchanged.
    struct { const char* wert; const char* name; const char* ergebnis; } fälle[] = {
        {"DENW12ab", "gml:id", "DENW12a'b'"},
        {"DEabC", "zeigtAuf", "DEa'b'C"},
        {"DENW12AB", "gml:id", "DENW12AB"},
        {"DENW12ab", "lage", "DENW12ab"},
        {"DENW12ab", "Gml:id", "DENW12ab"},                  // names are compared exactly
        {"DEäx", "zeigtAufExternes/AA_Fachdatenverbindung/fachdatenobjekt", "DEä'x'"},
        {"", "an", ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(NasIdKleinbuchstabenMarkieren(U(f.wert), U(f.name)), U(f.ergebnis)) << f.wert << " " << f.name;
}

TEST(Markup, DurationTexts)
{
    // Units are cut off, not rounded: 119 s stays 1min. From 100 hours on the minutes are dropped,
    // so 359999 s gives 99h59min and 360000 s gives 100h.
    struct { int s; const char* text; } fälle[] = {
        {0, "0sec"}, {5, "5sec"}, {42, "42sec"}, {59, "59sec"}, {60, "1min"}, {119, "1min"}, {600, "10min"},
        {3599, "59min"}, {3600, "1h00min"}, {3660, "1h01min"}, {36000, "10h00min"}, {86400, "24h00min"},
        {90000, "25h00min"}, {359999, "99h59min"}, {360000, "100h"}, {3600000, "1000h"}, {-5, "0sec"},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ZeitdauerText(f.s, U("hh:nn:ss")), U(f.text)) << f.s;
    EXPECT_EQ(ZeitdauerText(3660, U("hh:mm:ss")), U("1h01min"));   // "mm" means minutes
}

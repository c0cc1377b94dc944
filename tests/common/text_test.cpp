/*
 * Pins down the exact results of the text helpers: trimming, splitting into fields, counting,
 * replacing, list lookups and numbers in texts. Many tests run a table of inputs and expected
 * results through one loop and print the input when a row fails. The tests share no state and can
 * run in any order. Helpers that look alike differ in whether they trim, drop tabs, respect letter
 * case or throw on empty input, so one cannot simply stand in for another.
 */
#include <gtest/gtest.h>
#include <stdexcept>
#include "common/text.h"
#include "support/testhilfe.h"

TEST(Text, TrimByRepetition)
{
    // The pattern is removed as a whole, again and again, until the end no longer matches: "aaa"
    // loses one "aa" and keeps an "a". An empty pattern removes nothing.
    struct { const char* text; const char* muster; const char* rechts; const char* links; const char* beide; } fälle[] = {
        {"  a b  ", " ", "  a b", "a b  ", "a b"},
        {"xxaxx", "x", "xxa", "axx", "a"},
        {"a;;", ";", "a", "a;;", "a"},
        {"abc", "", "abc", "abc", "abc"},
        {"", " ", "", "", ""},
        {"xxxx", "x", "", "", ""},
        {"\t a \t", " ", "\t a \t", "\t a \t", "\t a \t"},   // tabs are never trimmed
        {"ababXab", "ab", "ababX", "Xab", "X"},
        {"aaa", "aa", "a", "a", "a"},                       // multi-character pattern, overlap
        {"\r\na\r\n\r\n", "\r\n", "\r\na", "a\r\n\r\n", "a"},
    };
    for (auto& f : fälle) {
        EXPECT_EQ(TrimRechts(U(f.text), U(f.muster)), U(f.rechts)) << f.text;
        EXPECT_EQ(TrimLinks(U(f.text), U(f.muster)), U(f.links)) << f.text;
        EXPECT_EQ(TrimZeichen(U(f.text), U(f.muster)), U(f.beide)) << f.text;
        EXPECT_EQ(TextUnverändert(U(f.text)), U(f.text)) << f.text;   // no trim at all
    }
    // Without a pattern argument, blanks are trimmed.
    EXPECT_EQ(TrimZeichen(U(" x ")), U("x"));
}

TEST(Text, BlanksAndRepeatedReplacement)
{
    EXPECT_EQ(LeerzeichenEntfernen(U(" a b\tc ")), U("ab\tc"));
    EXPECT_EQ(MehrfachLeerzeichenEntfernen(U("   a    b \t  c  ")), U("a b \t c"));
    // One pass turns four blanks into two, the next turns two into one. It stops when the pattern
    // no longer occurs.
    EXPECT_EQ(ErsetzenBisKeinTreffer(U("a    b"), U("  "), U(" ")), U("a b"));
    EXPECT_EQ(ErsetzenBisKeinTreffer(U("a b  c"), U(" "), U("")), U("abc"));
    // An empty pattern has nothing to find and returns the text as it is.
    EXPECT_EQ(ErsetzenBisKeinTreffer(U("abc"), U(""), U("x")), U("abc"));
    // a replacement that holds the pattern must not loop forever: one pass
    EXPECT_EQ(ErsetzenBisKeinTreffer(U("a a"), U("a"), U("aa")), U("aa aa"));
}

TEST(Text, TextFeldPicksTrimmedField)
{
    // Fields count from 1 and come back trimmed; a number outside the text gives an empty field.
    // When the text begins with the separator, field 1 is the empty part before it, which is why
    // "Meier" is field 2. With an empty separator the whole text is field 1.
    struct { const char* text; int n; const char* trenner; const char* feld; } fälle[] = {
        {"a;b;;c", 3, ";", ""}, {"a;b;;c", 4, ";", "c"}, {" a ; b ", 2, ";", "b"}, {"x", 2, ";", ""},
        {"", 1, ";", ""}, {"x", 0, ";", ""}, {"x", -1, ";", ""}, {"a;b;", 3, ";", ""},
        {"a\tb", 1, "\t", "ab"}, {"a\tb", 2, "\t", ""},      // TABs go before splitting
        {"a\t;\tb", 2, ";", "b"},
        {"Eigentümer: Meier Eigentümer: X", 2, "Eigentümer:", "Meier"},
        {"a}{b~B}{c", 2, "}{", "b~B"},
        {"abc", 1, "", "abc"}, {"abc", 2, "", ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(TextFeld(U(f.text), f.n, U(f.trenner)), U(f.feld)) << f.text << " " << f.n;
}

TEST(Text, FieldsFromTheEndAndLastField)
{
    // Here 1 is the last field. Numbers past the first field, and 0, give an empty text.
    EXPECT_EQ(TextFeldVonHinten(U("a;b;c"), 1, U(";")), U("c"));
    EXPECT_EQ(TextFeldVonHinten(U("a;b;c"), 3, U(";")), U("a"));
    EXPECT_EQ(TextFeldVonHinten(U("a;b;c"), 4, U(";")), U(""));
    EXPECT_EQ(TextFeldVonHinten(U("a;b;c"), 0, U(";")), U(""));
    EXPECT_EQ(TextFeldVonHinten(U(""), 1, U(";")), U(""));
    EXPECT_EQ(TextFeldVonHinten(U("a;\tb "), 1, U(";")), U("\tb"));   // TABs stay

    EXPECT_EQ(LetztesFeld(U("c:\\a\\ b.txt "), U("\\")), U("b.txt"));
    EXPECT_EQ(LetztesFeld(U(" abc "), U(";")), U("abc"));
    // The two helpers for the last field part ways on an empty text: this one throws, LetzterTeil
    // returns an empty text.
    EXPECT_THROW(LetztesFeld(U(""), U(";")), std::out_of_range);
    EXPECT_EQ(LetzterTeil(U(""), U(";")), U(""));
    EXPECT_EQ(LetzterTeil(U("a;b "), U(";")), U("b"));

    EXPECT_EQ(OhneLetztesFeld(U("a;b;c"), U(";")), U("a;b"));
    // Only the last separator and what follows it are cut, so the one before it stays.
    EXPECT_EQ(OhneLetztesFeld(U("a;;b"), U(";")), U("a;"));
    EXPECT_EQ(OhneLetztesFeld(U(" x .y.txt"), U(".")), U(" x .y"));   // untrimmed
    // No separator means there is nothing in front of one: the result is empty, not the whole
    // text.
    EXPECT_EQ(OhneLetztesFeld(U("abc"), U(";")), U(""));
    EXPECT_EQ(OhneLetztesFeld(U(""), U(";")), U(""));
}

TEST(Text, LetztesFeldAbtrennen)
{
    EXPECT_EQ(LetztesFeldAbtrennen(U("datei.xml"), U(".")), (QStringList{U("datei"), U("xml")}));
    EXPECT_EQ(LetztesFeldAbtrennen(U("a.b.b"), U(".")), (QStringList{U("a"), U("b")}));
    // Without a separator the text stands in both elements, trimmed in the first and with its
    // inner blanks also reduced to one in the second.
    EXPECT_EQ(LetztesFeldAbtrennen(U(" a  b "), U(".")), (QStringList{U("a  b"), U("a b")}));
    // A bar in the text splits as well, so callers can get more than two elements.
    EXPECT_EQ(LetztesFeldAbtrennen(U("x|y.z"), U(".")), (QStringList{U("x"), U("y"), U("z")}));
    EXPECT_TRUE(LetztesFeldAbtrennen(U(""), U(".")).isEmpty());
}

TEST(Text, TextVorUndNach)
{
    EXPECT_EQ(TextVor(U(" a ;b;c"), U(";")), U("a"));
    // Without the separator TextVor returns the whole trimmed text, whereas TextNach returns an
    // empty one.
    EXPECT_EQ(TextVor(U(" abc "), U(";")), U("abc"));
    EXPECT_EQ(TextVor(U(""), U(";")), U(""));
    // The part ends at the next separator, so "c" is not included.
    EXPECT_EQ(TextNach(U("a; b ;c"), U(";")), U("b"));
    EXPECT_EQ(TextNach(U("a; b c"), U(";")), U("b c"));
    EXPECT_EQ(TextNach(U("abc"), U(";")), U(""));
}

TEST(Text, CountingAndRepeating)
{
    // Overlapping matches count: "aa" starts at positions 0, 1 and 2 of "aaaa".
    EXPECT_EQ(AnzahlVorkommen(U("aaaa"), U("aa")), 3);
    EXPECT_EQ(AnzahlVorkommen(U("aaa"), U("aa")), 2);
    // An empty pattern gives -1, which keeps it apart from "not found", 0.
    EXPECT_EQ(AnzahlVorkommen(U("abc"), U("")), -1);
    EXPECT_EQ(AnzahlVorkommen(U(""), U("a")), 0);
    EXPECT_EQ(AnzahlVorkommen(U("Ää ää"), U("ää"), Vergleich::Exakt), 1);
    EXPECT_EQ(AnzahlVorkommen(U("Ää ää"), U("ää"), Vergleich::OhneGroßKlein), 2);

    // The pattern is counted without regard to case, here twice, and the value is repeated that
    // often with commas between.
    EXPECT_EQ(ListeWiederholen(U("true,false,TRUE"), U("true"), U("default")), U("default,default"));
    EXPECT_EQ(ListeWiederholen(U("false"), U("true"), U("x")), U(""));
    EXPECT_EQ(ListeWiederholen(U("true"), U(""), U("x")), U(""));
}

TEST(Text, WMSLayerAuswahl)
{
    // Layers are parted by "}{", and each has its name before the "~". The flag at the same
    // position decides whether the name is taken.
    EXPECT_EQ(WMSLayerAuswahl(U("a~A}{b~B}{c~C"), U("true,false,true")), U("a,c"));
    // Only the lower-case "true" selects: the first flag is ignored, and the third layer has no
    // flag.
    EXPECT_EQ(WMSLayerAuswahl(U("a~A}{b~B}{c~C"), U("TRUE,true")), U("b"));
    EXPECT_EQ(WMSLayerAuswahl(U("a~A"), U("false,true,true")), U(""));   // flags without items
    EXPECT_EQ(WMSLayerAuswahl(U("a~A}{b~B"), U("")), U(""));
    EXPECT_EQ(WMSLayerAuswahl(U(" a \t~A"), U("true")), U("a"));
}

TEST(Text, ReplacingAndDigits)
{
    // The last element is the replacement and those before it are searched for. A list of one
    // element therefore has nothing to search for.
    EXPECT_EQ(ErsetzeListe(U("1.234 5"), {U("."), U(" "), U("")}), U("12345"));
    EXPECT_EQ(ErsetzeListe(U("a-b_c"), {U("-"), U("_"), U("+")}), U("a+b+c"));
    EXPECT_EQ(ErsetzeListe(U("abc"), {U("b")}), U("abc"));
    EXPECT_EQ(ErsetzeListe(U("abc"), {}), U("abc"));
    EXPECT_EQ(ErsetzeListe(U("abc"), {U(""), U("x")}), U("abc"));   // an empty element replaces nothing
    EXPECT_EQ(KommaZuPunkt(U("1,5;2,25")), U("1.5;2.25"));
    // The raised three is not a decimal digit and stays.
    EXPECT_EQ(OhneZiffern(U("Flur 12a³")), U("Flur a³"));
    EXPECT_EQ(SQLHochkommaVerdoppeln(U("O'Neil''s")), U("O''Neil''''s"));
}

TEST(Text, MidVonRechts)
{
    // The start counts from the right and names the last character of the piece: start 2 in
    // "abcdef" is "e", and three characters ending there are "cde". Too great a length is cut at
    // the front of the text; a start beyond the text gives nothing.
    struct { const char* text; int start, länge; const char* teil; } fälle[] = {
        {"abcdef", 1, 2, "ef"}, {"abcdef", 2, 3, "cde"}, {"abcdef", 1, 6, "abcdef"}, {"abc", 1, 6, "abc"},
        {"abcdef", 6, 1, "a"}, {"abcde", 6, 1, ""}, {"abcdef", 4, 9, "abc"}, {"abc", 1, 0, ""}, {"", 1, 2, ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(MidVonRechts(U(f.text), f.start, f.länge), U(f.teil)) << f.text << f.start << f.länge;
    EXPECT_THROW(MidVonRechts(U("abc"), 0, 1), std::out_of_range);
    EXPECT_THROW(MidVonRechts(U("abc"), 1, -1), std::out_of_range);
}

TEST(Text, ListElementsContained)
{
    // An empty element, as "x," has after its comma, is found in every text but the empty one. An
    // empty first match can thus mean such a hit or none, and only the bool tells them apart. List
    // order decides, not the position in the text.
    struct { const char* text; const char* liste; bool enthält; const char* erstes; } fälle[] = {
        {"Flur", "x,", true, ""}, {"", "x,", false, ""}, {"Flur", "", false, ""},
        {"Flurstück", "stück,Flur", true, "stück"}, {"Flurstück", "STÜCK", false, ""},
        {"abc", "x,,y", true, ""}, {"abc", "x,y", false, ""},
    };
    for (auto& f : fälle) {
        EXPECT_EQ(EnthältListenelement(U(f.text), U(f.liste)), f.enthält) << f.text << "|" << f.liste;
        EXPECT_EQ(ErstesEnthaltenesListenelement(U(f.text), U(f.liste)), U(f.erstes)) << f.text << "|" << f.liste;
    }
}

TEST(Text, NumbersInTexts)
{
    // The whole text must be a number with a decimal point. Outer blanks and an exponent are
    // allowed, zero is not positive.
    struct { const char* text; bool positiv; } zahlen[] = {
        {"1", true}, {" 2.5 ", true}, {"0.001", true}, {"1e3", true}, {"0", false}, {"-1", false},
        {"", false}, {"abc", false}, {"12abc", false}, {"1,5", false},
    };
    for (auto& z : zahlen)
        EXPECT_EQ(IstPositiveZahl(U(z.text)), z.positiv) << z.text;

}

TEST(Text, BruchNormalisierenUnderBothDenominatorRules)
{
    // NurPositiv: the text helper; NichtNull: the parcel numbers of "Stempel+"
    struct { const char* text; const char* positiv; const char* nichtNull; } brüche[] = {
        {"0012/003", "12/3", "12/3"},     {"00012/0003", "12/3", "12/3"}, {"0012/0000", "12", "12"},
        {"0012/000", "12", "12"},         {"00012", "12", "12"},          {"12a", "12", "12"},
        {"7/-2", "7", "7/-2"},            {"", "0", "0"},                 {"7/0", "7", "7"},
        {"12.50/2", "12.5/2", "12.5/2"},  {" 0045 / 002 ", "45/2", "45/2"}, {"3/0.5", "3/0.5", "3/0.5"},
        {"3/-0.5", "3", "3/-0.5"},        {"a/7", "0/7", "0/7"},          {"12/3/4", "12/3", "12/3"},
    };
    // Leading zeros go, and a denominator the rule rejects is dropped with its slash: "7/-2"
    // becomes "7" under NurPositiv but stays under NichtNull. A numerator that is no number
    // becomes 0, and a third part is ignored.
    for (auto& b : brüche) {
        EXPECT_EQ(BruchNormalisieren(U(b.text)), U(b.positiv)) << b.text;
        EXPECT_EQ(BruchNormalisieren(U(b.text), BruchNenner::NurPositiv), U(b.positiv)) << b.text;
        EXPECT_EQ(BruchNormalisieren(U(b.text), BruchNenner::NichtNull), U(b.nichtNull)) << b.text;
    }
}

TEST(Text, NodeIdAusURL)
{
    EXPECT_EQ(NodeIdAusURL(U("dienst?NodeId=AB12&x=1")), U("nodeid=ab12&"));
    // The result is lower case throughout, value included, and ends in "&" even where the address
    // does not.
    EXPECT_EQ(NodeIdAusURL(U("dienst?x=1&NODEID=Zz")), U("nodeid=zz&"));
    EXPECT_EQ(NodeIdAusURL(U("dienst?x=1")), U(""));
}

TEST(Text, WerteZuSchlüsselSammeln)
{
    const QString k = U("Eigentümer:");
    EXPECT_EQ(WerteZuSchlüsselSammeln(U("Eigentümer: A\r\nx\r\nEigentümer: B\r\n"), k), U("A _ B"));
    // A value counts only when a line end follows it, so the unfinished last line is left out.
    EXPECT_EQ(WerteZuSchlüsselSammeln(U("Eigentümer: A\r\nx\r\nEigentümer: B"), k), U("A"));
    // an empty first value leaves no separator behind, a later one does
    EXPECT_EQ(WerteZuSchlüsselSammeln(U("Eigentümer:\r\nEigentümer: B\r\nEigentümer:\r\n"), k), U("B _ "));
    EXPECT_EQ(WerteZuSchlüsselSammeln(U(""), k), U(""));
}

TEST(Text, IstInListeSkipsTheLastElement)
{
    // Elements are trimmed before an exact comparison. The last one is never looked at, which is
    // why the same "b" is missed when it stands at the end.
    EXPECT_TRUE(IstInListe({U("a"), U(" b "), U("")}, U("b")));
    EXPECT_FALSE(IstInListe({U("a"), U("b")}, U("b")));
    EXPECT_FALSE(IstInListe({U("a"), U("B"), U("")}, U("b")));
    EXPECT_FALSE(IstInListe({U("b")}, U("b")));
    EXPECT_FALSE(IstInListe({}, U("b")));
}

TEST(Text, ErsteNamenNenntDieErstenUndWievielWeitere)
{
    EXPECT_EQ(ErsteNamen({}, 2), U(""));
    EXPECT_EQ(ErsteNamen({U("a")}, 2), U("a"));
    EXPECT_EQ(ErsteNamen({U("a"), U("b")}, 2), U("a, b"));
    EXPECT_EQ(ErsteNamen({U("a"), U("b"), U("c")}, 2), U("a, b und 1 weitere"));
    // Two names are written out and the rest only counted: 5 - 2 = 3.
    EXPECT_EQ(ErsteNamen({U("a"), U("b"), U("c"), U("d"), U("e")}, 2), U("a, b und 3 weitere"));
}

// The coordinate texts of the NAS export read from the database's bytes: every reader gives
// what the program's text functions give for the same text, values and failures alike.
#include "common/text.h"
#include "database/dao.h"
#include "exchange/nasexport/ggschluessel.h"
#include "exchange/nasexport/ggzerlegen.h"
#include "geometry/ringe.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plain decimals read as from_chars reads them, to the last bit: short and long digit runs,
// values beside the ties of the three-decimal key, the limits of the quick path (2^53,
// 22 decimals); anything else is no plain decimal.
TEST(GGZerlegen, PlainDecimalsToTheLastBit)
{
    for (const char* t : {"0", "-0", "+7", "412345.678", "5812345.6785", "5812345.6775", "0.1", "0.0005", "-12345.6784999",
                          "9007199254740992", "9007199254740993", "90071992547409.93", "123456789012345678901234567890",
                          "1.0000000000000000000001", "0.0000000000000000000000001", "4123456789012.123456789",
                          "00000412345.6700000", "-0.0000000000000000000000000000000000001"}) {
        double schnell = 0, genau = 0;
        ASSERT_TRUE(GGDezimal(t, &schnell)) << t;
        const char* anfang = t[0] == '+' ? t + 1 : t;
        std::from_chars(anfang, t + std::strlen(t), genau);
        EXPECT_EQ(std::memcmp(&schnell, &genau, sizeof(double)), 0) << t << ": " << schnell << " " << genau;
    }
    for (const char* t : {"", "-", "+", ".5", "5.", "1e3", "1.5.3", "12abc", " 1", "1 ", "--1", "0x10"}) {
        double w = 0;
        EXPECT_FALSE(GGDezimal(t, &w)) << t;
    }
}

// A position's values as the collection reads them: ";" and blanks separate, pieces that are
// no plain decimal are read in XML's number form, other characters through the text form.
// A piece that is no number there refuses the position, on the quick path and beside it.
TEST(GGZerlegen, PositionValuesAsTheTextFormReadsThem)
{
    const struct { const char* text; std::vector<double> werte; } fälle[] = {
        {"412345.67 5812345.89", {412345.67, 5812345.89}},
        {"  1 2;3  4 ; 5 6;", {1, 2, 3, 4, 5, 6}},
        {";;", {}},
        {"1. .5 +2 1e3", {1, 0.5, 2, 1000}},
        {"\t1 2\r\n", {1, 2}},
        {"1 2\n 3 4", {1, 2, 3, 4}},
        {"", {}},
    };
    std::vector<double> werte;
    for (const auto& f : fälle) {
        GGPositionswerte(f.text, werte);
        EXPECT_EQ(werte, f.werte) << f.text;
    }
    for (const char* t : {"1\t2 3", "412000.900x 1", "1 2;3-4 5", "0x1p3 1", "&H10 1", "1,5e3 1"})
        EXPECT_THROW(GGPositionswerte(t, werte), DBFehler) << t;
}

// Rings as KoordStringZuRing reads them, for texts of the quick path and beside it.
TEST(GGZerlegen, RingsAsTheRingReaderReadsThem)
{
    for (const char* t : {"0 0 10 0 10 5 0 0", "0 0  10 0 10 5 0 0;1 1 2 1 2 2 1 1", "0 0 1 1", "0 0 0 0 1 1 1 1 2 2",
                          "1 2 1.0 2 3 4 5 6", ";", "5 6;;7 8 9 10 11 12", "   ", "", "1 2 3 4 5\t6 7", "+1 -2 3 4 5 6",
                          "1 2 3 4 5 6 1e2 4"}) {
        const KoordRinge soll = KoordStringZuRing(QString::fromLatin1(t), QStringLiteral(";"), QStringLiteral(" "));
        GGRinge ist;
        GGRingeLesen(t, ist);
        ASSERT_EQ(ist.Anzahl(), soll.size()) << t;
        for (std::size_t r = 0; r < soll.size(); ++r) {
            ASSERT_EQ(ist.ende[r] - ist.Anfang(r), soll[r].Punkte.size()) << t << " ring " << r;
            for (std::size_t i = 0; i < soll[r].Punkte.size(); ++i) {
                EXPECT_EQ(ist.punkte[ist.Anfang(r) + i].Rechtswert, soll[r].Punkte[i].Rechtswert) << t;
                EXPECT_EQ(ist.punkte[ist.Anfang(r) + i].Hochwert, soll[r].Punkte[i].Hochwert) << t;
            }
        }
    }
    // What the ring reader refuses is refused alike.
    for (const char* t : {"1 2 3", "1 2; 3 4 5 6 7 8", "1 2 3 4 x 6", "1 2 3 4 5 6 ;", "0 0 1 0 1 1 ;2 2 3 2 3 3",
                          "1 2\t3 4 5 6"}) {
        EXPECT_THROW(KoordStringZuRing(QString::fromLatin1(t), QStringLiteral(";"), QStringLiteral(" ")), KoordFehler) << t;
        GGRinge ist;
        EXPECT_THROW(GGRingeLesen(t, ist), KoordFehler) << t;
    }
}

// First points and single coordinates as object and text records write them.
TEST(GGZerlegen, FirstPointsAsTheRecordsWriteThem)
{
    const struct { const char* position; const char* y; const char* x; } fälle[] = {
        {"  412345.67 5812345.8949 9 9", "412345.670", "5812345.895"},
        {"1 2 ;3 4", "1.000", "2.000"},
        {"1  2", "1.000", ""},   // a double blank: the second value is empty
        {"7", "7.000", ""},
        {"", "", ""},
        {"4.1234567E5\t 3", "412345.670", "3.000"},   // TextFeld drops the tab
    };
    for (const auto& f : fälle) {
        std::string y, x;
        GGErsterPunkt(f.position, y, x);
        EXPECT_EQ(y, f.y) << f.position;
        EXPECT_EQ(x, f.x) << f.position;
    }
    std::string y, x;
    EXPECT_THROW(GGErsterPunkt("1;2 3", y, x), DBFehler);   // "1;2" is no number
    std::vector<std::string_view> teile;
    ASSERT_TRUE(GGBlankTeile("  a  b c ", teile));
    EXPECT_EQ(teile, (std::vector<std::string_view>{"a", "b", "c"}));
    ASSERT_TRUE(GGBlankTeile("", teile));
    EXPECT_EQ(teile, (std::vector<std::string_view>{""}));
    EXPECT_FALSE(GGBlankTeile("a\tb", teile));
}

// Plain decimals at and beside the half-millimetre ties, written by every way a coordinate
// takes into the records: read from the bytes, through the text functions, as a first
// point and as a pair's key. All give the three-decimal text of the value written, ties away
// from zero (worked by hand; ties to even would give the digits in the second column).
TEST(GGZerlegen, PlainDecimalTiesRoundAsTheirText)
{
    const struct { const char* text; const char* aus; } fälle[] = {
        {"5812345.6745", "5812345.675"},     // even: .674
        {"5812345.67449", "5812345.674"},
        {"5812345.67451", "5812345.675"},
        {"5812345.6735", "5812345.674"},
        {"412530.1225", "412530.123"},       // even: .122
        {"412530.1235", "412530.124"},
        {"-412530.1225", "-412530.123"},
        {"33412530.1225", "33412530.123"},   // easting with its zone
        {"0.0005", "0.001"},                 // even: 0.000
        {"-0.0005", "-0.001"},
        {"0.0025", "0.003"},                 // even: 0.002
        {"0.00049", "0.000"},
        {"1.0005", "1.001"},
        {"412530.123", "412530.123"},
        {"412530.1224999", "412530.122"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.text);
        std::string bytes;
        GGKoordinateAnhängen(f.text, bytes);
        EXPECT_EQ(bytes, f.aus);
        EXPECT_EQ(GGKoordinatenText(QString::fromLatin1(f.text)), QString::fromLatin1(f.aus));
        std::string y, x;
        GGErsterPunkt(std::string(f.text) + " " + f.text, y, x);
        EXPECT_EQ(y, f.aus);
        EXPECT_EQ(x, f.aus);
        std::vector<double> werte;
        GGPositionswerte(std::string(f.text) + " 1", werte);
        ASSERT_EQ(werte.size(), 2u);
        EXPECT_EQ(GGSchluesselText(GGSchluesselAus(werte[0], werte[1])), QString::fromLatin1(f.aus) + QStringLiteral(",1.000"));
    }
}

}  // namespace

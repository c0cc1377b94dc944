// The key of a coordinate pair: whole millimetres that agree with the pair's "0.000" text,
// and the hash of the collected pairs.
#include "common/zahl.h"
#include "database/dao.h"
#include "exchange/nasexport/ggpunktindex.h"
#include "exchange/nasexport/ggschluessel.h"
#include "support/frist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <limits>

namespace {

// Values and the millimetres of their "0.000" text, worked by hand: ties (on the value's 15
// significant digits) go away from zero, everything else to the nearest millimetre.
TEST(GGSchluessel, MillimeterRoundLikeTheThreeDecimalText)
{
    const struct { double wert; std::int64_t mm; const char* text; } fälle[] = {
        {0.0005, 1, "0.001"},
        {-0.0005, -1, "-0.001"},
        {0.0004999, 0, "0.000"},
        {-0.0004, 0, "0.000"},            // no "-0.000": the sign goes with the digits
        {-0.0, 0, "0.000"},
        {12345.6785, 12345679, "12345.679"},     // binary just below the tie, decimal on it
        {-12345.6785, -12345679, "-12345.679"},
        {12345.6784999, 12345678, "12345.678"},
        {1.0005, 1001, "1.001"},
        {2.0015, 2002, "2.002"},
        {412345.67, 412345670, "412345.670"},
        {5812345.6785, 5812345679, "5812345.679"},
        {5812345.6775, 5812345678, "5812345.678"},
        {395123.456, 395123456, "395123.456"},
        {0.0015, 2, "0.002"},
        {1e13, 10000000000000000, "10000000000000.000"},   // beyond the quick path
    };
    for (const auto& f : fälle) {
        EXPECT_EQ(GGMillimeter(f.wert), f.mm) << f.text;
        EXPECT_EQ(GGMillimeterText(f.mm), QString::fromLatin1(f.text)) << f.text;
        EXPECT_EQ(ZahlFormat(f.wert, QStringLiteral("0.000")), QString::fromLatin1(f.text)) << f.text;
    }
}

// Around every tie of a delivery's range the key and the number module's text agree.
TEST(GGSchluessel, KeyAndTextAgreeAtTheTies)
{
    for (double basis : {0.0, 1.0, 412345.0, 5812345.0, -412345.0}) {
        for (int k = 0; k < 2000; ++k) {
            for (double d : {-1e-9, 0.0, 1e-9}) {
                const double w = basis + (k + 0.5) / 1000.0 + d;
                ASSERT_EQ(GGMillimeterText(GGMillimeter(w)), ZahlFormat(w, QStringLiteral("0.000"))) << w;
            }
        }
    }
}

TEST(GGSchluessel, ValueBeyondAnyPlaceIsAClearError)
{
    EXPECT_EQ(GGMillimeter(9e15), 9000000000000000000);
    try {
        GGMillimeter(1e16);
        FAIL() << "no error";
    } catch (const DBFehler& e) {
        EXPECT_EQ(e.nummer, 6);
    }
}

// A value no double holds, and the values that are no number, give no key: written as 0 they
// would put the point at the origin.
TEST(GGSchluessel, InfiniteOrNoNumberIsRefused)
{
    const QString vierhundert(400, QLatin1Char('4'));
    const QString fälle[] = {vierhundert + QStringLiteral(".000"), QStringLiteral("-") + vierhundert,
                             QStringLiteral("1e309"), QStringLiteral("-1e309"), QStringLiteral("inf"),
                             QStringLiteral("-Infinity"), QStringLiteral("INF"), QStringLiteral("NaN")};
    for (const QString& t : fälle) {
        const double w = GGZahl(t);
        EXPECT_FALSE(std::isfinite(w)) << t.left(20).toStdString();
        try {
            GGMillimeter(w);
            ADD_FAILURE() << "no error for " << t.left(20).toStdString();
        } catch (const DBFehler& e) {
            EXPECT_EQ(e.nummer, 6);
        }
    }
    // a long text that a double holds is read at full length; a tiny one is 0
    EXPECT_EQ(GGZahl(QStringLiteral("412345.6780000000000000000000000000000000000000")), 412345.678);
    EXPECT_EQ(GGZahl(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")), 0.0);
    EXPECT_EQ(GGZahl(QString(39, QLatin1Char('0')) + QStringLiteral("12")), 12.0);
}

// A coordinate value is a number in XML's form in full, or it is refused with its text: read
// as far as it goes, "412000.900x" would be 412000.9 and "&H7FFFFFFF" 2147483647, a point
// where the delivery never put one.
TEST(GGSchluessel, ValuesAreNumbersInFullOrRefused)
{
    const struct { const char* text; double wert; } gelesen[] = {
        {"412000.900", 412000.9}, {"5712345.123", 5712345.123}, {"4.12e5", 412000}, {"-0.5", -0.5},
        {"+12", 12},              {".5", 0.5},                  {"5.", 5},          {"412E-3", 0.412},
        {"17", 17},               {"5712345.123\n", 5712345.123},   // a pretty-printed list's line end
    };
    for (const auto& f : gelesen)
        EXPECT_EQ(GGZahl(QString::fromLatin1(f.text)), f.wert) << f.text;
    // the message quotes the text, a TAB in it written as its reference, an "&" as "&amp;"
    const struct { const char* text; const char* zitat; } abgelehnt[] = {
        {"0x1p3", "0x1p3"}, {"1,5e3", "1,5e3"}, {"412000.900x", "412000.900x"}, {"&H7FFFFFFF", "&amp;H7FFFFFFF"},
        {"&O17", "&amp;O17"},   {"1D3", "1D3"},     {"12abc", "12abc"},             {"abc", "abc"},
        {"1\t2", "1&#x9;2"}, {"1.5.3", "1.5.3"}, {"-", "-"},                     {"", ""},
    };
    for (const auto& [text, zitat] : abgelehnt) {
        try {
            const double w = GGZahl(QString::fromLatin1(text));
            ADD_FAILURE() << text << " read as " << w;
        } catch (const DBFehler& e) {
            EXPECT_EQ(e.nummer, 9) << text;
            EXPECT_EQ(e.beschreibung, QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: \"") + QString::fromLatin1(zitat) +
                                          QStringLiteral("\"]"));
        }
    }
    // a position with one such value is refused as a whole, not read up to it
    std::vector<double> werte;
    GGPositionsWerte(QStringLiteral(" 412000.900 5712345.123;412001.5\n 5712346 "), werte);
    EXPECT_EQ(werte, (std::vector<double>{412000.9, 5712345.123, 412001.5, 5712346}));
    EXPECT_THROW(GGPositionsWerte(QStringLiteral("412000.900 5712345.123;412000.900x 5712345.123"), werte), DBFehler);
}

TEST(GGSchluessel, PairTextAndNotations)
{
    EXPECT_EQ(GGSchluesselText({395123456, 5812345678}), QStringLiteral("395123.456,5812345.678"));
    EXPECT_EQ(GGSchluesselText({-5, 12}), QStringLiteral("-0.005,0.012"));
    EXPECT_EQ(GGSchluesselAus(GGZahl(u"412345.67"), GGZahl(u"1")), GGSchluesselAus(GGZahl(u"412345.670"), GGZahl(u"1.0004")));
}

// A coordinate of an object or text record is written as the point records write theirs,
// whatever the spelling; the values and texts are worked by hand. A text that is no number
// in XML's form is refused (9), a number no place has too (6).
TEST(GGSchluessel, CoordinateTextOfObjectsAndTexts)
{
    const struct { const char* text; const char* aus; int fehler; } fälle[] = {
        {"412345.678", "412345.678", 0},   {"+412345.67", "412345.670", 0},  {"4.1234567E5", "412345.670", 0},
        {"4.1234567e+5", "412345.670", 0}, {"0412345.670", "412345.670", 0}, {"412345", "412345.000", 0},
        {"41234567E-2", "412345.670", 0},  {"412345.6785", "412345.679", 0}, {"-12.5", "-12.500", 0},
        {"-0.0004", "0.000", 0},           {"", "", 0},
        {"412345.67x", nullptr, 9},        {"abc", nullptr, 9},              {"+", nullptr, 9},
        {"&H10", nullptr, 9},              {"1D3", nullptr, 9},              {"Infinity", nullptr, 6},
        {"INF", nullptr, 6},               {"1e309", nullptr, 6},
    };
    for (const auto& f : fälle) {
        const QString text = QString::fromLatin1(f.text);
        try {
            EXPECT_EQ(GGKoordinatenText(text), QString::fromLatin1(f.aus)) << f.text;
            EXPECT_EQ(f.fehler, 0) << f.text << " was not refused";
        } catch (const DBFehler& e) {
            EXPECT_EQ(e.nummer, f.fehler) << f.text;
            if (f.fehler == 9) {
                EXPECT_EQ(e.beschreibung, QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: \"") +
                                              QString(text).replace(u'&', QStringLiteral("&amp;")) + QStringLiteral("\"]"));
            }
        }
    }
}

TEST(GGPunktIndex, NumbersInOrderAndFindsEveryKeyAcrossGrowth)
{
    // A table that fills up would search its slots without end.
    const Frist frist(120, "inserting into and looking up the point index");
    GGPunktIndex index;
    EXPECT_EQ(index.Finden({1, 2}), 0u);
    const std::uint32_t n = 70000;   // past the first key block and several slot tables
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(index.Einfügen({std::int64_t(i) * 1000, -std::int64_t(i % 7)}, std::int16_t(i % 3)), i + 1);
    EXPECT_EQ(index.Anzahl(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(index.Finden({std::int64_t(i) * 1000, -std::int64_t(i % 7)}), i + 1);
        ASSERT_EQ(index.Tabelle(i + 1), std::int16_t(i % 3));
    }
    EXPECT_EQ(index.Finden({1000, 0}), 0u);   // the easting of point 2 with another northing
    EXPECT_EQ(index.Schluessel(65537), (GGSchluessel{65536000, -(65536 % 7)}));
    index.TabelleSetzen(3, GGPunktIndex::kKeineTabelle);
    EXPECT_EQ(index.Tabelle(3), GGPunktIndex::kKeineTabelle);
    index.Leeren();
    EXPECT_EQ(index.Anzahl(), 0u);
    EXPECT_EQ(index.Finden({0, 0}), 0u);
}

// The first slot table holds 1,024 slots and at most three quarters of them are taken: at
// the counts around that fill and around its size every key is found and an absent key is
// answered 0 (the search ends at a free slot).
TEST(GGPunktIndex, GrowsPastItsFirstSizeAndAnswersAbsentKeysWhenFullest)
{
    const Frist frist(120, "inserting into and looking up the point index");
    for (std::uint32_t n : {767u, 768u, 769u, 1024u, 1025u}) {
        SCOPED_TRACE(n);
        GGPunktIndex index;
        for (std::uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(index.Einfügen({std::int64_t(i), 7}, 0), i + 1);
        for (std::uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(index.Finden({std::int64_t(i), 7}), i + 1);
        for (std::int64_t k = 0; k < 2000; ++k)
            ASSERT_EQ(index.Finden({k, 8}), 0u);
    }
}

}  // namespace

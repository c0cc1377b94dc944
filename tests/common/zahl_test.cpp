#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <stdlib.h>
#include <string>
#include "common/zahl.h"
#include "common/zahlbytes.h"

namespace {
// The C library's reading of a decimal with "." as its point, whatever locale the process
// runs in (the program's numbers never follow it).
double CLesen(const std::string& text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, c);
}
}  // namespace

TEST(Zahl, ValLeadingNumberRule)
{
    struct { const char* text; double wert; } fälle[] = {
        {"", 0}, {"abc", 0}, {"12", 12}, {" 1 2 3", 123}, {"12abc", 12}, {"1.5", 1.5},
        {"-1.5", -1.5}, {"+3", 3}, {".5", 0.5}, {"1.2.3", 1.2}, {"1e3", 1000}, {"1D3", 1000},
        {"2.5E-2", 0.025}, {"1E", 1}, {"1e+", 1}, {"\t4\n2", 42}, {"&H10", 16}, {"&hff", 255},
        {"&O17", 15}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"- 7", -7},
        {"12,5", 12}, {"5.", 5}, {"x5", 0}, {"&", 0}, {"&X12", 0},
    };
    for (auto& f : fälle)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(f.text)), f.wert) << f.text;
}

TEST(Zahl, ZahlLesenIsStrict)
{
    double v = -1;
    EXPECT_TRUE(ZahlLesen(" 12.5 ", &v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_FALSE(ZahlLesen("12.5abc", &v));
    EXPECT_FALSE(ZahlLesen("", &v));
    EXPECT_FALSE(ZahlLesen("abc", &v));
    EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST(Zahl, DefaultNumberText)
{
    struct { double wert; const char* text; } fälle[] = {
        {0, "0"}, {1, "1"}, {-1, "-1"}, {0.5, "0.5"}, {-0.5, "-0.5"}, {1.5e-5, "1.5E-05"},
        {0.0001, "0.0001"}, {1e101, "1E+101"}, {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E+15"}, {1200.45 + 300.1, "1500.55"},
        {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {5678901.234, "5678901.234"},
        {32512345.678, "32512345.678"}, {100, "100"}, {-2.5e-7, "-2.5E-07"},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ZahlText(f.wert), QString::fromLatin1(f.text)) << f.text;
}

TEST(Zahl, PatternsRoundHalfAwayFromZero)
{
    struct { double wert; const char* muster; const char* text; } fälle[] = {
        {1523.455, "0.00", "1523.46"}, {2.5, "0", "3"}, {-2.5, "0", "-3"}, {0.125, "0.00", "0.13"},
        {1.005, "0.00", "1.01"}, {12.3, "0000000.00", "0000012.30"}, {0, "#", ""}, {5, "###", "5"},
        {1234, "#", "1234"}, {7, "0000", "0007"}, {12345, "000", "12345"}, {3.14159, "0.000", "3.142"},
        {-0.001, "0.00", "0.00"}, {99.995, "0.00", "100.00"}, {12345, "00000.", "12345."},
        {45.25, "000.0", "045.3"}, {0.5, "#.0", ".5"}, {1.5, "0.##", "1.5"}, {2, "0.##", "2."},
        {123.456, "0", "123"}, {5678901.2345, "0000000.0000", "5678901.2345"},
        {1e20, "0", "100000000000000000000"},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ZahlFormat(f.wert, QString::fromLatin1(f.muster)), QString::fromLatin1(f.text))
            << f.wert << " " << f.muster;
}

TEST(Zahl, RoundingHalvesToEven)
{
    struct { double wert; int stellen; double ergebnis; } fälle[] = {
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.125, 2, 0.12}, {0.135, 2, 0.14},
        {2.675, 2, 2.68}, {1.0049, 2, 1.0}, {1234.5678, 1, 1234.6}, {0.05, 1, 0.0}, {0.15, 1, 0.2},
        {-0.15, 1, -0.2}, {123.45, -1, 120}, {0, 3, 0},
        // only an exact tie goes to the even neighbour; next to a tie the ordinary way holds
        {2.51, 0, 3}, {2.49, 0, 2}, {-2.51, 0, -3}, {-2.49, 0, -2}, {2.5000001, 0, 3},
        {0.1251, 2, 0.13}, {0.1249, 2, 0.12}, {3.49, 0, 3}, {3.51, 0, 4}, {-3.5, 0, -4},
    };
    for (auto& f : fälle)
        EXPECT_DOUBLE_EQ(RundenGerade(f.wert, f.stellen), f.ergebnis) << f.wert << " " << f.stellen;

    struct { double wert; int stellen; double ergebnis; } kaufmännisch[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.125, 2, 0.13}, {2.49, 0, 2}, {-2.49, 0, -2}, {2.51, 0, 3},
        {1.005, 2, 1.01}, {3.5, 0, 4},
    };
    for (auto& f : kaufmännisch)
        EXPECT_DOUBLE_EQ(RundenKaufmännisch(f.wert, f.stellen), f.ergebnis) << f.wert << " " << f.stellen;

    struct { double wert; std::int64_t ganz; } ganzzahl[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.51, 3}, {2.49, 2}, {-2.51, -3}, {-2.49, -2}, {0.5, 0}, {1.5, 2},
    };
    for (auto& f : ganzzahl)
        EXPECT_EQ(GanzzahlGerade(f.wert), f.ganz) << f.wert;
}

// A number read from outside can be anything: the whole number is the nearest one the type
// holds, NaN is 0.
TEST(Zahl, WholeNumbersStayInTheirRange)
{
    constexpr std::int64_t Max64 = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Min64 = std::numeric_limits<std::int64_t>::min();
    const double unendlich = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct { double wert; std::int64_t gerade, ab; int geradeInt, abInt; } fälle[] = {
        {2.5, 2, 2, 2, 2},
        {-2.9, -3, -2, -3, -2},
        {-2.5, -2, -2, -2, -2},
        {1e103, Max64, Max64, 2147483647, 2147483647},
        {-1e103, Min64, Min64, -2147483647 - 1, -2147483647 - 1},
        {unendlich, Max64, Max64, 2147483647, 2147483647},
        {-unendlich, Min64, Min64, -2147483647 - 1, -2147483647 - 1},
        {nan, 0, 0, 0, 0},
        // 2^63 itself is one past the range, -2^63 its lower end, 2^63 - 1024 the last double
        // below; rounding first takes that to 15 digits, 9.22337203685477E+18, whose double is
        // 9223372036854769664
        {9223372036854775808.0, Max64, Max64, 2147483647, 2147483647},
        {-9223372036854775808.0, Min64, Min64, -2147483647 - 1, -2147483647 - 1},
        {9223372036854774784.0, 9223372036854769664, 9223372036854774784, 2147483647, 2147483647},
        // around the ends of int: 2147483647.5 rounds to the even 2147483648, one past the end
        {2147483647.5, 2147483648, 2147483647, 2147483647, 2147483647},
        {2147483646.5, 2147483646, 2147483646, 2147483646, 2147483646},
        {-2147483648.9, -2147483649, -2147483648, -2147483647 - 1, -2147483647 - 1},
        {3e9, 3000000000, 3000000000, 2147483647, 2147483647},
    };
    for (const auto& f : fälle) {
        EXPECT_EQ(GanzzahlGerade(f.wert), f.gerade) << f.wert;
        EXPECT_EQ(GanzzahlAbgeschnitten(f.wert), f.ab) << f.wert;
        EXPECT_EQ(GanzzahlGeradeInt(f.wert), f.geradeInt) << f.wert;
        EXPECT_EQ(GanzzahlAbgeschnittenInt(f.wert), f.abInt) << f.wert;
    }
    // halves away from zero
    struct { double wert; std::int64_t ganz; int ganzInt; } kaufmännisch[] = {
        {2.5, 3, 3}, {-2.5, -3, -3}, {2.49, 2, 2}, {1e103, Max64, 2147483647}, {-unendlich, Min64, -2147483647 - 1},
        {nan, 0, 0}, {2147483646.5, 2147483647, 2147483647}, {2147483647.5, 2147483648, 2147483647},
    };
    for (const auto& f : kaufmännisch) {
        EXPECT_EQ(GanzzahlKaufmännisch(f.wert), f.ganz) << f.wert;
        EXPECT_EQ(GanzzahlKaufmännischInt(f.wert), f.ganzInt) << f.wert;
    }
}

// Values written with at most 15 digits, rounded on their decimal text by hand: the result
// must be the very double of the rounded text, on and next to ties and far from them.
TEST(Zahl, RoundingMatchesTheDecimalTextExactly)
{
    std::uint64_t z = 99;
    auto zufall = [&](std::uint64_t n) {
        z = z * 6364136223846793005ULL + 1442695040888963407ULL;
        return (z >> 11) % n;
    };
    for (int i = 0; i < 20000; ++i) {
        const int stellen = int(zufall(5));
        const std::uint64_t ganz = zufall(i % 3 == 0 ? 10 : 10000000);
        std::string bruch;
        for (int k = 0; k < stellen; ++k)
            bruch += char('0' + zufall(10));
        const int folge = i % 4 == 0 ? 50 : i % 4 == 1 ? int(49 + zufall(3)) : int(zufall(100));
        bruch += char('0' + folge / 10);
        bruch += char('0' + folge % 10);
        const bool negativ = zufall(2) == 1;
        const std::string text = (negativ ? "-" : "") + std::to_string(ganz) + "." + bruch;
        const double wert = CLesen(text);
        for (const bool gerade : {true, false}) {
            // whole units of 10^-stellen, then the two digits behind decide
            std::uint64_t k = ganz;
            for (int s = 0; s < stellen; ++s)
                k = k * 10 + std::uint64_t(bruch[std::size_t(s)] - '0');
            const bool auf = folge > 50 || (folge == 50 && (!gerade || k % 2 == 1));
            k += auf ? 1 : 0;
            const double erwartet = k == 0 ? 0.0 : CLesen((negativ ? "-" : "") + std::to_string(k) + "e-" +
                                                          std::to_string(stellen));
            const double ist = gerade ? RundenGerade(wert, stellen) : RundenKaufmännisch(wert, stellen);
            ASSERT_EQ(ist, erwartet) << text << " " << stellen << (gerade ? " even" : " away");
            if (!gerade) {
                // the pattern rounds the same way
                std::string ziffern = std::to_string(k);
                if (ziffern.size() < std::size_t(stellen + 1))
                    ziffern.insert(0, std::size_t(stellen + 1) - ziffern.size(), '0');
                std::string text2 = (negativ && k != 0 ? "-" : "") + ziffern.substr(0, ziffern.size() - std::size_t(stellen));
                if (stellen > 0)
                    text2 += "." + ziffern.substr(ziffern.size() - std::size_t(stellen));
                const QString muster = stellen > 0 ? QStringLiteral("0.") + QString(stellen, QLatin1Char('0')) : QStringLiteral("0");
                ASSERT_EQ(ZahlFormat(wert, muster).toStdString(), text2) << text;
            }
        }
    }
}

TEST(Zahl, IndependentOfProcessLocale)
{
    // scripts/install-deps.sh generates de_DE.UTF-8, whose decimal separator is ","
    struct Zurück {
        std::string merk;
        ~Zurück() { std::setlocale(LC_ALL, merk.c_str()); }
    } zurück{std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C"};
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed (scripts/install-deps.sh generates de_DE.UTF-8)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(Val("12,5"), 12);
    EXPECT_DOUBLE_EQ(Val("2.5E-2"), 0.025);
    double v = 0;
    EXPECT_TRUE(ZahlLesen("1234.5", &v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_FALSE(ZahlLesen("1234,5", &v));
    EXPECT_EQ(ZahlText(1.5), "1.5");
    EXPECT_EQ(ZahlText(1.5e-5), "1.5E-05");
    EXPECT_EQ(ZahlFormat(1523.455, "0.00"), "1523.46");
    EXPECT_DOUBLE_EQ(RundenGerade(2.675, 2), 2.68);
}

// Plain decimals of one to four places, over signs, leading zeros in the decimals and integer
// parts up to eleven digits: every reader gives the very double that the C library's reader
// gives for the same text, and the default text of that double is the decimal again.
TEST(Zahl, SchlichteDezimalzahlenBitgenau)
{
    std::uint64_t z = 12345;
    auto zufall = [&](std::uint64_t n) {
        z = z * 6364136223846793005ULL + 1442695040888963407ULL;
        return (z >> 11) % n;
    };
    const std::uint64_t grenzen[] = {10, 1000, 100000, 100000000, 100000000000ULL};
    for (int i = 0; i < 6000; ++i) {
        const std::uint64_t ganz = zufall(grenzen[i % 5]);
        const int stellen = 1 + int(zufall(4));
        std::string bruch;
        for (int k = 0; k < stellen; ++k)
            bruch += char('0' + zufall(i % 7 == 0 ? 2 : 10));   // every seventh mostly zeros
        const bool negativ = zufall(2) == 1;
        const std::string text = (negativ ? "-" : "") + std::to_string(ganz) + "." + bruch;
        const double erwartet = CLesen(text);

        const QString q = QString::fromStdString(text);
        ASSERT_EQ(Val(q), erwartet) << text;
        ASSERT_EQ(std::signbit(Val(q)), std::signbit(erwartet)) << text;
        double gelesen = 0;
        ASSERT_TRUE(ZahlLesen(q, &gelesen)) << text;
        ASSERT_EQ(gelesen, erwartet) << text;
        ASSERT_EQ(ZahlTextLesen(text.data(), text.data() + text.size()), erwartet) << text;

        // The decimal as it is written: no trailing zeros, no point without decimals, no sign on zero.
        std::string kurz = bruch;
        while (!kurz.empty() && kurz.back() == '0')
            kurz.pop_back();
        const bool null = ganz == 0 && kurz.empty();
        const std::string geschrieben =
            null ? "0" : (negativ ? "-" : "") + std::to_string(ganz) + (kurz.empty() ? "" : "." + kurz);
        ASSERT_EQ(ZahlText(erwartet).toStdString(), geschrieben) << text;
        char bytes[ZahlTextBytesGröße];
        ASSERT_EQ(std::string(bytes, std::size_t(ZahlTextBytes(erwartet, bytes))), geschrieben) << text;
    }
}

// XML's number form as a table: each text with the value it gives, or refused (nullopt).
// Values are the decimal the text spells; a refused text leaves the target alone.
TEST(Zahl, XmlZahlLesenTakesXmlsFormOnly)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QString vierhundert(400, QLatin1Char('4'));
    const QString winzig = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    const struct { QString text; std::optional<double> wert; } fälle[] = {
        {"412000.900", 412000.9},   {"5712345.123", 5712345.123}, {"-0.5", -0.5},     {"+12", 12},
        {".5", 0.5},                {"5.", 5},                    {"-.5", -0.5},      {"+5.", 5},
        {"4.12e5", 412000},         {"4.12E+5", 412000},          {"412E-3", 0.412},  {".5e1", 5},
        {"5.e1", 50},               {"0041", 41},                 {"0", 0},           {"1e0", 1},
        {" \t\r\n12.5\n ", 12.5},   // XML white space around
        {"INF", inf},               {"+INF", inf},                {"-INF", -inf},
        {"1e309", inf},             {"-1e309", -inf},             {"1e-400", 0},
        {vierhundert, inf},         {"-" + vierhundert + ".5", -inf},
        {vierhundert + "e-395", 4.444444444444444e4},     // many digits, in range after all
        {winzig, 0},                {winzig + "e400", 0.1},
        {"1e99999999999999999999", inf}, {"1e-99999999999999999999", 0},
        {"", {}},        {" ", {}},          {"0x1p3", {}},   {"1,5e3", {}},   {"412000.900x", {}},
        {"&H7FFFFFFF", {}}, {"&O17", {}},    {"1D3", {}},     {"1 2", {}},     {"1\t2", {}},
        {"+", {}},       {"-", {}},          {".", {}},       {"+.", {}},      {"e5", {}},
        {".e5", {}},     {"1e", {}},         {"1e+", {}},     {"1e5.5", {}},   {"++1", {}},
        {"+-1", {}},     {"1.2.3", {}},      {"- 1", {}},     {"1e 5", {}},    {"inf", {}},
        {"Infinity", {}}, {"nan", {}},       {"+NaN", {}},    {"-NaN", {}},    {"INFx", {}},
        {QString::fromUtf8("\u0661\u0662"), {}},   // digits of another script
        {QString::fromUtf8("\uff11\uff12"), {}},   // full-width digits
        {QString::fromUtf8("12\u00a0"), {}},       // no-break space is no XML white space
    };
    for (const auto& f : fälle) {
        double w = -7;
        const bool gelesen = XmlZahlLesen(f.text, &w);
        ASSERT_EQ(gelesen, f.wert.has_value()) << f.text.left(30).toStdString();
        if (!f.wert)
            EXPECT_EQ(w, -7) << f.text.left(30).toStdString();
        else if (std::isinf(*f.wert) || *f.wert == 0)
            EXPECT_EQ(w, *f.wert) << f.text.left(30).toStdString();
        else
            EXPECT_DOUBLE_EQ(w, *f.wert) << f.text.left(30).toStdString();
    }
    double w = 0;
    ASSERT_TRUE(XmlZahlLesen(u"NaN", &w));
    EXPECT_TRUE(std::isnan(w));
    // the sign of a zero is kept, also where the value is below a double
    for (const char* t : {"-0", "-0.0", "-1e-400"}) {
        ASSERT_TRUE(XmlZahlLesen(QString::fromLatin1(t), &w)) << t;
        EXPECT_TRUE(w == 0 && std::signbit(w)) << t;
    }
}

// A decimal reads to the very double of the C library's reader, as ZahlLesen's does: the
// strict form changes which texts are numbers, never the value of one.
TEST(Zahl, XmlZahlLesenGivesTheValueOfZahlLesen)
{
    for (const char* t : {"412000.900", "5712345.123", "0.1", "-12345.6785", "4.1234567E5", "41234567e-2",
                          "9007199254740993", "1.7976931348623157e308", "2.2250738585072011e-308", "4.9e-324",
                          "123456789012345678901234567890.123456789"}) {
        double a = 0, b = 1;
        ASSERT_TRUE(XmlZahlLesen(QString::fromLatin1(t), &a)) << t;
        ASSERT_TRUE(ZahlLesen(QString::fromLatin1(t), &b)) << t;
        EXPECT_EQ(a, b) << t;
    }
}

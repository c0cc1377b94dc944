// Numbers of the C library with "." for the calling thread alone, whatever locale the
// process or the thread has.
#include "common/zahlenmitpunkt.h"
#include "support/gebietsschema.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace {

std::string EinsKommaFünf()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
}

double Gelesen(const char* text) { return std::strtod(text, nullptr); }

TEST(ZahlenMitPunkt, NurDerEigeneFadenUndNurSolangeEsLebt)
{
    const ProzessGebietsschema gebiet(DeutschesGebietsschema);
    ASSERT_TRUE(gebiet.Gesetzt());
    std::string andererFaden;
    {
        const ZahlenMitPunkt punkt;
        EXPECT_EQ(EinsKommaFünf(), "1.5");
        EXPECT_EQ(Gelesen("2.25"), 2.25);
        {
            const ZahlenMitPunkt innen;
            EXPECT_EQ(EinsKommaFünf(), "1.5");
        }
        EXPECT_EQ(EinsKommaFünf(), "1.5");   // the inner one gave back the point
        // The process keeps the user's locale: another thread writes as it does.
        std::thread([&] { andererFaden = EinsKommaFünf(); }).join();
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), DeutschesGebietsschema);
        // The other categories stay the thread's: UTF-8 characters of more than one byte.
        EXPECT_GT(MB_CUR_MAX, 1u);
    }
    EXPECT_EQ(andererFaden, "1,5");
    EXPECT_EQ(EinsKommaFünf(), "1,5");
    EXPECT_EQ(Gelesen("2,25"), 2.25);
}

// A thread that has a locale of its own gets it back, not the process's.
TEST(ZahlenMitPunkt, EinFadenMitEigenemGebietsschemaBekommtEsZurück)
{
    const ProzessGebietsschema gebiet("C");
    ASSERT_TRUE(gebiet.Gesetzt());
    const locale_t deutsch = newlocale(LC_ALL_MASK, DeutschesGebietsschema, locale_t(0));
    ASSERT_NE(deutsch, locale_t(0)) << "the locale " << DeutschesGebietsschema
                                    << " is missing (scripts/install-deps.sh generates it)";
    std::string drinnen, danach;
    std::thread([&] {
        const locale_t vorher = uselocale(deutsch);
        {
            const ZahlenMitPunkt punkt;
            drinnen = EinsKommaFünf();
        }
        danach = EinsKommaFünf();
        uselocale(vorher);
    }).join();
    freelocale(deutsch);
    EXPECT_EQ(drinnen, "1.5");
    EXPECT_EQ(danach, "1,5");
}

}  // namespace

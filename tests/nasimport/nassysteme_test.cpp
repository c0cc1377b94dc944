// The object loop's line test for a second reference system.
#include "nasimport/reader/nasleser.h"
#include "support/frist.h"
#include "support/wachstum.h"

#include <map>

#include <gtest/gtest.h>

namespace {

// The line test of the object loop: a srsName counts on any GML element of the line, the
// declared system and height systems do not.
TEST(NasLieferungen, DeviatingSystemIsFoundWhereverGmlPutsIt)
{
    struct Fall { const char* zeile; const char* system; };
    for (const Fall& f : {Fall{R"(<gml:pos srsName="urn:adv:crs:LOKAL_A">1 2</gml:pos>)", "LOKAL_A"},
                          Fall{R"(<gml:posList srsName="urn:adv:crs:LOKAL_B" count="2">1 2 3 4</gml:posList>)", "LOKAL_B"},
                          Fall{R"(<gml:Point gml:id="p1" srsName="urn:adv:crs:ETRS89_UTM32">)", "ETRS89_UTM32"},
                          Fall{R"(<gml:Point srsName="urn:adv:crs:ETRS89_UTM33">)", ""},
                          Fall{R"(<gml:pos srsName="urn:adv:crs:DE_DHHN2016_NH">12.5</gml:pos>)", ""},
                          Fall{R"(<gml:Point srsName="urn:adv:crs:ETRS89_UTM33"><gml:pos srsName="urn:adv:crs:LOKAL_C">)", "LOKAL_C"},
                          Fall{R"(<bemerkung>srsName="urn:adv:crs:LOKAL_D"</bemerkung>)", ""}}) {
        SCOPED_TRACE(f.zeile);
        EXPECT_EQ(nasleser::AbweichendesSystem(f.zeile, "ETRS89_UTM33").toStdString(), f.system);
    }
}

// A line of many srsName attributes of the declared system on one element is read once:
// each attribute's element is looked for behind the attribute before, not from the start.
// A line of 16 n attributes costs what sixteen lines of n cost, where a search back to the
// line's start for each attribute makes it cost the square of its attributes.
TEST(NasLieferungen, ManySystemAttributesInOneLineCostTheLineOnce)
{
    const auto zeile = [](int attribute) {
        std::string z = "<gml:Point ";
        for (int i = 0; i < attribute; ++i)
            z += "srsName=\"urn:adv:crs:ETRS89_UTM33\" ";
        return z + "srsName=\"urn:adv:crs:LOKAL_E\">";
    };
    // Lines of 17,541 bytes: the search back to the start grew 16-fold here, good code once.
    constexpr int klein = 500;
    const std::map<int, std::string> zeilen = {{WachstumTeile, zeile(klein)}, {1, zeile(WachstumTeile * klein)}};
    const QString deklariert = QStringLiteral("ETRS89_UTM33");
    Frist frist(120, "the test of lines of many srsName attributes");
    const double wachstum = Wachstum(
        [&](int teile, int) {
            for (int i = 0; i < teile; ++i)
                ASSERT_EQ(nasleser::AbweichendesSystem(zeilen.at(teile), deklariert), QStringLiteral("LOKAL_E"));
        },
        klein);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

}  // namespace

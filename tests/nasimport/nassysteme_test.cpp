// The object loop's line test for a second reference system.
#include "nasimport/reader/nasleser.h"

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

}  // namespace

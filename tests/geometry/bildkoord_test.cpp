/*
 * Checks the steps that take a map coordinate to a pixel: cleaning the easting text, converting
 * metres to points and adding the offset from the map centre. Results are compared with fixed
 * numbers. EPSG, the map centre and the scale are globals read by the tested functions, so the
 * tests set them first and put the old values back at the end.
 */
#include <gtest/gtest.h>


#include <stdexcept>

#include "common/global.h"
#include "geometry/bildkoord.h"

namespace {

TEST(Bildkoord, PunktUndMeter)
{
    EXPECT_DOUBLE_EQ(PunktZuMeter(72), 0.0254);
    EXPECT_EQ(MeterZuPunkt(0.0254), 72);
    EXPECT_EQ(MeterZuPunkt(0.01), 28);
    // Halves go to the even number: 28.5 points give 28, but 29.5 give 30.
    EXPECT_EQ(MeterZuPunkt(28.5 * 2.54 / 7200), 28);
    EXPECT_EQ(MeterZuPunkt(29.5 * 2.54 / 7200), 30);
    EXPECT_EQ(ZahlAlsText(1234.5), "1234.5");
    EXPECT_EQ(ZahlAlsText(1.0 / 3), "0.333333333333333");
}

TEST(Bildkoord, RechtswertTexte)
{
    QString alt = EPSG;
    // Six digits before the decimal mark remain, so zone or strip digits drop off; five digits
    // give an empty text. A decimal comma becomes a point.
    struct Fall { const char* ein; const char* ohneZone; } ohne[] = {
        {"33412345.678", "412345.678"}, {"412345", "412345"}, {"412345,5", "412345.5"},
        {"41234.5", ""}, {" 3412345.25 ", "412345.25"}, {"33412345", "412345"}, {"", ""},
    };
    for (const auto& f : ohne)
        EXPECT_EQ(RechtswertOhneZone(f.ein), f.ohneZone) << f.ein;

    EPSG = "25833";
    EXPECT_EQ(RechtswertMitStreifen("412345.6"), "3412345.6");
    EPSG = "25832";
    // Unlike RechtswertOhneZone, the comma stays. Seven digits pass unchanged even if their strip
    // differs from EPSG, and eight give an empty text.
    EXPECT_EQ(RechtswertMitStreifen("412345,6"), "2412345,6");
    EXPECT_EQ(RechtswertMitStreifen("3412345.6"), "3412345.6");
    EXPECT_EQ(RechtswertMitStreifen("33412345.6"), "");
    EXPECT_EQ(RechtswertMitStreifen("412345"), "2412345");
    EPSG = alt;
}

TEST(Bildkoord, KoordinatenpaarNormalisieren)
{
    struct Fall { const char* ein; const char* aus; const char* danach; } fälle[] = {
        {"33412345.6;5800000.1", "412345.6;5800000.1", "33412345.6;5800000.1"},
        {"  412345.6   5800000.1 ", "412345.6;5800000.1", "412345.6 5800000.1"},
        {"412345.6", "", "412345.6"},
        {"", "", ""},
        {" 33412345 ; 5800000 ", "412345;5800000", "33412345 ; 5800000"},
    };
    for (const auto& f : fälle) {
        // Needs a variable of its own, because the call also tidies its argument: outer blanks go
        // and runs shrink to one, while the zone number stays.
        QString s = f.ein;
        EXPECT_EQ(KoordinatenpaarNormalisieren(s), f.aus) << f.ein;
        EXPECT_EQ(s, f.danach) << f.ein;
    }
}

TEST(Bildkoord, KoordinateZuBild)
{
    const double e0 = MapMitteRechtswert, n0 = MapMitteHochwert, m0 = MapMeterJePunkt;
    MapMitteRechtswert = 412345;
    MapMitteHochwert = 5800000;
    MapMeterJePunkt = 1000;
    PictureMapBreite = 801;
    PictureMapHöhe = 600;
    EXPECT_EQ(KoordinateZuBildX(412345.0), 400);
    // 10 m at 1000 m per metre of picture are 0.01 m, or 28.35 points, cut to 28; added to the
    // middle 400 this gives 428. Northings count the other way: 300 - 28 = 272.
    EXPECT_EQ(KoordinateZuBildX(412355.0), 428);
    EXPECT_EQ(KoordinateZuBildX(412335.0), 372);
    EXPECT_EQ(KoordinateZuBildX(33412355.0), 428);
    EXPECT_EQ(KoordinateZuBildX(QString("33412355.000")), 428);
    EXPECT_EQ(KoordinateZuBildX(QString("412355")), 428);
    EXPECT_EQ(KoordinateZuBildY(5800010.0), 272);
    EXPECT_EQ(KoordinateZuBildY(QString("5799990")), 328);
    MapMeterJePunkt = 0;
    EXPECT_THROW(KoordinateZuBildX(412345.0), std::domain_error);
    MapMitteRechtswert = e0;
    MapMitteHochwert = n0;
    MapMeterJePunkt = m0;
}

}  // namespace

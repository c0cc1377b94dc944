#include <gtest/gtest.h>

#include "qstring_druck.h"

#include <cmath>
#include <stdexcept>

#include "common/global.h"
#include "geometry/winkel.h"

namespace {

struct EpsgSetzen
{
    QString alt = EPSG;
    explicit EpsgSetzen(const QString& neu) { EPSG = neu; }
    ~EpsgSetzen() { EPSG = alt; }
};

TEST(Winkel, RichtungStreckeInAllenQuadranten)
{
    struct Fall { double e, n, gon; } fälle[] = {
        {0, 10, 0}, {10, 0, 100}, {0, -10, 200}, {-10, 0, 300},
        {10, 10, 50}, {-10, 10, 350}, {10, -10, 150}, {-10, -10, 250},
    };
    for (const auto& f : fälle) {
        const PolarWert p = RichtungStrecke(0, 0, f.e, f.n);
        EXPECT_NEAR(p.Richtung, f.gon, 1e-9) << f.e << " " << f.n;
        EXPECT_NEAR(p.Strecke, std::hypot(f.e, f.n), 1e-12);
    }
    const PolarWert gleich = RichtungStrecke(5, 5, 5, 5);
    EXPECT_EQ(gleich.Richtung, 0);
    EXPECT_EQ(gleich.Strecke, 0);
    EXPECT_DOUBLE_EQ(RichtungStrecke(0, 0, -10, 0, true).Richtung, 3 * WinkelPi / 2);
}

TEST(Winkel, PolarpunktUndArrayform)
{
    KoordPunkt p = Polarpunkt(100, 10, 100, 200);
    EXPECT_NEAR(p.Rechtswert, 110, 1e-12);
    EXPECT_NEAR(p.Hochwert, 200, 1e-12);
    p = Polarpunkt(200, 10, 100, 200);
    EXPECT_NEAR(p.Rechtswert, 100, 1e-12);
    EXPECT_NEAR(p.Hochwert, 190, 1e-12);
    p = Polarpunkt(WinkelPi / 2, 10, 100, 200, true);
    EXPECT_NEAR(p.Rechtswert, 110, 1e-12);
    EXPECT_NEAR(p.Hochwert, 200, 1e-12);

    const auto a = PolarpunktArray(123.4, 56.7, 1000, 2000);
    const KoordPunkt b = Polarpunkt(123.4, 56.7, 1000, 2000);
    EXPECT_EQ(a[0], b.Rechtswert);
    EXPECT_EQ(a[1], b.Hochwert);
}

TEST(Winkel, ArcSin)
{
    EXPECT_EQ(ArcSinSicher(1), 1.5707963267949);
    EXPECT_EQ(ArcSinSicher(-1), -1.5707963267949);
    EXPECT_NEAR(ArcSinSicher(0.5), std::asin(0.5), 1e-15);
    EXPECT_NEAR(ArcSin(-0.3), std::asin(-0.3), 1e-15);
    EXPECT_THROW(ArcSin(1), std::domain_error);
    EXPECT_THROW(ArcSin(-1.5), std::domain_error);
    EXPECT_THROW(ArcSinSicher(1.0001), std::domain_error);
}

TEST(Winkel, UTMMaßstabsfaktor)
{
    {
        EpsgSetzen e("25833");
        EXPECT_NEAR(UTMMaßstabsfaktor(412000, 412000), 0.9996950868014269, 1e-15);
        EXPECT_NEAR(UTMMaßstabsfaktor(33412000, 33412000), 0.9996950868014269, 1e-15);
        EXPECT_EQ(UTMMaßstabsfaktor(500000, 500000), 0.9996);
        EXPECT_NEAR(UTMMaßstabsfaktor(300000, 300000), 1.0000911508338166, 1e-15);
        EXPECT_NEAR(UTMMaßstabsfaktor(699000, 701000), 1.0000911508338166, 1e-15);
        // The mean is rounded to whole kilometres, halves to even: 412.5 km counts as 412.
        EXPECT_NEAR(UTMMaßstabsfaktor(412000, 413000), 0.9996950868014269, 1e-15);
    }
    EpsgSetzen e("31467");
    EXPECT_EQ(UTMMaßstabsfaktor(3412000, 3412000), 1);
}

TEST(Winkel, RichtungLängsteKante)
{
    EXPECT_NEAR(RichtungLängsteKante("0 0 3 4 10 4"), 100, 1e-12);
    EXPECT_NEAR(RichtungLängsteKante("  0   0  3 4   10 4 "), 100, 1e-12);
    EXPECT_EQ(RichtungLängsteKante("5 5"), 0);
    EXPECT_EQ(RichtungLängsteKante(""), 0);
    EXPECT_EQ(RichtungLängsteKante("1 1 1 1"), 0);
    // Two equally long segments: the first one (east) wins over the second (north).
    EXPECT_NEAR(RichtungLängsteKante("0 0 5 0 5 5"), 100, 1e-12);
    // Malformed values count as 0 and raise nothing: (0,0)-(x,4)=(0,4) is north, then
    // (0,4)-(10,4) east and longer.
    EXPECT_NEAR(RichtungLängsteKante("0 0 x 4 10 4"), 100, 1e-12);
    // A lone easting at the end of an odd count pairs with northing 0.
    EXPECT_NEAR(RichtungLängsteKante("0 0 0 1 20"), RichtungStrecke(0, 1, 20, 0).Richtung, 1e-12);
}

}  // namespace

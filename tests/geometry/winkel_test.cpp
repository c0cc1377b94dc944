#include <gtest/gtest.h>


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
    // Directions in gon clockwise from north; 3-4-5 triangles: atan(3/4) = 40.9665529398267 gon.
    struct Fall { double e, n, gon, strecke; } fälle[] = {
        {0, 10, 0, 10}, {10, 0, 100, 10}, {0, -10, 200, 10}, {-10, 0, 300, 10},
        {10, 10, 50, 14.142135623730951}, {-10, 10, 350, 14.142135623730951},
        {10, -10, 150, 14.142135623730951}, {-10, -10, 250, 14.142135623730951},
        {3, 4, 40.9665529398267, 5}, {4, -3, 140.9665529398267, 5}, {-3, -4, 240.9665529398267, 5},
        {-4, 3, 340.9665529398267, 5},
    };
    for (const auto& f : fälle) {
        const PolarWert p = RichtungStrecke(1000, 2000, 1000 + f.e, 2000 + f.n);
        EXPECT_NEAR(p.Richtung, f.gon, 1e-9) << f.e << " " << f.n;
        EXPECT_NEAR(p.Strecke, f.strecke, 1e-12) << f.e << " " << f.n;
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

    // the 3-4-5 direction the other way round, in both forms
    p = Polarpunkt(240.9665529398267, 5, 1000, 2000);
    EXPECT_NEAR(p.Rechtswert, 997, 1e-9);
    EXPECT_NEAR(p.Hochwert, 1996, 1e-9);
    const auto a = PolarpunktArray(40.9665529398267, 5, 1000, 2000);
    EXPECT_NEAR(a[0], 1003, 1e-9);
    EXPECT_NEAR(a[1], 2004, 1e-9);
}

TEST(Winkel, ArcSin)
{
    EXPECT_EQ(ArcSinSicher(1), 1.5707963267949);
    EXPECT_EQ(ArcSinSicher(-1), -1.5707963267949);
    EXPECT_NEAR(ArcSinSicher(0.5), 0.5235987755982989, 1e-15);   // pi / 6
    EXPECT_NEAR(ArcSin(-0.3), -0.3046926540153975, 1e-15);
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
    // (0,1)-(20,0): 100 gon + atan(1/20) = 103.180450251235 gon
    EXPECT_NEAR(RichtungLängsteKante("0 0 0 1 20"), 103.18045025123527, 1e-9);
}

}  // namespace

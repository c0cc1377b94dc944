// The scale bar: distance and boxes by scale number, box length, label, colours.
#include "geometry/bildkoord.h"
#include "kartentest.h"
#include "map/zeichnen/massstabsleiste.h"

using namespace kartentest;

TEST(Maßstabsleiste, StreckeKästenUndText)
{
    struct Fall { int s; double a; int n; double p; const char* text; };
    for (const Fall& f : {Fall{250, 2, 4, 5.668, "2m"}, Fall{500, 5, 5, 5.67, "5m"}, Fall{1000, 10, 4, 7.087, "10m"},
                          Fall{1500, 10, 4, 4.725, "10m"}, Fall{3000, 50, 5, 9.449, "50m"},
                          Fall{5000, 50, 5, 5.669, "50m"}, Fall{7500, 100, 4, 9.449, "100m"},
                          Fall{10000, 100, 4, 7.087, "100m"}, Fall{100000, 1000, 4, 7.087, "1km"},
                          Fall{250000, 2000, 4, 5.669, "2km"}, Fall{0, 0, 5, 0, "0m"},
                          // The edges of the leading-digit bands, worked by hand: 2999 gives
                          // a = 2 × 10 = 20, four boxes of 5 m = Round(14173.2) / 2999; 5999 gives
                          // 50, five boxes of 10 m = 28346 / 5999 (4999 gives 40 → 50 the same way,
                          // 28346 / 4999); 6000 and 9999 give 60 and 90,
                          // both become 100 in four boxes of 25 m = 70866 / s; 999 (three digits)
                          // gives 9 → 10 in four boxes of 2.5 m = Round(7086.6) / 999.
                          Fall{2999, 20, 4, 4.72591, "20m"}, Fall{4999, 50, 5, 5.67033, "50m"},
                          Fall{5999, 50, 5, 4.72512, "50m"},
                          Fall{6000, 100, 4, 11.811, "100m"}, Fall{9999, 100, 4, 7.08731, "100m"},
                          Fall{999, 10, 4, 7.09409, "10m"}}) {
        const Maßstabsstrecke m = MaßstabsstreckeWählen(f.s);
        EXPECT_DOUBLE_EQ(m.meter, f.a) << f.s;
        EXPECT_EQ(m.kästen, f.n) << f.s;
        if (f.s) {
            EXPECT_NEAR(MeterZuPunkt(m.meter / m.kästen) / f.s, f.p, 0.0006) << f.s;
        }
        EXPECT_EQ(MaßstabsleisteText(m.meter), QString::fromUtf8(f.text)) << f.s;
    }
    EXPECT_EQ(MaßstabsleisteText(2500), "2.5km");
}

TEST(Maßstabsleiste, RotWeißMitSchwarzemUmriss)
{
    // 1:3000 gives five boxes of 9.449 pixels from x = 10, 1:1000 four of 7.087 (the table's
    // values); the boxes' fill rows are y0+1..y0+3.
    struct Fall { int s; int kästen; double p; bool letzteRot; };
    for (const Fall& f : {Fall{3000, 5, 9.449, true}, Fall{1000, 4, 7.087, false}}) {
        const int s = f.s;
        const double p = f.p;
        Zeichenbild b = NeuesBild();
        LinieMaßstab(b, 10, 20, s, true, "0");
        const int y0 = 22;
        EXPECT_EQ(b.Point(int(10 + 0.5 * p), y0 + 2), 255u) << s;
        EXPECT_EQ(b.Point(int(10 + 1.5 * p), y0 + 2), Weiß) << s;
        EXPECT_EQ(b.Point(int(10 + (f.kästen - 0.5) * p), y0 + 2), f.letzteRot ? 255u : Weiß) << s;
        // Nothing of the bar right of its last box.
        EXPECT_NE(b.Point(int(10 + f.kästen * p) + 2, y0 + 2), 255u) << s;
        EXPECT_EQ(b.Point(10, y0 + 2), 0u);
        EXPECT_EQ(b.Point(int(10 + 0.5 * p), y0), 0u);
        EXPECT_EQ(b.Point(int(10 + 0.5 * p), y0 + 4), 0u);
        // The label in black right of the bar, above its top edge.
        int text = 0;
        for (int y = y0 - 3; y < y0 + 20; ++y)
            for (int x = int(10 + 5 + f.kästen * p); x < 120; ++x)
                text += qGray(b.Image().Bild().pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(text, 10) << s;
        EXPECT_EQ(b.ForeColor, 0u);
        EXPECT_EQ(b.DrawWidth, 1);
    }
    Zeichenbild blau = NeuesBild();
    LinieMaßstab(blau, 10, 20, 1000, false, "0");
    EXPECT_EQ(blau.ForeColor, Blau);
}

TEST(Maßstabsleiste, MaßstabNullFälltZusammen)
{
    Zeichenbild b = NeuesBild();
    LinieMaßstab(b, 10, 20, 0, true, "0");
    // No box reaches right of the left edge; the label "0m" stands 5 pixels right of it.
    for (int x = 12; x < 60; ++x)
        for (int y = 22; y <= 26; ++y)
            ASSERT_NE(b.Point(x, y), 255u) << x;
    EXPECT_EQ(b.Point(10, 24), 0u);
}

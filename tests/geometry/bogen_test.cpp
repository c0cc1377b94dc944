#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <QStringList>
#include <vector>

#include "common/global.h"
#include "common/zahl.h"
#include "geometry/bogen.h"
#include "geometry/winkel.h"

namespace {

struct EpsgSetzen
{
    QString alt = EPSG;
    explicit EpsgSetzen(const QString& neu) { EPSG = neu; }
    ~EpsgSetzen() { EPSG = alt; }
};

std::vector<KoordPunkt> Punkte(const QString& text)
{
    const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<KoordPunkt> p;
    for (qsizetype i = 0; i + 1 < w.size(); i += 2)
        p.push_back({w[i].toDouble(), w[i + 1].toDouble()});
    return p;
}

// Angles of 0 may come out just below 360.
double AbstandImKreis(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

TEST(Bogen, RadiusUndDrehsinn)
{
    EXPECT_EQ(BogenRadiusRichtung("0 0 5 5 10 0"), "5,1.000");
    EXPECT_EQ(BogenRadiusKennung("0 0 5 5 10 0"), "101,5");
    EXPECT_EQ(BogenRadiusRichtung("10 0 5 5 0 0"), "5,-1.000");
    EXPECT_EQ(BogenRadiusKennung("10 0 5 5 0 0"), "102,5");
    // The middle point need not lie halfway: any point of the circle gives its radius.
    EXPECT_EQ(BogenRadiusRichtung("0 0 1 3 10 0"), "5,1.000");
    EXPECT_EQ(BogenRadiusRichtung("0 0 9 -3 10 0"), "5,-1.000");
    // Collinear points: no error, a radius in exponent form.
    EXPECT_TRUE(BogenRadiusRichtung("0 0 5 0 10 0").contains("E+")) << BogenRadiusRichtung("0 0 5 0 10 0").toStdString();
}

TEST(Bogen, BogenmittePunkt)
{
    KoordPunkt p = BogenmittePunkt(0, 0, 10, 0, 5, "x");
    EXPECT_NEAR(p.Rechtswert, 5, 1e-9);
    EXPECT_NEAR(p.Hochwert, -5, 1e-9);
    p = BogenmittePunkt(0, 0, 10, 0, 5, "1e+101");
    EXPECT_NEAR(p.Rechtswert, 5, 1e-9);
    EXPECT_NEAR(p.Hochwert, 5, 1e-9);
    // Quarter circle: the arrow height is r (1 - cos 45°).
    p = BogenmittePunkt(0, 0, 10, 0, 10 / std::sqrt(2.0), "1e+101");
    EXPECT_NEAR(p.Hochwert, 2.0710678118654746, 1e-9);
    for (double r : {4.0, 0.0}) {
        p = BogenmittePunkt(0, 0, 10, 0, r, "1e+101");
        EXPECT_EQ(p.Rechtswert, 0);
        EXPECT_EQ(p.Hochwert, 0);
    }
    p = BogenmittePunkt(3, 3, 3, 3, 5, "x");
    EXPECT_EQ(p.Rechtswert, 0);
}

TEST(Bogen, MittelpunktUndWinkel)
{
    EpsgSetzen e("31467");
    KreisbogenWert k = KreisbogenMittelpunktWinkel(0, 0, 10, 0, 5, -1);
    EXPECT_NEAR(k.Mittelpunkt.Rechtswert, 5, 1e-6);
    EXPECT_NEAR(k.Mittelpunkt.Hochwert, 0, 1e-6);
    EXPECT_NEAR(k.Startwinkel, 180, 1e-6);
    EXPECT_NEAR(AbstandImKreis(k.Endwinkel, 0), 0, 1e-6);
    EXPECT_LT(k.Endwinkel, 360);
    k = KreisbogenMittelpunktWinkel(0, 0, 10, 0, 5, 1);
    EXPECT_NEAR(AbstandImKreis(k.Startwinkel, 0), 0, 1e-6);
    EXPECT_NEAR(k.Endwinkel, 180, 1e-6);

    // A quarter arc with the centre to the left of the chord (0, 0) -> (10, 10).
    k = KreisbogenMittelpunktWinkel(0, 0, 10, 10, 10, -1);
    EXPECT_NEAR(std::hypot(k.Mittelpunkt.Rechtswert, k.Mittelpunkt.Hochwert), 10, 1e-9);
    EXPECT_NEAR(std::hypot(k.Mittelpunkt.Rechtswert - 10, k.Mittelpunkt.Hochwert - 10), 10, 1e-9);
    EXPECT_NEAR(k.Mittelpunkt.Rechtswert, 0, 1e-9);
    EXPECT_NEAR(k.Mittelpunkt.Hochwert, 10, 1e-9);
    EXPECT_NEAR(k.Startwinkel, 270, 1e-9);
    EXPECT_NEAR(k.Endwinkel, 0, 1e-9);

    // Degenerate cases raise nothing: chord longer than the diameter puts the centre r
    // along the chord; equal points put it r north of P1; another side leaves the angles 0.
    k = KreisbogenMittelpunktWinkel(0, 0, 10, 0, 4, -1);
    EXPECT_NEAR(k.Mittelpunkt.Rechtswert, 4, 1e-9);
    EXPECT_NEAR(k.Mittelpunkt.Hochwert, 0, 1e-9);
    k = KreisbogenMittelpunktWinkel(2, 3, 2, 3, 4, 1);
    EXPECT_NEAR(k.Mittelpunkt.Rechtswert, 2, 1e-9);
    EXPECT_NEAR(k.Mittelpunkt.Hochwert, 7, 1e-9);
    k = KreisbogenMittelpunktWinkel(0, 0, 10, 0, 5, 0);
    EXPECT_EQ(k.Startwinkel, 0);
    EXPECT_EQ(k.Endwinkel, 0);
}

TEST(Bogen, MittelpunktImUTMVerkürztDieSehne)
{
    EpsgSetzen e("25832");
    // At 300 km the scale factor k exceeds 1; chord 8, radius 5: the centre lies r from P1,
    // its direction turned from the chord by atan(3 / (4 k)) instead of atan(3 / 4).
    // k = 1.0000911508338166; 5 sin(atan(0.75 / k)) = 2.99982499773702 by hand (3 without k).
    const KreisbogenWert k = KreisbogenMittelpunktWinkel(300000, 0, 300008, 0, 5, -1);
    EXPECT_NEAR(std::hypot(k.Mittelpunkt.Rechtswert - 300000, k.Mittelpunkt.Hochwert), 5, 1e-9);
    EXPECT_NEAR(k.Mittelpunkt.Hochwert, 2.9998249977370235, 1e-9);
    EpsgSetzen ohne("31467");
    EXPECT_NEAR(KreisbogenMittelpunktWinkel(300000, 0, 300008, 0, 5, -1).Mittelpunkt.Hochwert, 3, 1e-9);
}

TEST(Bogen, VerdichtungHalbkreis)
{
    const QString hin = KreisbogenAus3Punkten("0 0 5 5 10 0", 0.01);
    const auto p = Punkte(hin);
    ASSERT_EQ(p.size(), 2u + 2 * 48);
    EXPECT_TRUE(hin.startsWith("0 0 0.01 0.32 0.01 0.32 ")) << hin.left(60).toStdString();
    EXPECT_TRUE(hin.endsWith(" 9.99 0.32 9.99 0.32 10 0")) << hin.right(60).toStdString();
    for (const auto& q : p)
        EXPECT_NEAR(std::hypot(q.Rechtswert - 5, q.Hochwert), 5, 0.0008);

    const auto grob = Punkte(KreisbogenAus3Punkten("0 0 5 5 10 0", 0.2));
    ASSERT_EQ(grob.size(), 2u + 2 * 10);
    EXPECT_NEAR(grob[1].Rechtswert, 0.203, 1e-12);
    EXPECT_NEAR(grob[1].Hochwert, 1.409, 1e-12);

    // Reverse order: the same points in reverse order (up to a millimetre of rounding).
    const auto rück = Punkte(KreisbogenAus3Punkten("10 0 5 5 0 0", 0.01));
    ASSERT_EQ(rück.size(), p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(rück[i].Rechtswert, p[p.size() - 1 - i].Rechtswert, 0.0011);
        EXPECT_NEAR(rück[i].Hochwert, p[p.size() - 1 - i].Hochwert, 0.0011);
    }
}

TEST(Bogen, VerdichtungFolgtDemWahrenKreisAuchMitAussermittigemPunkt)
{
    // Circle of radius 5 around (5, 0); the middle point sits close to the start. The
    // points must lie on that circle and run from P1 over P2 to P3 (through the north).
    const double wx = 5 - 5 * std::cos(0.3), wy = 5 * std::sin(0.3);
    const QString text = QString("0 0 %1 %2 10 0").arg(wx, 0, 'f', 12).arg(wy, 0, 'f', 12);
    const auto p = Punkte(KreisbogenAus3Punkten(text, 0.01));
    ASSERT_EQ(p.size(), 2u + 2 * 48);
    for (const auto& q : p) {
        EXPECT_NEAR(std::hypot(q.Rechtswert - 5, q.Hochwert), 5, 0.0008);
        EXPECT_GE(q.Hochwert, 0);
    }

    // An arc of three quarters of a circle in real coordinates (zone number in front),
    // turning anticlockwise, with the middle point near its end.
    const double mE = 33412345.0, mN = 5800000.0, r = 23.5;
    auto auf = [&](double grad) {
        const double w = grad * WinkelPi / 180;  // anticlockwise from east
        return KoordPunkt{mE + r * std::cos(w), mN + r * std::sin(w)};
    };
    const KoordPunkt a = auf(0), b = auf(250), c = auf(270);
    const QString t3 = QString("%1 %2 %3 %4 %5 %6").arg(a.Rechtswert, 0, 'f', 4).arg(a.Hochwert, 0, 'f', 4)
                           .arg(b.Rechtswert, 0, 'f', 4).arg(b.Hochwert, 0, 'f', 4)
                           .arg(c.Rechtswert, 0, 'f', 4).arg(c.Hochwert, 0, 'f', 4);
    const auto q = Punkte(KreisbogenAus3Punkten(t3, 0.01));
    ASSERT_GT(q.size(), 100u);
    // By hand: L = 23.5 * 1.5 * pi = 110.7411 m, chord step sqrt(2 * 23.5 * 0.01) = 0.68556,
    // cut to 0.685; n = 110.7411 / 0.685 = 161.67, cut to 161: 160 points, each twice.
    EXPECT_EQ(q.size(), 322u);
    for (const auto& x : q)
        EXPECT_NEAR(std::hypot(x.Rechtswert - mE, x.Hochwert - mN), r, 0.0008);
    // Anticlockwise from east over north: the second point lies north-east of the first.
    EXPECT_GT(q[1].Hochwert, a.Hochwert);
}

TEST(Bogen, VerdichtungRandfälle)
{
    EXPECT_EQ(KreisbogenAus3Punkten("", 0.01), "");
    EXPECT_EQ(KreisbogenAus3Punkten("   ", 0.01), "");
    // One step covers the arc, or the arrow height allows no step at all: unchanged input.
    EXPECT_EQ(KreisbogenAus3Punkten("0 0 5 5 10 0", 100), "0 0 5 5 10 0");
    EXPECT_EQ(KreisbogenAus3Punkten("0 0 5 5 10 0", 0), "0 0 5 5 10 0");
    // Collinear points have no circle: the straight line stays as given.
    EXPECT_EQ(KreisbogenAus3Punkten("0 0 5 0 10 0", 0.01), "0 0 5 0 10 0");
    EXPECT_EQ(KreisbogenAus3Punkten("0 0 0 0 0 0", 0.01), "0 0 0 0 0 0");
}

}  // namespace

TEST(Bogen, ZwischenpunkteAufZahlenWieImText)
{
    // The chain on numbers gives the points of the chain text, value for value, and none
    // where one step covers the arc (the text then comes back unchanged).
    struct Fall { KoordPunkt a, b, c; double pfeil; size_t anzahl; };
    const Fall fälle[] = {{{0, 0}, {5, 5}, {10, 0}, 0.01, 48},
                          {{10, 0}, {5, 5}, {0, 0}, 0.2, 1},
                          {{33400012.5, 5800001.25}, {33400017.5, 5800003.125}, {33400022.5, 5800001.25}, 0.01, 1},
                          {{0, 0}, {5, 0}, {10, 0}, 0.01, 0}};
    for (const Fall& f : fälle) {
        std::vector<KoordPunkt> zwischen;
        const bool bogen = KreisbogenZwischenpunkte(f.a, f.b, f.c, f.pfeil, zwischen);
        const QString drei = QStringList{ZahlText(f.a.Rechtswert), ZahlText(f.a.Hochwert), ZahlText(f.b.Rechtswert),
                                         ZahlText(f.b.Hochwert), ZahlText(f.c.Rechtswert), ZahlText(f.c.Hochwert)}
                                 .join(' ');
        const QString text = KreisbogenAus3Punkten(drei, f.pfeil);
        if (f.anzahl == 0) {
            EXPECT_FALSE(bogen);
            EXPECT_TRUE(zwischen.empty());
            EXPECT_EQ(text, drei);
            continue;
        }
        ASSERT_TRUE(bogen);
        EXPECT_GE(zwischen.size(), f.anzahl);
        const auto p = Punkte(text);
        ASSERT_EQ(p.size(), 2 + 2 * zwischen.size());
        for (size_t i = 0; i < zwischen.size(); ++i) {
            EXPECT_EQ(p[1 + 2 * i].Rechtswert, zwischen[i].Rechtswert) << i;
            EXPECT_EQ(p[2 + 2 * i].Hochwert, zwischen[i].Hochwert) << i;
        }
    }
}

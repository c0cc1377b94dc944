/*
 * Checks the plane geometry of straight lines: intersection, point on a segment, parallel offset
 * and the splitting of coordinate lists into segments. Small helpers build a line from four
 * numbers and compare a point within a tolerance, so that the tables stay short. The last test
 * also looks at the shared message service, which has to be read relative to its state before the
 * call.
 */
#include <gtest/gtest.h>


#include "common/meldung.h"
#include "geometry/linien.h"
#include "support/testhilfe.h"

namespace {

KoordLinie L(double e1, double n1, double e2, double n2) { return KoordLinie{{e1, n1}, {e2, n2}}; }

void PunktGleich(const KoordPunkt& p, double e, double n, double tol = 1e-9)
{
    EXPECT_NEAR(p.Rechtswert, e, tol);
    EXPECT_NEAR(p.Hochwert, n, tol);
}

TEST(Linien, GeradenSchnittpunkt)
{
    // Lines count as endless, so (5, 5) is found although both segments end before it. With no
    // intersection the answer is (0, 0), which a caller cannot tell from a real intersection
    // there, as the third case shows.
    struct Fall { KoordLinie a, b; double e, n; } fälle[] = {
        {L(0, 0, 10, 10), L(0, 10, 10, 0), 5, 5},
        {L(0, 0, 10, 10), L(10, 0, 20, 10), 0, 0},   // parallel
        {L(0, 0, 10, 10), L(-5, 5, 5, -5), 0, 0},    // meets at the start of line 1
        {L(0, 0, 1, 1), L(10, 0, 9, 1), 5, 5},       // outside both segments
        {L(0, 0, 0, 0), L(0, 10, 10, 0), 0, 0},      // degenerate line 1
        {L(0, 0, 3, 0), L(1, -1, 1, 2), 1, 0},
    };
    for (const auto& f : fälle)
        PunktGleich(GeradenSchnittpunkt(f.a, f.b), f.e, f.n);
    // Rounded to 5 decimals.
    const KoordPunkt p = GeradenSchnittpunkt(L(0, 0, 3, 0), L(1.0 / 3, -1, 1.0 / 3, 1));
    EXPECT_EQ(p.Rechtswert, 0.33333);
}

TEST(Linien, PunktAufStrecke)
{
    const KoordLinie s = L(0, 0, 10, 10);
    EXPECT_TRUE(PunktAufStrecke({5, 5}, s));
    // (5, 5.05) lies about 0.035 off the line and still counts; (5, 5.1), about 0.071 off, does
    // not. (11, 11) is exactly on the line but beyond its end.
    EXPECT_TRUE(PunktAufStrecke({5, 5.05}, s));
    EXPECT_FALSE(PunktAufStrecke({5, 5.1}, s));
    EXPECT_FALSE(PunktAufStrecke({11, 11}, s));
    EXPECT_TRUE(PunktAufStrecke({0, 0}, s));
    EXPECT_TRUE(PunktAufStrecke({10, 10}, s));
}

TEST(Linien, ParalleleUndVersetzteLinie)
{
    // A positive distance moves the line to the left of its direction: heading north, 2 leads to
    // easting -2. A negative one moves it to the right.
    KoordLinie l = ParalleleLinie(0, 0, 0, 10, 2);
    PunktGleich(l.Anfang, -2, 0);
    PunktGleich(l.Ende, -2, 10);
    l = ParalleleLinie(0, 0, 0, 10, -2);
    PunktGleich(l.Anfang, 2, 0);
    PunktGleich(l.Ende, 2, 10);
    l = ParalleleLinie(3, 4, 3, 4, 2);  // equal points: moved d to the west
    PunktGleich(l.Anfang, 1, 4);
    PunktGleich(l.Ende, 1, 4);
    l = VersetzteLinie(0, 0, 3, 100);
    PunktGleich(l.Anfang, 0, 3);
    PunktGleich(l.Ende, 10, 3);
}

TEST(Linien, StreckenAusKoordinatenliste)
{
    EXPECT_EQ(StreckenAusKoordinatenliste("1 2 3 4 5 6", " "), QStringList({"1 2 3 4", "3 4 5 6"}));
    // Neighbouring segments share a point, so three pairs give two segments; the unpaired 7 is
    // dropped.
    EXPECT_EQ(StreckenAusKoordinatenliste("  1  2 3 4 5 6 7 ", " "), QStringList({"1 2 3 4", "3 4 5 6"}));
    EXPECT_EQ(StreckenAusKoordinatenliste("1 2 3", " "), QStringList());
    EXPECT_EQ(StreckenAusKoordinatenliste("1,2, 3 ,4", ","), QStringList({"1 2 3 4"}));
    // Several lines add their segments in order.
    EXPECT_EQ(StreckenAusKoordinatenliste("1 2 3 4;5 6 7 8 9 10", " "),
              QStringList({"1 2 3 4", "5 6 7 8", "7 8 9 10"}));

    // Earlier tests may have left messages, so only the increase by one is checked.
    const size_t vorher = Dienst().einträge.size();
    EXPECT_EQ(StreckenAusKoordinatenliste("1 2 3 4", ""), QStringList());
    ASSERT_EQ(Dienst().einträge.size(), vorher + 1);
    EXPECT_EQ(Dienst().LetzterText(), "Koordinaten-Trenner ohne Daten!");
}

}  // namespace

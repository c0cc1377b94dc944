/*
 * Checks how coordinate texts become rings and how rings travel through the clip text format and
 * back. The string readers split text into rings and points, one of them replacing arcs by short
 * chords; RingZuClipText writes the counted format that ClipTextZuRing and KoordDateiZuRing read.
 * The empty set is represented by a single ring with the one point (0, 0), not by an empty list.
 * PfeilhöheKreisZuLinie and the message service are shared state, so tests that use them set or
 * clear them first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include "common/meldung.h"
#include "geometry/ringe.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

using Punkte = std::vector<std::pair<double, double>>;

// Turns a ring into standard pairs, so that a whole ring can be compared and printed by one
// EXPECT_EQ.
Punkte AlsPaare(const KoordRing& r)
{
    Punkte p;
    for (const auto& q : r.Punkte)
        p.emplace_back(q.Rechtswert, q.Hochwert);
    return p;
}

std::vector<Punkte> AlsPaare(const KoordRinge& ringe)
{
    std::vector<Punkte> r;
    for (const auto& ring : ringe)
        r.push_back(AlsPaare(ring));
    return r;
}

QString Daten(const char* name) { return Testdaten("/geometry/") + QLatin1String(name); }

}  // namespace

TEST(KoordStringZuRing, Lesefälle)
{
    struct Fall
    {
        const char* text;
        std::vector<Punkte> erwartet;
    };
    // A pair is dropped only if it repeats the text of the pair just before it, so 1.0 2.0
    // survives after 1 2, and a closing pair far from the first one stays. Fewer than three
    // remaining pairs make no ring: their coordinates are replaced by zeros, one zero point for
    // each, as 1 2 3 4 gives two.
    const Fall fälle[] = {
        {"1 2 3 4 5 6", {{{1, 2}, {3, 4}, {5, 6}}}},
        {"1 2 1 2 3 4 5 6", {{{1, 2}, {3, 4}, {5, 6}}}},            // repeated pair dropped
        {"0 0 10 0 10 10 0 0", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},  // closing pair kept
        {"1 2 1.0 2.0 3 4", {{{1, 2}, {1, 2}, {3, 4}}}},            // compared as texts
        {"  1   2 3  4 5 6  ", {{{1, 2}, {3, 4}, {5, 6}}}},           // runs of blanks
        {"1 2 3 4", {{{0, 0}, {0, 0}}}},                            // two pairs only
        {"1 2 1 2 1 2", {{{0, 0}}}},                                // one distinct pair
        {"", {{{0, 0}}}},
        {"   ", {{{0, 0}}}},
        {"1 2 3 4 5 6;7 8 9 10 11 12", {{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {9, 10}, {11, 12}}}},
        {"32412345.678 5812345.5 32412355 5812345.5 32412355 5812360",
         {{{32412345.678, 5812345.5}, {32412355, 5812345.5}, {32412355, 5812360}}}},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(AlsPaare(KoordStringZuRing(QString::fromUtf8(f.text), ";", " ")), f.erwartet) << f.text;
}

TEST(KoordStringZuRing, FehlerhafteEingabe)
{
    // An odd number of values, a word in place of a number and a blank after the ring separator
    // are refused. The blank matters because KoordStringZuRingMitBogen accepts the same separator
    // followed by a blank.
    for (const char* text : {"1 2 3 4 5", "1 2 3 4 5 6;7 8 9", "1 2 x 4 5 6", "1 2 3 4 5 6; 7 8 9 10 11 12"})
        EXPECT_THROW(KoordStringZuRing(QString::fromUtf8(text), ";", " "), KoordFehler) << text;

    auto& m = Dienst();
    // Clearing first makes the count of exactly one, and the look at entry 0, independent of
    // earlier tests. An empty separator both reports a message and throws.
    m.einträge.clear();
    EXPECT_THROW(KoordStringZuRing("1 2 3 4 5 6", ";", ""), KoordFehler);
    ASSERT_EQ(m.einträge.size(), 1u);
    EXPECT_EQ(m.einträge[0].text, "Koordinaten-Trenner ohne Daten!");
}

TEST(KoordStringZuRingMitBogen, HalbkreisWirdVerdichtet)
{
    // Half circle of radius 5 around (5, 0), from (0, 0) over (5, 5) to (10, 0), closed by
    // the chord back to the start; a second ring follows after "; ".
    const QString text = "0 0 5 5 10 0 0 0; 20 20 30 20 30 30";
    // With radius 5 the chord step is sqrt(2 * 5 * 0.01) = 0.3162, cut to 0.316. The half circle
    // is 15.708 long, and 15.708 / 0.316 = 49.7 is cut to 49 steps, hence 48 points between start
    // and end.
    PfeilhöheKreisZuLinie = 0;  // default 0.01 m
    const KoordRinge ringe = KoordStringZuRingMitBogen(text, ";", " ", "0 0 5 5 10 0;");
    ASSERT_EQ(ringe.size(), 2u);
    const auto& p = ringe[0].Punkte;
    ASSERT_EQ(p.size(), 51u);  // start, 48 intermediate points, end, closing start
    EXPECT_EQ(AlsPaare(ringe[1]), (Punkte{{20, 20}, {30, 20}, {30, 30}}));
    EXPECT_DOUBLE_EQ(p.front().Rechtswert, 0);
    // Index 49 is the end of the arc: the start at 0, then 48 intermediate points. Index 50 is the
    // closing start.
    EXPECT_DOUBLE_EQ(p[49].Rechtswert, 10);
    EXPECT_NEAR(p[1].Rechtswert, 0.01, 1e-9);
    EXPECT_NEAR(p[1].Hochwert, 0.32, 1e-9);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double r = std::hypot(p[i].Rechtswert - 5, p[i].Hochwert);
        if (i < 50) {
            EXPECT_NEAR(r, 5, 0.001) << i;
        }
        // Neighbouring points must differ, since the arc chain text names each intermediate point
        // twice and the ring should hold it once.
        EXPECT_FALSE(p[i].Rechtswert == p[i + 1].Rechtswert && p[i].Hochwert == p[i + 1].Hochwert) << i;
    }

    PfeilhöheKreisZuLinie = 0.2;
    // A coarser arrow height gives the step 1.414 and so 11 steps: 10 intermediate points plus
    // start, end and closing start make 13. The arc list works with or without its final
    // semicolon.
    EXPECT_EQ(KoordStringZuRingMitBogen(text, ";", " ", "0 0 5 5 10 0")[0].Punkte.size(), 13u);
    // The setting is global; 0 brings back the default for the tests that follow.
    PfeilhöheKreisZuLinie = 0;
}

TEST(KoordStringZuRingMitBogen, NurGanzeWerteWerdenErsetzt)
{
    // "100 0 5 5 10 0" contains the arc text "0 0 5 5 10 0" inside a longer number: it is
    // not the arc and stays a straight ring.
    const KoordRinge ringe = KoordStringZuRingMitBogen("100 0 5 5 10 0 100 0", ";", " ", "0 0 5 5 10 0");
    EXPECT_EQ(AlsPaare(ringe), (std::vector<Punkte>{{{100, 0}, {5, 5}, {10, 0}, {100, 0}}}));
    // Without arcs it reads like the plain reader; an empty text is the empty set.
    EXPECT_EQ(AlsPaare(KoordStringZuRingMitBogen("1 2 3 4 5 6", ";", " ", " ")), (std::vector<Punkte>{{{1, 2}, {3, 4}, {5, 6}}}));
    EXPECT_EQ(AlsPaare(KoordStringZuRingMitBogen(" ", ";", " ", "0 0 5 5 10 0")), (std::vector<Punkte>{{{0, 0}}}));
}

TEST(KoordStringZuPunkte, Fälle)
{
    struct Fall
    {
        const char* text;
        const char* trenner;
        Punkte erwartet;
    };
    // This reader fills up with zero points where KoordStringZuRing would throw: after the x the
    // remaining points stay (0, 0). In a list of segments each end equals the next start, and the
    // shared points appear once, so three segments give four points. An unpaired last value has no
    // uniform effect: with seven values it vanishes, with nine it leaves a zero point, and five
    // values give an empty list.
    const Fall fälle[] = {
        {"", " ", {{0, 0}}},
        {"1 2", " ", {{1, 2}, {0, 0}}},
        {"1 2 3 4", " ", {{1, 2}, {3, 4}}},
        {"1 2 3 4 5", " ", {}},                                    // segment test lacks value 5
        {"1 2 3 4 3 4 5 6 5 6 7 8", " ", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},  // segments
        {"1 2 3 4 5 6", " ", {{1, 2}, {3, 4}, {5, 6}}},
        {"1  2 3 4   5 6 7", " ", {{1, 2}, {3, 4}, {5, 6}}},         // odd value ignored
        {"1 2 3 4 5 6 7 8 9", " ", {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {0, 0}}},
        {"1 2 x 4 5 6", " ", {{1, 2}, {0, 0}, {0, 0}}},             // reading stops at x
        {"1,2,3,4,5,6", ",", {{1, 2}, {3, 4}, {5, 6}}},
    };
    for (const auto& f : fälle) {
        const auto punkte = KoordStringZuPunkte(QString::fromUtf8(f.text), QString::fromUtf8(f.trenner));
        Punkte p;
        for (const auto& q : punkte)
            p.emplace_back(q.Rechtswert, q.Hochwert);
        EXPECT_EQ(p, f.erwartet) << f.text;
    }
}

TEST(KoordDateiZuRing, LösungsdateienWerdenGeschlossenGelesen)
{
    // Solution rings come without their closing point and the reader adds it, so three points in
    // the text become four.
    EXPECT_EQ(AlsPaare(KoordDateiZuRing(Daten("solution_dreieck.txt"))),
              (std::vector<Punkte>{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}));
    // Blank after the comma, a TAB, and a final empty line.
    EXPECT_EQ(AlsPaare(KoordDateiZuRing(Daten("solution_zwei.txt"))),
              (std::vector<Punkte>{{{0, 0}, {4, 0}, {4, 3}, {0, 0}}, {{10.5, 10.25}, {12, 10.25}, {12, 11}, {10.5, 10.25}}}));
    EXPECT_EQ(AlsPaare(ClipTextZuRing("0\r\n")), (std::vector<Punkte>{{{0, 0}}}));
    // Plain LF line ends are read as well as CR LF.
    EXPECT_EQ(AlsPaare(ClipTextZuRing("1\n3\n0,0\n1,0\n1,1\n")), (std::vector<Punkte>{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}));
}

TEST(KoordDateiZuRing, FehlerWerdenGemeldet)
{
    EXPECT_THROW(KoordDateiZuRing(Daten("gibt_es_nicht.txt")), KoordFehler);
    Testordner dir;
    const QString leer = dir.filePath("leer.txt");
    QFile f(leer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An empty file is an error, whereas the text with the count 0 is a valid empty set.
    EXPECT_THROW(KoordDateiZuRing(leer), KoordFehler);
    // The first number is the count of rings, and each ring starts with its count of points.
    // Refused are counts that are no number, negative or larger than the lines that follow, and
    // point lines with a bad number or no comma.
    for (const char* text : {"x\r\n", "1\r\n3\r\n0,0\r\n10,0\r\n",  // counts promise more lines
                             "1\r\n3\r\n0,0\r\nzehn,0\r\n10,10\r\n", "1\r\n3\r\n0,0\r\n10\r\n10,10\r\n",
                             "1\r\n-3\r\n", "99999999\r\n"})
        EXPECT_THROW(ClipTextZuRing(QString::fromUtf8(text)), KoordFehler) << text;
}

TEST(RingZuClipText, FormDerPolygondatei)
{
    const KoordRinge dreieck = KoordStringZuRing("0 0 10 0 10 10", ";", " ");
    // The writer leaves an open ring open, and the empty inner set adds no ring to the count.
    EXPECT_EQ(RingZuClipText(dreieck, LeereRinge()), "1\r\n3\r\n0,0\r\n10,0\r\n10,10\r\n");

    const KoordRinge aussen = KoordStringZuRing("0 0 10 0 10 10 0 10 0 0;20 20 30 20 30 30", ";", " ");
    const KoordRinge innen = KoordStringZuRing("2 2 2 4 4 4 2 2", ";", " ");
    // Outer rings come first, then inner ones, under one total: 2 + 1 = 3. Nothing in the text
    // marks the last ring as a hole.
    EXPECT_EQ(RingZuClipText(aussen, innen),
              "3\r\n5\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n0,0\r\n3\r\n20,20\r\n30,20\r\n30,30\r\n"
              "4\r\n2,2\r\n2,4\r\n4,4\r\n2,2\r\n");

    // 15 significant digits, no trailing zeros, minus sign.
    KoordRing r;
    // The easting has eight digits before the point, so seven remain after it and the last one is
    // rounded up.
    r.Punkte = {PunktNeu(32412345.123456789, -5812345.5), PunktNeu(0.25, 100)};
    EXPECT_EQ(RingZuClipText({r}, {}), "1\r\n2\r\n32412345.1234568,-5812345.5\r\n0.25,100\r\n");

    // Written and read back: the same ring, closed.
    const KoordRinge zurück = ClipTextZuRing(RingZuClipText(aussen, innen));
    ASSERT_EQ(zurück.size(), 3u);
    // Written with three points and read back with four, because reading closes the ring.
    EXPECT_EQ(AlsPaare(zurück[1]), (Punkte{{20, 20}, {30, 20}, {30, 30}, {20, 20}}));
}

TEST(Mittelpunkt, BoundingBoxGerundet)
{
    struct Fall
    {
        const char* text;
        double e, n;
    };
    // The centre is the middle of the box around the pairs of all parts, rounded to millimetres.
    // In the fifth case eastings run from 1 to 5 and northings from 2 to 10, giving (3, 6).
    const Fall fälle[] = {
        {"1 2 5 6", 3, 4},
        {"1 2;5 6", 3, 4},
        {"1 2; 5 6", 3, 4},
        {"", 0, 0},
        {"5 6 1 2 3 10 7", 3, 6},            // last unpaired value ignored
        {"0 0 0.003 0.001", 0.002, 0},       // 0.0015 and 0.0005, halves to even
        {"32412000 5812000 32412010 5812020", 32412005, 5812010},
    };
    for (const auto& f : fälle) {
        const KoordPunkt p = KoordStringMittelpunkt(QString::fromUtf8(f.text));
        EXPECT_DOUBLE_EQ(p.Rechtswert, f.e) << f.text;
        EXPECT_DOUBLE_EQ(p.Hochwert, f.n) << f.text;
    }
    EXPECT_THROW(KoordStringMittelpunkt("1 2 x 6"), KoordFehler);

    // Ring 0 only.
    const KoordPunkt m = RingMittelpunkt(KoordStringZuRing("0 0 10 0 10 4;100 100 200 100 200 200", ";", " "));
    EXPECT_DOUBLE_EQ(m.Rechtswert, 5);
    EXPECT_DOUBLE_EQ(m.Hochwert, 2);
}

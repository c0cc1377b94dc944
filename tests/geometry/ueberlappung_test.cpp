#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include "common/global.h"
#include "common/zahl.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"
#include "geometry/ueberlappung.h"
#include "ogr_abfrage.h"
#include "support/testordner.h"

namespace {

KoordRinge Ringe(const char* text) { return KoordStringZuRing(QString::fromUtf8(text), ";", " "); }

// The parcel of the overlap tests: a 10 m square in UTM with zone digits, closed.
const char* const Parzelle = "32412300 5812300 32412310 5812300 32412310 5812310 32412300 5812310 32412300 5812300";

bool Überlappt(const char* kandidat)
{
    const KoordRinge p = Ringe(Parzelle);
    ClipPolygon1Füllen(p, 32412310, 5812310);
    return PolyClipping(Ringe(kandidat), 32412310, 5812310);
}

QString Wkt(const KoordRing& r)
{
    QStringList p;
    for (const auto& q : r.Punkte)
        p << ZahlText(q.Rechtswert) + " " + ZahlText(q.Hochwert);
    if (r.Punkte.front().Rechtswert != r.Punkte.back().Rechtswert || r.Punkte.front().Hochwert != r.Punkte.back().Hochwert)
        p << p.front();
    return "(" + p.join(",") + ")";
}

}  // namespace

TEST(RingVergleich, GleicheEckpunkte)
{
    struct Fall
    {
        const char* a;
        const char* b;
        bool gleich;
    };
    const Fall fälle[] = {
        {"0 0 10 0 10 10 0 10", "10 10 0 10 0 0 10 0", true},              // other start
        {"0 0 10 0 10 10 0 10", "0 10 10 10 10 0 0 0", true},              // reversed
        {"0 0 10 0 10 10 0 10", "0 0 10 0 10 10 0 10 0 0", true},          // closing point
        {"0 0 10 0 10 10 0 10", "0 0 5 0 10 0 10 10 0 10", false},         // extra vertex on an edge
        {"1.0001 0 10 0 10 10 0 10", "1.0002 0 10 0 10 10 0 10", true},    // same three decimals
        {"1.0004 0 10 0 10 10", "1.0006 0 10 0 10 10", false},
        {"0 0 10 0 10 10 0 10;20 20 30 20 30 30", "0 0 10 0 10 10;0 10 20 20 30 20 30 30", true},  // split differently
        {"", "0 0 10 0 10 10", false},                                      // empty set
        {"0 0 10 0 10 10", "", false},
    };
    for (const auto& f : fälle) {
        RingVergleichGleich = !f.gleich;
        EXPECT_EQ(RingVergleich(Ringe(f.a), Ringe(f.b)), f.gleich) << f.a << " | " << f.b;
        EXPECT_EQ(RingVergleichGleich, f.gleich);
    }
    // The empty set leaves both lists empty.
    lbA.AddItem("x");
    RingVergleich(LeereRinge(), Ringe("0 0 10 0 10 10"));
    EXPECT_EQ(lbA.ListCount(), 0);
    EXPECT_EQ(lbB.ListCount(), 0);
}

TEST(RingVergleich, ListenSortiertOhneDoppelte)
{
    ASSERT_TRUE(RingVergleich(Ringe("2 0 10 0 10 10 2 0 -1 3"), Ringe("-1 3 10 10 10 0 2 0")));
    // Character order: "-" before digits, "1" before "2".
    EXPECT_EQ(lbA.Einträge(), (QStringList{"-1.000 3.000", "10.000 0.000", "10.000 10.000", "2.000 0.000"}));
    EXPECT_EQ(lbB.Einträge(), lbA.Einträge());

    SortierListe l;
    for (const char* t : {"b", "a", "B", "b", "a", "c"})
        l.AddItem(QString::fromUtf8(t));
    l.AddItem("0", 0);
    l.SortierenOhneDoppelte();
    EXPECT_EQ(l.Einträge(), (QStringList{"0", "B", "a", "b", "c"}));
    l.RemoveItem(0);
    EXPECT_EQ(l.List(0), "B");
}

TEST(PolyClipping, ÜberlappungAufDemZentimeterRaster)
{
    struct Fall
    {
        const char* kandidat;
        bool überlappt;
    };
    const Fall fälle[] = {
        // Shares the eastern edge only.
        {"32412310 5812300 32412320 5812300 32412320 5812310 32412310 5812310 32412310 5812300", false},
        // Reaches 1 cm into the parcel.
        {"32412309.99 5812300 32412320 5812300 32412320 5812310 32412309.99 5812310 32412309.99 5812300", true},
        // Less than half a centimetre rounds onto the shared edge.
        {"32412309.996 5812300 32412320 5812300 32412320 5812310 32412309.996 5812310 32412309.996 5812300", false},
        // Touches at a corner.
        {"32412310 5812310 32412320 5812310 32412320 5812320 32412310 5812320 32412310 5812310", false},
        // Covers the parcel wholly.
        {"32412290 5812290 32412330 5812290 32412330 5812330 32412290 5812330 32412290 5812290", true},
        // Lies inside it.
        {"32412302 5812302 32412304 5812302 32412304 5812304 32412302 5812302", true},
        // Apart to the east and north (no grid limit there).
        {"32412900 5812900 32412910 5812900 32412910 5812910 32412900 5812900", false},
        // Reaches 400 m west: the clipping program decides.
        {"32411910 5812400 32411920 5812400 32411920 5812410 32411910 5812400", true},
        // Reaches 400 m south.
        {"32412500 5811910 32412510 5811910 32412510 5811920 32412500 5811910", true},
        // The empty set.
        {"", false},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(Überlappt(f.kandidat), f.überlappt) << f.kandidat;
}

TEST(PolyClipping, GitterUndProtokoll)
{
    GitterPunkt g;
    ASSERT_TRUE(InsGitter(-0.375, -0.125, 0, 0, &g));
    EXPECT_EQ(g.x, 12);  // 12.5 to even
    EXPECT_EQ(g.y, 38);  // 37.5 to even
    EXPECT_FALSE(InsGitter(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, &g));

    ClipPolygon1Füllen(Ringe(Parzelle), 32412310, 5812310);
    ASSERT_EQ(ClipPolygon1.size(), 5u);  // the last element is not part of the polygon
    EXPECT_EQ(ClipPolygon1[0].x, 1000);
    EXPECT_EQ(ClipPolygon1[0].y, 1000);
    EXPECT_EQ(ClipPolygon1[2].x, 0);

    // A point that cannot be mapped is logged and the test goes on with the others.
    QStringList zeilen;
    PolyClippingProtokoll = [&](const QString& z) { zeilen << z; };
    KoordRinge k = Ringe("32412302 5812302 32412304 5812302 32412304 5812304 32412303 5812305 32412302 5812302");
    k[0].Punkte[3].Rechtswert = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(PolyClipping(k, "FKZ", "AX_Wald", 17, "", 32412310, 5812310));
    PolyClippingProtokoll = nullptr;
    ASSERT_EQ(zeilen.size(), 1);
    EXPECT_TRUE(zeilen[0].contains(", ERR: "));
    EXPECT_TRUE(zeilen[0].endsWith(", PolyClipp...\r\n"));
}

TEST(RechteckeÜberlappen, BerührenZählt)
{
    struct Fall
    {
        double b1, b2, b3, b4;
        bool erwartet;
    };
    // A = (0, 0) .. (10, 10); B beyond each of the four sides once, touching each once.
    const Fall fälle[] = {
        {10, 10, 20, 20, true},     // corner
        {10, 0, 20, 10, true},      // east edge
        {-10, 0, 0, 10, true},      // west edge
        {0, 10, 10, 20, true},      // north edge
        {0, -10, 10, 0, true},      // south edge
        {2, 2, 3, 3, true},         // inside
        {-5, -5, 15, 15, true},     // around
        {10.001, 0, 20, 10, false}, // east of A
        {-20, 0, -0.01, 10, false}, // west of A
        {0, 10.5, 10, 20, false},   // north of A
        {0, -20, 10, -0.01, false}, // south of A
        {11, 11, 20, 20, false},    // diagonally off
        {-5, 4, 15, 6, true},       // a band across
    };
    for (const auto& f : fälle) {
        EXPECT_EQ(RechteckeÜberlappen(0, 0, 10, 10, f.b1, f.b2, f.b3, f.b4), f.erwartet)
            << f.b1 << " " << f.b2 << " " << f.b3 << " " << f.b4;
        // the test is symmetric: A against B gives the same
        EXPECT_EQ(RechteckeÜberlappen(f.b1, f.b2, f.b3, f.b4, 0, 0, 10, 10), f.erwartet)
            << "swapped " << f.b1 << " " << f.b2 << " " << f.b3 << " " << f.b4;
    }
    EXPECT_TRUE(RechteckeÜberlappen(0, 0, 10, 10, 2, 2, 3, 3, "a", "b"));   // the texts play no part
}

TEST(ClipperSchnitt, SchnittDerPolygondateien)
{
    auto fläche = [](const QString& lösung) { return FlaechePolygon(ClipTextZuRing(lösung)); };
    const QString quadrat = RingZuClipText(Ringe("0 0 10 0 10 10 0 10 0 0"), LeereRinge());

    // Half covered.
    EXPECT_DOUBLE_EQ(fläche(ClipperSchnitt(quadrat, RingZuClipText(Ringe("5 -5 20 -5 20 20 5 20"), {}))), 50);
    // Apart, and touching along an edge: nothing common.
    EXPECT_EQ(ClipperSchnitt(quadrat, RingZuClipText(Ringe("20 20 30 20 30 30"), {})), "0\r\n");
    EXPECT_EQ(ClipperSchnitt(quadrat, RingZuClipText(Ringe("10 0 20 0 20 10 10 10"), {})), "0\r\n");
    EXPECT_EQ(ClipperSchnitt(quadrat, "0\r\n"), "0\r\n");

    // A parcel with a hole (inner ring opposite): the hole stays out under non-zero fill.
    const QString mitLoch = RingZuClipText(Ringe("0 0 10 0 10 10 0 10 0 0"), Ringe("2 2 2 4 4 4 4 2 2 2"));
    const QString grob = RingZuClipText(Ringe("-1 -1 11 -1 11 11 -1 11"), {});
    EXPECT_DOUBLE_EQ(fläche(ClipperSchnitt(mitLoch, grob)), 96);

    // Three decimals are kept: a tenth of a millimetre is lost, a millimetre is not.
    const QString lösung = ClipperSchnitt(RingZuClipText(Ringe("32412300.0004 5812300 32412310.0016 5812300 32412310.0016 5812310 32412300.0004 5812310"), {}),
                                          RingZuClipText(Ringe("32412290 5812290 32412330 5812290 32412330 5812330 32412290 5812330"), {}));
    EXPECT_TRUE(lösung.contains("32412310.002,5812310\r\n")) << lösung.toStdString();
    EXPECT_TRUE(lösung.contains("32412300,5812300\r\n")) << lösung.toStdString();
    EXPECT_TRUE(lösung.startsWith("1\r\n4\r\n"));

    EXPECT_THROW(ClipperSchnitt("1\r\n3\r\n0,0\r\n", quadrat), KoordFehler);
    EXPECT_THROW(ClipperSchnitt(RingZuClipText(Ringe("1e300 0 10 0 10 10"), {}), quadrat), KoordFehler);
}

TEST(ClipperSchnitt, FlächeWieGdalUndLösungsdatei)
{
    // A concave parcel with a hole and a land-use area cutting across it, in UTM with zone
    // digits; the clip files and solution.txt go through the work folder as in a real run.
    const QString epsg = EPSG;
    EPSG = "31467";
    const KoordRinge aussen = Ringe("32412300 5812300 32412360.25 5812300 32412360.25 5812318.5 32412322.75 5812318.5 "
                                    "32412322.75 5812355.125 32412300 5812355.125 32412300 5812300");
    const KoordRinge innen = Ringe("32412305 5812305 32412305 5812312 32412312.5 5812312 32412312.5 5812305 32412305 5812305");
    const KoordRinge nutzung = Ringe("32412290.5 5812310.25 32412350.75 5812296.5 32412340 5812340.875 32412295 5812330 32412290.5 5812310.25");

    Testordner dir;
    ASSERT_TRUE(dir.isValid());
    const QString lösungPfad = dir.filePath("solution.txt");
    {
        QFile f(lösungPfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ClipperSchnitt(RingZuClipText(aussen, innen), RingZuClipText(nutzung, LeereRinge())).toLatin1());
    }
    const double unsere = FlaecheUTMKorrigiert(KoordDateiZuRing(lösungPfad));

    const QString parzelle = "POLYGON(" + Wkt(aussen[0]) + "," + Wkt(innen[0]) + ")";
    const QString fläche = "POLYGON(" + Wkt(nutzung[0]) + ")";
    const double gdal = OgrWert("SELECT ST_Area(ST_Intersection(ST_GeomFromText('" + parzelle + "'), ST_GeomFromText('" +
                                fläche + "'))) AS wert");
    EXPECT_GT(gdal, 500);
    // The intersection points are snapped to the millimetre grid of the three decimals;
    // each moves by at most 0.7 mm, which changes the area by a few hundredths of a m².
    EXPECT_NEAR(unsere, gdal, 0.05);
    EPSG = epsg;
}

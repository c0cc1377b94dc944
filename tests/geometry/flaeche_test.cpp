#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include "common/global.h"
#include "common/zahl.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"
#include "ogr_abfrage.h"
#include "support/pfade.h"

namespace {

KoordRinge Ringe(const char* text) { return KoordStringZuRing(QString::fromUtf8(text), ";", " "); }

// Shared state set for one test and restored afterwards.
struct Zustand
{
    QString epsg = EPSG;
    double höhe = EllipsHöhenKorrKm;
    ~Zustand()
    {
        EPSG = epsg;
        EllipsHöhenKorrKm = höhe;
    }
};

QString WktRinge(const KoordRinge& ringe)
{
    QStringList teile;
    for (const auto& r : ringe) {
        QStringList p;
        for (const auto& q : r.Punkte)
            p << ZahlText(q.Rechtswert) + " " + ZahlText(q.Hochwert);
        teile << "((" + p.join(",") + "))";
    }
    return "MULTIPOLYGON(" + teile.join(",") + ")";
}

}  // namespace

TEST(FlaechePolygon, VorzeichenUndLöcher)
{
    struct Fall
    {
        const char* aussen;
        const char* innen;
        double fläche;
    };
    const Fall fälle[] = {
        {"0 0 1 0 1 1 0 1", "", 1},
        {"0 0 0 1 1 1 1 0", "", -1},
        {"0 0 1 0 1 1 0 1 0 0", "", 1},                    // closing point repeated
        {"0 0 10 0 10 10 0 10", "2 2 2 4 4 4 4 2", 96},    // hole opposite to the outer ring
        {"0 0 10 0 10 10 0 10;20 0 22 0 22 2 20 2", "", 104},
        {"", "", 0},                                       // the empty set
        {"1 2 3 4", "", 0},                                // two zero points
    };
    for (const auto& f : fälle) {
        const KoordRinge a = Ringe(f.aussen);
        const KoordRinge b = Ringe(f.innen);
        EXPECT_DOUBLE_EQ(FlaechePolygon(a) + FlaechePolygon(b), f.fläche) << f.aussen;
    }
    // Both sets in one: the signs do the same work.
    EXPECT_DOUBLE_EQ(FlaechePolygon(Ringe("0 0 10 0 10 10 0 10;2 2 2 4 4 4 4 2")), 96);
}

TEST(FlaecheUTMKorrigiert, MaßstabUndHöhe)
{
    Zustand z;
    struct Fall
    {
        const char* epsg;
        double höheKm;
        const char* ring;
        double erwartet;
    };
    // Expected values worked out by hand: A / k^2 * (1 + h/6380)^2 with
    // k = 0.9996 * (1 + (Em - 500)^2 / (2 * 6380^2)).
    const Fall fälle[] = {
        // Em = 500: k = 0.9996.
        {"25833", 0.1, "499950 5800000 500050 5800000 500050 5800100 499950 5800100", 10008.318535578057},
        // The zone number in front of the eastings changes nothing.
        {"25833", 0.1, "33499950 5800000 33500050 5800000 33500050 5800100 33499950 5800100", 10008.318535578057},
        // Clockwise: the absolute value.
        {"25833", 0.1, "499950 5800000 499950 5800100 500050 5800100 500050 5800000", 10008.318535578057},
        // Em = 412: k = 0.9996950868014269.
        {"25832", 0.1, "411950 5800000 412050 5800000 412050 5800100 411950 5800100", 10006.414727605268},
        // Em = 300 (299.975 km rounded), k = 1.0000911508338166, h = 0.25 km.
        {"25832", 0.25, "299950 5800000 300000 5800000 300000 5800050 299950 5800050", 2499.740201027217},
        // Not ETRS89/UTM: the plane area.
        {"31467", 0.1, "3499950 5800000 3500050 5800000 3500050 5800100 3499950 5800100", 10000},
        {"", 0.1, "0 0 0 1 1 1 1 0", 1},
    };
    for (const auto& f : fälle) {
        EPSG = QString::fromUtf8(f.epsg);
        EllipsHöhenKorrKm = f.höheKm;
        EXPECT_NEAR(FlaecheUTMKorrigiert(Ringe(f.ring)), f.erwartet, 1e-9) << f.epsg << " " << f.ring;
    }
}

TEST(FlaecheUTMKorrigiertRinge, AusdehnungUndDivisorAusA)
{
    Zustand z;
    EllipsHöhenKorrKm = 0.1;
    const KoordRinge a = Ringe("499950 5800000 500050 5800000 500050 5800100 499950 5800100");
    const KoordRinge loch = Ringe("499960 5800010 499960 5800020 499970 5800020 499970 5800010");
    const KoordRinge fern = Ringe("100 100 100 200 200 200 200 100");  // far outside A

    EPSG = "25833";
    auto r = FlaecheUTMKorrigiertRinge(a, loch);
    // 9900 m² of A less the hole, Em = 500 km (k = 0.9996), h = 0.1 km; computed by hand
    EXPECT_NEAR(r[0], 9908.235350222276, 1e-9);
    EXPECT_DOUBLE_EQ(r[1], 499950);
    EXPECT_DOUBLE_EQ(r[2], 5800000);
    EXPECT_DOUBLE_EQ(r[3], 500050);
    EXPECT_DOUBLE_EQ(r[4], 5800100);
    EXPECT_DOUBLE_EQ(r[5], 0.99920016);

    // B outside A neither widens the extent nor moves the mean easting.
    r = FlaecheUTMKorrigiertRinge(a, fern);
    EXPECT_DOUBLE_EQ(r[1], 499950);
    EXPECT_DOUBLE_EQ(r[3], 500050);
    EXPECT_DOUBLE_EQ(r[5], 0.99920016);

    EPSG = "31467";
    r = FlaecheUTMKorrigiertRinge(a, loch);
    EXPECT_DOUBLE_EQ(r[0], 9900);
    EXPECT_DOUBLE_EQ(r[5], 1);

    r = FlaecheUTMKorrigiertRinge(LeereRinge(), LeereRinge());
    EXPECT_EQ(r, (std::array<double, 6>{0, 0, 0, 0, 0, 1}));
}

TEST(FlaechePolygon, GleichDerGdalFläche)
{
    Zustand z;
    EPSG = "31467";  // plane areas
    QFile f(Testdaten("/geometry/flurstuecke.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    int geprüft = 0;
    while (!f.atEnd()) {
        const QString zeile = QString::fromUtf8(f.readLine()).trimmed();
        if (zeile.isEmpty() || zeile.startsWith('#'))
            continue;
        const QStringList teile = zeile.split('|');
        ASSERT_EQ(teile.size(), 3) << zeile.toStdString();
        const KoordRinge aussen = KoordStringZuRing(teile[1], ";", " ");
        const KoordRinge innen = KoordStringZuRing(teile[2], ";", " ");
        const double unsere = FlaecheUTMKorrigiertRinge(aussen, innen)[0];
        QString sql = "ST_GeomFromText('" + WktRinge(aussen) + "')";
        if (!teile[2].trimmed().isEmpty())
            sql = "ST_Difference(" + sql + ", ST_GeomFromText('" + WktRinge(innen) + "'))";
        const double gdal = OgrWert("SELECT ST_Area(" + sql + ") AS wert");
        EXPECT_NEAR(unsere, gdal, 1e-6 * gdal) << teile[0].toStdString();
        EXPECT_GT(unsere, 100) << teile[0].toStdString();
        ++geprüft;
    }
    EXPECT_EQ(geprüft, 5);
}

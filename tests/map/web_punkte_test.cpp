// The survey points of the point database on the map: the query inside the extent with
// bound values, the kept overlay while the BBOX stays, thinning to every tenth point, the
// marked rows, and a table name that cannot change the query.
#include "common/global.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/web/punktueberlagerung.h"
#include "pointdb/punktdb.h"
#include "support/testhilfe.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WebPunkte : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = dir.filePath("p.sqlite");
        Datenbank d = Datenbank::Erstellen(db);
        PunkttabelleAnlegen(d);
        // 25 points inside the extent (zone digit 3 in front), 5 outside.
        for (int i = 0; i < 30; ++i) {
            const double e = i < 25 ? 412250 + i * 4 : 413500;
            d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES (?, ?, ?, ?)"),
                        {Wert(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))), Wert(QStringLiteral("2")),
                         Wert(QStringLiteral("3") + QString::number(e, 'f', 3)), Wert(QStringLiteral("5812300.000"))});
        }
        d.Schließen();
        EPSG = QStringLiteral("25833");
        MapMitteRechtswert = 412300;
        MapMitteHochwert = 5812300;
        MapMeterJePunkt = 1000;
        MapXMin = QStringLiteral("412200");
        MapXMax = QStringLiteral("412400");
        MapYMin = QStringLiteral("5812250");
        MapYMax = QStringLiteral("5812350");
        MapBBox = QStringLiteral("412200,5812250,412400,5812350");
        MapBildBreite = 200;
        MapBildHöhe = 150;
        MapBitmapFaktor = QStringLiteral("1.0");
        MapMaßstabKorrektur = 0;
        PictureMapBreite = 200;
        PictureMapHöhe = 150;
        z = PunktÜberlagerungZustand();
        z.optionen.gridZeilen = 30;
    }
    Zeichenbild Karte()
    {
        Zeichenbild k(200, 150);
        k.BackColor = 0xFFFFFF;
        k.Cls();
        return k;
    }
    static int Farbige(const Zeichenbild& k)
    {
        int n = 0;
        const QImage b = k.Image().Bild();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    QTemporaryDir dir;
    QString db;
    PunktÜberlagerungZustand z;
};

TEST_F(WebPunkte, AbfrageImAusschnittUndBehalteneUeberlagerung)
{
    EXPECT_EQ(PunktAbfrageWerte("25833", "412200", "5812250", "412400", "5812350"),
              std::vector<double>({3412200, 3412400, 5812250, 5812350}));
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.abfragen, 1);
    EXPECT_EQ(z.gezeichnet, 25);
    EXPECT_GT(Farbige(k), 0);
    // The same extent again: no query, the kept points laid on.
    Zeichenbild k2 = Karte();
    PunktÜberlagerungZeichnen(k2, z, db, true);
    EXPECT_EQ(z.abfragen, 1);
    EXPECT_EQ(Farbige(k2), Farbige(k));
    // Opacity 100 hides the points under the plain map.
    z.optionen.transparenz = 100;
    Zeichenbild k3 = Karte();
    PunktÜberlagerungZeichnen(k3, z, db, true);
    EXPECT_EQ(Farbige(k3), 0);
    // Not loaded: nothing.
    Zeichenbild k4 = Karte();
    PunktÜberlagerungZustand leer;
    PunktÜberlagerungZeichnen(k4, leer, db, false);
    EXPECT_EQ(Farbige(k4), 0);
}

TEST_F(WebPunkte, JederZehntePunktUndMarkierteZeilen)
{
    z.optionen.kürzen = true;
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 3);   // points 1, 11 and 21 of 25 in number order
    // Marked rows: a repeated number is drawn once with rev_pnr as label, twice with another.
    PunktÜberlagerungZustand m;
    m.optionen.visualisierung = 1;
    m.optionen.gridZeilen = 2;
    QMap<QString, QString> r{{"rev_pnr", "P1"}, {"y_utm", "3412300"}, {"x_utm", "5812300"}, {"vat", "2"}, {"jahr", "2020"}};
    m.optionen.markiert = {r, r};
    Zeichenbild km = Karte();
    PunktÜberlagerungZeichnen(km, m, db, true);
    EXPECT_EQ(m.gezeichnet, 1);
    m.optionen.beschriftung = QStringLiteral("jahr");
    PunktÜberlagerungZeichnen(km, m, db, true);
    EXPECT_EQ(m.gezeichnet, 2);
    m.optionen.visualisierung = 3;
    PunktÜberlagerungZeichnen(km, m, db, true);
    EXPECT_EQ(m.gezeichnet, 0);
}

TEST_F(WebPunkte, TabellennameBleibtBezeichner)
{
    z.optionen.tabelle = QStringLiteral("QGIS\" WHERE 1=0; DROP TABLE QGIS; --");
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 0);
    Datenbank d = Datenbank::Öffnen(db, true);
    EXPECT_EQ(d.Einzelwert(QStringLiteral("SELECT count(*) FROM QGIS")).Text().toInt(), 30);
}

}  // namespace

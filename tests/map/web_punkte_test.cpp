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
#include "support/testordner.h"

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
    Testordner dir;
    QString db;
    PunktÜberlagerungZustand z;
};

TEST_F(WebPunkte, AbfrageImAusschnittUndBehalteneUeberlagerung)
{
    EXPECT_EQ(PunktAbfrageWerte("25833", "412200", "5812250", "412400", "5812350"),
              std::vector<double>({3412200, 3412400, 33412200, 33412400, 5812250, 5812350}));
    Zeichenbild k = Karte();
    QStringList warten;
    PunktÜberlagerungZeichnen(k, z, db, true, [&](const QString& t) { warten << t; });
    EXPECT_EQ(warten, QStringList({U("SQL-Anfrage Visualisierung, bitte warten!   "), "Visualisierung wird bearbeitet... "}));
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

// The progress text: every 1000th record, with thinning every 1001st naming one point less;
// whole percent.
TEST(WebPunkteFortschritt, Stufen)
{
    struct Fall { long long k, n; bool kürzen; const char* text; };
    for (const Fall& f : {Fall{999, 5000, false, ""}, Fall{1000, 5000, false, "Visualisierung zu 20% mit 1000 Punkten fertiggestellt"},
                          Fall{1001, 5000, false, ""}, Fall{1000, 3000, false, "Visualisierung zu 33% mit 1000 Punkten fertiggestellt"},
                          Fall{2000, 3000, false, "Visualisierung zu 67% mit 2000 Punkten fertiggestellt"},
                          Fall{1000, 5000, true, ""}, Fall{1001, 2002, true, "Visualisierung zu 50% mit 1000 Punkten fertiggestellt"},
                          Fall{1000, 0, false, ""}})
        EXPECT_EQ(PunktFortschritt(f.k, f.n, f.kürzen), QString::fromUtf8(f.text)) << f.k << " " << f.n << " " << f.kürzen;
}

// Eastings stored with the two-digit UTM zone in front are found as well.
TEST_F(WebPunkte, ZweistelligeZoneImRechtswert)
{
    Datenbank d = Datenbank::Öffnen(db, false);
    d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES ('Z1', '2', '33412300.000', '5812300.000')"));
    d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES ('Z2', '2', '33413500.000', '5812300.000')"));
    d.Schließen();
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 26);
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

TEST_F(WebPunkte, OptionenKommenAusDemZustandDesPunktfensters)
{
    PunktZustand q;
    q.listenZeilen = 30;
    q.QGISDatenKürzen = true;
    q.QGISBBoxGezeichnet = QStringLiteral("alt");
    PunktOptionenÜbernehmen(q, z);
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 3);
    EXPECT_EQ(z.abfragen, 1);
    q.QGISBBoxGezeichnet = z.QGISBBoxGezeichnet;
    // Unchanged options and extent: the kept overlay, no query.
    PunktOptionenÜbernehmen(q, z);
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.abfragen, 1);
    // A changed option renders anew, without the point window emptying the extent.
    q.QGISDatenKürzen = false;
    PunktOptionenÜbernehmen(q, z);
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.abfragen, 2);
    EXPECT_EQ(z.gezeichnet, 25);
    // The point window emptying it does too.
    q.QGISBBoxGezeichnet.clear();
    PunktOptionenÜbernehmen(q, z);
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.abfragen, 3);

    // Its marked rows, by the list's column keys; its current row.
    q.QGISVisualisierung = 1;
    q.listenFelder = {"rev_pnr", "y_utm", "x_utm", "vat"};
    q.markierteZeilen = {{"P1", "3412300", "5812300", "2"}, {"P2", "3412310", "5812300", "2"}};
    q.aktuelleZeile = {"P3", "3412320", "5812300", "2"};
    PunktOptionenÜbernehmen(q, z);
    ASSERT_EQ(z.optionen.markiert.size(), 2u);
    EXPECT_EQ(z.optionen.markiert[1].value("rev_pnr"), "P2");
    ASSERT_TRUE(z.optionen.aktuell);
    EXPECT_EQ(z.optionen.aktuell->value("y_utm"), "3412320");
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 2);
    q.QGISVisualisierung = 2;
    PunktOptionenÜbernehmen(q, z);
    PunktÜberlagerungZeichnen(k, z, db, true);
    EXPECT_EQ(z.gezeichnet, 1);

    // Display values and the line table.
    q.QGISTextfarbe = QStringLiteral("255");
    q.QGISPunktvektorfarbe = true;
    q.QGIStxtVektorAb = QStringLiteral("0.010");
    q.QGISTransparenzPunktvektorfarbe = 40;
    q.comboBeschriftung = QStringLiteral("jahr");
    q.ComboTabl = QStringLiteral("QGIS");
    q.chkQGISLinienZeichnen = true;
    q.linien = {{"1", "3", "3412200", "5812250", "2", "0"}, {"1", "3", "3412400", "5812350", "2", "0"}};
    PunktOptionenÜbernehmen(q, z);
    EXPECT_EQ(z.optionen.textfarbe, "255");
    EXPECT_EQ(z.optionen.punktvektorfarbe, 1);
    EXPECT_EQ(z.optionen.vektorAb, "0.010");
    EXPECT_EQ(z.optionen.transparenz, 40);
    EXPECT_EQ(z.optionen.beschriftung, "jahr");
    EXPECT_TRUE(z.optionen.linienZeichnen);
    ASSERT_NE(z.optionen.linien, nullptr);
    ASSERT_EQ(z.optionen.linien->ZeilenAnzahl(), 2);
    EXPECT_EQ(z.optionen.linien->Zelle(2, "Y"), "3412400");
    EXPECT_EQ(z.optionen.linien->Zelle(1, "Farbe"), "3");
    EXPECT_EQ(z.optionen.linienfarben.size(), 17u);
    // Taken over again, the lines are not doubled.
    PunktOptionenÜbernehmen(q, z);
    EXPECT_EQ(z.optionen.linien->ZeilenAnzahl(), 2);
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


// The progress text of the overlay at exactly half a percent: the pattern "0" rounds the
// half away from zero. 1000 of 1600 records are 62.5 %, shown as 63 %; with thinning the
// 1001st of 2600 records is 38.5 %, shown as 39 % with 1000 points.
TEST_F(WebPunkte, FortschrittBeiEinemHalbenProzent)
{
    auto hinzufügen = [&](int anzahl) {
        Datenbank d = Datenbank::Öffnen(db, false);
        Transaktion t(d);
        for (int i = 0; i < anzahl; ++i)
            d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES (?, '2', ?, '5812300.000')"),
                        {Wert(QStringLiteral("Q%1").arg(i + 10000 * (anzahl % 7), 5, 10, QLatin1Char('0'))),
                         Wert(QStringLiteral("3%1.000").arg(412201 + i % 190))});
        t.Bestätigen();
    };
    hinzufügen(1575);   // with the fixture's 25: 1600 inside the extent
    QStringList texte;
    auto warten = [&](const QString& t) { texte << t; };
    Zeichenbild k = Karte();
    PunktÜberlagerungZeichnen(k, z, db, true, warten);
    EXPECT_TRUE(texte.contains("Visualisierung zu 63% mit 1000 Punkten fertiggestellt")) << texte.join(" | ").toStdString();
    EXPECT_EQ(z.gezeichnet, 1600);

    hinzufügen(1000);   // 2600 inside
    z.optionen.kürzen = true;
    z.QGISBBoxGezeichnet.clear();
    texte.clear();
    PunktÜberlagerungZeichnen(k, z, db, true, warten);
    EXPECT_TRUE(texte.contains("Visualisierung zu 39% mit 1000 Punkten fertiggestellt")) << texte.join(" | ").toStdString();
    EXPECT_EQ(z.gezeichnet, 260);
}

}  // namespace

// Parcel outlines from ring text: ring splitting, zone digits, unreadable vertices, clearing
// of earlier outlines, and a comparison with gdal_rasterize burning the same rings.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>

#include "imaging/peer.h"
#include "kartentest.h"
#include "map/zeichnen/ringtext.h"
#include "map/zeichnen/umring.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

class Umring : public ::testing::Test
{
protected:
    void SetUp() override { KarteEinrichten(); }
    QMap<QString, QString> ringe = Ringe();
};

}  // namespace

TEST(Ringtext, TrennerUndToken)
{
    // "|" wins over ";" wherever it occurs; blanks at the ends and doubled ones make no tokens.
    auto r = RingeTeilen(QStringLiteral("1 2;3 4|5 6"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], QStringList({"1", "2;3", "4"}));
    r = RingeTeilen(QStringLiteral(" 1  2 3 4 ; 5 6 "));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(r[1], QStringList({"5", "6"}));
    EXPECT_TRUE(RingeTeilen(QString()).empty());
    EXPECT_TRUE(RingeTeilen(QStringLiteral("  ")).empty());
    EXPECT_TRUE(IstSegmentliste(QStringList({"1", "2", "3", "4", "3", "4", "5", "6"})));
    EXPECT_FALSE(IstSegmentliste(QStringList({"1", "2", "3", "4", "5", "6"})));
    EXPECT_FALSE(IstSegmentliste(QStringList({"1", "2", "3", "4"})));
}

TEST_F(Umring, GleichesBildMitUndOhneZoneUndAlsSegmentliste)
{
    Zeichenbild a = NeuesBild(), b = NeuesBild(), c = NeuesBild();
    UmringFlstAusString(ringe["quadrat_punkte"], a, QString());
    UmringFlstAusString(ringe["quadrat_zone"], b, QString());
    UmringFlstAusString(ringe["quadrat_segmente"], c, QString());
    const int blau = Anzahl(a, Blau);
    EXPECT_GT(blau, 4 * 80);
    EXPECT_EQ(a.Image().Bild(), b.Image().Bild());
    EXPECT_EQ(a.Image().Bild(), c.Image().Bild());
    // The pen is left blue, 1 pixel, solid.
    EXPECT_EQ(a.ForeColor, Blau);
    EXPECT_EQ(a.DrawWidth, 1);
    EXPECT_EQ(a.DrawStyle, 0);
}

TEST_F(Umring, UnlesbareEckenFallenWeg)
{
    // A trailing blank, a letter in an easting, an odd token count, eastings of five digits:
    // no line reaches the picture's corner (the old value 0 of an unread vertex).
    Zeichenbild ref = NeuesBild();
    UmringFlstAusString(ringe["quadrat_punkte"], ref, QString());
    for (const char* schlüssel : {"quadrat_leerzeichen", "quadrat_buchstaben", "ungerade", "kurz"}) {
        SCOPED_TRACE(schlüssel);
        Zeichenbild b = NeuesBild();
        UmringFlstAusString(ringe[schlüssel], b, QString());
        EXPECT_FALSE(FarbeNahe(b, 0, 0, Blau, 10));
        for (const QPoint& p : PixelDerFarbe(b, Blau))
            ASSERT_EQ(ref.Point(p.x(), p.y()), Blau) << p.x() << "," << p.y();
    }
    Zeichenbild leer = NeuesBild();
    UmringFlstAusString(ringe["quadrat_leerzeichen"], leer, QString());
    EXPECT_EQ(leer.Image().Bild(), ref.Image().Bild());
    Zeichenbild kurz = NeuesBild();
    UmringFlstAusString(ringe["kurz"], kurz, QString());
    EXPECT_EQ(Anzahl(kurz, Blau), 0);
}

TEST_F(Umring, RingeUndLöcher)
{
    Zeichenbild semikolon = NeuesBild(), strich = NeuesBild();
    UmringFlstAusString(ringe["zwei_ringe_semikolon"], semikolon, QString());
    UmringFlstAusString(ringe["zwei_ringe_strich"], strich, QString());
    EXPECT_EQ(semikolon.Image().Bild(), strich.Image().Bild());
    // Two separate squares: nothing between them.
    const QPoint a = Lage(412285, 5812295), b = Lage(412310, 5812300);
    EXPECT_TRUE(FarbeNahe(semikolon, a.x(), a.y(), Blau));
    EXPECT_TRUE(FarbeNahe(semikolon, b.x(), b.y(), Blau));
    const QPoint mitte = Lage(412298, 5812298);
    EXPECT_FALSE(FarbeNahe(semikolon, mitte.x(), mitte.y(), Blau, 3));

    // Interior rings split at "|" although the outer text has none.
    Zeichenbild mitLoch = NeuesBild();
    UmringFlstAusString(ringe["quadrat_punkte"], mitLoch, ringe["loch_zwei_strich"]);
    const QPoint l1 = Lage(412292, 5812294), l2 = Lage(412308, 5812305);
    EXPECT_TRUE(FarbeNahe(mitLoch, l1.x(), l1.y(), Blau));
    EXPECT_TRUE(FarbeNahe(mitLoch, l2.x(), l2.y(), Blau));
}

TEST_F(Umring, FrühereUmrisseVerschwindenHintergrundBleibt)
{
    Zeichenbild b(Breite, Höhe);
    QImage grau(Breite, Höhe, QImage::Format_RGB32);
    grau.fill(qRgb(128, 128, 128));
    b.setPicture(Picture(grau));
    UmringFlstAusString(ringe["loch"], b, QString());
    const QPoint loch = Lage(412295, 5812300);
    EXPECT_TRUE(FarbeNahe(b, loch.x(), loch.y(), Blau));
    UmringFlstAusString(ringe["zwei_ringe_semikolon"], b, QString());
    EXPECT_FALSE(FarbeNahe(b, loch.x(), loch.y(), Blau, 1));
    EXPECT_EQ(b.Point(loch.x(), loch.y()), 0x808080);
}

TEST_F(Umring, OhneMaßstabNichts)
{
    MapMeterJePunkt = 0;
    Zeichenbild b = NeuesBild();
    UmringFlstAusString(ringe["quadrat_punkte"], b, ringe["loch"]);
    EXPECT_EQ(Anzahl(b, Blau), 0);
}

namespace {

// The rings of a text as GeoJSON line strings (eastings without zone digits).
QJsonArray AlsLinien(const QString& text)
{
    QJsonArray features;
    for (const QStringList& t : RingeTeilen(text)) {
        QJsonArray coords;
        for (qsizetype k = 0; k + 1 < t.size(); k += 2)
            coords.append(QJsonArray{RechtswertOhneZone(t[k]).toDouble(), t[k + 1].toDouble()});
        features.append(QJsonObject{{"type", "Feature"},
                                    {"properties", QJsonObject{}},
                                    {"geometry", QJsonObject{{"type", "LineString"}, {"coordinates", coords}}}});
    }
    return features;
}

// Every point of `a` has a point of `b` within `r` pixels.
int OhneNachbar(const std::vector<QPoint>& a, const std::vector<QPoint>& b, int r)
{
    int fehlt = 0;
    for (const QPoint& p : a) {
        bool ok = false;
        for (const QPoint& q : b)
            if (std::abs(p.x() - q.x()) <= r && std::abs(p.y() - q.y()) <= r) {
                ok = true;
                break;
            }
        fehlt += ok ? 0 : 1;
    }
    return fehlt;
}

}  // namespace

TEST_F(Umring, GdalRasterizeBrenntDieselbenUmrisse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString außen = ringe["quadrat_zone"] + QLatin1Char(';') + ringe["zwei_ringe_semikolon"];
    const QString innen = ringe["loch_zwei_strich"];
    QJsonArray features = AlsLinien(außen);
    for (const auto& f : AlsLinien(innen))
        features.append(f);
    const QString json = dir.filePath("ringe.geojson");
    Anlegen(json, QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", features}}).toJson());

    const double ps = Pixelgröße();
    const double xmin = MitteR - Breite / 2.0 * ps, ymax = MitteH + Höhe / 2.0 * ps;
    const double xmax = xmin + Breite * ps, ymin = ymax - Höhe * ps;
    const QString raster = dir.filePath("ringe.bin");
    const PeerErgebnis e = Peer("gdal_rasterize",
                                {"-q", "-l", "ringe", "-burn", "255", "-ot", "Byte", "-of", "ENVI", "-te",
                                 QString::number(xmin, 'f', 6), QString::number(ymin, 'f', 6),
                                 QString::number(xmax, 'f', 6), QString::number(ymax, 'f', 6), "-ts",
                                 QString::number(Breite), QString::number(Höhe), json, raster});
    ASSERT_EQ(e.code, 0) << e.fehler.toStdString();
    const QByteArray bytes = Bytes(raster);
    ASSERT_EQ(bytes.size(), Breite * Höhe);
    std::vector<QPoint> gdal;
    for (int i = 0; i < bytes.size(); ++i)
        if (quint8(bytes[i]) == 255)
            gdal.emplace_back(i % Breite, i / Breite);
    ASSERT_GT(gdal.size(), 300u);

    Zeichenbild b = NeuesBild();
    UmringFlstAusString(außen, b, innen);
    const std::vector<QPoint> unsere = PixelDerFarbe(b, Blau);
    const int toleranz = 3 + 1;
    EXPECT_EQ(OhneNachbar(unsere, gdal, toleranz), 0);
    EXPECT_EQ(OhneNachbar(gdal, unsere, toleranz), 0);
}

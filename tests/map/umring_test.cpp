// Parcel outlines from ring text: ring splitting, zone digits, unreadable vertices, clearing
// of earlier outlines, and a comparison with gdal_rasterize burning the same rings.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imaging/peer.h"
#include "kartentest.h"
#include "map/zeichnen/ringtext.h"
#include "map/zeichnen/umring.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

class Umring : public ::testing::Test
{
protected:
    void SetUp() override { KarteEinrichten(); }
    QMap<QString, QString> ringe = Ringe();
};

}  // namespace

namespace {

// The vertices of each ring as "e n" pairs ("|" between rings), as WeltRingeLesen reads them.
std::string Gelesen(std::string_view text)
{
    Weltbox box;
    QStringList ringe;
    for (const TextRing& r : WeltRingeLesen(text, box)) {
        QStringList ecken;
        for (const QPointF& p : r.ecken)
            ecken << QString::number(p.x(), 'g', 12) + QLatin1Char(' ') + QString::number(p.y(), 'g', 12);
        ringe << ecken.join(QLatin1Char(' '));
    }
    return ringe.join(QLatin1Char('|')).toStdString();
}

}  // namespace

TEST(Ringtext, TrennerTokenUndWiederholtePunkte)
{
    struct Fall
    {
        const char* text;
        const char* ringe;
    };
    const Fall fälle[] = {
        // "|" wins over ";" wherever it occurs; blanks at the ends and doubled ones make no tokens
        {"1 2;3 4|5 6", "|5 6"},    // "2;3" is no number: a ring without a vertex
        {" 1  2 3 4 ; 5 6 ", "1 2 3 4|5 6"},
        {"", ""},
        {"  ", ""},
        {"\t \r\n", ""},
        {"\xc2\xa0", ""},  // a no-break space only
        {";;", ""},
        {"|", ""},
        {"1 2|", "1 2"},
        // curves joined end to end: the point where one ends and the next begins is kept once
        {"1 2 3 4 3 4 5 6 7 8 7 8 1 2", "1 2 3 4 5 6 7 8 1 2"},
        // a ring written as its segments (an arc's point chain): the same line
        {"1 2 3 4 3 4 5 6 5 6 1 2", "1 2 3 4 5 6 1 2"},
        // equal as numbers, not as texts
        {"1 2 3 4 3,0 4.00 5 6", "1 2 3 4 5 6"},
        // a repeat is the point before it only; the closing point stays
        {"1 2 3 4 1 2", "1 2 3 4 1 2"},
        // an unreadable vertex is left out, and its neighbours then stand side by side
        {"1 2 3 4 x 9 3 4 5 6", "1 2 3 4 5 6"},
        {"33400001.5 5700002,25  400003 5700004 400009", "400001.5 5700002.25 400003 5700004"},
        {"400001 5700001 +400002 1e3 400003\t 5700003", "400001 5700001 400002 1000 400003 5700003"},
        {"1 2 \xff 4 \xfe 4 5 6", "1 2 5 6"},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(Gelesen(f.text), f.ringe) << "\"" << f.text << "\"";
    // The extent of what was read.
    Weltbox box;
    WeltRingeLesen("33400001.5 5700002,25  400003 5700004 400009", box);
    EXPECT_EQ(box.minX, 400001.5);
    EXPECT_EQ(box.maxX, 400003);
    EXPECT_EQ(box.minY, 5700002.25);
    EXPECT_EQ(box.maxY, 5700004);
}

namespace {

// The token reader the parcel drawing used before it read the stored bytes: plain decimal
// tokens by from_chars on their characters, anything else by QString::toDouble ("," as ".").
std::optional<double> FrühererLeser(QStringView token)
{
    auto allgemein = [&]() -> std::optional<double> {
        bool ok = false;
        const double w = token.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(w))
            return std::nullopt;
        return w;
    };
    char puffer[64];
    const qsizetype n = token.size();
    bool einfach = n > 0 && n < qsizetype(sizeof puffer);
    for (qsizetype k = 0; einfach && k < n; ++k) {
        const char16_t c = token[k].unicode();
        if (c >= u'0' && c <= u'9')
            puffer[k] = char(c);
        else if (c == u'.' || c == u',')
            puffer[k] = '.';
        else if (c == u'-' && k == 0)
            puffer[k] = '-';
        else
            einfach = false;
    }
    if (!einfach)
        return allgemein();
    double w = 0;
    const auto [ende, fehler] = std::from_chars(puffer, puffer + n, w);
    if (fehler != std::errc() || ende != puffer + n || !std::isfinite(w))
        return allgemein();
    return w;
}

// The same number to the bit (-0 is not 0), or both nothing.
bool Gleich(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b)
        return !a && !b;
    return std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

std::string Zeigen(const std::optional<double>& w)
{
    if (!w)
        return "nichts";
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", *w);
    return t;
}

}  // namespace

TEST(Ringtext, KoordinateAusDenBytesWieAusDemText)
{
    const std::optional<double> nichts;
    const std::string vieleStellen = "1" + std::string(70, '0');  // past the plain path's 63 characters
    struct Fall
    {
        std::string token;
        std::optional<double> wert;
    };
    const Fall fälle[] = {
        {"400123.45", 400123.45},
        {"5700123.456", 5700123.456},
        {"33400123.45", 33400123.45},
        {"400123,45", 400123.45},
        {"-12.5", -12.5},
        {"-0", -0.0},
        {"00012", 12.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+12.5", 12.5},
        {"1e3", 1000.0},
        {"1E3", 1000.0},
        {"1.5e-2", 0.015},
        {"2,5E+1", 25.0},
        {"400123.4567890123456789", 400123.4567890123456789},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {vieleStellen, 1e70},
        {"\t400123.45", 400123.45},
        {"400123.45\t", 400123.45},
        {"1,234.5", nichts},
        {"1.2.3", nichts},
        {"12abc", nichts},
        {"abc", nichts},
        {"-", nichts},
        {".", nichts},
        {"--5", nichts},
        {"5-", nichts},
        {"0x1A", nichts},
        {"inf", nichts},
        {"nan", nichts},
        {"1e400", nichts},
        {"", nichts},
        {"\xff" "12", nichts},
        {"12\xc3", nichts},
        {"4\xc3\xa4", nichts},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE("\"" + f.token + "\"");
        const std::optional<double> neu = KoordinateAusUtf8(f.token);
        EXPECT_TRUE(Gleich(neu, f.wert)) << Zeigen(neu) << " statt " << Zeigen(f.wert);
        const QString text = QString::fromUtf8(f.token.data(), qsizetype(f.token.size()));
        EXPECT_TRUE(Gleich(neu, FrühererLeser(text))) << Zeigen(neu) << " gegen " << Zeigen(FrühererLeser(text));
        EXPECT_TRUE(Gleich(KoordinateAusText(text), f.wert));
    }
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
    const QByteArray utf8 = text.toUtf8();
    Weltbox box;
    for (const TextRing& r : WeltRingeLesen(std::string_view(utf8.constData(), std::size_t(utf8.size())), box)) {
        QJsonArray coords;
        for (const QPointF& p : r.ecken)
            coords.append(QJsonArray{p.x(), p.y()});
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
    Testordner dir;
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

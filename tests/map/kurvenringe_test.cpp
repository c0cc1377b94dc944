// Parcels whose rings the delivery gives as several curves (of 2, 3, 4 and 13 points, with
// holes, an arc, and a parcel of two polygons): imported and compiled, every ring text reads
// as the polygon GDAL reads from the same file, and the single outline and the handed-over
// drawing show that polygon, where GDAL's own rasterisation of it lies. In the map window, a
// ring given as two curves draws the same picture as the ring given as one.
#include <QCheckBox>
#include <QFile>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "common/datagrid.h"
#include "imaging/peer.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/uebergabe.h"
#include "map/zeichnen/ringtext.h"
#include "map/zeichnen/umring.h"
#include "nasimport/zusammenstellung_fixture.h"
#include "support/takte.h"
#include "support/testordner.h"

namespace {

// A ring as GDAL gives it: its pieces in order, straight ones and arcs through three points.
struct Stück
{
    bool bogen = false;
    std::vector<QPointF> punkte;
};
using GdalRing = std::vector<Stück>;
using GdalPolygon = std::vector<GdalRing>;   // the outer ring, then the holes

// The ISO WKT of a (multi-)polygon or (multi-)surface, as ogrinfo prints it.
class Wkt
{
public:
    explicit Wkt(const QString& text) : s(text) {}
    std::vector<GdalPolygon> Flächen()
    {
        const QString art = Wort();
        std::vector<GdalPolygon> f;
        if (art == "POLYGON" || art == "CURVEPOLYGON") {
            f.push_back(Ringe());
        } else if (art == "MULTIPOLYGON" || art == "MULTISURFACE") {
            Zeichen('(');
            do {
                const QString teil = Wort();   // empty for a plain polygon
                EXPECT_TRUE(teil.isEmpty() || teil == "POLYGON" || teil == "CURVEPOLYGON") << teil.toStdString();
                f.push_back(Ringe());
            } while (Weiter());
        } else {
            ADD_FAILURE() << "WKT " << s.toStdString();
        }
        return f;
    }

private:
    void Leer()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    QString Wort()
    {
        Leer();
        const qsizetype a = i;
        while (i < s.size() && s[i].isLetter())
            ++i;
        return s.mid(a, i - a);
    }
    void Zeichen(QChar c)
    {
        Leer();
        EXPECT_TRUE(i < s.size() && s[i] == c) << "at " << i << " of " << s.toStdString();
        ++i;
    }
    // A "," (true) or the closing ")" (false).
    bool Weiter()
    {
        Leer();
        const bool komma = i < s.size() && s[i] == ',';
        Zeichen(komma ? QChar(',') : QChar(')'));
        return komma;
    }
    std::vector<QPointF> Punkte()
    {
        Zeichen('(');
        std::vector<QPointF> p;
        do {
            Leer();
            const qsizetype a = i;
            while (i < s.size() && s[i] != ',' && s[i] != ')')
                ++i;
            const QStringList xy = s.mid(a, i - a).split(' ', Qt::SkipEmptyParts);
            EXPECT_EQ(xy.size(), 2);
            p.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
        } while (Weiter());
        return p;
    }
    GdalRing Ring()
    {
        const QString art = Wort();
        if (art.isEmpty())
            return {Stück{false, Punkte()}};
        if (art == "CIRCULARSTRING")
            return {Stück{true, Punkte()}};
        EXPECT_EQ(art, "COMPOUNDCURVE");
        GdalRing r;
        Zeichen('(');
        do {
            const QString teil = Wort();
            r.push_back(Stück{teil == "CIRCULARSTRING", Punkte()});
        } while (Weiter());
        return r;
    }
    GdalPolygon Ringe()
    {
        GdalPolygon p;
        Zeichen('(');
        do
            p.push_back(Ring());
        while (Weiter());
        return p;
    }
    QString s;
    qsizetype i = 0;
};

// The parcels of a NAS file as ogrinfo reads them, by gml id.
std::map<QString, std::vector<GdalPolygon>> GdalFlurstücke(const QString& datei, const QString& ordner)
{
    const QString kopie = ordner + "/gdal_" + QFileInfo(datei).fileName();
    EXPECT_TRUE(QFile::copy(datei, kopie));
    const PeerErgebnis e = Peer("ogrinfo", {"-ro", "-q", "-al", "-geom=ISO_WKT", kopie, "AX_Flurstueck"}, 120);
    EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
    std::map<QString, std::vector<GdalPolygon>> f;
    QString id;
    for (const QString& zeile : QString::fromUtf8(e.aus).split('\n')) {
        const QString z = zeile.trimmed();
        if (z.startsWith("gml_id (String) = "))
            id = z.section(" = ", 1);
        else if (z.contains("POLYGON") || z.contains("SURFACE"))
            f[id] = Wkt(z).Flächen();
    }
    return f;
}

bool Gleich(const QPointF& a, const QPointF& b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; }

std::string Text(const std::vector<QPointF>& p)
{
    std::string t;
    for (const QPointF& q : p)
        t += QString::asprintf(" %.3f %.3f", q.x(), q.y()).toStdString();
    return t;
}

// Walks our vertices of a ring along GDAL's: every straight piece's vertices in order, and
// for an arc its end reached through points on GDAL's circle, on the side of its middle
// point. Gives GDAL's vertices with the arcs' points between, or nothing when the rings
// differ (with a failure naming both).
std::optional<std::vector<QPointF>> AufGdalsRing(const std::vector<QPointF>& unsere, const GdalRing& gdal)
{
    std::vector<QPointF> weg;
    auto falsch = [&](const std::string& grund) {
        ADD_FAILURE() << grund << "\n ours:" << Text(unsere) << "\n GDAL's so far:" << Text(weg);
        return std::nullopt;
    };
    if (gdal.empty() || unsere.empty() || !Gleich(unsere[0], gdal[0].punkte[0]))
        return falsch("another first vertex");
    weg.push_back(gdal[0].punkte[0]);
    std::size_t j = 0;
    for (const Stück& s : gdal) {
        if (!s.bogen) {
            for (std::size_t k = 1; k < s.punkte.size(); ++k) {
                if (++j >= unsere.size() || !Gleich(unsere[j], s.punkte[k]))
                    return falsch("vertex " + std::to_string(j) + " is not GDAL's");
                weg.push_back(s.punkte[k]);
            }
            continue;
        }
        // the circle through the arc's three points
        const QPointF a = s.punkte[0], m = s.punkte[1], e = s.punkte[2];
        const double d = 2 * (a.x() * (m.y() - e.y()) + m.x() * (e.y() - a.y()) + e.x() * (a.y() - m.y()));
        const double a2 = a.x() * a.x() + a.y() * a.y(), m2 = m.x() * m.x() + m.y() * m.y(), e2 = e.x() * e.x() + e.y() * e.y();
        const QPointF z((a2 * (m.y() - e.y()) + m2 * (e.y() - a.y()) + e2 * (a.y() - m.y())) / d,
                        (a2 * (e.x() - m.x()) + m2 * (a.x() - e.x()) + e2 * (m.x() - a.x())) / d);
        const double radius = std::hypot(a.x() - z.x(), a.y() - z.y());
        auto seite = [&](const QPointF& p) { return (e.x() - a.x()) * (p.y() - a.y()) - (e.y() - a.y()) * (p.x() - a.x()); };
        int zwischen = 0;
        while (true) {
            if (++j >= unsere.size())
                return falsch("the arc's end is missing");
            if (Gleich(unsere[j], e))
                break;
            if (std::abs(std::hypot(unsere[j].x() - z.x(), unsere[j].y() - z.y()) - radius) > 2e-3 ||
                seite(unsere[j]) * seite(m) <= 0)
                return falsch("vertex " + std::to_string(j) + " is not on GDAL's arc");
            weg.push_back(unsere[j]);
            ++zwischen;
        }
        if (zwischen < 10)
            return falsch("the arc is drawn with " + std::to_string(zwischen) + " points between its ends");
        weg.push_back(e);
    }
    if (j + 1 != unsere.size())
        return falsch("vertices beyond GDAL's ring");
    return weg;
}

QString AlsPunktliste(const std::vector<std::vector<QPointF>>& ringe)
{
    QStringList t;
    for (const auto& r : ringe) {
        QStringList p;
        for (const QPointF& q : r)
            p << QString::number(q.x(), 'f', 3) + ' ' + QString::number(q.y(), 'f', 3);
        t << p.join(' ');
    }
    return t.join(';');
}

std::vector<std::vector<QPointF>> Gelesen(const QString& text, Weltbox& box)
{
    const QByteArray u = text.toUtf8();
    std::vector<std::vector<QPointF>> r;
    for (const TextRing& t : WeltRingeLesen(std::string_view(u.constData(), std::size_t(u.size())), box))
        r.push_back(t.ecken);
    return r;
}

class Kurvenringe : public Zusammenstellung
{
protected:
    // The parcel rows of table Alkis, one per parcel: id, outer and inner rings, number.
    struct Zeile
    {
        QString id, aussen, innen, nummer;
    };
    std::vector<Zeile> Flurstücke()
    {
        std::vector<Zeile> z;
        for (const QString& s : Spalte(QStringLiteral("SELECT \"id\" || char(9) || coalesce(\"UmringFlurstück\", '') || char(9) || "
                                                      "coalesce(\"InteriorFlurstück\", '') || char(9) || \"Flurstück\" FROM \"Alkis\" "
                                                      "GROUP BY \"id\" ORDER BY \"id\""))) {
            const QStringList t = s.split('\t');
            z.push_back({t.value(0), t.value(1), t.value(2), t.value(3)});
        }
        return z;
    }
};

constexpr std::uint32_t Schwarz = 0, Grün = 65280;

// A ring of GDAL's as a polygon of its own, in ISO WKT.
QString PolygonWkt(const GdalRing& r)
{
    QStringList stücke;
    for (const Stück& s : r) {
        QStringList p;
        for (const QPointF& q : s.punkte)
            p << QString::number(q.x(), 'f', 6) + ' ' + QString::number(q.y(), 'f', 6);
        stücke << (s.bogen ? QStringLiteral("CIRCULARSTRING(") : QStringLiteral("(")) + p.join(',') + ')';
    }
    return "CURVEPOLYGON(COMPOUNDCURVE(" + stücke.join(',') + "))";
}

// A parcel's rings laid on the map's pixel grid by GDAL alone: each ring made a polygon of
// its own, linearised by ogr2ogr and burnt by gdal_rasterize onto a raster of the picture's
// size around the map's middle, one pixel 1/72 inch at 1:1000 (0.3528 m). Per pixel (row by
// row) bit k is set where ring k covers the pixel's centre.
std::vector<std::uint8_t> GdalRaster(const std::vector<const GdalRing*>& ringe, int w, int h, const QString& ordner)
{
    EXPECT_LE(ringe.size(), 8u);
    const QString csv = ordner + "/ringe.csv", gpkg = ordner + "/ringe.gpkg", bil = ordner + "/ringe.bil";
    for (const QString& d : {gpkg, bil, ordner + "/ringe.hdr"})
        QFile::remove(d);
    QByteArray text = "bit,WKT\n";
    for (std::size_t k = 0; k < ringe.size(); ++k)
        text += QByteArray::number(1 << k) + ",\"" + PolygonWkt(*ringe[k]).toUtf8() + "\"\n";
    QFile f(csv);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    const PeerErgebnis linear = Peer("ogr2ogr", {"-f", "GPKG", "-nlt", "CONVERT_TO_LINEAR", "-nln", "ringe", gpkg, csv}, 120);
    EXPECT_EQ(linear.code, 0) << linear.fehler.toStdString();
    constexpr double meter = 1000 * 0.0254 / 72;
    const double links = MapMitteRechtswert - w / 2 * meter, oben = MapMitteHochwert + h / 2 * meter;
    auto zahl = [](double v) { return QString::number(v, 'f', 6); };
    const PeerErgebnis raster =
        Peer("gdal_rasterize",
             {"-q", "-l", "ringe", "-a", "bit", "-add", "-init", "0", "-ot", "Byte", "-of", "EHdr", "-te", zahl(links),
              zahl(oben - h * meter), zahl(links + w * meter), zahl(oben), "-ts", QString::number(w),
              QString::number(h), gpkg, bil},
             120);
    EXPECT_EQ(raster.code, 0) << raster.fehler.toStdString();
    QFile b(bil);
    EXPECT_TRUE(b.open(QIODevice::ReadOnly)) << bil.toStdString();
    const QByteArray bytes = b.readAll();
    EXPECT_EQ(bytes.size(), w * h);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A drawing of a parcel held against GDAL's raster of its rings (`loch`: ring k is a hole).
// A region is the pixels of one set of rings (an area of the parcel, a hole, the outside);
// its pixels farther from its edge than the pen reaches (a mitred corner reaches twice the
// pen's width past its vertex, and both grids round) show the background, or in a hatched
// drawing of a parcel's area its background and fill colour; every ring's edge has a pixel
// of the pen's colour within reach. Hatched, the fill colour covers a tenth of an area's
// inner pixels at least (the hatch's lines about a quarter), and every hole and area has
// inner pixels to judge.
void WieGdal(const Zeichenbild& bild, const std::vector<std::uint8_t>& lage, const std::vector<bool>& loch, int stift,
             std::uint32_t linie, std::optional<std::uint32_t> schraffur)
{
    const QImage b = bild.Image().Bild();
    const int w = b.width(), h = b.height();
    ASSERT_EQ(lage.size(), std::size_t(w * h));
    auto an = [&](int x, int y) { return lage[std::size_t(y * w + x)]; };
    auto farbe = [&](int x, int y) { return PictureBox::AusQRgb(b.pixel(x, y)); };
    const int rand = 2 * stift + 2, reichweite = stift / 2 + 2;
    std::map<int, int> innen, gefüllt;   // per region its inner pixels, and those of the fill colour
    int fremd = 0;
    std::string beispiele;
    for (int y = rand; y < h - rand; ++y)
        for (int x = rand; x < w - rand; ++x) {
            const int r = an(x, y);
            bool tief = true;
            for (int dy = -rand; dy <= rand && tief; ++dy)
                for (int dx = -rand; dx <= rand && tief; ++dx)
                    tief = an(x + dx, y + dy) == r;
            if (!tief)
                continue;
            ++innen[r];
            bool fläche = r != 0;   // in an outer ring and in none of the holes
            for (std::size_t k = 0; k < loch.size(); ++k)
                if ((r & (1 << k)) && loch[k])
                    fläche = false;
            const std::uint32_t c = farbe(x, y);
            if (fläche && schraffur && c == *schraffur)
                ++gefüllt[r];
            else if (c != kartentest::Weiß && ++fremd <= 5)
                beispiele += " (" + std::to_string(x) + ", " + std::to_string(y) + ") region " + std::to_string(r) +
                             " colour " + std::to_string(c);
        }
    EXPECT_EQ(fremd, 0) << "pixels well inside a region, neither background nor an area's fill:" << beispiele;
    for (std::size_t k = 0; k < loch.size(); ++k) {
        SCOPED_TRACE((loch[k] ? "hole, ring " : "area, ring ") + std::to_string(k));
        int kante = 0, fehlt = 0;
        std::string wo;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // a pixel of the ring beside one outside it, or at the picture's edge
                const bool drin = an(x, y) & (1 << k);
                const bool umgeben = x > 0 && y > 0 && x < w - 1 && y < h - 1 &&
                                     (an(x - 1, y) & an(x + 1, y) & an(x, y - 1) & an(x, y + 1) & (1 << k));
                if (!drin || umgeben)
                    continue;
                ++kante;
                if (!kartentest::FarbeNahe(bild, x, y, linie, reichweite) && ++fehlt <= 5)
                    wo += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_GT(kante, 40);
        EXPECT_EQ(fehlt, 0) << "edge pixels of GDAL's ring with no line near:" << wo;
        if (!schraffur)
            continue;
        // The region of the ring: an area without its holes, a hole with its area around.
        int region = 1 << k;
        if (loch[k])
            for (std::size_t a = 0; a < loch.size(); ++a)
                if (!loch[a] &&
                    std::any_of(lage.begin(), lage.end(), [&](std::uint8_t v) { return (v & (1 << k)) && (v & (1 << a)); }))
                    region |= 1 << a;
        EXPECT_GE(innen[region], 20) << "too few inner pixels to judge";
        if (!loch[k]) {
            EXPECT_GT(gefüllt[region] * 10, innen[region])
                << gefüllt[region] << " of " << innen[region] << " inner pixels filled";
        }
    }
}

}  // namespace

TEST_F(Kurvenringe, JederRingIstGdalsPolygonAufDerKarte)
{
    Testordner tmp;
    const QString datei = NasFixture(QStringLiteral("ringe_kurven.xml"));
    Importieren(datei);
    Kompilieren();
    const auto gdal = GdalFlurstücke(datei, tmp.path());
    const std::vector<Zeile> zeilen = Flurstücke();
    ASSERT_EQ(zeilen.size(), 3u);
    ASSERT_EQ(gdal.size(), 3u) << "ogrinfo read no parcels";

    kartentest::KarteEinrichten();
    constexpr int w = 400, h = 300;
    PictureMapBreite = MapBildBreite = w;
    PictureMapHöhe = MapBildHöhe = h;
    MapMitSchraffur = false;
    MapMitFlstNummer = false;
    FlurstückZeichenOptionen o;
    o.MapAnzMaßstab = QStringLiteral("1:1000");
    o.WMSEbene1 = QStringLiteral("Sonstiges");
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.id.toStdString());
        ASSERT_TRUE(gdal.count(z.id));
        // Our outer rings are the GDAL polygons' outer rings in order, our holes their holes.
        std::vector<const GdalRing*> gdalAussen, gdalInnen;
        for (const GdalPolygon& p : gdal.at(z.id))
            for (std::size_t k = 0; k < p.size(); ++k)
                (k == 0 ? gdalAussen : gdalInnen).push_back(&p[k]);
        Weltbox box;
        const auto aussen = Gelesen(z.aussen, box), innen = Gelesen(z.innen, box);
        ASSERT_EQ(aussen.size(), gdalAussen.size());
        ASSERT_EQ(innen.size(), gdalInnen.size());
        std::vector<std::vector<QPointF>> sollAussen, sollInnen;
        for (std::size_t k = 0; k < aussen.size(); ++k) {
            const auto weg = AufGdalsRing(aussen[k], *gdalAussen[k]);
            ASSERT_TRUE(weg) << "outer ring " << k;
            sollAussen.push_back(*weg);
        }
        for (std::size_t k = 0; k < innen.size(); ++k) {
            const auto weg = AufGdalsRing(innen[k], *gdalInnen[k]);
            ASSERT_TRUE(weg) << "hole " << k;
            sollInnen.push_back(*weg);
        }

        // Drawn, the compiled texts give the pictures of GDAL's vertices written one by one.
        MapMitteRechtswert = (box.minX + box.maxX) / 2;
        MapMitteHochwert = (box.minY + box.maxY) / 2;
        const QString sollA = AlsPunktliste(sollAussen), sollD = AlsPunktliste(sollInnen);
        auto bild = [&] {
            Zeichenbild b(w, h);
            b.BackColor = kartentest::Weiß;
            b.Cls();
            return b;
        };
        Zeichenbild umriss = bild(), sollUmriss = bild();
        UmringFlstAusString(z.aussen, umriss, z.innen);
        UmringFlstAusString(sollA, sollUmriss, sollD);
        EXPECT_GT(kartentest::Anzahl(sollUmriss, kartentest::Blau), 300);
        EXPECT_EQ(umriss.Image().Bild(), sollUmriss.Image().Bild()) << "single outline";
        for (const bool füllung : {false, true}) {
            DataGrid g, soll;
            for (DataGrid* d : {&g, &soll})
                for (const char* s : {"A", "B", "C", "D", "E"})
                    d->SpalteHinzufügen(s, s, 600);
            auto zeile = [](DataGrid& d, const QString& a, const QString& b, const QString& dd) {
                const int r = d.ZeileHinzufügen();
                d.SetzeZelle(r, "A", a);
                d.SetzeZelle(r, "B", b);
                d.SetzeZelle(r, "D", dd);
            };
            zeile(g, z.aussen, z.nummer, z.innen);
            zeile(soll, sollA, z.nummer, sollD);
            Zeichenbild b = bild(), s = bild();
            UmringFlstAusGrid(g, b, füllung, o);
            UmringFlstAusGrid(soll, s, füllung, o);
            EXPECT_GT(kartentest::Anzahl(s, Schwarz), 300);
            EXPECT_EQ(b.Image().Bild(), s.Image().Bild()) << (füllung ? "filled" : "outlined");
        }

        // The pictures against GDAL's own rasterisation of the same rings: the single outline,
        // and the handed-over drawing outlined, filled and hatched, in a pen of one pixel
        // (1:10000), which leaves inner pixels in the smallest hole.
        std::vector<const GdalRing*> ringe;
        std::vector<bool> loch;
        for (const GdalPolygon& p : gdal.at(z.id))
            for (std::size_t k = 0; k < p.size(); ++k) {
                ringe.push_back(&p[k]);
                loch.push_back(k > 0);
            }
        const std::vector<std::uint8_t> lage = GdalRaster(ringe, w, h, tmp.path());
        {
            SCOPED_TRACE("single outline");
            WieGdal(umriss, lage, loch, 3, kartentest::Blau, std::nullopt);
        }
        FlurstückZeichenOptionen dünn = o;
        dünn.MapAnzMaßstab = QStringLiteral("1:10000");
        DataGrid g;
        for (const char* s : {"A", "B", "C", "D", "E"})
            g.SpalteHinzufügen(s, s, 600);
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "A", z.aussen);
        g.SetzeZelle(r, "B", z.nummer);
        g.SetzeZelle(r, "D", z.innen);
        for (const int art : {0, 1, 2}) {
            SCOPED_TRACE(art == 0 ? "outlined" : art == 1 ? "filled" : "hatched");
            MapMitSchraffur = art == 2;
            Zeichenbild b = bild();
            UmringFlstAusGrid(g, b, art > 0, dünn);
            WieGdal(b, lage, loch, 1, Schwarz, art == 2 ? std::optional<std::uint32_t>(Grün) : std::nullopt);
        }
        MapMitSchraffur = false;
    }
}

// The same delivery written on one line, or with CR LF line ends, gives the same ring texts
// from the import through the compilation.
TEST_F(Kurvenringe, EineZeileUndCrLfGebenDieselbenRinge)
{
    Testordner tmp;
    const QString datei = NasFixture(QStringLiteral("ringe_kurven.xml"));
    Importieren(datei);
    Kompilieren();
    const std::vector<Zeile> soll = Flurstücke();
    ASSERT_EQ(soll.size(), 3u);
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QByteArray eineZeile;
    for (const QByteArray& z : text.split('\n'))
        eineZeile += z.trimmed() + ' ';   // a line break inside a coordinate list is a blank too
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    const std::pair<const char*, QByteArray> formen[] = {{"eine_zeile.xml", eineZeile}, {"crlf.xml", crlf}};
    for (const auto& [name, inhalt] : formen) {
        SCOPED_TRACE(name);
        ASSERT_EQ(inhalt.count('\n'), name == std::string_view("crlf.xml") ? text.count('\n') : 0);
        const QString pfad = tmp.filePath(QString::fromLatin1(name));
        QFile d(pfad);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        ASSERT_EQ(d.write(inhalt), inhalt.size());
        d.close();
        Importieren(pfad);
        NeuKompilieren();
        const std::vector<Zeile> ist = Flurstücke();
        ASSERT_EQ(ist.size(), soll.size());
        for (std::size_t i = 0; i < ist.size(); ++i) {
            EXPECT_EQ(ist[i].id, soll[i].id);
            EXPECT_EQ(ist[i].aussen, soll[i].aussen) << ist[i].id.toStdString();
            EXPECT_EQ(ist[i].innen, soll[i].innen) << ist[i].id.toStdString();
            EXPECT_EQ(ist[i].nummer, soll[i].nummer);
        }
    }
}

TEST_F(Kurvenringe, ZweiKurvenImFensterWieEine)
{
    Importieren(NasFixture(QStringLiteral("ringe_kurven.xml")));
    Kompilieren();
    // The parcel whose outer ring the delivery gives as a curve of 2 points and one of 4.
    const QStringList zeilen = Spalte(kartentest::KartenZeilenAbfrage(QStringLiteral("WHERE \"id\" = 'DEBBAL0000000F03'")));
    ASSERT_FALSE(zeilen.isEmpty());
    const QString einKurve = QStringLiteral("413000.000 5713000.000 413060.000 5713000.000 413060.000 5713040.000 "
                                            "413000.000 5713040.000 413000.000 5713000.000");

    FormMap f;
    kartentest::MitStummemDienstLaden(f);
    f.resize(700, 500);
    f.show();
    EinmalOhneTaktVerarbeiten(f.Timer1);
    MapMitteRechtswert = 413030;
    MapMitteHochwert = 5713020;
    MapMaßstabKorrektur = 250;   // 1:1000
    f.Timer1_Timer();
    f.MapVisSetzen(true, true);

    DataGrid grid, dummy;
    kartentest::KartenRaster(grid, dummy, zeilen);
    f.HauptrasterSetzen(&grid);
    const QString zweiKurven = grid.Zelle(1, "UmringFlurstück");
    ASSERT_NE(zweiKurven, einKurve);   // the junction point stands twice

    ÜbergabeUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    u.karte = &f;
    u.mapVisGedrückt = [] { return true; };
    auto bild = [&](const QString& umring) {
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
            grid.SetzeZelle(r, "UmringFlurstück", umring);
        GridKatavo_MouseUp(u, 1);
        QCoreApplication::processEvents();
        return f.Leinwand().Karte().Image().Bild();
    };
    for (const bool füllung : {false, true}) {
        SCOPED_TRACE(füllung ? "filled" : "outlined");
        f.chkMitFüllung->setChecked(füllung);   // "transparent ...", on a panel not shown
        ASSERT_EQ(MapMitFüllung, füllung);
        const QImage eins = bild(einKurve);
        const QImage zwei = bild(zweiKurven);
        EXPECT_EQ(zwei, eins);
        // the parcel is drawn: black lines, or a pale green area with a pale black edge
        int gezeichnet = 0;
        for (int y = 0; y < eins.height(); ++y)
            for (int x = 0; x < eins.width(); ++x)
                gezeichnet += PictureBox::AusQRgb(eins.pixel(x, y)) != kartentest::Weiß;
        EXPECT_GT(gezeichnet, füllung ? 3000 : 300);
    }
}

// The GRAFBAT overlay drawn from a staging database that GGVis fills from the fixture
// grafbat.out, on the 200 × 150 test picture at 1:1000 (shown as 1:1333).
#include <QTemporaryDir>

#include "database/dao.h"
#include "exchange/ggvis.h"
#include "kartentest.h"
#include "map/zeichnen/geograf.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

constexpr std::uint32_t Grün = 65280;

class Geograf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        const double halbB = Breite / 2.0 * Pixelgröße(), halbH = Höhe / 2.0 * Pixelgröße();
        MapXMin = QString::number(MitteR - halbB, 'f', 3);
        MapXMax = QString::number(MitteR + halbB, 'f', 3);
        MapYMin = QString::number(MitteH - halbH, 'f', 3);
        MapYMax = QString::number(MitteH + halbH, 'f', 3);
        Dienst().einträge.clear();
        db = dir.filePath(QStringLiteral("tmp_dao_GGVis.sqlite"));
        ASSERT_EQ(GGVis(Testdaten("/map/grafbat.out"), db), QString());
    }

    Zeichenbild Zeichnen(const QString& maßstab, const QString& mitText = QStringLiteral("N"), bool mitPunkten = false)
    {
        Zeichenbild b = NeuesBild();
        b.FillColor = Weiß;  // as the map's other drawings leave it
        GeografOptionen o;
        o.MapAnzMaßstab = maßstab;
        o.MitPunkten = mitPunkten;
        GeografZeichnen(b, db, 1, 0, 0, mitText, o);
        return b;
    }

    static QPoint P(double e, double n) { return QPoint(int(KoordinateZuBildX(e)), int(KoordinateZuBildY(n))); }
    static std::uint32_t Farbe(const Zeichenbild& b, QPoint p)
    {
        return PictureBox::AusQRgb(b.Image().Bild().pixel(p));
    }
    static bool Nahe(const Zeichenbild& b, QPoint p, std::uint32_t f, int r = 1) { return FarbeNahe(b, p.x(), p.y(), f, r); }
    // Dark pixels (text is smoothed) in the rectangle from `ecke`.
    static int Dunkel(const Zeichenbild& b, QPoint ecke, int w, int h)
    {
        int n = 0;
        for (int y = ecke.y(); y < ecke.y() + h; ++y)
            for (int x = ecke.x(); x < ecke.x() + w; ++x)
                n += QRect(0, 0, Breite, Höhe).contains(x, y) && qGray(b.Image().Bild().pixel(x, y)) < 128;
        return n;
    }
    // Pixels of a colour in the rectangle from `ecke` of the given size.
    static int Im(const Zeichenbild& b, QPoint ecke, int w, int h, std::uint32_t f)
    {
        int n = 0;
        for (int y = ecke.y(); y < ecke.y() + h; ++y)
            for (int x = ecke.x(); x < ecke.x() + w; ++x)
                n += QRect(0, 0, Breite, Höhe).contains(x, y) && Farbe(b, QPoint(x, y)) == f;
        return n;
    }

    Testordner dir;
    QString db;
};

}  // namespace

TEST(GeografCode, Normiert)
{
    EXPECT_EQ(GeografCodeNormiert(QStringLiteral("0001.0233")), QStringLiteral("1.233"));
    EXPECT_EQ(GeografCodeNormiert(QStringLiteral("1.233")), QStringLiteral("1.233"));
    EXPECT_EQ(GeografCodeNormiert(QStringLiteral("0052.8118")), QStringLiteral("52.8118"));
    EXPECT_EQ(GeografCodeNormiert(QStringLiteral("1")), QStringLiteral("1.0"));
}

// Lines with their underlay width by scale band; the unresolved end (LI4) draws nothing.
TEST_F(Geograf, LinienNachMaßstab)
{
    const QPoint a = P(412280, 5812310), e = P(412300, 5812310), mitte = (a + e) / 2;
    const Zeichenbild groß = Zeichnen(QStringLiteral("1:500"));
    const Zeichenbild klein = Zeichnen(QStringLiteral("1:5000"));
    // Width 3 under width 1 at 1:500, width 1 alone at 1:5000.
    EXPECT_EQ(Farbe(groß, mitte + QPoint(0, 1)), Grün);
    EXPECT_EQ(Farbe(groß, mitte - QPoint(0, 1)), Grün);
    EXPECT_EQ(Farbe(klein, mitte), Grün);
    EXPECT_NE(Farbe(klein, mitte + QPoint(0, 1)), Grün);
    EXPECT_NE(Farbe(klein, mitte - QPoint(0, 1)), Grün);
    EXPECT_TRUE(Dienst().einträge.empty());
}

// Arcs whose ends share the northing (LI2, radius 10) or the easting (LI3, radius -10):
// each is drawn as a half circle on one side of its chord, the chord itself stays empty.
TEST_F(Geograf, BögenMitGleichemHochOderRechtswert)
{
    const Zeichenbild b = Zeichnen(QStringLiteral("1:1333"));
    const QPoint oben = P(412290, 5812300), unten = P(412290, 5812280), sehne2 = P(412290, 5812290);
    EXPECT_NE(Nahe(b, oben, Grün), Nahe(b, unten, Grün));
    EXPECT_FALSE(Nahe(b, sehne2, Grün));
    const QPoint west = P(412312, 5812290), ost = P(412332, 5812290), sehne3 = P(412322, 5812290);
    EXPECT_NE(Nahe(b, west, Grün), Nahe(b, ost, Grün));
    EXPECT_FALSE(Nahe(b, sehne3, Grün));
    // Radius 10 with side -1 and radius -10 with side 1: opposite sides of the chord
    // direction (start → end runs east for LI2 and north for LI3).
    EXPECT_TRUE(Nahe(b, oben, Grün));
    EXPECT_TRUE(Nahe(b, ost, Grün));
    EXPECT_TRUE(Dienst().einträge.empty());
}

// Symbols: "118" gets its rings from the scale band in use; "0.1" only with the check box;
// other codes only while the option is not "J".
TEST_F(Geograf, PunktsymboleNachMaßstabUndOption)
{
    const QPoint p118 = P(412330, 5812318), p01 = P(412270, 5812280);
    const Zeichenbild b = Zeichnen(QStringLiteral("1:1333"));
    EXPECT_TRUE(Nahe(b, p118 + QPoint(4, 0), Grün, 0));
    EXPECT_FALSE(Nahe(b, p118 + QPoint(6, 0), Grün, 0));
    const Zeichenbild k = Zeichnen(QStringLiteral("1:5000"));
    EXPECT_TRUE(Nahe(k, p118 + QPoint(2, 0), Grün, 0));
    EXPECT_FALSE(Nahe(k, p118 + QPoint(4, 0), Grün, 0));

    EXPECT_FALSE(Nahe(b, p01, Blau));
    EXPECT_TRUE(Nahe(Zeichnen(QStringLiteral("1:1333"), QStringLiteral("J"), true), p01, Blau));
    EXPECT_TRUE(Nahe(Zeichnen(QStringLiteral("1:1333"), QStringLiteral("J"), false), p118 + QPoint(4, 0), Grün, 0));

    // A "99.1" point (PK5) with and without symbols of other codes.
    const QPoint p99 = P(412322, 5812280);
    EXPECT_TRUE(Nahe(b, p99, Grün));
    EXPECT_EQ(Farbe(b, p99 + QPoint(2, 0)), Weiß);
}

// Texts: 12_3 as " 12/3 " in green bold above-left of its point, black on white for other
// codes, the suppressed codes never, nothing from 1:10000 on.
TEST_F(Geograf, Texte)
{
    const Zeichenbild b = Zeichnen(QStringLiteral("1:2000"));
    const int d = 15000 / 2000;  // 7.5 points, whole pixels below
    const QPoint t1 = P(412300, 5812315) - QPoint(d + 1, d + 1), haus = P(412290, 5812320) - QPoint(d + 1, d + 1),
                 weg = P(412270, 5812320) - QPoint(d + 1, d + 1);
    EXPECT_GT(Im(b, t1, 40, 16, Grün), 10);
    EXPECT_EQ(Im(b, t1 - QPoint(12, 12), 12, 12, Grün), 0);
    EXPECT_GT(Dunkel(b, haus, 40, 14), 5);
    EXPECT_EQ(Dunkel(b, weg, 25, 14), 0);

    const Zeichenbild ohne = Zeichnen(QStringLiteral("1:10000"));
    EXPECT_EQ(Im(ohne, t1, 40, 16, Grün), 0);
    EXPECT_EQ(Dunkel(ohne, haus, 40, 14), 0);
    EXPECT_TRUE(Dienst().einträge.empty());
}

// A missing staging table ends the drawing in the error box; empty tables draw nothing.
TEST_F(Geograf, FehlendeUndLeereTabellen)
{
    {
        Datenbank d = Datenbank::Öffnen(db);
        d.Ausführen(QStringLiteral("DELETE FROM GGLI; DELETE FROM GGPK; DELETE FROM GGTE"));
        d.Schließen();
    }
    const Zeichenbild leer = Zeichnen(QStringLiteral("1:1333"));
    EXPECT_EQ(Anzahl(leer, Grün), 0);
    EXPECT_TRUE(Dienst().einträge.empty());
    {
        Datenbank d = Datenbank::Öffnen(db);
        d.Ausführen(QStringLiteral("DROP TABLE GGTE"));
        d.Schließen();
    }
    Zeichnen(QStringLiteral("1:1333"));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().LetzterText().startsWith(QStringLiteral("Fehler: [")));
    EXPECT_TRUE(Dienst().LetzterText().endsWith(
        QStringLiteral("] bei Geograf-Visualisierung! Kontaktieren Sie bitte den Programmautor!   ")));
}

// The scale bands of the kind 1.233, each bound exactly and one above: line underlay width,
// font size, and the symbol radii left by the line pass.
TEST(GeografStil, MaßstabsbänderAnIhrenGrenzen)
{
    struct Fall { double s; int breite; int schrift; double r1, r2, r3; };
    const Fall fälle[] = {
        {0, 1, 9, 2, 0, 0},       {1, 3, 9, 3, 4, 2},       {1000, 3, 9, 3, 4, 2}, {1001, 2, 8, 3, 4, 2},
        {3000, 2, 8, 3, 4, 2},    {3001, 1, 7, 2, 2, 0},    {6000, 1, 7, 2, 2, 0}, {6001, 1, 5, 2, 2, 0},
        {9999, 1, 5, 2, 2, 0},
    };
    for (const Fall& f : fälle) {
        EXPECT_EQ(GeografLinienbreite1233(f.s), f.breite) << f.s;
        if (f.s > 0) {
            EXPECT_EQ(GeografSchriftgröße1233(f.s), f.schrift) << f.s;
        }
        const GeografRadien r = GeografSymbolradien(f.s);
        EXPECT_EQ(r.R1, f.r1) << f.s;
        EXPECT_EQ(r.R2, f.r2) << f.s;
        EXPECT_EQ(r.R3, f.r3) << f.s;
    }
}

// Texts are drawn up to 1:9999 and left out from 1:10000 on (the corner then lies
// 15000 / 9999 = 1.5 points above-left of the reference point).
TEST_F(Geograf, TexteBisNeuntausendneunhundertneunundneunzig)
{
    // The small text is smoothed: count the pixels in which green stands out.
    const auto grünlich = [](const Zeichenbild& b, QPoint ecke) {
        int n = 0;
        for (int y = ecke.y(); y < ecke.y() + 12; ++y)
            for (int x = ecke.x(); x < ecke.x() + 40; ++x) {
                const QRgb p = b.Image().Bild().pixel(x, y);
                n += qGreen(p) > 128 && qRed(p) < 128 && qBlue(p) < 128;
            }
        return n;
    };
    const QPoint t1 = P(412300, 5812315) - QPoint(3, 3);
    EXPECT_GT(grünlich(Zeichnen(QStringLiteral("1:9999")), t1), 0);
    EXPECT_EQ(grünlich(Zeichnen(QStringLiteral("1:10000")), t1), 0);
}

// The underlay table in both of its forms (normalised and trimmed code): blue of width 3
// under "0.1" and "1", green by the band under "233", brown under "1013", whose chord shows
// beside its arc.
TEST_F(Geograf, UnterlageNachCodeUndFarbe)
{
    const QString datei = dir.filePath(QStringLiteral("unterlage.out"));
    Anlegen(datei, "PK1: 1,99.1,33412270.000,5812310.000,\nPK2: 2,99.1,33412290.000,5812310.000,\n"
                   "PK3: 3,99.1,33412270.000,5812300.000,\nPK4: 4,99.1,33412290.000,5812300.000,\n"
                   "PK5: 5,99.1,33412310.000,5812290.000,\nPK6: 6,99.1,33412330.000,5812290.000,\n"
                   "PK7: 7,99.1,33412270.000,5812290.000,\nPK8: 8,99.1,33412290.000,5812290.000,\n"
                   "LI1: PK=1,PK=2,0.1\nLI2: PK=3,PK=4, 1 \nLI3: PK=5,PK=6,11.1013,10,1.000\n"
                   "LI4: PK=7,PK=8,233\n");
    ASSERT_EQ(GGVis(datei, db), QString());
    const Zeichenbild b = Zeichnen(QStringLiteral("1:500"), QStringLiteral("J"));
    constexpr std::uint32_t Braun = 149 + 127 * 256 + 102 * 65536;
    for (double n : {5812310.0, 5812300.0}) {
        const QPoint m = P(412280, n);
        EXPECT_EQ(Farbe(b, m), Grün) << n;
        EXPECT_EQ(Farbe(b, m + QPoint(0, 1)), Blau) << n;
        EXPECT_EQ(Farbe(b, m - QPoint(0, 1)), Blau) << n;
    }
    EXPECT_EQ(Farbe(b, P(412320, 5812290)), Braun);
    const QPoint g = P(412280, 5812290);
    EXPECT_EQ(Farbe(b, g + QPoint(0, 1)), Grün);
    EXPECT_EQ(Farbe(b, g - QPoint(0, 1)), Grün);
    EXPECT_TRUE(Dienst().einträge.empty());
}

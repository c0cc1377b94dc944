// Point symbols and point files: symbol codes, radii, labels by set-up mode, the print
// picture's position scale, and bad point files.
#include <QTemporaryDir>

#include "common/zahl.h"
#include "kartentest.h"
#include "map/zeichnen/punkte.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

class Punkte : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        // The extent of the picture around the centre, as the map build writes it.
        MapXMin = QString::number(MitteR - Breite / 2.0 * Pixelgröße(), 'f', 6);
        MapYMax = QString::number(MitteH + Höhe / 2.0 * Pixelgröße(), 'f', 6);
    }
};

// Dark pixels (label text) in a box.
int Dunkel(const Zeichenbild& b, QRect r)
{
    int n = 0;
    const QImage bild = b.Image().Bild();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (bild.valid(x, y) && qBlue(bild.pixel(x, y)) > 100 && qRed(bild.pixel(x, y)) < 100)
                ++n;
    return n;
}

// Picture position of a ground point as the point drawing places it at size factor 0.
QPointF PunktLage(double e, double n)
{
    return {MeterZuPunkt(((e - MitteR) + PunktZuMeter(Breite) * Maßstab / 2) / Maßstab),
            MeterZuPunkt(((MitteH - n) + PunktZuMeter(Höhe) * Maßstab / 2) / Maßstab)};
}

}  // namespace

TEST(Punktsymbole, CodesUndRadien)
{
    struct Fall { const char* code; double faktor; int radius; std::vector<double> radien; };
    for (const Fall& f : {Fall{"0", 0, 0, {1}}, Fall{"1", 0, 0, {4, 1}}, Fall{"1001", 0, 0, {4, 1}},
                          Fall{"10007", 0, 0, {4, 1}}, Fall{"123", 0, 0, {4, 1}}, Fall{"2", 0, 0, {4, 2}},
                          Fall{"118", 0, 0, {4, 2}}, Fall{"5", 0, 0, {4}}, Fall{"0099", 0, 0, {}},
                          Fall{"0099", 2, 0, {2}}, Fall{"2", 2, 0, {8, 4}}, Fall{"1", 0, 3, {7, 4}},
                          Fall{" 7 ", 0, 0, {4, 1}}, Fall{"abc", 0, 0, {1}}}) {
        EXPECT_EQ(Symbolradien(Symbolcode(QString::fromUtf8(f.code)), f.faktor, f.radius), f.radien)
            << f.code << " " << f.faktor;
    }
}

TEST_F(Punkte, SymbolUndNummerAufDerKarte)
{
    Zeichenbild b = NeuesBild();
    MapDrawPkt(b, "17", "1", "412305.12", "5812305.67");
    const QPointF p = PunktLage(412305.12, 5812305.67);
    const int cx = int(p.x() - 1), cy = int(p.y() - 1);
    // Two circles (radii 4 and 1) outlined blue, white inside; the number right above.
    EXPECT_EQ(b.Point(cx + 4, cy), Blau);
    EXPECT_EQ(b.Point(cx, cy - 4), Blau);
    EXPECT_EQ(b.Point(cx + 2, cy + 2), Weiß);
    EXPECT_GT(Dunkel(b, QRect(int(p.x() + 5), int(p.y() - 10), 25, 16)), 5);
    // The picture is reset: blue pen, white solid fill, 11 points, opaque text.
    EXPECT_EQ(b.ForeColor, Blau);
    EXPECT_EQ(b.FillStyle, Zeichenbild::FüllungVoll);
    EXPECT_EQ(b.FontSize, 11);
    EXPECT_FALSE(b.FontTransparent);
}

TEST_F(Punkte, EinrichtungUndÜberspringen)
{
    const QPointF p = PunktLage(412300, 5812300);
    const QRect label(int(p.x() + 5), int(p.y() - 10), 25, 16);
    PunktOptionen o;
    o.Einrichtung = -1;
    o.Stiftfarbe = "0";
    Zeichenbild schwarz = NeuesBild();
    MapDrawPkt(schwarz, "17", "0", "412300", "5812300", o);
    EXPECT_EQ(Dunkel(schwarz, label), 0);
    int dunkel = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            dunkel += qGray(schwarz.Image().Bild().pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_EQ(dunkel, 0);

    // Fill style transparent without transparent text fills the circles white anyway.
    o.Stiftfarbe = "65793";
    o.Füllstil = 1;
    Zeichenbild fast = Zeichenbild(Breite, Höhe);
    fast.BackColor = 0x808080;
    fast.Cls();
    MapDrawPkt(fast, "17", "5", "412300", "5812300", o);
    EXPECT_EQ(fast.Point(int(p.x() - 1), int(p.y() - 1)), Weiß);
    int text = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            text += qGray(fast.Image().Bild().pixel(x, y)) < 60 ? 1 : 0;
    EXPECT_GT(text, 5);

    Zeichenbild leer = NeuesBild();
    leer.ForeColor = 123;
    o.Überspringen = true;
    MapDrawPkt(leer, "17", "5", "412300", "5812300", o);
    EXPECT_EQ(leer.ForeColor, 123u);
    EXPECT_EQ(Anzahl(leer, Weiß), Breite * Höhe);
}

TEST_F(Punkte, DruckbildLagemaßstab)
{
    // A print picture twice the frame: size factor 2 and position scale 2 put symbol and
    // label at the print picture's own position of the point.
    Zeichenbild druck(2 * Breite, 2 * Höhe);
    druck.BackColor = Weiß;
    druck.Cls();
    PunktOptionen o;
    o.Größenfaktor = 2;
    o.Lagemaßstab = 2;
    MapDrawPkt(druck, "17", "2", "412310", "5812290", o);
    const double x = MeterZuPunkt((412310 - Val(MapXMin)) / Maßstab) * 2;
    const double y = MeterZuPunkt((Val(MapYMax) - 5812290) / Maßstab) * 2;
    EXPECT_EQ(druck.Point(int(x - 2 + 8), int(y - 2)), Blau);
    EXPECT_EQ(druck.Point(int(x - 2), int(y - 2 + 4)), Blau);
    EXPECT_GT(Dunkel(druck, QRect(int(x + 5), int(y - 10), 40, 30)), 10);
    // With position scale 1 the hit marker stays at the frame position.
    Zeichenbild marke = NeuesBild();
    o.Lagemaßstab = 1;
    MapDrawPkt(marke, "", "2", "412310", "5812290", o);
    EXPECT_EQ(marke.Point(int(x / 2 - 2 + 8), int(y / 2 - 2)), Blau);
}

TEST_F(Punkte, OhneMaßstabNichtsGezeichnet)
{
    MapMeterJePunkt = 0;
    Zeichenbild b = NeuesBild();
    MapDrawPkt(b, "17", "1", "412300", "5812300");
    EXPECT_EQ(Anzahl(b, Weiß), Breite * Höhe);
    KarteEinrichten();
    MapBitmapFaktor = "0";
    MapDrawPkt(b, "17", "1", "412300", "5812300");
    EXPECT_EQ(Anzahl(b, Weiß), Breite * Höhe);
}

TEST_F(Punkte, Punktdatei)
{
    // The fixture: a small circle, a double circle given with zone digits and a height, a
    // line of three fields, an empty line, blanks around the fields, code 0099 (no symbol).
    Zeichenbild b = NeuesBild();
    EXPECT_EQ(MapDrawLoad(Testdaten("/map/punkte.txt"), b), 4);
    const QPointF p18 = PunktLage(412290, 5812290);
    EXPECT_EQ(b.Point(int(p18.x() - 1 + 4), int(p18.y() - 1)), Blau);
    const QPointF p20 = PunktLage(412310, 5812295);
    EXPECT_EQ(b.Point(int(p20.x() - 1 + 4), int(p20.y() - 1)), Blau);
    const QPointF p21 = PunktLage(412295, 5812310);
    EXPECT_NE(b.Point(int(p21.x() - 1 + 1), int(p21.y() - 1)), Blau);
    EXPECT_GT(Dunkel(b, QRect(int(p21.x() + 5), int(p21.y() - 10), 20, 16)), 5);

    Testordner dir;
    const QString leer = dir.filePath("leer.txt"), binär = dir.filePath("binaer.dat");
    Anlegen(leer, QByteArray());
    QByteArray roh;
    for (int i = 0; i < 70000; ++i)
        roh.append(char((i * 37) % 256));
    Anlegen(binär, roh);
    Zeichenbild c = NeuesBild();
    EXPECT_EQ(MapDrawLoad(leer, c), 0);
    EXPECT_EQ(MapDrawLoad(dir.filePath("fehlt.txt"), c), 0);
    MapDrawLoad(binär, c);
    EXPECT_EQ(Bytes(binär), roh);
}

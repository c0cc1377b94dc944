// Styled survey lines: visibility by extent, lines not joined across, the own dash pattern,
// styles that draw nothing, eastings with and without zone digits.
#include "common/datagrid.h"
#include "kartentest.h"
#include "map/zeichnen/linienstil.h"

using namespace kartentest;

namespace {

// A survey table in the column layout LinieQGIS reads: one row per corner, with the cells held as
// text. Consecutive rows with the same Linie value form one line, so the order of the Ecke calls
// is part of the test.
struct Linien
{
    DataGrid g;
    Linien()
    {
        for (const char* s : {"Y", "X", "Linie", "Style", "Breite", "Farbe"})
            g.SpalteHinzufügen(s, s, 600);
    }
    // Appends one corner. The defaults give a solid line of width 1 in colour 1; farbe is an index
    // into Farben, so 1 paints 255 and 2 paints 65280.
    void Ecke(const QString& y, const QString& x, const QString& linie, int stil = 0, int breite = 1, int farbe = 1)
    {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Y", y);
        g.SetzeZelle(z, "X", x);
        g.SetzeZelle(z, "Linie", linie);
        g.SetzeZelle(z, "Style", QString::number(stil));
        g.SetzeZelle(z, "Breite", QString::number(breite));
        g.SetzeZelle(z, "Farbe", QString::number(farbe));
    }
};

const std::vector<std::uint32_t> Farben = {0, 255, 65280, 16711680};
// An extent of 70 m by 52 m, its eastings without zone digits.
constexpr double MinR = 412265, MinH = 5812274, MaxR = 412335, MaxH = 5812326;

class Linienstil : public ::testing::Test
{
protected:
    void SetUp() override { KarteEinrichten(); }
    // Draws on a fresh picture each time, so that pixels counted afterwards come from this one
    // table.
    Zeichenbild Zeichnen(const Linien& l)
    {
        Zeichenbild b = NeuesBild();
        LinieQGIS(l.g, b, MinR, MinH, MaxR, MaxH, Farben);
        return b;
    }
};

}  // namespace

TEST(EigeneStriche, LängeUndLücke)
{
    // At width 1 a dash is 2.0763 long and the gap 1.0763 times that, about 2.235, so a dash
    // starts every 4.311. Over a length of 20 they start at 0, 4.311, 8.622, 12.933 and 17.244:
    // five dashes.
    const auto s = EigeneStriche(QPointF(0, 0), QPointF(20, 0), 1);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_NEAR(s[0].first.x(), 0, 1e-9);
    EXPECT_NEAR(s[0].second.x(), 2.0763, 1e-9);
    EXPECT_NEAR(s[1].first.x() - s[0].second.x(), 1.0763 * 2.0763, 1e-9);
    // The dash grows less than the width does: at width 2 it is 2^-0.631 × 2.0763 × 2, about 2.68
    // and not 4.15. The line runs vertically, so y carries the length.
    EXPECT_NEAR(std::pow(2.0, -0.631) * 2.0763 * 2, EigeneStriche({0, 0}, {0, 30}, 2)[0].second.y(), 1e-9);
    // Coinciding ends give no direction to lay dashes along; the list must be empty.
    EXPECT_TRUE(EigeneStriche({5, 5}, {5, 5}, 1).empty());
}

TEST_F(Linienstil, EinZeilerZeichnetNichtsUndFortschrittZurück)
{
    Linien l;
    l.Ecke("412300", "5812300", "1");
    std::vector<int> werte;
    Zeichenbild b = NeuesBild();
    // A single corner makes no line, yet progress must still be reported: the check on the last
    // value needs at least one entry in werte.
    LinieQGIS(l.g, b, MinR, MinH, MaxR, MaxH, Farben, {[](int m) { EXPECT_EQ(m, 0); }, [&](int w) { werte.push_back(w); }});
    EXPECT_EQ(Anzahl(b, 255), 0);
    EXPECT_EQ(werte.back(), 0);
    EXPECT_EQ(b.ForeColor, Blau);
}

TEST_F(Linienstil, SichtbarkeitUndVerschiedeneLinien)
{
    Linien l;
    // Line 1 inside; line 2 from inside to far outside (drawn in full); line 3 crossing the
    // extent with both ends outside (not drawn); line 1 and 2 are not joined.
    l.Ecke("412280", "5812290", "1");
    l.Ecke("412320", "5812290", "1");
    l.Ecke("412300", "5812310", "2");
    l.Ecke("412300", "5813310", "2");
    l.Ecke("412200", "5812300", "3");
    l.Ecke("412400", "5812300", "3");
    const Zeichenbild b = Zeichnen(l);
    const QPoint a = Lage(412300, 5812290), c = Lage(412300, 5812320), quer = Lage(412290, 5812300),
                 verbindung = Lage(412310, 5812300);
    EXPECT_EQ(b.Point(a.x(), a.y()), 255u);
    EXPECT_EQ(b.Point(c.x(), c.y()), 255u);
    EXPECT_FALSE(FarbeNahe(b, quer.x(), quer.y(), 255, 1));
    EXPECT_FALSE(FarbeNahe(b, verbindung.x(), verbindung.y(), 255, 1));
    EXPECT_EQ(b.Point(c.x(), 0), 255u);
}

TEST_F(Linienstil, ZonenziffernInDenZellen)
{
    // Eastings with one, two or no zone digits all count as inside the extent.
    for (const char* vorn : {"", "3", "33"}) {
        Linien l;
        l.Ecke(QString(vorn) + "412280", "5812290", "1");
        l.Ecke(QString(vorn) + "412320", "5812290", "1");
        const Zeichenbild b = Zeichnen(l);
        const QPoint a = Lage(412300, 5812290);
        EXPECT_EQ(b.Point(a.x(), a.y()), 255u) << vorn;
    }
}

TEST_F(Linienstil, StileUndBreiten)
{
    auto pixel = [&](int stil, int breite) {
        Linien l;
        l.Ecke("412280", "5812300", "1", stil, breite, 2);
        l.Ecke("412320", "5812300", "1", stil, breite, 2);
        return Anzahl(Zeichnen(l), 65280);
    };
    const int voll1 = pixel(0, 1), voll3 = pixel(0, 3), strich = pixel(2, 3), eigen = pixel(5, 1), sechs = pixel(6, 1);
    EXPECT_GE(voll1, 110);
    EXPECT_GE(voll3, 3 * voll1 - 10);
    EXPECT_LT(strich, voll1);      // a dash pattern at width 1 whatever the width
    EXPECT_GT(strich, 10);
    // The own pattern covers 1 / 2.0763, about 48 percent of the line; the bounds of a quarter and
    // three quarters leave room for rounding to pixels.
    EXPECT_LT(eigen, voll1 * 3 / 4);
    EXPECT_GT(eigen, voll1 / 4);
    EXPECT_EQ(sechs, 0);
}

// The handed-over parcels drawing: scale classes, colours by background, labels, layout per
// ring, unreadable vertices, holes and the wait frame.
#include "common/datagrid.h"
#include "kartentest.h"
#include "map/zeichnen/umring.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

struct Übergabe
{
    DataGrid g;
    Übergabe()
    {
        for (const char* s : {"A", "B", "C", "D", "E"})
            g.SpalteHinzufügen(s, s, 600);
    }
    void Zeile(const QString& a, const QString& b = QStringLiteral("12"), const QString& c = QString(),
               const QString& d = QString())
    {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "A", a);
        g.SetzeZelle(z, "B", b);
        g.SetzeZelle(z, "C", c);
        g.SetzeZelle(z, "D", d);
    }
};

class Flurstücke : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMitSchraffur = false;
        MapMitFlstNummer = false;
        o.MapAnzMaßstab = QStringLiteral("1:1000");
        o.WMSEbene1 = QStringLiteral("Sonstiges");
    }
    QMap<QString, QString> ringe = Ringe();
    FlurstückZeichenOptionen o;
};

constexpr std::uint32_t Grün = 65280, Rot = 255, Schwarz = 0;

}  // namespace

TEST(Flurstücksklassen, MaßstabStiftUndSchrift)
{
    // Each bound of the scale classes from both sides: the bound itself opens its class,
    // the number below it (also a fraction below it) belongs to the next.
    struct Fall { const char* anzeige; int stift, schrift; };
    for (const Fall& f : {Fall{"1:750", 6, 11}, Fall{"1:10000", 1, 6}, Fall{"1:499", 8, 12}, Fall{"1:", 3, 0},
                          Fall{"1:5000", 2, 6}, Fall{"1:3000", 3, 9}, Fall{"1:2500", 4, 11}, Fall{"1:1999", 5, 11},
                          Fall{"1:1000", 6, 11}, Fall{"1:500", 7, 11}, Fall{"", 3, 0},
                          Fall{"1:250000", 1, 6}, Fall{"1:9999", 2, 6}, Fall{"1:9999.5", 2, 6},
                          Fall{"1:4999", 3, 9}, Fall{"1:2999", 4, 11}, Fall{"1:2000", 4, 11},
                          Fall{"1:1500", 5, 11}, Fall{"1:1499", 6, 11}, Fall{"1:999", 6, 11},
                          Fall{"1:749", 7, 11}, Fall{"1:1", 8, 12}, Fall{"1:0.5", 8, 12}, Fall{"1:0", 3, 0},
                          Fall{"1:-1", 3, 0}}) {
        const Maßstabsklasse k = MaßstabsklasseAus(QString::fromUtf8(f.anzeige));
        EXPECT_EQ(k.stift, f.stift) << f.anzeige;
        EXPECT_EQ(k.schrift, f.schrift) << f.anzeige;
    }
    struct Nummer { const char* ein; const char* aus; };
    for (const Nummer& n : {Nummer{"0012/0000", "12"}, Nummer{"12/3", "12/3"}, Nummer{"0012/0003", "12/3"},
                            Nummer{"0012", "12"}, Nummer{"", "0"}})
        EXPECT_EQ(FlurstücksnummerBeschriftung(QString::fromUtf8(n.ein)), QString::fromUtf8(n.aus));
}

TEST(Flurstücksklassen, FarbenNachHintergrund)
{
    struct Fall { const char* e1; const char* e2; const char* epsg; const char* linie; const char* füllung; bool breiter; };
    for (const Fall& f : {Fall{"BB-ALKIS", "ohne", "25833", "65280", "65280", true},
                          Fall{"Luftbild", "ohne", "25833", "0", "65280", false},
                          Fall{"BB-DOP20c", "ohne", "25833", "255", "255", false},
                          Fall{"BB-TOP", "ohne", "25833", "0", "0", false},
                          Fall{"OSM", "ohne", "25833", "0", "65280", false},
                          Fall{"OSM", "x-ALK", "25833", "65280", "65280", true},
                          Fall{"Kataster NRW", "ohne", "25832", "65280", "65280", true},
                          Fall{"BB-DOP20c", "ohne", "31467", "65280", "65280", true},
                          Fall{"bb-alkis", "ohne", "25833", "0", "65280", false}}) {
        FlurstückZeichenOptionen o;
        o.WMSEbene1 = QString::fromUtf8(f.e1);
        o.WMSEbene2 = QString::fromUtf8(f.e2);
        const Flurstücksfarben c = FlurstücksfarbenWählen(o, QString::fromUtf8(f.epsg));
        EXPECT_EQ(c.linie, QString::fromUtf8(f.linie)) << f.e1;
        EXPECT_EQ(c.füllung, QString::fromUtf8(f.füllung)) << f.e1;
        EXPECT_EQ(c.breiter, f.breiter) << f.e1;
    }
}

TEST_F(Flurstücke, LeeresRasterSetztFarbenUndStift)
{
    Übergabe u;
    Zeichenbild b = NeuesBild();
    const QImage vorher = b.Image().Bild();
    MapFlstFarbeLinie.clear();
    o.WMSEbene1 = QStringLiteral("BB-DOP20c");
    UmringFlstAusGrid(u.g, b, true, o);
    EXPECT_EQ(MapFlstFarbeLinie, "255");
    EXPECT_EQ(MapFlstFarbeFüllung, "255");
    EXPECT_EQ(b.ForeColor, Blau);
    EXPECT_EQ(b.DrawWidth, 1);
    EXPECT_EQ(b.Image().Bild(), vorher);
}

TEST_F(Flurstücke, StiftbreiteMitUndOhneFüllung)
{
    // Green background service at 1:1000: 9 pixels filled, 6 outlined. A vertical edge shows
    // the width as a run of pen pixels across it.
    o.WMSEbene1 = QStringLiteral("BB-ALKIS");
    auto breite = [&](bool füllung) {
        Übergabe u;
        u.Zeile(ringe["quadrat_punkte"]);
        Zeichenbild b = NeuesBild();
        UmringFlstAusGrid(u.g, b, füllung, o);
        const QPoint links = Lage(412280, 5812300);
        int n = 0;
        for (int x = links.x() - 8; x <= links.x() + 8; ++x)
            n += b.Point(x, links.y()) == Grün ? 1 : 0;
        return n;
    };
    EXPECT_EQ(breite(true), 9);
    EXPECT_EQ(breite(false), 6);
}

TEST_F(Flurstücke, UnlesbareEckeOhneZackeZurEcke)
{
    // Filled: the trailing blank and a letter used to leave a vertex at 0, spiking to the
    // picture's corner.
    for (const char* s : {"quadrat_leerzeichen", "quadrat_buchstaben"}) {
        SCOPED_TRACE(s);
        Übergabe u;
        u.Zeile(ringe[s]);
        Zeichenbild b = NeuesBild();
        UmringFlstAusGrid(u.g, b, true, o);
        EXPECT_FALSE(FarbeNahe(b, 0, 0, Schwarz, 15));
        EXPECT_GT(Anzahl(b, Schwarz), 200);
    }
}

TEST_F(Flurstücke, LayoutJeRing)
{
    // Row 1 written as its segments, row 2 as its points: row 2 keeps its four edges (read
    // with a step taken from row 1 it collapsed to a diagonal).
    Übergabe u;
    u.Zeile(ringe["quadrat_segmente"]);
    u.Zeile(QStringLiteral("412290 5812262 412310 5812262 412310 5812278 412290 5812278 412290 5812262"));
    MapMitteHochwert = 5812285;
    Zeichenbild b = NeuesBild();
    UmringFlstAusGrid(u.g, b, true, o);
    for (const auto& [e, n] : {std::pair{412300.0, 5812262.0}, {412310.0, 5812270.0}, {412300.0, 5812278.0},
                               {412290.0, 5812270.0}, {412300.0, 5812285.0}, {412320.0, 5812300.0}}) {
        const QPoint p = Lage(e, n);
        EXPECT_TRUE(FarbeNahe(b, p.x(), p.y(), Schwarz, 2)) << e << " " << n;
    }
}

TEST_F(Flurstücke, SchraffurUndWeißeLöcher)
{
    MapMitSchraffur = true;
    o.WMSEbene1 = QStringLiteral("BB-ALKIS");
    Übergabe u;
    u.Zeile(ringe["quadrat_punkte"], "1", QString(), ringe["loch"] + ";" + ringe["zwei_ringe_semikolon"].section(';', 0, 0));
    Zeichenbild b;
    b = Zeichenbild(Breite, Höhe);
    b.BackColor = 0x808080;
    b.Cls();
    UmringFlstAusGrid(u.g, b, true, o);
    // Hatch lines inside the parcel in green, inside the hole in white over them.
    auto zähle = [&](double e1, double n1, double e2, double n2, std::uint32_t farbe) {
        const QPoint a = Lage(e1, n2), z = Lage(e2, n1);
        int n = 0;
        for (int y = a.y(); y <= z.y(); ++y)
            for (int x = a.x(); x <= z.x(); ++x)
                n += b.Point(x, y) == farbe ? 1 : 0;
        return n;
    };
    EXPECT_GT(zähle(412308, 5812288, 412318, 5812292, Grün), 10);
    EXPECT_GT(zähle(412297, 5812297, 412303, 5812303, Weiß), 10);
    EXPECT_EQ(zähle(412297, 5812297, 412303, 5812303, Grün), 0);
}

TEST_F(Flurstücke, BeschriftungAmBeschriftungspunkt)
{
    MapMitFlstNummer = true;
    Übergabe u;
    u.Zeile(ringe["loch"], "0012/0003", "412300 5812300");
    u.Zeile(ringe["loch"], "7", "kein Punkt");
    Zeichenbild b = NeuesBild();
    UmringFlstAusGrid(u.g, b, false, o);
    // Black bold text just above and right of the label point (the text's left fifth lies left of it).
    const QPoint p = Lage(412300, 5812300);
    int text = 0;
    for (int y = p.y() - GetTextHöhe("12/3", 3); y < p.y(); ++y)
        for (int x = p.x() - 10; x < p.x() + 40; ++x)
            text += b.Point(x, y) == Schwarz ? 1 : 0;
    EXPECT_GT(text, 20);
    EXPECT_EQ(b.FontSize, 11);
    EXPECT_TRUE(b.FontBold);
    EXPECT_TRUE(b.FontTransparent);
    EXPECT_EQ(b.FontName, "MS Sans Serif");
}

TEST_F(Flurstücke, BeschriftungNachEinemBauOhneNummern)
{
    // The rings are kept from a build without numbers; the next build with numbers labels
    // them as a first build with numbers does, and a changed number is labelled anew (also
    // one of the same length).
    auto füllen = [&](Übergabe& u, const char* zweite) {
        u.Zeile(ringe["loch"], "0012/0003", "412300 5812300");
        u.Zeile(ringe["quadrat_punkte"], QString::fromUtf8(zweite), "412290  5812290");
    };
    Übergabe erst, frisch, geändert, gleichLang;
    füllen(erst, "0045");
    füllen(frisch, "0045");
    füllen(geändert, "0046/0001");
    füllen(gleichLang, "0046/0001");
    gleichLang.g.SetzeZelle(1, "B", QStringLiteral("0013/0003"));
    auto zeichnen = [&](const Übergabe& u, bool nummern) {
        MapMitFlstNummer = nummern;
        Zeichenbild b = NeuesBild();
        UmringFlstAusGrid(u.g, b, false, o);
        return b;
    };
    // The kept rows are those of the grid drawn last: the grids for comparison come after.
    const QImage ohne = zeichnen(erst, false).Image().Bild();
    const QImage nachher = zeichnen(erst, true).Image().Bild();
    erst.g.SetzeZelle(2, "B", QStringLiteral("0046/0001"));
    const QImage neu = zeichnen(erst, true).Image().Bild();
    // A text changed to one of the same length is read again too.
    erst.g.SetzeZelle(1, "B", QStringLiteral("0013/0003"));
    const QImage gleichLangNeu = zeichnen(erst, true).Image().Bild();
    const QImage mit = zeichnen(frisch, true).Image().Bild();
    EXPECT_NE(ohne, mit);
    EXPECT_EQ(nachher, mit);
    EXPECT_EQ(neu, zeichnen(geändert, true).Image().Bild());
    EXPECT_NE(neu, mit);
    EXPECT_EQ(gleichLangNeu, zeichnen(gleichLang, true).Image().Bild());
    EXPECT_NE(gleichLangNeu, neu);
}

TEST_F(Flurstücke, WarterahmenAlle500Zeilen)
{
    Übergabe u;
    for (int i = 0; i < 1000; ++i)
        u.Zeile(ringe["loch"]);
    QStringList texte;
    o.BitteWarten = [&](const QString& t) { texte << t; };
    Zeichenbild b = NeuesBild();
    UmringFlstAusGrid(u.g, b, false, o);
    EXPECT_EQ(texte, QStringList({"50%  Visualisierung...", "100%  Visualisierung..."}));
    Übergabe klein;
    klein.Zeile(ringe["loch"]);
    texte.clear();
    UmringFlstAusGrid(klein.g, b, false, o);
    EXPECT_TRUE(texte.isEmpty());
}

TEST(Textmaß, LeererTextUndModus)
{
    EXPECT_EQ(GetTextWeite(QString(), 3), 0);
    EXPECT_GT(GetTextHöhe(QString(), 3), 0);
    const int px = GetTextWeite("12/3", 3);
    EXPECT_GT(px, 0);
    EXPECT_NEAR(GetTextWeite("12/3", 1), px * 15, 15);
}

TEST_F(Flurstücke, GeänderteZeileUndVerschobeneKarteNeuGelesen)
{
    // The rings are read once and kept; a row whose text changed is read again, and a move
    // of the map places the kept rings anew. A parcel that only reaches into the picture is
    // still drawn.
    Übergabe u;
    u.Zeile(ringe["quadrat_punkte"]);
    Zeichenbild b = NeuesBild();
    UmringFlstAusGrid(u.g, b, false, o);
    const int vorher = Anzahl(b, Schwarz);
    EXPECT_GT(vorher, 100);
    u.g.SetzeZelle(1, "A", QStringLiteral("412290 5812262 412310 5812262 412310 5812278 412290 5812278 412290 5812262"));
    b = NeuesBild();
    MapMitteHochwert = 5812285;
    UmringFlstAusGrid(u.g, b, false, o);
    const QPoint p = Lage(412300, 5812262);
    EXPECT_TRUE(FarbeNahe(b, p.x(), p.y(), Schwarz, 2));
    EXPECT_FALSE(FarbeNahe(b, Lage(412320, 5812300).x(), Lage(412320, 5812300).y(), Schwarz, 1));

    // Far off the map: nothing; half off: the visible half.
    const double halb = Breite / 2.0 * Pixelgröße();
    MapMitteRechtswert = 412300 + 10 * halb;
    b = NeuesBild();
    UmringFlstAusGrid(u.g, b, false, o);
    EXPECT_EQ(Anzahl(b, Schwarz), 0);
    MapMitteRechtswert = 412300 + halb;
    b = NeuesBild();
    UmringFlstAusGrid(u.g, b, false, o);
    EXPECT_GT(Anzahl(b, Schwarz), 20);
}

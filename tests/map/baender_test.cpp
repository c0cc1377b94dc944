// The parcel drawing in bands side by side: the same picture and graphic state as one
// painter on the whole picture, and labels from kept glyphs with the pixels of Print.
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "common/datagrid.h"
#include "kartentest.h"
#include "map/zeichnen/baender.h"
#include "map/zeichnen/umring.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

// Parcels of 30 × 20 m with a sharp spike and a hole, every 17 m in both directions around
// the centre: they overlap each other and cross every band edge; labels in their middles.
// As segment lists, every inner vertex twice.
void SzeneAnlegen(DataGrid& g, bool segmente)
{
    for (const char* s : {"A", "B", "C", "D", "E"})
        g.SpalteHinzufügen(s, s, 600);
    int nr = 0;
    for (double n = 5812270; n <= 5812330; n += 17)
        for (double e = 412262; e <= 412338; e += 17) {
            auto p = [](double x, double y) { return QString::number(x, 'f', 2) + QLatin1Char(' ') + QString::number(y, 'f', 2); };
            const QString a = QStringLiteral("32") + p(e - 15, n - 10) + QStringLiteral(" 32") + p(e + 15, n - 10) +
                              QStringLiteral(" 32") + p(e + 2, n - 3) + QStringLiteral(" 32") + p(e + 15, n + 10) +
                              QStringLiteral(" 32") + p(e - 15, n + 10) + QStringLiteral(" 32") + p(e - 15, n - 10);
            QString a2 = a;
            if (segmente) {
                const QStringList t = a.split(QLatin1Char(' '));
                QStringList s;
                for (int k = 0; k + 3 < t.size(); k += 2)
                    s << t[k] << t[k + 1] << t[k + 2] << t[k + 3];
                a2 = s.join(QLatin1Char(' '));
            }
            const QString d = p(e - 8, n - 4) + QLatin1Char(' ') + p(e - 3, n - 4) + QLatin1Char(' ') + p(e - 3, n + 4) +
                              QLatin1Char(' ') + p(e - 8, n - 4);
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "A", a2);
            ++nr;
            g.SetzeZelle(z, "B", QStringLiteral("%1/%2").arg(nr % 4 + 7, 4, 10, QLatin1Char('0')).arg(nr % 2));
            g.SetzeZelle(z, "C", p(e, n));
            g.SetzeZelle(z, "D", d);
        }
}

}  // namespace

TEST(Bänder, GleichesBildWieEinMaler)
{
    KarteEinrichten();
    MapMitSchraffur = true;
    MapMitFlstNummer = true;
    // Filled, outlined in a wide pen and in a 1-pixel one, and as segment lists in a wide pen
    // (the lines the clip of a band would shift).
    DataGrid punkte, segmente;
    SzeneAnlegen(punkte, false);
    SzeneAnlegen(segmente, true);
    struct Fall
    {
        bool füllung;
        const char* dienst;
        const char* maßstab;
        const DataGrid& g;
    };
    for (const Fall& f : {Fall{true, "BB-ALKIS", "1:1000", punkte}, Fall{false, "BB-DOP20c", "1:499", punkte},
                          Fall{true, "Sonstiges", "1:6000", punkte}, Fall{false, "BB-TOP", "1:12000", punkte},
                          Fall{false, "BB-TOP", "1:1000", segmente}, Fall{true, "BB-TOP", "1:1000", segmente}}) {
        SCOPED_TRACE(std::string(f.dienst) + " " + f.maßstab + (f.füllung ? " gefüllt" : " Umriss") +
                     (&f.g == &segmente ? " Segmente" : ""));
        const DataGrid& g = f.g;
        FlurstückZeichenOptionen o;
        o.WMSEbene1 = QString::fromUtf8(f.dienst);
        o.MapAnzMaßstab = QString::fromUtf8(f.maßstab);
        auto zeichnen = [&](int bänder) {
            o.Bänder = bänder;
            Zeichenbild b = NeuesBild();
            b.BackColor = 0x808080;
            b.Cls();
            UmringFlstAusGrid(g, b, f.füllung, o);
            return b;
        };
        const Zeichenbild eins = zeichnen(1);
        ASSERT_GT(Breite * Höhe - Anzahl(eins, 0x808080), 3000);
        for (int bänder : {2, 7, 150}) {
            SCOPED_TRACE(bänder);
            const Zeichenbild mehr = zeichnen(bänder);
            EXPECT_TRUE(mehr.Image().Bild() == eins.Image().Bild());
            EXPECT_EQ(mehr.FillStyle, eins.FillStyle);
            EXPECT_EQ(mehr.FillColor, eins.FillColor);
            EXPECT_EQ(mehr.FontSize, eins.FontSize);
            EXPECT_EQ(mehr.FontBold, eins.FontBold);
            EXPECT_EQ(mehr.CurrentX, eins.CurrentX);
            EXPECT_EQ(mehr.CurrentY, eins.CurrentY);
        }
    }
}

TEST(Bänder, JederBandpunktGenauEinmal)
{
    for (const auto& [höhe, anzahl] : std::vector<std::pair<int, int>>{{150, 7}, {1080, 8}, {17, 1}, {16, 16}}) {
        std::vector<int> zeilen(std::size_t(höhe), 0);
        for (int k = 0; k < anzahl; ++k) {
            const QRect r = Bandfläche(40, höhe, anzahl, k);
            EXPECT_EQ(r.width(), 40);
            for (int y = r.top(); y <= r.bottom(); ++y)
                ++zeilen[std::size_t(y)];
        }
        EXPECT_EQ(std::count(zeilen.begin(), zeilen.end(), 1), höhe) << höhe << " " << anzahl;
    }
}

TEST(Bänder, TeileJedesStückGenauEinmal)
{
    // Chunks of 256 items: none, one short one, exactly one, one more, and many.
    for (const std::size_t anzahl : {0u, 1u, 255u, 256u, 257u, 10000u}) {
        std::vector<std::atomic<int>> gesehen(anzahl);
        std::atomic<int> stücke{0};
        InTeilenArbeiten(anzahl, 256, [&](std::size_t von, std::size_t bis) {
            EXPECT_LT(von, bis);
            EXPECT_LE(bis - von, 256u);
            EXPECT_EQ(von % 256, 0u);
            ++stücke;
            for (std::size_t k = von; k < bis; ++k)
                ++gesehen[k];
        });
        EXPECT_EQ(stücke, int((anzahl + 255) / 256)) << anzahl;
        EXPECT_EQ(std::count_if(gesehen.begin(), gesehen.end(), [](const std::atomic<int>& g) { return g == 1; }),
                  std::ptrdiff_t(anzahl));
    }
    // A failed chunk is passed on once every thread has ended.
    std::atomic<int> laufend{0};
    EXPECT_THROW(InTeilenArbeiten(5000, 100,
                                  [&](std::size_t von, std::size_t) {
                                      ++laufend;
                                      if (von == 2500)
                                          throw std::runtime_error("Stück");
                                      --laufend;
                                  }),
                 std::runtime_error);
    EXPECT_EQ(laufend, 1);
}

TEST(Beschriften, GleichePixelWiePrint)
{
    // Kept glyphs at fractional positions, opaque and transparent, and the texts Print lays
    // out itself (a line break, an underline).
    struct Fall
    {
        const char* text;
        double x, y;
        bool transparent, unterstrichen;
    };
    for (const Fall f : {Fall{"12/3", 10.2, 5.6, false, false}, Fall{"997/2", 33.8, 40.4, true, false},
                         Fall{"Flurstück 7", 3.4, 70.0, false, false}, Fall{"1\n2", 50, 90, false, false},
                         Fall{"45", 80.6, 110.2, false, true}}) {
        SCOPED_TRACE(f.text);
        auto schreiben = [&](bool beschriften) {
            Zeichenbild b = NeuesBild();
            b.BackColor = 0xC0C0C0;
            b.FontName = QStringLiteral("MS Serif");
            b.FontSize = 11;
            b.FontBold = true;
            b.FontTransparent = f.transparent;
            b.FontUnderline = f.unterstrichen;
            for (int mal = 0; mal < 2; ++mal) {   // the second time from the kept shape
                b.CurrentX = f.x + 60 * mal;
                b.CurrentY = f.y;
                beschriften ? b.Beschriften(QString::fromUtf8(f.text)) : b.Print(QString::fromUtf8(f.text));
            }
            return b;
        };
        const Zeichenbild print = schreiben(false), geformt = schreiben(true);
        EXPECT_GT(Anzahl(print, 0), 10);
        EXPECT_TRUE(geformt.Image().Bild() == print.Image().Bild());
        EXPECT_EQ(geformt.CurrentX, print.CurrentX);
        EXPECT_EQ(geformt.CurrentY, print.CurrentY);
    }
}

// The paper formats: the plot box over the map, the print picture under it, the status
// texts, and "frei" restoring the map.
#include "kartendruckhilfe.h"

namespace {

TEST(Papierformat, TabelleSetztPDFCodesUndLabel)
{
    struct Fall
    {
        const char *format, *label, *papier, *lage;
        int w, h;
    };
    const std::vector<Fall> fälle = {{"A4 hoch", "22.73 x 16.35", "5", "0", 463, 644},
                                     {"A4 quer", "15.16 x 24.82", "5", "1", 704, 430},
                                     {"A3 hoch", "24.82 x 35.56", "4", "0", 704, 1002},
                                     {"A3 quer", "23.92 x 37.52", "4", "1", 1064, 678}};
    for (const Fall& f : fälle) {
        Kartenumgebung u(2000, 1600);
        u.druck.comboMapFormat = U(f.format);
        u.druck.comboMapFormat_Click();
        EXPECT_TRUE(MapPlotbox) << f.format;
        EXPECT_EQ(u.druck.lblPlotboxGröße, U(f.label));
        EXPECT_EQ(PDFPapierGröße, U(f.papier));
        EXPECT_EQ(PDFAusrichtung, U(f.lage));
        EXPECT_EQ(MapPlotboxBreite, f.w);
        EXPECT_EQ(MapPlotboxHöhe, f.h);
        // w × h points at 96 dpi.
        EXPECT_EQ(u.druck.DruckPictureMap.size(), QSize(int(std::lround(f.w * 96 / 72.0)), int(std::lround(f.h * 96 / 72.0))));
        EXPECT_EQ(u.druck.Statusfeld4, U("Maßstab: 1:1000   "));
        EXPECT_EQ(u.druck.Statusfeld5, U("Plotbox: ") + U(f.format) + U("   "));
        EXPECT_TRUE(u.druck.Statusfeld6.isEmpty());
    }
}

TEST(Papierformat, DruckbildGleichDerKarteUnterDerBox)
{
    Kartenumgebung u(1200, 1000);
    u.druck.comboMapFormat = U("A4 hoch");
    u.druck.comboMapFormat_Click();
    const QImage& d = u.druck.DruckPictureMap;
    ASSERT_EQ(d.size(), QSize(617, 859));
    const int x1 = 292, y1 = 71;   // centred: (1200 − 617) / 2, (1000 − 859) / 2, rounded
    const QImage karte = u.leinwand.Karte().Image().Bild();
    // Pixel for pixel inside the frame's two-pixel line and below the label.
    for (int y = 16; y < d.height() - 4; ++y)
        for (int x = 3; x < d.width() - 4; ++x)
            ASSERT_EQ(d.pixel(x, y), karte.pixel(x1 + x, y1 + y)) << x << "," << y;
    // The map's quadrants meet at the middle of the map, not of the box.
    EXPECT_EQ(d.pixel(600 - x1 - 1, 200), qRgb(220, 30, 30));
    EXPECT_EQ(d.pixel(600 - x1, 200), qRgb(30, 200, 30));
    // The scale bar stands inside the box's lower left corner: red and white boxes there.
    bool rot = false;
    for (int y = d.height() - 12; y < d.height() - 4; ++y)
        for (int x = 4; x < 60; ++x)
            rot = rot || d.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(rot);
    // The red frame is on the map but not in the print picture.
    EXPECT_EQ(karte.pixel(x1 - 1, 500), qRgb(255, 0, 0));
    EXPECT_NE(d.pixel(0, 500 - y1), qRgb(255, 0, 0));

    // Twice in a row gives the same picture; "frei" brings the map back.
    const QImage erstes = karte.copy();
    u.druck.comboMapFormat_Click();
    EXPECT_EQ(u.leinwand.Karte().Image().Bild(), erstes);
    PDFPapierGröße = U("4");
    u.druck.comboMapFormat = U("frei");
    u.druck.comboMapFormat_Click();
    EXPECT_FALSE(MapPlotbox);
    EXPECT_TRUE(u.druck.DruckPictureMap.isNull());
    EXPECT_EQ(MapPlotboxBreite, 0);
    EXPECT_EQ(PDFPapierGröße, U("4"));   // unchanged
    EXPECT_EQ(u.druck.Statusfeld5, U("Plotbox: frei   "));
    const QImage frei = u.leinwand.Karte().Image().Bild();
    const QImage map = u.leinwand.Sicherung();
    // Everything but the notice and scale bar in the lower left is the map again.
    for (int y = 0; y < 1000 - 30; y += 3)
        for (int x = 0; x < 1200; x += 3)
            ASSERT_EQ(frei.pixel(x, y), map.pixel(x, y)) << x << "," << y;
}

TEST(Papierformat, ZuGroßeBoxMeldetSichImStatus)
{
    for (auto [w, h] : {std::pair{800, 600}, std::pair{617, 2000}}) {   // too high; exactly as wide
        Kartenumgebung u(w, h);
        u.druck.comboMapFormat = U("A4 hoch");
        u.druck.comboMapFormat_Click();
        EXPECT_EQ(u.druck.Statusfeld6, U("Die ausgewählte Plotbox \"A4 hoch\" ist zu groß! Ansichts-Ausdrucke werden abgeschnitten!"))
            << w << "x" << h;
        EXPECT_EQ(u.druck.DruckPictureMap.size(), QSize(617, 859));
    }
}

}  // namespace

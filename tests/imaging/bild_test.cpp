// Loading images, the picture box, colour adjustment and replacement, blending,
// transparency, depth conversion and colour tests.
#include "common/zitat.h"
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "imaging/bild/bildladen.h"
#include "imaging/bild/picturebox.h"
#include "imaging/farbe/bitmap.h"
#include "imaging/farbe/farbanpassung.h"
#include "muster.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {
// The picture is Format_RGB32, whose top byte carries no colour, so the checks below mask pixels
// with 0xFFFFFF before comparing. Callers paint single pixels over the fill to get one odd pixel
// in a known place.
QImage Einfarbig(int w, int h, QRgb c)
{
    QImage b(w, h, QImage::Format_RGB32);
    b.fill(c);
    return b;
}
}

TEST(BildLaden, ErrorTextsOfTheLoader)
{
    Testordner dir;
    const QString png = dir.filePath(QStringLiteral("PLAN.PNG"));
    // One opaque red pixel in an otherwise transparent ARGB picture: the two kinds of pixel are
    // told apart again after loading, at (0, 0) and (1, 1). The file name is in capitals, so the
    // suffix has to be recognised regardless of case.
    QImage transparent(20, 10, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    transparent.setPixel(1, 1, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(transparent.save(png));
    // Nine bytes still count as an empty file. The 100-byte files after it are long enough to get
    // past that check and reach the messages for their own kind.
    Anlegen(dir.filePath(QStringLiteral("klein.png")), "123456789");
    Anlegen(dir.filePath(QStringLiteral("kaputt.jpg")), QByteArray(100, 'x'));
    Anlegen(dir.filePath(QStringLiteral("a.webp")), QByteArray(100, 'x'));
    Anlegen(dir.filePath(QStringLiteral("a.emf")), QByteArray(100, 'x'));
    const QString jpg = dir.filePath(QStringLiteral("abgeschnitten.jpg"));
    {
        QImage(30, 30, QImage::Format_RGB32).save(jpg);
        // Keeps only the first 40 bytes, so the file still begins like a JPEG but breaks off
        // before any picture data. The pixel values of the saved picture therefore do not matter.
        Anlegen(jpg, Bytes(jpg).left(40));
    }
    QImage(8, 8, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("b.bmp")));

    // One load attempt: the name, the beginning of the expected message (empty when none is
    // expected) and whether a picture comes back.
    struct Fall { QString name; QString fehler; bool bild; };
    // A blank name is the odd case: it gives neither a picture nor a message. In the other rows,
    // exactly one of the two is expected.
    const std::vector<Fall> fälle = {
        {QStringLiteral("   "), QString(), false},
        {QStringLiteral("a.gi"), QStringLiteral("Ungeeigneter Dateiname"), false},
        {dir.filePath(QStringLiteral("fehlt.png")), U("Datei nicht vorhanden/verfügbar"), false},
        {dir.filePath(QStringLiteral("klein.png")), QStringLiteral("Leere Datei"), false},
        {dir.filePath(QStringLiteral("a.webp")), U("Bildformat wird nicht unterstützt"), false},
        {dir.filePath(QStringLiteral("a.emf")), QStringLiteral("Laden des Bildes scheitert (Loadpicture)"), false},
        {dir.filePath(QStringLiteral("kaputt.jpg")), QStringLiteral("Bitmap kann nicht aus Bild-Datei erstellt werden\r\n"), false},
        {jpg, QStringLiteral("Bitmap kann nicht aus Bild-Datei erstellt werden\r\n"), false},
        {png, QString(), true},
        {dir.filePath(QStringLiteral("b.bmp")), QString(), true},
    };
    for (const Fall& f : fälle) {
        // The old text is there on purpose: a successful load, and the blank name too, must clear
        // it, not just leave it untouched.
        QString fehler = QStringLiteral("alt");
        const Picture p = LoadPictureGDIPlus(f.name, fehler);
        // An empty string is a prefix of every text, so startsWith alone would accept any message
        // where none is expected. The second half demands that both are empty or both are not.
        // Only the beginning is compared because the bitmap message goes on after its line break.
        EXPECT_TRUE(fehler.startsWith(f.fehler) && (f.fehler.isEmpty() == fehler.isEmpty())) << f.name.toStdString() << ": " << fehler.toStdString();
        EXPECT_EQ(!p.Leer(), f.bild) << f.name.toStdString();
    }
    QString fehler;
    const Picture p = LoadPictureGDIPlus(png, fehler);
    EXPECT_EQ(p.Bild().pixel(0, 0) & 0xFFFFFF, 0u); // transparent comes out black
    EXPECT_EQ(p.Bild().pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(LoadPictureGDIPlus(dir.filePath(QStringLiteral("b.bmp")), fehler, false, true).Leer());
    // The whole status table, and the values just outside it.
    const char* texte[] = {"fehlerhafte Initialisierung", "Ungeeigneter Parameter", "Speichermangel",
                           "GDIPlus ist noch beschäftigt", "Buffer zu klein", "", "Windows32-Fehler",
                           "Falscher interner Zustand", "Abbruch der Operation", "Datei nicht gefunden", "Wert-Überlauf",
                           "Zugriff verweigert", "unbekanntes Bildformat", "", "", "",
                           "GDIPlus-Version wird nicht unterstützt", "Keine GDIPlus-Verbindung", "Eigenschaft nicht gefunden",
                           "Eigenschaft wird nicht unterstützt"};
    // Status 1 sits at index 0, hence status - 1. The codes 6, 14, 15 and 16 have no text and must
    // give an empty string, just like the codes outside the table.
    for (int status = 1; status <= 20; ++status)
        EXPECT_EQ(GdipStatusText(status), U(texte[status - 1])) << status;
    for (int status : {0, 21, -1})
        EXPECT_EQ(GdipStatusText(status), QString()) << status;
}

TEST(BildLaden, IntoPictureBoxGrowsNeverShrinks)
{
    Testordner dir;
    const QString png = dir.filePath(QStringLiteral("b.png"));
    Einfarbig(40, 30, qRgb(0, 0, 255)).save(png);
    // The constructor takes pixels, while Width() and Height() answer in units of 15 to the pixel:
    // the 10 x 10 box has to grow to 40 x 30 pixels, read back as 600 x 450.
    PictureBox box(10, 10);
    box.ScaleMode = 3;
    QString fehler;
    bool mit = true;
    std::uint32_t farbe = 0x0000FF;
    ASSERT_TRUE(BildInPictureBoxLaden(png, &box, true, fehler, mit, farbe)) << fehler.toStdString();
    EXPECT_EQ(box.Width(), 40 * 15);
    EXPECT_EQ(box.Height(), 30 * 15);
    EXPECT_TRUE(box.AutoRedraw);
    EXPECT_EQ(box.Point(39, 29), 0xFF0000); // blue, red lowest
    // The opposite case: the box is larger than the 40 x 30 picture. It keeps its 100 pixels (1500
    // units), and the picture must reach the far corner at (99, 99).
    PictureBox groß(100, 100);
    groß.ScaleMode = 3;
    ASSERT_TRUE(BildInPictureBoxLaden(png, &groß, true, fehler, mit, farbe));
    EXPECT_EQ(groß.Width(), 1500);
    EXPECT_EQ(groß.Point(99, 99), 0xFF0000); // stretched over the whole box

    // The second loader takes a width and a height in place of the flag and the colour. With 500
    // given, a box sized by that number would measure 7500 units; 600 is expected.
    int mw = 500, mh = 0;
    PictureBox zwei(5, 5);
    zwei.ScaleMode = 3;
    ASSERT_TRUE(BildInPictureBoxLaden2(png, &zwei, true, fehler, mw, mh));
    EXPECT_EQ(zwei.Width(), 40 * 15); // the image's size, not 500 pixels
    EXPECT_FALSE(zwei.Visible);

    // The failures follow the order in which a name can go wrong: blank, no such file, and a file
    // that exists but holds no picture. Each has its own message.
    EXPECT_FALSE(BildInPictureBoxLaden(QStringLiteral(" "), &box, false, fehler, mit, farbe));
    EXPECT_EQ(fehler, QStringLiteral("Eingabeparameter fehlen"));
    EXPECT_FALSE(BildInPictureBoxLaden(dir.filePath(QStringLiteral("x.png")), &box, false, fehler, mit, farbe));
    EXPECT_EQ(fehler, QStringLiteral("Datei existiert nicht"));
    Anlegen(dir.filePath(QStringLiteral("k.png")), "kein Bild");
    // The same unreadable file goes through both loaders, because they word the failure
    // differently: this one gives a fixed sentence, the first one puts the path into the text.
    EXPECT_FALSE(BildInPictureBoxLaden2(dir.filePath(QStringLiteral("k.png")), &box, false, fehler, mw, mh));
    EXPECT_EQ(fehler, U("Bitmap kann nicht geöffnet werden"));
    EXPECT_FALSE(BildInPictureBoxLaden(dir.filePath(QStringLiteral("k.png")), &box, false, fehler, mit, farbe));
    // Only the beginning is compared; further text may follow the "OK:".
    EXPECT_TRUE(fehler.startsWith(QStringLiteral("Bitmap ") + PfadText(dir.filePath(QStringLiteral("k.png"))) + U(" kann nicht geöffnet werden OK:")))
        << fehler.toStdString();
}

TEST(Farbe, AdjustmentProperties)
{
    QImage b(64, 4, QImage::Format_RGB32);
    // Red climbs from 0 to 252 while green falls from 255 to 3, and blue jumps about. At x = 10, y
    // = 2 the pixel is (40, 215, 214), since 370 + 100 = 470 and 470 % 256 = 214. So dark, bright
    // and mixed values all occur.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 4; ++y)
            b.setPixel(x, y, qRgb(x * 4, 255 - x * 4, (x * 37 + y * 50) % 256));
    const Picture p(b);
    // Only contrast, brightness and colourfulness vary. The zeros for the gammas and for white lie
    // outside their ranges and so count as neutral; zero for black and tint lies inside and
    // changes nothing.
    auto Anpassen = [&](int k, int h, int f) { return FarbeAnpassen(p, 0, 0, 0, 0, 0, 0, 0, k, h, f, 0)->Bild(); };
    EXPECT_EQ(Anpassen(0, 0, 0), b.convertToFormat(QImage::Format_RGB32));
    // Colourfulness -100 must leave the three channels equal even when contrast and brightness are
    // changed in the same call.
    const QImage grau = Anpassen(20, 10, -100);
    for (int x = 0; x < 64; ++x) {
        const QRgb c = grau.pixel(x, 1);
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x;
    }
    // The loop compares each picture with the one ten steps darker, so the darkest, at -100, is
    // made beforehand and the loop starts at -90. Equal values are allowed, because channels
    // clipped at 0 or 255 stop moving.
    QImage vorher = Anpassen(0, -100, 0);
    for (int h = -90; h <= 100; h += 10) {
        const QImage jetzt = Anpassen(0, h, 0);
        for (int x = 0; x < 64; ++x) {
            EXPECT_GE(qRed(jetzt.pixel(x, 0)), qRed(vorher.pixel(x, 0)));
            EXPECT_GE(qBlue(jetzt.pixel(x, 2)), qBlue(vorher.pixel(x, 2)));
        }
        vorher = jetzt;
    }
    EXPECT_EQ(Anpassen(0, 100, 0).pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu); // stays within 255
    EXPECT_EQ(Anpassen(0, 150, 0), b.convertToFormat(QImage::Format_RGB32)); // out of range: neutral
    // The arguments are value, minimum, default, maximum. 2499 is one below the minimum and gives
    // the default 10000; 65000 is the maximum itself and still counts as inside.
    EXPECT_EQ(WertImBereich(2499, 2500, 10000, 65000), 10000);
    EXPECT_EQ(WertImBereich(65000, 2500, 10000, 65000), 65000);
    // An empty picture gives no value at all, unlike a number out of range, which still gives a
    // picture.
    EXPECT_FALSE(FarbeAnpassen(Picture(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).has_value());

    PictureBox box(64, 4);
    box.setPicture(p);
    const Picture g = BildAnpassen(box, -95, 0, true);
    EXPECT_EQ(qRed(g.Bild().pixel(5, 1)), qGreen(g.Bild().pixel(5, 1)));
    // Each call gets a box of its own holding the same picture, so that one adjustment cannot feed
    // into the other.
    PictureBox a(64, 4), c(64, 4);
    a.setPicture(p);
    c.setPicture(p);
    EXPECT_EQ(BildAnpassen(a, -95, -95, false).Bild(), BildAnpassen(c, -90, -90, false).Bild()); // -95 is taken as -90
    // A box without a picture must still have none afterwards, and a filled box must not lose its
    // picture when both values are neutral.
    PictureBox leer(4, 4);
    leer.setPicture(Picture());
    BildAnpassen(leer, 0, 0, false);
    EXPECT_TRUE(leer.picture().Leer());
    PictureBox behält(64, 4);
    behält.setPicture(p);
    BildAnpassen(behält, 0, 0, false);
    EXPECT_FALSE(behält.picture().Leer());
}

TEST(Farbe, ReplaceColorBlendAndTransparency)
{
    // White, almost white and red side by side: replacing white must hit the first pixel only,
    // because the colour has to match exactly. The second differs by 1 in red and must come out as
    // 0xFEFFFF.
    QImage b = Einfarbig(3, 1, qRgb(255, 255, 255));
    b.setPixel(1, 0, qRgb(254, 255, 255));
    b.setPixel(2, 0, qRgb(255, 0, 0));
    const Picture neu = FarbProzess().ReplaceColor(Picture(b), 16777215, 0);
    EXPECT_EQ(neu.Bild().pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(neu.Bild().pixel(1, 0) & 0xFFFFFF, 0xFEFFFFu);
    // Colours passed to ReplaceColor have red in the lowest byte, whereas QRgb has it above green
    // and blue. So 255 is red, 0xFF0000 is blue, and the blue result reads 0x0000FF in the
    // picture.
    const Picture rot = FarbProzess().ReplaceColor(Picture(b), 255, 0xFF0000); // red to blue
    EXPECT_EQ(rot.Bild().pixel(2, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ColorProcess::SwapRedBlue(255), 16711680u);
    try {
        // Reaching the next line means that nothing was thrown, which would otherwise pass
        // unnoticed. The expected error carries its 6 both in the number and in the text.
        FarbProzess().ReplaceColor(Picture(), 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const ColorProcessFehler& e) {
        EXPECT_EQ(e.nummer, 0x80048006u);
        EXPECT_EQ(e.beschreibung, QStringLiteral("GetDIBits() error 6"));
        EXPECT_EQ(e.quelle, QStringLiteral("ColorProcess"));
    }

    struct Fall { float prozent; std::uint32_t wert; };
    // The alpha sits in the third byte, hence the factor 65536. Percentages are held between 0 and
    // 100, so 150 gives 255 and -10 gives 0; 50 percent is 127.5 and becomes 128.
    for (const Fall& f : {Fall{150, 255u * 65536}, Fall{-10, 0}, Fall{50, 128u * 65536}, Fall{100, 255u * 65536}})
        EXPECT_EQ(BlendFunktion(f.prozent), f.wert) << f.prozent;

    PictureBox ziel(20, 10), quelle(8, 4);
    ziel.BackColor = 0x000000;
    ziel.Cls();
    quelle.BackColor = 0xFFFFFF;
    quelle.Cls();
    quelle.ScaleMode = 3;
    // All eight values are handed over as variables because the call fills in the ones left at
    // zero: afterwards the target and source sizes hold 8 x 4.
    std::int32_t x = 0, y = 0, w = 0, h = 0, qx = 0, qy = 0, qw = 0, qh = 0;
    AlphaBlendPicture(ziel, quelle, 50, x, y, w, h, qx, qy, qw, qh);
    EXPECT_EQ(w, 8); // from the source box
    EXPECT_EQ(h, 4);
    EXPECT_EQ(qw, 8);
    // White at alpha 128 over black gives 128 per channel, 0x80. The pixel at x = 10 lies beyond
    // the 8 copied columns and stays black.
    EXPECT_EQ(ziel.Point(2, 2), 0x808080);
    EXPECT_EQ(ziel.Point(10, 2), 0);

    QImage hg = Einfarbig(10, 10, qRgb(0, 255, 0));
    QImage q = Einfarbig(4, 4, qRgb(255, 255, 255));
    q.setPixel(1, 1, qRgb(255, 0, 0));
    q.setPixel(2, 2, qRgb(254, 255, 255));
    QImage zielbild = Einfarbig(10, 10, qRgb(0, 0, 0));
    std::uint32_t weiß = 0xFFFFFF;
    // QRect is used as a plain carrier of four edges, with right and bottom exclusive: 3 x 3
    // pixels are copied to (5, 5). Source (1, 1) therefore lands on (6, 6) and (2, 2) on (7, 7).
    TransparentBlitMaske(zielbild, hg, q, QRect(QPoint(0, 0), QPoint(3, 3)), 5, 5, weiß); // left 0, top 0, right 3, bottom 3
    EXPECT_EQ(zielbild.pixel(5, 5) & 0xFFFFFF, 0x00FF00u); // white source: background shows
    EXPECT_EQ(zielbild.pixel(6, 6) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(zielbild.pixel(7, 7) & 0xFFFFFF, 0xFEFFFFu); // near-white stays
    EXPECT_EQ(zielbild.pixel(4, 4) & 0xFFFFFF, 0u);
}

TEST(Farbe, ConversionColourCountAndColourTest)
{
    QImage b = Einfarbig(6, 4, qRgb(255, 255, 255));
    b.setPixel(0, 0, qRgb(200, 10, 10));
    const Picture p(b);
    struct Fall { int modus; int tiefe; int farben; };
    // QImage has no format with 4 bits per pixel, so the 16-colour modes 1 and 2 show a depth of 8
    // and are known by their 16 palette entries. Modes 5 to 7 have no palette and count 0 colours.
    for (const Fall& f : {Fall{0, 1, 2}, Fall{1, 8, 16}, Fall{2, 8, 16}, Fall{3, 8, 256}, Fall{4, 8, 256}, Fall{5, 16, 0}, Fall{6, 24, 0}, Fall{7, 32, 0}}) {
        const Picture k = ConvertBitmapAllRes(p, f.modus);
        ASSERT_FALSE(k.Leer()) << f.modus;
        EXPECT_EQ(k.Bild().depth(), f.tiefe) << f.modus;
        EXPECT_EQ(k.Bild().colorCount(), f.farben) << f.modus;
        EXPECT_EQ(k.Bild().pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu) << f.modus;
    }
    // Mode 7 is the last one; the number after it gives an empty picture.
    EXPECT_TRUE(ConvertBitmapAllRes(p, 8).Leer());
    // Every mode on a picture whose neighbours differ, pixel by pixel: 1 bit keeps black and
    // white, every other mode the pure colours.
    const Picture muster(Musterbild());
    for (int modus = 0; modus <= 7; ++modus) {
        const QImage k = ConvertBitmapAllRes(muster, modus).Bild();
        ASSERT_EQ(k.size(), QSize(7, 5)) << modus;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const int c = Muster(x, y);
                // Muster gives the index of the colour expected at this place. At 1 bit an odd
                // index stands for white and an even one for black; the other modes must return
                // Rein[c] itself.
                ASSERT_EQ(k.pixel(x, y) & 0xFFFFFF, modus == 0 ? (c % 2 ? 0xFFFFFFu : 0u) : Rein[c])
                    << modus << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(ConvertBitmapAllRes(p, 1).Bild(), ConvertBitmapAllRes(p, 2).Bild());

    EXPECT_EQ(AnzahlFarben(Picture(Einfarbig(5, 5, qRgb(255, 255, 255)))), 1);
    EXPECT_EQ(AnzahlFarben(p), 2);
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(9, 9, 9, 255));
    alpha.setPixel(1, 0, qRgba(9, 9, 9, 128)); // differs only in the top byte
    EXPECT_EQ(AnzahlFarben(Picture(alpha)), 1);
    // Emptied first, so that the check two lines on speaks for this call alone. The empty picture
    // after it must count 0 colours and leave a message.
    Dienst().einträge.clear();
    EXPECT_EQ(AnzahlFarben(Picture(Einfarbig(1, 1, qRgb(1, 2, 3)))), 1); // one pixel is one colour
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(AnzahlFarben(Picture()), 0);
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Cannot read data!"));
    std::vector<std::uint32_t> pixel;
    QImage drei = Einfarbig(3, 2, qRgb(1, 2, 3));
    drei.setPixel(0, 1, qRgb(7, 8, 9));
    // The result is the last index, not the count: 3 x 2 pixels give 5, and an empty picture gives
    // -1.
    EXPECT_EQ(BitmapPixelLesen(Picture(drei), pixel), 5);
    EXPECT_EQ(pixel[0] & 0xFFFFFF, 0x070809u); // bottom row first, blue lowest
    EXPECT_EQ(BitmapPixelLesen(Picture(), pixel), -1);

    PictureBox box(10, 10);
    box.BackColor = 0xFFFFFF;
    box.Cls();
    // A single black pixel on white separates the two meanings of the last argument: with true a
    // white pixel somewhere is enough, with false every pixel has to be white. Once the pixel is
    // painted white, the strict form agrees too.
    box.Leinwand().setPixel(0, 0, qRgb(0, 0, 0));
    // Set to something other than pixels, to see that the check leaves the caller's scale mode as
    // it found it.
    box.ScaleMode = 1;
    EXPECT_TRUE(BildFarbePrüfen(box, 0xFFFFFF, true));
    EXPECT_FALSE(BildFarbePrüfen(box, 0xFFFFFF, false));
    EXPECT_EQ(box.ScaleMode, 1);
    EXPECT_TRUE(box.AutoRedraw);
    box.Leinwand().setPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_TRUE(BildFarbePrüfen(box, 0xFFFFFF, false));
}

// Each adjustment at both ends of its range and one step outside, on two pixels worked by
// hand: (100, 150, 200) and (30, 220, 5). A value outside its range leaves the picture as it is.
TEST(Farbe, AdjustmentValuesAtTheirBoundsWorkedByHand)
{
    QImage b(2, 1, QImage::Format_RGB32);
    b.setPixel(0, 0, qRgb(100, 150, 200));
    b.setPixel(1, 0, qRgb(30, 220, 5));
    const Picture p(b);
    // One call and its expected pixels: a belongs to the left pixel and c to the right one. The
    // capitals A and C below are the untouched pixels, used in the rows whose value is refused.
    struct Fall {
        const char* name;
        int gr, gg, gb, schwarz, weiß, kontrast, hell, farbig, tönung;
        QRgb a, c;
    };
    const QRgb A = qRgb(100, 150, 200), C = qRgb(30, 220, 5);
    // How the numbers come about: gamma 2500 is the power 4, so 100 becomes 6. Black 4000 moves
    // 102 to 0 and stretches the rest: (150 - 102) * 255 / 153 = 80. White 6000 divides by 0.6:
    // 150 becomes 250. Contrast 50 is 128 + (100 - 128) * 1.5 = 86. Brightness 20 adds 51. Tint 50
    // adds 64 to red and takes 64 from green.
    const std::vector<Fall> fälle = {
        {"red gamma 2500", 2500, 0, 0, 0, 0, 0, 0, 0, 0, qRgb(6, 150, 200), qRgb(0, 220, 5)},
        {"red gamma 2499", 2499, 0, 0, 0, 0, 0, 0, 0, 0, A, C},
        {"green gamma 65000", 0, 65000, 0, 0, 0, 0, 0, 0, 0, qRgb(100, 235, 200), qRgb(30, 249, 5)},
        {"green gamma 65001", 0, 65001, 0, 0, 0, 0, 0, 0, 0, A, C},
        {"blue gamma 2500", 0, 0, 2500, 0, 0, 0, 0, 0, 0, qRgb(100, 150, 96), qRgb(30, 220, 0)},
        {"black 4000", 0, 0, 0, 4000, 0, 0, 0, 0, 0, qRgb(0, 80, 163), qRgb(0, 197, 0)},
        {"black 4001", 0, 0, 0, 4001, 0, 0, 0, 0, 0, A, C},
        {"black -1", 0, 0, 0, -1, 0, 0, 0, 0, 0, A, C},
        {"white 6000", 0, 0, 0, 0, 6000, 0, 0, 0, 0, qRgb(167, 250, 255), qRgb(50, 255, 8)},
        {"white 5999", 0, 0, 0, 0, 5999, 0, 0, 0, 0, A, C},
        {"white 10001", 0, 0, 0, 0, 10001, 0, 0, 0, 0, A, C},
        {"contrast 100", 0, 0, 0, 0, 0, 100, 0, 0, 0, qRgb(72, 172, 255), qRgb(0, 255, 0)},
        {"contrast 101", 0, 0, 0, 0, 0, 101, 0, 0, 0, A, C},
        {"contrast -100", 0, 0, 0, 0, 0, -100, 0, 0, 0, qRgb(128, 128, 128), qRgb(128, 128, 128)},
        {"contrast -101", 0, 0, 0, 0, 0, -101, 0, 0, 0, A, C},
        {"contrast 50", 0, 0, 0, 0, 0, 50, 0, 0, 0, qRgb(86, 161, 236), qRgb(0, 255, 0)},
        {"brightness 100", 0, 0, 0, 0, 0, 0, 100, 0, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"brightness 101", 0, 0, 0, 0, 0, 0, 101, 0, 0, A, C},
        {"brightness -100", 0, 0, 0, 0, 0, 0, -100, 0, 0, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"brightness -101", 0, 0, 0, 0, 0, 0, -101, 0, 0, A, C},
        {"brightness 20", 0, 0, 0, 0, 0, 0, 20, 0, 0, qRgb(151, 201, 251), qRgb(81, 255, 56)},
        {"contrast 50, then brightness 20", 0, 0, 0, 0, 0, 50, 20, 0, 0, qRgb(137, 212, 255), qRgb(51, 255, 51)},
        {"colourfulness 100", 0, 0, 0, 0, 0, 0, 0, 100, 0, qRgb(60, 160, 255), qRgb(0, 255, 0)},
        {"colourfulness 101", 0, 0, 0, 0, 0, 0, 0, 101, 0, A, C},
        {"colourfulness -100: grey", 0, 0, 0, 0, 0, 0, 0, -100, 0, qRgb(140, 140, 140), qRgb(139, 139, 139)},
        {"colourfulness -101", 0, 0, 0, 0, 0, 0, 0, -101, 0, A, C},
        {"tint 50", 0, 0, 0, 0, 0, 0, 0, 0, 50, qRgb(164, 86, 200), qRgb(94, 156, 5)},
        {"tint -100", 0, 0, 0, 0, 0, 0, 0, 0, -100, qRgb(0, 255, 200), qRgb(0, 255, 5)},
        {"tint -101", 0, 0, 0, 0, 0, 0, 0, 0, -101, A, C},
        {"tint 101", 0, 0, 0, 0, 0, 0, 0, 0, 101, A, C},
    };
    // The row with contrast and brightness together also fixes the order and the clipping between
    // them: red 30 drops to -19, is held at 0 and then becomes 51. Without the clipping in between
    // it would be 32.
    for (const Fall& f : fälle) {
        const auto aus = FarbeAnpassen(p, 0, 0, f.gr, f.gg, f.gb, static_cast<std::int16_t>(f.schwarz),
                                       static_cast<std::int16_t>(f.weiß), static_cast<std::int16_t>(f.kontrast),
                                       static_cast<std::int16_t>(f.hell), static_cast<std::int16_t>(f.farbig),
                                       static_cast<std::int16_t>(f.tönung));
        // A refused value is no failure: a picture must come back in every row.
        ASSERT_TRUE(aus.has_value()) << f.name;
        EXPECT_EQ(aus->Bild().pixel(0, 0) & 0xFFFFFF, f.a & 0xFFFFFF) << f.name;
        EXPECT_EQ(aus->Bild().pixel(1, 0) & 0xFFFFFF, f.c & 0xFFFFFF) << f.name;
    }

    // The range test on both sides of each range; only the low 16 bits count.
    struct Bereich { std::int32_t wert, min, vorgabe, max; std::uint16_t ergebnis; };
    // The default 7 is no bound of any range, so falling back to it cannot be mistaken for a
    // bound. The result is unsigned, which turns -100 into 65536 - 100 = 65436.
    for (const Bereich& r : {Bereich{2499, 2500, 7, 65000, 7}, Bereich{2500, 2500, 7, 65000, 2500},
                             Bereich{65000, 2500, 7, 65000, 65000}, Bereich{65001, 2500, 7, 65000, 7},
                             Bereich{-1, 0, 7, 4000, 7}, Bereich{0, 0, 7, 4000, 0}, Bereich{4000, 0, 7, 4000, 4000},
                             Bereich{4001, 0, 7, 4000, 7}, Bereich{5999, 6000, 7, 10000, 7},
                             Bereich{6000, 6000, 7, 10000, 6000}, Bereich{10000, 6000, 7, 10000, 10000},
                             Bereich{10001, 6000, 7, 10000, 7}, Bereich{-101, -100, 7, 100, 7},
                             Bereich{-100, -100, 7, 100, 65436}, Bereich{100, -100, 7, 100, 100},
                             Bereich{101, -100, 7, 100, 7}})
        EXPECT_EQ(WertImBereich(r.wert, r.min, r.vorgabe, r.max), r.ergebnis) << r.wert << " in " << r.min << " to " << r.max;

    // The box: contrast and brightness below -90 become -90, -90 itself stays; brightness 150
    // is out of range and leaves the brightness alone; grey at contrast 50 and brightness 20.
    struct Box { int kontrast, hell; bool grau; QRgb a; };
    // At -90 a tenth of the distance from 128 remains: 200 becomes 135.2, so 135; at -89 it
    // becomes 135.92, so 136. Only blue tells the two apart. In the last row grey comes first:
    // 140, then 146 by contrast, then 197 by brightness.
    for (const Box& f : {Box{-91, 0, false, qRgb(125, 130, 135)}, Box{-90, 0, false, qRgb(125, 130, 135)},
                         Box{-89, 0, false, qRgb(125, 130, 136)}, Box{0, -91, false, qRgb(0, 0, 0)},
                         Box{0, 150, false, A}, Box{50, 20, true, qRgb(197, 197, 197)}}) {
        PictureBox box(2, 1);
        box.setPicture(p);
        const Picture g = BildAnpassen(box, static_cast<std::int16_t>(f.kontrast), static_cast<std::int16_t>(f.hell), f.grau);
        EXPECT_EQ(g.Bild().pixel(0, 0) & 0xFFFFFF, f.a & 0xFFFFFF) << f.kontrast << " " << f.hell;
    }
}

// Red and blue trade places, green stays; the blend alpha rounds halves to the even neighbour.
TEST(Farbe, SwapRedBlueAndBlendValues)
{
    struct Tausch { std::uint32_t farbe, getauscht; };
    for (const Tausch& t : {Tausch{255, 16711680}, Tausch{16711680, 255}, Tausch{0x00FF00, 0x00FF00},
                            Tausch{0x123456, 0x563412}, Tausch{0xFFFFFF, 0xFFFFFF}, Tausch{0, 0}})
        EXPECT_EQ(ColorProcess::SwapRedBlue(t.farbe), t.getauscht) << t.farbe;

    struct Fall { float prozent; std::uint32_t alpha; };
    // The halves are 10 percent (25.5 to 26), 30 (76.5 to 76), 70 (178.5 to 178) and 90 (229.5 to
    // 230). Plain rounding up would give 77 and 179.
    for (const Fall& f : {Fall{-0.1f, 0}, Fall{0, 0}, Fall{10, 26}, Fall{30, 76}, Fall{70, 178}, Fall{90, 230},
                          Fall{99, 252}, Fall{100, 255}, Fall{100.5f, 255}})
        EXPECT_EQ(BlendFunktion(f.prozent), f.alpha * 65536u) << f.prozent;
}

// A rectangle wider than high (3 x 2 from (1, 0); right and bottom lie outside it) tells
// width from height; the key colour
// comes back as it was matched. The blend's source height comes from the source box's height.
TEST(Farbe, TransparentCopyOfANonSquareRectangle)
{
    QImage hg = Einfarbig(8, 6, qRgb(0, 255, 0));
    QImage q = Einfarbig(5, 4, qRgb(255, 255, 255));
    q.setPixel(1, 0, qRgb(255, 0, 0));
    q.setPixel(3, 1, qRgb(0, 0, 255));
    q.setPixel(1, 2, qRgb(9, 9, 9)); // below the rectangle: never copied
    QImage ziel = Einfarbig(8, 6, qRgb(0, 0, 0));
    std::uint32_t weiß = 0xFFFFFF;
    // The size is 4 - 1 = 3 by 2 - 0 = 2, so the target covers columns 2 to 4 and rows 3 to 4. The
    // red source pixel (1, 0) lands on (2, 3) and the blue (3, 1) on (4, 4).
    TransparentBlitMaske(ziel, hg, q, QRect(QPoint(1, 0), QPoint(4, 2)), 2, 3, weiß); // left 1, top 0, right 4, bottom 2
    EXPECT_EQ(weiß, 0xFFFFFFu);
    // Indexed as [y][x], one inner list per picture row, in 0xRRGGBB without the top byte. Green
    // marks the places where the background shows through.
    const std::vector<std::vector<QRgb>> erwartet = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0xFF0000, 0x00FF00, 0x00FF00, 0, 0, 0},
        {0, 0, 0x00FF00, 0x00FF00, 0x0000FF, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(ziel.pixel(x, y) & 0xFFFFFF, erwartet[y][x]) << x << "," << y;

    PictureBox z(20, 10), quelle(8, 4);
    quelle.ScaleMode = 3;
    std::int32_t x = 0, y = 0, w = 0, h = 0, qx = 0, qy = 0, qw = 0, qh = 0;
    AlphaBlendPicture(z, quelle, 50, x, y, w, h, qx, qy, qw, qh);
    EXPECT_EQ(qh, 4);
}

// Image saving in six formats and ten depth codes, and the octree quantiser; the files are
// read back by Qt and checked by gdalinfo, tiffinfo and LibreOffice Draw.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <functional>
#include <sys/stat.h>
#include "imaging/farbe/modoctree.h"
#include "imaging/jpeg/clsjpegasm.h"
#include "imaging/pdf/clspdf.h"
#include "imaging/speichern/clssaveas.h"
#include "muster.h"
#include "peer.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// 64 x 48 pixels: four colour quarters (red, green, blue, white) and a dark band.
QImage Testbild()
{
    // The quarters meet at x = 32 and y = 24, and the black band covers rows 44 to 47. The tests
    // below probe fixed points such as (5, 5) for red, (40, 30) for white and (5, 46) for the
    // band, so a change of the layout moves their expected values too.
    QImage b(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            QRgb c = x < 32 ? (y < 24 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) : (y < 24 ? qRgb(0, 255, 0) : qRgb(255, 255, 255));
            if (y >= 44)
                c = qRgb(0, 0, 0);
            b.setPixel(x, y, c);
        }
    return b;
}

// A run that fails or prints no JSON marks the test as failed but still returns, with an empty
// object; callers must cope with missing keys.
QJsonObject GdalJson(const QString& pfad)
{
    const PeerErgebnis r = Peer(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), pfad});
    EXPECT_EQ(r.code, 0) << pfad.toStdString() << r.fehler.toStdString();
    return QJsonDocument::fromJson(r.aus).object();
}

// The defaults stand for what gdalinfo does not report, so a file it cannot read shows up as 0
// bands and 0 colours.
struct Bandinfo
{
    int bänder = 0;
    int farben = 0;        // colour-table entries of band 1, 0 without
    int nbits = 8;
    QJsonArray eintrag0;   // first colour-table entry
};

Bandinfo Bänder(const QString& pfad)
{
    const QJsonObject o = GdalJson(pfad);
    Bandinfo i;
    const QJsonArray b = o[QStringLiteral("bands")].toArray();
    i.bänder = static_cast<int>(b.size());
    // Without bands the defaults go back, and the caller's comparison of the band count fails with
    // the file at hand.
    if (b.isEmpty())
        return i;
    const QJsonObject b1 = b[0].toObject();
    // A band without a colour table needs no branch: the missing key gives an empty object, whose
    // count reads as 0 and whose first entry is an empty array.
    const QJsonObject t = b1[QStringLiteral("colorTable")].toObject();
    i.farben = t[QStringLiteral("count")].toInt();
    i.eintrag0 = t[QStringLiteral("entries")].toArray().first().toArray();
    const QString n = b1[QStringLiteral("metadata")].toObject()[QStringLiteral("IMAGE_STRUCTURE")].toObject()[QStringLiteral("NBITS")].toString();
    // A missing NBITS keeps the default of 8.
    if (!n.isEmpty())
        i.nbits = n.toInt();
    return i;
}

// Equal within the precision of 5 bits per component.
bool Nahe(QRgb a, QRgb b)
{
    // Five bits leave steps of 8, so the loss stays below that: 255 stored in 5 bits and shifted
    // back is 248, a difference of 7, which passes. Alpha is not compared.
    return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 && std::abs(qBlue(a) - qBlue(b)) < 8;
}

// Their grey values (77 R + 150 G + 28 B) / 255, remainder dropped: 0, 255, 77, 178, 150,
// 105, 28, 227.
const int ReinGrau[8] = {0, 255, 77, 178, 150, 105, 28, 227};

// The colour the depth code makes of the pure colour k: 1 bit keeps black and white, grey
// its grey value, every other depth the colour itself.
QRgb Erwartet(int code, int k)
{
    // The choice goes by the index and not by brightness: k = 4 with the grey value 150 is
    // expected black, k = 5 with 105 white.
    if (code == 0)
        return k % 2 ? 0xFFFFFFu : 0u;
    // qRgb sets alpha to 255; the mask takes it off, so that the value compares with a pixel whose
    // alpha is masked away as well.
    if (code == 3)
        return qRgb(ReinGrau[k], ReinGrau[k], ReinGrau[k]) & 0xFFFFFF;
    return Rein[k];
}

// Every pixel of the file read back against the pattern; the file must be readable. Readers
// widen 5 and 6-bit components in their own way (Qt's BMP reader shifts, 31 gives 248): of the
// 16-bit codes only the stored bits are compared.
void PixelWieMuster(const QString& pfad, int code, const std::string& was)
{
    // Code 5 keeps five bits of each component, code 6 a sixth one for green (FC). Each of the
    // three masks also drops alpha, so this comparison says nothing about transparency.
    const QRgb maske = code == 5 ? 0xF8F8F8u : code == 6 ? 0xF8FCF8u : 0xFFFFFFu;
    const QImage zurück(pfad);
    // A failed ASSERT leaves this function but not the calling test, whose loop goes on to the
    // next file; `was` tells the files apart in the report.
    ASSERT_FALSE(zurück.isNull()) << was;
    // The size must be settled before pixels are read. Seven pixels take 21 bytes at 24 bits, no
    // multiple of four, so a writer that gets the row padding wrong shifts the rows below.
    ASSERT_EQ(zurück.size(), QSize(7, 5)) << was;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(zurück.pixel(x, y) & maske, Erwartet(code, Muster(x, y)) & maske) << was << " at " << x << "," << y;
}

} // namespace

// Every depth of every raster writer, pixel by pixel (JPEG is lossy and left out).
TEST(SaveAs, EveryDepthPixelByPixel)
{
    Testordner dir;
    const Picture bild(Musterbild());
    // One instance writes every file of the test, so a setting left over from one save would show
    // in the next.
    clsSaveAs s;
    for (int code = 0; code <= 9; ++code) {
        const QString pfad = dir.filePath(QStringLiteral("b%1.bmp").arg(code));
        ASSERT_TRUE(s.SaveAsBMP(bild, pfad, code)) << code;
        PixelWieMuster(pfad, code, "bmp " + std::to_string(code));
    }
    // Codes 3 and 4 are left out because SaveAsPNG refuses them, which JpegQualityAndPngDepths
    // checks.
    for (int code : {0, 1, 2, 5, 6, 7, 8, 9}) {
        const QString pfad = dir.filePath(QStringLiteral("p%1.png").arg(code));
        ASSERT_TRUE(s.SaveAsPNG(bild, pfad, code)) << code;
        PixelWieMuster(pfad, code, "png " + std::to_string(code));
    }
    for (int modus = 0; modus <= 2; ++modus) {
        const QString pfad = dir.filePath(QStringLiteral("g%1.gif").arg(modus));
        ASSERT_TRUE(s.SaveAsGIF(bild, pfad, modus)) << modus;
        // The GIF modes 0, 1 and 2 give the pictures of the depth codes 2, 3 and 4; mode 1 is
        // therefore compared with the grey values.
        PixelWieMuster(pfad, modus + 2, "gif " + std::to_string(modus));
    }
    // TIFF: the colour depth 0 to 5 stands for the codes 0, 1, 2, 4, 7 and 8 with LZW and
    // without compression; the CCITT schemes always write 1 bit.
    const int tiffCode[6] = {0, 1, 2, 4, 7, 8};
    for (int kompression : {2, 6})
        for (int tiefe = 0; tiefe <= 5; ++tiefe) {
            const QString pfad = dir.filePath(QStringLiteral("t%1_%2.tif").arg(kompression).arg(tiefe));
            ASSERT_TRUE(s.SaveAsTIFF(bild, pfad, kompression, tiefe));
            PixelWieMuster(pfad, tiffCode[tiefe], "tiff " + std::to_string(kompression) + "/" + std::to_string(tiefe));
        }
    for (int kompression : {3, 4, 5}) {
        const QString pfad = dir.filePath(QStringLiteral("c%1.tif").arg(kompression));
        // Depth 4 stands for full colour (code 7) with the other schemes; here the expected
        // picture is that of code 0 all the same.
        ASSERT_TRUE(s.SaveAsTIFF(bild, pfad, kompression, 4));
        PixelWieMuster(pfad, 0, "tiff " + std::to_string(kompression));
    }
}

// The octree functions take no handle: the queries answer for the last tree built, so the checks
// of one image must stand before the next Bauen.
TEST(OcTree, PalettesOfSmallImages)
{
    auto Bauen = [](const std::vector<std::array<std::uint8_t, 3>>& pixel, int maxFarben) {
        // One row of blue, green, red triples, padded to four bytes.
        const int w = static_cast<int>(pixel.size());
        // Rounds the row up to a multiple of four: 2 pixels need 6 bytes and get 8, 257 pixels
        // need 771 and get 772. The difference is handed to OcTreeBuild as the padding to skip
        // after the row.
        const int S = (3 * w + 3) / 4 * 4;
        std::vector<std::uint8_t> daten(static_cast<std::size_t>(S), 0);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                daten[static_cast<std::size_t>(3 * x + k)] = pixel[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)];
        OcTreeBuild(S, 1, S - 3 * w, daten.data(), maxFarben, 8);
    };
    // The components come out in the order blue, green, red, the same as in the pixels given to
    // Bauen, so both can be compared as they stand.
    auto Farbe = [](int i) {
        std::uint8_t b, g, r;
        OcTreePaletteColour(i, b, g, r);
        return std::array<int, 3>{b, g, r};
    };

    // Two equal pixels make one colour. The last index used is then 0, while the size of the table
    // is still 16: the two values must not be taken for each other.
    Bauen({{10, 20, 30}, {10, 20, 30}}, 256);
    EXPECT_EQ(OcTreePaletteLast(), 0);
    EXPECT_EQ(OcTreePaletteGröße(), 16);
    EXPECT_EQ(OcTreeLookup(10, 20, 30), 0);
    EXPECT_EQ(Farbe(0), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(OcTreeKnotenAnzahl(), 9); // the root and one node per level

    Bauen({{255, 255, 255}, {0, 0, 0}}, 256); // white first, yet black takes index 0
    EXPECT_EQ(OcTreeLookup(0, 0, 0), 0);
    EXPECT_EQ(OcTreeLookup(255, 255, 255), 1);

    // 100 and 101 share their path down to the last level and part there: the 9 nodes of a single
    // colour plus one more leaf make 10.
    Bauen({{100, 50, 7}, {101, 50, 7}}, 256); // blue differs in its lowest bit
    EXPECT_EQ(OcTreePaletteLast(), 1);
    EXPECT_EQ(OcTreeKnotenAnzahl(), 10);
    // With room for one colour the leaves are joined, weighted by their pixels: blue is (100 + 101
    // + 101) / 3 = 100.67, and the remainder is dropped, which gives 100.
    Bauen({{100, 50, 7}, {101, 50, 7}, {101, 50, 7}}, 1); // merged into their average
    EXPECT_EQ(OcTreePaletteLast(), 0);
    EXPECT_EQ(Farbe(0), (std::array<int, 3>{100, 50, 7}));

    std::vector<std::array<std::uint8_t, 3>> viele;
    // Blue runs through 0 to 255, so the 256 colours are all different, whatever the third
    // component does when i * 7 wraps (i = 37 gives 259, stored as 3).
    for (int i = 0; i < 256; ++i)
        viele.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    // Exactly as many colours as allowed: nothing may be merged yet, and the last index is 255.
    Bauen(viele, 256);
    EXPECT_EQ(OcTreePaletteLast(), 255);
    EXPECT_GT(OcTreePoolGröße(), 1024); // grown, every node kept: each colour finds itself
    EXPECT_GE(OcTreePoolGröße(), OcTreeKnotenAnzahl());
    for (const auto& p : viele)
        EXPECT_EQ(Farbe(OcTreeLookup(p[0], p[1], p[2])), (std::array<int, 3>{p[0], p[1], p[2]}));
    // A 257th colour, one above the limit, forces a merge. How many colours remain is left open;
    // they just have to fit into 256 entries.
    viele.push_back({1, 1, 1});
    Bauen(viele, 256);
    EXPECT_LE(OcTreePaletteLast(), 255);
    EXPECT_EQ(OcTreePaletteGröße(), 256);
}

// Each component adds up to 9,000,000 x 255 = 2,295,000,000, more than the 2,147,483,647 a signed
// 32-bit sum can hold. An average taken from an overflowed sum would not come out as 255.
TEST(OcTree, ManyBrightPixelsDoNotOverflowTheSums)
{
    // 3000 x 3000 pixels of 255 in one leaf: more than 32 bits of sum.
    const int w = 3000, h = 3000;
    std::vector<std::uint8_t> daten(static_cast<std::size_t>(w) * 3 * h, 255);
    // A row of 9000 bytes is already a multiple of four, hence the padding of 0.
    OcTreeBuild(3 * w, h, 0, daten.data(), 256, 8);
    std::uint8_t b, g, r;
    OcTreePaletteColour(0, b, g, r);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(r, 255);
}

TEST(SaveAs, BmpAllDepthCodesReadBack)
{
    Testordner dir;
    const Picture bild(Testbild());
    clsSaveAs s;
    // `bits` is the depth per pixel the file header must state, `farben` the length of the colour
    // table, 0 where there is none.
    struct Fall { int code; int bits; int farben; };
    for (const Fall& f : {Fall{0, 1, 2}, Fall{1, 4, 16}, Fall{2, 8, 256}, Fall{3, 8, 256}, Fall{4, 8, 256}, Fall{5, 16, 0},
                          Fall{6, 16, 0}, Fall{7, 24, 0}, Fall{8, 32, 0}, Fall{9, 32, 0}}) {
        const QString pfad = dir.filePath(QStringLiteral("b%1.bmp").arg(f.code));
        ASSERT_TRUE(s.SaveAsBMP(bild, pfad, f.code)) << f.code;
        const QByteArray b = Bytes(pfad);
        // The bits per pixel stand at offset 28 of a BMP: 14 bytes of file header and 14 into the
        // info header. The low byte is enough for values up to 32.
        EXPECT_EQ(static_cast<unsigned char>(b[28]), f.bits) << f.code;
        const QImage zurück(pfad);
        ASSERT_FALSE(zurück.isNull()) << f.code;
        EXPECT_EQ(zurück.size(), QSize(64, 48));
        if (f.code != 3) { // grey keeps only the brightness
            // At 1 bit the red of this point turns black; the other depths keep it. The comparison
            // is loose because codes 5 and 6 store 5 or 6 bits per component.
            EXPECT_TRUE(Nahe(zurück.pixel(5, 5), f.code == 0 ? 0x000000u : 0xFF0000u)) << f.code;
            EXPECT_TRUE(Nahe(zurück.pixel(40, 30), 0xFFFFFFu)) << f.code;
        } else {
            EXPECT_EQ(zurück.pixel(5, 5) & 0xFFFFFF, 0x4D4D4Du); // 77 * 255 / 255
        }
        // gdalinfo is asked about the palette depths, which have one band with a table, and about
        // 24 bits, which has three bands and no table.
        if (f.code <= 4 || f.code == 7) {
            const Bandinfo i = Bänder(pfad);
            EXPECT_EQ(i.bänder, f.code == 7 ? 3 : 1) << f.code;
            EXPECT_EQ(i.farben, f.farben) << f.code;
        }
    }
    EXPECT_FALSE(s.SaveAsBMP(bild, dir.filePath(QStringLiteral("x.bmp")), 10));
    // Read directly after the refused save, before the next refusal can leave a text of its own.
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("ConvertTo16_24_32bpp unterstützt dieses Format nicht."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.bmp"))));
    EXPECT_FALSE(s.SaveAsBMP(Picture(), dir.filePath(QStringLiteral("y.bmp")), 7));
    EXPECT_TRUE(s.SaveAsBMP(bild, dir.filePath(QStringLiteral("b7.bmp")), 7)); // the same instance goes on
}

TEST(SaveAs, GreyPaletteIsOpaqueAndOctreeKeepsColours)
{
    Testordner dir;
    const Picture bild(Testbild());
    clsSaveAs s;
    const QString grau = dir.filePath(QStringLiteral("g.gif"));
    ASSERT_TRUE(s.SaveAsGIF(bild, grau, 1));
    Bandinfo i = Bänder(grau);
    EXPECT_EQ(i.farben, 256);
    // The first entry must be black with alpha 255; a grey palette whose entries carry alpha 0
    // would make the picture invisible to readers that honour it.
    EXPECT_EQ(i.eintrag0, (QJsonArray{0, 0, 0, 255}));
    const QImage g(grau);
    EXPECT_EQ(qAlpha(g.pixel(1, 1)), 255);

    const QString okt = dir.filePath(QStringLiteral("o.gif"));
    // The picture has five colours, far below 256, so the octree has nothing to merge and each
    // colour must come back exactly, without the tolerance of Nahe.
    ASSERT_TRUE(s.SaveAsGIF(bild, okt, 2));
    const QImage o(okt);
    EXPECT_EQ(o.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(o.pixel(40, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(o.pixel(5, 30) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(o.pixel(5, 46) & 0xFFFFFF, 0x000000u);
    EXPECT_TRUE(s.SaveAsGIF(bild, dir.filePath(QStringLiteral("p.gif")), 0));
    // The modes end at 2.
    EXPECT_FALSE(s.SaveAsGIF(bild, dir.filePath(QStringLiteral("q.gif")), 3));
}

TEST(SaveAs, JpegQualityAndPngDepths)
{
    Testordner dir;
    const Picture bild(Testbild());
    clsSaveAs s;
    auto Jpeg = [&](int q) {
        const QString p = dir.filePath(QStringLiteral("q%1.jpg").arg(q));
        EXPECT_TRUE(s.SaveAsJPEG(bild, p, q));
        return Bytes(p);
    };
    // Qualities outside 0 to 100 are brought to the nearer end: 150 must give the same bytes as
    // 100, and -5 the same as 0.
    EXPECT_EQ(Jpeg(150), Jpeg(100));
    EXPECT_EQ(Jpeg(-5), Jpeg(0));
    // Shows that the quality has an effect at all; a writer that ignored it would pass the two
    // comparisons above.
    EXPECT_NE(Jpeg(90), Jpeg(100));

    for (int code : {3, 4, 10}) {
        EXPECT_FALSE(s.SaveAsPNG(bild, dir.filePath(QStringLiteral("n%1.png").arg(code)), code));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("n%1.png").arg(code))));
    }
    const QString eins = dir.filePath(QStringLiteral("1.png"));
    ASSERT_TRUE(s.SaveAsPNG(bild, eins, 0));
    // Offset 24 is made up of the 8-byte signature, the length and name of the first chunk (4 + 4)
    // and the width and height (4 + 4).
    EXPECT_EQ(static_cast<unsigned char>(Bytes(eins)[24]), 1); // bit depth in the header
    const QString voll = dir.filePath(QStringLiteral("24.png"));
    ASSERT_TRUE(s.SaveAsPNG(bild, voll, 7));
    EXPECT_EQ(Bänder(voll).bänder, 3);
    EXPECT_EQ(QImage(voll).pixel(40, 5) & 0xFFFFFF, 0x00FF00u);
}

TEST(SaveAs, TiffCompressionsAndDepths)
{
    Testordner dir;
    const Picture bild(Testbild());
    clsSaveAs s;
    // `bits` counts per sample and not per pixel, as tiffinfo does: full colour is 8 bits in 3
    // bands, and depth 5 has a fourth band. The CCITT rows ask for different depths and still
    // expect 1 bit in 1 band.
    struct Fall { int kompression, tiefe; const char* schema; int bits; int bänder; };
    for (const Fall& f : {Fall{4, 4, "CCITT Group 4", 1, 1}, Fall{3, 0, "CCITT Group 3", 1, 1}, Fall{5, 2, "CCITT RLE", 1, 1},
                          Fall{2, 3, "LZW", 8, 1}, Fall{2, 1, "LZW", 4, 1}, Fall{6, 4, "None", 8, 3}, Fall{6, 5, "None", 8, 4},
                          Fall{2, 0, "LZW", 1, 1}}) {
        const QString pfad = dir.filePath(QStringLiteral("t%1_%2.tif").arg(f.kompression).arg(f.tiefe));
        ASSERT_TRUE(s.SaveAsTIFF(bild, pfad, f.kompression, f.tiefe)) << f.schema;
        const QString info = QString::fromUtf8(Peer(QStringLiteral("tiffinfo"), {pfad}).aus);
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: ") + QLatin1String(f.schema))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Bits/Sample: %1").arg(f.bits))) << info.toStdString();
        EXPECT_EQ(Bänder(pfad).bänder, f.bänder) << f.schema;
        const QImage zurück(pfad);
        ASSERT_FALSE(zurück.isNull()) << f.schema;
        // White is the colour to probe here since it survives every depth of the table, 1 bit
        // included.
        EXPECT_EQ(zurück.pixel(40, 30) & 0xFFFFFF, 0xFFFFFFu) << f.schema;
    }
    // Compression 1 and depth 6 are both refused. Both calls aim at the same name, so the one
    // check after them covers the two.
    EXPECT_FALSE(s.SaveAsTIFF(bild, dir.filePath(QStringLiteral("x.tif")), 1, 0));
    EXPECT_FALSE(s.SaveAsTIFF(bild, dir.filePath(QStringLiteral("x.tif")), 2, 6));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.tif"))));
}

TEST(SaveAs, FailureKeepsTheOldFileAndShowsTheGdiBox)
{
    Testordner dir;
    clsSaveAs s;
    // The message list is shared with the tests that ran before; once it is emptied, its last
    // entry must come from the save below.
    Dienst().einträge.clear();
    // The folder "fehlt" does not exist, so the file cannot be created. That is reported as status
    // 7, whose text is the seventh of the table below.
    EXPECT_FALSE(s.SaveAsPNG(Picture(Testbild()), dir.filePath(QStringLiteral("fehlt/x.png")), 7));
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("GDI Error"));
    EXPECT_EQ(Dienst().einträge.back().text, QStringLiteral("Win32 Error. GDI+ Error:7"));
    // The whole status table, and the values just outside it.
    const char* texte[] = {"Generic Error.", "Invalid Parameter.", "Out Of Memory.", "Object Busy.",
                           "Insufficient Buffer.", "Not Implemented.", "Win32 Error.", "Wrong State.", "Aborted.",
                           "File Not Found.", "Value Overflow.", "Access Denied.", "Unknown Image Format.",
                           "FontFamily Not Found.", "FontStyle Not Found.", "Not TrueType Font.",
                           "Unsupported Gdiplus Version.", "Gdiplus Not Initialized.", "Property Not Found.",
                           "Property Not Supported."};
    for (int status = 1; status <= 20; ++status)
        EXPECT_EQ(clsSaveAs::StatusText(status), QLatin1String(texte[status - 1])) << status;
    // 0 means success in GDI+ and has no error text of its own, so it falls to the same answer as
    // numbers beyond the table.
    for (int status : {0, 21, -1})
        EXPECT_EQ(clsSaveAs::StatusText(status), QStringLiteral("Unknown GDI+ Error.")) << status;
}

TEST(SaveAs, EmfRecordsAndLibreOfficeDrawsThem)
{
    Testordner dir;
    const Picture bild(Testbild());
    clsSaveAs s;
    const QString ohne = dir.filePath(QStringLiteral("ohne.emf"));
    ASSERT_TRUE(s.SaveAsEMF(bild, ohne, 3, QString()));
    const QByteArray a = Bytes(ohne);
    EXPECT_EQ(a.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(static_cast<unsigned char>(a[108]), 81); // the stretched bitmap follows the header
    // These four bytes are the record type 70 in little-endian order, the comment record that
    // carries EMF+ data; a plain EMF has none. The length is given because a C string would end at
    // the first zero byte.
    EXPECT_FALSE(a.contains(QByteArray("F\0\0\0", 4)));
    const QString mit = dir.filePath(QStringLiteral("mit.emf"));
    ASSERT_TRUE(s.SaveAsEMF(bild, mit, 3, QStringLiteral("Karte")));
    // The description is stored as UTF-16, low byte first: five letters, ten bytes.
    EXPECT_TRUE(Bytes(mit).contains(QByteArray("K\0a\0r\0t\0e\0", 10)));
    const QString plus = dir.filePath(QStringLiteral("plus.emf"));
    ASSERT_TRUE(s.SaveAsEMF(bild, plus, 5, QStringLiteral("Karte")));
    EXPECT_TRUE(Bytes(plus).contains("EMF+"));
    const QString nurPlus = dir.filePath(QStringLiteral("nurplus.emf"));
    ASSERT_TRUE(s.SaveAsEMF(bild, nurPlus, 4, QString()));
    // The same without its bitmap record: what LibreOffice draws of it comes from the EMF+
    // records alone.
    {
        const QByteArray e = Bytes(nurPlus);
        // Reads four bytes, lowest first. The step over unsigned char matters: a byte of 0x80 or
        // more taken as a signed char would be widened with ones and spoil the upper bits.
        auto U32an = [&](qsizetype i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(e[i]))
                | static_cast<std::uint32_t>(static_cast<unsigned char>(e[i + 1])) << 8
                | static_cast<std::uint32_t>(static_cast<unsigned char>(e[i + 2])) << 16
                | static_cast<std::uint32_t>(static_cast<unsigned char>(e[i + 3])) << 24;
        };
        QByteArray ohneBitmap;
        std::uint32_t records = 0;
        // Every EMF record starts with its type and its size, and the size counts these 8 bytes
        // too, so adding it leads to the next record.
        for (qsizetype pos = 0; pos + 8 <= e.size();) {
            const std::uint32_t typ = U32an(pos), größe = U32an(pos + 4);
            // A size of 0 would keep the loop at the same place for ever.
            ASSERT_GE(größe, 8u);
            if (typ != 81) {
                ohneBitmap += e.mid(pos, größe);
                ++records;
            }
            pos += größe;
        }
        // Makes sure a bitmap record was really taken out; otherwise the picture drawn later would
        // prove nothing about the EMF+ records.
        EXPECT_LT(ohneBitmap.size(), e.size());
        for (int k = 0; k < 4; ++k) {
            // The header states the length of the file at offset 48 and the number of records at
            // 52. Both are written anew, lowest byte first, to match the shortened file.
            ohneBitmap[48 + k] = static_cast<char>(static_cast<std::uint32_t>(ohneBitmap.size()) >> (8 * k));
            ohneBitmap[52 + k] = static_cast<char>(records >> (8 * k));
        }
        // Takes the place of the file written above, so the conversion below sees the shortened
        // one.
        Anlegen(nurPlus, ohneBitmap);
    }
    EXPECT_FALSE(s.SaveAsEMF(bild, dir.filePath(QStringLiteral("x.emf")), 2, QString()));

    // One run of LibreOffice converts the three files.
    const QString aus = dir.filePath(QStringLiteral("png"));
    QDir().mkpath(aus);
    const PeerErgebnis r = LibreOffice(dir.filePath(QStringLiteral("lo")),
                                       {QStringLiteral("--convert-to"), QStringLiteral("png"), QStringLiteral("--outdir"), aus, mit, plus, nurPlus},
                                       240);
    ASSERT_EQ(r.code, 0) << r.fehler.toStdString();
    for (const char* name : {"mit.png", "plus.png", "nurplus.png"}) {
        const QImage png(QDir(aus).filePath(QLatin1String(name)));
        ASSERT_FALSE(png.isNull()) << name << r.aus.toStdString();
        // LibreOffice sets the picture on a page: find it by its coloured pixels.
        QRect kasten;
        // The white quarter is skipped like the page, yet the box spans the whole picture: red and
        // green reach the top and both sides, and the black band reaches the bottom over the full
        // width.
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                if (qAlpha(png.pixel(x, y)) > 0 && (png.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    kasten |= QRect(x, y, 1, 1);
        ASSERT_FALSE(kasten.isEmpty()) << name;
        EXPECT_NEAR(double(kasten.width()) / kasten.height(), 64.0 / 48, 0.1) << name;
        // Takes fractions of the box, so the scale LibreOffice chose does not matter. In source
        // pixels 0.25 is column 16, 0.7 is row 33, in the blue above the band, and 0.98 is row 47,
        // inside the band.
        auto Bei = [&](double fx, double fy) {
            return png.pixel(kasten.x() + int(fx * kasten.width()), kasten.y() + int(fy * kasten.height())) & 0xFFFFFF;
        };
        EXPECT_EQ(Bei(0.25, 0.25), 0xFF0000u) << name;
        EXPECT_EQ(Bei(0.75, 0.25), 0x00FF00u) << name;
        EXPECT_EQ(Bei(0.25, 0.7), 0x0000FFu) << name;
        EXPECT_EQ(Bei(0.5, 0.98), 0x000000u) << name;
    }
    if (HasFailure()) { // kept for a look
        dir.setAutoRemove(false);
        std::cerr << "files kept in " << dir.path().toStdString() << "\n";
    }
}

// In a folder every user may write into, a co-user plants a link at the name a picture, a
// PDF or a JPEG with comments is saved under. Every writer replaces the link itself: the file
// it leads to keeps its bytes. Saved again over the file of a colleague's mode (0664), the
// file keeps that mode.
TEST(SaveAs, ALinkAtTheTargetIsReplacedAndTheModeKept)
{
    Testordner dir;
    const QString geteilt = dir.filePath(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    // Qt writes permissions as hexadecimal digits for owner, user, group and others; 0x7777 gives
    // each of them read, write and search, the Unix mode 0777.
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString draußen = dir.filePath(QStringLiteral("draussen"));
    Anlegen(draußen, "fremd");
    const Picture bild(Testbild());
    clsSaveAs s;
    const QString jpegQuelle = dir.filePath(QStringLiteral("quelle.jpg"));
    ASSERT_TRUE(s.SaveAsJPEG(bild, jpegQuelle, 80));
    // The lambdas refer to the test's own picture, saver and source file and are called while
    // these live. The PDF and JPEG entries make a new object for each call, so the second save
    // starts afresh.
    const std::pair<const char*, std::function<bool(const QString&)>> schreiber[] = {
        {"b.bmp", [&](const QString& p) { return s.SaveAsBMP(bild, p, 7); }},
        {"b.png", [&](const QString& p) { return s.SaveAsPNG(bild, p, 7); }},
        {"b.gif", [&](const QString& p) { return s.SaveAsGIF(bild, p, 1); }},
        {"b.jpg", [&](const QString& p) { return s.SaveAsJPEG(bild, p, 80); }},
        {"b.tif", [&](const QString& p) { return s.SaveAsTIFF(bild, p, 2, 4); }},
        {"b.emf", [&](const QString& p) { return s.SaveAsEMF(bild, p, 3, QString()); }},
        {"b.pdf",
         [](const QString& p) {
             clsPDF pdf;
             pdf.PrintLine(QStringLiteral("Karte"));
             return pdf.SavePDF(p);
         }},
        {"k.jpg",
         [&](const QString& p) {
             clsJPEGasm j;
             // A source that cannot be read ends the call before anything is written.
             return j.ReadInJPEGfile(jpegQuelle) && j.WriteOutJPEGfile(p);
         }},
    };
    for (const auto& [name, schreiben] : schreiber) {
        SCOPED_TRACE(name);
        const QString ziel = geteilt + QLatin1Char('/') + QLatin1String(name);
        // The link is placed at the target first, so this first save meets a link, and the second
        // one, further down, meets the regular file that replaced it.
        ASSERT_TRUE(QFile::link(draußen, ziel));
        ASSERT_TRUE(schreiben(ziel));
        EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
        EXPECT_TRUE(QFileInfo(ziel).isFile() && !QFileInfo(ziel).isSymLink());
        // More than 20 bytes rules out an empty file and one that holds just the five bytes of
        // "fremd".
        EXPECT_GT(QFileInfo(ziel).size(), 20);
        // 0664 differs from the 0644 a new file gets under the common umask of 022, so a mode that
        // was not carried over shows.
        ASSERT_EQ(chmod(QFile::encodeName(ziel).constData(), 0664), 0);
        ASSERT_TRUE(schreiben(ziel));
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(ziel).constData(), &st), 0);
        // The mask removes the file type and leaves the permission bits with setuid, setgid and
        // sticky, which must be unset.
        EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
    }
    // One file for each of the eight writers: a temporary file left behind, hidden ones included,
    // would raise the number.
    EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 8);
}

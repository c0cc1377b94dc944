/*
 * Supplies fixed colour tables and reduces 32-bit images to them. AufPaletteAbbilden asks Nächster
 * for the closest entry of each pixel and stores its index, so the order of a palette's entries is
 * part of the result.
 */
#include "imaging/bild/palette.h"
#include <vector>

QList<QRgb> PaletteSchwarzWeiß() { return {qRgb(0, 0, 0), qRgb(255, 255, 255)}; }

QList<QRgb> PaletteVGA16()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QList<QRgb> PaletteWürfel256()
{
    QList<QRgb> p;
    p.reserve(256);
    // Six steps of 51 run from 0 to 255 and give 216 entries; a cube colour sits at index 36r + 6g
    // + b.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.append(qRgb(r * 51, g * 51, b * 51));
    // The 40 greys run from 6 (255 / 41) to 248 (10200 / 41). Black and white are left out because
    // the cube has them.
    for (int i = 1; i <= 40; ++i) {
        const int v = i * 255 / 41;
        p.append(qRgb(v, v, v));
    }
    return p;
}

QList<QRgb> PaletteFürBits(int bits)
{
    switch (bits) {
    case 1: return PaletteSchwarzWeiß();
    case 4: return PaletteVGA16();
    case 8: return PaletteWürfel256();
    default: return {};
    }
}

namespace {
int Nächster(QRgb farbe, const QList<QRgb>& palette)
{
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is accepted
    // at once. An empty palette answers 0.
    int abstand = 1 << 30;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(farbe) - qRed(palette[i]);
        const int dg = qGreen(farbe) - qGreen(palette[i]);
        const int db = qBlue(farbe) - qBlue(palette[i]);
        const int d = dr * dr + dg * dg + db * db;
        // A tie keeps the earlier entry: (64, 0, 0) lies 4096 from both black and (128, 0, 0) in
        // the VGA palette and becomes black.
        if (d < abstand) {
            abstand = d;
            best = i;
        }
    }
    return best;
}
}

QImage AufPaletteAbbilden(const QImage& rgb32, const QList<QRgb>& palette)
{
    QImage aus(rgb32.size(), QImage::Format_Indexed8);
    aus.setColorTable(palette);
    // Large pictures repeat their colours: each colour is searched once.
    const bool merken = static_cast<qint64>(rgb32.width()) * rgb32.height() > 65536;
    // One slot per 24-bit colour, about 32 MB, with -1 for "not searched yet". An image of 256 x
    // 256 pixels or fewer does without it.
    std::vector<std::int16_t> gemerkt(merken ? (1u << 24) : 0, -1);
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* ein = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        uchar* z = aus.scanLine(y);
        for (int x = 0; x < rgb32.width(); ++x) {
            // Without the top byte the colour fits the table as an index.
            const QRgb f = ein[x] & 0xFFFFFF;
            if (merken) {
                std::int16_t& m = gemerkt[f];
                if (m < 0)
                    m = static_cast<std::int16_t>(Nächster(f, palette));
                z[x] = static_cast<uchar>(m);
            } else {
                z[x] = static_cast<uchar>(Nächster(f, palette));
            }
        }
    }
    return aus;
}

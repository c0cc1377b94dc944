/*
 * Converts pictures to other colour depths and examines their colours. Conversions start from the
 * RGB32 form of the picture and map it to a palette or a direct pixel format. Colour counting
 * builds on BitmapPixelLesen, whereas BildFarbePrüfen reads the canvas of a box through Point.
 */
#include "imaging/farbe/bitmap.h"
#include <new>
#include "common/meldung.h"
#include "imaging/bild/palette.h"
#include "imaging/bild/picturebox.h"

Picture ConvertBitmapAllRes(const Picture& bild, int modus)
{
    try {
        if (bild.Leer())
            return {};
        const QImage rgb = bild.AlsRGB32();
        switch (modus) {
        case 0: {
            const QImage index = AufPaletteAbbilden(rgb, PaletteSchwarzWeiß());
            // The pixels are pure black or white already, so a plain threshold moves them into one
            // bit each without scattering dots.
            QImage mono = index.convertToFormat(QImage::Format_Mono, PaletteSchwarzWeiß(), Qt::ThresholdDither);
            mono.setColorTable(PaletteSchwarzWeiß());
            return Picture(mono);
        }
        case 1:
        // The image keeps one byte per pixel but uses just the indices 0 to 15.
        case 2: return Picture(AufPaletteAbbilden(rgb, PaletteVGA16()));
        case 3:
        case 4: return Picture(AufPaletteAbbilden(rgb, PaletteWürfel256()));
        case 5: return Picture(rgb.convertToFormat(QImage::Format_RGB555));
        case 6: return Picture(rgb.convertToFormat(QImage::Format_RGB888));
        case 7: return Picture(rgb);
        default: return {};
        }
    } catch (const std::exception& e) {
        const QString t = QString::fromLocal8Bit(e.what());
        Meldung(QStringLiteral("Error: ") + t + QStringLiteral(". ") + t, QStringLiteral("ConvertBitmapAllRes"));
        return {};
    }
}

bool BildFarbePrüfen(PictureBox& box, std::uint32_t farbe, bool nurEinPunkt)
{
    box.AutoRedraw = true;
    const int alt = box.ScaleMode;
    // In mode 3 ScaleWidth and ScaleHeight answer in pixels, the unit Point expects.
    box.ScaleMode = 3;
    const int w = static_cast<int>(box.ScaleWidth()), h = static_cast<int>(box.ScaleHeight());
    bool ergebnis = true;
    const std::int64_t gesucht = farbe & 0xFFFFFF;
    if (nurEinPunkt) {
        // Point answers -1 outside the canvas, and the masked colour is never negative, so a box
        // smaller than 2 x 2 pixels gives false.
        ergebnis = box.Point(1, 1) == gesucht;
    } else {
        // The first mismatch ends both loops. A box without pixels has none and gives true.
        for (int y = 0; y < h && ergebnis; ++y)
            for (int x = 0; x < w; ++x)
                if (box.Point(x, y) != gesucht) {
                    ergebnis = false;
                    break;
                }
    }
    box.ScaleMode = alt;
    return ergebnis;
}

std::int64_t BitmapPixelLesen(const Picture& bild, std::vector<std::uint32_t>& pixel)
{
    try {
        if (bild.Leer())
            return -1;
        // A picture with alpha keeps it in the top byte, with its colours not laid over black.
        const QImage b = bild.Bild().hasAlphaChannel() ? bild.Bild().convertToFormat(QImage::Format_ARGB32)
                                                       : bild.AlsRGB32();
        const int w = b.width(), h = b.height();
        pixel.assign(static_cast<std::size_t>(w) * h, 0);
        // The last image row goes to the front of the array: for 3 x 2 pixels, row 1 fills indices
        // 0 to 2 and row 0 fills 3 to 5, and the answer is 5.
        for (int y = h - 1, i = 0; y >= 0; --y, ++i) {
            const auto* z = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            std::copy(z, z + w, pixel.begin() + static_cast<std::ptrdiff_t>(i) * w);
        }
        return static_cast<std::int64_t>(pixel.size()) - 1;
    } catch (const std::bad_alloc&) {
        pixel.clear();
        return -4;
    } catch (const std::exception&) {
        pixel.clear();
        return -4;
    }
}

std::int64_t AnzahlFarben(const Picture& bild)
{
    std::vector<std::uint32_t> pixel;
    const std::int64_t letzter = BitmapPixelLesen(bild, pixel);
    // A single pixel (highest index 0) is one colour, not a failure.
    if (letzter < 0) {
        Meldung(QStringLiteral("Cannot read data!"));
        return 0;
    }
    // One flag byte per 24-bit colour, about 16 MB whatever the picture's size. Pixels that differ
    // in the top byte alone share a flag and count once.
    std::vector<std::uint8_t> gesehen((1u << 24) + 1, 0);
    std::int64_t anzahl = 0;
    for (std::uint32_t p : pixel) {
        std::uint8_t& f = gesehen[p & 0xFFFFFF];
        if (!f) {
            f = 1;
            ++anzahl;
        }
    }
    return anzahl;
}

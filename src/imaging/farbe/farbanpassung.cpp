/*
 * Changes pixel colours: tone and saturation adjustment, exact colour replacement, blending and
 * copying with a transparent colour. BildAnpassen feeds a box's picture through FarbeAnpassen and
 * puts the result back, whereas AlphaBlendPicture writes straight to the target canvas. Box
 * colours hold red in the lowest byte and image pixels hold blue there, so colours are swapped
 * before they are compared with pixels.
 */
#include "imaging/farbe/farbanpassung.h"
#include <cmath>
#include <new>
#include "imaging/bild/picturebox.h"

std::uint16_t WertImBereich(std::int32_t wert, std::int32_t minimum, std::int32_t vorgabe, std::int32_t maximum)
{
    // A value out of range becomes the default, not the nearest limit: a contrast of 120 counts as
    // 0. Negative results wrap in the unsigned type (-50 becomes 65486), so callers with signed
    // ranges cast back to 16 bits signed.
    return static_cast<std::uint16_t>(wert >= minimum && wert <= maximum ? wert : vorgabe);
}

namespace {
inline int Begrenzt(double v)
{
    // Rounds halves away from zero and then clips, so the result can serve as an index into the
    // 256-entry tables.
    const long r = std::lround(v);
    return r < 0 ? 0 : r > 255 ? 255 : static_cast<int>(r);
}
}

std::optional<Picture> FarbeAnpassen(const Picture& bild, std::int32_t /*flags*/, std::int32_t /*lichtquelle*/,
                                     std::int32_t gammaRot, std::int32_t gammaGrün, std::int32_t gammaBlau,
                                     std::int16_t referenzSchwarz, std::int16_t referenzWeiß, std::int16_t kontrast,
                                     std::int16_t helligkeit, std::int16_t farbigkeit, std::int16_t tönung)
{
    if (bild.Leer())
        return std::nullopt;
    // A gamma of 0 lies outside the range and so selects the neutral 10000; BildAnpassen relies on
    // this.
    const int gamma[3] = {WertImBereich(gammaRot, 2500, 10000, 65000), WertImBereich(gammaGrün, 2500, 10000, 65000),
                          WertImBereich(gammaBlau, 2500, 10000, 65000)};
    const int schwarz = WertImBereich(referenzSchwarz, 0, 0, 4000);
    const int weiß = WertImBereich(referenzWeiß, 6000, 10000, 10000);
    const int k = static_cast<std::int16_t>(WertImBereich(kontrast, -100, 0, 100));
    const int h = static_cast<std::int16_t>(WertImBereich(helligkeit, -100, 0, 100));
    const int f = static_cast<std::int16_t>(WertImBereich(farbigkeit, -100, 0, 100));
    const int t = static_cast<std::int16_t>(WertImBereich(tönung, -100, 0, 100));

    // One table per component for the steps before the colour step.
    int vor[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            // Gamma 10000 gives the exponent 1 and changes nothing; 20000 gives a square root and
            // lifts 64 to 128.
            double w = 255.0 * std::pow(v / 255.0, 10000.0 / gamma[c]);
            // Stretches the range so that the black reference lands on 0 and the white one on 255.
            // Black is at most 4000 and white at least 6000, so the divisor cannot reach zero.
            w = (w - 255.0 * schwarz / 10000.0) * 10000.0 / (weiß - schwarz);
            vor[c][v] = Begrenzt(w);
        }
    int nach[256];
    // Contrast spreads values around 128, then brightness shifts them. With contrast 50 and
    // brightness 10, 168 becomes 188 and then 214. The inner clipping comes first, so brightness
    // starts from a value within 0 to 255.
    for (int v = 0; v < 256; ++v)
        nach[v] = Begrenzt(Begrenzt(128.0 + (v - 128.0) * (100 + k) / 100.0) + h * 255.0 / 100.0);

    QImage aus;
    try {
        aus = bild.AlsRGB32();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (aus.isNull())
        return std::nullopt;
    for (int y = 0; y < aus.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(aus.scanLine(y));
        for (int x = 0; x < aus.width(); ++x) {
            const int r0 = vor[0][qRed(p[x])], g0 = vor[1][qGreen(p[x])], b0 = vor[2][qBlue(p[x])];
            // The weights add up to 255, so equal components keep their value as grey.
            const double grau = (77 * r0 + 150 * g0 + 28 * b0) / 255.0;
            const double s = (100 + f) / 100.0;
            // Saturation scales the distance from grey by 0 to 2. Tint pushes red and green in
            // opposite directions, by 127.5 at most, and leaves blue alone.
            int r = Begrenzt(grau + (r0 - grau) * s + t * 255.0 / 200.0);
            int g = Begrenzt(grau + (g0 - grau) * s - t * 255.0 / 200.0);
            int b = Begrenzt(grau + (b0 - grau) * s);
            if (f == -100 && t == 0)
                r = g = b = Begrenzt(grau);
            p[x] = qRgb(nach[r], nach[g], nach[b]);
        }
    }
    return Picture(aus);
}

// Works on the box's picture, not on things drawn over it, and stores the result there, so
// repeated calls build on each other. The answer is the canvas, cut to the box's size.
Picture BildAnpassen(PictureBox& box, std::int16_t kontrast, std::int16_t helligkeit, bool grau)
{
    const std::int16_t farbigkeit = grau ? -100 : 0;
    // Just the lower end is limited here; a value above 100 reaches FarbeAnpassen and counts as 0
    // there.
    if (kontrast < -90)
        kontrast = -90;
    if (helligkeit < -90)
        helligkeit = -90;
    const auto neu = FarbeAnpassen(box.picture(), 0, 0, 0, 0, 0, 0, 0, kontrast, helligkeit, farbigkeit, 0);
    // Without a picture there is no result, and the box stays untouched.
    if (neu)
        box.setPicture(*neu);
    return box.Image();
}

std::uint32_t ColorProcess::SwapRedBlue(std::uint32_t farbe)
{
    // 0x112233 becomes 0x332211. The top byte has to be zero, as the division would bring it down
    // into the green byte.
    return (farbe & 255) * 65536 + (farbe & 65280) + farbe / 65536;
}

Picture ColorProcess::ReplaceColor(const Picture& bild, std::uint32_t alt, std::uint32_t neu)
{
    // Device-independent pixels hold blue lowest: compare in that order.
    const std::uint32_t a = SwapRedBlue(alt) & 0xFFFFFF;
    const std::uint32_t n = SwapRedBlue(neu) & 0xFFFFFF;
    if (bild.Leer()) {
        const std::uint32_t letzter = 6; // an invalid handle
        // The error number sits in the low 15 bits of the code, here giving 0x80048006.
        throw ColorProcessFehler(0x80048000u | (letzter & 0x7FFF), QStringLiteral("GetDIBits() error %1").arg(letzter));
    }
    QImage aus;
    try {
        aus = bild.AlsRGB32();
    } catch (const std::bad_alloc&) {
        aus = QImage();
    }
    if (aus.isNull()) {
        const std::uint32_t letzter = 8; // not enough memory
        throw ColorProcessFehler(0x80048000u | (letzter & 0x7FFF), QStringLiteral("CreateDIBSection() error %1").arg(letzter));
    }
    // Needs an exact match, without tolerance. Transparent pixels were laid over black before, so
    // fully transparent ones match when black is replaced.
    for (int y = 0; y < aus.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(aus.scanLine(y));
        for (int x = 0; x < aus.width(); ++x)
            if ((p[x] & 0xFFFFFF) == a)
                p[x] = 0xFF000000u | n;
    }
    return Picture(aus);
}

ColorProcess& FarbProzess()
{
    // Created on the first call and shared by all callers from then on.
    static ColorProcess instanz;
    return instanz;
}

std::uint32_t BlendFunktion(float prozent)
{
    const double p = prozent > 0 ? std::min(static_cast<double>(prozent), 100.0) : 0.0;   // NaN too: 0
    // Halves go to the even number in the default rounding mode: 50 percent is 127.5 and becomes
    // 128.
    const auto alpha = static_cast<std::uint32_t>(std::nearbyint(p / 100.0 * 255.0));
    // The alpha value belongs in the third byte; AlphaBlendPicture shifts it back down.
    return alpha * 65536;
}

void AlphaBlendPicture(PictureBox& ziel, PictureBox& quelle, float prozent, std::int32_t& x, std::int32_t& y,
                       std::int32_t& breite, std::int32_t& höhe, std::int32_t& qx, std::int32_t& qy,
                       std::int32_t& qBreite, std::int32_t& qHöhe)
{
    // A size of 0 stands for the source's full extent, for the destination as well. The values go
    // back to the caller through the references.
    if (qBreite == 0)
        qBreite = static_cast<std::int32_t>(std::lround(quelle.ScaleWidth()));
    if (qHöhe == 0)
        qHöhe = static_cast<std::int32_t>(std::lround(quelle.ScaleHeight()));
    if (breite == 0)
        breite = static_cast<std::int32_t>(std::lround(quelle.ScaleWidth()));
    if (höhe == 0)
        höhe = static_cast<std::int32_t>(std::lround(quelle.ScaleHeight()));
    const int alpha = static_cast<int>(BlendFunktion(prozent) >> 16);
    QImage& z = ziel.Leinwand();
    const QImage& q = quelle.Leinwand();
    if (breite <= 0 || höhe <= 0 || qBreite <= 0 || qHöhe <= 0)
        return;
    // Each destination pixel takes the source pixel its box position falls on.
    for (int j = 0; j < höhe; ++j) {
        const int zy = y + j;
        // Multiplied before dividing, in 64 bits, so large sizes do not overflow. Stretching 10
        // rows to 20 takes row 2 for j = 5.
        const int sy = qy + static_cast<int>(static_cast<std::int64_t>(j) * qHöhe / höhe);
        // Rows outside either canvas are skipped, so positions may be negative or reach past the
        // edge.
        if (zy < 0 || zy >= z.height() || sy < 0 || sy >= q.height())
            continue;
        auto* zp = reinterpret_cast<QRgb*>(z.scanLine(zy));
        const auto* sp = reinterpret_cast<const QRgb*>(q.constScanLine(sy));
        for (int i = 0; i < breite; ++i) {
            const int zx = x + i;
            const int sx = qx + static_cast<int>(static_cast<std::int64_t>(i) * qBreite / breite);
            if (zx < 0 || zx >= z.width() || sx < 0 || sx >= q.width())
                continue;
            const QRgb s = sp[sx], d = zp[zx];
            // Adding 127 rounds to the nearest value. Alpha 255 gives the source exactly and alpha
            // 0 the destination; 200 over 100 at alpha 128 gives 150.
            auto Mischen = [alpha](int sv, int dv) { return (sv * alpha + dv * (255 - alpha) + 127) / 255; };
            zp[zx] = qRgb(Mischen(qRed(s), qRed(d)), Mischen(qGreen(s), qGreen(d)), Mischen(qBlue(s), qBlue(d)));
        }
    }
}

void TransparentBlitMaske(QImage& ziel, const QImage& hintergrund, const QImage& quelle, const QRect& rechteck,
                          int x, int y, std::uint32_t& transparent)
{
    // The rectangle as (left, top, right, bottom): right and bottom lie outside it.
    const int w = rechteck.right() - rechteck.left();
    // A QRect built from the points (0, 0) and (10, 10) gives 10 here, although its own height()
    // answers 11.
    const int h = rechteck.bottom() - rechteck.top();
    // The transparent colour has red lowest and is turned into pixel order, without alpha, to
    // match the comparison below.
    const QRgb schlüssel = PictureBox::AlsQRgb(transparent & 0xFFFFFF) & 0xFFFFFF;
    const QImage q = quelle.convertToFormat(QImage::Format_RGB32);
    const QImage hg = hintergrund.convertToFormat(QImage::Format_RGB32);
    // setPixel takes a colour in these formats but an index in a palette image. The conversion
    // changes the caller's image.
    if (ziel.format() != QImage::Format_RGB32 && ziel.format() != QImage::Format_ARGB32)
        ziel = ziel.convertToFormat(QImage::Format_RGB32);
    // The result is made whole first, as the background stood before the copy.
    QImage ergebnis(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = rechteck.left() + i, sy = rechteck.top() + j;
            const int bx = x + i, by = y + j;
            // Positions outside the source count as black, so with a black key the background
            // shows there.
            const QRgb s = q.rect().contains(sx, sy) ? q.pixel(sx, sy) : qRgb(0, 0, 0);
            const QRgb b = hg.rect().contains(bx, by) ? hg.pixel(bx, by) : qRgb(0, 0, 0);
            ergebnis.setPixel(i, j, (s & 0xFFFFFF) == schlüssel ? b : s);
        }
    // Copies the finished block and leaves out what falls outside the target.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (ziel.rect().contains(x + i, y + j))
                ziel.setPixel(x + i, y + j, ergebnis.pixel(i, j));
}

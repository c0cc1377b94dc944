#include "imaging/bild/picture.h"

namespace {
std::int64_t PixelNachHimetric(int pixel)
{
    // 2540 hundredths of a millimetre per inch, 96 pixels per inch, rounded like MulDiv.
    const std::int64_t z = static_cast<std::int64_t>(pixel) * 2540;
    return z >= 0 ? (z + 48) / 96 : -((-z + 48) / 96);
}
}

Picture::Picture(QImage bild) : bild(std::move(bild)) {}

std::int64_t Picture::BreiteHimetric() const { return PixelNachHimetric(BreitePixel()); }
std::int64_t Picture::HöheHimetric() const { return PixelNachHimetric(HöhePixel()); }

QImage Picture::AlsRGB32() const
{
    if (bild.isNull())
        return {};
    if (!bild.hasAlphaChannel())
        return bild.format() == QImage::Format_RGB32 ? bild : bild.convertToFormat(QImage::Format_RGB32);
    // Premultiplied pixels are the colour laid over black; dropping alpha then keeps them.
    QImage p = bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return QImage(p.constBits(), p.width(), p.height(), p.bytesPerLine(), QImage::Format_RGB32).copy();
}

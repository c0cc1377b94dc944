#pragma once
// A picture as the imaging layer hands it around: a value type over QImage that stands for
// the system's picture objects. Pictures made here are of type bitmap; an empty picture
// has no image (type none).
#include <QImage>
#include <cstdint>

class Picture
{
public:
    enum class Typ { Keiner = 0, Bitmap = 1 };

    Picture() = default;
    explicit Picture(QImage bild);

    Typ Art() const { return bild.isNull() ? Typ::Keiner : Typ::Bitmap; }
    bool Leer() const { return bild.isNull(); }
    const QImage& Bild() const { return bild; }
    QImage& Bild() { return bild; }
    int BreitePixel() const { return bild.isNull() ? 0 : bild.width(); }
    int HöhePixel() const { return bild.isNull() ? 0 : bild.height(); }

    // Extent in hundredths of a millimetre, as a picture object reports it: the pixels taken
    // at 96 dots per inch, rounded to the nearest unit.
    std::int64_t BreiteHimetric() const;
    std::int64_t HöheHimetric() const;

    // The pixels as 8-bit red, green and blue: a transparent pixel comes out black (the
    // colour is laid over black by its alpha).
    QImage AlsRGB32() const;

private:
    QImage bild;
};

#pragma once
// A small test picture whose neighbouring pixels all differ: 7 x 5 pixels, odd in both
// directions so that every row of a 1, 4, 8 or 24-bit bitmap is padded; pixel (x, y) takes
// colour (x + 3y) mod 8 of the eight pure colours, so a shift by one pixel or a swap of width
// and height shows. The odd entries are the bright ones: made 1 bit, the picture becomes a
// checkerboard with white at (1, 0).
#include <QImage>

inline const QRgb Rein[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFFFF00};
inline int Muster(int x, int y) { return (x + 3 * y) % 8; }

inline QImage Musterbild()
{
    QImage b(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            b.setPixel(x, y, 0xFF000000u | Rein[Muster(x, y)]);
    return b;
}

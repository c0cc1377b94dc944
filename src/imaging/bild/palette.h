#pragma once
// The fixed palettes of the 1, 4 and 8-bit conversions and the mapping of colours onto
// them by the nearest colour.
#include <QImage>
#include <QList>

// Black and white.
QList<QRgb> PaletteSchwarzWeiß();
// The 16 colours of the VGA palette.
QList<QRgb> PaletteVGA16();
// A 6 x 6 x 6 colour cube with 40 further greys: 256 entries.
QList<QRgb> PaletteWürfel256();
// The palette of a bit count 1, 4 or 8; empty for any other.
QList<QRgb> PaletteFürBits(int bits);

// The picture as indices into the palette (an 8-bit indexed image), each pixel the
// palette entry nearest to its colour (squared distance in red, green and blue).
QImage AufPaletteAbbilden(const QImage& rgb32, const QList<QRgb>& palette);

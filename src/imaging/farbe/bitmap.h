#pragma once
// Bitmap conversion to another colour depth and colour tests of pictures.
#include <cstdint>
#include <vector>
#include "imaging/bild/picture.h"

class PictureBox;

// A copy in another depth: mode 0 1 bit (black and white), 1 and 2 4 bits (16 VGA colours),
// 3 and 4 8 bits (colour cube with greys), 5 16 bits, 6 24 bits, 7 32 bits; each pixel the
// nearest palette colour. The empty picture for another mode or an empty picture.
Picture ConvertBitmapAllRes(const Picture& bild, int modus);

// True when the box shows only the colour: every pixel, or with `nurEinPunkt` the point
// (1, 1). The box's AutoRedraw becomes true; its ScaleMode stays as it was.
bool BildFarbePrüfen(PictureBox& box, std::uint32_t farbe, bool nurEinPunkt);

// The pixels as 32-bit values (blue lowest, the top byte as the picture holds it), rows
// bottom-up; the highest index, or -1 for an empty picture, -4 for an unexpected failure.
std::int64_t BitmapPixelLesen(const Picture& bild, std::vector<std::uint32_t>& pixel);

// The number of distinct colours (the low 24 bits of each pixel); 0 with the message
// "Cannot read data!" when the pixels cannot be read.
std::int64_t AnzahlFarben(const Picture& bild);

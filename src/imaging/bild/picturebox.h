#pragma once
// A picture box as the imaging operations and later the map canvas use it: a persistent
// canvas (the box's Image) over a background colour and an optional Picture, with an outer
// size in twips and a scale mode for its inner size. At 96 dots per inch one pixel is
// 15 twips. Colours are 32-bit values with red in the lowest byte.
#include <QImage>
#include <cstdint>
#include "imaging/bild/picture.h"

class PictureBox
{
public:
    // The system's window background colour, as a box's BackColor may name it.
    static constexpr std::uint32_t FensterHintergrund = 0x80000005u;
    static constexpr int TwipsJePixel = 15;

    PictureBox(int breitePixel = 0, int höhePixel = 0);

    bool AutoRedraw = false;
    bool Visible = true;
    std::uint32_t BackColor = FensterHintergrund;
    int ScaleMode = 1; // 1 twips, 3 pixels

    // Outer size in twips; the canvas follows it.
    int Width() const { return breite * TwipsJePixel; }
    int Height() const { return höhe * TwipsJePixel; }
    void setWidth(int twips);
    void setHeight(int twips);
    // Inner size in the scale mode's unit.
    double ScaleWidth() const { return ScaleMode == 3 ? breite : breite * TwipsJePixel; }
    double ScaleHeight() const { return ScaleMode == 3 ? höhe : höhe * TwipsJePixel; }
    // Pixels in twips (the scale conversions of the box).
    double ScaleX(double pixel) const { return pixel * TwipsJePixel; }
    double ScaleY(double pixel) const { return pixel * TwipsJePixel; }

    const Picture& picture() const { return bild; }
    // Sets the background picture and redraws the canvas with it.
    void setPicture(const Picture& p);
    // The canvas as a picture.
    Picture Image() const { return Picture(leinwand); }
    // The canvas to draw on (the box's device context).
    QImage& Leinwand() { return leinwand; }
    // Clears the canvas to the background colour and the picture.
    void Cls();
    // The colour at a pixel of the canvas (red in the lowest byte); -1 outside.
    std::int64_t Point(int x, int y) const;

    // A colour value of a box in Qt's form: the window background is white.
    static QRgb AlsQRgb(std::uint32_t farbe);
    static std::uint32_t AusQRgb(QRgb farbe);

private:
    void Neuzeichnen();
    int breite = 0, höhe = 0;
    Picture bild;
    QImage leinwand;
};

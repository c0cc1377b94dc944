/*
 * Keeps a pixel canvas in step with the box's size, background and picture. Changes of size go
 * through Neuzeichnen, which saves the old drawing around a Cls, while setPicture calls Cls
 * directly and so discards it.
 */
#include "imaging/bild/picturebox.h"
#include <QPainter>

PictureBox::PictureBox(int breitePixel, int höhePixel) : breite(breitePixel), höhe(höhePixel) { Neuzeichnen(); }

QRgb PictureBox::AlsQRgb(std::uint32_t farbe)
{
    // Tested before the bytes are split, since 0x80000005 would otherwise read as a red of 5.
    if (farbe == FensterHintergrund)
        return qRgb(255, 255, 255);
    return qRgb(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF);
}

std::uint32_t PictureBox::AusQRgb(QRgb farbe)
{
    return static_cast<std::uint32_t>(qRed(farbe)) | (static_cast<std::uint32_t>(qGreen(farbe)) << 8)
        | (static_cast<std::uint32_t>(qBlue(farbe)) << 16);
}

void PictureBox::setWidth(int twips)
{
    // Whole pixels, rounded down: 1499 twips give 99. Negative sizes become 0.
    breite = std::max(0, twips / TwipsJePixel);
    Neuzeichnen();
}

void PictureBox::setHeight(int twips)
{
    höhe = std::max(0, twips / TwipsJePixel);
    Neuzeichnen();
}

void PictureBox::setPicture(const Picture& p)
{
    bild = p;
    Cls();
}

void PictureBox::Cls()
{
    leinwand = QImage(breite, höhe, QImage::Format_RGB32);
    leinwand.fill(AlsQRgb(BackColor));
    if (!bild.Leer() && breite > 0 && höhe > 0) {
        QPainter p(&leinwand);
        // Drawn unscaled from the top left corner; what exceeds the canvas is cut off.
        p.drawImage(0, 0, bild.AlsRGB32());
    }
}

void PictureBox::Neuzeichnen()
{
    // A new size keeps what was drawn, as far as it reaches.
    QImage alt = leinwand;
    // Replaces the canvas, which is why the old one is held in `alt` first.
    Cls();
    if (!alt.isNull() && breite > 0 && höhe > 0) {
        QPainter p(&leinwand);
        p.drawImage(0, 0, alt);
    }
}

std::int64_t PictureBox::Point(int x, int y) const
{
    if (x < 0 || y < 0 || x >= leinwand.width() || y >= leinwand.height())
        return -1;
    return AusQRgb(leinwand.pixel(x, y));
}

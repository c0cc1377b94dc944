#pragma once
// Colour adjustment, exact colour replacement, constant-alpha blending and transparent
// copies of pictures. Colours are 32-bit values with red in the lowest byte.
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include "imaging/bild/picture.h"

class PictureBox;

// `wert` when minimum <= wert <= maximum, else `vorgabe`; as a 16-bit value.
std::uint16_t WertImBereich(std::int32_t wert, std::int32_t minimum, std::int32_t vorgabe, std::int32_t maximum);

// A new picture with brightness, contrast and colourfulness adjusted; nothing for an empty
// picture. Every value outside its range (gammas 2500 to 65000, reference black 0 to 4000,
// reference white 6000 to 10000, the others -100 to 100) is left at its neutral setting.
// Per pixel and component v (0 to 255), in this order:
//   gamma:       v = 255 * (v / 255) ^ (10000 / gamma)           (gamma 10000 is neutral)
//   references:  v = (v - 255 * black / 10000) * 10000 / (white - black), black 0 and
//                white 10000 neutral
//   colour:      v = y + (v - y) * (100 + colourfulness) / 100, y the pixel's grey
//                (77 R + 150 G + 28 B) / 255, so -100 gives R = G = B
//   tint:        red + tint * 255 / 200, green - tint * 255 / 200
//   contrast:    v = 128 + (v - 128) * (100 + contrast) / 100
//   brightness:  v = v + brightness * 255 / 100
// each step rounded and kept in 0 to 255. All at 0 (and the neutral references) leave the
// picture as it is; brightness raises every component monotonically.
std::optional<Picture> FarbeAnpassen(const Picture& bild, std::int32_t flags, std::int32_t lichtquelle,
                                     std::int32_t gammaRot, std::int32_t gammaGrün, std::int32_t gammaBlau,
                                     std::int16_t referenzSchwarz, std::int16_t referenzWeiß, std::int16_t kontrast,
                                     std::int16_t helligkeit, std::int16_t farbigkeit, std::int16_t tönung);

// Adjusts the box's picture (contrast and brightness below -90 become -90; grey drops the
// colour) and returns the box's Image. When the adjustment fails the box keeps its picture.
Picture BildAnpassen(PictureBox& box, std::int16_t kontrast, std::int16_t helligkeit, bool grau);

// An error of ColorProcess: its number and description, from the source "ColorProcess".
struct ColorProcessFehler : std::runtime_error
{
    ColorProcessFehler(std::uint32_t nummer, const QString& beschreibung)
        : std::runtime_error(beschreibung.toStdString()), nummer(nummer), beschreibung(beschreibung) {}
    std::uint32_t nummer;
    QString beschreibung;
    QString quelle = QStringLiteral("ColorProcess");
};

class ColorProcess
{
public:
    // A new picture in which every pixel of exactly the old colour has the new one.
    // Throws ColorProcessFehler.
    Picture ReplaceColor(const Picture& bild, std::uint32_t alt, std::uint32_t neu);
    static std::uint32_t SwapRedBlue(std::uint32_t farbe);
};

// The program's one instance, made on first use.
ColorProcess& FarbProzess();

// The constant-alpha blend value of an opacity in percent: alpha * 65536.
std::uint32_t BlendFunktion(float prozent);

// Lays the source box over the destination with a constant opacity. Sizes of 0 are taken
// from the source box (and written back).
void AlphaBlendPicture(PictureBox& ziel, PictureBox& quelle, float prozent, std::int32_t& x, std::int32_t& y,
                       std::int32_t& breite, std::int32_t& höhe, std::int32_t& qx, std::int32_t& qy,
                       std::int32_t& qBreite, std::int32_t& qHöhe);

// Copies the rectangle (left, top, right, bottom) of the source to (x, y) of the
// destination, with the background's pixels where the source has the transparent colour.
void TransparentBlitMaske(QImage& ziel, const QImage& hintergrund, const QImage& quelle, const QRect& rechteck,
                          int x, int y, std::uint32_t& transparent);

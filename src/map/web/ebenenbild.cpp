/*
 * Turns the cached level answers into the screen picture and supplies the box operations that the
 * print picture shares. Each usable level is loaded into a white box, cut out and corrected as its
 * options ask, and then blended into the work box that level 1 started. Exact white is the
 * see-through colour throughout, so white that must remain visible is shifted to a near-white
 * before the see-through step. A separate function lays a drawn layer over a finished picture by
 * the same white rule.
 */
#include "map/web/ebenenbild.h"

#include <QRect>
#include <cmath>

#include "imaging/bild/bildladen.h"
#include "imaging/bild/picturebox.h"
#include "imaging/farbe/bitmap.h"
#include "imaging/farbe/farbanpassung.h"

namespace web_intern {

// FastWeiß lies 5 below white in each channel (250 instead of 255): hardly visible, yet no longer
// equal to the see-through colour.
constexpr std::uint32_t Weiß = 0xFFFFFF, FastWeiß = 0xFAFAFA, Hintergrund240 = 0xF0F0F0, Schwarz = 0;

// Without a background colour, mit is false and the 0 in farbe is just a filler. The error text
// stays local, so callers are not told of a failed load.
void Laden(const QString& datei, PictureBox& box, std::optional<std::uint32_t> hintergrund)
{
    QString fehler;
    bool mit = hintergrund.has_value();
    std::uint32_t farbe = hintergrund.value_or(0);
    BildInPictureBoxLaden(datei, &box, false, fehler, mit, farbe);
}

void Tiefe(PictureBox& box, int code)
{
    const Picture p = ConvertBitmapAllRes(box.Image(), code);
    // An empty conversion result is dropped and the box keeps the picture it had.
    if (!p.Leer())
        box.setPicture(p);
}

void Ersetzen(PictureBox& box, std::uint32_t alt, std::uint32_t neu)
{
    box.setPicture(FarbProzess().ReplaceColor(box.Image(), alt, neu));
}

void Fixieren(PictureBox& box) { box.setPicture(box.Image()); }

void Durchsicht(PictureBox& arbeit, PictureBox& box)
{
    std::uint32_t weiß = Weiß;
    // The deep copy holds the state of the work picture before the blit, which is handed the live
    // canvas as well.
    const QImage quelle = arbeit.Leinwand().copy();
    TransparentBlitMaske(arbeit.Leinwand(), box.Leinwand(), quelle,
                         QRect(QPoint(0, 0), QPoint(int(arbeit.ScaleWidth()), int(arbeit.ScaleHeight()))), 0, 0, weiß);
}

void Mischen(PictureBox& arbeit, PictureBox& box, int prozent)
{
    std::int32_t n[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    AlphaBlendPicture(arbeit, box, float(prozent), n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
}

PictureBox NeueBox(int breite, int höhe)
{
    PictureBox b(breite, höhe);
    b.ScaleMode = 3;
    b.AutoRedraw = true;
    // The colour has to be set before Cls(), which clears the box to it.
    b.BackColor = Weiß;
    b.Cls();
    return b;
}

}  // namespace web_intern

using namespace web_intern;

QImage EbenenMischen(const EbenenAnfragen& ebenen, const EbenenBildOptionen& o, int breite, int höhe,
                     QString* schritt, const std::function<void(const QString&)>& warten)
{
    auto schrittSetzen = [schritt, &warten](int ebene) {
        if (schritt)
            *schritt = QStringLiteral("Bildkorrekturen %1.Ebene").arg(ebene);
        if (warten)
            warten(QStringLiteral("Ausführung Bildkorrekturen Ebene %1 ...").arg(ebene));
    };
    // Returns a null image before any step name or wait text is set.
    if (breite <= 0 || höhe <= 0)
        return QImage();
    PictureBox arbeit = NeueBox(breite, höhe);
    const EbenenAnfrage& e1 = ebenen[0];
    schrittSetzen(1);
    if (e1.Aktiv()) {
        if (o.freistellung1 && e1.dienst.transparenz) {
            // The service's own transparent background becomes see-through white; white it
            // really painted stays visible as near-white.
            Laden(e1.cacheDatei, arbeit, Hintergrund240);
            Tiefe(arbeit, 6);
            // The order matters: painted FFFFFF first becomes FAFAFA, then the F0F0F0 background
            // becomes FFFFFF. The other way round, the new white background would turn into FAFAFA
            // too and nothing would be see-through.
            Ersetzen(arbeit, Weiß, FastWeiß);
            Ersetzen(arbeit, Hintergrund240, Weiß);
        } else {
            Laden(e1.cacheDatei, arbeit, std::nullopt);
            Tiefe(arbeit, 6);
            if (o.freistellung1)
                Tiefe(arbeit, 5);
        }
        Fixieren(arbeit);
        BildAnpassen(arbeit, std::int16_t(o.kontrast[0]), std::int16_t(o.helligkeit[0]), o.grau[0]);
        if (o.sw1)
            Tiefe(arbeit, 0);
        // After the reduction, pure black is replaced by near-white rather than white, so the
        // see-through step does not take it for background.
        if (o.weiß1) {
            Tiefe(arbeit, 0);
            Ersetzen(arbeit, Schwarz, FastWeiß);
        }
    }

    PictureBox hinter = NeueBox(breite, höhe);
    const EbenenAnfrage& e2 = ebenen[1];
    if (e2.Aktiv() && !e2.ebenenFehler) {
        schrittSetzen(2);
        // A fresh white box per level keeps remains of another level out when the file covers less
        // or cannot be loaded.
        hinter = NeueBox(breite, höhe);
        if (o.freistellung2 && e2.dienst.transparenz) {
            Laden(e2.cacheDatei, hinter, Hintergrund240);
            Tiefe(hinter, 6);
            Ersetzen(hinter, Weiß, FastWeiß);
            Ersetzen(hinter, Hintergrund240, Weiß);
        } else {
            Laden(e2.cacheDatei, hinter, std::nullopt);
        }
        Fixieren(hinter);
        BildAnpassen(hinter, std::int16_t(o.kontrast[1]), std::int16_t(o.helligkeit[1]), o.grau[1]);
        if (o.sw2)
            Tiefe(hinter, 0);
        if (o.weiß2) {
            Tiefe(hinter, 0);
            Ersetzen(hinter, Schwarz, FastWeiß);
        }
        // Has to come before the blend, while the work picture still holds just the levels below.
        if (o.trans1)
            Durchsicht(arbeit, hinter);
        Mischen(arbeit, hinter, o.transp1);
    }
    const EbenenAnfrage& e3 = ebenen[2];
    if (e3.Aktiv() && !e3.ebenenFehler) {
        schrittSetzen(3);
        hinter = NeueBox(breite, höhe);
        Laden(e3.cacheDatei, hinter, std::nullopt);
        Fixieren(hinter);
        BildAnpassen(hinter, std::int16_t(o.kontrast[2]), std::int16_t(o.helligkeit[2]), o.grau[2]);
        if (o.trans2)
            Durchsicht(arbeit, hinter);
        Mischen(arbeit, hinter, o.transp2);
    }
    if (warten)
        warten(QStringLiteral("Ausführung Bildkorrekturen beendet..."));
    return arbeit.Image().Bild().convertToFormat(QImage::Format_RGB32);
}

// Changes ziel in place and may change its format to RGB32. The layer's alpha plays no part; a
// pixel is skipped only if its colour is exactly FFFFFF.
void SchichtÜberlagern(QImage& ziel, const QImage& schicht, int prozent)
{
    const QImage s = schicht.convertToFormat(QImage::Format_RGB32);
    if (ziel.format() != QImage::Format_RGB32)
        ziel = ziel.convertToFormat(QImage::Format_RGB32);
    // Percent becomes a weight from 0 to 255: 50 gives 127.5, rounded to 128; values below 0 or
    // above 100 are clamped.
    const int a = qBound(0, int(std::lround(prozent / 100.0 * 255)), 255);
    // Both pictures are aligned at the top left; what sticks out of the smaller one is left as it
    // is.
    const int h = qMin(ziel.height(), s.height()), w = qMin(ziel.width(), s.width());
    for (int y = 0; y < h; ++y) {
        auto* z = reinterpret_cast<QRgb*>(ziel.scanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((q[x] & 0xFFFFFF) == 0xFFFFFF)
                continue;
            // Adding 127 rounds the integer division to nearest. With a = 128, black over 200
            // gives (0 + 200 * 127 + 127) / 255 = 100.
            auto m = [&](int qs, int zs) { return (qs * a + zs * (255 - a) + 127) / 255; };
            z[x] = qRgb(m(qRed(q[x]), qRed(z[x])), m(qGreen(q[x]), qGreen(z[x])), m(qBlue(q[x]), qBlue(z[x])));
        }
    }
}

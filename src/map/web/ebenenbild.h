#pragma once
// The image corrections of the map levels and their blending into one background picture:
// cut-out of transparent services, brightness, contrast, grey, black and white, inverted
// black, white of the picture below as see-through colour and the blend percentage.
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include "imaging/bild/picturebox.h"
#include "map/web/ebenenladen.h"

// The level image options the map window keeps (sliders, check boxes, shared values).
struct EbenenBildOptionen
{
    bool freistellung1 = false, freistellung2 = false;   // chkFreistellungTxtEb1/2
    int kontrast[3] = {0, 0, 0};                         // KontrastEb1Wert ...
    int helligkeit[3] = {0, 0, 0};                       // HelligkeitEb1Wert ...
    bool grau[3] = {false, false, false};                // MapGrauEb1Wert ...
    bool sw1 = false, sw2 = false;                       // chkBitmapSwEb1/2
    bool weiß1 = false, weiß2 = false;                   // chkBitmapWeiss, chkBitmapWeissEb2
    bool trans1 = false, trans2 = false;                 // chkTransEb1/2
    int transp1 = 0, transp2 = 0;                        // TranspEb1Wert, TranspEb2Wert
};

// The screen picture of `breite` × `höhe` pixels. The work picture starts white in every
// build, so a level 1 that cannot be read never shows the picture of an earlier build.
// Levels 2 and 3 take part when active and without error.
// `schritt` (optional) names the level being corrected ("Bildkorrekturen N.Ebene");
// `warten` (optional) shows the wait text of each level and of the end.
QImage EbenenMischen(const EbenenAnfragen& ebenen, const EbenenBildOptionen& o, int breite, int höhe,
                     QString* schritt = nullptr, const std::function<void(const QString&)>& warten = {});

// Lays the non-white pixels of `schicht` over `ziel` with the opacity in percent; white is
// see-through, so nothing but what was drawn on the layer changes the picture.
void SchichtÜberlagern(QImage& ziel, const QImage& schicht, int prozent);

// The picture operations of the level steps, shared with the print picture.

namespace web_intern {
void Laden(const QString& datei, PictureBox& box, std::optional<std::uint32_t> hintergrund);
void Tiefe(PictureBox& box, int code);
void Ersetzen(PictureBox& box, std::uint32_t alt, std::uint32_t neu);
void Fixieren(PictureBox& box);
void Durchsicht(PictureBox& arbeit, PictureBox& box);
void Mischen(PictureBox& arbeit, PictureBox& box, int prozent);
PictureBox NeueBox(int breite, int höhe);
}  // namespace web_intern

#pragma once
// The map window as the point window drives it: the centre and scale boxes taken as by
// their own button and Enter (direct calls, no synthesised keys), the picture size, the
// repaint, the mouse-tool reset, the service preset and the tool lock; and the one point
// window, opened from the map's "btnQGIS" with the map as owner.
#include <QString>
#include <memory>

class FormMap;
class FormQGIS;
class PunktKarte;

namespace Punktkarte {
// False when the map refused the centre (its message has been shown) or its button was
// locked.
bool ReferenzSetzen(FormMap& karte, const QString& text);
QString MaßstabText(const FormMap& karte);
void MaßstabSetzen(FormMap& karte, const QString& text);
double BildBreitePunkte(const FormMap& karte);
double BildHöhePunkte(const FormMap& karte);
// The resolution the scale box counts the picture's pixels with (MapScreenDpi).
double BildschirmDpi(FormMap& karte);
void Neuzeichnen(FormMap& karte);
void MauswerkzeugeZurücksetzen(FormMap& karte);
void DienstVorlageWählen(FormMap& karte, const QString& name);
void ZoomFensterModusSetzen(bool an);
}  // namespace Punktkarte

// The point window's view of this map.
std::unique_ptr<PunktKarte> PunktKarteFür(FormMap& karte);

// Shows the point window (made on first use, owned by the map); a second call only brings
// it to the front.
FormQGIS* PunktfensterZeigen(FormMap& karte);
FormQGIS* PunktfensterWennVorhanden();
// The map closes: the point window is unloaded with it.
void PunktfensterSchließen();

// The map's description click asks the point window: on with its option 0, its database,
// its folder, its status panel 2, and the document found case-blind as by the link check
// (a file whose real place lies outside the folder is not opened).
void PunktbeschreibungAnbinden();

#pragma once
// The rules of the level controls without a window: the layer lists of a service, the
// write-back of the ticks with the style rule, the tick-all and first-only buttons, the
// service presets, and the outside web map sites opened at the map centre.
#include <QString>
#include <QStringList>
#include <vector>
#include "map/web/getmap.h"

class WebDienstliste;

// A level's layer list: the entry texts and their ticks.
struct LayerListe
{
    QStringList einträge;
    std::vector<bool> häkchen;
};
// The list of a service for level 1 (titles) or levels 2 and 3 ("name; title"). A layer
// without a flag is shown ticked; an empty `Layer` cell gives an empty list.
LayerListe LayerListeFüllen(const WebDienst& d, int ebene);

// The flag text of the ticks; when none is ticked, the first becomes ticked.
QString LayerFlags(std::vector<bool>& häkchen);
// The style of a service for a flag text: with vStyle, the last word of its name once per
// ticked layer; else empty.
QString StyleRegel(const WebDienst& d, const QString& flags);
// Writes the ticks back to row `zeile` (flags and style) and saves the list. The ticks are
// corrected as LayerFlags does. False when the row does not exist or saving failed.
bool LayerRückschreiben(WebDienstliste& liste, int zeile, std::vector<bool>& häkchen, QString* fehler = nullptr);
// The tick-all (true) or first-only (false) buttons: the ticks set, the flags written and
// saved; the style stays.
bool LayerAlleAuswählen(WebDienstliste& liste, int zeile, std::vector<bool>& häkchen, bool alle,
                        QString* fehler = nullptr);

// A service preset: the three names after normalisation ("/-" is "/ohne", missing levels
// "ohne"; names after the third are dropped).
QStringList VorlageTeile(const QString& vorlage);
// What a preset resets besides choosing the services.
struct VorlageRegel
{
    bool transp1 = false, transp2 = false, hell2 = false, kontr2 = false, hell3 = false, kontr3 = false;
    bool freistellung = false;   // tick both cut-out boxes
    bool alkisFaktor = false;    // bitmap factor from MapBitmapFaktor_nur_ALKIS (else _allgemein)
};
// The built-in preset rows, matched against the normalised text (the three names joined
// by "/"). The land-value presets take any four-digit year.
VorlageRegel VorlageRegelFinden(const QString& normalisiert);

// The bitmap factor text after Enter: "," to ".", one decimal ("2" gives "2.0"); a text that
// is no number stays.
QString BitmapFaktorFormatieren(const QString& text);

// The outside web map sites. Zoom from the displayed scale denominator M.
int ZoomWeltkarte(double m);
int ZoomLandesportal(double m);
// The world map address: base + latitude "," longitude (7 decimals) "," zoom "z".
QString WeltkarteAdresse(const QString& basis, double breite, double länge, double m);
// The state portal: base + layer set + "&center=" E "," N "&zoomlevel=" Z.
QString LandesportalEbenen(const QString& ebene1, const QString& ebene3);
QString LandesportalAdresse(const QString& basis, const QString& ebene1, const QString& ebene3, double rechts,
                            double hoch, double m);
// Only http and https addresses are handed to the system browser.
bool AdresseOeffenbar(const QString& adresse);

#pragma once
// Shared values of the map window that its drawing operations read and write besides the
// program-wide map state of common/global.h (centre, MapMeterJePunkt, EPSG).
#include <QString>

// Size of the map bitmap in pixels and the extent texts of the last build.
inline double MapBildBreite = 0;
inline double MapBildHöhe = 0;
inline QString MapXMin;
inline QString MapYMax;
// Text of the oversampling box `MapBitmapFaktor` ("1.0").
inline QString MapBitmapFaktor = QStringLiteral("1.0");

// Switches of the parcel drawing (the check boxes "transparent ...", "mit Schraffur",
// "mit Nummer").
inline bool MapMitFüllung = false;
inline bool MapMitSchraffur = false;
inline bool MapMitFlstNummer = false;
// The label switch by its other name, the same flag.
inline bool& MapFlstNrBeschriften = MapMitFlstNummer;
// Rebuild at once after resizing and level changes ("Grafik immer aktualisieren").
inline bool MapAutoZeichnen = false;

// Pen and fill colour of the handed-over parcels, written by every parcel drawing.
inline QString MapFlstFarbeLinie;
inline QString MapFlstFarbeFüllung;

// The scale term the zoom tools and the scale controls add to the base scale number.
inline double MapMaßstabKorrektur = 0;
inline double MapMaßstabMax = 5000000;
// The 0-based index of the service whose legend the legend window shows (0 or less: the
// level-1 service of the map's list).
inline int LegendeDienstIndex = 0;
// The first two calls of the map build after the window's load only clear these.
inline bool MapErsterStart1 = false;
inline bool MapErsterStart2 = false;
// True only while the redraw command runs a build (every level is fetched anew).
inline bool MapNeuZeichnen = false;
// The zoom window of the last drag, as "E1;N1;E2;N2", in zoom-window mode.
inline QString MapInfoText;
// Extent and box of the last build.
inline QString MapYMin;
inline QString MapXMax;
inline QString MapBBox;
inline QString MapBBoxVorher;
inline double MapBreiteMeter = 0;
inline double MapHöheMeter = 0;
inline QString MapAnfrageBreite;
inline QString MapAnfrageHöhe;
// The point or drawing file chosen last and the GEOgraf text option.
inline QString GGVisDatei;
inline QString GGVisMitText;
inline QString OrtssucheTreffer;
inline bool OrtssucheAusArchiv = false;
inline bool MapZoomFensterGezogen = false;
// The tool lock: a click tool other than the zoom window owns the mouse.
inline bool MapZoomFensterModus = false;
inline bool MapLayerControlAktualisieren = false;
// The position "E;N" of the last parcel or house-coordinate hit of the place search.
inline QString OrtssucheKoordinaten;
// The search window's "Markierung" box: the map build marks that hit on every redraw.
inline bool OrtssucheMarkierung = false;

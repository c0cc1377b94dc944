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

// Pen and fill colour of the handed-over parcels, written by every parcel drawing.
inline QString MapFlstFarbeLinie;
inline QString MapFlstFarbeFüllung;

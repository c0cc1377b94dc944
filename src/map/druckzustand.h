#pragma once
// Shared print state of the map window: the chosen paper format with its plot box, the
// print variant and the texts of the PDF sheet. The print menu, the paper-format routine,
// the PDF sheet, the Word extract and the image export read and write it.
#include <QString>

// True while a paper format other than "frei" is chosen; the map field in points.
inline bool MapPlotbox = false;
inline double MapPlotboxBreite = 0;
inline double MapPlotboxHöhe = 0;
// Twips the window layout adds to the map frame for a paper format (0 for "frei").
inline double MapPlotboxDeltaX = 0;
inline double MapPlotboxDeltaY = 0;

// "btnMapDruckenZA" (the view as shown), "btnMapDruckenPNG" (the web map services only)
// or empty.
inline QString MapDruckArt;
// True only while the map build renders the output picture; its format "png" or "jpeg".
inline bool MapDruckPNG = false;
inline QString MapBildFormat = QStringLiteral("png");

// The source notice of the web layers shown, one entry per service joined by " | ".
inline QString MapQuellenangabe;
// The 1-based row of the level-1 service in the service list, as decimal text.
inline QString WMSEbene1Zeile;
// The description of the last place search hit (empty when there was none).
inline QString OrtssucheErgebnisText;

// The PDF sheet: paper size code ("5" A4, "4" A3), orientation ("0" portrait, "1"
// landscape), the texts and the files.
inline QString PDFPapierGröße = QStringLiteral("5");
inline QString PDFAusrichtung = QStringLiteral("0");
inline QString PDFObjekt;
inline QString PDFAuftragsnummer;
inline QString PDFMaßstab;
inline QString PDFDatei;
inline QString PDFBildDatei;
inline QString PDFLogoDatei;

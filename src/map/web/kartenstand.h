#pragma once
// The map state of one build as a pure function: scale number, displayed scale, bitmap
// and request size, ground extent, bounding box, centre texts and the checked EPSG code,
// from the scale inputs, the picture sizes and the centre. Nothing here touches a window
// or a shared variable; the build copies the result into the shared map state.
#include <QString>
#include <QStringList>
#include <vector>
#include "common/meldung.h"

struct KartenstandEingabe
{
    QString MapStartMaßstab = QStringLiteral("750");
    double MapMaßstabKorrektur = 0;
    QString MapMaßstabKorr = QStringLiteral("0");
    QString MapScreenDpi = QStringLiteral("96");
    QString MapBitmapFaktor = QStringLiteral("1.0");
    double bildBreite = 0, bildHöhe = 0;     // inner size of the map picture, pixels
    double druckBreite = 0, druckHöhe = 0;   // inner size of the print picture, pixels
    bool MapDruckPNG = false;
    bool MapPlotbox = false;
    bool zoomFenster = false;                // toolbar "btnMapZoomFenster" pressed
    QString MapInfoText;                     // "E1;N1;E2;N2" of the zoom window
    double MapMitteRechtswert = 0, MapMitteHochwert = 0;
    QString txtEPSG;
    QString EPSGNeu;
    QString EPSG;                            // the code of the previous build
    QString WMSEbene1;
    // The build asks web levels: level 1 must then name a service (the map's own layers
    // over white, as the output picture builds them, need none).
    bool mitWebEbenen = false;
    double MapMaßstabMax = 5000000;
    // The build's step name, set as each step of the computation begins ("D" to "K").
    QString* schritt = nullptr;
};

struct KartenstandMeldung
{
    QString text, titel;
    Symbol symbol = Symbol::Warnung;
};

struct Kartenstand
{
    // How the computation ended: complete, or one of the early ends of the build.
    enum class Ende { Fertig, MaßstabZuGroß, OhneDienst, MaßstabZuKlein, ZoomFensterZuKlein };
    Ende ende = Ende::Fertig;
    // Messages to show, in order (an early end's message is the last).
    std::vector<KartenstandMeldung> meldungen;

    double MapMaßstabKorrektur = 0;          // undone by a zoom-step abort
    QString txtEPSG, EPSGNeu;                // after the hand-over of a new code
    double MapMeterJePunkt = 0;
    QString MapAnzMaßstab, comboMapMaßstabManu;
    double MapBildBreite = 0, MapBildHöhe = 0;
    double MapBreiteMeter = 0, MapHöheMeter = 0;
    QString MapAnfrageBreite, MapAnfrageHöhe;
    double MapMitteRechtswert = 0, MapMitteHochwert = 0;
    QString MapXMin, MapYMin, MapXMax, MapYMax;
    QString MapBBox;
    QString txtMapReferenzkoordinaten;
    // The centre as the recent-places list writes it (a blank before a number that is not
    // negative).
    QString MitteRechtswertText, MitteHochwertText;
    QString EPSG;
};

// The displayed scale denominator of the inputs: (start + correction) × dpi / 72.
double AnzeigeMaßstabAus(const QString& startMaßstab, double korrektur, const QString& dpi);
// The message of a scale above `grenze`, empty when the scale is within it.
std::vector<KartenstandMeldung> MaßstabGrenzeMeldung(double anzeige, double grenze);

Kartenstand KartenstandBerechnen(const KartenstandEingabe& e);
// Takes a state's extent into the shared map values the world file, the raster reference
// and the next build read (MapMeterJePunkt, the extent in metres, its bounds and BBOX).
void AusdehnungÜbernehmen(const Kartenstand& s);

// A number as the platform's Str writes it: one blank before a number that is not negative.
QString StrText(double wert);

#pragma once
// The output picture of the map build: the web map services at print resolution, without
// the screen's overlays. The print menu, the Word extract and the image export ask for it
// while `MapDruckPNG` is true.
#include <QSize>
#include <QString>

class DataGrid;
class Kartenleinwand;
struct KartenEingaben;

class Ausgabebild
{
public:
    virtual ~Ausgabebild() = default;
    // Renders the map around the current centre at the current scale for a picture of
    // `punkte` map units (one unit is one point of paper: the print picture's size with a
    // paper format, else the map picture's), with `punkte` × `bitmapFaktor` pixels, and
    // writes it to `datei`: `format` "png" a 24-bit PNG, "jpeg" a JPEG of quality 90.
    // It leaves the map state of this build behind: MapXMin, MapYMin, MapXMax, MapYMax
    // (the picture's extent), MapBreiteMeter, MapHöheMeter and MapMeterJePunkt, which the
    // world file and the raster reference are computed from. False when no file was
    // written (the caller then stops with a message).
    virtual bool Erzeugen(QSize punkte, double bitmapFaktor, const QString& format, const QString& datei) = 0;
};

// Until the web map loading renders its print picture, the map's own layers: a build of
// the map window's inputs on a canvas of the requested size with white web levels and the
// overlays of the screen (GRAFBAT drawing, point file, handed-over parcels), scaled to the
// pixel size.
class EigenesAusgabebild : public Ausgabebild
{
public:
    EigenesAusgabebild(KartenEingaben& eingaben, const DataGrid* übergabe) : e(eingaben), übergabe(übergabe) {}
    bool Erzeugen(QSize punkte, double bitmapFaktor, const QString& format, const QString& datei) override;

private:
    KartenEingaben& e;
    const DataGrid* übergabe;
};

// Writes a picture as "png" (24 bits) or "jpeg" (quality 90); false when no file was written.
class QImage;
bool AusgabebildSpeichern(const QImage& bild, const QString& format, const QString& datei);

#pragma once
// The georeference written beside an exported map image: the six-line world file, the
// GEOgraf GRAFBAT V2 raster reference (".out") and, for JPEG, the comment with the four
// picture corners in latitude and longitude.
#include <QString>

// The extent of the picture (texts as the map build writes them) and its pixel size.
struct Bildlage
{
    QString xMin, yMin, xMax, yMax;
    int breite = 0, höhe = 0;   // pixels of the saved image
    QString epsg;               // the map's EPSG code (zone digit of six-digit eastings)
};

// The world file's six lines. A pixel covers the extent's width (height) over the
// image's pixel width (height); lines 5 and 6 name the centre of the upper-left pixel,
// half a pixel inside the extent's corner, as GIS programs read them. An easting of six
// integer digits gets the EPSG code's zone digit in front; one of another length than six
// or seven gives an empty line 5.
QString WeltdateiText(const Bildlage& lage);
// The eight lines of the raster reference: PB1 along the bottom edge, RA1 with the image's
// file name (without folder), the extent and the pixel height and width less 2.
// `ersterDienst`: the level-1 service is the first of the service list.
QString RasterbezugText(const Bildlage& lage, const QString& bilddatei, bool ersterDienst);
// Writes a text in Windows-1252 through a temporary file renamed over the target when
// complete; false with a reason in *fehler.
bool TextdateiSchreiben(const QString& datei, const QString& text, QString* fehler);

// The georeference comment of a JPEG image: reads the world file and the JPEG `quelle`,
// converts the four outer corners by the EPSG code `epsg` and writes a copy with the
// file's own comments followed by "GEO-Information,..." to `ziel`. The report goes to
// *bericht. True only when `ziel` was written completely; a failed or refused write
// leaves no file at `ziel`.
bool JPEGGeoKommentar(const QString& weltdatei, const QString& quelle, const QString& ziel, const QString& epsg,
                      QString* bericht);
// The comment text for the corners of a picture whose world file gives the pixel size `a`
// and the centre (c, f) of its upper-left pixel, w × h pixels; empty when the EPSG code
// has no conversion.
QString GeoKommentarText(double a, double c, double f, int w, int h, const QString& epsg);

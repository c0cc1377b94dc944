#pragma once
// The arithmetic and texts of a tile job, without windows or files: the tile grid over an
// area, the cells of a tile row, the GetMap request, the world file, the raster record of
// the GEOgraf list, the restore file and the protocol's masking of secrets.
#include <QString>
#include <QStringList>
#include <vector>

#include "map/kachel_zustand.h"

// Tile edge on the ground: P pixels at 96 per inch and scale number M.
double KachelKanteMeter(double pixel, double maßstab);

// The tile grid over the area (x1, y1) – (x2, y2) with edge T: columns and rows. Both are 0
// when the area is narrower than one tile (or T is not above 0), which ends the computation
// with "Kachelanzahl = 0! "; the height alone is never tested.
struct KachelRaster
{
    long long nx = 0;
    long long ny = 0;
};
KachelRaster KachelRasterBerechnen(double x1, double y1, double x2, double y2, double kante);

// One tile's cells as the tile list holds them.
struct KachelZeile
{
    QString Ylu, Xlu, Yro, Xro;   // left, bottom, right, top; eight decimals
    QString Name;                 // file name pattern with "#MapFormat#"
};
// Tile (i, j) of the grid from (x1, y1) with edge T, for service name and scale M.
KachelZeile KachelZeileBerechnen(double x1, double y1, double kante, long long i, long long j,
                                 const QString& dienst, double maßstab);

// A coordinate with eight decimals and "." as separator.
QString KachelKoordText(double wert);
// The request start: the service address trimmed, "?" or "&", the fixed GetMap keys, the
// EPSG code and "&".
QString KachelAnfrageStart(const QString& dienstURL, const QString& epsg);
// The bitmap factor text: the box's number when above 0, else "1".
QString KachelBitmapFaktorText(const QString& box);

// The whole GetMap request of a tile row.
struct KachelAnfrageTeile
{
    QString url;           // request start
    QString Ylu, Xlu, Yro, Xro;
    double pixel = 0;      // KachelPixel
    QString bitmapFaktor;  // the row's "Bitmap-Faktor"
    QString layer;         // "&LAYERS=" and the names
    QString format;        // "jpeg" or "png"
};
QString KachelBBox(const KachelAnfrageTeile& t);
// The request's WIDTH and HEIGHT: pixel × factor as the shortest number text.
QString KachelPixelText(double pixel, const QString& bitmapFaktor);
QString KachelAnfrage(const KachelAnfrageTeile& t);
// The image path: folder, then the name with "#MapFormat#" replaced by the extension.
QString KachelBildPfad(const QString& ordner, const QString& name, const QString& endung);
// The world file beside an image: the image path with its extension replaced.
QString KachelWeltPfad(const QString& bildPfad, const QString& bildEndung, const QString& weltEndung);

// An easting with its zone: RechtswertMitStreifen, or with the two-digit zone of the EPSG
// code in front of a six-digit easting (the meridian option).
QString KachelRechtswertMitZone(const QString& rechtswert, bool meridianKZ, const QString& epsg);

// The six lines of a tile's world file (without line ends). A GIS reads lines 5 and 6 as
// the centre of the upper-left pixel, so they hold the left edge + A/2 and the top edge
// − A/2, where A is the pixel size.
QStringList KachelWeltdateiZeilen(double meterJePixel, const QString& bitmapFaktor, const QString& Ylu,
                                  const QString& Xro, bool meridianKZ, const QString& epsg);

// The header of the raster list (seven lines) and one raster record.
QStringList KachelRasterlisteKopf(const QString& ebene);
struct KachelRasterSatz
{
    int zeile = 0;
    QString dateiname;       // the image's real file name, without folder
    bool ersterDienst = false;   // the map's level-1 service is row 1 of the list
    QString Ylu, Xlu, Yro, Xro;
    QString pixelText;       // width and height
};
QString KachelRasterSatzText(const KachelRasterSatz& s, bool meridianKZ, const QString& epsg);
// The raster list's path: folder, service of row 1, "_", scale of row 1, "_Map-Anfrage.out".
QString KachelRasterlistePfad(const QString& ordner, const QString& dienst, const QString& maßstab);

// The restore file: its 13 lines (without line ends), its name beside the run's last
// image, and reading it back. The name is cut from the file name alone, so a folder with
// "_" keeps the file where the tiles are.
QStringList KachelSicherungZeilen(const KachelSicherungDaten& d);
QString KachelSicherungPfad(const QString& bildPfad);
inline const QString KachelSicherungKopf = QStringLiteral("Wiederherstellungsdatei Lage Map-Kacheln");
// Reads the lines of a restore file (CR LF or LF). False with a German reason when line 1
// is not the header or the file has fewer than 13 lines.
bool KachelSicherungLesen(const QStringList& zeilen, KachelSicherungDaten* d, QString* fehler);

// A URL for the protocol: the user and password of the address and the values of
// parameters that name a key, a token or a password become "***".
QString KachelURLMaskieren(const QString& url);

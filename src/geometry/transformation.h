#pragma once
// Geographic transformations: the transverse Mercator projection by series expansions, for
// ETRS89/UTM on the GRS1980 ellipsoid (scale 0.9996, false easting 500000 m) and for the
// Gauss-Krüger strips on the Bessel ellipsoid with the seven-parameter DHDN -> ETRS89 shift.
// Geographic coordinates are ETRS89 latitude and longitude in decimal degrees.
#include <QString>
#include <array>
#include <functional>

// A grid point. Text1, Text2 and Hoehe pass through every conversion unchanged.
struct ProjKoordinate
{
    QString Text1;
    QString Text2;
    double Rechtswert = 0;
    double Hochwert = 0;
    double Hoehe = 0;
};

// A geographic point (decimal degrees).
struct GeoKoordinate
{
    QString Text1;
    QString Text2;
    double Breite = 0;
    double Laenge = 0;
    double Hoehe = 0;
};

// The shared records of the map code: the point to convert and the result.
inline ProjKoordinate KoordProj;
inline GeoKoordinate KoordGeo;

// The EPSG code of the map window's choice box. The map window installs its source; without
// one the EPSG code of the current data (`EPSG`) is used.
inline std::function<QString()> KartenEPSGQuelle;
QString KartenEPSG();
// Receives "Zone ungültig! " for the map window's status bar; without a receiver the text
// is only kept in `LetzteZonenMeldung`.
inline std::function<void(const QString&)> KartenStatusMeldung;
inline QString LetzteZonenMeldung;

// Grid to geographic with the given central meridian (degrees); 0 takes it from the map's
// EPSG code: "25832" 9, "25833" 15; a Gauss-Krüger code 31466-31469 converts as
// Gauss-Krüger (Bessel, DHDN shift); any other code uses meridian 0. The easting carries no
// zone prefix (a Gauss-Krüger easting keeps its strip digit). Any failure gives an empty
// record.
GeoKoordinate GeographischAusUTM(const ProjKoordinate& p, int mittelmeridian);
// Grid to geographic, the zone taken from the easting: 6 integer digits zone 33, 7 digits
// the zone digit in front (2 = 32, 3 = 33), 8 digits the zone number in front.
GeoKoordinate GeographischAusProjektion(const ProjKoordinate& p);
// Geographic to ETRS89/UTM with the given central meridian; metres rounded to millimetres,
// no zone prefix.
ProjKoordinate UTMAusGeographisch(const GeoKoordinate& g, int mittelmeridian);

// Gauss-Krüger (DHDN, Bessel ellipsoid, scale 1, false easting strip * 1e6 + 500000) to and
// from ETRS89 geographic coordinates, with the seven-parameter shift below. The central
// meridian 0 takes the strip from the easting's first digit. Eastings carry their strip digit.
GeoKoordinate GeographischAusGaussKrüger(const ProjKoordinate& p, int mittelmeridian = 0);
ProjKoordinate GaussKrügerAusGeographisch(const GeoKoordinate& g, int mittelmeridian);

// Central meridian of an EPSG code: 25831-25834 (UTM zones 31-34) and 31466-31469
// (Gauss-Krüger strips 2-5); 0 for any other code.
int MittelmeridianAusEPSG(const QString& epsg);
bool IstGaussKrüger(const QString& epsg);
// Grid point of an EPSG code to ETRS89 geographic and back (UTM eastings may carry their zone
// number in front when reading). Unknown codes give an empty record.
GeoKoordinate GeographischAusEPSG(const ProjKoordinate& p, const QString& epsg);
ProjKoordinate EPSGAusGeographisch(const GeoKoordinate& g, const QString& epsg);

// Central meridian of an easting's first digit ("1" 3, "2" 9, "3" 15, "4" 21) for "GRS1980";
// any other digit reports "Zone ungültig! " and gives 0; other ellipsoids give 0.
int ZoneAusRechtswert(double rechtswert, const QString& ellipsoid);
// False easting: 500000 for "GRS1980"/"WGS1984"; strip * 1e6 + 500000 for "Bessel" and
// "Krassowski" on the meridians 3, 6, ..., 21; otherwise 0.
double FalseEasting(int mittelmeridian, const QString& ellipsoid);

// The six coefficients C0..C5 of the meridian arc G(φ) = C0 φ - C1 sin 2φ + C2 sin 4φ - ...
std::array<double, 6> MeridianbogenKoeffizienten(double a, double e);
// Forward projection (radians in): index 0 northing, index 1 easting.
std::array<double, 2> TM_Vorwaerts(double breite, double laenge, double a, double e,
                                   const std::array<double, 6>& koeffizienten, double k0, double fe,
                                   int mittelmeridian);
// Inverse projection: index 0 latitude, index 1 longitude (radians).
std::array<double, 2> TM_Inverse(double hochwert, double rechtswert, double a, double b, double k0, double fe,
                                 int mittelmeridian);

// An angle text "52°30'36\"" (degrees, minutes, seconds) or "52.51" to radians.
double BogenmassAusGradText(const QString& text);

// The seven-parameter shift DHDN -> ETRS89 (position-vector convention, as PROJ's towgs84):
// translations in metres, rotations in arc seconds, scale in ppm.
struct HelmertParameter
{
    double tx, ty, tz, rx, ry, rz, ppm;
};
inline constexpr HelmertParameter DHDNNachETRS89 = {598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7};

// The Helmert shift on geographic coordinates (radians, ellipsoid height 0 in, dropped out):
// DHDN/Bessel to ETRS89/GRS1980 and back.
void DHDNZuETRS89(double& breite, double& laenge);
void ETRS89ZuDHDN(double& breite, double& laenge);

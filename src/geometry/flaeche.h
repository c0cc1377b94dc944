#pragma once
// Areas of ring sets: the signed plane area and, for ETRS89/UTM data, the area reduced by
// the UTM grid scale at the mean easting and raised to the mean height. Areas are square
// metres and are not rounded here.
#include <array>
#include "geometry/koord.h"

// The mean height in kilometres used by the reduced areas: the settings key
// "EllipsHöhenKorr" in metres divided by 1000, 0.1 (100 m) when the key is empty. The area
// computation sets it when a run starts.
inline double EllipsHöhenKorrKm = 0.1;

// Signed plane area of all rings (anticlockwise positive, east right and north up); the
// closing edge is always added, so a repeated first point changes nothing.
double FlaechePolygon(const KoordRinge& ringe);

// The divisor k² of the reduction for the eastings emin..emax: k is the UTM scale at the
// mean easting in whole kilometres (zone digits in front dropped); 1 when the shared EPSG
// code does not begin with "258".
double UTMFlächenDivisor(double emin, double emax);

// The reduced absolute area; the absolute plane area outside ETRS89/UTM.
double FlaecheUTMKorrigiert(const KoordRinge& ringe);

// [0] reduced absolute area of A and B together, [1..4] smallest easting, smallest
// northing, largest easting, largest northing of A, [5] the divisor k² (1 without
// reduction). The extent and the mean easting come from A only.
std::array<double, 6> FlaecheUTMKorrigiertRinge(const KoordRinge& a, const KoordRinge& b);

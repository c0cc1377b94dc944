#pragma once
// Directions, distances and polar points of plane surveying. Directions are in gon
// (400 to the full circle), counted clockwise from grid north; where a caller asks for
// radians, the same direction in radians (0 to 2π, clockwise from north).
#include <array>
#include <cstddef>
#include <cmath>
#include <QString>
#include "geometry/koord.h"

// π as the surveying computations use it: the 15-digit value, not the full double.
inline constexpr double WinkelPi = 3.14159265358979;

// Inverse computation: direction and distance from point 1 to point 2. Equal points give
// direction 0 and distance 0.
PolarWert RichtungStrecke(double e1, double n1, double e2, double n2, bool bogenmaß = false);
// The distance of the same computation alone (no arctangent).
inline double Strecke(double e1, double n1, double e2, double n2)
{
    const double dE = e2 - e1;
    const double dN = n2 - n1;
    return std::fabs(std::sqrt(dN * dN + dE * dE));
}

// Polar computation: the point at distance s in direction t from (e0, n0); t is in gon
// unless `bogenmaß` is set.
KoordPunkt Polarpunkt(double t, double s, double e0, double n0, bool bogenmaß = false);

// The same point (gon) as two numbers: index 0 easting, index 1 northing.
std::array<double, 2> PolarpunktArray(double t, double s, double e0, double n0);

// Arcsine in radians for -1 < x < 1. At ±1 and beyond, the computation fails:
// std::domain_error is thrown to the caller.
double ArcSin(double x);
// Arcsine in radians for -1 <= x <= 1 (±1 gives ±1.5707963267949); beyond ±1 it throws
// std::domain_error.
double ArcSinSicher(double x);

// Scale factor of the ETRS89/UTM projection at the mean of two eastings (zone digits in
// front are dropped); 1 when the data are not in an ETRS89/UTM system (EPSG code not
// beginning with "258").
double UTMMaßstabsfaktor(double e1, double e2);

// Direction in gon of the longest segment between consecutive points of a blank-separated
// list "E N E N ..."; the first of several equally long segments wins; 0 when there is none.
double RichtungLängsteKante(const QString& punkte);
// The same over the values of such a list, already read as numbers.
double RichtungLängsteKante(const double* werte, std::size_t anzahl);

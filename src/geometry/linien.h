#pragma once
// Straight-line constructions: a segment moved sideways, a line of given direction through
// an offset point, the intersection of two lines, the on-segment test, the overlap test of
// two axis-parallel rectangles and the cutting of a coordinate list into segment texts.
// Directions are in gon, clockwise from grid north.
#include <QString>
#include <QStringList>
#include "geometry/koord.h"
// The rectangle test RechteckeÜberlappen (rectangles as smallest easting, smallest northing,
// largest easting, largest northing; touching counts) lives with the overlap tests.
#include "geometry/ueberlappung.h"

// The segment P1-P2 moved sideways by d (to the left of P1->P2 for positive d).
KoordLinie ParalleleLinie(double e1, double n1, double e2, double n2, double d);

// A 10 m line of direction t whose start lies d metres to the left of (e, n).
KoordLinie VersetzteLinie(double e, double n, double d, double t);

// Intersection of the two infinite lines, each coordinate rounded to 5 decimals; the zero
// point for parallel lines and for an intersection at the start of line 1.
KoordPunkt GeradenSchnittpunkt(const KoordLinie& linie1, const KoordLinie& linie2);

// True when the way from the start of L over P to its end is as long as L, both rounded
// to millimetres.
bool PunktAufStrecke(const KoordPunkt& p, const KoordLinie& l);

// Segment texts "E1 N1 E2 N2" of consecutive points of the list (lines separated by ";",
// values by `trenner`); consecutive segments share their end and start point. An empty
// separator shows "Koordinaten-Trenner ohne Daten!" and gives no segments.
QStringList StreckenAusKoordinatenliste(const QString& liste, const QString& trenner);

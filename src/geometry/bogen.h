#pragma once
// Circular arcs given by three points (start, a further point on the arc, end) in the forms
// the rest of the program needs: radius and turning side for GEOgraf, the point halfway
// along an arc, centre and DXF angles, and a polyline that follows the arc.
//
// Three-point arc text: "E1 N1 E2 N2 E3 N3", blank-separated; a missing or unreadable value
// counts as 0. An arc turns clockwise (to the right) when the end point lies to the right
// of the directed line start -> middle point.
#include <QString>
#include <vector>
#include "geometry/koord.h"

// Radius of the circle through the three points (4 decimals, absolute), "," and the side
// "1.000" (clockwise) or "-1.000" (anticlockwise). Collinear points give a huge radius.
QString BogenRadiusRichtung(const QString& dreiPunkte);
// The same as side code "101" (clockwise) or "102", ",", radius.
QString BogenRadiusKennung(const QString& dreiPunkte);

// The point halfway along the arc of radius r over the chord P1-P2: to the left of P1->P2
// when `seite` is exactly "1e+101", otherwise to the right. The zero point when P1 = P2,
// when the chord is longer than the diameter, or when r is 0.
KoordPunkt BogenmittePunkt(double e1, double n1, double e2, double n2, double r, const QString& seite);

// Centre and DXF start/end angle of the arc of radius r between P1 and P2; side -1 puts the
// centre to the left of P1->P2 (start angle towards P1), side 1 to the right (start angle
// towards P2). The chord is reduced by the UTM scale factor in ETRS89/UTM data. Never fails:
// a step that cannot be computed leaves its value at 0.
KreisbogenWert KreisbogenMittelpunktWinkel(double e1, double n1, double e2, double n2, double r, int seite);

// The arc as a polyline whose chords stay within `pfeilhöhe` metres of the arc: the text
// "P1 Q1 Q1 Q2 Q2 ... Qn-1 Qn-1 P3" (each point easting and northing, all blank-separated,
// intermediate points rounded to millimetres and lying on the circle through the three
// points). The input text is returned unchanged when one step covers the arc, and the empty
// text for an empty input. Yields to the event loop once per intermediate point.
QString KreisbogenAus3Punkten(const QString& dreiPunkte, double pfeilhöhe);
// The same on numbers: the intermediate points Q1 ... Qn-1 (millimetres) into `zwischen`;
// false (and none) when one step covers the arc. Does not yield.
bool KreisbogenZwischenpunkte(const KoordPunkt& p1, const KoordPunkt& p2, const KoordPunkt& p3, double pfeilhöhe,
                              std::vector<KoordPunkt>& zwischen);

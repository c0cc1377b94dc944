#pragma once
// The records of the surveying geometry. Coordinates are metres in surveying order:
// easting (Rechtswert) first, northing (Hochwert) second. The zero point (0, 0) is the
// answer where there is no point to give.
#include <vector>

struct KoordPunkt
{
    double Rechtswert = 0;
    double Hochwert = 0;
};

// One outline; a set of outlines is a std::vector<KoordRing> (ring 0 first).
struct KoordRing
{
    std::vector<KoordPunkt> Punkte;
};
using KoordRinge = std::vector<KoordRing>;

inline KoordPunkt PunktNeu(double rechtswert, double hochwert) { return KoordPunkt{rechtswert, hochwert}; }

// Result of the inverse computation: direction (gon or radians) and distance (metres).
struct PolarWert
{
    double Richtung = 0;
    double Strecke = 0;
};

// A segment, or the infinite line through both points.
struct KoordLinie
{
    KoordPunkt Anfang;
    KoordPunkt Ende;
};

// A circular arc as DXF draws it: centre, and start and end angle in degrees, counted
// anticlockwise from grid east, 0 <= angle < 360; the arc runs anticlockwise from start to end.
struct KreisbogenWert
{
    KoordPunkt Mittelpunkt;
    double Startwinkel = 0;
    double Endwinkel = 0;
};

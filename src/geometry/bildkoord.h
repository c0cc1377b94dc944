#pragma once
// Conversions between the map picture (unit: the point, 1/72 inch) and the ground (metres),
// and the normalisation of typed or stored coordinate texts.
#include <QString>

// Size of the map picture `PictureMap` in its own units (points); the map window sets them
// whenever its picture changes size.
inline double PictureMapBreite = 0;
inline double PictureMapHöhe = 0;

// Points to metres of paper (no rounding), and metres of paper to whole points (halves to
// the even neighbour).
double PunktZuMeter(double punkte);
double MeterZuPunkt(double meter);

// The default number text with "." as separator, blanks trimmed.
QString ZahlAlsText(double wert);

// A pair "E;N" or "E N" (blanks collapsed) becomes "E;N" with the easting's zone digits
// dropped; the empty text when no pair can be found. `s` is trimmed in place (and its blank
// runs collapsed in the blank form).
QString KoordinatenpaarNormalisieren(QString& s);

// A six-digit easting gets the zone digit of the current EPSG code in front; a seven-digit
// one stays; any other length gives the empty text.
QString RechtswertMitStreifen(const QString& rechtswert);

// The last six integer digits and the decimals of an easting ("," read as "."); the empty
// text for fewer than six integer digits.
QString RechtswertOhneZone(const QString& rechtswert);

// Position in the map picture of an easting (zone or strip digits in front are dropped) and
// of a northing (y grows downwards), from the map centre and `MapMeterJePunkt`, truncated to
// whole points. While the scale value is 0 there is no picture to place the point in:
// std::domain_error is thrown to the caller.
double KoordinateZuBildX(double rechtswert);
double KoordinateZuBildX(const QString& rechtswert);
double KoordinateZuBildY(double hochwert);
double KoordinateZuBildY(const QString& hochwert);

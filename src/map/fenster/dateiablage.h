#pragma once
// Files dropped on the map: the first one becomes the point file. Its first line tells
// whether the eastings carry the zone digit of the two zones the map handles.
#include <QString>
#include <QStringList>
#include <optional>

// The easting of the point file's first line: its third blank-separated field, rounded
// to a whole number (a half to the even neighbour). Only the first 64 KiB are read, so a
// huge file without line ends costs no more than a short one. Empty when the file cannot
// be read or the field is missing or not a number.
std::optional<double> ErsterRechtswert(const QString& pfad);

// The warning for a first easting outside zones 32 and 33, or empty when it fits.
QString MeridianstreifenWarnung(double rechtswert);

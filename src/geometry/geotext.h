#pragma once
// Small text helpers of the geometry code: the field and blank rules the coordinate texts
// follow (fields split at a separator, TABs removed and blanks trimmed; runs of blanks
// collapsed to one).
#include <QString>
#include <QStringList>

namespace geotext {

// Runs of blanks collapsed to one and blanks at both ends removed (only the blank
// character; TABs and line ends stay).
QString LeerzeichenZusammenfassen(const QString& s);

// Field n (1-based) of s split at `trenner`, TABs removed and blanks trimmed; the empty
// text when there is no such field.
QString Feld(const QString& s, int n, const QString& trenner);

// Blanks at both ends removed (only the blank character).
QString Trimmen(const QString& s);

// The value of a number text read strictly with "." as separator; 0 when the text is no
// number.
double ZahlOderNull(const QString& s);

}  // namespace geotext

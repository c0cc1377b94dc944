#pragma once
// Number texts of the geometry code. The field and blank rules of the coordinate texts are
// those of common/text.h (TextFeld, TrimZeichen, MehrfachLeerzeichenEntfernen).
#include <QString>

namespace geotext {

// The value of a number text read strictly with "." as separator; 0 when the text is no
// number.
double ZahlOderNull(const QString& s);

}  // namespace geotext

#pragma once
// Numbers as the program reads and writes them: "." is always the decimal separator and
// nothing here depends on the process locale.
#include <QString>
#include <QStringView>
#include <cstdint>

// The leading-number rule: blanks, TABs and line feeds are ignored wherever they stand;
// an optional sign, digits, one "." and an exponent (E or D) are read; "&H" and "&O"
// introduce hexadecimal and octal numbers; reading stops at the first character that
// cannot continue the number; a text without a number at its start is 0.
double Val(const QString& text);

// Strict reading: the whole text (blanks at both ends aside) must be one number in the
// form Val reads. Answers false and leaves *wert alone otherwise.
bool ZahlLesen(const QString& text, double* wert);

// The lexical form of XML Schema's xs:double (which takes in xs:decimal): an optional sign,
// digits with at most one "." (".5" and "5." included), an optional exponent "E" or "e"
// with an optional sign and its digits; XML white space (blank, TAB, CR, LF) around it.
// "INF", "+INF", "-INF" and "NaN" name what they say. Nothing else is a number here: no
// hexadecimal, no "&H", no comma, no "D" exponent, no blank inside, nothing after the
// number. A number beyond the range of a double is infinite, one below it 0, each with its
// sign. Answers false and leaves *wert alone for any other text.
bool XmlZahlLesen(QStringView text, double* wert);

// The default number text: at most 15 significant digits, no trailing zeros, "." as
// separator; exponent form for magnitudes from 1E+15 and below 1E-4 ("1E+101", "1.5E-05").
QString ZahlText(double wert);
QString ZahlText(std::int64_t wert);
inline QString ZahlText(int wert) { return ZahlText(static_cast<std::int64_t>(wert)); }

// Formatting with a digit pattern such as "0.000", "0000000.00", "#", "00000." or "000.0":
// "0" is a digit that is always written, "#" one that is written only when significant,
// "." the decimal point; other characters are copied. The value is first taken to 15
// significant digits and then rounded half away from zero (1523.455 with "0.00" gives
// "1523.46"). A negative value that rounds to zero is written without its sign.
QString ZahlFormat(double wert, const QString& muster);

// Rounding to `stellen` decimals with halves to the even neighbour, decided on the value's
// 15-digit decimal text (2.675 to 2 decimals gives 2.68, 0.125 gives 0.12).
double RundenGerade(double wert, int stellen = 0);
// Rounding to `stellen` decimals with halves away from zero, on the 15-digit decimal text.
double RundenKaufmännisch(double wert, int stellen = 0);

// Conversion to a whole number with halves to even (2.5 gives 2, 3.5 gives 4). A value
// beyond the type's range gives its nearest end, NaN gives 0: a number read from a file or
// an answer can be anything, and a cast of it would be undefined.
std::int64_t GanzzahlGerade(double wert);
// The same, taken to the range of int.
int GanzzahlGeradeInt(double wert);
// Halves away from zero as std::llround (2.5 gives 3, -2.5 gives -3), with the same bounds.
std::int64_t GanzzahlKaufmännisch(double wert);
int GanzzahlKaufmännischInt(double wert);
// Conversion towards zero as a cast does (2.9 gives 2, -2.9 gives -2), with the same bounds.
std::int64_t GanzzahlAbgeschnitten(double wert);
int GanzzahlAbgeschnittenInt(double wert);

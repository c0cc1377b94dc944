#pragma once
// The default number text of `ZahlText` as bytes, for writers that format millions of
// numbers and must not build a QString for each.
#include <cstddef>

// Room that every text of ZahlTextBytes fits in ("-1.23456789012345E-308" and the like).
constexpr std::size_t ZahlTextBytesGröße = 32;

// Writes the text that ZahlText(wert) gives into `ziel` (at least ZahlTextBytesGröße bytes,
// not terminated) and answers its length.
int ZahlTextBytes(double wert, char* ziel);

// Reads a text of ZahlTextBytes back (or any plain decimal text: sign, digits, ".",
// exponent), as Val reads it. 0 for a text that is no number ("NaN", "Inf").
double ZahlTextLesen(const char* anfang, const char* ende);

// The value as its default number text reads back: Val(ZahlText(wert)), 15 digits.
double ZahlTextGelesen(double wert);

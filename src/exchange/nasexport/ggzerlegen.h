#pragma once
// Coordinate texts of the NAS data read straight from the database's UTF-8 bytes, in the
// forms the export reads them. A text of digits, signs, points, blanks and ";" is read here
// in one scan; any other text goes through the program's text functions, which give the
// same values and the same failures, only slower.
#include "geometry/koord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rings of points, flat: ring i holds punkte[ende[i - 1] .. ende[i]).
struct GGRinge
{
    std::vector<KoordPunkt> punkte;
    std::vector<std::uint32_t> ende;
    std::size_t Anzahl() const { return ende.size(); }
    std::uint32_t Anfang(std::size_t ring) const { return ring == 0 ? 0 : ende[ring - 1]; }
    void Leeren()
    {
        punkte.clear();
        ende.clear();
    }
};

// A plain decimal, [+|-]digits[.digits], read to the nearest double; false for any other
// text (which the caller then hands to GGZahl, which reads the other spellings of a number
// and refuses the rest).
bool GGDezimal(std::string_view text, double* wert);

// The values of a `position` as the coordinate collection reads them: ";" counts as a blank,
// each piece between blanks is one value (GGZahl, which throws for a piece that is no number).
void GGPositionswerte(std::string_view text, std::vector<double>& werte);

// The rings of a text as KoordStringZuRing(text, ";", " ") reads them (repeated pairs
// compared as text, a ring of fewer than three pairs at (0, 0)). Throws KoordFehler as it does.
void GGRingeLesen(std::string_view text, GGRinge& ringe);

// The pieces of MehrfachLeerzeichenEntfernen(text).trimmed().split(' '), as views into
// `text`; false (nothing read) for a text with a character outside printable ASCII.
bool GGBlankTeile(std::string_view text, std::vector<std::string_view>& teile);

// One coordinate as object and text records write it (GGKoordinatenText), appended to
// `ziel`; nothing for an empty text. Throws DBFehler as GGKoordinatenText does.
void GGKoordinateAnhängen(std::string_view text, std::string& ziel);

// The first point of a position text (trimmed of blanks, its first and second blank-
// separated values), each written by GGKoordinateAnhängen.
void GGErsterPunkt(std::string_view position, std::string& y, std::string& x);

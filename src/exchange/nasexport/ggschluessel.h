#pragma once
// The key of a coordinate pair in the NAS export: easting and northing as whole millimetres,
// rounded exactly as the "0.000" text of the pair (ties away from zero on the 15 significant
// digits of the value), so that two values share a key exactly when their texts agree. The
// key stands for that text everywhere the export writes a coordinate.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

struct GGSchluessel
{
    std::int64_t rechts = 0, hoch = 0;   // millimetres
    friend bool operator==(const GGSchluessel&, const GGSchluessel&) = default;
};

// The value of ZahlFormat(wert, "0.000") in millimetres. Throws DBFehler 6 for infinity and
// NaN and for a value whose millimetres do not fit 64 bits (beyond 9.2e15 m, which no real
// place reaches).
std::int64_t GGMillimeter(double wert);

// A value of a coordinate text: the whole text (XML white space around it aside) must be a
// number in XML's form (XmlZahlLesen: "412345.678", "-0.5", "+12", ".5", "5.", "4.12e5").
// A number too large for a double reads as infinity, "INF", "inf", "Infinity" and "NaN"
// (any case, with a sign) as what they name, so that the key refuses them. Any other text
// ("0x1p3", "1,5e3", "412000.900x", "&H7FFFFFFF") throws DBFehler 9 quoting it (Zitat: at
// most a line of it, its control characters escaped).
double GGZahl(QStringView text);

// The values of a position text as the coordinate collection reads them: ";" counts as a
// blank, the text is trimmed, and each piece between blanks is read with GGZahl (which
// throws for a piece that is no number).
void GGPositionsWerte(const QString& text, std::vector<double>& werte);

// The "0.000" text of a millimetre value ("-0.001", "412345.670").
void GGMillimeterAnhängen(std::int64_t mm, std::string& ziel);
QString GGMillimeterText(std::int64_t mm);

// One coordinate of a record's position as an object or text record writes it: read as a
// number and written as the point records write theirs (three decimals), so that an object
// or a text stands at the text of the point there, whatever the delivery's spelling
// ("+412345.67", "4.1234567E5" and "0412345.670" all give "412345.670"). An empty text stays
// empty (a missing value). Throws DBFehler 9 where GGZahl does and DBFehler 6 where
// GGMillimeter does.
QString GGKoordinatenText(QStringView text);

inline GGSchluessel GGSchluesselAus(double rechts, double hoch) { return {GGMillimeter(rechts), GGMillimeter(hoch)}; }
// "<easting>,<northing>", each with three decimals.
QString GGSchluesselText(const GGSchluessel& s);

#pragma once
// Ring texts as the parcel records carry them: rings separated by "|" when the text holds
// one, otherwise by ";"; inside a ring, easting and northing alternate, separated by
// blanks. A ring is either a point list or a segment list (each segment's start and end,
// so that inner points occur twice in a row).
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The rings of a text, each as its blank-separated tokens (runs of blanks and blanks at
// both ends do not make empty tokens).
std::vector<QStringList> RingeTeilen(const QString& ringtext);

// A segment list: token 2 equals token 4 and token 3 equals token 5 (as texts).
bool IstSegmentliste(const QStringList& token);

// One ring in picture positions. `punkt` turns an easting and a northing token into a
// position, or nothing when either cannot be read; such a vertex is left out.
struct BildRing
{
    bool segmente = false;
    std::vector<QPointF> ecken;                          // the vertices in order
    std::vector<std::pair<QPointF, QPointF>> strecken;   // segment lists: the stored segments
};
using PunktUmrechnung = std::function<std::optional<QPointF>(const QString& rechtswert, const QString& hochwert)>;
BildRing RingInBild(const QStringList& token, const PunktUmrechnung& punkt);

// Strict number check of a coordinate token ("," read as ".").
bool KoordinateLesbar(const QString& token);

// A coordinate token as a number: strict, "," read as "."; nothing for anything else and for
// an infinite value. KoordinateAusUtf8 reads the token's stored UTF-8 bytes and gives
// exactly what KoordinateAusText gives for the decoded token; plain decimal tokens (digits,
// one "." or ",", a leading "-") are read without building a string.
std::optional<double> KoordinateAusText(const QString& token);
std::optional<double> KoordinateAusUtf8(std::string_view token);

// One ring in map coordinates, the easting without its zone digits (its millions).
struct WeltRing
{
    bool segmente = false;
    std::vector<QPointF> ecken;
    std::vector<std::pair<QPointF, QPointF>> strecken;
};

// The extent of the vertices read.
struct Weltbox
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Dazu(const QPointF& p);
    bool Leer() const { return minX > maxX; }
};

// The rings of a ring text stored as UTF-8, in map coordinates: the rings of RingeTeilen
// (a ring of tokens that holds no vertex among them) and the layout, vertices and segments
// of RingInBild, each token read by KoordinateAusUtf8. Every vertex read widens `box`.
std::vector<WeltRing> WeltRingeLesen(std::string_view text, Weltbox& box);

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

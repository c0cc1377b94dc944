#pragma once
// Polygon comparison and overlap: whether two ring sets consist of the same vertices, the
// cheap overlap tests of the area computation (extents, then the first outer rings on a
// 1 cm grid), and the intersection of two polygon sets in clip text form that the area
// computation runs for every candidate.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>
#include "geometry/koord.h"

// One vertex on the overlap grid (1 unit = 1 cm).
struct GitterPunkt
{
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The parcel's first outer ring on the overlap grid, filled by the area computation before
// each test (ClipPolygon1Füllen does it): point i of the ring in element i, the closing
// point left out; the last element is not part of the polygon.
inline std::vector<GitterPunkt> ClipPolygon1;

// Result of the last vertex comparison; the area computation also sets and clears it.
inline bool RingVergleichGleich = false;

// Receives the protocol line of an error inside the overlap test (time, ", ERR: ", the
// description, ", PolyClipp..." and CR LF); the NAS window puts it into its protocol box.
inline std::function<void(const QString&)> PolyClippingProtokoll;

// The sorting store of the vertex comparison: a list of texts with the operations of a
// list box (add, remove, count, entry by position).
class SortierListe
{
public:
    void Clear() { einträge.clear(); }
    // Inserts before position `index`, or appends when index is -1.
    void AddItem(const QString& text, qsizetype index = -1);
    void RemoveItem(qsizetype index) { einträge.removeAt(index); }
    qsizetype ListCount() const { return einträge.size(); }
    const QString& List(qsizetype index) const { return einträge[index]; }
    const QStringList& Einträge() const { return einträge; }
    // Ascending order by character codes (equal entries side by side), then every entry
    // equal to the one before it removed.
    void SortierenOhneDoppelte();

private:
    QStringList einträge;
};
inline SortierListe lbA;
inline SortierListe lbB;

// The grid position of (e, n) for the reference corner (eRef, nRef):
// x = round((nRef - n) * 100), y = round((eRef - e) * 100), halves to even.
// False when the point cannot be mapped (a value out of range or not finite).
bool InsGitter(double e, double n, double eRef, double nRef, GitterPunkt* punkt);

// Fills ClipPolygon1 from ring 0 of `ringe` for the reference corner (eRef, nRef).
void ClipPolygon1Füllen(const KoordRinge& ringe, double eRef, double nRef);

// True when the polygon in ClipPolygon1 and ring 0 of `ringe` (closing point left out) may
// overlap: their even-odd interiors on the grid have a common part, the intersection
// failed, or a point of the ring lies more than 32767 units west or south of the reference
// corner. Touching boundaries are no overlap.
bool PolyClipping(const KoordRinge& ringe, double eRef, double nRef);
// The same test without yielding to the event loop (for callers that yield themselves).
bool RegionÜberlappt(const KoordRinge& ringe, double eRef, double nRef);
// The form with the caller's context texts and number, which play no part.
bool PolyClipping(const KoordRinge& ringe, const QString& kennzeichen, const QString& klasse, long nummer,
                  const QString& datei, double eRef, double nRef);

// True when both ring sets consist of the same vertices, each written "0.000 0.000";
// order, direction, repetitions and the distribution over rings do not matter. A first
// ring of fewer than two points on either side gives False. Sets RingVergleichGleich;
// leaves the sorted vertex texts in lbA and lbB.
bool RingVergleich(const KoordRinge& a, const KoordRinge& b);

// Extent test of two rectangles (smallest easting, smallest northing, largest easting,
// largest northing); touching counts. The texts play no part.
bool RechteckeÜberlappen(double a1, double a2, double a3, double a4, double b1, double b2, double b3,
                         double b4, const QString& = QString(), const QString& = QString());

// The intersection of two polygon sets in clip text form, as the clipping program computes
// it for "INTERSECTION <subject> <clip> 3 0 NONZERO NONZERO": coordinates taken to three
// decimals, non-zero fill for both sets. Answers the content of `solution.txt` (clip text;
// "0" and CR LF when nothing is common). Throws KoordFehler for malformed input.
QString ClipperSchnitt(const QString& subjekt, const QString& clip);

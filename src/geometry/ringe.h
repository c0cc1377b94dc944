#pragma once
// Coordinate rings: the readers that turn coordinate texts into ring sets, the centre of a
// ring or of a coordinate text, and both directions of the clipping program's polygon text
// (the clip files written for it and the `solution.txt` it answers with).
//
// Coordinate text: rings separated by a ring separator (";" everywhere in the program),
// values inside a ring by a value separator (" "), taken in pairs easting, northing.
// The empty set is one ring holding the single point (0, 0).
//
// Clip text: lines ended by CR LF; the polygon count, then per polygon its vertex count
// and one line "easting,northing" per vertex (number texts of at most 15 digits).
#include <QString>
#include <stdexcept>
#include <vector>
#include "geometry/koord.h"

// Malformed coordinate input (odd value count, a value that is no number, a missing or
// truncated solution file). The text is a German message for the caller's report.
class KoordFehler : public std::runtime_error
{
public:
    explicit KoordFehler(const QString& text) : std::runtime_error(text.toStdString()), meldung(text) {}
    QString meldung;
};

// The largest distance in metres between an arc and the chords that replace it, as the
// settings key "PfeilhöheKreisZuLinie" gives it (kept up to date by the NAS window, which
// turns a 0 into the default); the one definition for every user of the arcs.
inline double PfeilhöheKreisZuLinie = 0.01;

// The empty set: one ring with the point (0, 0).
KoordRinge LeereRinge();

// Rings from a coordinate text. A repeated consecutive pair (compared as text) is dropped;
// a ring of fewer than three pairs keeps that many points, all (0, 0). An empty value
// separator shows "Koordinaten-Trenner ohne Daten!" and throws. Throws KoordFehler for an
// odd value count or a value that is no number in XML's form in full (XmlZahlLesen: "&H10",
// "1D3" or "12abc" are refused, not read as far as they go), quoting the value (Zitat).
KoordRinge KoordStringZuRing(const QString& text, const QString& ringTrenner, const QString& wertTrenner);

// The same, after every arc of `bögen` (three-point arc texts separated by the ring
// separator) found in the text has been replaced by its densified polyline (arrow height
// `PfeilhöheKreisZuLinie`).
KoordRinge KoordStringZuRingMitBogen(const QString& text, const QString& ringTrenner,
                                     const QString& wertTrenner, const QString& bögen);

// A point list (polyline) from a text of values: pairs, or segments of four values whose
// end repeats as the next start. Never throws: a value that is no finite number in XML's
// form ends the reading and the points not yet filled stay (0, 0).
std::vector<KoordPunkt> KoordStringZuPunkte(const QString& text, const QString& trenner);

// Rings from the content of a polygon file in clip text form; every ring is closed by a
// copy of its first vertex. A first line 0 gives the empty set. Throws KoordFehler.
KoordRinge ClipTextZuRing(const QString& inhalt);
// The same from a file (the clipping program's `solution.txt`). Throws KoordFehler for a
// missing or empty file.
KoordRinge KoordDateiZuRing(const QString& pfad);

// Clip text of ring set A followed by ring set B (B only when its first ring has two or
// more points). Every ring is written as held, closing point included.
QString RingZuClipText(const KoordRinge& a, const KoordRinge& b);

// Centre of the bounding box of all value pairs of a coordinate text (";" counts as a
// blank), each axis rounded to three decimals; (0, 0) for an empty text. Throws KoordFehler
// for a value that is no number in XML's form.
KoordPunkt KoordStringMittelpunkt(const QString& text);
// Centre of the bounding box of ring 0, rounded to three decimals.
KoordPunkt RingMittelpunkt(const KoordRinge& ringe);

#pragma once
// Hatching of a closed outline as plain line segments 1 m apart, for the DXF export.
#include <QString>
#include <QStringList>
#include <vector>
#include "geometry/koord.h"

// Order of texts in the hatch list: ascending, case ignored, punctuation before digits and
// digits before letters; a text that is the beginning of another comes first. For point
// texts "E;N" whose eastings have the same number of integer digits this is ascending
// easting, then ascending northing.
bool SchraffurTextKleiner(const QString& a, const QString& b);

// A list of texts kept in that order (equal texts in the order they came).
class SortierteTextliste
{
public:
    void Leeren() { einträge.clear(); }
    void Hinzufügen(const QString& text);
    qsizetype Anzahl() const { return einträge.size(); }
    const QString& Eintrag(qsizetype i) const { return einträge[i]; }
    const QStringList& Einträge() const { return einträge; }

private:
    QStringList einträge;
};

// The work list of the hatch computation: emptied for every hatch line, afterwards it holds
// the point texts ("E;N") of the last line processed.
inline SortierteTextliste LstSchraffur;

// Hatch segments of the outline `punkte` (positions 1 to last; position 0 is not read; the
// last point repeats the first). `richtung` in gon; 0 lays the lines at right angles to the
// longest side. Element 0 of the result is an all-zero placeholder, the segments follow;
// the placeholder alone means no hatching (a point of easting 0 or a marker value such as
// 1E+101 in the outline, or no side met within 100 m). An outline that would need more than
// 32767 lines throws std::overflow_error. With `nachgeben` it yields to the event loop once
// at the end; a caller off the window's thread, or one that yields itself, passes false.
std::vector<KoordLinie> SchraffurBerechnen(const std::vector<KoordPunkt>& punkte, const QString& text,
                                           double richtung, bool nachgeben = true);

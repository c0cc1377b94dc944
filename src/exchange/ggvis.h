#pragma once
// Reading a GRAFBAT file into the staging database that the map draws over its picture:
// points (GGPK), lines and arcs (GGLI), the lines of texts (GGTE) and the outline positions
// of hatches (GGSCH). Everything else of the file is passed over. After reading, every line
// gets the coordinates of its two end points, so that drawing needs no look-ups.
#include <QString>

// Reads `datei` into a new staging database at `stagingPfad` (an existing one is
// replaced). Other open databases stay open. Answers the empty text on success, else the
// description of the failure for the caller's "Fehler: [...]" box; the file itself is only
// read. Hatch positions that are no "POS" line are stored all the same and reported in one
// message with their count.
QString GGVis(const QString& datei, const QString& stagingPfad);

// The text of the map toolbar's box for a failed read.
QString GGVisFehlertext(const QString& beschreibung);

// The staging database of this instance in the working directory: other instances that
// share the directory use their own file.
QString GGVisStagingPfad();

// How line records name their end points: by element number ("Standard") or by point
// number ("KafPlot"); the producing program's comment in the file header decides.
enum class GGVisBezug { Standard, KafPlot };
// The mode a comment line sets, or the one in force when the line names no producer
// (several markers in one line: the last in the fixed order wins).
GGVisBezug GGVisBezugAusZeile(const char* zeile, qsizetype länge, GGVisBezug bisher);

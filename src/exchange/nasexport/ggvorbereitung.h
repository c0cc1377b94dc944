#pragma once
// Preparation of the NAS working database for the GEOgraf export. The export looks survey
// points up by their coordinate text on the location tables and writes parcel numbers from
// the labels; in NAS data a point's identifier and marks sit on the point object and a
// label reaches its parcel only through a link table. This step closes both gaps in the
// database itself, so the export can read one table at a time:
//   - `position` of the three location tables becomes an indexed text field;
//   - the tables the export seeks by `id` get an index `id`;
//   - every `AP_PTO` label gets `flstnr` (parcel number text) and `FKZ` (parcel key);
//   - point identifiers, mark codes and boundary-point properties are copied from the
//     point tables onto their location records.
// It runs headless; progress texts and protocol lines go to the caller's sink.
#include "ggfortschritt.h"

#include <QString>
#include <functional>

class Datenbank;

struct VorbereitungRückmeldung
{
    std::function<void(const QString& text)> status;       // progress label
    std::function<void(const QString& text)> protokoll;    // one protocol line (text begins ", ")
    // Failures of one pass: their count and the first message. An unattended run logs them;
    // the window shows one box per pass.
    std::function<void(int anzahl, const QString& ersteMeldung)> fehler;
    // Both bars get the maximum 4; bar 1 shows the pass (1 labels, 2 survey points,
    // 3 boundary points, 4 building points, 0 at the end), bar 2 stays at 1 from the labels on.
    GGFortschritt fortschritt;
};

// The parcel number text of a 20-character parcel key: numerator (characters 10 to 14)
// without leading zeros, then "/" and the denominator when it is above 0; a denominator
// that is not a number keeps its non-digits ("00A0" gives "12/A"); "0000" gives the
// numerator alone.
QString GGFlurstuecksnummer(const QString& kennzeichen);

// The boundary-point property list as the export writes it: each ";"-separated code
// trimmed, "0118"/"118" and "0119"/"119" become "PA:0118"/"PA:0119", "0151" is left out.
QString GGSonstigeEigenschaft(const QString& codes);

// Runs the preparation on the open NAS working database. Faults on single records, and a
// point table that is missing, are counted and reported once per pass; the pass goes on.
// A missing location table, link table, `AP_PTO` or `AX_Flurstueck` throws DBFehler (the
// export cannot go on without them). Answers the number of reported failures.
int VorbereitungGGOUT(Datenbank& db, const VorbereitungRückmeldung& rückmeldung = {});

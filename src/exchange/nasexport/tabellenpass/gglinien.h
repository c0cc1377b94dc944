#pragma once
// The line records of one NAS record: its arcs with radius, then every straight segment of
// its lines or rings, between the point records already written. Collects the record's
// line numbers and its outline (vertices and arc entries) for its object and hatch.
//
// Two halves: `GGLinienVorbereiten` reads the record's geometry and finds the points it
// refers to (the reading stage, beside the writing one); `GGLinienSchreiben` numbers and
// writes the lines.
#include "exchange/nasexport/ggbytes.h"
#include "exchange/nasexport/ggpunktindex.h"
#include "ggsatz.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

class Datensatz;

// The boundary-kind number of an `artDerFlurstuecksgrenze` text: the first of 7104, 7106,
// 7107, 7003, 3000 that occurs in it, else 0.
int GGGrenzart(const QString& art);

// Which lines of a record a call writes. The table pass writes a record's arcs and rings and
// leaves the lines of a record without a ring (a building line, a wall, a groyne in any
// table) to a pass after every table, so that those lines come after all others and every
// other record keeps the numbers it had before such lines were written. A presentation
// object (a table beginning "AP_") is no line object: the leader of a label is drawn by
// its text.
enum class GGLinienTeil
{
    Alle,             // everything of the record
    OhneLinienobjekt, // the table pass: arcs and rings; a line object is only reported
    NurLinienobjekt,  // the closing pass: the straight lines of a line object, nothing else
};

// What the writing of a record's lines leaves for its object and hatch.
struct GGLinien
{
    qint64 von = 0, anzahl = 0;              // the record's line numbers: von, von + 1, ...
    std::vector<GGUmrissEintrag> umriss;
};

// Reads the geometry of the record (fields the table lacks read as empty). Never throws: a
// failure is kept in d.fehler for the writing.
void GGLinienVorbereiten(const QString& tabelle, const GGFelder& f, const GGPunktIndex& punkte, GGLinienTeil teil,
                         GGLinienDaten& d);

// Writes the record's lines with `code` (the file's bytes) into `aus`. Throws the failure
// of the reading where the writing meets it (a Null field, an arc with fewer than six
// numbers, malformed coordinates); `schritt` names the pass.
void GGLinienSchreiben(const GGLinienDaten& d, std::string_view tabelle, std::string_view code, GGLinienTeil teil,
                       qint64* linienNr, GGZeilen& aus, QString* schritt, GGLinien& erg);

// An outline entry as its hatch writes it: "<easting>,<northing>" with three decimals, or
// the arc entry "1e+101,<radius>" (or 102).
void GGUmrissText(const GGLinienDaten& d, const GGUmrissEintrag& e, std::string& ziel);

// ---- The steps on one record set row, for checks ---------------------------------------
struct GGLinienErgebnis
{
    QStringList linien;     // numbers of the record's line records, in writing order
    QStringList umriss;     // outline: point keys and arc entries ("1e+101,<radius>")
    bool mitBogen = false;
    bool linienobjekt = false;
};

class GGLinienSchritt
{
public:
    explicit GGLinienSchritt(const GGPunktIndex& punkte) : punkte_(punkte) {}
    GGLinienErgebnis Datensatz(const QString& tabelle, const ::Datensatz& rs, const QString& code, qint64* linienNr,
                               const std::function<void(const QString&)>& zeile, QString* schritt = nullptr,
                               GGLinienTeil teil = GGLinienTeil::Alle);

private:
    const GGPunktIndex& punkte_;
};

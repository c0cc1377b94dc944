#pragma once
// The line records of one NAS record: its arcs with radius, then every straight segment of
// its lines or rings, between the point records already written. Collects the record's
// line numbers and its outline (vertex keys and arc entries) for its object and hatch.
#include "database/dao.h"
#include "ggpunktindex.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class Datenbank;
class Datensatz;

// The boundary-kind number of an `artDerFlurstuecksgrenze` text: the first of 7104, 7106,
// 7107, 7003, 3000 that occurs in it, else 0.
int GGGrenzart(const QString& art);

struct GGLinienErgebnis
{
    QStringList linien;     // numbers of the record's line records, in writing order
    QStringList umriss;     // outline: point keys and arc entries ("1e+101,<radius>")
    bool mitBogen = false;
    bool linienobjekt = false;   // a record without a ring whose position holds lines
};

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

class GGLinienSchritt
{
public:
    // `punkte`: the collected pairs, whose numbers are the point records' elements.
    explicit GGLinienSchritt(const GGPunktIndex& punkte);
    // Writes the record's lines with `code`. Fields the table lacks read as empty. Throws
    // DBFehler for an arc with fewer than six numbers and for malformed coordinates;
    // `schritt` then names the pass.
    GGLinienErgebnis Datensatz(const QString& tabelle, const ::Datensatz& rs, const QString& code, qint64* linienNr,
                               const std::function<void(const QString&)>& zeile, QString* schritt = nullptr,
                               GGLinienTeil teil = GGLinienTeil::Alle);
    // With a byte sink, the straight line records (the bulk of a file) go to it as finished
    // Windows-1252 lines without CR LF, in their place among the lines given to `zeile`.
    void RohAusgabe(std::function<void(const char* daten, std::size_t länge)> roh) { roh_ = std::move(roh); }

private:
    QString Element(const GGSchluessel& schlüssel) const;
    void GeradeSchreiben(qint64 nr, const GGSchluessel& a, const GGSchluessel& b, const QString& code,
                         const std::function<void(const QString&)>& zeile);
    const GGPunktIndex& punkte_;
    std::function<void(const char*, std::size_t)> roh_;
    QString codeText_;          // the code whose bytes are in codeBytes_
    std::string codeBytes_, satz_;
};

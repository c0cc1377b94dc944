#pragma once
// The reading stages of the table pass. `GGLeser` walks the NAS tables in the pass's order
// on a connection of its own and reads each record's fields by prepared column numbers;
// `GGVorbereitung` prepares a record's steps (geometry parsed once, points found by their
// key, labels looked up). The writing stage then only numbers and writes. Records travel in
// batches of one table.
#include "gglinien.h"
#include "ggobjekte.h"
#include "ggsatz.h"
#include "ggschraffur.h"

#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class GGPunktIndex;

struct GGStapel
{
    std::size_t tabelle = 0;     // in the pass's table list
    bool anfang = false;         // the first batch of its table
    bool mitPosition = false;
    qint64 ohnePosition = 0;     // the records of a table without `position` (none in `sätze`)
    std::size_t anzahl = 0;      // records used in `sätze`
    std::vector<GGSatz> sätze;   // reused from batch to batch
};

struct GGLeserOptionen
{
    const GGPunktIndex* punkte = nullptr;
    bool schraffur = true;
    QString werteart;             // the land-use catalogue
    GGLinienTeil teil = GGLinienTeil::OhneLinienobjekt;
};

// The steps of a record prepared: geometry parsed, points found, labels looked up on the
// preparer's own connection. Each of the two reading stages has one and prepares its share
// of a batch's records; a record's preparation needs nothing of any other.
class GGVorbereitung
{
public:
    GGVorbereitung(Datenbank db, const QStringList& tabellen, const GGLeserOptionen& o)
        : tabellen_(tabellen), o_(o), verweise_(std::move(db)), nutzung_(o.werteart)
    {
    }
    // The stage that reads the batch takes three of every seven records (about what leaves
    // both stages the same work), the other stage the rest.
    void Vorbereiten(GGStapel& s, bool leser);

private:
    const QStringList& tabellen_;
    const GGLeserOptionen& o_;
    GGVerweise verweise_;
    GGNutzung nutzung_;
};

// The first reading stage: the records of a batch read from their table.
class GGLeser
{
public:
    // `tabellen` in the pass's order; the compiled table "Alkis" is passed over. The closing
    // pass (teil NurLinienobjekt) prepares only the lines.
    GGLeser(Datenbank db, QStringList tabellen, GGLeserOptionen o);
    ~GGLeser();
    // Fills the next batch; false at the end. Throws DBFehler for a failing read.
    bool Füllen(GGStapel& s);
    const QStringList& Tabellen() const { return tabellen_; }
    Datenbank& Db() { return db_; }
    const GGLeserOptionen& Optionen() const { return o_; }

private:
    struct Plan;
    bool Öffnen(std::size_t tabelle);
    Datenbank db_;
    // One read transaction for the whole walk: the database is locked once, not for every
    // statement (a rollback when it ends: nothing was written).
    Transaktion lesen_;
    QStringList tabellen_;
    GGLeserOptionen o_;
    std::size_t nächste_ = 0;
    std::unique_ptr<Plan> plan_;
};

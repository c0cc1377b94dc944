#pragma once
// The reading stages of the table pass. `GGLeser` walks the NAS tables in the pass's order
// on a connection of its own, reads each record's fields by prepared column numbers and
// prepares its steps (geometry parsed once, points found by their key); `GGBezüge`, on a
// connection of its own as well, looks up the labels of parcels and texts and prepares the
// steps that need them. The writing stage then only numbers and writes. Records travel in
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

class GGLeser
{
public:
    // `tabellen` in the pass's order; the compiled table "Alkis" is passed over. The closing
    // pass (teil NurLinienobjekt) prepares only the lines.
    GGLeser(Datenbank db, QStringList tabellen, GGLeserOptionen o);
    ~GGLeser();
    // Fills the next batch; false at the end. Throws DBFehler for a failing read.
    bool Füllen(GGStapel& s);

private:
    struct Plan;
    bool Öffnen(std::size_t tabelle);
    void Vorbereiten(GGSatz& satz);
    Datenbank db_;
    // One read transaction for the whole walk: the database is locked once, not for every
    // statement (a rollback when it ends: nothing was written).
    Transaktion lesen_;
    QStringList tabellen_;
    GGLeserOptionen o_;
    std::size_t nächste_ = 0;
    std::unique_ptr<Plan> plan_;
    GGNutzung nutzung_;
};

// The steps of a batch's records that look up labels: the objects of parcels, the texts.
class GGBezüge
{
public:
    GGBezüge(Datenbank db, QStringList tabellen) : tabellen_(std::move(tabellen)), verweise_(std::move(db)) {}
    void Vorbereiten(GGStapel& s);

private:
    QStringList tabellen_;
    GGVerweise verweise_;
};

#pragma once
// The export's own working database: every coordinate pair that a geometry of the NAS
// data uses, once (`daten`), the numbered points (`normal`) and the log of written records
// (`GgOutDaten`). It is a SQLite file with a bounded page cache, so a county of several GB
// keeps nothing per coordinate in memory; it is deleted when the run ends.
#include "database/dao.h"
#include "ggfortschritt.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// The three-decimal key of a coordinate pair ("395123.456,5812345.678"): the values are
// compared as numbers, so "412345.67" and "412345.670" are the same point.
QString GGKoordinatenSchluessel(const QString& rechts, const QString& hoch);

// The value of `feld` in the first row (table order) of `tabelle` whose `index` equals the
// key: the empty text for an empty key, "-1" for no row or no table. The statements are
// prepared once per run in `cache`.
QString GGErsterWert(Datenbank& db, std::map<QString, Anweisung>& cache, const QString& tabelle, const QString& index,
                     const QString& feld, const QString& schlüssel);

// The tables of the NAS working database in the order the passes walk them: ascending
// names, case ignored, the engine's own tables left out.
QStringList GGTabellen(Datenbank& nas);

struct GGBezugssystem
{
    QString epsg;            // e.g. "25833"
    QString zone;            // e.g. "33"
    QString höhensystem;     // the delivery's height system text; empty: every system counts as it
    // Asked once per run when a coordinate names an unknown system: true assigns the run's
    // system to all of them. An unattended run answers Yes without waiting (and logs it).
    std::function<bool()> zuordnenFragen;
};

class GGArbeitsdatenbank
{
public:
    // Creates the file (an existing one is replaced). Throws DBFehler.
    void Erstellen(const QString& pfad);
    // Closes and deletes the file.
    void Entfernen();
    Datenbank& Db() { return db_; }
    QString Pfad() const { return pfad_; }

    // Collects the coordinates of every NAS table with a `position` field (ascending table
    // names, the compiled table "Alkis" left out) into `daten`, with the table that booked
    // each pair (parcels and buildings win, any other second use empties it). Throws DBFehler
    // for a geometry table without `srsName` (3265), a null `position` and an odd value
    // count. Bar 2 shows 2; bar 1 gets the number of geometry records as its maximum and
    // the count at every 1000th record.
    void KoordinatenSammeln(Datenbank& nas, const GGBezugssystem& system,
                            const std::function<void(const QString&)>& status = {},
                            const GGFortschritt& fortschritt = {});

    int EpsgFehlerZahl() const { return fehlerZahl_; }
    QString EpsgFehlerText() const { return fehlerText_; }   // the comment block (CR LF lines)
    // The table the pass visited last and the `id` of its record then (also after a
    // complete pass: the export's error message names them).
    QString LetzteTabelle() const { return tabelle_; }
    QString LetzteId() const { return id_; }

private:
    Datenbank db_;
    QString pfad_;
    int fehlerZahl_ = 0;
    QString fehlerText_;
    QString tabelle_, id_;
};

#pragma once
// The export's own working data: every coordinate pair that a geometry of the NAS data
// uses, once, numbered in the order first met and with the table that booked it (a compact
// hash, `GGPunktIndex`); the point records built from them, written into the GRAFBAT file
// or spilled to a file beside the working database. The working database holds no rows: the
// texts the parcels refer to are found in memory (GGTextNummern). Both files are deleted
// when the run ends.
#include "database/dao.h"
#include "ggfortschritt.h"
#include "ggpunktindex.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GrafbatDatei;

// The three-decimal key text of a coordinate pair ("395123.456,5812345.678"): the values are
// compared as numbers, so "412345.67" and "412345.670" are the same point.
QString GGKoordinatenSchluessel(const QString& rechts, const QString& hoch);

// The text of a column of the current row, as the database layer reads it, in UTF-8 (the
// empty text for Null).
void Spaltentext(Anweisung& a, int spalte, std::string& ziel);

// The tables whose positions the export reads as points: the point locations (the point
// step finds a point's location by its pair) and the labels (the text step puts a text at
// each ";"-separated position).
bool GGPunkttabelle(const QString& tabelle);
// A point's position holds one value (a height), two (a place) or three (a place with its
// height). Throws DBFehler 9 for a ";"-separated part of more values, quoting it: read in
// pairs, "412000 5712000 1 1" would make a point (1, 1) the delivery never had, or a line to
// a point that was never written.
void GGPunktPrüfen(std::string_view position);

// The tables of the NAS working database in the order the passes walk them: ascending
// names, case ignored, the engine's own tables left out.
QStringList GGTabellen(Datenbank& nas);
// Whether the table pass visits a record: some table of the list but "Alkis" has one.
bool GGTabellenMitSätzen(Datenbank& nas, const QStringList& tabellen);

struct GGBezugssystem
{
    QString epsg;            // e.g. "25833"
    QString zone;            // e.g. "33"
    QString höhensystem;     // the delivery's height system text; empty (none declared): matches no system
    // Asked once per run when a coordinate names an unknown system: true assigns the run's
    // system to all of them. An unattended run answers Yes without waiting (and logs it).
    std::function<bool()> zuordnenFragen;
};

class GGArbeitsdatenbank
{
public:
    // Creates the file (an existing one is replaced). Throws DBFehler.
    void Erstellen(const QString& pfad);
    // Closes and deletes the file and the spilled point records, and drops the points.
    void Entfernen();
    QString Pfad() const { return pfad_; }

    // The collected pairs; point i is the point record with element number i.
    GGPunktIndex& Punkte() { return punkte_; }
    const GGPunktIndex& Punkte() const { return punkte_; }
    // The table that booked a point (empty for a pair used twice outside parcels and
    // buildings).
    QString Layer(std::uint32_t punkt) const;
    // The table number of a name for the booking (added when new).
    std::int16_t TabellenNummer(const QString& tabelle);
    const QStringList& Tabellennamen() const { return tabellen_; }

    // The point records, spilled as finished Windows-1252 lines (CR LF included) while the
    // point step builds them and written into the GRAFBAT file in one piece; or, with
    // `direkt`, written into that file at once (the file then shows them in its order, and
    // PunktzeilenSchreiben only shows the progress). Throws DBFehler when the spill file or
    // the file cannot be written.
    void PunktzeilenBeginnen(GrafbatDatei* direkt = nullptr);
    void Punktzeile(const char* daten, std::size_t länge);
    void PunktzeilenBeenden();
    qint64 PunktzeilenAnzahl() const { return punktzeilen_; }
    // Appends every spilled line to `datei`; false when a write failed (datei.Fehler()).
    // `jeHundert` is called after every hundredth point record (with its attribute line) is
    // in the file, with the number of point records written. Throws DBFehler when the spill
    // file cannot be read back.
    bool PunktzeilenSchreiben(GrafbatDatei& datei, const std::function<void(qint64 punkte)>& jeHundert = {});
    // The spilled lines as text (for checks).
    QStringList PunktzeilenText();

    // Collects the coordinates of every NAS table with a `position` field (ascending table
    // names, the compiled table "Alkis" left out) into the point index, with the table that
    // booked each pair (parcels and buildings win, any other second use empties it). Throws DBFehler
    // for a geometry table without `srsName` (3265), a null `position`, an odd value count,
    // a value that is no number (GGZahl) and a point of more than three values
    // (GGPunktPrüfen). Bar 2 shows 2; bar 1 gets the number of geometry records as its maximum and
    // the count at every 1000th record.
    void KoordinatenSammeln(Datenbank& nas, const GGBezugssystem& system,
                            const std::function<void(const QString&)>& status = {},
                            const GGFortschritt& fortschritt = {});

    int EpsgFehlerZahl() const { return fehlerZahl_; }
    QString EpsgFehlerText() const { return fehlerText_; }   // the comment block (CR LF lines)
    // The table the pass visited last and the `id` of its record then (also after a
    // complete pass: the export's error message names them).
    QString LetzteTabelle() const { return tabelle_; }
    QString LetzteId() const { return QString::fromStdString(id_); }
    // The point identifier of that record when the pass stopped at it and its table has one
    // (a point location), else empty.
    QString LetztePunktkennung() const { return QString::fromStdString(kennung_); }

private:
    void PunktzeilenLeeren();
    Datenbank db_;
    QString pfad_;
    GGPunktIndex punkte_;
    QStringList tabellen_;
    std::string punktpuffer_;
    std::unique_ptr<QFile> spill_;
    GrafbatDatei* direkt_ = nullptr;
    qint64 punktzeilen_ = 0;
    qint64 punktsätze_ = 0;           // the point records among the lines
    qint64 gespillt_ = 0;             // bytes already in the spill file
    std::vector<qint64> hunderter_;   // where point record 100k + 1 begins in the spill
    int fehlerZahl_ = 0;
    QString fehlerText_;
    QString tabelle_;
    std::string id_;
    std::string kennung_;
};

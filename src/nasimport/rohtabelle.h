#pragma once
// The reorganisation's rows of table `Alkis` on their way to the mapping script.
//
// The rows are assembled in memory as compact cell lists. The script mostly reads them
// once (INSERT INTO its own table ... SELECT ... FROM "Alkis") and drops them, so they are
// offered to it as a temporary table that reads straight from memory instead of being
// written into the database first. Whatever the script does beyond reading them (adding,
// renaming or deleting fields, changing rows, indexing, keeping them) first turns them into
// an ordinary temporary table with the same name, columns, declarations and row numbers.
#include "database/dao.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

// A row's cells in one byte array: per cell its column (2 bytes), its kind (1 byte), the
// length of its data (4 bytes) and the data (UTF-8 text, 8-byte number or binary).
// A Null value has no cell.
void ZelleAnhängen(QByteArray& b, int spalte, const Wert& w);
// The same for a cell's data as they stand in a row (UTF-8 text, the 8 bytes of a number,
// binary data).
void ZelleAnhängen(QByteArray& b, int spalte, Wert::Art art, const char* daten, qsizetype länge);

struct RohZeilen
{
    // Row r of the table consists of the cells of buchungen[quelle[r]], overridden by the
    // cells of eigentümer[r] (when there is such an array).
    std::vector<QByteArray> buchungen;
    std::vector<int> quelle;
    std::vector<QByteArray> eigentümer;
};

// Replaces table `tabelle` of the main database (whose columns the cells number in its
// column order) by a temporary table of the same name holding the rows.
void RohtabelleAnlegen(Datenbank& db, const QString& tabelle, std::shared_ptr<const RohZeilen> zeilen);
// True while the rows are still read from memory.
bool RohtabelleImSpeicher(Datenbank& db);
// Turns the rows read from memory into an ordinary temporary table (nothing when they are
// not in memory any more).
void RohtabelleFestschreiben(Datenbank& db);
// Whether executing `sql` would do more with the rows in memory than read or drop them
// (also true when that cannot be told beforehand).
bool RohtabelleBrauchtTabelle(Datenbank& db, const QString& sql);
// Forgets the rows (the end of a run); an in-memory table still there is dropped.
void RohtabelleFreigeben(Datenbank& db);

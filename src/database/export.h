#pragma once
// Whole-database services: a table as an Excel workbook (.xlsx), and compaction in place.
#include <QString>

// Writes all rows of `tabelle` of the database at `datenbankPfad` into sheet `blatt` of
// the workbook at `mappePfad` (.xlsx; first row the field names). The workbook is written
// to a temporary file beside the target and renamed over it when complete. A workbook
// that exists while `überschreiben` is not set is refused (a new sheet cannot be added to
// an existing workbook), and left as it was. `passwort` and `treiberVersion` are accepted
// for the callers' sake: SQLite databases have no password and the workbook format is fixed.
// Failures show "Fehler beim Export der Tabelle nach Excel" and answer false.
bool DAO_ExportExcel(const QString& datenbankPfad, const QString& tabelle, const QString& mappePfad,
                     const QString& blatt, const QString& passwort, const QString& treiberVersion,
                     bool überschreiben);

// Compacts the closed database file in place: VACUUM INTO a work file in the working folder,
// which then takes the original's place in one step and keeps its mode. Only a regular file
// of the user's own with no other name is compacted: it is opened once without following a
// link, SQLite reads that very file through the descriptor, and the copy takes the name only
// while the name still holds that file (see DateiEinsetzenStatt). The database stays locked
// against other writers until then. False without a message when there is no such file or
// the name holds anything else (a link, another user's file, a second name: the database stays
// as it is); a failure (a file that is no database, one that SQLite's integrity check finds
// damaged, one in use, one with a journal or log beside it that holds more than the file, a
// name swapped meanwhile) shows a message titled "Fehler" and leaves the database file as it
// was. The message of a damaged one names the database and the check's first line.
bool DAO_Komprimieren(const QString& pfad);

// Compacts the (closed) database file as DAO_Komprimieren does when a quarter or more of its
// pages are free; a file without much free space would only be copied page by page to the
// same content. True when it was compacted.
bool DAO_KomprimierenWennNötig(const QString& pfad);

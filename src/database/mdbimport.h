#pragma once
// Legacy Access databases (.mdb: saved NAS databases, point databases of older
// installations). They are read through mdbtools into a new SQLite working copy; the .mdb
// file itself is only ever opened for reading.
#include "database/dao.h"

#include <QString>

// True when the path names a legacy Access file (ending ".mdb" or ".accdb", any case).
bool IstAltDatenbank(const QString& pfad);

// Copies every user table of the .mdb (fields with their DAO types, rows, indexes) into a
// new SQLite database at `zielPfad` (an existing file there is replaced only when the copy
// is complete). Throws DBFehler when the file cannot be read.
void MdbNachSqlite(const QString& mdbPfad, const QString& zielPfad);

// Opens a database file: a .mdb is first copied into a new working copy in
// `tempArbeitsverzeichnis` (name "_tmpMdb_" + base name + "_" + time stamp + ".sqlite"),
// which is opened; any other file is opened directly. Throws DBFehler.
Datenbank DatenbankÖffnenOderUmwandeln(const QString& pfad, bool nurLesen = false);

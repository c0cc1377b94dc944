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
// is complete). The conversion runs in the helper `katavo_mdb` beside the program, in a
// working file of the working folder, while the window goes on (ESC cancels it): a damaged
// file that crashes the MDB library, or makes it run past its bounds of time and size, ends
// that process alone, and nothing the library prints reaches the terminal. Throws DBFehler
// when the file cannot be read (3049: damaged), or when the conversion was cancelled (3059);
// the working file is then gone.
void MdbNachSqlite(const QString& mdbPfad, const QString& zielPfad);

// Opens a database file: a .mdb is first copied into a new working copy in
// `tempArbeitsverzeichnis` (name "_tmpMdb_" + base name + "_" + time stamp + ".sqlite"),
// which is opened; any other file is opened directly. Throws DBFehler.
Datenbank DatenbankÖffnenOderUmwandeln(const QString& pfad, bool nurLesen = false);

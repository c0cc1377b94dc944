#pragma once
// The conversion of a legacy Access file into SQLite itself. The MDB library it goes through
// can crash on a damaged file and prints names from inside the file to the error output as
// they stand: only the conversion helper runs it, in a process of its own (MdbNachSqlite,
// mdbimport.h, starts that helper and is what the program calls).
#include <QByteArray>
#include <QString>

// Copies every user table of the legacy file named `quelle` (fields with their DAO types,
// rows, indexes) into `ziel`, an empty file that becomes the SQLite database; on a failure
// `ziel` holds a part of it. Throws DBFehler, numbered 3343 when the library does not take the
// file for an Access database.
void MdbInSqliteUmwandeln(const QByteArray& quelle, const QString& ziel);

#pragma once
// A database read through a descriptor the caller opened and judged. SQLite opens a main
// database by its name, and a name in a folder others may write into can lead elsewhere by
// the time SQLite opens it (a link swapped in after the check). Here SQLite reads the very
// file behind the descriptor and never looks up a name for it.
#include <QString>

struct sqlite3;

// Opens a read-only connection to the database in the file behind `fd` (a regular file open
// for reading). The caller keeps `fd` open, and the database locked (DeskriptorSperren), until
// the connection is closed. The connection's other files (an attached database, the output of
// VACUUM INTO, temporary files) are opened by name as usual. No journal or log beside the
// file is looked at, the file counts as unchanging while it is read: a database in WAL mode
// is read as its file holds it, so the caller makes sure that no log holds more (an empty
// log after a clean close). Answers the connection (close it with sqlite3_close), or nullptr
// with SQLite's result code in *nummer and its text in *text.
sqlite3* DeskriptorVerbinden(int fd, int* nummer, QString* text);

// Takes on `fd` the locks that SQLite's own connections on this system take to read
// (SHARED) and to begin writing (RESERVED), so that no other connection writes the database
// until `fd` is closed; readers go on. With `allein`, also the lock of a writer that commits
// (EXCLUSIVE), so that no other connection is open at all: a database in WAL mode needs it,
// as its connections hold a read lock for as long as they are open and write into the log
// without locking the file. Tries for up to `millisekunden`. False when another connection
// writes, holds a write lock or (with `allein`) is open for that long (`fd` must be open
// for writing).
bool DeskriptorSperren(int fd, bool allein = false, int millisekunden = 2000);

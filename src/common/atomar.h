#pragma once
// Outputs reach their target in one step. A library that writes its file by name (the
// spreadsheet, the database, the ZIP writer) builds it in the working folder, a folder of
// the user's own; the finished file is then put in place of the target. Nothing is ever
// created under a fixed or guessable name beside the target, where a co-user of a shared
// folder could have planted a link.
#include <QString>

// A new, empty file that only the user may read and write (0600), under a unique name in
// the working folder (`tempArbeitsverzeichnis`; without a usable one the system's
// temporary folder), ending in `endung`. Answers its path; empty with *fehler set on failure.
QString ArbeitsDateiAnlegen(const QString& endung, QString* fehler = nullptr);

// Puts the finished file `fertig` in place of `ziel`, so that a reader sees the old file or
// the new one and never half a file. On the same file system it is renamed; on another one
// (a USB stick, a share) it is copied into a temporary file that is created exclusively
// beside `ziel` (unique name, mode 0600, never opened through a link), synced and renamed
// over `ziel`. The new file keeps the rights `fertig` had. A link at `ziel` itself is
// replaced, never followed. Afterwards `fertig` is gone, also after a failure; then `ziel`
// is as it was, no temporary file is left and *fehler holds the German reason.
bool DateiEinsetzen(const QString& fertig, const QString& ziel, QString* fehler = nullptr);

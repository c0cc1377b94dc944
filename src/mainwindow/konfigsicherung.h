#pragma once
// Backup of the configuration folder into a ZIP archive and its restore. The backup holds
// every file of the folder (subfolders included) under its path relative to the folder.
// The restore checks every entry before it writes anything: an absolute path, a ".."
// step, a drive letter or a link refuses the whole archive. Each file is written to a
// temporary file beside its target and renamed over it when complete. Both stop at the
// first failing step and report it.
#include <QString>

struct SicherungsErgebnis
{
    bool ok = false;
    QString titel;     // the failing step ("Fehler beim Zip-Datei öffnen!   " ...)
    QString text;      // what went wrong
    int dateien = 0;   // files written into the archive or restored
};

SicherungsErgebnis KonfigurationSichern(const QString& configOrdner, const QString& zipDatei);
SicherungsErgebnis KonfigurationZurücklesen(const QString& zipDatei, const QString& configOrdner);

// True when an entry name may be extracted below the target folder.
bool ZipEintragSicher(const QString& name);

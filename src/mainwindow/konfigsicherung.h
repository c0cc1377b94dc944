#pragma once
// Backup of the configuration folder into a ZIP archive and its restore. The backup holds
// every file of the folder (subfolders included) under its path relative to the folder,
// except the access-data files (they never leave the user's own store); the archive is
// written for the user alone (0600). The restore checks every entry before it writes
// anything: an absolute path, a ".." step, a drive letter or a link refuses the whole
// archive, and so does an entry larger than the limits below (checked against the header
// and again while unpacking). The archive is unpacked into a staging folder beside the
// configuration folder; only when every entry unpacked and checked out are the files
// moved into the folder. On any failure the folder stays as it was. Both report the first
// failing step.
#include <QString>
#include <QtGlobal>

struct SicherungsErgebnis
{
    bool ok = false;
    QString titel;     // the failing step ("Fehler beim Zip-Datei öffnen!   " ...)
    QString text;      // what went wrong
    int dateien = 0;   // files written into the archive or restored
};

// Limits of a restore: the configuration holds settings, tables and templates of a few
// megabytes; anything far larger is no backup of it.
struct SicherungsGrenzen
{
    qint64 eintrag = qint64(64) << 20;     // bytes of one unpacked entry
    qint64 gesamt = qint64(256) << 20;     // bytes of all entries together
    qint64 verhältnisAb = qint64(1) << 20; // entries from this size on must not be packed
    double verhältnis = 200;               // tighter than this (unpacked : packed)
};

SicherungsErgebnis KonfigurationSichern(const QString& configOrdner, const QString& zipDatei);
SicherungsErgebnis KonfigurationZurücklesen(const QString& zipDatei, const QString& configOrdner,
                                            const SicherungsGrenzen& grenzen = {});

// True when an entry name may be extracted below the target folder.
bool ZipEintragSicher(const QString& name);

// True for the files that hold access data ("*.key", "*.key.migriert", "wfs-zugang"):
// they are neither backed up nor readable by others.
bool IstZugangsdatei(const QString& name);

/*
 * Lists the folder once, then counts, asks and deletes from that same snapshot, so files that
 * appear while the question is open are left alone.
 */
#include "map/fenster/arbeitsordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

int ArbeitsverzeichnisAufräumen(const Aufräumumgebung& u)
{
    const QDir dir(u.ordner);
    if (u.ordner.isEmpty() || !dir.exists())
        return -1;
    const QFileInfoList dateien = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    const int anzahl = int(dateien.size());
    // Exactly 10000 files still give -1; 10001 is the first count that asks.
    if (anzahl <= 10000 || u.andereInstanz || !u.frage)
        return -1;
    if (!u.frage(QStringLiteral("Im temporären Verzeichnis wurden über ") + QString::number(anzahl) +
                 QStringLiteral(" Dateien vorgefunden!\nAlle Dateien löschen?   ")))
        return 0;
    QSet<QString> behalten;
    for (const QString& b : u.behalten) {
        if (b.isEmpty())
            continue;
        // Made absolute because the loop below compares absolute paths; a relative entry would
        // never match.
        const QString p = QFileInfo(b).absoluteFilePath();
        // The empty ending keeps the file itself; x.db also protects x.db-journal, x.db-wal and
        // x.db-shm.
        for (const char* endung : {"", "-journal", "-wal", "-shm"})
            behalten.insert(p + QLatin1String(endung));
    }
    int gelöscht = 0;
    for (const QFileInfo& f : dateien) {
        if (behalten.contains(f.absoluteFilePath()))
            continue;
        if (f.fileName().startsWith(QLatin1String("katavo-")) && f.fileName().endsWith(QLatin1String(".lock")))
            continue;
        // A file that cannot be deleted stays; the others still go.
        if (QFile::remove(f.absoluteFilePath()))
            ++gelöscht;
    }
    return gelöscht;
}

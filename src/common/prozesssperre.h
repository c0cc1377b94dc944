#pragma once
// Whether the process that made a work file has ended. Every running instance holds an
// exclusive lock (flock and an open-file record lock) on its lock file
// "katavo-<Kennung>.lock" in the working folder for its whole life. The system releases
// that lock however the process ends, a kill included, and the lock also holds between
// computers that share the folder over the network and between containers, where a
// process number tells nothing about a process. Work files
// carry the Kennung in their name; they go only when the lock file of their Kennung is
// there and nobody holds its lock. A file whose holder cannot be judged (no lock file, a
// lock that cannot be tested) stays.
#include <QHash>
#include <QString>
#include <QStringList>

// The number that this instance's work-file names carry: its process id, unless another
// running instance (of another computer or process-id namespace) holds the lock of that
// number in the working folder; then a number above every process id (the id plus a
// multiple of 2^22), so that no two running instances share one.
qint64 ProzessKennung();

// "katavo-<kennung>.lock"
QString SperrdateiName(qint64 kennung);
// The Kennung a lock file's name carries; -1 for any other name.
qint64 SperrdateiKennung(const QString& name);

enum class Prozessstand
{
    Läuft,       // its lock is held
    Beendet,     // its lock file is there and nobody holds the lock
    Unbekannt,   // no lock file, or one whose lock cannot be tested
};

// The lock of this instance.
class Prozesssperre
{
public:
    Prozesssperre() = default;
    ~Prozesssperre() { Freigeben(false); }
    Prozesssperre(const Prozesssperre&) = delete;
    Prozesssperre& operator=(const Prozesssperre&) = delete;

    // Takes the lock in `ordner` and fixes ProzessKennung by it. False with the German
    // reason in *fehler when no lock file can be made there. On a file system without
    // locks the instance runs without one (true): the others then cannot judge its files
    // and leave them.
    bool Nehmen(const QString& ordner, QString* fehler = nullptr);
    // Releases the lock; with `dateiLöschen` its file goes too (only while it is still the
    // one this instance locked). ProzessKennung is the process id again.
    void Freigeben(bool dateiLöschen);
    bool Genommen() const { return !datei.isEmpty(); }
    QString Datei() const { return datei; }
    // The folders noted in this instance's lock file (AusgabeordnerVermerken), also those an
    // ended instance of the same number had noted there.
    QStringList VermerkteOrdner() const;

private:
    QString datei;
    int fd = -1;
};

// Notes in the lock file of this instance (the one taken last) the folder `ordner`, in which
// a temporary output file of this instance is about to be made outside the working folder,
// once per folder. A judge that finds the instance ended then knows where its left-overs
// may lie (VermerkteOrdner). Without a lock taken nothing is noted.
void AusgabeordnerVermerken(const QString& ordner);

// Judges the lock files of other instances in one folder. The lock of an instance judged
// ended stays taken by the judge until it is destroyed: while its files are removed, no
// starting instance can take that Kennung.
class Sperrprüfung
{
public:
    explicit Sperrprüfung(const QString& ordner);
    ~Sperrprüfung();
    Sperrprüfung(const Sperrprüfung&) = delete;
    Sperrprüfung& operator=(const Sperrprüfung&) = delete;

    Prozessstand Stand(qint64 kennung);
    // Removes the lock file of an instance judged ended; false for any other.
    bool SperrdateiEntfernen(qint64 kennung);
    // The folders an instance noted in its lock file (AusgabeordnerVermerken), once it is
    // judged ended; empty for any other.
    QStringList VermerkteOrdner(qint64 kennung);

private:
    struct Urteil
    {
        Prozessstand stand = Prozessstand::Unbekannt;
        int fd = -1;
    };
    QString ordner;
    QHash<qint64, Urteil> urteile;
};

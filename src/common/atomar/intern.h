#pragma once
// What the pieces of common/atomar share: the system's reason for an error number, unique
// parts of names, the judgement of a file by device and inode, the hidden file beside a
// target, a name given only while no file holds it, and the clean-up of a folder before the
// first placement there.
#include "common/atomar_beobachter.h"
#include "common/schreibstand.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

struct ZweiterName;

namespace atomar {

QString Grund(int fehlerNummer);

// Tells the test's observer, if one is set, that the program has come to `m`.
void Moment(Einsetzmoment m);

// Whether this runs on the program's own thread, where messages and the cursor may be shown.
bool AufDemProgrammfaden();

// Takes the lock on a note of a held run, the open file description's own (it holds between
// processes and goes when the last descriptor of it closes, a kill included). False with errno.
bool NotizSperren(int fd);

// 16 hex digits, unique to the call.
QString Eindeutig();

// The file system cannot exchange names (or give a name only while it is free).
inline bool OhneTausch(int nummer) { return nummer == EINVAL || nummer == ENOSYS || nummer == ENOTSUP; }

inline bool Gleich(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The entry at `pfad` itself (a link is not followed) is the file `st`.
bool IstDatei(const QByteArray& pfad, const struct stat& st);

// TemporärenNamenLesen for a name as the folder holds it: bytes, which need not be UTF-8.
bool TemporärenNamenLesen(const QByteArray& name, QByteArray* datei, qint64* kennung);

// A new file created exclusively beside `ziel` under a unique hidden name (0600, never
// through a link). Answers the descriptor and the name, or -1 with errno set. The folder is
// noted in the lock file and cleaned up first (OrdnerAufräumen).
int TempBeimZielAnlegen(const QString& ziel, QString* temp);

// Writes all `länge` bytes to `fd` (an interrupted write goes on): 0, or the error number
// (ENOSPC for a write that wrote nothing).
int AllesSchreiben(int fd, const char* daten, std::size_t länge);

// Copies `quelle` into a file created exclusively beside `ziel` (its name goes to *temp),
// synced, with `modus`, or the mode of `quelle` when it is negative. False with *grund; then
// no temporary file is left.
bool KopieBeimZiel(const QString& quelle, const QString& ziel, QString* temp, QString* grund, int modus = -1);

// The mode of a new file of the user at `ziel`, whatever lies there now: 0600 in the working
// folder, else 0666 less the umask.
mode_t NeueDateiRechte(const QString& ziel);

// Gives the file at `von` the name `nach` only while no file holds that name: in one step
// where the file system can, else as a second name that cannot replace anything, else on a
// name reserved first by creating an empty file without rights there exclusively. Answers 0,
// EEXIST when the name is taken, or the system's error number; `von` is then as it was.
int NeuBenennen(const QByteArray& von, const QByteArray& nach);
// Such a reservation, as a process killed between the reservation and the rename leaves it.
bool IstReservierung(const struct stat& st);
// Moves the entry at `von` to `versteckt`, a hidden name unique to this process (TemporärerName)
// that holds nothing: that name is no user's and nobody can foresee it, so where the file
// system cannot give a name only while it is free a plain rename serves. 0 or the error number.
int Verstecken(const QByteArray& von, const QByteArray& versteckt);

// Gives the file under the hidden name `versteckt` a visible name beside `ziel` that no file
// holds: "<name>.gerettet", else "<name>.gerettet_2" and so on, and past those a name with a
// unique part. Answers that name; empty with *nummer set when the folder gives none (and the
// file stays where it is), also when nothing lies at `versteckt` any more (ENOENT).
QString Retten(const QByteArray& versteckt, const QString& ziel, int* nummer = nullptr);
// The same beside a target named by its bytes (which need not be UTF-8): answers the bytes.
QByteArray Retten(const QByteArray& versteckt, const QByteArray& ziel, int* nummer = nullptr);

// The rescue names of a file called `name` begin with this.
QByteArray RettungsStamm(const QByteArray& name);

// A take-back of this process left the user's own file or link at `ziel` (said as theirs): it
// gets a second visible name at once beside it, which a later run's output at `ziel` leaves
// alone; a placement of this process at that name keeps it too (BelasseneSichern). Answers the
// second name; nothing, with *grund, when it got none (nor for what is no file of the user's).
std::shared_ptr<const ZweiterName> BelassenVermerken(const QString& ziel, QString* grund = nullptr);
// Before this process puts a file at `ziel`: the file a take-back left there as the user's, while
// it is still at that name, is said to lie also under its second name; one that lost it since
// gets a new one ("<name>.gerettet", numbered when taken; a copy where the file system makes no
// second names). Once per such file. False with the German reason when it gets none: then
// nothing may take its name.
bool BelasseneSichern(const QString& ziel, QString* grund);
// The words of a placement at `ziel` that failed for `grund`.
QString NichtErsetzbar(const QString& ziel, const QString& grund);

// Whether the times of the file `st` cannot tell two writes in one second apart (no
// nanoseconds in its modification and change times, or a test says so).
bool GanzeSekunden(const struct stat& st);
// The SHA-256 of the content of the regular file `st` at `pfad` (a link is not followed);
// empty when it cannot be read whole.
QByteArray Inhaltssumme(const QByteArray& pfad, const struct stat& st);
// The same of the file open at `fd` (for reading, from its start, whatever its mode).
QByteArray Inhaltssumme(int fd);

// Removes the file `st` from `pfad`, a name the user sees, only while that name holds it:
// the entry is first moved to a hidden name of its own, and what came there is judged; a file
// that came meanwhile goes back to the name (or, when that is taken again, to a visible
// rescue name, which *gerettet gets). False when a file was left under a hidden name. With
// `abdruck` only while the file is still as that record says: one written since stays too.
bool EntfernenWennDatei(const QString& pfad, const struct stat& st, QString* gerettet = nullptr,
                        const schreibstand::Abdruck* abdruck = nullptr);

// Once per folder and process, before this process first creates or places a file there:
// a run that was killed while it placed its outputs there is taken back, and what runs that
// ended left there goes (ZurückgelasseneTemporäreLöschen). So a killed run's earlier outputs
// are back at their names before anything of this process can take them.
void OrdnerAufräumen(const QString& ordner);

}  // namespace atomar

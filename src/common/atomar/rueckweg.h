#pragma once
// The way back of a run's held outputs. Before the first of them takes its place, the run
// notes in each folder, in a small file of its own (".katavo.<Kennung>.<id>.rueckweg", the
// user's alone, written through AtomarDatei), for each output its target, the hidden name
// under which the new file waits (which, once the two names are exchanged, holds the earlier
// file), the hidden name the earlier file gets where names cannot be exchanged, and the new
// file's device and inode, and what stood at the target (none, or the file by device, inode,
// size and modification time); for each removal its target and the hidden name the removed file
// gets. The note also records what the complete new file was (its size, its modification time
// to the nanosecond, the digest of its content), and its writer holds a lock on it as long as
// the run lives. The note goes once every output stands, or once they are all taken back. A
// run killed in between leaves it: the next start in that folder (or the next writer there)
// takes back what the note names, judged by what lies at each name, before anything else there
// goes; a file at the target that is no longer the new file as it was is the user's and stays.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "common/schreibstand.h"

#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

struct Rückweg
{
    QString ziel;
    QString neu;            // where the new file waits; empty for a removal
    QString alt;            // the earlier file's second place (a removal: where it goes)
    dev_t neuGerät = 0;     // the new file, by device and inode
    ino_t neuKnoten = 0;
    schreibstand::Abdruck neuStand;   // and what it was when complete
    // Its change time once it took the target's name, which no tool of the user's sets back:
    // Offen until the placement is done and noted (a file at the target then is not provably the
    // run's), Ungeprüft in a note of an earlier version (its size and times alone judge it).
    enum class Platz { Ungeprüft, Offen, Gesetzt };
    Platz platz = Platz::Ungeprüft;
    struct timespec platzVerändert {};
    // The SHA-256 of what the run wrote, recorded before the placement: a file at the target
    // must hold it to be the run's where the change time cannot tell (not yet noted, moved by a
    // later placement, whole seconds). Empty in a note of an earlier version, which recorded it
    // only where the file system's times are whole seconds.
    QByteArray inhalt;
    // What stood at an output's target when the note was written: so a later start knows the
    // earlier file when a take-back that was killed before its note went has put it back.
    enum class Vorher { Unbekannt, Keine, Datei };
    Vorher vorher = Vorher::Unbekannt;   // Unbekannt: a note of the version before, or no look
    dev_t vorherGerät = 0;
    ino_t vorherKnoten = 0;
    schreibstand::Abdruck vorherStand;
    bool Ausgabe() const { return !neu.isEmpty(); }
    // Records what stands at the target now (an output's, before it takes its place).
    void VorherFesthalten();
};

// This process's mark in its notes: a later instance that took over its Kennung (the lock of
// an ended one) tells its own notes from those of the instance before it.
const QByteArray& RückwegInstanz();

// The first line of a note of this version; a note of another version is no note to read, but
// for the two before: the one before lacks the record of each placement's change time and
// content, the one before that also the record of what stood at each target.
extern const QByteArray kRückwegKopf;
// True when `text` begins with the first line of a note this version reads.
bool RückwegKopfBekannt(const QByteArray& text);

// The note's text for `wege` (all in one folder), by the process whose mark is `instanz`.
// `felder` gets for each of them where its placement's change time stands in the text (-1 for
// a removal), a place of fixed width that PlatzText fills once it is done.
QByteArray RückwegText(const QByteArray& instanz, const std::vector<Rückweg>& wege,
                       std::vector<qsizetype>* felder = nullptr);
// What stands in that place for `r`.
QByteArray PlatzText(const Rückweg& r);

struct Rückwegvermerk
{
    QByteArray instanz;
    std::vector<Rückweg> wege;
};

// The largest note a reader takes; a longer text is no note of this program's.
inline constexpr qsizetype kRückwegGrenze = qsizetype(1) << 16;

// Reads a note that lies in `ordner` and whose name carries `kennung`: nothing for a text
// that is not such a note, names that are not names of that folder, or hidden names that are
// not that process's temporaries. Linear in the text, which it takes up to kRückwegGrenze.
std::optional<Rückwegvermerk> RückwegLesen(const QByteArray& text, const QString& ordner, qint64 kennung);

// The Kennung a note's name carries; -1 for any other name.
qint64 RückwegKennung(const QString& name);

// An output whose target a later output of the same run took again was moved by the run itself
// after its placement: its change time there no longer tells (its size, times and content do).
void SpätereZieleBeachten(std::vector<Rückweg>& wege);

// The notes of one run's held outputs, one in each folder they go to.
class Rückwegvermerke
{
public:
    Rückwegvermerke() = default;
    ~Rückwegvermerke();
    Rückwegvermerke(const Rückwegvermerke&) = delete;
    Rückwegvermerke& operator=(const Rückwegvermerke&) = delete;
    // Writes them, before anything is placed, each locked before it has its name; the locks
    // hold until the notes go or the object does. False with the German reason, no note left.
    bool Schreiben(const std::vector<Rückweg>& wege, QString* grund);
    // Notes in the note of the output `wege[i]` (as given to Schreiben) its change time once it
    // has taken its place: written into the place kept for it, the note's size unchanged.
    void Platziert(size_t i, const Rückweg& r);
    // Removes them, each while its name still holds it. False when one stays.
    bool Entfernen();

private:
    struct Vermerk
    {
        QString pfad;
        dev_t gerät;
        ino_t knoten;
        int halt;   // holds the note's lock while the run lives, and writes its placements (or -1)
    };
    std::vector<Vermerk> vermerke;
    std::vector<std::pair<size_t, qsizetype>> felder;   // for each output: its note, and its place there
};

// What taking back one output or removal of a held run left at its name, judged by what lies
// there afterwards: what the start says of that output (rueckwegbericht.h) follows from it alone.
enum class Rücknahmeart
{
    WieVorher,   // the name holds what it held before the run (or is free again, as it was)
    Behalten,    // another file holds the name and stays; an earlier file went beside it
    Offen,       // not done: a file stays under a hidden name, or the new file at the name
};

// What holds the target's name after a take-back that kept it.
enum class Belegung
{
    Frei,
    EigeneDatei,      // a regular file of the user's own
    FremdeDatei,      // one of another user
    Verknüpfung,      // a link of the user's own
    FremdeVerknüpfung,
    Ordner,
    Anderes,          // a pipe, a socket, a device
};

struct ZweiterName;

struct Rücknahme
{
    QString ziel;
    Rücknahmeart art = Rücknahmeart::WieVorher;
    Belegung belegung = Belegung::Frei;   // for Behalten
    bool frühere = false;   // an earlier file stood at the target before the run
    QStringList früher;     // the visible names the earlier file got beside the target
    QStringList andere;     // the visible names of files that came to the target meanwhile
    // For a file of the user's kept at the name: the second name it got at once, so that no
    // later run that puts its output there takes it (or, empty, why it got none).
    std::shared_ptr<const ZweiterName> zweiter;
    QString ohneZweiten;
    // What held the name once the take-back was done: said as before the run only while it holds.
    bool nachherFrei = true;
    dev_t nachherGerät = 0;
    ino_t nachherKnoten = 0;
    schreibstand::Abdruck nachherStand;
    void NachherFesthalten();
    bool NochWieNachher() const;
};

// Takes back what one output or removal of a held run changed, by what lies at each name now:
// the new file goes while the target's name holds it and the earlier file comes back there,
// also when the name is free (the user removed the placed output); what cannot come back
// (another file took the target's name meanwhile, or the new file was written since) gets a
// visible name beside the target. Nothing else is removed. Offen when a file stays under a
// hidden name (no visible name could be given) or the new file stays at the target.
Rücknahme Zurücklegen(const Rückweg& r);
// The same for the outputs `wege` of runs side by side at one target (each run's note knows only
// the file it replaced, which may be another run's output): the new file of the last of them
// goes while the target's name holds it, and the file the first replaced, the one from before
// them all, comes back in its place; the new files of the runs between, under hidden names,
// go. That earlier file alone is what the words call the earlier output.
Rücknahme Zurücklegen(const std::vector<Rückweg>& wege);

class Sperrprüfung;

// Takes back, in `ordner`, the held outputs of runs whose notes lie there and that have ended,
// the way Zurücklegen does, and removes each note once all it names is taken back. A note is
// read only when it is the program's own: opened without following a link, judged by that
// descriptor (a regular file of the user's with one name and mode 0600) and read through it.
// Its run has ended when nobody holds the note's lock and the run's lock in the working folder
// is not held either (where the note cannot be locked: that lock is free). With `nur` only
// those Kennungen', this process's own among them only then. The hidden names of a note
// that stays go into *behalten: no clean-up may remove them. A note of an ended run that
// cannot be read makes nothing go: every hidden file of its Kennung gets a visible name, then
// the note goes. What became of each output, and what got a visible name, is said once for
// the folder (RückwegMelden). *übrig gets the Kennung of each note or hidden file that stays.
// The folder's `namen` are its entries as bytes.
void RückwegeZurücklegen(const QString& ordner, const QList<QByteArray>& namen, Sperrprüfung& prüfung,
                         const QSet<qint64>* nur, QSet<QByteArray>* behalten, QSet<qint64>* übrig);

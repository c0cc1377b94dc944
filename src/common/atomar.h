#pragma once
// Outputs reach their target in one step. A library that writes its file by name (the
// spreadsheet, the database, the ZIP writer) builds it in the working folder, a folder of
// the user's own; the finished file is then put in place of the target. Nothing is ever
// created under a fixed or guessable name beside the target, where a co-user of a shared
// folder could have planted a link, and nothing is ever written through a link: a link at
// the target's name is replaced itself, its target stays as it was.
//
// The placed file has the mode a user expects: the mode of the user's own regular file it
// replaces, else that of any new file of the user (0666 less the umask). Only files placed
// in the working folder, the program's own, stay the user's alone (0600).
#include <QFile>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// How ProzessArbeitsname makes its name unique.
enum class Namensart
{
    Fest,         // the one file of its kind that this process keeps (rewritten in place)
    Frei,         // a name no entry in the folder has yet: "_1", "_2" ... after the process
                  // id while one has; nothing is created (a file the user sees under its name)
    Reserviert,   // the same, created at once, empty and for the user alone (0600, exclusively)
};

// The name of a work file of this process, in `ordner` (empty: the bare name): `anfang`, "_",
// the process's Kennung (ProzessKennung: its id, unless another instance holds that number)
// and `endung`, e.g. "tmp_dao_Gaz_4711.sqlite". Two instances working in one folder never
// share such a file, and the start and exit of the program tell by the name and the lock of
// that Kennung whether the process that made it has ended (ArbeitsdateiProzess of the main
// window).
// Reserviert answers the empty text with *fehler set when no file can be created there.
QString ProzessArbeitsname(const QString& ordner, const QString& anfang, const QString& endung,
                           Namensart art = Namensart::Fest, QString* fehler = nullptr);

// A new, empty file that only the user may read and write (0600), under a unique name in
// the working folder (`tempArbeitsverzeichnis`; without a usable one the system's
// temporary folder), "#katavo_<Kennung>_<unique part>" followed by `endung`. Answers its
// path; empty with *fehler set on failure.
QString ArbeitsDateiAnlegen(const QString& endung, QString* fehler = nullptr);

// Puts the finished file `fertig` in place of `ziel`, so that a reader sees the old file or
// the new one and never half a file. On the same file system it is renamed; on another one
// (a USB stick, a share) it is copied into a temporary file that is created exclusively
// beside `ziel` (unique name, mode 0600, never opened through a link), synced and renamed
// over `ziel`. The new file gets the mode described above (ZielRechte). A link at `ziel`
// itself is replaced, never followed. Afterwards `fertig` is gone, also after a failure;
// then `ziel` is as it was, no temporary file is left and *fehler holds the German reason.
bool DateiEinsetzen(const QString& fertig, const QString& ziel, QString* fehler = nullptr);

// Copies `quelle` (a regular file; it stays) in place of `ziel` in the same way: through a
// temporary file created exclusively beside `ziel`, synced and renamed over its name. The
// copy gets ZielRechte, not the mode of `quelle` (a file of the working folder is 0600).
// False with the German reason in *fehler; `ziel` is then as it was.
bool DateiKopieren(const QString& quelle, const QString& ziel, QString* fehler = nullptr);

// Puts the finished file `fertig` in place of `ziel` only while `ziel` still names the file
// `bisher` (device and inode, as the caller's descriptor of it showed; the caller keeps that
// descriptor open meanwhile): `fertig` comes beside `ziel` under a unique hidden name (renamed,
// or copied from another file system), the two names are exchanged in one step, and what came
// out says what the exchange met. When it is another file (a co-user swapped the name with
// another one meanwhile), the program follows each file by what the name shows and what each
// further exchange brings out, and exchanges on until that file lies at the co-user's name
// again: both files stay as they are, each under its own name, and false with the reason. A
// file system that cannot exchange names looks last and renames. The new file gets the mode of
// `bisher`; the old file goes. Nothing else is ever removed: a file that is not the program's
// and stays under the hidden name (a co-user who stopped in the middle) gets a visible name
// beside `ziel` that no file holds ("<name>.gerettet", "<name>.gerettet_2" ..., never one that
// replaces a file), which the reason names. Afterwards `fertig` is gone, also after a failure.
bool DateiEinsetzenStatt(const QString& fertig, const QString& ziel, const struct stat& bisher,
                         QString* fehler = nullptr);

// A new file beside the user's files under a name that no file holds: `stamm` + `endung`,
// else `stamm` + "_2" + `endung`, "_3" ... (past a thousand of them, a unique part). The
// content (the bytes `inhalt`, or a copy of the regular file `quelle`, which stays) is written
// and synced under a hidden temporary beside it first and then given that name in one step
// that never replaces a file, so that two processes saving in the same second each keep their
// own file. It gets the mode of a new file of the user (0600 in the working folder). Answers
// the name; empty with the German reason in *fehler, and then nothing is left.
QString NeueDateiSchreiben(const QString& stamm, const QString& endung, const QByteArray& inhalt,
                           QString* fehler = nullptr);
QString NeueKopieAnlegen(const QString& quelle, const QString& stamm, const QString& endung, QString* fehler = nullptr);

// The mode a file placed at `ziel` gets now: that of the regular file of the user's own
// found there (a link is not followed, it counts as no file; another user's file counts as
// none either), else 0666 less the umask; 0600 in the working folder.
mode_t ZielRechte(const QString& ziel);

// The hidden temporary under which this process writes `ziel`, beside it: ".", the target's
// name ("katavo" for a name too long to take it), ".", the process's Kennung
// (ProzessKennung), "." and 16 hex digits unique to the file, then ".tmp". By the Kennung a
// later run tells whether the writer has ended (the lock file of that Kennung).
QString TemporärerName(const QString& ziel);

// What the name of a directory entry says when it is such a temporary: the name of the file
// that was being written (*datei) and the writer's Kennung (*kennung; 0 for the form of earlier
// versions, which carried none). False for any other name.
bool TemporärenNamenLesen(const QString& name, QString* datei = nullptr, qint64* kennung = nullptr);

class Sperrprüfung;

// Removes from `ordner` the hidden temporaries under which processes that have ended were
// writing a file there (".<name>.<Kennung>.<id>.tmp", the names this module gives them, also
// to the earlier file that waits beside its target while a run's held outputs are placed):
// only regular files of the user's own, never through a link, and only where the lock file
// of their Kennung in the working folder is there and free; a temporary of a running
// process, or of one that cannot be judged (no lock file, a lock that cannot be tested),
// stays, and so does every other file. Before that, a run of such a process that was killed
// while it placed its held outputs there is taken back by the note it left (see
// ZurückgehalteneAusgaben; the lock its writer held on the note tells that the run has ended,
// also when its lock file is gone): its earlier outputs come back to their names and its new
// ones go, what cannot come back gets a visible name, which the message service says, and the
// hidden names of a note that cannot be taken back whole stay for a later try; a note that
// cannot be read makes every hidden file of its Kennung visible instead. With `prüfung` that
// judge is asked (it holds the locks of the ended instances meanwhile); with `nur` >= 0 only
// that Kennung's, this process's own only when it is `nur`. *übrig says whether one that was
// to go could not be removed or a note stays. Every writer here does this once per folder
// before it first creates or places a file there. Answers the number of temporaries removed.
int ZurückgelasseneTemporäreLöschen(const QString& ordner, Sperrprüfung* prüfung = nullptr, qint64 nur = -1,
                                    bool* übrig = nullptr);
// The same for the Kennungen `nur` at once (this process's own among them only when it is one
// of them), in one pass over the folder however many they are; *übrig gets each Kennung of
// which something stays.
int ZurückgelasseneTemporäreLöschen(const QString& ordner, Sperrprüfung& prüfung, const QSet<qint64>& nur,
                                    QSet<qint64>* übrig);
// What the taking back of killed runs said in this process since the last call (what came
// back, what got a visible name, which note could not be read), for the run's protocol: the
// first texts up to a bound, and a last one that says how many more there were.
QStringList RückwegBerichteNehmen();

// While an object of this class lives, what the taking back of killed runs says (on any
// thread) is gathered instead of shown; Zeigen shows it all in one message, keeps it for the
// run's protocol like any such text, and answers its texts. A start holds one around its
// clean-up: however many folders and notes it takes back, it shows one message. Within one
// that lives, a second gathers nothing of its own.
class RückwegMeldungen
{
public:
    RückwegMeldungen();
    ~RückwegMeldungen();   // shows what was gathered and not yet shown
    RückwegMeldungen(const RückwegMeldungen&) = delete;
    RückwegMeldungen& operator=(const RückwegMeldungen&) = delete;
    QStringList Zeigen();

private:
    bool eigene = false;   // this object gathers (no other did when it came)
};

// One output written like a QSaveFile, without following a link: the bytes go to a
// temporary file created exclusively in the target's folder (TemporärerName, 0600, never
// through a link), and commit() syncs it, gives it ZielRechte and renames it over the
// target's name. Until then an existing target stays whole; without commit() (a failure,
// cancelWriting, the destructor) the temporary file goes. The file is open through its
// descriptor (fileName() is empty); Ziel() names the target. Writers of two files that must
// appear together call Fertigstellen on both and then Einsetzen on both; an output that is to
// stand only with a run's success is finished and handed to ZurückgehalteneAusgaben.
class AtomarDatei : public QFile
{
public:
    explicit AtomarDatei(const QString& ziel = QString());
    ~AtomarDatei() override;
    AtomarDatei(const AtomarDatei&) = delete;
    AtomarDatei& operator=(const AtomarDatei&) = delete;

    // The target, before open().
    void ZielSetzen(const QString& ziel) { ziel_ = ziel; }
    // The placed file stays the user's alone (0600): the program's own small files beside the
    // user's ones.
    void NurFürBenutzer() { nurBenutzer_ = true; }
    QString Ziel() const { return ziel_; }

    // WriteOnly or ReadWrite; starts with an empty temporary file. False with errorString().
    bool open(OpenMode modus) override;
    // Writes what the file object still buffers. A write that the disk cut short is taken up
    // again for the rest, so that a failure carries the system's reason ("No space left on
    // device"); a short count alone names none.
    bool Leeren();
    // Everything written reaches the disk and the file is closed, not yet renamed.
    bool Fertigstellen();
    bool IstFertig() const { return fertig_; }
    // The finished file that waits for Einsetzen, opened in `ein` for reading from its start
    // (a descriptor of its own, never its name): what is derived from a file held back is read
    // before it stands at its name. False when no finished file waits.
    bool InhaltÖffnen(QFile& ein) const;
    // Renames the finished file over the target.
    bool Einsetzen();
    bool commit() { return Fertigstellen() && Einsetzen(); }
    // Drops what was written; the target stays as it was.
    void cancelWriting();

protected:
    // As QFile's, but a write cut short goes on with the rest (see Leeren).
    qint64 writeData(const char* daten, qint64 länge) override;

private:
    friend class ZurückgehalteneAusgaben;   // places the finished file so that it can go back
    bool Scheitern(const QString& grund);
    void InhaltSchließen();
    // Device and inode of the finished file that waits.
    bool Kennzeichen(struct stat* st) const;
    QString ziel_, temp_;
    bool fertig_ = false;
    bool nurBenutzer_ = false;
    int inhalt_ = -1;   // a descriptor of the finished file while it waits
};

// The outputs of a run that are to stand only once the run has succeeded (an unattended run
// decides its success after its exports). Each waits finished beside its target, which stays
// as it was meanwhile. Einsetzen places all of them or none: in the order they were held, a
// removal among them in its turn; Verwerfen, and the destructor, drop them. All or none holds
// across a kill too: before the first takes its place, a note beside them names the way back
// of each, and the next start in that folder (or the next writer there) takes back the outputs
// of a run killed before the note went (ZurückgelasseneTemporäreLöschen).
class ZurückgehalteneAusgaben
{
public:
    ZurückgehalteneAusgaben();
    ~ZurückgehalteneAusgaben();
    ZurückgehalteneAusgaben(const ZurückgehalteneAusgaben&) = delete;
    ZurückgehalteneAusgaben& operator=(const ZurückgehalteneAusgaben&) = delete;

    // A finished file (AtomarDatei::Fertigstellen has succeeded; anything else is dropped).
    void Halten(std::unique_ptr<AtomarDatei> fertig);
    // A file that an earlier run left at `ziel` and that the success of this one outdates: in
    // its turn it is removed, when `veraltet` judges the entry there to be such a file.
    void EntfernenHalten(const QString& ziel, std::function<bool(const QString& ziel)> veraltet);
    // The file held for `ziel`, opened in `ein` for reading from its start; false when none is.
    bool InhaltÖffnen(const QString& ziel, QFile& ein) const;
    // Places every output in order, each so that what stood at its target can come back: the
    // earlier file waits under a hidden name beside it (the two names exchanged in one step,
    // or, where the file system cannot exchange names, a second name or a copy of it made
    // first), and a removal only moves the file aside. The way back of each is noted first, in
    // a small file of the user's alone beside them (".katavo.<Kennung>.<id>.rueckweg"). Once
    // all stand, the note goes, then those earlier files: true. At the first that cannot take
    // its place (or a note that cannot be written): false, *fehler names it and the system's
    // reason, every output goes and every target is as it was before (the outputs placed
    // before give their names back to the files they replaced, the files removed come back;
    // where another file took such a name meanwhile, that file stays and the earlier one gets a
    // visible name, which *fehler names).
    bool Einsetzen(QString* fehler = nullptr);
    void Verwerfen();
    bool Leer() const { return ausgaben.empty(); }

private:
    struct Ausgabe
    {
        QString ziel;
        std::unique_ptr<AtomarDatei> datei;                 // or, without one, a removal:
        std::function<bool(const QString&)> veraltet;
    };
    std::vector<Ausgabe> ausgaben;
};

// The outputs that the unattended run holds back: its exports add to them, the end of the run
// places them before it says that it succeeded, and every other way out drops them.
ZurückgehalteneAusgaben& LaufAusgaben();

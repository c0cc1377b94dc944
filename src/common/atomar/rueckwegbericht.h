#pragma once
// What a start says of the held runs it took back: of each output one true thing (as before
// the run; kept, and where the earlier file lies; not yet done), of each note that stays or
// cannot be read what became of its files. A name is shown with its control characters
// escaped, every list names its first entries and how many more there are, and a start, however
// many folders and notes it takes back, says it all in one message.
#include "common/atomar/rueckweg.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// How many names or lines a list shows before it says how many more there are.
inline constexpr qsizetype kRückwegErste = 10;

// A file name as a message shows it: its control characters escaped, a name longer than any
// path cut and marked.
QString Namenstext(const QString& pfad);
// The same of a name as the system gives it: bytes, which need not be UTF-8.
QString Namenstext(const QByteArray& pfad);

// What became of a note that cannot be read.
enum class Vermerkverbleib
{
    Bleibt,                 // it stays (not all its run's files have a name yet, or it is another user's)
    Entfernt,               // the note's file went
    VerknüpfungEntfernt,    // a link stood at the note's name: the link went, not what it leads to
};

// A file a take-back left at `ziel` as the user's, which got the second visible name `name`
// (bytes) before this process put a file at `ziel`: the file (device, inode) and what stands
// under the second name (the same file, or a copy where the file system makes no second names).
struct ZweiterName
{
    QString ziel;
    QByteArray name;
    std::pair<dev_t, ino_t> datei, zweite;
};
// Such files by their target (its clean absolute path).
using ZweiteNamen = QHash<QString, std::shared_ptr<const ZweiterName>>;

// The words about one output: for one that is as before the run, its name (the start lists
// those together); else a sentence that says what holds its name and where the earlier file
// lies, or that it is not taken back yet. A file left there as the user's got a second name at
// the take-back (t.zweiter), or again since (where `zweite` names the output's target, which
// counts), and the sentence says what holds now: whether that file still stands at the name,
// and whether it lies under its second name.
QString RücknahmeWorte(const Rücknahme& t, const ZweiteNamen* zweite = nullptr);

// What holds now of such a file: whether it stands at its target, under its second name, both
// or neither (and then what holds its target).
QString ZweiterNameWorte(const ZweiterName& z);

// What the taking back in one folder, or in all folders of a start, did; bounded however many
// notes and outputs it takes.
class Rückwegbericht
{
public:
    // One output or removal of the note of the run `lauf` (its Kennung and mark).
    void Aufnehmen(const QString& lauf, const Rücknahme& t);
    // A note that stays, because not all it names could be taken back.
    void Offen(const QString& vermerk);
    // A note that cannot be read (`grund`), of which nothing but the note itself went (as
    // `verbleib` says): its run's hidden files now lie under `sichtbar`; with `unvollständig`
    // further ones and the note stay.
    void Unlesbar(const QString& vermerk, const QString& grund, const QList<QByteArray>& sichtbar,
                  Vermerkverbleib verbleib, bool unvollständig);
    void Übernehmen(const Rückwegbericht& b);
    bool Leer() const;
    // The texts, one paragraph each, what asks the user to act first: what was kept, what stays,
    // what could not be read, and last what is as before (each name only while it holds what the
    // take-back left there); a kept output that `zweite` names as RücknahmeWorte says it.
    QStringList Texte(const ZweiteNamen* zweite = nullptr) const;
    // Whether the words about kept outputs name the target of the clean path `schlüssel`.
    bool NenntBehalten(const QString& schlüssel) const;

private:
    struct Liste
    {
        QStringList erste;
        qint64 anzahl = 0;
        bool Voll() const { return erste.size() >= kRückwegErste; }
        void Aufnehmen(const QString& eintrag);
        void Übernehmen(const Liste& l);
        QString Text(const QString& trenner) const;
    };
    // The outputs of one kind, each once however many notes name it: the first ones with what
    // became of them, put into words only when said.
    struct Ausgaben
    {
        std::vector<Rücknahme> erste;
        qint64 anzahl = 0;
        bool Voll() const { return qsizetype(erste.size()) >= kRückwegErste; }
        QString Text(const QString& trenner, const ZweiteNamen* zweite = nullptr) const;
    };
    struct Unlesbarer
    {
        QString text;
        bool entfernt = false;
        qint64 sichtbar = 0;
    };
    // A later note that names a target again: what it did goes with the first words about it,
    // under the gravest of their kinds.
    void Einreihen(const Rücknahme& t);
    Ausgaben& Art(Rücknahmeart a);
    void UnlesbarAufnehmen(Unlesbarer u);
    QSet<QString> läufe;   // the runs taken back (a run can leave notes in several folders)
    QSet<size_t> ziele;    // the outputs said, by their path's hash
    Ausgaben wieVorher, behalten, offeneZiele;
    Liste offeneVermerke;
    std::vector<Unlesbarer> unlesbar;   // the first notes that cannot be read
    qint64 unlesbarAnzahl = 0, weitereEntfernt = 0, weitereSichtbar = 0;
};

// Says what a take-back did: while a start gathers (RückwegMeldungen) for its one message,
// else at once in one message (on the program's own thread, else on the error output); and
// keeps the texts for the run's protocol (RückwegBerichteNehmen).
void RückwegMelden(const Rückwegbericht& b);

// Keeps a text for the run's protocol: the first texts up to a bound, and how many more came.
void RückwegBerichten(const QString& text);

// Says that the file a take-back left at `ziel` as the user's (`datei`) lies also under its
// second name `name` (`zweite`, the file there), as this process is about to put a file at
// `ziel` (one message, or the error output off the program's own thread). The run's protocol
// says what holds when it is taken: whether the file still stands at `ziel` too, or only under
// `name`, with the words about `ziel` where the start's report names it.
void RückwegZweiterName(const QString& ziel, const QByteArray& name, const struct stat& datei, const struct stat& zweite);
// The second name `name` (`zweite`, the file there) of the file `datei` left at `ziel`.
std::shared_ptr<const ZweiterName> ZweiterNameVon(const QString& ziel, const QByteArray& name, const struct stat& datei,
                                                  const struct stat& zweite);
// Keeps for the run's protocol the second name `z` a take-back gave a file it left as the user's.
void RückwegZweiterNameVermerken(std::shared_ptr<const ZweiterName> z);

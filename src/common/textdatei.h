#pragma once
// The text files of the program: configuration tables, protocols and exchange files.
// They are Windows-1252; every write adds CR LF after its text; line reads end a line at
// CR LF, a lone CR or a lone LF. Whole-file writes go to a temporary file that replaces
// the target when complete. Operations whose errors reach the caller throw DateiFehler.
#include "common/datei.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

class QIODevice;

class QProcess;

// The program's line buffer for text files: the line a read loop has just read, without
// its line end.
inline QString DateiZeile;

// Whole file as text; the empty text when missing or unreadable.
QString DateiLesen(const QString& pfad);

// The whole file split at its line ends (CR LF or LF); a final line end gives a last,
// empty element. An empty list when missing or unreadable.
QStringList DateiZeilenLesen(const QString& pfad);

// Path normalisation: "\" becomes "/", the case is kept, and the path redirections of the
// installation (setting "PfadUmleitungen": pairs "from|to" separated by ";", matched
// case-blind wherever they occur) are applied. Without redirections the path only gets
// its separators unified.
QString PfadNormalisieren(const QString& pfad);

// Replaces the file by the text and CR LF. `unterdrücken` = 1 writes nothing.
void DateiSchreiben(const QString& pfad, const QString& text, int unterdrücken = 0);

// Replaces the file by the text and CR LF as DateiSchreiben does, every character outside
// Windows-1252 written as its reference ("&#x159;", NachAnsiMitReferenzen): for a log whose
// names must stay one text each.
void LogDateiSchreiben(const QString& pfad, const QString& text);

// Writes the text and CR LF as DateiSchreiben does, but to a new file: `stamm` + `endung`, or
// while a file holds that name `stamm` + "_2" + `endung` ... (NeueDateiSchreiben), never
// replacing one, also not another instance's written in the same second. Answers the name;
// a folder that refuses the file throws DateiFehler.
QString DateiNeuSchreiben(const QString& stamm, const QString& endung, const QString& text);

// Appends the text and CR LF, creating the file when missing; nothing for an empty path
// or `unterdrücken` = 1. Only a regular file of the user's own with no other name is
// appended to, never through a link; anything else throws DateiFehler, like a folder
// that refuses the file (the caller puts its protocol in the working folder instead).
void DateiAnhängen(const QString& pfad, const QString& text, int unterdrücken = 0);

// Appends every entry, first to last, as one line each; nothing for an empty path or
// `unterdrücken` = 1.
void ListeAnDateiAnhängen(const QString& pfad, const QStringList& einträge, int unterdrücken = 0);
// What ListeAnDateiAnhängen appends: every entry in Windows-1252 with CR LF.
QByteArray ListeAlsAnsi(const QStringList& einträge);
// Appends the bytes as they are, on the same terms as ListeAnDateiAnhängen.
void BytesAnDateiAnhängen(const QString& pfad, const QByteArray& bytes, int unterdrücken = 0);

// Puts the text in front of the file (newest-first protocols): the text, CR LF, the old
// content with every CR LF CR LF made one CR LF, and CR LF. A new file holds the text,
// CR LF and an empty line. The old content is kept only from a regular file of the user's
// own with no other name, read without following a link; anything else at the name (a link,
// a FIFO, another user's file, a second name of a file) is replaced by a new file, and
// `verworfen` gets the German reason (empty when the old content was kept or there was none).
// The file is rewritten through common/atomar.
void DateiTextVoranstellen(const QString& pfad, const QString& text, int unterdrücken = 0,
                           QString* verworfen = nullptr);
// The same of a line given as its bytes.
void BytesVoranstellen(const QString& pfad, const QByteArray& zeile, QString* verworfen = nullptr);
// Called between reading the old content and writing the new file, with the path (tests
// change the name there, as a co-user of a shared folder could).
inline std::function<void(const QString& pfad)> VoranstellenZwischenschritt;

// True when `pfad` itself (a link is not followed) is a regular file of the user's own with
// no other name: nothing a co-user of a shared folder can have planted. Otherwise false with
// the German reason in *grund. `stand` receives the entry's status when it is one.
bool EigeneDatei(const QString& pfad, QString* grund = nullptr, struct stat* stand = nullptr);

// Why the entry described by `st` is no regular file of the user's own with one name; empty
// when it is one. In a folder that others may write into, anything else may have been
// planted: a link, a FIFO, a file of theirs, or a second name of one of the user's private files.
QString FremdeDateiGrund(const struct stat& st);

// Opens `pfad` (relative to the folder descriptor `ordner`, else as it stands) without
// following a link at its last part and without waiting on a FIFO, and keeps it open only when
// it is a regular file of the user's own with one name, judged on the opened file: nothing
// swapped in after the check is used, so the caller works through this descriptor alone.
// Answers the descriptor (the caller closes it) and its status in *stand, or -1 with the German
// reason in *grund and errno of a failed open in *nummer (0 when it opened but was refused).
int EigeneDateiÖffnen(const QString& pfad, int flags, QString* grund, int* nummer = nullptr,
                      struct stat* stand = nullptr, int ordner = AT_FDCWD);

// The first lines of the file, at most `zeilen`, joined without line ends; the empty text
// when missing. Shows the wait cursor while it reads.
QString DateiAnfangLesen(const QString& pfad, qint64 zeilen);

// Line n (from 1); the empty text when the file has fewer lines, is missing or n < 1.
QString DateiZeileN(const QString& pfad, qint64 n);

// The CR LF lines of the text that are not blank (empty or blanks only), each with CR LF.
QString LeerzeilenEntfernen(const QString& text);

// Searches the file line by line for the entries of a ","-separated list and answers the
// first entry, in list order, that the first matching line contains; the empty text when
// none occurs or the file is missing. `zeilenGrenze` > 0 examines at most that many lines.
QString DateiSucheListenelement(const QString& pfad, const QString& liste, qint64 zeilenGrenze);

// The part of the first line containing `suchtext` (exact) from the search text on, at
// most `länge` characters; "ohne" when no examined line contains it or the file is missing.
QString DateiSucheZeile(const QString& pfad, const QString& suchtext, int länge, qint64 zeilenGrenze);

// The first 64000 characters, filled up with blanks to 64000; the empty text when missing.
QString DateiKopfLesen(const QString& pfad);

// Waits until the process has ended, yielding to the event loop every 100 ms.
void ProzessAbwarten(QProcess& prozess);
// The same for a process known only by its identifier (a child is reaped).
void ProzessAbwarten(qint64 prozessId);
// Starts a program with an argument list (never through a shell), waits for it as above
// and answers its exit code; -1 when it could not be started or crashed.
int ProgrammAusführen(const QString& programm, const QStringList& argumente,
                      const QString& arbeitsordner = QString());

// Names of the plain files in the folder (no folders, no hidden files), sorted by name;
// one empty element when there is none or the folder is missing.
QStringList VerzeichnisListe(const QString& ordner);

// True when a file can be written at the path (a test file is written and removed again).
// The test file is created new (0600) and never through a link: a link or another
// user's file at the path answers false and stays as it is; a left-over test file of the
// user's own is replaced.
bool SchreibrechtPrüfen(const QString& pfad);

// Every \ / : ? * ^ " < > | replaced by `ersatz`.
QString DateinameBereinigen(const QString& name, const QString& ersatz);

// Reads a text file line by line in Windows-1252; a line ends at CR LF, a lone CR or LF.
class ZeilenLeser
{
public:
    explicit ZeilenLeser(QIODevice& quelle) : quelle(quelle) {}
    // The next line without its end; false at the end of the file.
    bool Zeile(QString* zeile);

private:
    QIODevice& quelle;
    QByteArray puffer;
    qsizetype pos = 0;
    bool ende = false;
    bool crOffen = false;  // the last line ended in CR: a LF right after it belongs to it
};

// Hands every line of `quelle` to `zeile` as its bytes, without its end (CR LF, CR or LF, also
// a CR LF split between two blocks), reading 1 MB blocks so that memory does not grow with
// the file. False when reading fails.
bool RohzeilenLesen(QIODevice& quelle, const std::function<void(std::string_view)>& zeile);

#pragma once
// Line counts and the conversion of LF line ends into CR LF, block by block, so that files
// of many gigabytes pass with the memory of one block. Sizes and positions are 64-bit.
// The bytes are taken as they are; no character set is converted.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Where the operations show their progress. The windows set the members they own (the
// main window its status bar, the NAS window its label, progress bars and protocol box);
// an unset member shows nothing.
struct DateiFortschrittsanzeige
{
    std::function<void(int feld, const QString& text)> statusleiste;  // panel from 1
    std::function<void(const QString& text)> hinweis;                 // label of the NAS window
    std::function<void(qint64 maximum, qint64 wert)> balken;          // its two progress bars
    std::function<void(const QString& zeile)> protokoll;              // its protocol box (line with CR LF)
};
inline DateiFortschrittsanzeige DateiAnzeige;

// The lines of a byte stream: the CR characters plus one when text that is not blank
// (not only blanks) follows the last line end; a LF directly after the last CR belongs to
// that line end, also when it begins the next block. `jeMillion` is called whenever the
// count reaches a multiple of 1,000,000.
qint64 ZeilenZählen(QIODevice& quelle, qint64 blockGröße = 16384,
                    const std::function<void(qint64 zeilen)>& jeMillion = {});

// The lines of a file (see ZeilenZählen). Throws DateiFehler when it cannot be read.
qint64 DateiZeilenZählen(const QString& pfad, qint64 blockGröße = 16384);

// Counts the lines showing "<n> Zeilen vorgeprüft..." every 1,000,000 lines and at the
// end. True when the file was read to its end; after a failure the protocol gets
// "<time>, Abbruch Zeilenprüfung bei <n> Zeilen..." and the answer is false.
bool DateiZeilenVorprüfen(const QString& pfad, qint64 blockGröße = 16384);

// Turns LF line ends into CR LF over a stream of blocks: a LF not preceded by CR (also
// across a block boundary) gets a CR; everything else passes unchanged.
class LfNachCrLf
{
public:
    // The converted block. Sets CrLfGefunden() when the block (or the boundary before it)
    // holds a CR LF.
    QByteArray Block(const char* daten, qsizetype länge);
    bool CrLfGefunden() const { return crLf; }

private:
    bool letztesCr = false;
    bool crLf = false;
};

enum class Umwandlung { Umgewandelt, HatteCrLf };

// Copies `quelle` into `ziel` converting LF to CR LF. With `abbrechenBeiCrLf` it stops at
// the first block that shows a CR LF and answers HatteCrLf (what was written so far is the
// caller's to discard). `jeBlock` is called before each block with its number (from 1) and
// the position. Throws DateiFehler on read or write errors.
Umwandlung ZeilenendenUmwandeln(QIODevice& quelle, QIODevice& ziel, bool abbrechenBeiCrLf,
                                qint64 blockGröße = 1000000,
                                const std::function<void(qint64 block, qint64 position)>& jeBlock = {});

// Converts the file in place when it has no CR LF line ends: the converted copy is written
// beside it (the path followed by "#") and, with `ersetzen`, renamed over the file when
// complete (else removed). True when the file had LF line ends and was converted; false
// when it already had CR LF (the file stays byte for byte), when its name is too long for
// the copy's name, or after a failure (message "Fehler: [...] in Datei-Funktion
// [UnixToPcDatei] ..."; the file stays unchanged). The path keeps its case; `pfad` is passed
// by reference for the callers that go on with it.
bool UnixToPcDatei(QString& pfad, bool ersetzen = true, qint64 blockGröße = 1000000);

// The same conversion without the CR LF test, always over the whole file; the path passes
// PfadNormalisieren. True when converted; false when the name is too long or after a failure.
bool AnsiUnixToAnsiPc(QString& pfad, bool ersetzen = true, qint64 blockGröße = 1000000);

// For a user's input file that must stay untouched: when the file has LF line ends, a
// converted copy is written into `ordner` (the working directory) and `pfad` is set to it;
// true then. False when the file already has CR LF (the path stays) or after a failure.
bool UnixToPcArbeitskopie(QString& pfad, const QString& ordner, qint64 blockGröße = 1000000);

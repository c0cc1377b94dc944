#pragma once
// Character sets of the program's files: Windows-1252 (every text file of the program),
// strict UTF-8 (NAS files, service answers). The conversion works in blocks so that files
// of any size pass through with constant memory.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QIODevice;

// Windows-1252 bytes of a text; a character outside the code page becomes "?".
QByteArray NachAnsi(const QString& text);
// The same, appended to `ziel`.
void NachAnsiAnhängen(const QString& text, QByteArray& ziel);
// Windows-1252 bytes of a text that a reader must tell apart from any other text (a log that
// names files): a character outside the code page is written as the reference the escape of
// names writes ("&#x159;" for "ř"), so "Dvořák.xml" and "Dvo?ák.xml" leave different bytes. The
// text must come escaped already (every "&" of a name as "&amp;"), or a reference and the text
// of one could not be told apart.
QByteArray NachAnsiMitReferenzen(const QString& text);
// The same, appended to `ziel`.
void NachAnsiMitReferenzenAnhängen(const QString& text, QByteArray& ziel);
// Text of Windows-1252 bytes. The five codes the page leaves free (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the control characters of the same number, so that every byte survives a
// round trip.
QString VonAnsi(const QByteArray& bytes);
QString VonAnsi(const char* bytes, qsizetype länge);

// The character of an ANSI code (0-255) and the ANSI code of a character (63, "?", for a
// character outside the code page).
QChar AnsiZeichen(int code);
int AnsiCode(QChar zeichen);

// Windows-1252 bytes as UTF-8 bytes, for binding to SQLite without a QString: ASCII text is
// returned as it stands, anything else is converted into `puffer`, which the result then views.
std::string_view AnsiAlsUtf8(std::string_view ansi, std::string& puffer);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
// sequence at the end.
bool IstUtf8(const QByteArray& bytes);

// A strict UTF-8 check over a stream of blocks: a sequence may fall across two blocks.
class Utf8Prüfung
{
public:
    // Checks the next block; false as soon as the stream is no valid UTF-8.
    bool Block(const char* daten, qsizetype länge);
    // True when every block was valid and no sequence is left open.
    bool Ende() const { return gültig && offen == 0; }
    bool Gültig() const { return gültig; }

private:
    bool gültig = true;
    int offen = 0;          // continuation bytes still expected
    std::uint32_t wert = 0; // code point being assembled
    int länge = 0;          // length of the sequence being assembled
};

enum class Zeichensatz { Ansi, Utf8 };

// Decodes the bytes of a block stream into text; a UTF-8 sequence that falls across two
// blocks is held back until the next block.
class TextDekodierer
{
public:
    explicit TextDekodierer(Zeichensatz satz) : satz(satz) {}
    QString Block(const char* daten, qsizetype länge);
    // What is left open at the end (an incomplete UTF-8 sequence) as replacement characters.
    QString Ende();

private:
    Zeichensatz satz;
    QByteArray rest;
    bool anfang = true;   // nothing decoded yet
};

// Converts the open stream `ein` into `aus` block by block. With `ohneBom` a byte-order
// mark at the start of a UTF-8 source is dropped. `jeBlock` gets the bytes read so far
// after each block. Answers which side failed, if any (the device holds the error text).
enum class StromFehler { Keiner, Lesen, Schreiben };
StromFehler StromUmkodieren(QIODevice& ein, QIODevice& aus, Zeichensatz von, Zeichensatz nach, bool ohneBom,
                            qint64 blockGröße = 1 << 20, const std::function<void(qint64 gelesen)>& jeBlock = {});

// Converts a whole file from one character set into another, in blocks of `blockGröße`
// bytes, into `ziel`. The target is written to a temporary file beside it and renamed over
// it when complete. A target that is the source itself, under whatever path, link or
// second name, is refused and the source stays as it is. Answers false with a message in
// *fehler.
bool DateiUmkodieren(const QString& quelle, const QString& ziel, Zeichensatz von, Zeichensatz nach,
                     QString* fehler = nullptr, qint64 blockGröße = 1 << 20);

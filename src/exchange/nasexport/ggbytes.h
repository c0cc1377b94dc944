#pragma once
// Parts of GRAFBAT records as the file's own bytes (Windows-1252), for the passes that
// write millions of records: whole numbers, values from the database (UTF-8) made safe as
// GrafbatWert and GrafbatText make them, and the lines of a record on their way to the file.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <exception>
#include <string>
#include <string_view>

// Lines in the file's bytes, each ended by CR LF, with their count.
struct GGZeilen
{
    std::string bytes;
    qint64 anzahl = 0;
    // Ends the line appended to `bytes` since the last end.
    void Ende()
    {
        bytes.append("\r\n", 2);
        ++anzahl;
    }
    void Zeile(std::string_view z)
    {
        bytes.append(z);
        Ende();
    }
    void Leeren()
    {
        bytes.clear();
        anzahl = 0;
    }
};

void GGZahlAnhängen(std::string& z, qint64 n);
// A value as GrafbatWert writes it (CR, LF and TAB become a blank), in Windows-1252.
void GGWertAnhängen(std::string& z, std::string_view utf8);
void GGWertAnhängen(std::string& z, const QString& text);
// The same as a text of its own (a code, a name written many times).
std::string GGWertBytes(const QString& text);
// A quoted field as GrafbatText writes it.
void GGTextAnhängen(std::string& z, std::string_view utf8);
void GGTextAnhängen(std::string& z, const QString& text);
// A text in Windows-1252 as it stands.
void GGAnsiAnhängen(std::string& z, const QString& text);

// The lines in `aus` as texts, one per line (for checks and text sinks).
QStringList GGZeilenTexte(const GGZeilen& aus);

// Runs `schreiben`, which formats lines into `aus`, and hands each line it wrote to `zeile`
// as a text, those before an error too; the error then goes on to the caller.
template <class Schreiben, class Zeile>
void GGZeilenWeitergeben(const GGZeilen& aus, Schreiben&& schreiben, Zeile&& zeile)
{
    std::exception_ptr fehler;
    try {
        schreiben();
    } catch (...) {
        fehler = std::current_exception();
    }
    for (const QString& z : GGZeilenTexte(aus))
        zeile(z);
    if (fehler)
        std::rethrow_exception(fehler);
}

// The text of UTF-8 bytes as the database layer reads it.
inline QString GGText(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
// Whether the text is empty after trimming white space (QString::trimmed).
bool GGLeer(std::string_view utf8);
// Whether every byte is ASCII.
bool GGAscii(std::string_view bytes);

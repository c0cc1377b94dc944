#pragma once
// The lines of a WLDGE file as one byte buffer with line offsets. Each line is repaired
// on the bytes before any column is cut: the DOS letters and the 7-bit German substitutes
// become their Windows-1252 letters (one byte for one byte, so columns stay), the DOS
// end-of-file byte 26 is dropped and every ";" becomes ",". A value is decoded from
// Windows-1252 only after it is cut, so a column is always one byte.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class WLDGEZeilen
{
public:
    // Reads the file as it stands (LF or CR LF line ends; a CR before the LF is dropped).
    // Answers false with a message in *fehler when the file cannot be read. With
    // `fortschritt` the lines are counted first; it hears (0, count) before the lines are
    // stored and (i, count) at every 20th line stored (i from 1).
    bool Laden(const QString& datei, QString* fehler = nullptr,
               const std::function<void(qint64 zeile, qint64 anzahl)>& fortschritt = {});
    // Only the first `anzahl` lines (the header check needs no more).
    bool LadenAnfang(const QString& datei, int anzahl, QString* fehler = nullptr);
    // The same from bytes in memory.
    void Setzen(const QByteArray& inhalt);
    void Setzen(const char* daten, qsizetype länge,
                const std::function<void(qint64 zeile, qint64 anzahl)>& fortschritt = {});

    int Anzahl() const { return anfang.empty() ? 0 : int(anfang.size()) - 1; }
    // Line i (0-based), repaired.
    std::string_view Zeile(int i) const
    {
        const qsizetype a = Stelle(size_t(i)), e = Stelle(size_t(i) + 1);
        return std::string_view(puffer.constData() + a, size_t(e - a));
    }

private:
    QByteArray puffer;
    // Where each line starts in the buffer, and one entry more for the end: the repaired
    // lines lie back to back, so a line ends where the next begins. A county has millions
    // of lines, so a start takes four bytes: its low 32 bits are in `anfang`, and
    // `bereiche` holds the first line of each further 4 GiB of buffer (none below 4 GiB).
    std::vector<std::uint32_t> anfang;
    std::vector<size_t> bereiche;

    qsizetype Stelle(size_t i) const
    {
        const qsizetype hoch =
            bereiche.empty() ? 0 : qsizetype(std::upper_bound(bereiche.begin(), bereiche.end(), i) - bereiche.begin());
        return (hoch << 32) | qsizetype(anfang[i]);
    }
    void Merken(qsizetype stelle)
    {
        while (size_t(stelle >> 32) > bereiche.size())
            bereiche.push_back(anfang.size());
        anfang.push_back(std::uint32_t(stelle & 0xffffffff));
    }
};

// A file read line by line in pieces of a fixed size, so the memory does not grow with the
// file. Each line is repaired as above except that ";" stays: the complete import stores
// the values as they stand. A line is valid until the next call.
class WLDGEZeilenStrom
{
public:
    WLDGEZeilenStrom();
    ~WLDGEZeilenStrom();
    // False with the reason in *fehler when the file cannot be opened.
    bool Öffnen(const QString& datei, QString* fehler = nullptr);
    void Schließen();
    // The next line without its line end, repaired; false at the end of the file.
    bool Nächste(std::string_view* zeile);

private:
    struct Daten;
    Daten* d;
};

// The number of lines of a file, by LF (a last line without LF counts too); -1 when the
// file cannot be read.
qint64 WLDGEZeilenZählen(const QString& datei);

// The byte-level repair of one line (exposed for the tests).
QByteArray WLDGEZeileReparieren(std::string_view zeile);

// Columns `von` to `bis` (1-based, inclusive) of a line, as far as the line reaches,
// decoded from Windows-1252. `bis` < 0: to the end of the line.
QString Spalten(std::string_view zeile, int von, int bis = -1);
// The raw bytes of the same cut (for comparisons without decoding).
std::string_view SpaltenRoh(std::string_view zeile, int von, int bis = -1);
// The byte at column `spalte`, 0 when the line is shorter.
inline char Zeichen(std::string_view zeile, int spalte)
{
    return spalte >= 1 && size_t(spalte) <= zeile.size() ? zeile[spalte - 1] : '\0';
}
// True when the columns from `von` hold exactly `text`.
bool SpaltenGleich(std::string_view zeile, int von, std::string_view text);

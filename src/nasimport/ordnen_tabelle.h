#pragma once
// The rows of the ordering stage, read in one pass in storage order and kept compactly:
// the text of each wanted column as the program reads it (UTF-8, as `Wert::Text` gives it),
// and the order of the sort columns as the database sorts them.
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <QStringEncoder>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_context;
struct sqlite3_value;

namespace zusammenstellung {

// One value of a row: its text, and whether the column held Null.
struct Feld
{
    std::string_view text;
    bool null = true;
};

// The UTF-8 text of a QString, as the update pass stores it.
class Utf8Schreiber
{
public:
    void Anhängen(const QString& text, std::string& ziel);
    std::string Text(const QString& text)
    {
        std::string s;
        Anhängen(text, s);
        return s;
    }

private:
    QStringEncoder utf8_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// The text of a value as a QString (the inverse of Utf8Schreiber for the texts read here).
inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool NurAscii(std::string_view s);
// Blanks only (or nothing): what TrimZeichen with " " leaves empty.
bool NurLeerzeichen(std::string_view s);

// Bytes kept in blocks that never move (a growing buffer would copy everything it holds
// each time it doubles); whatever is stored at once lies in one block.
class Ablage
{
public:
    std::string_view Ablegen(std::string_view s);
    // Room for n bytes, to be written at once.
    char* Platz(size_t n);
    void Leeren();

private:
    static constexpr size_t kBlock = size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> blöcke_;
    char* frei_ = nullptr;
    size_t rest_ = 0;
};

// Runs arbeit(0) ... arbeit(teile - 1) side by side, arbeit(0) on the calling thread, and
// waits for all; the first error of a part is thrown afterwards.
void Nebenläufig(size_t teile, const std::function<void(size_t)>& arbeit);
// How many parts a job of `menge` items is worth splitting into.
size_t Teile(size_t menge);

class OrdnungsTabelle
{
public:
    // Reads every row of `tabelle`: the sort columns `schlüssel` (compared as the database
    // compares them in ORDER BY) and the value columns `werte`. The value of column
    // `bedingt` (an index into `werte`, or -1) is only kept where the value of column
    // `prüfung` (an index into `werte`, before `bedingt`) is empty or blanks only;
    // elsewhere it reads as Null.
    // `erwartet` is the number of rows to make room for.
    void Lesen(Datenbank& db, const QString& tabelle, const QStringList& schlüssel, const QStringList& werte,
               int bedingt = -1, int prüfung = -1, size_t erwartet = 0);

    size_t Zeilen() const { return rowids_.size(); }
    std::int64_t RowId(size_t zeile) const { return rowids_[zeile]; }
    // The rows (positions in storage order) in the order "ORDER BY <schlüssel>, rowid".
    const std::vector<std::uint32_t>& Ordnung() const { return ordnung_; }
    // Whether the order came from the rows in memory (false: from a query of the keys).
    bool EigeneSortierung() const { return eigeneSortierung_; }
    // The values of one row, one per value column.
    void Werte(size_t zeile, Feld* ziel) const;

private:
    static void Schritt(sqlite3_context* k, int n, sqlite3_value** arg);
    static void Ende(sqlite3_context* k);
    void ZeileAufnehmen(sqlite3_value** arg);
    void Sortieren();
    void SortierenPerAbfrage(Datenbank& db, const QString& tabelle, const QStringList& schlüssel);

    std::vector<std::int64_t> rowids_;
    std::vector<const char*> sätze_;            // per row: its values, each a 4-byte length (~0: Null) and the text
    std::vector<std::string_view> schlüssel_;   // per row: the sort key in a byte-comparable form
    Ablage ablage_;
    std::string umgewandelt_;                   // the texts of the row being read that are not its own bytes
    std::vector<std::uint32_t> ordnung_;
    size_t spalten_ = 0;
    bool eigeneSortierung_ = true;
    bool steigend_ = true;                      // rowids rise in storage order
    std::vector<char> faltend_;                 // per sort column: compared case-blind
    int schlüsselZahl_ = 0, bedingt_ = -1, prüfung_ = -1;
    std::exception_ptr fehler_;
    Utf8Schreiber utf8_;
};

}  // namespace zusammenstellung

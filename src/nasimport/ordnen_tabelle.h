#pragma once
// The rows of the ordering stage, read in one pass in storage order and kept compactly:
// the text of each wanted column as the program reads it (UTF-8, as `Wert::Text` gives it),
// and the order of the sort columns as the database sorts them.
#include "common/nebenlaeufig.h"
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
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
    // Takes over the blocks of `andere` (what lies in them stays where it is).
    void Übernehmen(Ablage&& andere);

private:
    static constexpr size_t kBlock = size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> blöcke_;
    char* frei_ = nullptr;
    size_t rest_ = 0;
};

// Hands every row of a query to an aggregate function of our own: its arguments are read
// without the cost of a call per column that reading result rows takes. The statement is
// "SELECT <function>(<argumente>) " + `rest` with the values `werte` bound; `schritt` gets
// `daten` as the function's user data. The function exists on this connection for the run
// only. An error `schritt` has kept in `fehler` is thrown in place of the database's.
using Zeilenschritt = void (*)(sqlite3_context*, int, sqlite3_value**);
void ZeilenDurchreichen(Datenbank& db, const QStringList& argumente, const QString& rest, const std::vector<Wert>& werte,
                        void* daten, Zeilenschritt schritt, const std::exception_ptr& fehler);

// How many parts a job of `menge` items is worth splitting into.
size_t Teile(size_t menge);
// Runs arbeit(von, bis) for the Teile(menge) ranges of 0 .. menge side by side.
void NebenläufigInBereichen(size_t menge, const std::function<void(size_t, size_t)>& arbeit);

// A text that compares (as UTF-16, by code units) as the texts would one after the other
// in the database's order of a case-blind column: Null first, then the texts with ASCII
// letters folded. A Null is a lone 0; a text is 1, its folded characters (0 and 1 written
// as 1 1 and 1 2) and a closing 0.
void SortierschlüsselAnhängen(const std::optional<QString>& text, std::u16string& ziel);

// Sorts `e` by `kleiner`, parts side by side and then merged pairwise. `kleiner` must tell
// any two different elements apart (a tie broken by position keeps the sort stable).
template <class T, class Kleiner>
void NebenläufigSortieren(std::vector<T>& e, Kleiner kleiner)
{
    const size_t n = e.size();
    const size_t teile = Teile(n);
    if (teile < 2) {
        std::sort(e.begin(), e.end(), kleiner);
        return;
    }
    std::vector<size_t> grenze(teile + 1);
    for (size_t k = 0; k <= teile; ++k)
        grenze[k] = n * k / teile;
    auto bei = [&e](size_t i) { return e.begin() + static_cast<std::ptrdiff_t>(i); };
    Nebenläufig(teile, [&](size_t k) { std::sort(bei(grenze[k]), bei(grenze[k + 1]), kleiner); });
    std::vector<T> hilf(n);
    for (size_t breite = 1; breite < teile; breite *= 2) {
        std::vector<std::pair<size_t, size_t>> paare;   // first parts of the pairs to merge
        for (size_t k = 0; k < teile; k += 2 * breite)
            paare.emplace_back(k, std::min(k + 2 * breite, teile));
        Nebenläufig(paare.size(), [&](size_t p) {
            const size_t von = grenze[paare[p].first], bis = grenze[paare[p].second];
            const size_t mitte = grenze[std::min(paare[p].first + breite, teile)];
            std::merge(bei(von), bei(mitte), bei(mitte), bei(bis), hilf.begin() + static_cast<std::ptrdiff_t>(von), kleiner);
        });
        e.swap(hilf);
    }
}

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
    // The rows read by one pass (of the whole table, or of a range of its rows).
    struct Stapel
    {
        const OrdnungsTabelle* tabelle = nullptr;
        std::vector<std::int64_t> rowids;
        std::vector<const char*> sätze;            // per row: its values, each a 4-byte length (~0: Null) and the text
        std::vector<std::string_view> schlüssel;   // per row: the sort key in a byte-comparable form
        Ablage ablage;
        std::string umgewandelt;                   // the texts of the row being read that are not its own bytes
        bool eigeneSortierung = true;
        bool steigend = true;                      // rowids rise in storage order
        std::exception_ptr fehler;
        Utf8Schreiber utf8;

        void ZeileAufnehmen(sqlite3_value** arg);
    };
    static void Schritt(sqlite3_context* k, int n, sqlite3_value** arg);
    // One pass over `tabelle` (rows with rowid von..bis when `bereich`) into `s`.
    void Durchgang(Datenbank& db, const QString& tabelle, const QStringList& argumente, Stapel& s, bool bereich,
                   std::int64_t von, std::int64_t bis) const;
    bool NebeneinanderLesen(Datenbank& db, const QString& tabelle, const QStringList& argumente);
    // Takes over the rows of the passes, in their order.
    void Übernehmen(std::vector<Stapel>& stapel);
    void Sortieren();
    void SortierenPerAbfrage(Datenbank& db, const QString& tabelle, const QStringList& schlüssel);

    std::vector<std::int64_t> rowids_;
    std::vector<const char*> sätze_;
    std::vector<std::string_view> schlüssel_;
    Ablage ablage_;
    std::vector<std::uint32_t> ordnung_;
    size_t spalten_ = 0;
    bool eigeneSortierung_ = true;
    bool steigend_ = true;
    std::vector<char> faltend_;                 // per sort column: compared case-blind
    int schlüsselZahl_ = 0, bedingt_ = -1, prüfung_ = -1;
};

}  // namespace zusammenstellung

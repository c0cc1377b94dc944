/*
 * Reads the key and value columns of an SQLite table into memory and works out the order of its
 * rows by the keys. Lesen first decides whether the keys can be sorted here, then runs one pass or
 * several over ranges of rowids; each pass fills its own Stapel through an aggregate function that
 * SQLite calls per row. Übernehmen joins the Stapel in storage order, and either Sortieren or an
 * ORDER BY query fills ordnung_. Row records and sort keys are raw bytes in an Ablage, so
 * everything that points into them lasts only until that store is emptied. Werte decodes a record
 * back into fields.
 */
#include "nasimport/ordnen_tabelle.h"

#include "common/zahl.h"

#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace zusammenstellung {

namespace {
// Stands in a record's length field for a Null, which keeps Null apart from an empty text of
// length 0. ZeileAufnehmen therefore refuses texts of this length or more.
constexpr std::uint32_t kNull = 0xFFFFFFFFu;
}  // namespace

// Encodes straight into the end of ziel: the string grows by the largest size the text could need,
// then shrinks to what was written. The write pointer is taken only after the first resize,
// because that may move the buffer.
void Utf8Schreiber::Anhängen(const QString& text, std::string& ziel)
{
    const size_t anfang = ziel.size();
    ziel.resize(anfang + static_cast<size_t>(utf8_.requiredSpace(text.size())));
    char* z = ziel.data() + anfang;
    const size_t n = static_cast<size_t>(utf8_.appendToBuffer(z, text) - z);
    ziel.resize(anfang + n);
}

// Tests the top bit of eight bytes at once and the last one to seven singly. The memcpy allows a
// start address that is not aligned for a 64-bit read. An empty text counts as ASCII.
bool NurAscii(std::string_view s)
{
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; n > 0; --n, ++p)
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    return true;
}

// True for an empty text as well, and so for a Null that ZeileAufnehmen hands over as an empty
// view.
bool NurLeerzeichen(std::string_view s)
{
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

// Hands out the next n bytes of the current block, with no alignment, so callers write and read
// numbers by memcpy. When the block is too short its remainder is given up and a new one begins,
// larger than kBlock if n demands it. Earlier blocks stay where they are, so pointers already
// handed out remain valid.
char* Ablage::Platz(size_t n)
{
    if (n > rest_) {
        const size_t größe = std::max(kBlock, n);
        blöcke_.emplace_back(new char[größe]);   // left uninitialised: it is written at once
        frei_ = blöcke_.back().get();
        rest_ = größe;
    }
    char* r = frei_;
    frei_ += n;
    rest_ -= n;
    return r;
}

std::string_view Ablage::Ablegen(std::string_view s)
{
    if (s.empty())
        return {};
    char* p = Platz(s.size());
    std::memcpy(p, s.data(), s.size());
    return std::string_view(p, s.size());
}

// Appends one column's part of a key that compares unit by unit: 0 for no value, otherwise 1, the
// text with ASCII capitals folded, and 0 as the end. The units 0 and 1 inside the text become the
// pairs 1,1 and 1,2, so they stay above the end mark and keep their order below 2. "Ab" gives 1,
// 'a', 'b', 0.
void SortierschlüsselAnhängen(const std::optional<QString>& text, std::u16string& ziel)
{
    if (!text) {
        ziel.push_back(u'\0');
        return;
    }
    ziel.push_back(u'\1');
    for (QChar c : *text) {
        char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            u = static_cast<char16_t>(u + 32);
        if (u <= 1) {
            ziel.push_back(u'\1');
            u = static_cast<char16_t>(u + 1);
        }
        ziel.push_back(u);
    }
    ziel.push_back(u'\0');
}

namespace {
void OhneErgebnis(sqlite3_context* k) { sqlite3_result_null(k); }
}  // namespace

// Registers schritt as an aggregate function and selects it over the rows named by rest, so SQLite
// calls it once per row with the columns already at hand. The caller's fehler is held by
// reference: schritt may set it during the query, and it is looked at only afterwards.
void ZeilenDurchreichen(Datenbank& db, const QStringList& argumente, const QString& rest, const std::vector<Wert>& werte,
                        void* daten, Zeilenschritt schritt, const std::exception_ptr& fehler)
{
    if (argumente.size() > 127)
        throw std::logic_error("ZeilenDurchreichen: too many arguments");
    sqlite3* h = db.Handle();
    const char* name = "katavo_zeilen";
    const int n = static_cast<int>(argumente.size());
    sqlite3_create_function_v2(h, name, n, SQLITE_UTF8, daten, nullptr, schritt, &OhneErgebnis, nullptr);
    // Removes the function on every way out, since daten belongs to the caller and may not outlive
    // this call. The statement lives inside the try block and is thus gone before this destructor
    // runs; SQLite refuses to change a function while statements are active.
    struct Abmelden
    {
        sqlite3* h;
        int n;
        const char* name;
        ~Abmelden() { sqlite3_create_function_v2(h, name, n, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } abmelden{h, n, name};
    try {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT %1(%2) ").arg(QLatin1String(name), argumente.join(QLatin1String(", "))) +
                                     rest);
        // SQLite counts parameters from 1, the vector from 0.
        for (size_t i = 0; i < werte.size(); ++i)
            a.Binden(static_cast<int>(i) + 1, werte[i]);
        // An aggregate without GROUP BY yields a single row, so this one step runs through the
        // whole selection.
        a.Schritt();
    } catch (...) {
        // The exception kept by the callback says what really happened; the database error is only
        // its consequence.
        if (fehler)
            std::rethrow_exception(fehler);
        throw;
    }
    if (fehler)
        std::rethrow_exception(fehler);
}

// Small amounts stay in one part, where threads would cost more than they gain.
// hardware_concurrency may return 0, which the clamp raises to 1.
size_t Teile(size_t menge)
{
    if (menge < 8192)
        return 1;
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// Part k ends exactly where part k+1 begins, so the ranges cover everything once whatever the
// remainder. 10000 items in 3 parts give 0 to 3333, 3333 to 6666 and 6666 to 10000, each end
// excluded.
void NebenläufigInBereichen(size_t menge, const std::function<void(size_t, size_t)>& arbeit)
{
    const size_t teile = Teile(menge);
    Nebenläufig(teile, [&](size_t k) { arbeit(menge * k / teile, menge * (k + 1) / teile); });
}

// Only ownership of the blocks moves, not their bytes, so pointers and views into the other store
// stay valid. This store goes on filling its own current block, as frei_ and rest_ do not depend
// on which block is last in the list.
void Ablage::Übernehmen(Ablage&& andere)
{
    for (auto& b : andere.blöcke_)
        blöcke_.push_back(std::move(b));
    andere.blöcke_.clear();
    andere.frei_ = nullptr;
    andere.rest_ = 0;
}

// Frees the blocks, and with them whatever sätze_ and schlüssel_ point to; Lesen clears those
// lists first.
void Ablage::Leeren()
{
    blöcke_.clear();
    frei_ = nullptr;
    rest_ = 0;
}

// Replaces the whole content of the table object. bedingt and prüfung are positions within werte;
// a negative bedingt switches the condition off. erwartet only sizes the reservations of the
// single pass.
void OrdnungsTabelle::Lesen(Datenbank& db, const QString& tabelle, const QStringList& schlüssel, const QStringList& werte,
                            int bedingt, int prüfung, size_t erwartet)
{
    // ZeileAufnehmen goes through the values from left to right and needs the tested text ready
    // when it reaches the conditional column.
    if (bedingt >= 0 && !(prüfung >= 0 && prüfung < bedingt))
        throw std::logic_error("OrdnungsTabelle: the tested column must come before the column it decides on");
    rowids_.clear();
    sätze_.clear();
    schlüssel_.clear();
    ablage_.Leeren();
    ordnung_.clear();
    spalten_ = static_cast<size_t>(werte.size());
    steigend_ = true;

    // The rows are sorted here when every key is Null or UTF-8 text in a column that sorts
    // case-blind (ASCII letters folded, then bytes) or by bytes; anything else (numbers,
    // other collations) is left to the database.
    sqlite3* h = db.Handle();
    // BINARY compares the stored bytes, so the UTF-8 keys built here match the database's order
    // only if it stores UTF-8 too.
    eigeneSortierung_ =
        db.Einzelwert(QStringLiteral("PRAGMA encoding")).Text().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    faltend_.assign(static_cast<size_t>(schlüssel.size()), 0);
    const QByteArray tabelleUtf8 = tabelle.toUtf8();
    for (qsizetype k = 0; k < schlüssel.size() && eigeneSortierung_; ++k) {
        const char* folge = nullptr;
        const int rc = sqlite3_table_column_metadata(h, nullptr, tabelleUtf8.constData(), schlüssel[k].toUtf8().constData(),
                                                     nullptr, &folge, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK || !folge)
            eigeneSortierung_ = false;
        else if (sqlite3_stricmp(folge, "NOCASE") == 0)
            faltend_[static_cast<size_t>(k)] = 1;
        else if (sqlite3_stricmp(folge, "BINARY") != 0)
            eigeneSortierung_ = false;
    }

    // The row callback reads these members through Stapel::tabelle, so they must be set before any
    // pass starts.
    schlüsselZahl_ = static_cast<int>(schlüssel.size());
    bedingt_ = bedingt;
    prüfung_ = prüfung;
    QStringList argumente;
    // This order fixes the argument positions in ZeileAufnehmen: rowid at 0, then the keys, then
    // the values. With two keys and three values, the keys are arguments 1 and 2 and the values 3
    // to 5.
    argumente << QStringLiteral("rowid");
    for (const QString& s : schlüssel)
        argumente << Bezeichner(s);
    for (const QString& s : werte)
        argumente << Bezeichner(s);
    // The fixed arrays in ZeileAufnehmen hold 127 entries, so this bound also keeps their indexes
    // in range.
    if (argumente.size() > 127)
        throw std::logic_error("OrdnungsTabelle: too many columns");

    // A refused or failed parallel read has not touched the members, because it joins its Stapel
    // only after full success; the single pass can start without undoing anything.
    if (!NebeneinanderLesen(db, tabelle, argumente)) {
        std::vector<Stapel> stapel(1);
        Stapel& s = stapel[0];
        s.tabelle = this;
        s.eigeneSortierung = eigeneSortierung_;
        s.rowids.reserve(erwartet);
        s.sätze.reserve(erwartet);
        s.schlüssel.reserve(erwartet);
        Durchgang(db, tabelle, argumente, s, false, 0, 0);
        Übernehmen(stapel);
    }

    // Asked only now, since a pass may have met a number or another unsuitable key and switched
    // the flag off.
    if (eigeneSortierung_)
        Sortieren();
    else
        SortierenPerAbfrage(db, tabelle, schlüssel);
}

// Changes only the Stapel it is given, so several threads can run it on the same object, each with
// its own connection and Stapel. Both ends of the rowid range are included.
void OrdnungsTabelle::Durchgang(Datenbank& db, const QString& tabelle, const QStringList& argumente, Stapel& s, bool bereich,
                                std::int64_t von, std::int64_t bis) const
{
    QString rest = QStringLiteral("FROM ") + (bereich ? QStringLiteral("main.") + Bezeichner(tabelle) : Bezeichner(tabelle));
    std::vector<Wert> werte;
    if (bereich) {
        rest += QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2");
        werte = {Wert(von), Wert(bis)};
    }
    ZeilenDurchreichen(db, argumente, rest, werte, &s, &Schritt, s.fehler);
}

bool OrdnungsTabelle::NebeneinanderLesen(Datenbank& db, const QString& tabelle, const QStringList& argumente)
{
    // A large table in a database file is read in ranges of its rows side by side, each
    // over a read-only connection of its own. That needs the rows the file holds to be the
    // ones this connection sees: nothing written and not yet committed, and no temporary
    // table of the name in front of the file's.
    const QString pfad = db.Pfad();
    sqlite3* h = db.Handle();
    if (pfad.isEmpty() || pfad == QLatin1String(":memory:") || sqlite3_txn_state(h, "main") == SQLITE_TXN_WRITE ||
        sqlite3_txn_state(h, "temp") == SQLITE_TXN_WRITE)
        return false;
    std::int64_t erste = 0, letzte = 0;
    try {
        // The pattern on sql leaves out virtual tables, whose text begins with CREATE VIRTUAL
        // TABLE; views are excluded by type.
        if (db.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name = ?1 COLLATE NOCASE"),
                          {Wert(tabelle)})
                .Ganzzahl() != 0 ||
            db.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                         "COLLATE NOCASE AND sql LIKE 'CREATE TABLE%'"),
                          {Wert(tabelle)})
                    .Ganzzahl() != 1)
            return false;
        // Two subqueries: SQLite finds a lone min() or max() of the rowid at the ends of the
        // table, but both in one query scan it whole.
        const QString t = QStringLiteral("main.") + Bezeichner(tabelle);
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(t));
        if (!a.Schritt() || a.Spalte(0).IstNull())
            return false;
        erste = a.Ganzzahl(0);
        letzte = a.Ganzzahl(1);
    } catch (const DBFehler&) {
        return false;
    }
    // Worked out in double because the distance between two 64-bit rowids can overflow. Beyond
    // 1e12 the table is read in one pass, which also keeps the integer arithmetic of the ranges
    // below within bounds. The span counts gaps too, so it may far exceed the number of rows.
    const double spanne = static_cast<double>(letzte) - static_cast<double>(erste) + 1;
    const size_t teile = spanne > 1e12 ? 1 : Teile(static_cast<size_t>(spanne));
    if (teile < 2)
        return false;
    std::vector<Datenbank> verbindungen;
    try {
        for (size_t k = 0; k < teile; ++k)
            verbindungen.push_back(Datenbank::Öffnen(pfad, true));
    } catch (const DBFehler&) {
        return false;
    }
    std::vector<Stapel> stapel(teile);
    bool gescheitert = false;
    try {
        Nebenläufig(teile, [&](size_t k) {
            Stapel& s = stapel[k];
            s.tabelle = this;
            s.eigeneSortierung = eigeneSortierung_;
            // Rowids 1 to 20000 in four parts give 1 to 5000, 5001 to 10000 and so on. The last
            // part takes letzte itself as its end, so rounding cannot lose the final rows.
            const std::int64_t von = erste + static_cast<std::int64_t>((letzte - erste + 1) * static_cast<double>(k) / teile);
            const std::int64_t bis =
                k + 1 == teile ? letzte : erste + static_cast<std::int64_t>((letzte - erste + 1) * static_cast<double>(k + 1) / teile) - 1;
            if (von <= bis)
                Durchgang(verbindungen[k], tabelle, argumente, s, true, von, bis);
        });
    } catch (...) {
        // Whatever went wrong is met again by the one pass over this connection, which
        // reports it as it always did.
        gescheitert = true;
    }
    for (Datenbank& d : verbindungen)
        d.Schließen();
    if (gescheitert)
        return false;
    Übernehmen(stapel);
    return true;
}

// rowids_, sätze_ and schlüssel_ share one index, the position in storage order, so the Stapel
// must be appended to each in the same sequence.
void OrdnungsTabelle::Übernehmen(std::vector<Stapel>& stapel)
{
    // The passes in storage order, one after the other.
    size_t zeilen = 0;
    for (const Stapel& s : stapel)
        zeilen += s.rowids.size();
    rowids_.reserve(zeilen);
    sätze_.reserve(zeilen);
    for (Stapel& s : stapel) {
        // One Stapel with an unsuitable key is enough to leave the sorting of all rows to the
        // database.
        if (!s.eigeneSortierung)
            eigeneSortierung_ = false;
        // The whole is ascending only if each part is and each begins above the end of what
        // precedes it.
        if (!s.steigend || (!rowids_.empty() && !s.rowids.empty() && s.rowids.front() <= rowids_.back()))
            steigend_ = false;
        rowids_.insert(rowids_.end(), s.rowids.begin(), s.rowids.end());
        sätze_.insert(sätze_.end(), s.sätze.begin(), s.sätze.end());
        ablage_.Übernehmen(std::move(s.ablage));
    }
    // Waits until every Stapel has been seen: one that gave up has dropped its keys, and a partial
    // list would no longer match the row numbers.
    if (eigeneSortierung_) {
        schlüssel_.reserve(zeilen);
        for (Stapel& s : stapel)
            schlüssel_.insert(schlüssel_.end(), s.schlüssel.begin(), s.schlüssel.end());
    }
}

// Called by SQLite's C code, through which no C++ exception may pass. It is kept in the Stapel and
// the query is ended with an error; ZeilenDurchreichen then throws it again.
void OrdnungsTabelle::Schritt(sqlite3_context* k, int, sqlite3_value** arg)
{
    auto* s = static_cast<Stapel*>(sqlite3_user_data(k));
    if (s->fehler)
        return;
    try {
        s->ZeileAufnehmen(arg);
    } catch (...) {
        s->fehler = std::current_exception();
        sqlite3_result_error(k, "OrdnungsTabelle", -1);
    }
}

// Takes the row in two stages: the sort key, as long as this Stapel can still sort for itself,
// then the value record. Both first gather pieces and total length and then write into one place
// of exactly that size.
void OrdnungsTabelle::Stapel::ZeileAufnehmen(sqlite3_value** arg)
{
    const OrdnungsTabelle& t = *tabelle;
    const std::int64_t rowid = sqlite3_value_int64(arg[0]);
    if (!rowids.empty() && rowid <= rowids.back())
        steigend = false;
    rowids.push_back(rowid);
    const int nk = t.schlüsselZahl_;

    // The sort key: per column 0x00 for Null, or 0x01, the (folded) bytes and 0x00. The
    // parts cannot be prefixes of one another, so comparing the keys bytewise compares
    // column by column, Null first and a shorter text before its continuations.
    if (eigeneSortierung) {
        std::array<std::string_view, 127> teil;
        std::array<bool, 127> null;
        size_t länge = 0;
        for (int c = 0; c < nk && eigeneSortierung; ++c) {
            sqlite3_value* v = arg[1 + c];
            const int typ = sqlite3_value_type(v);
            null[static_cast<size_t>(c)] = typ == SQLITE_NULL;
            if (typ == SQLITE_NULL) {
                länge += 1;
            } else if (typ != SQLITE_TEXT) {
                eigeneSortierung = false;
            } else {
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const size_t n = static_cast<size_t>(sqlite3_value_bytes(v));
                // A zero inside the text would also look like the end mark of its part of the key.
                if (n > 0 && std::memchr(p, 0, n))
                    eigeneSortierung = false;   // the database stops comparing at a zero byte
                teil[static_cast<size_t>(c)] = std::string_view(p, n);
                // Two more than the text, for the leading 0x01 and the closing 0x00. In a folded
                // column "AB" becomes 01 61 62 00, while a Null takes a single byte.
                länge += n + 2;
            }
        }
        if (eigeneSortierung) {
            char* k = ablage.Platz(länge);
            schlüssel.emplace_back(k, länge);
            for (size_t c = 0; c < static_cast<size_t>(nk); ++c) {
                if (null[c]) {
                    *k++ = '\0';
                    continue;
                }
                const char* p = teil[c].data();
                const size_t n = teil[c].size();
                *k++ = '\1';
                if (t.faltend_[c]) {
                    for (size_t j = 0; j < n; ++j)
                        k[j] = (p[j] >= 'A' && p[j] <= 'Z') ? static_cast<char>(p[j] + 32) : p[j];
                } else if (n > 0) {
                    std::memcpy(k, p, n);
                }
                k += n;
                *k++ = '\0';
            }
        } else {
            // The flag stays off for the rest of the pass, so the keys gathered so far are of no
            // use; rowids and values are still collected.
            schlüssel = {};
        }
    }

    // The values: a text of other than ASCII bytes, a number or a blob is first turned
    // into the text the program reads (a byte sequence that is not UTF-8 reads as it does
    // through QString); then the row is stored in one go.
    struct Stück
    {
        const char* p;      // the bytes, or nullptr when they lie in umgewandelt from `ab`
        // An offset rather than a pointer, because umgewandelt may move its buffer when a later
        // column is appended.
        size_t ab;
        size_t n;
        bool null;
    };
    std::array<Stück, 127> stücke;
    umgewandelt.clear();
    auto text = [&](const Stück& s) {
        return s.null ? std::string_view() : s.p ? std::string_view(s.p, s.n) : std::string_view(umgewandelt.data() + s.ab, s.n);
    };
    size_t länge = 0;
    for (int w = 0; w < static_cast<int>(t.spalten_); ++w) {
        sqlite3_value* v = arg[1 + nk + w];
        Stück& s = stücke[static_cast<size_t>(w)];
        s = {nullptr, 0, 0, true};
        // The conditional column is kept only where the tested one is blank, empty or Null. If the
        // test reads "A", the value stays Null from the line above and costs just its length
        // field.
        if (w == t.bedingt_ && !NurLeerzeichen(text(stücke[static_cast<size_t>(t.prüfung_)]))) {
            länge += 4;
            continue;
        }
        const int typ = sqlite3_value_type(v);   // asked once: a conversion would change it
        const size_t vorher = umgewandelt.size();
        switch (typ) {
        case SQLITE_NULL:
            länge += 4;
            continue;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            // Asked after sqlite3_value_text, so that it counts the bytes of the UTF-8 form.
            const int n = sqlite3_value_bytes(v);
            if (NurAscii(std::string_view(p, static_cast<size_t>(n)))) {
                // Points straight into SQLite's memory, which holds because the bytes are copied
                // into the record before this callback returns.
                s = {p, 0, static_cast<size_t>(n), false};
                länge += 4 + s.n;
                continue;
            }
            utf8.Anhängen(QString::fromUtf8(p, n), umgewandelt);
            break;
        }
        case SQLITE_INTEGER: {
            // The longest 64-bit number, the smallest negative one, has 20 characters, so to_chars
            // cannot run out of room.
            char puffer[24];
            const auto r = std::to_chars(puffer, puffer + sizeof puffer, static_cast<long long>(sqlite3_value_int64(v)));
            umgewandelt.append(puffer, r.ptr);
            break;
        }
        case SQLITE_FLOAT:
            utf8.Anhängen(ZahlText(sqlite3_value_double(v)), umgewandelt);
            break;
        default: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            // Each blob byte is read as one Latin-1 character: 0xE4 becomes ä and takes two bytes
            // in the record.
            utf8.Anhängen(QString::fromLatin1(p, sqlite3_value_bytes(v)), umgewandelt);
            break;
        }
        }
        s = {nullptr, vorher, umgewandelt.size() - vorher, false};
        länge += 4 + s.n;
    }
    for (size_t w = 0; w < t.spalten_; ++w)
        if (stücke[w].n >= kNull)
            throw std::length_error("OrdnungsTabelle: value too long");
    // The record is a four-byte length per column followed by its bytes, unaligned and in the
    // machine's byte order. "AB", Null and an empty text take 6, 4 and 4 bytes, together the 14
    // counted in länge.
    char* z = ablage.Platz(länge);
    sätze.push_back(z);
    for (size_t w = 0; w < t.spalten_; ++w) {
        const Stück& s = stücke[w];
        const std::uint32_t n = s.null ? kNull : static_cast<std::uint32_t>(s.n);
        std::memcpy(z, &n, 4);
        z += 4;
        if (s.n > 0) {
            std::memcpy(z, text(s).data(), s.n);
            z += s.n;
        }
    }
}

void OrdnungsTabelle::Sortieren()
{
    // The keys mostly share a long beginning (state, district, map sheet): the 16 bytes
    // after the part common to all keys decide most comparisons, held beside the row
    // number so that sorting does not chase the keys through memory. Zero bytes pad a
    // short key; as no key is the beginning of another, equal windows only arise where the
    // whole keys are compared anyway.
    const size_t n = rowids_.size();
    size_t gemeinsam = n > 0 ? schlüssel_[0].size() : 0;
    // Shrinks the shared beginning key by key against the first one, and stops early once nothing
    // is shared.
    for (size_t z = 1; z < n && gemeinsam > 0; ++z) {
        const std::string_view k = schlüssel_[z];
        const size_t grenze = std::min(gemeinsam, k.size());
        size_t j = 0;
        while (j < grenze && k[j] == schlüssel_[0][j])
            ++j;
        gemeinsam = j;
    }
    struct Eintrag
    {
        std::uint64_t a, b;
        std::uint32_t zeile;
    };
    // Puts the first byte highest, so comparing two words as numbers equals comparing their bytes
    // in order. "ab" at the end of a key gives 0x6162000000000000.
    auto wort = [](std::string_view k, size_t ab) {
        unsigned char b[8] = {};
        if (ab < k.size())
            std::memcpy(b, k.data() + ab, std::min<size_t>(8, k.size() - ab));
        std::uint64_t w = 0;
        for (unsigned char c : b)
            w = (w << 8) | c;
        return w;
    };
    auto kleiner = [this](const Eintrag& x, const Eintrag& y) {
        if (x.a != y.a)
            return x.a < y.a;
        if (x.b != y.b)
            return x.b < y.b;
        // string_view compares chars as unsigned, so bytes from 0x80 up sort after ASCII. Equal
        // keys fall back on the rowid, which gives a definite order and the same tie-break as the
        // query in SortierenPerAbfrage.
        const int c = schlüssel_[x.zeile].compare(schlüssel_[y.zeile]);
        return c != 0 ? c < 0 : rowids_[x.zeile] < rowids_[y.zeile];
    };
    std::vector<Eintrag> e(n);
    // The threads write separate entries of e and only read the keys, so they need no lock.
    NebenläufigInBereichen(n, [&](size_t von, size_t bis) {
        for (size_t z = von; z < bis; ++z)
            e[z] = {wort(schlüssel_[z], gemeinsam), wort(schlüssel_[z], gemeinsam + 8), static_cast<std::uint32_t>(z)};
    });
    NebenläufigSortieren(e, kleiner);
    ordnung_.resize(n);
    for (size_t z = 0; z < n; ++z)
        ordnung_[z] = e[z].zeile;
}

// Lets the database sort by the keys and then by rowid, and translates each rowid it returns into
// the row's position in storage order.
void OrdnungsTabelle::SortierenPerAbfrage(Datenbank& db, const QString& tabelle, const QStringList& schlüssel)
{
    QStringList folge;
    for (const QString& s : schlüssel)
        folge << Bezeichner(s);
    folge << QStringLiteral("rowid");
    // Rowid to position in storage order.
    std::vector<std::pair<std::int64_t, std::uint32_t>> position;
    position.reserve(rowids_.size());
    for (size_t i = 0; i < rowids_.size(); ++i)
        position.emplace_back(rowids_[i], static_cast<std::uint32_t>(i));
    // With ascending rowids the list is already in order; otherwise the binary search below would
    // miss entries.
    if (!steigend_)
        std::sort(position.begin(), position.end());
    ordnung_.clear();
    ordnung_.reserve(rowids_.size());
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                                     .arg(Bezeichner(tabelle), folge.join(QLatin1String(", "))));
    while (a.Schritt()) {
        const std::int64_t r = a.Ganzzahl(0);
        // Paired with 0, the smallest position, the search lands on the entry of this rowid if
        // there is one.
        auto it = std::lower_bound(position.begin(), position.end(), std::make_pair(r, std::uint32_t{0}));
        if (it == position.end() || it->first != r)
            throw std::logic_error("OrdnungsTabelle: row not read");
        ordnung_.push_back(it->second);
    }
    // The rows were read by an earlier query. A new row is caught in the loop, a vanished one here
    // by the count.
    if (ordnung_.size() != rowids_.size())
        throw std::logic_error("OrdnungsTabelle: rows changed while reading");
}

// zeile is a position in storage order, the kind of number ordnung_ holds, not a rank in the
// sorted order. ziel needs room for spalten_ fields. The texts are not copied: they point into the
// record and end with the next Lesen.
void OrdnungsTabelle::Werte(size_t zeile, Feld* ziel) const
{
    const char* p = sätze_[zeile];
    for (size_t i = 0; i < spalten_; ++i) {
        std::uint32_t n;
        std::memcpy(&n, p, 4);
        p += 4;
        if (n == kNull) {
            ziel[i] = Feld{};
        } else {
            ziel[i] = Feld{std::string_view(p, n), false};
            p += n;
        }
    }
}

}  // namespace zusammenstellung

#pragma once
// The lookups of the reorganisation and the few threads that compute its rows side by side.
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"


#include "common/codepage.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/export.h"
#include "geometry/bogen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/ordnen_tabelle.h"
#include "nasimport/rohtabelle.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace zusammenstellung::reorganisation {

inline const QString kTrennerZeile = QStringLiteral("}");

// --- lookups --------------------------------------------------------------------------

class Nachschlag
{
public:
    // With `listen`, a key that lists several targets separated by ";" (a relation naming
    // several objects, stored in one cell) is found by each of them.
    Nachschlag(Datenbank& db, const QString& tabelle, const QString& index, const QString& felder, bool listen = false)
        : mehrere_(felder.contains(QLatin1Char('#'))), listen_(listen)
    {
        if (!DAO_TableExists(db, tabelle)) {
            fehlt_ = true;
            fehler_ = DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(tabelle));
            return;
        }
        if (!DAO_IndexExists(db, tabelle, index) || !DAO_FieldExists(db, tabelle, index)) {
            leer_ = true;
            return;
        }
        QStringList liste = felder.split(QLatin1Char('#'));
        for (QString& f : liste) {
            f = f.trimmed();
            if (!DAO_FieldExists(db, tabelle, f)) {
                leer_ = true;
                return;
            }
        }
        n_ = static_cast<int>(liste.size());
        QStringList spalten;
        spalten << Bezeichner(index);
        for (const QString& f : liste)
            spalten << Bezeichner(f);
        // Room for about as many records as the highest row number tells (counting them
        // would be a pass of its own over the table); what stays unused is given back below.
        const long long höchste =
            db.Einzelwert(QStringLiteral("SELECT max(rowid) FROM %1").arg(Bezeichner(tabelle))).Ganzzahl();
        const size_t anzahl = static_cast<size_t>(std::clamp<long long>(höchste, 0, 1 << 22));
        schlüssel_.reserve(anzahl);
        roh_.reserve(anzahl * static_cast<size_t>(n_));
        // The records in table order (the table itself is read, not the index).
        Lesen lesen{this, std::vector<Vorgänger>(static_cast<size_t>(n_)), std::string(), nullptr};
        ZeilenDurchreichen(db, spalten,
                           QStringLiteral("FROM %1 NOT INDEXED WHERE %2 IS NOT NULL").arg(Bezeichner(tabelle), Bezeichner(index)),
                           {}, &lesen, &Schritt, lesen.fehler);
        // Many rows without the key, or a list key that made several records of one row:
        // the lists are cut to what was read.
        if (schlüssel_.capacity() > schlüssel_.size() + schlüssel_.size() / 4) {
            schlüssel_.shrink_to_fit();
            roh_.shrink_to_fit();
            einfach_.shrink_to_fit();
        }
        text_.shrink_to_fit();
        Verketten();
    }

    int Felder() const { return n_; }

    // The number of the key's only record, when the joined answer would just be its values
    // with "#" between them (no missing value, no "#" or "}" in one): the caller then takes
    // them without joining and splitting. Otherwise -1, and the joined answer tells.
    long long EinzelsatzZeile(const QString& schlüssel) const
    {
        if (!Prüfen(schlüssel))
            return -1;
        const std::string_view k = Schlüssel(schlüssel);
        const Gruppe& g = Platz(k, FaltHash(k));
        if (g.erste < 0)
            return -1;
        const size_t zeile = static_cast<size_t>(g.erste);
        if (SchlüsselVon(zeile) != k || !einfach_[zeile])
            return -1;
        const int weiter = nächste_[zeile];
        if (weiter >= 0 && SchlüsselVon(static_cast<size_t>(weiter)) == k)
            return -1;
        if (n_ == 1 && Gespeichert(roh_[zeile]).empty())
            return -1;   // the answer is empty: nothing to write
        return static_cast<long long>(zeile);
    }
    // Value i of record `zeile` as UTF-8, as the table holds it.
    std::pair<const char*, std::uint32_t> Roh(long long zeile, int i) const
    {
        const std::string_view w = Gespeichert(roh_[static_cast<size_t>(zeile) * static_cast<size_t>(n_) + static_cast<size_t>(i)]);
        return {w.data(), static_cast<std::uint32_t>(w.size())};
    }

    // Throws when the table is missing; false for a lookup that finds nothing anyway.
    bool Prüfen(const QString& schlüssel) const
    {
        if (fehlt_)
            throw fehler_;
        return !leer_ && !NurLeerzeichen(schlüssel);
    }

    // The joined answer (see the top of the file) for a key that passed Prüfen.
    QString Ergebnis(const QString& schlüssel) const
    {
        const std::string_view k = Schlüssel(schlüssel);
        const Gruppe& g = Platz(k, FaltHash(k));
        if (g.erste < 0)
            return QString();
        if (!mehrere_) {
            // One field of one record (the links): the value itself.
            const size_t zeile = static_cast<size_t>(g.erste);
            const int weiter = nächste_[zeile];
            if (SchlüsselVon(zeile) == k && roh_[zeile] != kNull &&
                (weiter < 0 || SchlüsselVon(static_cast<size_t>(weiter)) != k)) {
                const std::string_view w = Gespeichert(roh_[zeile]);
                if (!w.empty())
                    return QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size()));
            }
        }
        thread_local std::string e;
        e.clear();
        bool erster = true;
        for (int zeile = g.erste; zeile >= 0; zeile = nächste_[static_cast<size_t>(zeile)]) {
            if (SchlüsselVon(static_cast<size_t>(zeile)) != k)
                break;
            if (!erster)
                e += '}';
            erster = false;
            for (int i = 0; i < n_; ++i) {
                const size_t p = static_cast<size_t>(zeile) * static_cast<size_t>(n_) + static_cast<size_t>(i);
                if (roh_[p] == kNull)
                    return QString();
                const std::string_view w = Gespeichert(roh_[p]);
                if (!mehrere_) {
                    e += w;
                } else {
                    if (i > 0)
                        e += '#';
                    for (const char c : w)
                        if (c != '#')
                            e += c;
                }
            }
        }
        return QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size()));
    }

private:
    // A key or value is its place in text_, where its length (seven bits a byte, the
    // highest bit telling that another byte follows) stands before its bytes: one number
    // per stored field, as the lookups of a large delivery hold millions of them.
    using Stelle = std::uint64_t;
    static constexpr Stelle kNull = ~Stelle(0);   // a missing value
    struct Vorgänger
    {
        std::string bytes;
        Stelle roh = kNull;
        bool gültig = false, einfach = true;
    };
    // What reading the records keeps between them.
    struct Lesen
    {
        Nachschlag* n;
        // Columns often repeat the previous record's value (empty attributes, one place,
        // one date): that text is kept once.
        std::vector<Vorgänger> vorgänger;
        std::string puffer;
        std::exception_ptr fehler;
    };
    static void Schritt(sqlite3_context* k, int, sqlite3_value** arg)
    {
        auto* l = static_cast<Lesen*>(sqlite3_user_data(k));
        if (l->fehler)
            return;
        try {
            l->n->Aufnehmen(*l, arg);
        } catch (...) {
            l->fehler = std::current_exception();
            sqlite3_result_error(k, "Nachschlag", -1);
        }
    }
    void Aufnehmen(Lesen& l, sqlite3_value** arg)
    {
        const std::string_view s = Utf8(arg[0], l.puffer);
        if (!listen_ || s.find(';') == std::string_view::npos) {
            Eintragen(l, s, arg);
            return;
        }
        // Each listed target (blanks trimmed, each once) is a key of the record.
        const std::string ganz(s);
        std::vector<std::string_view> gesehen;
        for (size_t a = 0; a <= ganz.size();) {
            size_t e = ganz.find(';', a);
            if (e == std::string::npos)
                e = ganz.size();
            std::string_view t(ganz.data() + a, e - a);
            while (!t.empty() && t.front() == ' ')
                t.remove_prefix(1);
            while (!t.empty() && t.back() == ' ')
                t.remove_suffix(1);
            if (!t.empty() && std::none_of(gesehen.begin(), gesehen.end(),
                                           [&](std::string_view g) { return GleichGefaltet(g, t); })) {
                gesehen.push_back(t);
                Eintragen(l, t, arg);
            }
            a = e + 1;
        }
    }
    // One record under key s (chained to its key's records once all are read).
    void Eintragen(Lesen& l, std::string_view s, sqlite3_value** arg)
    {
        schlüssel_.push_back(Ablegen(s));
        bool einfach = true;
        for (int i = 0; i < n_; ++i) {
            sqlite3_value* v = arg[i + 1];
            if (sqlite3_value_type(v) == SQLITE_NULL) {
                roh_.push_back(kNull);
                einfach = false;
                continue;
            }
            Vorgänger& vg = l.vorgänger[static_cast<size_t>(i)];
            const std::string_view w = Utf8(v, l.puffer);
            if (!vg.gültig || vg.bytes != w) {
                vg.bytes.assign(w);
                vg.einfach = w.find('#') == std::string_view::npos && w.find('}') == std::string_view::npos;
                vg.roh = Ablegen(w);
                vg.gültig = true;
            }
            roh_.push_back(vg.roh);
            if (!vg.einfach)
                einfach = false;
        }
        einfach_.push_back(einfach ? 1 : 0);
    }
    Stelle Ablegen(std::string_view w)
    {
        const Stelle p = text_.size();
        for (size_t n = w.size(); ; n >>= 7) {
            if (n < 0x80) {
                text_ += static_cast<char>(n);
                break;
            }
            text_ += static_cast<char>((n & 0x7f) | 0x80);
        }
        text_.append(w);
        return p;
    }
    std::string_view Gespeichert(Stelle p) const
    {
        if (p == kNull)
            return {};
        const unsigned char* b = reinterpret_cast<const unsigned char*>(text_.data()) + p;
        size_t n = 0;
        for (int verschiebung = 0;; verschiebung += 7) {
            const unsigned char c = *b++;
            n |= static_cast<size_t>(c & 0x7f) << verschiebung;
            if (c < 0x80)
                break;
        }
        return {reinterpret_cast<const char*>(b), n};
    }
    // The key table, sized by the records really read (at most three quarters full, as
    // no key has fewer than one record). The records of one key stay in table order: a
    // chain from the first to the last.
    void Verketten()
    {
        const size_t anzahl = schlüssel_.size();
        size_t größe = 2;
        while (größe < anzahl + anzahl / 3 + 1)
            größe *= 2;
        tafel_.assign(größe, Gruppe());
        nächste_.assign(anzahl, -1);
        for (size_t zeile = 0; zeile < anzahl; ++zeile) {
            const std::string_view s = SchlüsselVon(zeile);
            const std::uint32_t hash = FaltHash(s);
            Gruppe& g = Platz(s, hash);
            if (g.erste < 0) {
                g.hash = hash;
                g.erste = g.letzte = static_cast<int>(zeile);
            } else {
                nächste_[static_cast<size_t>(g.letzte)] = static_cast<int>(zeile);
                g.letzte = static_cast<int>(zeile);
            }
        }
    }
    bool mehrere_ = false;
    bool listen_ = false;
    bool fehlt_ = false;
    bool leer_ = false;
    DBFehler fehler_{0, QString()};
    int n_ = 0;
    // Keys and values as UTF-8 in one text; a repeated value once.
    std::string text_;
    std::vector<Stelle> schlüssel_;
    std::vector<Stelle> roh_;
    std::vector<int> nächste_;   // the next record of the same key
    std::vector<char> einfach_;  // record without missing values, "#" or "}"

    std::string_view SchlüsselVon(size_t zeile) const { return Gespeichert(schlüssel_[zeile]); }
    // A value as UTF-8: text as stored (when it is valid UTF-8), anything else as the text
    // the database layer reads it as.
    static std::string_view Utf8(sqlite3_value* v, std::string& puffer)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: {
            const char* b = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const size_t l = static_cast<size_t>(sqlite3_value_bytes(v));
            if (GültigesUtf8(b, l))
                return {b, l};
            puffer = QString::fromUtf8(b, static_cast<qsizetype>(l)).toStdString();
            return puffer;
        }
        case SQLITE_INTEGER: puffer = std::to_string(sqlite3_value_int64(v)); return puffer;
        case SQLITE_FLOAT: puffer = ZahlText(sqlite3_value_double(v)).toStdString(); return puffer;
        case SQLITE_BLOB: {
            const char* b = static_cast<const char*>(sqlite3_value_blob(v));
            puffer = QString::fromLatin1(b, sqlite3_value_bytes(v)).toStdString();
            return puffer;
        }
        default: puffer.clear(); return puffer;
        }
    }
    static bool GültigesUtf8(const char* b, size_t l)
    {
        for (size_t i = 0; i < l; ++i)
            if (static_cast<unsigned char>(b[i]) >= 0x80)
                return IstUtf8(QByteArray::fromRawData(b, static_cast<qsizetype>(l)));
        return true;
    }
    // The caller's key as UTF-8 (valid for the thread until its next key).
    static std::string_view Schlüssel(const QString& s)
    {
        thread_local std::string k;
        k.clear();
        const QChar* p = s.constData();
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = p[i].unicode();
            if (u >= 0x80) {
                k = s.toStdString();
                return k;
            }
            k += static_cast<char>(u);
        }
        return k;
    }

    // The keys without regard to (ASCII) case, as the index compares them: an open table
    // of the first and last record of each key, with the key's hash beside them, so that
    // a probe touches one slot and, on a matching hash, one key.
    struct Gruppe
    {
        std::uint32_t hash = 0;
        int erste = -1, letzte = -1;
    };
    std::vector<Gruppe> tafel_;
    static std::uint32_t FaltHash(std::string_view s)
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u >= 'A' && u <= 'Z')
                u += 32;
            h = (h ^ u) * 0x100000001b3ull;
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    static bool GleichGefaltet(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return false;
        }
        return true;
    }
    static bool NurLeerzeichen(const QString& s)
    {
        for (const QChar c : s)
            if (c != QLatin1Char(' '))
                return false;
        return true;
    }
    // The slot of a key: its group, or the empty slot where it would go.
    Gruppe& Platz(std::string_view s, std::uint32_t h)
    {
        return const_cast<Gruppe&>(std::as_const(*this).Platz(s, h));
    }
    const Gruppe& Platz(std::string_view s, std::uint32_t h) const
    {
        static const Gruppe leer;
        if (tafel_.empty())
            return leer;
        const size_t maske = tafel_.size() - 1;
        for (size_t i = static_cast<size_t>(h) & maske;; i = (i + 1) & maske) {
            const Gruppe& g = tafel_[i];
            if (g.erste < 0 || (g.hash == h && GleichGefaltet(SchlüsselVon(static_cast<size_t>(g.erste)), s)))
                return g;
        }
    }
};

// The threads of the reorganisation: as set, or as many as the machine has (at most 8).
inline unsigned Fädenzahl()
{
    if (ReorganisationsFäden > 0)
        return static_cast<unsigned>(ReorganisationsFäden);
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// A few threads that stay for a stage and each run the same job on demand.
class Fadenpool
{
public:
    explicit Fadenpool(unsigned n)
    {
        for (unsigned k = 0; k < n; ++k)
            fäden_.emplace_back([this, k] {
                long long gesehen = 0;
                for (;;) {
                    const std::function<void(unsigned)>* auftrag = nullptr;
                    {
                        std::unique_lock<std::mutex> l(m_);
                        los_.wait(l, [&] { return aus_ || runde_ != gesehen; });
                        if (aus_)
                            return;
                        gesehen = runde_;
                        auftrag = &auftrag_;
                    }
                    (*auftrag)(k);
                    std::lock_guard<std::mutex> l(m_);
                    if (++fertig_ == fäden_.size())
                        fertigSignal_.notify_one();
                }
            });
    }
    ~Fadenpool()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            aus_ = true;
        }
        los_.notify_all();
        for (std::thread& f : fäden_)
            f.join();
    }
    size_t Größe() const { return fäden_.size(); }
    // Starts f(k) on every thread k (f must not throw); Warten waits for all of them.
    void Starten(std::function<void(unsigned)> f)
    {
        {
            std::lock_guard<std::mutex> l(m_);
            auftrag_ = std::move(f);
            fertig_ = 0;
            ++runde_;
        }
        los_.notify_all();
    }
    void Warten()
    {
        std::unique_lock<std::mutex> l(m_);
        fertigSignal_.wait(l, [&] { return fertig_ == fäden_.size(); });
    }
    void Alle(std::function<void(unsigned)> f)
    {
        Starten(std::move(f));
        Warten();
    }

private:
    std::vector<std::thread> fäden_;
    std::mutex m_;
    std::condition_variable los_, fertigSignal_;
    std::function<void(unsigned)> auftrag_;
    long long runde_ = 0;
    size_t fertig_ = 0;
    bool aus_ = false;
};

}  // namespace zusammenstellung::reorganisation

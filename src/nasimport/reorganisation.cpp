// The reorganisation: parcels, booking places, sheets, districts, municipalities, offices,
// label points, location labels, name numbers, persons and addresses joined into table
// `Alkis`, one row per parcel, booking place and name number.
//
// Every lookup answers exactly as an index seek of the looked-up table (DAO_SeekAlle): the
// records whose key equals the key, in index order, values joined by "#", records by "}",
// the empty text for a blank key, no match or a requested field without value. The looked-
// up tables do not change during the run, so each is read once into a hash index; that
// keeps a run over 100,000 parcels at a few index probes per row in memory.
//
// The rows are assembled in memory and written once: the booking rows of the main loop are
// kept as compact cell lists (UTF-8), the owner cells of the name-number steps are merged
// in, and table `Alkis` gets every row by one prepared INSERT in one transaction, in the
// order the rows arose (booking rows first, then the further rows of each name number).
// SQLite rewrites the whole record on every change, so a wide row written once instead of
// inserted, copied and updated saves most of the run's time. The table is a temporary one
// of the same name and columns: the mapping script reads it once into its final table.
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

using namespace zusammenstellung;

namespace {

const QString kTrennerZeile = QStringLiteral("}");

// --- lookups --------------------------------------------------------------------------

class Nachschlag
{
public:
    Nachschlag(Datenbank& db, const QString& tabelle, const QString& index, const QString& felder)
        : mehrere_(felder.contains(QLatin1Char('#')))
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
        // would be a pass of its own over the table); the key table grows when it must.
        const long long höchste =
            db.Einzelwert(QStringLiteral("SELECT max(rowid) FROM %1").arg(Bezeichner(tabelle))).Ganzzahl();
        const long long anzahl = std::clamp<long long>(höchste, 0, 1 << 22);
        size_t größe = 2;
        while (größe < static_cast<size_t>(anzahl) * 2)
            größe *= 2;
        tafel_.assign(größe, Gruppe());
        schlüssel_.reserve(static_cast<size_t>(anzahl));
        nächste_.reserve(static_cast<size_t>(anzahl));
        roh_.reserve(static_cast<size_t>(anzahl) * static_cast<size_t>(n_));
        null_.reserve(static_cast<size_t>(anzahl) * static_cast<size_t>(n_));
        // The records in table order (the table itself is read, not the index).
        Lesen lesen{this, std::vector<Vorgänger>(static_cast<size_t>(n_)), std::string(), nullptr};
        ZeilenDurchreichen(db, spalten,
                           QStringLiteral("FROM %1 NOT INDEXED WHERE %2 IS NOT NULL").arg(Bezeichner(tabelle), Bezeichner(index)),
                           {}, &lesen, &Schritt, lesen.fehler);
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
        if (n_ == 1 && roh_[zeile].länge == 0)
            return -1;   // the answer is empty: nothing to write
        return static_cast<long long>(zeile);
    }
    // Value i of record `zeile` as UTF-8, as the table holds it.
    std::pair<const char*, std::uint32_t> Roh(long long zeile, int i) const
    {
        const Stelle& r = roh_[static_cast<size_t>(zeile) * static_cast<size_t>(n_) + static_cast<size_t>(i)];
        return {text_.data() + r.anfang, r.länge};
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
            if (SchlüsselVon(zeile) == k && !null_[zeile] && roh_[zeile].länge > 0 &&
                (weiter < 0 || SchlüsselVon(static_cast<size_t>(weiter)) != k))
                return Text(zeile);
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
                if (null_[p])
                    return QString();
                const std::string_view w(text_.data() + roh_[p].anfang, roh_[p].länge);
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
    struct Stelle
    {
        size_t anfang = 0;
        std::uint32_t länge = 0;
    };
    struct Vorgänger
    {
        std::string bytes;
        Stelle roh;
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
        const int zeile = static_cast<int>(schlüssel_.size());
        const std::string_view s = Utf8(arg[0], l.puffer);
        // The records of one key stay in table order: a chain from the first to the last.
        const std::uint64_t hash = FaltHash(s);
        if ((belegt_ + 1) * 2 > tafel_.size())
            Wachsen();
        Gruppe& g = Platz(s, hash);
        if (g.erste < 0) {
            g.hash = hash;
            g.erste = g.letzte = zeile;
            ++belegt_;
        } else {
            nächste_[static_cast<size_t>(g.letzte)] = zeile;
            g.letzte = zeile;
        }
        nächste_.push_back(-1);
        schlüssel_.push_back({text_.size(), static_cast<std::uint32_t>(s.size())});
        text_.append(s);
        bool einfach = true;
        for (int i = 0; i < n_; ++i) {
            sqlite3_value* v = arg[i + 1];
            if (sqlite3_value_type(v) == SQLITE_NULL) {
                roh_.push_back({0, 0});
                null_.push_back(1);
                einfach = false;
                continue;
            }
            Vorgänger& vg = l.vorgänger[static_cast<size_t>(i)];
            const std::string_view w = Utf8(v, l.puffer);
            if (!vg.gültig || vg.bytes != w) {
                vg.bytes.assign(w);
                vg.einfach = w.find('#') == std::string_view::npos && w.find('}') == std::string_view::npos;
                vg.roh = {text_.size(), static_cast<std::uint32_t>(w.size())};
                vg.gültig = true;
                text_.append(w);
            }
            roh_.push_back(vg.roh);
            null_.push_back(0);
            if (!vg.einfach)
                einfach = false;
        }
        einfach_.push_back(einfach ? 1 : 0);
    }
    bool mehrere_ = false;
    bool fehlt_ = false;
    bool leer_ = false;
    DBFehler fehler_{0, QString()};
    int n_ = 0;
    // Keys and values as UTF-8 in one text; a repeated value once.
    std::string text_;
    std::vector<Stelle> schlüssel_;
    std::vector<Stelle> roh_;
    std::vector<char> null_;
    std::vector<int> nächste_;   // the next record of the same key
    std::vector<char> einfach_;  // record without missing values, "#" or "}"

    std::string_view SchlüsselVon(size_t zeile) const
    {
        return {text_.data() + schlüssel_[zeile].anfang, schlüssel_[zeile].länge};
    }
    QString Text(size_t p) const
    {
        return QString::fromUtf8(text_.data() + roh_[p].anfang, static_cast<qsizetype>(roh_[p].länge));
    }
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
        std::uint64_t hash = 0;
        int erste = -1, letzte = -1;
    };
    std::vector<Gruppe> tafel_;
    size_t belegt_ = 0;   // groups in the key table
    // Twice the room; the groups keep their chains.
    void Wachsen()
    {
        std::vector<Gruppe> alt(std::max<size_t>(2, tafel_.size() * 2));
        alt.swap(tafel_);
        const size_t maske = tafel_.size() - 1;
        for (const Gruppe& g : alt)
            if (g.erste >= 0) {
                size_t i = static_cast<size_t>(g.hash) & maske;
                while (tafel_[i].erste >= 0)
                    i = (i + 1) & maske;
                tafel_[i] = g;
            }
    }
    static std::uint64_t FaltHash(std::string_view s)
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u >= 'A' && u <= 'Z')
                u += 32;
            h = (h ^ u) * 0x100000001b3ull;
        }
        return h ^ (h >> 29);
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
    Gruppe& Platz(std::string_view s, std::uint64_t h)
    {
        return const_cast<Gruppe&>(std::as_const(*this).Platz(s, h));
    }
    const Gruppe& Platz(std::string_view s, std::uint64_t h) const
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
unsigned Fädenzahl()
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

// --- the run -------------------------------------------------------------------------

// Field lists of the joined types.
const QString kListeBuchungsstelle = QStringLiteral(
    "anlass#anteil/AX_Anteil/zaehler#anteil/AX_Anteil/nenner#anlass#buchungsart#laufendeNummer#"
    "beschreibungDesSondereigentums");
const QString kKopieBuchungsstelle = QStringLiteral(
    "anteil/AX_Anteil/zaehler#anteil/AX_Anteil/nenner#anlass#buchungsart#laufendeNummer#beschreibungDesSondereigentums");
const QString kListeBlatt =
    QStringLiteral("id#buchungsblattkennzeichen#buchungsblattbezirk#buchungsblattnummerMitBuchstabenerweiterung#blattart");
const QString kListeBezirk = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel#gehoertZu");
const QString kListeGemeinde = QStringLiteral("id#schluesselGesamt#bezeichnung#gemeindekennzeichen");
const QString kListeGemarkung = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel");
const QString kListeDienststelle = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel#stellenart");
const QString kListeKatalog = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel");
const QString kListeMitHsnr = QStringLiteral("lage#lagebezeichnung#hausnummer");
const QString kListeOhneHsnr = QStringLiteral("lagebezeichnung#lage");
const QString kListeNamensnummer = QStringLiteral(
    "anteil#artDerRechtsgemeinschaft#beschriebDerRechtsgemeinschaft#eigentuemerart#laufendeNummerNachDIN1421#nummer#"
    "strichblattnummer");
const QString kListePerson = QStringLiteral(
    "id#akademischerGrad#anrede#beruf#geburtsdatum#geburtsname#haushaltsstelleLandesgrundbesitz#nachnameOderFirma#"
    "namensbestandteil#sonstigeEigenschaften#vorname#wirdVertretenVon#wohnortOderSitz");
const QString kListeAnschrift = QStringLiteral(
    "id#bestimmungsland#fax#hausnummer#ort_Post#ortsteil#ort_AmtlichesOrtsnamensverzeichnis#"
    "postleitzahlPostzustellung#postleitzahlPostfach#postfach#strasse#telefon#weitereAdressen");

const QString kLinkGebucht = QStringLiteral("AX_Flurstueck_istGebucht#AX_Buchungsstelle");
const QString kLinkAn = QStringLiteral("AX_Buchungsstelle_an#ori_Buchungsstelle");
const QString kLinkBlatt = QStringLiteral("AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt");
const QString kLinkPTO = QStringLiteral("AP_PTO_dientZurDarstellungVon#AX_Flurstueck");
const QString kLinkMitHsnr = QStringLiteral("AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer");
const QString kLinkOhneHsnr = QStringLiteral("AX_Flurstueck_zeigtAuf#ori_LagebezeichnungOhneHausnummer");
const QString kLinkNamensnummer = QStringLiteral("AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt");
const QString kLinkBenennt = QStringLiteral("AX_Namensnummer_benennt#AX_Person");
const QString kLinkHat = QStringLiteral("AX_Person_hat#AX_Anschrift");

// A field list without its leading "id#", over the list's own characters: a text at a fixed
// place, so that its lookup is found by its place and not by comparing names.
static QString ListeOhneId(const QString& liste)
{
    return QString::fromRawData(liste.constData() + 3, liste.size() - 3);
}

// A parcel record as the database gives it: per column its kind and data (UTF-8 text, the
// 8 bytes of a number, binary data), copied into the rows as they are and decoded only
// where a step reads them.
struct Flurstück
{
    struct Feld
    {
        Wert::Art art = Wert::Art::Null;
        std::uint32_t anfang = 0, länge = 0;
    };
    std::string daten;
    std::vector<Feld> felder;

    // The record's columns from column `erste` of the statement's row on.
    void Lesen(sqlite3_stmt* s, int spalten, int erste = 0)
    {
        struct Spalten
        {
            sqlite3_stmt* s;
            int erste;
            int Typ(int c) const { return sqlite3_column_type(s, c + erste); }
            std::int64_t Ganz(int c) const { return sqlite3_column_int64(s, c + erste); }
            double Zahl(int c) const { return sqlite3_column_double(s, c + erste); }
            const void* Text(int c) const { return sqlite3_column_text(s, c + erste); }
            const void* Blob(int c) const { return sqlite3_column_blob(s, c + erste); }
            int Bytes(int c) const { return sqlite3_column_bytes(s, c + erste); }
        };
        Aufnehmen(spalten, Spalten{s, erste});
    }
    // The same from the values of a function's arguments.
    void Lesen(sqlite3_value** werte, int spalten)
    {
        struct Argumente
        {
            sqlite3_value** w;
            int Typ(int c) const { return sqlite3_value_type(w[c]); }
            std::int64_t Ganz(int c) const { return sqlite3_value_int64(w[c]); }
            double Zahl(int c) const { return sqlite3_value_double(w[c]); }
            const void* Text(int c) const { return sqlite3_value_text(w[c]); }
            const void* Blob(int c) const { return sqlite3_value_blob(w[c]); }
            int Bytes(int c) const { return sqlite3_value_bytes(w[c]); }
        };
        Aufnehmen(spalten, Argumente{werte});
    }

private:
    template <class Quelle>
    void Aufnehmen(int spalten, const Quelle& q)
    {
        felder.resize(static_cast<size_t>(spalten));
        for (int c = 0; c < spalten; ++c) {
            Feld& f = felder[static_cast<size_t>(c)];
            f.anfang = static_cast<std::uint32_t>(daten.size());
            switch (q.Typ(c)) {
            case SQLITE_INTEGER: {
                f.art = Wert::Art::Ganzzahl;
                const std::int64_t z = q.Ganz(c);
                daten.append(reinterpret_cast<const char*>(&z), sizeof z);
                break;
            }
            case SQLITE_FLOAT: {
                f.art = Wert::Art::Zahl;
                const double z = q.Zahl(c);
                daten.append(reinterpret_cast<const char*>(&z), sizeof z);
                break;
            }
            case SQLITE_TEXT: {
                f.art = Wert::Art::Text;
                const char* t = static_cast<const char*>(q.Text(c));
                daten.append(t, static_cast<size_t>(q.Bytes(c)));
                break;
            }
            case SQLITE_BLOB: {
                f.art = Wert::Art::Binär;
                const char* b = static_cast<const char*>(q.Blob(c));
                daten.append(b ? b : "", static_cast<size_t>(q.Bytes(c)));
                break;
            }
            default: f.art = Wert::Art::Null; break;
            }
            f.länge = static_cast<std::uint32_t>(daten.size() - f.anfang);
        }
    }

public:
    const char* Daten(int c) const { return daten.data() + felder[static_cast<size_t>(c)].anfang; }
    Wert WertVon(int c) const
    {
        const Feld& f = felder[static_cast<size_t>(c)];
        const char* d = Daten(c);
        switch (f.art) {
        case Wert::Art::Ganzzahl: {
            std::int64_t v;
            std::memcpy(&v, d, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Zahl: {
            double v;
            std::memcpy(&v, d, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Text: return Wert(QString::fromUtf8(d, static_cast<qsizetype>(f.länge)));
        case Wert::Art::Binär: return Wert::Binär(QByteArray(d, static_cast<qsizetype>(f.länge)));
        case Wert::Art::Null: break;
        }
        return Wert();
    }
};

// A row's cells are put together in a buffer of the thread that keeps its size, and then
// copied once into an array of their own size: growing every row's array cell by cell
// costs most of the time of putting them together.
QByteArray& Zellpuffer()
{
    thread_local QByteArray puffer;
    if (puffer.capacity() < 65536)
        puffer.reserve(65536);
    puffer.resize(0);
    return puffer;
}

// One row of table Alkis being built: a value per column, Null until written. Columns
// taken over as they are stored (the parcel's own, a looked-up record's values) keep their
// data until a step reads or writes them, and go into the row's cells without decoding.
struct RohZelle
{
    const char* daten = nullptr;
    std::uint32_t länge = 0;
    Wert::Art art = Wert::Art::Null;
    bool aktiv = false;
};
struct Zeile
{
    const QHash<QString, int>* index = nullptr;
    QHash<QString, int>* exakt = nullptr;   // names as the code writes them
    QHash<std::pair<const void*, qsizetype>, int>* literale = nullptr;
    mutable std::vector<Wert> werte;
    std::vector<char> geschrieben;
    mutable std::vector<RohZelle> roh;   // empty when no column holds stored data

    static Wert Dekodieren(const RohZelle& r)
    {
        switch (r.art) {
        case Wert::Art::Ganzzahl: {
            std::int64_t v;
            std::memcpy(&v, r.daten, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Zahl: {
            double v;
            std::memcpy(&v, r.daten, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Text: return Wert(QString::fromUtf8(r.daten, static_cast<qsizetype>(r.länge)));
        case Wert::Art::Binär: return Wert::Binär(QByteArray(r.daten, static_cast<qsizetype>(r.länge)));
        case Wert::Art::Null: break;
        }
        return Wert();
    }
    Wert& W(size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv) {
            werte[n] = Dekodieren(roh[n]);
            roh[n].aktiv = false;
        }
        return werte[n];
    }
    bool IstNullNr(size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv)
            return roh[n].art == Wert::Art::Null;
        return werte[n].IstNull();
    }
    // The cell of column n appended to a row's cells.
    void Anhängen(QByteArray& zellen, size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv)
            ZelleAnhängen(zellen, static_cast<int>(n), roh[n].art, roh[n].daten, static_cast<qsizetype>(roh[n].länge));
        else
            ZelleAnhängen(zellen, static_cast<int>(n), werte[n]);
    }
    // A stored text written into column n (as SetzenNr writes it).
    void SetzenRoh(int n, const char* utf8, std::uint32_t länge)
    {
        if (roh.empty())
            roh.resize(werte.size());
        roh[static_cast<size_t>(n)] = {utf8, länge, Wert::Art::Text, true};
        werte[static_cast<size_t>(n)] = Wert();
        geschrieben[static_cast<size_t>(n)] = 1;
    }

    int Nr(const QString& spalte) const
    {
        // Names written in the code are literals: their text lies at a fixed place, which
        // is found faster than the name's hash.
        const bool literal = !spalte.data_ptr().isMutable();
        if (literal) {
            auto l = literale->constFind(LiteralSchlüssel(spalte));
            if (l != literale->constEnd())
                return *l;
        }
        const int n = NrNachName(spalte);
        if (literal)
            literale->insert(LiteralSchlüssel(spalte), n);
        return n;
    }
    static std::pair<const void*, qsizetype> LiteralSchlüssel(const QString& s) { return {s.constData(), s.size()}; }
    int NrNachName(const QString& spalte) const
    {
        auto e = exakt->constFind(spalte);
        if (e != exakt->constEnd())
            return *e;
        auto it = index->constFind(Falten(spalte));
        if (it == index->constEnd())
            throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
        exakt->insert(spalte, *it);
        return *it;
    }
    void Setzen(const QString& spalte, const QString& wert) { SetzenNr(Nr(spalte), wert); }
    void SetzenNr(int n, const QString& wert)
    {
        werte[n] = Wert(wert.isNull() ? QStringLiteral("") : wert);
        geschrieben[n] = 1;
        if (!roh.empty())
            roh[static_cast<size_t>(n)].aktiv = false;
    }
    bool IstNull(const QString& spalte) const { return IstNullNr(static_cast<size_t>(Nr(spalte))); }
    QString Text(const QString& spalte) const { return W(static_cast<size_t>(Nr(spalte))).Text(); }
};

class Reorganisation
{
public:
    explicit Reorganisation(Datenbank& db) : db_(db) {}
    ~Reorganisation()
    {
        if (aufräumen_.joinable())
            aufräumen_.join();
    }
    ReorganisationsZähler Ausführen();

private:
    // A helper of the run for rows computed side by side: it shares the run's columns and
    // lookups (read only) and keeps its own caches, counters and outputs.
    explicit Reorganisation(Reorganisation& haupt)
        : db_(haupt.db_), tabelle_(haupt.tabelle_), spalten_(haupt.spalten_), spaltenIndex_(haupt.spaltenIndex_),
          haupt_(&haupt)
    {
    }
    Datenbank& db_;
    ReorganisationsZähler z_;
    QString tabelle_;   // current table name of the error lines
    QStringList spalten_;
    QHash<QString, int> spaltenIndex_;
    QHash<QString, int> exakt_;
    QHash<std::pair<const void*, qsizetype>, int> literale_;
    // The columns of a field list of a type ("field_type"), -1 where the table has none.
    struct Zielspalten
    {
        QString liste, typ;
        std::vector<int> spalten;
        QString antwort;      // the last answer written and its values
        QStringList werte;
        bool gültig = false;
    };
    std::vector<Zielspalten> zielspalten_;
    Zielspalten& Ziele(const QString& liste, const QString& typ);
    QHash<QString, QStringList> listen_;
    // The booking rows of the main loop in their order, and per row the keys of the
    // name-number steps.
    struct Schlüssel
    {
        std::optional<QString> fkz, lfd, blatt, id, idBlatt, idNN;
        int anzahl = 0;   // AnzZeilen_AX_Namensnummer
    };
    std::vector<QByteArray> buchungen_;
    std::vector<Schlüssel> schlüssel_;
    std::thread aufräumen_;
    Schlüssel SchlüsselAus(const Zeile& z);
    std::vector<int> schlüsselSpalten_;

    // --- rows side by side ---
    // What a row sends to the log box and the protocol, kept in order for a helper's rows.
    struct Ereignis
    {
        enum class Art { Log, LogBlock, Protokoll } art;
        QStringList texte;
    };
    // A row computed by a helper, taken over by the run in row order.
    struct ZeilenErgebnis
    {
        QByteArray zellen;
        Schlüssel schlüssel;
        std::vector<Ereignis> ereignisse;
        ReorganisationsZähler zähler;
        QString tabelleEnde;              // tabelle_ after the row
        std::exception_ptr fehler;        // an error that left the row
        bool nurSeriell = false;          // the row needed what only the run itself may do
    };
    Reorganisation* haupt_ = nullptr;
    std::vector<Ereignis>* puffer_ = nullptr;
    bool nurSeriell_ = false;
    void Log(const QString& text)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::Log, {text}});
        else
            zusammenstellung::Log(text);
    }
    void LogBlock(const QStringList& texte)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::LogBlock, texte});
        else
            zusammenstellung::LogBlock(texte);
    }
    void Protokoll(const QString& text)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::Protokoll, {text}});
        else
            zusammenstellung::Protokoll(text);
    }
    // Computes rows [0, anzahl) side by side in blocks: arbeit(helper, slot, i, result)
    // computes row i, übernehmen(slot, i, result) takes it over in order. A block whose rows all
    // went through is taken over; otherwise the block is computed again row by row by the
    // run itself (seriell(slot, i)), so that errors, counters and outputs come exactly as
    // they would in order. vorbereiten(slot, from, to) prepares a block's data in one of two
    // slots (the next block is prepared while one is computed) and answers the block's end
    // (smaller when the rows after it cannot be had).
    template <class Vorbereiten, class Arbeit, class Nehmen, class Seriell>
    void Nebeneinander(int anzahl, const QString& tabelleNachZeile, Vorbereiten&& vorbereiten, Arbeit&& arbeit,
                       Nehmen&& übernehmen, Seriell&& seriell);
    void ZeileBeginnen(ZeilenErgebnis& e)
    {
        e.ereignisse.clear();
        puffer_ = &e.ereignisse;
        z_ = ReorganisationsZähler();
        nurSeriell_ = false;
    }
    void ZeileBeenden(ZeilenErgebnis& e)
    {
        e.zähler = z_;
        e.tabelleEnde = tabelle_;
        e.nurSeriell = nurSeriell_;
        puffer_ = nullptr;
    }
    static void Addieren(ReorganisationsZähler& a, const ReorganisationsZähler& b);
    void Übernehmen(ZeilenErgebnis& e);

    // The last answer per lookup: neighbouring rows often ask for the same key.
    struct SuchMerker
    {
        const Nachschlag* n = nullptr;
        QString schlüssel, antwort;
    };
    std::vector<SuchMerker> merker_;
    QString Suchen(const Nachschlag& n, const QString& schlüssel)
    {
        if (!n.Prüfen(schlüssel))
            return QString();
        SuchMerker* m = nullptr;
        for (SuchMerker& e : merker_)
            if (e.n == &n) {
                m = &e;
                break;
            }
        if (!m) {
            merker_.push_back({&n, QString(), QString()});
            m = &merker_.back();
        } else if (m->schlüssel == schlüssel) {
            return m->antwort;
        }
        m->schlüssel = schlüssel;
        m->antwort = n.Ergebnis(schlüssel);
        return m->antwort;
    }
    void ZeilenSchreiben(std::vector<int> quelle, std::vector<QByteArray> eigentümer);

    const QStringList& Liste(const QString& liste)
    {
        auto it = listen_.constFind(liste);
        if (it == listen_.constEnd())
            it = listen_.insert(liste, liste.split(QLatin1Char('#')));
        return *it;
    }
    // The run's error policy: three outputs, then the next operation.
    void Fehler(const std::exception_ptr& e)
    {
        const FehlerText f = FehlerAus(e);
        const QString E = QStringLiteral("Err: ") + f.beschreibung;
        Log(QStringLiteral(", ") + E + QStringLiteral(", Feld: ") + tabelle_ + QStringLiteral("..."));
        if (E.contains(QStringLiteral("Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten")))
            LogBlock({QStringLiteral(", ") + E,
                      QStringLiteral(", Knoten: ") + tabelle_ +
                          QStringLiteral(" in \"ALKIS_Knoten.dat\" als \"dbMemo\" definieren...")});
        else
            Log(QStringLiteral(", ") + E + QStringLiteral("..."));
        Protokoll(QStringLiteral(", ") + E + QStringLiteral("..."));
    }
    template <class F>
    void R(F&& f)
    {
        try {
            f();
        } catch (...) {
            Fehler(std::current_exception());
        }
    }

    // The lookups by table, index and field list; a run uses a few dozen, so a list that
    // compares the (mostly differently long) names is faster than hashing them per call.
    struct NachschlagEintrag
    {
        QString tabelle, index, felder;
        std::unique_ptr<Nachschlag> n;
    };
    std::vector<NachschlagEintrag> nachschläge_;
    using LiteralDreier = std::tuple<const void*, const void*, const void*, qsizetype, qsizetype, qsizetype>;
    // An open table by the names' places: asked several times per row, so a probe should
    // touch one slot. It holds a few dozen entries; when it is half full, further ones are
    // found by their names.
    struct LiteralPlatz
    {
        LiteralDreier ort{};
        const Nachschlag* n = nullptr;
    };
    static constexpr size_t kLiteralPlätze = 256;
    std::vector<LiteralPlatz> nachLiteral_ = std::vector<LiteralPlatz>(kLiteralPlätze);
    size_t literalBelegt_ = 0;
    const Nachschlag& N(const QString& tabelle, const QString& index, const QString& felder)
    {
        // Names written in the code lie at fixed places: their places find the lookup.
        const bool literal = !tabelle.data_ptr().isMutable() && !index.data_ptr().isMutable() &&
                             !felder.data_ptr().isMutable();
        if (!literal)
            return NachNamen(tabelle, index, felder);
        const LiteralDreier ort{tabelle.constData(), index.constData(), felder.constData(),
                                tabelle.size(), index.size(), felder.size()};
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(tabelle.constData());
        h = (h ^ reinterpret_cast<std::uintptr_t>(index.constData())) * 0x9e3779b97f4a7c15ull;
        h = (h ^ reinterpret_cast<std::uintptr_t>(felder.constData())) * 0x9e3779b97f4a7c15ull;
        size_t i = static_cast<size_t>(h >> 40) & (kLiteralPlätze - 1);
        for (;; i = (i + 1) & (kLiteralPlätze - 1)) {
            LiteralPlatz& p = nachLiteral_[i];
            if (!p.n)
                break;
            if (p.ort == ort)
                return *p.n;
        }
        const Nachschlag& n = NachNamen(tabelle, index, felder);
        if (literalBelegt_ < kLiteralPlätze / 2) {
            nachLiteral_[i] = {ort, &n};
            ++literalBelegt_;
        }
        return n;
    }
    const Nachschlag& NachNamen(const QString& tabelle, const QString& index, const QString& felder)
    {
        for (const NachschlagEintrag& e : haupt_ ? haupt_->nachschläge_ : nachschläge_)
            if (e.felder == felder && e.index == index && e.tabelle == tabelle)
                return *e.n;
        if (haupt_) {
            // Making a lookup reads the database: only the run itself does that.
            nurSeriell_ = true;
            throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
        }
        nachschläge_.push_back({tabelle, index, felder, std::make_unique<Nachschlag>(db_, tabelle, index, felder)});
        return *nachschläge_.back().n;
    }
    QString Suchen(const QString& tabelle, const QString& index, const QString& schlüssel, const QString& felder)
    {
        const Nachschlag& n = N(tabelle, index, felder);
        return Suchen(n, schlüssel);
    }

    void SpaltenAnlegen();
    void NachschlägeVorbereiten();
    // The parcels' identifiers and row numbers in table order, for the booking-place
    // assignment: read beside the lookups when that worked.
    struct FlurstückIds
    {
        bool gelesen = false;
        std::vector<QString> ids;
        std::vector<std::int64_t> rowids;
    };
    FlurstückIds vorgelesen_;
    static void FlurstückIdsLesen(Datenbank& db, FlurstückIds& f)
    {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT id, rowid FROM \"AX_Flurstueck\" ORDER BY rowid"));
        while (a.Schritt()) {
            f.ids.push_back(a.IstNull(0) ? QString() : a.Text(0));
            f.rowids.push_back(a.Ganzzahl(1));
        }
        f.gelesen = true;
    }
    void Fortschritt(int i, const QString& text)
    {
        if (i % 100 == 0) {
            Balken1(i);
            Label(text + QString::number(i));
            Ereignisse();
        }
    }
    // Writes value i of the answer into column (list entry i) + "_" + type.
    void Schreiben(Zeile& z, const QString& typ, const QString& liste, const QString& antwort, bool person = false);
    // The same with the lookup's answer for a key (its values directly where they can be).
    void SatzSchreiben(Zeile& z, const QString& typ, const QString& liste, const Nachschlag& n, const QString& schlüssel,
                       bool person = false);
    void WerteSchreiben(Zeile& z, const std::vector<int>& ziele, const QString* werte, qsizetype anzahl, bool person);
    // The values of a looked-up record taken over as the table stores them.
    void SatzWerteSchreiben(Zeile& z, const std::vector<int>& ziele, const Nachschlag& satz, long long zeile, bool person);
    template <class Setzen>
    void WerteSetzen(Zeile& z, const std::vector<int>& ziele, qsizetype anzahl, bool person, Setzen&& setzen);
    void Hauptschleife(const struct BuchungsZeilen& b);
    std::vector<struct BuchungsZeile> BuchungsstellenZuordnen(const QString& id, int flurstück);
    struct FlurstückSpalten
    {
        std::vector<int> ziel;   // per parcel column its column in the row, -1 for none
        int arc = -1, außen = -1, innen = -1;
    };
    void BuchungsZeileBilden(const struct BuchungsZeile& bz, const Flurstück& f, const FlurstückSpalten& fs,
                             QByteArray& zellen, Schlüssel& schlüssel);
    void Zeilenschritte(Zeile& z);
    void Lagebezeichnungen(Zeile& z);
    void Lagetext(Zeile& z);
    void Datenbankreorganisation();
    void Namensnummern();
    std::unique_ptr<Zeile> eigentümerZeile_;
    Zeile& Eigentümerzeile();
    void EigentümerZeileBilden(const std::optional<QString>& nn, Zeile& z, QByteArray& zellen);
};

struct BuchungsZeile
{
    int flurstück = 0;                 // position of the parcel in table order
    QString stelle;                     // id_AX_Buchungsstelle
    std::optional<QString> an;          // id_an_AX_Buchungsstelle (first row only)
    QString antwort;                    // the booking place's attributes (empty: not found)
};
struct BuchungsZeilen
{
    std::vector<BuchungsZeile> zeilen;
    long long flurstücke = 0;
    std::vector<std::int64_t> rowids;   // of the parcels, in their order
};

void Reorganisation::Schreiben(Zeile& z, const QString& typ, const QString& liste, const QString& antwort, bool person)
{
    if (antwort.isEmpty())
        return;
    Zielspalten& zs = Ziele(liste, typ);
    const std::vector<int>& ziele = zs.spalten;
    // The same answer as for the previous row is not split again.
    if (!zs.gültig || antwort != zs.antwort) {
        zs.antwort = antwort;
        zs.werte = antwort.split(QLatin1Char('#'));
        zs.gültig = true;
    }
    WerteSchreiben(z, ziele, zs.werte.constData(), zs.werte.size(), person);
}

void Reorganisation::SatzSchreiben(Zeile& z, const QString& typ, const QString& liste, const Nachschlag& n,
                                   const QString& schlüssel, bool person)
{
    if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0)
        SatzWerteSchreiben(z, Ziele(liste, typ).spalten, n, zeile, person);
    else
        Schreiben(z, typ, liste, Suchen(n, schlüssel), person);
}

void Reorganisation::WerteSchreiben(Zeile& z, const std::vector<int>& ziele, const QString* werte, qsizetype anzahl,
                                    bool person)
{
    WerteSetzen(z, ziele, anzahl, person, [&](int n, qsizetype i) { z.SetzenNr(n, werte[i]); });
}

void Reorganisation::SatzWerteSchreiben(Zeile& z, const std::vector<int>& ziele, const Nachschlag& satz, long long zeile,
                                        bool person)
{
    WerteSetzen(z, ziele, satz.Felder(), person, [&](int n, qsizetype i) {
        const auto [daten, länge] = satz.Roh(zeile, static_cast<int>(i));
        z.SetzenRoh(n, daten, länge);
    });
}

template <class Setzen>
void Reorganisation::WerteSetzen(Zeile& z, const std::vector<int>& ziele, qsizetype anzahl, bool person, Setzen&& setzen)
{
    (void)z;
    for (qsizetype i = 0; i < anzahl; ++i) {
        if (i >= static_cast<qsizetype>(ziele.size())) {
            if (person) {
                ++z_.person;
                Protokoll(QStringLiteral(", AX_Person Index außerhalb des gültigen Bereichs..."));
            } else {
                R([] { throw std::out_of_range("Index"); });
            }
            continue;
        }
        R([&] {
            const int n = ziele[static_cast<size_t>(i)];
            if (n < 0)
                throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
            setzen(n, i);
        });
    }
}

Reorganisation::Zielspalten& Reorganisation::Ziele(const QString& liste, const QString& typ)
{
    for (Zielspalten& z : zielspalten_)
        if (z.liste == liste && z.typ == typ)
            return z;
    Zielspalten neu;
    neu.liste = liste;
    neu.typ = typ;
    for (const QString& f : Liste(liste))
        neu.spalten.push_back(spaltenIndex_.value(Falten(f.trimmed() + QLatin1Char('_') + typ), -1));
    zielspalten_.push_back(std::move(neu));
    return zielspalten_.back();
}

void Reorganisation::SpaltenAnlegen()
{
    // The fields are collected and added together (see DAO_CreateFields).
    QSet<QString> vorhanden;
    {
        Anweisung a = db_.Vorbereiten(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        a.Binden(1, ALKISTabellenName);
        while (a.Schritt())
            vorhanden.insert(Falten(a.Text(0)));
    }
    std::vector<std::pair<QString, int>> neu;
    auto anlegen = [&](const QString& name, int typ) {
        if (vorhanden.contains(Falten(name)))
            return;
        vorhanden.insert(Falten(name));
        neu.emplace_back(name, typ);
    };
    // Group 1: the parcel's own columns, except its point and its arcs.
    Datensatz flst = Datensatz::Tabelle(db_, QStringLiteral("AX_Flurstueck"));
    QStringList flstSpalten = flst.Felder();
    flst.Schließen();
    for (const QString& s : flstSpalten) {
        if (s.compare(QLatin1String("position"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("gml:Arc"), Qt::CaseInsensitive) == 0)
            continue;
        anlegen(s, DAO_FieldType(db_, QStringLiteral("AX_Flurstueck"), s));
    }
    auto feld = [&](const QString& name, int typ) {
        if (typ != 0)
            anlegen(name, typ);
    };
    auto gruppe = [&](const QString& typ, const QString& liste) {
        tabelle_ = typ;
        const bool tabelle = DAO_TableExists(db_, typ);
        for (const QString& roh : liste.split(QLatin1Char('#'))) {
            const QString f = roh.trimmed();
            int t = DAO_FieldType(db_, typ, f);
            if (t == 0 && tabelle) {
                // An attribute the node file lacks: an empty text field, so that the
                // lookups of this type keep working instead of failing on every row.
                R([&] {
                    db_.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(255) COLLATE NOCASE DEFAULT ''")
                                      .arg(Bezeichner(typ), Bezeichner(f)));
                });
                t = dbText;
            }
            if (t == 0)
                t = dbText;
            feld(f + QLatin1Char('_') + typ, t);
        }
    };
    gruppe(QStringLiteral("AX_Buchungsstelle"), kListeBuchungsstelle);
    feld(QStringLiteral("id_AX_Buchungsstelle"), dbMemo);
    feld(QStringLiteral("id_an_AX_Buchungsstelle"), dbMemo);
    gruppe(QStringLiteral("AX_Buchungsblatt"), kListeBlatt);
    gruppe(QStringLiteral("AX_Buchungsblattbezirk"), kListeBezirk);
    gruppe(QStringLiteral("AX_Gemeinde"), kListeGemeinde);
    gruppe(QStringLiteral("AX_Gemarkung"), kListeGemarkung);
    gruppe(QStringLiteral("AX_Dienststelle"), kListeDienststelle);
    gruppe(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), kListeKatalog);
    feld(QStringLiteral("Straßenschlüssel"), dbMemo);
    feld(QStringLiteral("Lagebezeichnung"), dbMemo);
    gruppe(QStringLiteral("AX_LagebezeichnungMitHausnummer"), kListeMitHsnr);
    feld(QStringLiteral("id_AX_LagebezeichnungMitHausnummer"), dbMemo);
    gruppe(QStringLiteral("AX_LagebezeichnungOhneHausnummer"), kListeOhneHsnr);
    feld(QStringLiteral("id_AX_LagebezeichnungOhneHausnummer"), dbMemo);
    gruppe(QStringLiteral("AX_Namensnummer"), kListeNamensnummer);
    feld(QStringLiteral("id_AX_Namensnummer"), dbMemo);
    feld(QStringLiteral("AnzZeilen_AX_Namensnummer"), dbText);
    gruppe(QStringLiteral("AX_Person"), kListePerson);
    gruppe(QStringLiteral("AX_Anschrift"), kListeAnschrift);
    tabelle_ = QStringLiteral("AP_PTO");
    for (const char* s : {"id_AP_PTO", "position_AP_PTO", "Hochwert", "Rechtswert"})
        feld(QString::fromUtf8(s), dbText);
    DAO_CreateFields(db_, ALKISTabellenName, neu);

    // The lookup indexes.
    const std::pair<const char*, const char*> indexe[] = {
        {"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
        {"AX_Buchungsblattbezirk", "schluessel"},
        {"AX_Gemeinde", "gemeindekennzeichen"},
        {"AX_Gemarkung", "schluessel"},
        {"AX_Dienststelle", "schluesselGesamt"},
        {"AX_Buchungsstelle_an#ori_Buchungsstelle", "ori_Buchungsstelle"},
        {"AX_LagebezeichnungKatalogeintrag", "schluessel"},
        {"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt", "AX_Buchungsblatt"},
    };
    for (const auto& [t, s] : indexe)
        if (!DAO_IndexExists(db_, QString::fromUtf8(t), QString::fromUtf8(s)))
            DAO_CreateIndex(db_, QString::fromUtf8(t), QString::fromUtf8(s), false, false, QString());

    Anweisung a = db_.Vorbereiten(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Bezeichner(ALKISTabellenName)));
    spalten_.clear();
    spaltenIndex_.clear();
    for (int i = 0; i < a.Spalten(); ++i) {
        spalten_ << a.SpaltenName(i);
        spaltenIndex_.insert(Falten(a.SpaltenName(i)), i);
    }
}

// The lookups of the run, read side by side, each over a connection of its own: the looked-up
// tables do not change during the run, and reading them is most of what a lookup costs.
// One that cannot be read now is left to be made (and to report) where it is first used.
void Reorganisation::NachschlägeVorbereiten()
{
    struct Auftrag
    {
        QString tabelle, index, felder;
        std::unique_ptr<Nachschlag> n;
    };
    const QString id = QStringLiteral("id");
    // The largest tables first, so that no reader is left with a big one at the end.
    std::vector<Auftrag> aufträge;
    auto auftrag = [&](const QString& t, const QString& i, const QString& f) { aufträge.push_back({t, i, f, nullptr}); };
    auftrag(QStringLiteral("AX_Person"), id, ListeOhneId(kListePerson));
    auftrag(QStringLiteral("AX_Anschrift"), id, ListeOhneId(kListeAnschrift));
    auftrag(QStringLiteral("AX_Namensnummer"), id, kListeNamensnummer);
    auftrag(QStringLiteral("AX_Buchungsstelle"), id, kKopieBuchungsstelle);
    auftrag(QStringLiteral("AX_Buchungsblatt"), id, kListeBlatt);
    auftrag(QStringLiteral("AX_LagebezeichnungMitHausnummer"), id, QStringLiteral("id#lagebezeichnung#lage#hausnummer"));
    auftrag(QStringLiteral("AP_PTO"), id, QStringLiteral("position"));
    auftrag(kLinkGebucht, id, QStringLiteral("AX_Buchungsstelle"));
    auftrag(kLinkBlatt, id, QStringLiteral("AX_Buchungsblatt"));
    auftrag(kLinkNamensnummer, QStringLiteral("AX_Buchungsblatt"), id);
    auftrag(kLinkBenennt, id, QStringLiteral("AX_Person"));
    auftrag(kLinkHat, id, QStringLiteral("AX_Anschrift"));
    auftrag(kLinkPTO, QStringLiteral("AX_Flurstueck"), id);
    auftrag(kLinkMitHsnr, id, QStringLiteral("ori_LagebezeichnungMitHausnummer"));
    auftrag(kLinkOhneHsnr, id, QStringLiteral("ori_LagebezeichnungOhneHausnummer"));
    auftrag(kLinkAn, QStringLiteral("ori_Buchungsstelle"), id);
    auftrag(QStringLiteral("AX_LagebezeichnungOhneHausnummer"), id, QStringLiteral("id#lagebezeichnung#lage"));
    auftrag(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), QStringLiteral("schluessel"), QStringLiteral("bezeichnung"));
    auftrag(QStringLiteral("AX_Buchungsblattbezirk"), QStringLiteral("schluessel"), kListeBezirk);
    auftrag(QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen"), kListeGemeinde);
    auftrag(QStringLiteral("AX_Gemarkung"), QStringLiteral("schluessel"), kListeGemarkung);
    auftrag(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"), kListeDienststelle);

    const QString pfad = db_.Pfad();
    const unsigned kerne = Fädenzahl();
    // The connections are opened and closed here: the layer's list of them is not shared.
    std::vector<Datenbank> verbindungen;
    try {
        for (unsigned k = 0; k < kerne; ++k)
            verbindungen.push_back(Datenbank::Öffnen(pfad, true));
    } catch (const DBFehler&) {
        return;   // every lookup is made where it is used
    }
    std::vector<std::function<void(Datenbank&)>> arbeiten;
    for (Auftrag& a : aufträge)
        arbeiten.push_back([&a](Datenbank& d) {
            try {
                a.n = std::make_unique<Nachschlag>(d, a.tabelle, a.index, a.felder);
            } catch (...) {
                a.n.reset();
            }
        });
    // The parcels' identifiers come after the large tables, before the small ones. When
    // reading them fails, the assignment reads them itself and meets the error there.
    vorgelesen_ = FlurstückIds();
    arbeiten.insert(arbeiten.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(kerne, arbeiten.size())),
                    [this](Datenbank& d) {
                        try {
                            FlurstückIdsLesen(d, vorgelesen_);
                        } catch (...) {
                            vorgelesen_ = FlurstückIds();
                        }
                    });
    std::atomic<size_t> nächster{0};
    Nebenläufig(kerne, [&](size_t k) {
        for (size_t a = nächster++; a < arbeiten.size(); a = nächster++)
            arbeiten[a](verbindungen[k]);
    });
    for (Datenbank& v : verbindungen)
        v.Schließen();
    for (Auftrag& a : aufträge)
        if (a.n)
            nachschläge_.push_back({a.tabelle, a.index, a.felder, std::move(a.n)});
}

}  // namespace

QStringList ReorganisationsBericht(const ReorganisationsZähler& z)
{
    const std::pair<long long, const char*> liste[] = {
        {z.anschrift, "AX_Anschrift\"  "},
        {z.buchungsblatt, "AX_Buchungsblatt\"  "},
        {z.buchungsblattbezirk, "AX_Buchungsblattbezirk\"  "},
        {z.dienststelle, "AX_Dienststelle\" "},
        {z.gemarkung, "AX_Gemarkung\" "},
        {z.gemeinde, "AX_Gemeinde\" "},
        {z.lageMitHsnr, "AX_LagebezeichnungMitHausnummer\" "},
        {z.lageOhneHsnr, "AX_LagebezeichnungOhneHausnummer\" "},
        {z.namensnummer, "AX_Namensnummer\" "},
        {z.namensnummerId, "AX_NamensnummerId\" "},
        {z.namensnummerPerson, "AX_NamensnummerPerson\" "},
        {z.person, "AX_Person\" "},
        {z.personAnschrift, "AX_PersonAnschrift\" "},
        {z.lageAusMitHsnr, "LagebezeichnungAusMitHsnr\" "},
        {z.lageAusOhneHsnr, "LagebezeichnungAusOhneHsnr\" "},
        {z.idBuchungsblatt, "id_AX_Buchungsblatt\" "},
        {z.positionAPPTO, "position_AP_PTO\" "},
    };
    QStringList zeilen;
    for (const auto& [wert, name] : liste)
        if (wert > 0)
            zeilen << QStringLiteral(", Hinweis: ") + QString::number(wert) + QStringLiteral(" \"") +
                          QString::fromUtf8(name) + QStringLiteral("ohne Bezug...");
    return zeilen;
}

namespace {

ReorganisationsZähler Reorganisation::Ausführen()
{
    auto& f = ZusammenstellungFenster();
    // 1. Start.
    Label(QStringLiteral("XML-Reorganisation-Datenbank erzeugen..."));
    Ereignisse();
    Log(f.chkWriteAlkisProtokolldatei == 1 ? QStringLiteral(", Protokoll in Datei deaktiviert...")
                                           : QStringLiteral(", Protokoll in Datei aktiviert..."));
    // 2. Columns and lookup indexes.
    R([&] { SpaltenAnlegen(); });
    NachschlägeVorbereiten();

    // 3. Booking-place assignment.
    BuchungsZeilen b;
    R([&] {
        Label(QStringLiteral("XML-Reorganisation AX_Buchungsstelle zuordnen..."));
        Ereignisse();
        FlurstückIds gelesen = std::move(vorgelesen_);
        vorgelesen_ = FlurstückIds();
        if (!gelesen.gelesen)
            FlurstückIdsLesen(db_, gelesen);
        std::vector<QString> ids = std::move(gelesen.ids);
        b.rowids = std::move(gelesen.rowids);
        b.flurstücke = static_cast<long long>(ids.size());
        Balken2(0, 6);
        Balken1(0, static_cast<int>(ids.size()));
        const QString fortschritt = QStringLiteral("XML-Reorganisation AX_Buchungsstelle zuordnen, Zeile: ");
        // The booking rows of a block's parcels, in the block's slot.
        std::vector<std::vector<BuchungsZeile>> neue[2];
        int blockAnfang[2] = {0, 0};
        auto vorbereiten = [&](int slot, int start, int ende) {
            blockAnfang[slot] = start;
            neue[slot].assign(static_cast<size_t>(ende - start), {});
            return ende;
        };
        auto übernehmen = [&](int slot, int i, ZeilenErgebnis& e) {
            Fortschritt(i + 1, fortschritt);
            Übernehmen(e);
            for (BuchungsZeile& z : neue[slot][static_cast<size_t>(i - blockAnfang[slot])])
                b.zeilen.push_back(std::move(z));
        };
        auto arbeit = [&](Reorganisation& h, int slot, int i, ZeilenErgebnis&) {
            neue[slot][static_cast<size_t>(i - blockAnfang[slot])] = h.BuchungsstellenZuordnen(ids[static_cast<size_t>(i)], i);
        };
        auto seriell = [&](int, int i) {
            Fortschritt(i + 1, fortschritt);
            for (BuchungsZeile& z : BuchungsstellenZuordnen(ids[static_cast<size_t>(i)], i))
                b.zeilen.push_back(std::move(z));
        };
        // Every parcel ends with the booking places' table as the one of its error lines.
        Nebeneinander(static_cast<int>(ids.size()), QStringLiteral("AX_Buchungsstelle"), vorbereiten, arbeit, übernehmen,
                      seriell);
    });

    // 4. Main loop.
    R([&] { Hauptschleife(b); });
    b.zeilen.clear();
    b.zeilen.shrink_to_fit();

    // 5. Database reorganisation.
    R([&] { Datenbankreorganisation(); });

    // 6.-8. One row per name number, with person and address.
    R([&] { Namensnummern(); });

    // 9. Final report; 10. completion line.
    for (const QString& zeile : ReorganisationsBericht(z_))
        Log(zeile);
    Protokoll(QStringLiteral(", ALKIS-Zusammenstellung komplett..."));
    Balken1(f.sevProgressBar1Max);
    Ereignisse();
    // The keys still being freed are waited for when the run itself is freed, beside the
    // compilation (see XMLReorganisation).
    return z_;
}

void Reorganisation::Addieren(ReorganisationsZähler& a, const ReorganisationsZähler& b)
{
    for (long long ReorganisationsZähler::*f :
         {&ReorganisationsZähler::anschrift, &ReorganisationsZähler::buchungsblatt,
          &ReorganisationsZähler::buchungsblattbezirk, &ReorganisationsZähler::dienststelle,
          &ReorganisationsZähler::gemarkung, &ReorganisationsZähler::gemeinde, &ReorganisationsZähler::lageMitHsnr,
          &ReorganisationsZähler::lageOhneHsnr, &ReorganisationsZähler::namensnummer,
          &ReorganisationsZähler::namensnummerId, &ReorganisationsZähler::namensnummerPerson,
          &ReorganisationsZähler::person, &ReorganisationsZähler::personAnschrift,
          &ReorganisationsZähler::lageAusMitHsnr, &ReorganisationsZähler::lageAusOhneHsnr,
          &ReorganisationsZähler::idBuchungsblatt, &ReorganisationsZähler::positionAPPTO})
        a.*f += b.*f;
}

void Reorganisation::Übernehmen(ZeilenErgebnis& e)
{
    for (const Ereignis& x : e.ereignisse) {
        switch (x.art) {
        case Ereignis::Art::Log: zusammenstellung::Log(x.texte.first()); break;
        case Ereignis::Art::LogBlock: zusammenstellung::LogBlock(x.texte); break;
        case Ereignis::Art::Protokoll: zusammenstellung::Protokoll(x.texte.first()); break;
        }
    }
    Addieren(z_, e.zähler);
}

template <class Vorbereiten, class Arbeit, class Nehmen, class Seriell>
void Reorganisation::Nebeneinander(int anzahl, const QString& tabelleNachZeile, Vorbereiten&& vorbereiten,
                                   Arbeit&& arbeit, Nehmen&& übernehmen, Seriell&& seriell)
{
    const int kBlock = std::max(1, ReorganisationsBlock);
    const unsigned kerne = Fädenzahl();
    std::vector<std::unique_ptr<Reorganisation>> helfer;
    // Threads pay off from a few hundred rows on (or when asked for).
    if (kerne >= 2 && (anzahl >= 1024 || ReorganisationsFäden > 1))
        for (unsigned k = 0; k < kerne; ++k)
            helfer.push_back(std::unique_ptr<Reorganisation>(new Reorganisation(*this)));
    if (helfer.empty()) {
        for (int start = 0; start < anzahl;) {
            const int ende = vorbereiten(0, start, std::min(anzahl, start + kBlock));
            for (int i = start; i < ende; ++i)
                seriell(0, i);
            start = ende;
        }
        return;
    }
    // While the helpers compute a block, the next one is prepared (two alternating slots).
    // When a block needs no row in order, the helpers go on with the next one while this
    // thread takes its results over: taking them over reads nothing the helpers use. A
    // block that must be computed again in order is, with the helpers waiting.
    // The helpers' threads live for the whole run of blocks: a thread of its own per block
    // would start each time without its buffers and memory.
    struct Block
    {
        int start = 0, ende = 0, slot = 0;
        QString tabelleAmAnfang;
        std::vector<ZeilenErgebnis> ergebnisse;
    };
    Block blöcke[2];
    Block* laufend = nullptr;
    std::atomic<int> nächste{0};
    Fadenpool pool(static_cast<unsigned>(helfer.size()));
    auto rechnen = [&](unsigned k) {
        Reorganisation* h = helfer[k].get();
        Block& b = *laufend;
        for (int i = nächste++; i < b.ende; i = nächste++) {
            ZeilenErgebnis& e = b.ergebnisse[static_cast<size_t>(i - b.start)];
            // The table name of the error lines as the row before left it.
            h->tabelle_ = i == b.start ? b.tabelleAmAnfang : tabelleNachZeile;
            h->ZeileBeginnen(e);
            try {
                arbeit(*h, b.slot, i, e);
            } catch (...) {
                e.fehler = std::current_exception();
            }
            h->ZeileBeenden(e);
        }
    };
    auto starten = [&](Block& b, const QString& tabelleAmAnfang) {
        b.ergebnisse.assign(static_cast<size_t>(b.ende - b.start), ZeilenErgebnis());
        b.tabelleAmAnfang = tabelleAmAnfang;
        laufend = &b;
        nächste = b.start;
        pool.Starten(rechnen);
    };

    Block* aktuell = &blöcke[0];
    Block* folgend = &blöcke[1];
    aktuell->ende = vorbereiten(0, 0, std::min(anzahl, kBlock));
    bool läuft = false;   // whether the current block is being computed already
    while (aktuell->start < anzahl) {
        if (!läuft)
            starten(*aktuell, tabelle_);
        folgend->start = folgend->ende = aktuell->ende;
        folgend->slot = 1 - aktuell->slot;
        std::exception_ptr vorbereitungsfehler;
        if (aktuell->ende < anzahl) {
            try {
                folgend->ende = vorbereiten(folgend->slot, aktuell->ende, std::min(anzahl, aktuell->ende + kBlock));
            } catch (...) {
                // Comes in its place: after the rows before it.
                vorbereitungsfehler = std::current_exception();
            }
        }
        pool.Warten();
        läuft = false;
        const std::vector<ZeilenErgebnis>& ergebnisse = aktuell->ergebnisse;
        bool gut = true;
        for (size_t k = 0; k < ergebnisse.size() && gut; ++k)
            gut = !ergebnisse[k].fehler && !ergebnisse[k].nurSeriell &&
                  (k + 1 == ergebnisse.size() || ergebnisse[k].tabelleEnde == tabelleNachZeile);
        if (gut) {
            const QString tabelleDanach = ergebnisse.empty() ? tabelle_ : ergebnisse.back().tabelleEnde;
            if (!vorbereitungsfehler && folgend->start < anzahl && folgend->ende > folgend->start) {
                starten(*folgend, tabelleDanach);
                läuft = true;
            }
            try {
                for (int i = aktuell->start; i < aktuell->ende; ++i)
                    übernehmen(aktuell->slot, i, aktuell->ergebnisse[static_cast<size_t>(i - aktuell->start)]);
            } catch (...) {
                if (läuft)
                    pool.Warten();
                throw;
            }
            tabelle_ = tabelleDanach;
        } else {
            for (int i = aktuell->start; i < aktuell->ende; ++i)
                seriell(aktuell->slot, i);
        }
        if (vorbereitungsfehler)
            std::rethrow_exception(vorbereitungsfehler);
        std::swap(aktuell, folgend);
    }
}

// The booking rows of one parcel: its own booking place and the ones referring to it.
std::vector<BuchungsZeile> Reorganisation::BuchungsstellenZuordnen(const QString& id, int flurstück)
{
    QString eigene;
    R([&] { eigene = Suchen(kLinkGebucht, QStringLiteral("id"), id, QStringLiteral("AX_Buchungsstelle")); });
    QString liste;
    R([&] {
        liste = Suchen(kLinkAn, QStringLiteral("ori_Buchungsstelle"), eigene, QStringLiteral("id"));
        liste.replace(kTrennerZeile, QStringLiteral(";"));
    });
    std::vector<BuchungsZeile> neue;
    BuchungsZeile erste;
    erste.flurstück = flurstück;
    erste.stelle = eigene;
    int nochZuAddieren = 0;
    if (!liste.isEmpty()) {
        erste.an = liste;
        const int c = static_cast<int>(liste.count(QLatin1Char(';')));
        if (c == 0) {
            nochZuAddieren = 1;
        } else {
            erste.stelle = TextFeld(liste, c + 1, QStringLiteral(";"));
            nochZuAddieren = c;
        }
    }
    neue.push_back(erste);
    while (nochZuAddieren > 0) {
        BuchungsZeile z;
        z.flurstück = flurstück;
        z.stelle = TextFeld(liste, nochZuAddieren, QStringLiteral(";"));
        --nochZuAddieren;
        neue.push_back(z);
    }
    tabelle_ = QStringLiteral("AX_Buchungsstelle");
    for (BuchungsZeile& z : neue)
        R([&] { z.antwort = Suchen(QStringLiteral("AX_Buchungsstelle"), QStringLiteral("id"), z.stelle, kKopieBuchungsstelle); });
    return neue;
}

void Reorganisation::Hauptschleife(const BuchungsZeilen& b)
{
    Label(QStringLiteral("XML-Reorganisation..."));
    Ereignisse();
    Balken2(1);
    const int anzahl = static_cast<int>(b.zeilen.size());
    Balken1(0, anzahl);

    // The parcel records, read in the same order as for the booking places.
    Anweisung flst = db_.Vorbereiten(QStringLiteral("SELECT * FROM \"AX_Flurstueck\" ORDER BY rowid"));
    QStringList flstSpalten;
    for (int i = 0; i < flst.Spalten(); ++i)
        flstSpalten << flst.SpaltenName(i);
    FlurstückSpalten fs;
    fs.ziel.assign(flstSpalten.size(), -1);
    for (int i = 0; i < flstSpalten.size(); ++i) {
        if (flstSpalten[i].compare(QLatin1String("gml:Arc"), Qt::CaseInsensitive) == 0) {
            fs.arc = i;
            continue;
        }
        if (flstSpalten[i].compare(QLatin1String("position"), Qt::CaseInsensitive) == 0)
            continue;
        fs.ziel[i] = spaltenIndex_.value(Falten(flstSpalten[i]), -1);
    }
    fs.außen = spaltenIndex_.value(Falten(QStringLiteral("gml:exterior")), -1);
    fs.innen = spaltenIndex_.value(Falten(QStringLiteral("gml:interior")), -1);

    buchungen_.clear();
    schlüssel_.clear();
    buchungen_.reserve(static_cast<size_t>(anzahl));
    schlüssel_.reserve(static_cast<size_t>(anzahl));

    // The parcel of every row of the current block; rows of one parcel share its values.
    int aktuell = -1;
    bool lesefehler = false;
    std::shared_ptr<Flurstück> letztes;
    std::vector<std::shared_ptr<const Flurstück>> flurstückDerZeile[2];
    int blockAnfang[2] = {0, 0};
    const QString fortschritt = QStringLiteral("XML-Reorganisation, Zeile: ");
    // With threads, a block's parcels are read side by side, each reader over a connection
    // of its own and a range of row numbers (those of the booking-place assignment).
    const unsigned leserZahl = ReorganisationsFäden == 1 || b.rowids.size() != static_cast<size_t>(b.flurstücke) ||
                                       (anzahl < 1024 && ReorganisationsFäden <= 1)
                                   ? 0u
                                   : std::max(2u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<Datenbank> leseDb;
    try {
        for (unsigned k = 0; k < leserZahl; ++k)
            leseDb.push_back(Datenbank::Öffnen(db_.Pfad(), true));
    } catch (const DBFehler&) {
        leseDb.clear();
    }
    std::unique_ptr<Fadenpool> leser;
    if (!leseDb.empty())
        leser = std::make_unique<Fadenpool>(static_cast<unsigned>(leseDb.size()));
    struct Schließen
    {
        std::unique_ptr<Fadenpool>& leser;
        std::vector<Datenbank>& leseDb;
        ~Schließen()
        {
            leser.reset();
            for (Datenbank& d : leseDb)
                d.Schließen();
        }
    } schließen{leser, leseDb};
    const int spaltenZahl = static_cast<int>(flstSpalten.size());
    QStringList flstArgumente{QStringLiteral("rowid")};
    for (const QString& s : flstSpalten)
        flstArgumente << Bezeichner(s);
    if (flstArgumente.size() > 127)
        leser.reset();   // more columns than a function takes: read in order
    auto parallelLesen = [&](int slot, int start, int ende) {
        // The block's parcels p0..p1, each read once; rows of one parcel share it.
        const int p0 = b.zeilen[static_cast<size_t>(start)].flurstück;
        const int p1 = b.zeilen[static_cast<size_t>(ende - 1)].flurstück;
        std::vector<std::shared_ptr<Flurstück>> teile(static_cast<size_t>(p1 - p0 + 1));
        std::atomic<int> fehlerAb{p1 + 1};
        const int n = static_cast<int>(leser->Größe());
        // The slot's parcels of the block before are let go by the readers, each a share
        // (freeing them is not left to this thread alone).
        std::vector<std::shared_ptr<const Flurstück>> alt;
        alt.swap(flurstückDerZeile[slot]);
        leser->Alle([&](unsigned k) {
            for (size_t a = alt.size() * k / static_cast<size_t>(n), e = alt.size() * (k + 1) / static_cast<size_t>(n); a < e; ++a)
                alt[a].reset();
            const int von = p0 + static_cast<int>((static_cast<long long>(p1 - p0 + 1) * k) / n);
            const int bis = p0 + static_cast<int>((static_cast<long long>(p1 - p0 + 1) * (k + 1)) / n) - 1;
            if (von > bis)
                return;
            // The records reach a function of our own in rowid order; one that is not the
            // next expected (or any error) ends the range there.
            struct Leser
            {
                int p, bis, p0, spalten;
                const std::vector<std::int64_t>* rowids;
                std::vector<std::shared_ptr<Flurstück>>* teile;
                bool aus = false;
            };
            Leser l{von, bis, p0, spaltenZahl, &b.rowids, &teile, false};
            const std::exception_ptr keinFehler;   // a record that fails ends the range, as above
            auto schritt = [](sqlite3_context* k, int, sqlite3_value** arg) {
                auto* l = static_cast<Leser*>(sqlite3_user_data(k));
                if (l->aus || l->p > l->bis)
                    return;
                if (sqlite3_value_int64(arg[0]) != (*l->rowids)[static_cast<size_t>(l->p)]) {
                    l->aus = true;
                    return;
                }
                try {
                    auto f = std::make_shared<Flurstück>();
                    f->Lesen(arg + 1, l->spalten);
                    (*l->teile)[static_cast<size_t>(l->p - l->p0)] = std::move(f);
                    ++l->p;
                } catch (...) {
                    l->aus = true;
                }
            };
            try {
                ZeilenDurchreichen(leseDb[k], flstArgumente,
                                   QStringLiteral("FROM \"AX_Flurstueck\" WHERE rowid BETWEEN ?1 AND ?2"),
                                   {Wert(static_cast<std::int64_t>(b.rowids[static_cast<size_t>(von)])),
                                    Wert(static_cast<std::int64_t>(b.rowids[static_cast<size_t>(bis)]))},
                                   &l, schritt, keinFehler);
            } catch (...) {
            }
            const int p = l.p;
            if (p <= bis) {
                int alt = fehlerAb.load();
                while (p < alt && !fehlerAb.compare_exchange_weak(alt, p)) {
                }
            }
        });
        blockAnfang[slot] = start;
        flurstückDerZeile[slot].clear();
        for (int i = start; i < ende; ++i) {
            const int p = b.zeilen[static_cast<size_t>(i)].flurstück;
            if (p >= fehlerAb.load()) {
                lesefehler = true;
                return i;
            }
            flurstückDerZeile[slot].push_back(teile[static_cast<size_t>(p - p0)]);
        }
        return ende;
    };
    auto vorbereiten = [&](int slot, int start, int ende) {
        if (lesefehler) {
            Fortschritt(start + 1, fortschritt);
            throw DBFehler(3021, QStringLiteral("Kein aktueller Datensatz."));
        }
        if (leser && ende > start)
            return parallelLesen(slot, start, ende);
        blockAnfang[slot] = start;
        flurstückDerZeile[slot].clear();
        for (int i = start; i < ende; ++i) {
            const BuchungsZeile& bz = b.zeilen[static_cast<size_t>(i)];
            while (aktuell < bz.flurstück) {
                if (!flst.Schritt()) {
                    lesefehler = true;
                    return i;
                }
                ++aktuell;
                if (aktuell == bz.flurstück) {
                    letztes = std::make_shared<Flurstück>();
                    letztes->Lesen(flst.Handle(), static_cast<int>(flstSpalten.size()));
                }
            }
            flurstückDerZeile[slot].push_back(letztes);
        }
        return ende;
    };
    auto flurstück = [&](int slot, int i) -> const Flurstück& {
        return *flurstückDerZeile[slot][static_cast<size_t>(i - blockAnfang[slot])];
    };
    auto arbeit = [&](Reorganisation& r, int slot, int i, ZeilenErgebnis& e) {
        r.BuchungsZeileBilden(b.zeilen[static_cast<size_t>(i)], flurstück(slot, i), fs, e.zellen, e.schlüssel);
    };
    auto übernehmen = [&](int, int i, ZeilenErgebnis& e) {
        Fortschritt(i + 1, fortschritt);
        Übernehmen(e);
        buchungen_.push_back(std::move(e.zellen));
        schlüssel_.push_back(std::move(e.schlüssel));
    };
    auto seriell = [&](int slot, int i) {
        Fortschritt(i + 1, fortschritt);
        QByteArray zellen;
        Schlüssel k;
        BuchungsZeileBilden(b.zeilen[static_cast<size_t>(i)], flurstück(slot, i), fs, zellen, k);
        buchungen_.push_back(std::move(zellen));
        schlüssel_.push_back(std::move(k));
    };
    // Every row ends with the name numbers' table as the one of its error lines.
    Nebeneinander(anzahl, QStringLiteral("AX_Namensnummer"), vorbereiten, arbeit, übernehmen, seriell);
    flst = Anweisung();
    Balken1(anzahl);
    Ereignisse();
    ZusammenstellungFenster().Timer3 = true;
}

void Reorganisation::BuchungsZeileBilden(const BuchungsZeile& bz, const Flurstück& f, const FlurstückSpalten& fs,
                                         QByteArray& zellen, Schlüssel& schlüssel)
{
    Zeile z;
    z.index = &spaltenIndex_;
    z.exakt = &exakt_;
    z.literale = &literale_;
    z.werte.assign(spalten_.size(), Wert());
    z.geschrieben.assign(spalten_.size(), 0);
    z.roh.assign(spalten_.size(), RohZelle());
    for (size_t s = 0; s < fs.ziel.size(); ++s)
        if (fs.ziel[s] >= 0) {
            const Flurstück::Feld& feld = f.felder[s];
            z.roh[static_cast<size_t>(fs.ziel[s])] = {f.Daten(static_cast<int>(s)), feld.länge, feld.art, true};
        }
    // Arcs become point chains in the row's rings.
    const QString arcs = fs.arc >= 0 ? f.WertVon(fs.arc).Text() : QString();
    if (!arcs.isEmpty()) {
        R([&] {
            for (const QString& bogen : arcs.split(QLatin1Char(';'))) {
                if (bogen.isEmpty())
                    continue;
                const QString kette = KreisbogenAus3Punkten(bogen, 0.0001);
                for (int s : {fs.außen, fs.innen})
                    if (s >= 0 && !z.IstNullNr(static_cast<size_t>(s))) {
                        QString r = z.W(static_cast<size_t>(s)).Text();
                        if (!r.isEmpty() && r.contains(bogen))
                            z.W(static_cast<size_t>(s)) = Wert(r.replace(bogen, kette));
                    }
            }
        });
    }
    R([&] { z.Setzen(QStringLiteral("id_AX_Buchungsstelle"), bz.stelle); });
    if (bz.an)
        R([&] { z.Setzen(QStringLiteral("id_an_AX_Buchungsstelle"), *bz.an); });
    tabelle_ = QStringLiteral("AX_Buchungsstelle");
    Schreiben(z, QStringLiteral("AX_Buchungsstelle"), kKopieBuchungsstelle, bz.antwort);

    Zeilenschritte(z);

    QByteArray& puffer = Zellpuffer();
    for (size_t s = 0; s < z.werte.size(); ++s)
        z.Anhängen(puffer, s);
    zellen = QByteArray(puffer.constData(), puffer.size());
    schlüssel = SchlüsselAus(z);
}

void Reorganisation::Zeilenschritte(Zeile& z)
{
    const QString stelle = z.Text(QStringLiteral("id_AX_Buchungsstelle"));
    // One lookup of the main loop: the record of `schlüssel` in `tabelle` by `feld`, written into
    // the row's columns of `liste`; a key without a record counts in `zähler` and gets its
    // protocol line. Several records: the first is taken, with or without a protocol line, or the
    // joined answer is written as it is.
    enum class Mehrere { Unverändert, ErsterMitProtokoll, Erster };
    auto nachschlagen = [&](const QString& tabelle, const QString& feld, const QString& liste,
                            const QString& schlüssel, long long& zähler, Mehrere mehrere) {
        tabelle_ = tabelle;
        const Nachschlag& n = N(tabelle_, feld, liste);
        if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0) {
            SatzWerteSchreiben(z, Ziele(liste, tabelle_).spalten, n, zeile, false);
            return;
        }
        QString antwort = Suchen(n, schlüssel);
        if (antwort.isEmpty()) {
            ++zähler;
            Protokoll(QStringLiteral(", ") + tabelle + QStringLiteral(", Index: ") + schlüssel + QStringLiteral(" ohne Bezug..."));
            return;
        }
        if (mehrere != Mehrere::Unverändert && antwort.contains(kTrennerZeile)) {
            if (mehrere == Mehrere::ErsterMitProtokoll)
                Protokoll(QStringLiteral(", ") + tabelle + QStringLiteral(", Index: ") + schlüssel + QStringLiteral(" mehrere Schlüssel..."));
            antwort = TextFeld(antwort, 1, kTrennerZeile);
        }
        Schreiben(z, tabelle_, liste, antwort);
    };
    // Step 1, sheet link.
    R([&] {
        const QString blatt = Suchen(kLinkBlatt, QStringLiteral("id"), stelle, QStringLiteral("AX_Buchungsblatt"));
        z.Setzen(QStringLiteral("id_AX_Buchungsblatt"), blatt);
        if (blatt.contains(kTrennerZeile)) {
            ++z_.idBuchungsblatt;
            Protokoll(QStringLiteral(", id_AX_Buchungsblatt, Index: ") + stelle + QStringLiteral(" Mehrfachbuchung..."));
        }
        if (blatt.isEmpty()) {
            ++z_.idBuchungsblatt;
            Protokoll(QStringLiteral(", id_AX_Buchungsblatt, Index: ") + stelle + QStringLiteral(" ohne Bezug..."));
        }
    });
    // Step 2, sheet.
    R([&] {
        nachschlagen(QStringLiteral("AX_Buchungsblatt"), QStringLiteral("id"), kListeBlatt,
                     z.Text(QStringLiteral("id_AX_Buchungsblatt")), z_.buchungsblatt, Mehrere::Unverändert);
    });
    // Step 3, district.
    R([&] {
        tabelle_ = QStringLiteral("AX_Buchungsblattbezirk");
        const QString spalte = QStringLiteral("buchungsblattbezirk_AX_Buchungsblatt");
        if (z.IstNull(spalte)) {
            ++z_.buchungsblattbezirk;
            Protokoll(QStringLiteral(", AX_Buchungsblattbezirk, Index: ") + z.Text(spalte) + QStringLiteral(" ohne Bezug..."));
        } else {
            SatzSchreiben(z, tabelle_, kListeBezirk, N(tabelle_, QStringLiteral("schluessel"), kListeBezirk), z.Text(spalte));
        }
    });
    // Step 4, municipality.
    R([&] {
        nachschlagen(QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen"), kListeGemeinde,
                     z.Text(QStringLiteral("gemeindezugehoerigkeit")), z_.gemeinde, Mehrere::ErsterMitProtokoll);
    });
    // Step 5, cadastral district.
    R([&] {
        nachschlagen(QStringLiteral("AX_Gemarkung"), QStringLiteral("schluessel"), kListeGemarkung,
                     z.Text(QStringLiteral("gemarkung")), z_.gemarkung, Mehrere::ErsterMitProtokoll);
    });
    // Step 6, the parcel's label point.
    R([&] {
        z.Setzen(QStringLiteral("id_AP_PTO"),
                 Suchen(kLinkPTO, QStringLiteral("AX_Flurstueck"), z.Text(QStringLiteral("id")), QStringLiteral("id")));
    });
    R([&] {
        if (!z.IstNull(QStringLiteral("id_AP_PTO")))
            z.Setzen(QStringLiteral("id_AP_PTO"), TextFeld(z.Text(QStringLiteral("id_AP_PTO")), 1, kTrennerZeile));
    });
    R([&] {
        z.Setzen(QStringLiteral("position_AP_PTO"), Suchen(QStringLiteral("AP_PTO"), QStringLiteral("id"),
                                                           z.Text(QStringLiteral("id_AP_PTO")), QStringLiteral("position")));
    });
    R([&] {
        const QString spalte = QStringLiteral("position_AP_PTO");
        if (z.IstNull(spalte)) {
            ++z_.positionAPPTO;
            Protokoll(QStringLiteral(", position_AP_PTO ohne Bezug..."));
            z.Setzen(QStringLiteral("Rechtswert"), QString());
            z.Setzen(QStringLiteral("Hochwert"), QString());
        } else {
            const QString p = z.Text(spalte);
            z.Setzen(QStringLiteral("Rechtswert"), p.isEmpty() ? QString() : TextFeld(p, 1, QStringLiteral(" ")));
            z.Setzen(QStringLiteral("Hochwert"), p.isEmpty() ? QString() : TextFeld(p, 2, QStringLiteral(" ")));
        }
    });
    // Step 7, service office.
    R([&] {
        const QString gz = z.Text(QStringLiteral("gemeindezugehoerigkeit"));
        nachschlagen(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"), kListeDienststelle,
                     gz.mid(0, 2) + QStringLiteral("00") + gz.mid(5, 2), z_.dienststelle, Mehrere::Erster);
    });
    // Steps 8 to 10, location labels and location text.
    Lagebezeichnungen(z);
    Lagetext(z);
    // Step 11, the sheet's name numbers.
    R([&] { z.Setzen(QStringLiteral("AnzZeilen_AX_Namensnummer"), QStringLiteral("0001")); });
    R([&] {
        tabelle_ = QStringLiteral("AX_Namensnummer");
        const QString blatt = z.Text(QStringLiteral("id_AX_Buchungsblatt"));
        const QString antwort = Suchen(kLinkNamensnummer, QStringLiteral("AX_Buchungsblatt"), blatt, QStringLiteral("id"));
        if (antwort.isEmpty()) {
            ++z_.namensnummer;
            Protokoll(QStringLiteral(", AX_Namensnummer, Index: ") + blatt + QStringLiteral(" ohne Bezug..."));
            return;
        }
        const QStringList sätze = antwort.split(kTrennerZeile);
        const qsizetype n = sätze.size();
        if (n > 1) {
            z.Setzen(QStringLiteral("AnzZeilen_AX_Namensnummer"), ZahlFormat(static_cast<double>(n), QStringLiteral("0000")));
            QStringList ids;
            for (const QString& s : sätze)
                ids << s.split(QLatin1Char('#')).first();
            z.Setzen(QStringLiteral("id_AX_Namensnummer"), ids.join(kTrennerZeile));
        } else {
            z.Setzen(QStringLiteral("id_AX_Namensnummer"), sätze.first().split(QLatin1Char('#')).first());
        }
    });
}

void Reorganisation::Lagebezeichnungen(Zeile& z)
{
    struct Art
    {
        QString tabelle, link, linkFeld, liste, lbSpalte;
        bool vorherPrüfen;
        QString linkSpalte;
        QStringList felder, spalten;   // the fields of the list and their columns
    };
    // The names are the same on every row: put together once.
    static Art arten[] = {
        {QStringLiteral("AX_LagebezeichnungMitHausnummer"), kLinkMitHsnr, QStringLiteral("ori_LagebezeichnungMitHausnummer"),
         QStringLiteral("id#lagebezeichnung#lage#hausnummer"), QStringLiteral("lagebezeichnung_AX_LagebezeichnungMitHausnummer"),
         false, {}, {}, {}},
        {QStringLiteral("AX_LagebezeichnungOhneHausnummer"), kLinkOhneHsnr,
         QStringLiteral("ori_LagebezeichnungOhneHausnummer"), QStringLiteral("id#lagebezeichnung#lage"),
         QStringLiteral("lagebezeichnung_AX_LagebezeichnungOhneHausnummer"), true, {}, {}, {}},
    };
    static const bool fertig = [] {
        for (Art& art : arten) {
            art.linkSpalte = QStringLiteral("id_") + art.tabelle;
            art.felder = art.liste.split(QLatin1Char('#'));
            for (const QString& f : art.felder)
                art.spalten << f + QLatin1Char('_') + art.tabelle;
        }
        return true;
    }();
    (void)fertig;
    long long* const zähler[] = {&z_.lageMitHsnr, &z_.lageOhneHsnr};
    for (int a = 0; a < 2; ++a) {
        const Art& art = arten[a];
        tabelle_ = art.tabelle;
        const QString& linkSpalte = art.linkSpalte;
        const QString id = z.Text(QStringLiteral("id"));
        QString link;
        bool weiter = true;
        R([&] {
            link = Suchen(art.link, QStringLiteral("id"), id, art.linkFeld);
            if (!art.vorherPrüfen)
                z.Setzen(linkSpalte, link);
        });
        R([&] {
            if (link.isEmpty()) {
                ++*zähler[a];
                Protokoll(QStringLiteral(", ") + art.tabelle + QStringLiteral(", Index: ") + id + QStringLiteral(" ohne Bezug..."));
                weiter = false;
            } else if (art.vorherPrüfen) {
                z.Setzen(linkSpalte, link);
            }
        });
        if (!weiter || link.isEmpty())
            continue;
        const QStringList ids = link.split(QLatin1Char(';'));
        const QStringList& felder = art.felder;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QStringList werte;
            R([&] {
                const QString schlüssel = TrimZeichen(ids[i], QStringLiteral(" "));
                const Nachschlag& n = N(art.tabelle, QStringLiteral("id"), art.liste);
                // A single record without "#" in its values: its values are what splitting
                // the joined answer would give.
                if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0) {
                    for (int k = 0; k < n.Felder(); ++k) {
                        const auto [text, länge] = n.Roh(zeile, k);
                        werte << QString::fromUtf8(text, static_cast<qsizetype>(länge));
                    }
                    return;
                }
                const QString antwort = Suchen(n, schlüssel);
                if (!antwort.isEmpty())
                    werte = antwort.split(QLatin1Char('#'));
            });
            for (qsizetype k = 0; k < werte.size(); ++k) {
                R([&] {
                    if (k >= felder.size())
                        throw std::out_of_range("Index");
                    QString wert = werte[k];
                    if (felder[k] == QLatin1String("lage") && wert.isEmpty()) {
                        const QString lb = TextFeld(z.Text(art.lbSpalte), static_cast<int>(i) + 1, QStringLiteral(";"));
                        if (Val(lb.left(2)) > 0)
                            wert = Suchen(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), QStringLiteral("schluessel"), lb,
                                          QStringLiteral("bezeichnung"));
                        else
                            wert = lb;
                    }
                    const QString& spalte = art.spalten[k];
                    if (i == 0)
                        z.Setzen(spalte, wert);
                    else
                        z.Setzen(spalte, z.Text(spalte) + QLatin1Char(';') + wert);
                });
            }
        }
    }
}

QString LageSchlüssel(const QString& eintrag)
{
    if (IstPositiveZahl(eintrag.left(11)))
        return MidVonRechts(eintrag, 1, 5);
    return eintrag;
}

void Reorganisation::Lagetext(Zeile& z)
{
    const QString lageMit = QStringLiteral("lage_AX_LagebezeichnungMitHausnummer");
    const QString hnrMit = QStringLiteral("hausnummer_AX_LagebezeichnungMitHausnummer");
    const QString lbMit = QStringLiteral("lagebezeichnung_AX_LagebezeichnungMitHausnummer");
    const QString lageOhne = QStringLiteral("lage_AX_LagebezeichnungOhneHausnummer");
    const QString lbOhne = QStringLiteral("lagebezeichnung_AX_LagebezeichnungOhneHausnummer");
    const QString LB = QStringLiteral("Lagebezeichnung");
    const QString SS = QStringLiteral("Straßenschlüssel");
    auto teil = [](const QStringList& l, qsizetype i) { return i < l.size() ? l[i] : QString(); };

    R([&] { z.Setzen(LB, QString()); });
    R([&] {
        const QString idMit = QStringLiteral("id_AX_LagebezeichnungMitHausnummer");
        if (!z.IstNull(idMit) && !z.Text(idMit).isEmpty()) {
            // Stage 10.1.
            if (z.IstNull(lageMit) || z.IstNull(hnrMit) || z.IstNull(lbMit)) {
                ++z_.lageAusMitHsnr;
                Protokoll(QStringLiteral(", err_LagebezeichnungAusMitHsnr, Index: ") + z.Text(idMit) + QStringLiteral(" ohne Bezug..."));
                return;
            }
            const QStringList straßen = z.Text(lageMit).split(QLatin1Char(';'));
            const QStringList nummern = z.Text(hnrMit).split(QLatin1Char(';'));
            const QStringList einträge = z.Text(lbMit).split(QLatin1Char(';'));
            QString text, schlüssel;
            for (qsizetype i = 0; i < straßen.size(); ++i) {
                QString straße = straßen[i];
                const QString s = LageSchlüssel(teil(einträge, i));
                if (TrimZeichen(straße, QStringLiteral(" ")).isEmpty())
                    straße = s;
                if (i == 0) {
                    text = straße + QLatin1Char('$') + teil(nummern, i);
                    schlüssel = s;
                } else {
                    text += QLatin1Char(';') + straße + QLatin1Char('$') + teil(nummern, i);
                    schlüssel += QLatin1Char(';') + s;
                }
            }
            z.Setzen(LB, text);
            z.Setzen(SS, schlüssel);
        } else {
            // Stage 10.2.
            if (!z.IstNull(lageOhne) && !z.Text(lageOhne).isEmpty() && !z.IstNull(lbOhne) && !z.Text(lbOhne).isEmpty()) {
                const QStringList straßen = z.Text(lageOhne).split(QLatin1Char(';'));
                const QStringList einträge = z.Text(lbOhne).split(QLatin1Char(';'));
                QString text, schlüssel;
                for (qsizetype i = 0; i < straßen.size(); ++i) {
                    QString straße = straßen[i];
                    const QString eintrag = teil(einträge, i);
                    const QString s = LageSchlüssel(eintrag);
                    if (TrimZeichen(straße, QStringLiteral(" ")).isEmpty())
                        straße = s;
                    const QString sTeil = TrimZeichen(eintrag, QStringLiteral(" ")).isEmpty() ? QStringLiteral("ohne") : s;
                    if (i == 0) {
                        text = straße;
                        schlüssel = sTeil;
                    } else {
                        text += QLatin1Char(';') + straße;
                        schlüssel += QLatin1Char(';') + sTeil;
                    }
                }
                z.Setzen(LB, text);
                z.Setzen(SS, schlüssel);
            } else {
                ++z_.lageAusOhneHsnr;
                Protokoll(QStringLiteral(", LagebezeichnungAusOhneHsnr, Index: ") + z.Text(lageOhne) + QStringLiteral(" ohne Bezug..."));
            }
        }
    });
    // Stage 10.3, sorting and grouping.
    R([&] {
        if (!z.Text(LB).contains(QLatin1Char(';')))
            return;
        const QStringList einträge = z.Text(LB).split(QLatin1Char(';'));
        const QStringList schlüssel = z.Text(SS).split(QLatin1Char(';'));
        QStringList liste;
        for (qsizetype i = 0; i < einträge.size(); ++i)
            liste << einträge[i] + QLatin1Char('%') + teil(schlüssel, i);
        std::stable_sort(liste.begin(), liste.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QString text, sText, straße, nummern, sAktuell;
        auto abschließen = [&] {
            text = TrimZeichen(text + QStringLiteral("; ") + straße + QLatin1Char(' ') + nummern, QStringLiteral(" "));
            sText = TrimZeichen(sText + QStringLiteral("; ") + sAktuell, QStringLiteral(" "));
        };
        for (qsizetype p = 0; p < liste.size(); ++p) {
            const QString& item = liste[p];
            const QString iStraße = TextFeld(TextFeld(item, 1, QStringLiteral("$")), 1, QStringLiteral("%"));
            const QString iNummer = TextFeld(TextFeld(item, 2, QStringLiteral("$")), 1, QStringLiteral("%"));
            const QString iSchlüssel = TextFeld(item, 2, QStringLiteral("%"));
            if (p == 0) {
                straße = iStraße;
                sAktuell = iSchlüssel;
                if (item.contains(QLatin1Char('$')))
                    nummern = iNummer;
            } else if (iStraße == straße) {
                if (!TrimZeichen(TextFeld(item, 2, QStringLiteral("$")), QStringLiteral(" ")).isEmpty())
                    nummern = nummern + QStringLiteral(", ") + iNummer;
            } else {
                abschließen();
                straße = iStraße;
                sAktuell = iSchlüssel;
                if (item.contains(QLatin1Char('$')))
                    nummern = iNummer;
            }
        }
        abschließen();
        z.Setzen(LB, text.mid(2));
        z.Setzen(SS, sText.mid(2));
    });
    R([&] { z.Setzen(LB, TrimZeichen(z.Text(LB).replace(QLatin1Char('$'), QLatin1Char(' ')), QStringLiteral(" "))); });
    R([&] {
        const QString t = z.Text(lageOhne);
        if (t.startsWith(QLatin1Char(';')))
            z.Setzen(lageOhne, TrimZeichen(t.mid(1), QStringLiteral(" ")));
    });
}

void Reorganisation::Datenbankreorganisation()
{
    Label(QStringLiteral("Datenbank Reorganisation..."));
    Log(QStringLiteral(", Datenbank Reorganisation..."));
    Ereignisse();
    const QString pfad = db_.Pfad();
    db_.Schließen();
    Ereignisse();
    KomprimierenWennNötig(pfad);
    Ereignisse();
    db_ = Datenbank::Öffnen(pfad);
    Zusammenstellungsmodus(db_);
    ZusammenstellungFenster().Timer3 = false;
}

Reorganisation::Schlüssel Reorganisation::SchlüsselAus(const Zeile& z)
{
    // The key columns' places, found once per run.
    if (schlüsselSpalten_.empty())
        for (const char* spalte : {"flurstueckskennzeichen", "laufendeNummer_AX_Buchungsstelle",
                                   "buchungsblattnummerMitBuchstabenerweiterung_AX_Buchungsblatt", "id",
                                   "id_AX_Buchungsblatt", "id_AX_Namensnummer", "AnzZeilen_AX_Namensnummer"})
            schlüsselSpalten_.push_back(spaltenIndex_.value(Falten(QString::fromUtf8(spalte)), -1));
    auto wert = [&](int k) -> std::optional<QString> {
        const int n = schlüsselSpalten_[static_cast<size_t>(k)];
        if (n < 0 || z.IstNullNr(static_cast<size_t>(n)))
            return std::nullopt;
        return z.W(static_cast<size_t>(n)).Text();
    };
    Schlüssel k;
    k.fkz = wert(0);
    k.lfd = wert(1);
    k.blatt = wert(2);
    k.id = wert(3);
    k.idBlatt = wert(4);
    k.idNN = wert(5);
    k.anzahl = static_cast<int>(GanzzahlGerade(Val(wert(6).value_or(QString()))));
    return k;
}

void Reorganisation::Namensnummern()
{
    // Step 12, doubling the rows: a booking row with n name numbers stands n times, the
    // further ones after all booking rows, in the order of their booking rows.
    Label(QStringLiteral("XML-Reorganisation-Zeilen entsprechend AX_Namensnummer doppeln..."));
    Ereignisse();
    Balken2(2);
    const int buchungen = static_cast<int>(buchungen_.size());
    std::vector<int> quelle;   // per row of the table: its booking row
    quelle.reserve(static_cast<size_t>(buchungen));
    for (int i = 0; i < buchungen; ++i)
        quelle.push_back(i);
    {
        Balken1(0, buchungen);
        for (int i = 1; i <= buchungen; ++i) {
            if (i % 100 == 0) {
                Balken1(i);
                Label(QStringLiteral("XML-Reorganisation-Zeilen AX_Namensnummer doppeln, Zeile: ") + QString::number(i));
                Ereignisse();
            }
            for (int j = 1; j <= schlüssel_[static_cast<size_t>(i - 1)].anzahl - 1; ++j)
                quelle.push_back(i - 1);
        }
        Balken1(ZusammenstellungFenster().sevProgressBar1Max);
        Ereignisse();
    }
    std::vector<QByteArray> eigentümer(quelle.size());

    // Steps 13 and 14 fill the owner cells; the rows are written in any case.
    R([&] {
        // Step 13, one identifier per row, in the order of the parcel key, the booking
        // place's running number and the sheet number.
        Label(QStringLiteral("XML-Reorganisation AX_Namensnummer extrahieren..."));
        Ereignisse();
        const int anzahl = static_cast<int>(quelle.size());
        std::vector<std::optional<QString>> idNN(quelle.size());
        NebenläufigInBereichen(quelle.size(), [&](size_t von, size_t bis) {
            for (size_t r = von; r < bis; ++r)
                idNN[r] = schlüssel_[static_cast<size_t>(quelle[r])].idNN;
        });
        // The database's order: Null first, then text without regard to (ASCII) case; ties
        // keep the rows' order. Each booking's three keys become one text.
        std::vector<std::u16string> sortierschlüssel(schlüssel_.size());
        NebenläufigInBereichen(schlüssel_.size(), [&](size_t von, size_t bis) {
            for (size_t b = von; b < bis; ++b) {
                const Schlüssel& s = schlüssel_[b];
                for (const std::optional<QString>* f : {&s.fkz, &s.lfd, &s.blatt})
                    SortierschlüsselAnhängen(*f, sortierschlüssel[b]);
            }
        });
        std::vector<std::uint32_t> reihe(quelle.size());
        for (size_t i = 0; i < reihe.size(); ++i)
            reihe[i] = static_cast<std::uint32_t>(i);
        NebenläufigSortieren(reihe, [&](std::uint32_t x, std::uint32_t y) {
            const int c = sortierschlüssel[static_cast<size_t>(quelle[x])].compare(sortierschlüssel[static_cast<size_t>(quelle[y])]);
            return c != 0 ? c < 0 : x < y;
        });
        Balken2(2);
        Balken1(0, anzahl);
        {
            // k counts the rows of one sheet, booking place and parcel identifier in this
            // order. Whether a row starts a new run depends on its neighbour alone, so that
            // is told for ranges of rows side by side; the count itself is one pass.
            // The first row's predecessor has empty texts; a value without content equals nothing.
            auto gleich = [](const std::optional<QString>& a, const std::optional<QString>& b) {
                return a && b && *a == *b;
            };
            const std::optional<QString> leer = QString();
            std::vector<char> neu(static_cast<size_t>(anzahl));
            auto schlüsselBei = [&](size_t i) -> const Schlüssel& { return schlüssel_[static_cast<size_t>(quelle[reihe[i]])]; };
            NebenläufigInBereichen(neu.size(), [&](size_t von, size_t bis) {
                for (size_t i = von; i < bis; ++i) {
                    const Schlüssel& s = schlüsselBei(i);
                    const bool fort = i == 0 ? gleich(s.idBlatt, leer) && gleich(s.id, leer) && gleich(s.lfd, leer)
                                             : gleich(s.idBlatt, schlüsselBei(i - 1).idBlatt) &&
                                                   gleich(s.id, schlüsselBei(i - 1).id) && gleich(s.lfd, schlüsselBei(i - 1).lfd);
                    neu[i] = fort ? 0 : 1;
                }
            });
            std::vector<int> k(neu.size());
            int lauf = 0;
            for (int i = 1; i <= anzahl; ++i) {
                if (i % 100 == 0) {
                    Balken1(i);
                    Label(QStringLiteral("XML-Reorganisation AX_Namensnummer extrahieren, Zeile: ") + QString::number(i));
                    Ereignisse();
                }
                lauf = neu[static_cast<size_t>(i - 1)] ? 1 : lauf + 1;
                k[static_cast<size_t>(i - 1)] = lauf;
            }
            NebenläufigInBereichen(neu.size(), [&](size_t von, size_t bis) {
                for (size_t i = von; i < bis; ++i) {
                    std::optional<QString>& id = idNN[reihe[i]];
                    if (id && id->contains(kTrennerZeile))
                        id = TextFeld(*id, k[i], kTrennerZeile);
                }
            });
            Balken1(anzahl);
            Ereignisse();
        }

        // Step 14, name number, person and address of every row.
        Label(QStringLiteral("XML-Reorganisation AX_Anschrift zuordnen..."));
        Ereignisse();
        Balken2(3);
        Balken1(0, anzahl);
        auto fortschritt = [&](int i) {
            if (i % 100 == 0) {
                Balken1(i);
                Label(QStringLiteral("XML-Reorganisation AX_Anschrift zuordnen, Zeile: ") + QString::number(i));
                Ereignisse();
            }
        };
        auto arbeit = [&](Reorganisation& h, int, int i, ZeilenErgebnis& e) {
            h.EigentümerZeileBilden(idNN[reihe[static_cast<size_t>(i)]], h.Eigentümerzeile(), e.zellen);
        };
        auto übernehmen = [&](int, int i, ZeilenErgebnis& e) {
            fortschritt(i + 1);
            Übernehmen(e);
            eigentümer[reihe[static_cast<size_t>(i)]] = std::move(e.zellen);
        };
        auto seriell = [&](int, int i) {
            fortschritt(i + 1);
            const size_t r = reihe[static_cast<size_t>(i)];
            EigentümerZeileBilden(idNN[r], Eigentümerzeile(), eigentümer[r]);
        };
        // Every row ends with the addresses' table as the one of its error lines.
        Nebeneinander(
            anzahl, QStringLiteral("AX_Anschrift"), [](int, int, int ende) { return ende; }, arbeit, übernehmen, seriell);
        Balken1(anzahl);
        Ereignisse();
    });

    R([&] { ZeilenSchreiben(std::move(quelle), std::move(eigentümer)); });
    buchungen_.clear();
    // Hundreds of thousands of keys are freed beside the run.
    aufräumen_ = std::thread([k = std::move(schlüssel_)]() mutable { k.clear(); });
    schlüssel_.clear();
}

Zeile& Reorganisation::Eigentümerzeile()
{
    if (!eigentümerZeile_) {
        eigentümerZeile_ = std::make_unique<Zeile>();
        Zeile& z = *eigentümerZeile_;
        z.index = &spaltenIndex_;
        z.exakt = &exakt_;
        z.literale = &literale_;
        z.werte.assign(spalten_.size(), Wert());
        z.geschrieben.assign(spalten_.size(), 0);
    }
    return *eigentümerZeile_;
}

// Name number, person and address of one row, written into the row's own cells; the
// scratch row z is left empty for the next.
void Reorganisation::EigentümerZeileBilden(const std::optional<QString>& nn, Zeile& z, QByteArray& zellen)
{
    if (nn)
        R([&] { z.Setzen(QStringLiteral("id_AX_Namensnummer"), *nn); });

    std::optional<QString> idPerson, idAnschrift;
    // Name number.
    tabelle_ = QStringLiteral("AX_Namensnummer");
    if (nn) {
        R([&] {
            SatzSchreiben(z, tabelle_, kListeNamensnummer, N(tabelle_, QStringLiteral("id"), kListeNamensnummer), *nn);
        });
    } else {
        ++z_.namensnummerId;
        Protokoll(QStringLiteral(", AX_Namensnummer ohne Bezug..."));
    }
    // Named person.
    tabelle_ = kLinkBenennt;
    if (nn) {
        R([&] {
            idPerson = Suchen(kLinkBenennt, QStringLiteral("id"), *nn, QStringLiteral("AX_Person"));
            z.Setzen(QStringLiteral("id_AX_Person"), *idPerson);
        });
    } else {
        ++z_.namensnummerPerson;
        Protokoll(QStringLiteral(", AX_Namensnummer_benennt#AX_Person ohne Bezug..."));
    }
    // Person.
    tabelle_ = QStringLiteral("AX_Person");
    if (idPerson) {
        R([&] {
            static const QString liste = ListeOhneId(kListePerson);
            SatzSchreiben(z, tabelle_, liste, N(tabelle_, QStringLiteral("id"), liste), *idPerson, true);
        });
    } else {
        ++z_.person;
        Protokoll(QStringLiteral(", AX_Person ohne Bezug..."));
    }
    // The person's address; of several addresses the first one is taken.
    tabelle_ = kLinkHat;
    if (idPerson) {
        R([&] {
            // Several addresses come as several link records ("}") or as one record
            // listing them (";"); either way the joined key would find no address.
            QString a = Suchen(kLinkHat, QStringLiteral("id"), *idPerson, QStringLiteral("AX_Anschrift"));
            if (a.contains(kTrennerZeile) || a.contains(QLatin1Char(';'))) {
                Protokoll(QStringLiteral(", AX_Person_hat#AX_Anschrift, Index: ") + *idPerson +
                          QStringLiteral(" mehrere Schlüssel..."));
                a = TextFeld(TextFeld(a, 1, kTrennerZeile), 1, QStringLiteral(";"));
            }
            idAnschrift = a;
            z.Setzen(QStringLiteral("id_AX_Anschrift"), a);
        });
    } else {
        ++z_.personAnschrift;
        Protokoll(QStringLiteral(", AX_Person_hat#AX_Anschrift ohne Bezug..."));
    }
    // Address.
    tabelle_ = QStringLiteral("AX_Anschrift");
    if (idAnschrift) {
        R([&] {
            static const QString liste = ListeOhneId(kListeAnschrift);
            SatzSchreiben(z, tabelle_, liste, N(tabelle_, QStringLiteral("id"), liste), *idAnschrift);
        });
    } else {
        ++z_.anschrift;
        Protokoll(QStringLiteral(", AX_Anschrift ohne Bezug..."));
    }
    QByteArray& puffer = Zellpuffer();
    for (size_t c = 0; c < z.werte.size(); ++c)
        if (z.geschrieben[c]) {
            z.Anhängen(puffer, c);
            z.werte[c] = Wert();
            z.geschrieben[c] = 0;
            if (!z.roh.empty())
                z.roh[c].aktiv = false;
        }
    zellen.append(puffer.constData(), puffer.size());   // a copy: sharing the buffer would cost it at the next row
}

void Reorganisation::ZeilenSchreiben(std::vector<int> quelle, std::vector<QByteArray> eigentümer)
{
    // The mapping script reads the rows straight from memory.
    auto zeilen = std::make_shared<RohZeilen>();
    zeilen->buchungen = std::move(buchungen_);
    zeilen->quelle = std::move(quelle);
    zeilen->eigentümer = std::move(eigentümer);
    buchungen_.clear();
    RohtabelleAnlegen(db_, ALKISTabellenName, std::move(zeilen));
}

}  // namespace

int ReorganisationsFäden = 0;
int ReorganisationsBlock = 4096;

namespace {

// A run's lookups and caches take a while to free: a thread of its own does it while the
// compilation goes on (and is waited for before the next run and at the program's end).
struct Nachlauf
{
    std::thread faden;
    void Übergeben(std::unique_ptr<Reorganisation> r)
    {
        Warten();
        faden = std::thread([r = std::move(r)]() mutable { r.reset(); });
    }
    void Warten()
    {
        if (faden.joinable())
            faden.join();
    }
    ~Nachlauf() { Warten(); }
};
Nachlauf& NachlaufFaden()
{
    static Nachlauf n;
    return n;
}

}  // namespace

ReorganisationsZähler XMLReorganisation()
{
    NachlaufFaden().Warten();
    auto r = std::make_unique<Reorganisation>(ALKISDatenbank);
    const ReorganisationsZähler z = r->Ausführen();
    NachlaufFaden().Übergeben(std::move(r));
    return z;
}

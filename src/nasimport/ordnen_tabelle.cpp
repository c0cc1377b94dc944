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
constexpr std::uint32_t kNull = 0xFFFFFFFFu;
}  // namespace

void Utf8Schreiber::Anhängen(const QString& text, std::string& ziel)
{
    const size_t anfang = ziel.size();
    ziel.resize(anfang + static_cast<size_t>(utf8_.requiredSpace(text.size())));
    char* z = ziel.data() + anfang;
    const size_t n = static_cast<size_t>(utf8_.appendToBuffer(z, text) - z);
    ziel.resize(anfang + n);
}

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

bool NurLeerzeichen(std::string_view s)
{
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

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

size_t Teile(size_t menge)
{
    if (menge < 8192)
        return 1;
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

void Nebenläufig(size_t teile, const std::function<void(size_t)>& arbeit)
{
    std::vector<std::exception_ptr> fehler(teile);
    auto lauf = [&](size_t k) {
        try {
            arbeit(k);
        } catch (...) {
            fehler[k] = std::current_exception();
        }
    };
    std::vector<std::thread> fäden;
    for (size_t k = 1; k < teile; ++k)
        fäden.emplace_back(lauf, k);
    if (teile > 0)
        lauf(0);
    for (std::thread& f : fäden)
        f.join();
    for (const std::exception_ptr& e : fehler)
        if (e)
            std::rethrow_exception(e);
}

void Ablage::Leeren()
{
    blöcke_.clear();
    frei_ = nullptr;
    rest_ = 0;
}

void OrdnungsTabelle::Lesen(Datenbank& db, const QString& tabelle, const QStringList& schlüssel, const QStringList& werte,
                            int bedingt, int prüfung, size_t erwartet)
{
    if (bedingt >= 0 && !(prüfung >= 0 && prüfung < bedingt))
        throw std::logic_error("OrdnungsTabelle: the tested column must come before the column it decides on");
    rowids_.clear();
    sätze_.clear();
    schlüssel_.clear();
    ablage_.Leeren();
    ordnung_.clear();
    rowids_.reserve(erwartet);
    sätze_.reserve(erwartet);
    schlüssel_.reserve(erwartet);
    spalten_ = static_cast<size_t>(werte.size());
    steigend_ = true;

    // The rows are sorted here when every key is Null or UTF-8 text in a column that sorts
    // case-blind (ASCII letters folded, then bytes) or by bytes; anything else (numbers,
    // other collations) is left to the database.
    sqlite3* h = db.Handle();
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

    // The rows reach an aggregate function of our own: its arguments are read without the
    // connection's lock that every column access of a result row takes.
    schlüsselZahl_ = static_cast<int>(schlüssel.size());
    bedingt_ = bedingt;
    prüfung_ = prüfung;
    fehler_ = nullptr;
    QStringList argumente;
    argumente << QStringLiteral("rowid");
    for (const QString& s : schlüssel)
        argumente << Bezeichner(s);
    for (const QString& s : werte)
        argumente << Bezeichner(s);
    if (argumente.size() > 127)
        throw std::logic_error("OrdnungsTabelle: too many columns");
    const char* name = "katavo_zeilen_lesen";
    const int n = static_cast<int>(argumente.size());
    sqlite3_create_function_v2(h, name, n, SQLITE_UTF8, this, nullptr, &Schritt, &Ende, nullptr);
    struct Abmelden
    {
        sqlite3* h;
        int n;
        const char* name;
        ~Abmelden() { sqlite3_create_function_v2(h, name, n, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } abmelden{h, n, name};
    try {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT %1(%2) FROM %3")
                                         .arg(QLatin1String(name), argumente.join(QLatin1String(", ")), Bezeichner(tabelle)));
        a.Schritt();
    } catch (...) {
        if (fehler_)
            std::rethrow_exception(fehler_);
        throw;
    }
    if (fehler_)
        std::rethrow_exception(fehler_);

    if (eigeneSortierung_)
        Sortieren();
    else
        SortierenPerAbfrage(db, tabelle, schlüssel);
}

void OrdnungsTabelle::Schritt(sqlite3_context* k, int, sqlite3_value** arg)
{
    auto* selbst = static_cast<OrdnungsTabelle*>(sqlite3_user_data(k));
    if (selbst->fehler_)
        return;
    try {
        selbst->ZeileAufnehmen(arg);
    } catch (...) {
        selbst->fehler_ = std::current_exception();
        sqlite3_result_error(k, "OrdnungsTabelle", -1);
    }
}

void OrdnungsTabelle::Ende(sqlite3_context* k) { sqlite3_result_null(k); }

void OrdnungsTabelle::ZeileAufnehmen(sqlite3_value** arg)
{
    const std::int64_t rowid = sqlite3_value_int64(arg[0]);
    if (!rowids_.empty() && rowid <= rowids_.back())
        steigend_ = false;
    rowids_.push_back(rowid);
    const int nk = schlüsselZahl_;

    // The sort key: per column 0x00 for Null, or 0x01, the (folded) bytes and 0x00. The
    // parts cannot be prefixes of one another, so comparing the keys bytewise compares
    // column by column, Null first and a shorter text before its continuations.
    if (eigeneSortierung_) {
        std::array<std::string_view, 127> teil;
        std::array<bool, 127> null;
        size_t länge = 0;
        for (int c = 0; c < nk && eigeneSortierung_; ++c) {
            sqlite3_value* v = arg[1 + c];
            const int typ = sqlite3_value_type(v);
            null[static_cast<size_t>(c)] = typ == SQLITE_NULL;
            if (typ == SQLITE_NULL) {
                länge += 1;
            } else if (typ != SQLITE_TEXT) {
                eigeneSortierung_ = false;
            } else {
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const size_t n = static_cast<size_t>(sqlite3_value_bytes(v));
                if (n > 0 && std::memchr(p, 0, n))
                    eigeneSortierung_ = false;   // the database stops comparing at a zero byte
                teil[static_cast<size_t>(c)] = std::string_view(p, n);
                länge += n + 2;
            }
        }
        if (eigeneSortierung_) {
            char* k = ablage_.Platz(länge);
            schlüssel_.emplace_back(k, länge);
            for (size_t c = 0; c < static_cast<size_t>(nk); ++c) {
                if (null[c]) {
                    *k++ = '\0';
                    continue;
                }
                const char* p = teil[c].data();
                const size_t n = teil[c].size();
                *k++ = '\1';
                if (faltend_[c]) {
                    for (size_t j = 0; j < n; ++j)
                        k[j] = (p[j] >= 'A' && p[j] <= 'Z') ? static_cast<char>(p[j] + 32) : p[j];
                } else if (n > 0) {
                    std::memcpy(k, p, n);
                }
                k += n;
                *k++ = '\0';
            }
        } else {
            schlüssel_ = {};
        }
    }

    // The values: a text of other than ASCII bytes, a number or a blob is first turned
    // into the text the program reads (a byte sequence that is not UTF-8 reads as it does
    // through QString); then the row is stored in one go.
    struct Stück
    {
        const char* p;      // the bytes, or nullptr when they lie in umgewandelt_ from `ab`
        size_t ab;
        size_t n;
        bool null;
    };
    std::array<Stück, 127> stücke;
    umgewandelt_.clear();
    auto text = [&](const Stück& s) {
        return s.null ? std::string_view() : s.p ? std::string_view(s.p, s.n) : std::string_view(umgewandelt_.data() + s.ab, s.n);
    };
    size_t länge = 0;
    for (int w = 0; w < static_cast<int>(spalten_); ++w) {
        sqlite3_value* v = arg[1 + nk + w];
        Stück& s = stücke[static_cast<size_t>(w)];
        s = {nullptr, 0, 0, true};
        if (w == bedingt_ && !NurLeerzeichen(text(stücke[static_cast<size_t>(prüfung_)]))) {
            länge += 4;
            continue;
        }
        const int typ = sqlite3_value_type(v);   // asked once: a conversion would change it
        const size_t vorher = umgewandelt_.size();
        switch (typ) {
        case SQLITE_NULL:
            länge += 4;
            continue;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            if (NurAscii(std::string_view(p, static_cast<size_t>(n)))) {
                s = {p, 0, static_cast<size_t>(n), false};
                länge += 4 + s.n;
                continue;
            }
            utf8_.Anhängen(QString::fromUtf8(p, n), umgewandelt_);
            break;
        }
        case SQLITE_INTEGER: {
            char puffer[24];
            const auto r = std::to_chars(puffer, puffer + sizeof puffer, static_cast<long long>(sqlite3_value_int64(v)));
            umgewandelt_.append(puffer, r.ptr);
            break;
        }
        case SQLITE_FLOAT:
            utf8_.Anhängen(ZahlText(sqlite3_value_double(v)), umgewandelt_);
            break;
        default: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            utf8_.Anhängen(QString::fromLatin1(p, sqlite3_value_bytes(v)), umgewandelt_);
            break;
        }
        }
        s = {nullptr, vorher, umgewandelt_.size() - vorher, false};
        länge += 4 + s.n;
    }
    for (size_t w = 0; w < spalten_; ++w)
        if (stücke[w].n >= kNull)
            throw std::length_error("OrdnungsTabelle: value too long");
    char* z = ablage_.Platz(länge);
    sätze_.push_back(z);
    for (size_t w = 0; w < spalten_; ++w) {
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
        const int c = schlüssel_[x.zeile].compare(schlüssel_[y.zeile]);
        return c != 0 ? c < 0 : rowids_[x.zeile] < rowids_[y.zeile];
    };
    // Parts sorted side by side, then merged pairwise.
    std::vector<Eintrag> e(n), hilf(n);
    const size_t teile = Teile(n);
    std::vector<size_t> grenze(teile + 1);
    for (size_t k = 0; k <= teile; ++k)
        grenze[k] = n * k / teile;
    Nebenläufig(teile, [&](size_t k) {
        for (size_t z = grenze[k]; z < grenze[k + 1]; ++z)
            e[z] = {wort(schlüssel_[z], gemeinsam), wort(schlüssel_[z], gemeinsam + 8), static_cast<std::uint32_t>(z)};
        std::sort(e.begin() + static_cast<std::ptrdiff_t>(grenze[k]), e.begin() + static_cast<std::ptrdiff_t>(grenze[k + 1]),
                  kleiner);
    });
    for (size_t breite = 1; breite < teile; breite *= 2) {
        std::vector<std::pair<size_t, size_t>> paare;   // first parts of the pairs to merge
        for (size_t k = 0; k < teile; k += 2 * breite)
            paare.emplace_back(k, std::min(k + 2 * breite, teile));
        Nebenläufig(paare.size(), [&](size_t p) {
            const size_t von = grenze[paare[p].first], bis = grenze[paare[p].second];
            const size_t mitte = grenze[std::min(paare[p].first + breite, teile)];
            std::merge(e.begin() + static_cast<std::ptrdiff_t>(von), e.begin() + static_cast<std::ptrdiff_t>(mitte),
                       e.begin() + static_cast<std::ptrdiff_t>(mitte), e.begin() + static_cast<std::ptrdiff_t>(bis),
                       hilf.begin() + static_cast<std::ptrdiff_t>(von), kleiner);
        });
        e.swap(hilf);
    }
    ordnung_.resize(n);
    for (size_t z = 0; z < n; ++z)
        ordnung_[z] = e[z].zeile;
}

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
    if (!steigend_)
        std::sort(position.begin(), position.end());
    ordnung_.clear();
    ordnung_.reserve(rowids_.size());
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                                     .arg(Bezeichner(tabelle), folge.join(QLatin1String(", "))));
    while (a.Schritt()) {
        const std::int64_t r = a.Ganzzahl(0);
        auto it = std::lower_bound(position.begin(), position.end(), std::make_pair(r, std::uint32_t{0}));
        if (it == position.end() || it->first != r)
            throw std::logic_error("OrdnungsTabelle: row not read");
        ordnung_.push_back(it->second);
    }
    if (ordnung_.size() != rowids_.size())
        throw std::logic_error("OrdnungsTabelle: rows changed while reading");
}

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

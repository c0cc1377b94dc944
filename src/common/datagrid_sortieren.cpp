// The grid's sort and search: byte-wise comparisons of the stored UTF-8 cells (ASCII letters
// folded to capitals for texts, numbers by value), split across threads for large grids, and
// the search by pattern or by equal text.
#include "common/datagrid.h"

#include "common/datagrid_intern.h"
#include "common/zahl.h"

#include <QApplication>
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

// ---- comparisons --------------------------------------------------------------------------
static inline unsigned char Gross(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Byte order with ASCII letters folded to capitals.
static int TextVergleich(std::string_view a, std::string_view b)
{
    // Where the common part is equal, the shorter text comes first: "ab" before "ABC".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes put UTF-8 letters such as "ä" (lead byte 0xC3) after the ASCII letters;
        // as signed chars they would be negative and come before them, in conflict with Präfix.
        const unsigned char x = Gross(static_cast<unsigned char>(a[i]));
        const unsigned char y = Gross(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Eight folded bytes from `ab` on, big-endian, so that integer order is text order.
static std::uint64_t Präfix(std::string_view t, std::size_t ab = 0)
{
    // Missing bytes count as 0: "ab" gives 0x4142000000000000. A text that really ends in zero
    // bytes gets the same value, so equal prefixes need a look at the lengths as well.
    std::uint64_t p = 0;
    for (std::size_t i = ab; i < ab + 8; ++i)
        p = (p << 8) | (i < t.size() ? Gross(static_cast<unsigned char>(t[i])) : 0u);
    return p;
}

// Value of a numeric cell: the leading number; a text without one is 0.
static double ZahlWert(std::string_view t)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here.
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    if (i < t.size() && t[i] == '+')
        ++i;
    double w = 0;
    auto r = std::from_chars(t.data() + i, t.data() + t.size(), w, std::chars_format::general);
    // Reached when no number starts at i or when it does not fit a double; Val then gets the whole
    // cell, including what was skipped above.
    if (r.ec != std::errc())
        return Val(QString::fromUtf8(t.data(), qsizetype(t.size())));
    return w;
}

bool MusterPasst(const QString& text, const QString& muster, bool exakt)
{
    // Works on UTF-16 units, so a "?" stands for one unit and a character outside the basic plane
    // needs two. Unlike Gross, case folding here also covers umlauts.
    auto gleich = [exakt](QChar a, QChar b) {
        return exakt ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    // Iterative match with backtracking to the last "*".
    qsizetype t = 0, m = 0, stern = -1, merk = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so a star in the pattern is a wildcard even where
        // the text has a star too. It first stands for nothing; merk holds the text position up to
        // which it reaches.
        if (m < muster.size() && muster[m] == u'*') {
            stern = m++;
            merk = t;
        } else if (m < muster.size() &&
                   (muster[m] == u'?' || gleich(muster[m], text[t]))) {
            ++m;
            ++t;
        } else if (stern >= 0) {
            // Let the last star swallow one more character and retry from there. With "abcb" and
            // "*b", the "b" at index 1 matches first, "c" then fails, and the retries reach the
            // final "b" at index 3.
            m = stern + 1;
            t = ++merk;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the text match nothing, so "ab**" fits "ab".
    while (m < muster.size() && muster[m] == u'*')
        ++m;
    return m == muster.size();
}


// ---- sort ---------------------------------------------------------------------------------

void DataGrid::Sortieren(const QString& liste, int ordnung)
{
    std::vector<int> nummern;
    for (const QString& teil : liste.split(u',')) {
        const QString t = teil.trimmed();
        if (t.isEmpty())
            continue;
        int n = SpaltenNummer(t);
        // A name wins over a number: "3" means the third column unless SpaltenNummer finds a
        // column for it. Parts that are neither are dropped, and the order of the rest is the
        // order of the sort keys.
        if (n == 0) {
            bool ok = false;
            const int z = t.toInt(&ok);
            if (ok && Spalte(z))
                n = z;
        }
        if (n > 0)
            nummern.push_back(n);
    }
    Sortieren(nummern, ordnung);
}

namespace {
struct TextSchlüssel
{
    std::uint64_t präfix;
    std::uint64_t präfix2;
    // Not owned: points into the row store or at a literal, so the store must not change while
    // keys are being compared.
    const char* p;
    std::uint32_t länge;
    // The row before the sort; it breaks ties and afterwards yields the new order.
    std::uint32_t zeile;
};
struct Schlüsselspalte
{
    // Chooses the filled vectors: wert and leer when true, text otherwise.
    bool zahl = false;
    std::vector<TextSchlüssel> text;  // by row
    std::vector<double> wert;          // by row
    std::vector<uint8_t> leer;         // by row
};

// Sorts by a strict total order in parallel chunks that are merged afterwards. Only plain
// computation runs in the helper threads, and all are joined before this returns.
template <class It, class Vgl>
void ParallelSortieren(It anfang, It ende, Vgl vgl)
{
    // The order must have no ties, because std::sort is not stable: only then is the result
    // independent of the number of threads. The comparison runs in several threads at once and may
    // only read shared data.
    const std::size_t n = std::size_t(ende - anfang);
    // hardware_concurrency may answer 0 when the number is unknown.
    unsigned kerne = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    if (n < 200000 || kerne < 2) {
        std::sort(anfang, ende, vgl);
        return;
    }
    // The largest power of two within the cores, so that the merge rounds pair up evenly: 6 cores
    // give 4 parts.
    unsigned teile = 1;
    while (teile * 2 <= kerne)
        teile *= 2;
    std::vector<std::size_t> grenze(teile + 1);
    // Multiplying before dividing makes the last bound exactly n: 200001 rows in 4 parts give 0,
    // 50000, 100000, 150000, 200001.
    for (unsigned i = 0; i <= teile; ++i)
        grenze[i] = n * i / teile;
    {
        std::vector<std::thread> fäden;
        for (unsigned i = 0; i < teile; ++i)
            fäden.emplace_back([&, i] { std::sort(anfang + grenze[i], anfang + grenze[i + 1], vgl); });
        // The merges read neighbouring parts, so every part must be sorted first; destroying a
        // thread that is not joined would also end the program.
        for (auto& f : fäden)
            f.join();
    }
    // With 4 parts, the first round merges 0 with 1 and 2 with 3, the second merges the two
    // halves.
    for (unsigned breite = 1; breite < teile; breite *= 2) {
        std::vector<std::thread> fäden;
        for (unsigned i = 0; i + breite < teile; i += 2 * breite) {
            const std::size_t a = grenze[i], m = grenze[i + breite], e = grenze[std::min(i + 2 * breite, teile)];
            fäden.emplace_back([=] { std::inplace_merge(anfang + a, anfang + m, anfang + e, vgl); });
        }
        for (auto& f : fäden)
            f.join();
    }
}

inline int Vergleiche(const TextSchlüssel& a, const TextSchlüssel& b)
{
    // The result does not depend on the sort direction, so a caller that negates it for a
    // descending sort must leave out pairs with an empty cell.
    if ((a.länge == 0) != (b.länge == 0))
        return a.länge == 0 ? 1 : -1;  // empty cells last
    if (a.präfix != b.präfix)
        return a.präfix < b.präfix ? -1 : 1;
    if (a.präfix2 != b.präfix2)
        return a.präfix2 < b.präfix2 ? -1 : 1;
    // Both texts lie wholly within the two prefixes; a difference in length can now only come from
    // zero bytes at the end.
    if (a.länge <= 16 && b.länge <= 16)
        return a.länge == b.länge ? 0 : (a.länge < b.länge ? -1 : 1);
    return TextVergleich(std::string_view(a.p, a.länge), std::string_view(b.p, b.länge));
}
}  // namespace

void DataGrid::Sortieren(const std::vector<int>& nummern, int ordnung)
{
    std::vector<int> gültig;
    for (int n : nummern)
        if (Spalte(n))
            gültig.push_back(n);
    const std::size_t zeilen = sp->zeilen.Anzahl();
    if (gültig.empty() || zeilen < 2)
        return;
    // 2 sorts descending, any other value ascending.
    const bool ab = ordnung == 2;
    // reihe[new place] = former row, the direction Umordnen expects.
    std::vector<std::uint32_t> reihe(zeilen);

    auto textSchlüssel = [&](int n) {
        std::vector<TextSchlüssel> t(zeilen);
        const DataGridSpalte& s = spalten[std::size_t(n - 1)];
        for (std::size_t z = 0; z < zeilen; ++z) {
            std::string_view v;
            // Ticks lie outside the row store and sort as words, so ascending puts "False" before
            // "True".
            if (s.art == SpaltenArt::Häkchen)
                v = sp->häkchen[std::size_t(s.slot)][z] ? std::string_view("True") : std::string_view("False");
            else
                v = sp->zeilen.Zelle(z, s.slot);
            t[z] = {Präfix(v), Präfix(v, 8), v.data(), std::uint32_t(v.size()), std::uint32_t(z)};
        }
        return t;
    };

    const DataGridSpalte& erste = spalten[std::size_t(gültig[0] - 1)];
    if (gültig.size() == 1 && erste.wertArt != 1) {
        // One text key: sort the keys themselves, which keeps the comparisons in cache; the
        // row number breaks ties, so the order is stable.
        std::vector<TextSchlüssel> t = textSchlüssel(gültig[0]);
        ParallelSortieren(t.begin(), t.end(), [ab](const TextSchlüssel& a, const TextSchlüssel& b) {
            int c = Vergleiche(a, b);
            // Negated only when both cells hold text, which keeps empty cells last in a descending
            // sort too.
            if (ab && a.länge && b.länge)
                c = -c;
            return c != 0 ? c < 0 : a.zeile < b.zeile;
        });
        for (std::size_t z = 0; z < zeilen; ++z)
            reihe[z] = t[z].zeile;
    } else {
        std::vector<Schlüsselspalte> schlüssel(gültig.size());
        for (std::size_t k = 0; k < gültig.size(); ++k) {
            const DataGridSpalte& s = spalten[std::size_t(gültig[k] - 1)];
            Schlüsselspalte& ks = schlüssel[k];
            // A tick column has no text in the store to read a number from, so it gets text keys
            // even with wertArt 1.
            ks.zahl = s.wertArt == 1 && s.art == SpaltenArt::Text;
            if (ks.zahl) {
                ks.wert.resize(zeilen);
                ks.leer.resize(zeilen);
                for (std::size_t z = 0; z < zeilen; ++z) {
                    const std::string_view v = sp->zeilen.Zelle(z, s.slot);
                    // A numeric cell of spaces alone counts as empty and sorts last, not as 0.
                    ks.leer[z] = v.find_first_not_of(' ') == std::string_view::npos;
                    ks.wert[z] = ks.leer[z] ? 0.0 : ZahlWert(v);
                }
            } else {
                ks.text = textSchlüssel(gültig[k]);
            }
        }
        for (std::size_t z = 0; z < zeilen; ++z)
            reihe[z] = std::uint32_t(z);
        ParallelSortieren(reihe.begin(), reihe.end(), [&](std::uint32_t a, std::uint32_t b) {
            // The first column that differs decides; later ones are looked at only on a tie.
            for (const Schlüsselspalte& ks : schlüssel) {
                int c;
                bool leer;
                if (ks.zahl) {
                    const bool la = ks.leer[a], lb = ks.leer[b];
                    if (la != lb)
                        return lb;  // empty last
                    leer = la;
                    c = la ? 0 : (ks.wert[a] < ks.wert[b] ? -1 : (ks.wert[a] > ks.wert[b] ? 1 : 0));
                } else {
                    const TextSchlüssel& x = ks.text[a];
                    const TextSchlüssel& y = ks.text[b];
                    if ((x.länge == 0) != (y.länge == 0))
                        return y.länge == 0;
                    leer = x.länge == 0;
                    c = Vergleiche(x, y);
                }
                if (c != 0 && !leer)
                    return ab ? c > 0 : c < 0;
            }
            return a < b;  // ties keep their order
        });
    }

    // Ticks and selection are kept beside the store and must follow the same order, or they would
    // end up on other rows. With reihe = {2, 0, 1}, the new first row takes the values of the
    // former third.
    sp->zeilen.Umordnen(reihe);
    for (auto& h : sp->häkchen) {
        // A vector of another length has no entry per row; indexing it by reihe could read past
        // its end.
        if (h.size() != zeilen)
            continue;
        std::vector<uint8_t> neu(zeilen);
        for (std::size_t z = 0; z < zeilen; ++z)
            neu[z] = h[reihe[z]];
        h.swap(neu);
    }
    std::vector<uint8_t> neu(zeilen);
    for (std::size_t z = 0; z < zeilen; ++z)
        neu[z] = auswahl[reihe[z]];
    auswahl.swap(neu);
    // Announced last, when rows, ticks and selection agree again.
    Geändert(Änderung::Zeilen);
}

// ---- find ---------------------------------------------------------------------------------

int DataGrid::Suchen(const QString& muster, int spalte, int startZeile, bool exakt) const
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s)
        return 0;
    // Rows count from 1 here, and the answer 0 means not found; the store counts from 0.
    const int zeilen = ZeilenAnzahl();
    startZeile = std::max(1, startZeile);
    // The common pattern "term*" with a plain ASCII term is compared on the stored bytes.
    const qsizetype stern = muster.indexOf(u'*');
    // stern is the first star, so a match with the last position means there is no other.
    const bool präfixMuster = stern == muster.size() - 1 && !muster.contains(u'?');
    bool ascii = true;
    for (QChar c : muster)
        ascii = ascii && c.unicode() < 128;
    if (präfixMuster && ascii && s->art == SpaltenArt::Text) {
        // For ASCII the Latin-1 bytes equal the UTF-8 bytes in the store, so no cell needs
        // converting.
        const QByteArray p = muster.left(stern).toLatin1();
        const std::size_t l = std::size_t(p.size());
        for (int z = startZeile; z <= zeilen; ++z) {
            const std::string_view v = sp->zeilen.Zelle(std::size_t(z - 1), s->slot);
            if (v.size() < l)
                continue;
            bool gleich = true;
            for (std::size_t i = 0; i < l && gleich; ++i)
                gleich = exakt ? v[i] == p[qsizetype(i)]
                               : Gross(static_cast<unsigned char>(v[i])) ==
                                     Gross(static_cast<unsigned char>(p[qsizetype(i)]));
            if (gleich)
                return z;
        }
        return 0;
    }
    // Other patterns and tick columns go through the cell's text. So do non-ASCII terms: "Ä*"
    // finds "ärger" only here, since Gross leaves umlauts alone.
    for (int z = startZeile; z <= zeilen; ++z)
        if (MusterPasst(Zelle(z, spalte), muster, exakt))
            return z;
    return 0;
}

void DataGrid::keyboardSearch(const QString& suche)
{
    if (suchspalte < 1 || suchspalte > SpaltenAnzahl()) {
        QTableView::keyboardSearch(suche);
        return;
    }
    // Also keeps the modulo below from dividing by zero.
    if (suche.isEmpty() || ZeilenAnzahl() == 0)
        return;
    // Letters typed within the keyboard interval make one search text; a new text starts
    // after the current row, a growing one at it.
    const qint64 jetzt = QDateTime::currentMSecsSinceEpoch();
    const bool weiter = !suchPuffer.isEmpty() && jetzt - suchZeit <= QApplication::keyboardInputInterval();
    suchPuffer = weiter ? suchPuffer + suche : suche;
    suchZeit = jetzt;
    const int aktuell = std::max(1, AktuelleZeile());
    // Wraps at the end: with 5 rows, a new search from row 5 starts at row 1, from row 2 at row 3.
    // A growing text may stay on the current row if that still fits.
    const int start = weiter ? aktuell : aktuell % ZeilenAnzahl() + 1;
    const QString muster = suchPuffer + QLatin1Char('*');
    int gefunden = Suchen(muster, suchspalte, start);
    // Second pass from the top, so rows before the start are found as well; if it fails too, the
    // current row stays.
    if (gefunden == 0 && start > 1)
        gefunden = Suchen(muster, suchspalte, 1);
    if (gefunden > 0)
        SetzeAktuelleZeile(gefunden);
}

int DataGrid::SuchenGleich(const QString& text, int spalte, int startZeile) const
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s)
        return 0;
    // b must outlive the view t, which points into it.
    const QByteArray b = text.toUtf8();
    const std::string_view t(b.constData(), std::size_t(b.size()));
    for (int z = std::max(1, startZeile); z <= ZeilenAnzahl(); ++z) {
        // Exact and case-sensitive, without wildcards. An empty text finds empty cells, also those
        // at the end of a record that are not stored, as the store answers an empty view for them.
        if (s->art == SpaltenArt::Häkchen ? Zelle(z, spalte) == text
                                          : sp->zeilen.Zelle(std::size_t(z - 1), s->slot) == t)
            return z;
    }
    return 0;
}


#pragma once
// Work counted where it is done. A reader whose cost a test bounds makes its searches,
// copies and moves through these functions, and each adds to the call's count what it went
// over or moved: a search the characters it looked at, a copy or an append the characters
// it wrote, a removal the characters it moved up, an append that outgrew its room the text
// it moved to the larger one. So the quick and the slow way to the same result give
// different counts, whichever of these steps the slow way repeats. What is done with the
// library's own calls is not counted: the cost tests also time their input done whole
// against the same input done as sixteen sixteenths (tests/support/wachstum.h), which sees
// a slow way however it is written.
//
// For byte texts (std::string_view, std::string) and QString texts (QStringView, QString)
// alike; a count is in their units (bytes, UTF-16 units). Positions are those of the text
// kind: std::string_view::npos or -1 where nothing is found.
#include <QString>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace gezählt {

// The work of one call, added to a total of the process (which any thread may read) when
// the call ends.
class Arbeit
{
public:
    explicit Arbeit(std::atomic<std::uint64_t>& gesamt) : gesamt_(gesamt) {}
    Arbeit(const Arbeit&) = delete;
    Arbeit& operator=(const Arbeit&) = delete;
    ~Arbeit() { gesamt_.fetch_add(n_, std::memory_order_relaxed); }
    void operator+=(std::uint64_t n) { n_ += n; }

private:
    std::atomic<std::uint64_t>& gesamt_;
    std::uint64_t n_ = 0;
};

namespace intern {

inline std::u16string_view Sicht(QStringView t) { return {t.utf16(), std::size_t(t.size())}; }
inline qsizetype QtPosition(std::size_t p) { return p == std::u16string_view::npos ? -1 : qsizetype(p); }
inline std::size_t StdPosition(qsizetype p) { return p < 0 ? std::u16string_view::npos : std::size_t(p); }

// The characters from `ab` up to the end of the first occurrence, or to the text's end.
template <class C>
std::size_t Finden(std::basic_string_view<C> t, std::basic_string_view<C> muster, std::size_t ab, Arbeit& a)
{
    ab = std::min(ab, t.size());
    const std::size_t p = t.find(muster, ab);
    a += (p == t.npos ? t.size() : p + muster.size()) - ab;
    return p;
}

// The characters from `bis` back to the start of the last occurrence that lies wholly in
// [von, bis), or back to `von`.
template <class C>
std::size_t ZuletztVor(std::basic_string_view<C> t, std::basic_string_view<C> muster, std::size_t von,
                       std::size_t bis, Arbeit& a)
{
    bis = std::min(bis, t.size());
    von = std::min(von, bis);
    const std::size_t p = t.substr(von, bis - von).rfind(muster);
    a += p == t.npos ? bis - von : bis - von - p;
    return p == t.npos ? p : von + p;
}

// The characters looked at until one is not `zeichen` (that one included).
template <class C>
std::size_t Überspringen(std::basic_string_view<C> t, C zeichen, std::size_t ab, Arbeit& a)
{
    std::size_t i = std::min(ab, t.size());
    while (i < t.size() && t[i] == zeichen)
        ++i;
    a += i - std::min(ab, t.size()) + (i < t.size() ? 1 : 0);
    return i;
}

template <class C>
std::size_t ÜberspringenZurück(std::basic_string_view<C> t, C zeichen, std::size_t von, std::size_t bis, Arbeit& a)
{
    bis = std::min(bis, t.size());
    std::size_t e = bis;
    while (e > von && t[e - 1] == zeichen)
        --e;
    a += bis - e + (e > von ? 1 : 0);
    return e;
}

template <class Text>
auto Anfang(const Text& t)
{
    return std::as_const(t).data();
}

}  // namespace intern

// The first occurrence of `muster` at or after `ab`.
inline std::size_t Finden(std::string_view t, std::string_view muster, std::size_t ab, Arbeit& a)
{
    return intern::Finden(t, muster, ab, a);
}
inline qsizetype Finden(QStringView t, QStringView muster, qsizetype ab, Arbeit& a)
{
    return intern::QtPosition(intern::Finden(intern::Sicht(t), intern::Sicht(muster), std::size_t(std::max<qsizetype>(ab, 0)), a));
}

// The last occurrence of `muster` that lies wholly in [von, bis), looked for from `bis` back.
inline std::size_t ZuletztVor(std::string_view t, std::string_view muster, std::size_t von, std::size_t bis, Arbeit& a)
{
    return intern::ZuletztVor(t, muster, von, bis, a);
}
inline qsizetype ZuletztVor(QStringView t, QStringView muster, qsizetype von, qsizetype bis, Arbeit& a)
{
    return intern::QtPosition(intern::ZuletztVor(intern::Sicht(t), intern::Sicht(muster),
                                                 std::size_t(std::max<qsizetype>(von, 0)),
                                                 std::size_t(std::max<qsizetype>(bis, 0)), a));
}

// The first position at or after `ab` that does not hold `zeichen` (the text's size when
// all do).
inline std::size_t Überspringen(std::string_view t, char zeichen, std::size_t ab, Arbeit& a)
{
    return intern::Überspringen(t, zeichen, ab, a);
}
inline qsizetype Überspringen(QStringView t, QChar zeichen, qsizetype ab, Arbeit& a)
{
    return qsizetype(intern::Überspringen(intern::Sicht(t), zeichen.unicode(), std::size_t(std::max<qsizetype>(ab, 0)), a));
}

// The end that is left of [von, bis) when the `zeichen` at its end are taken off.
inline std::size_t ÜberspringenZurück(std::string_view t, char zeichen, std::size_t von, std::size_t bis, Arbeit& a)
{
    return intern::ÜberspringenZurück(t, zeichen, von, bis, a);
}
inline qsizetype ÜberspringenZurück(QStringView t, QChar zeichen, qsizetype von, qsizetype bis, Arbeit& a)
{
    return qsizetype(intern::ÜberspringenZurück(intern::Sicht(t), zeichen.unicode(), std::size_t(std::max<qsizetype>(von, 0)),
                                                std::size_t(std::max<qsizetype>(bis, 0)), a));
}

// A copy of `n` characters from `pos` (up to the end).
inline std::string Teil(std::string_view t, std::size_t pos, std::size_t n, Arbeit& a)
{
    std::string s(t.substr(std::min(pos, t.size()), n));
    a += s.size();
    return s;
}
inline QString Teil(QStringView t, qsizetype pos, qsizetype n, Arbeit& a)
{
    QString s = t.mid(pos, n).toString();
    a += std::uint64_t(s.size());
    return s;
}

// `teil` appended: its characters written, and the text before them when the text had to
// move for them (to a larger buffer, or out of one it shared).
inline void Anhängen(std::string& ziel, std::string_view teil, Arbeit& a)
{
    const auto* vorher = intern::Anfang(ziel);
    const std::size_t alt = ziel.size();
    ziel += teil;
    a += teil.size() + (intern::Anfang(ziel) != vorher ? alt : 0);
}
inline void Anhängen(QString& ziel, QStringView teil, Arbeit& a)
{
    const auto* vorher = intern::Anfang(ziel);
    const qsizetype alt = ziel.size();
    ziel += teil;
    a += std::uint64_t(teil.size() + (intern::Anfang(ziel) != vorher ? alt : 0));
}

// `n` characters at `pos` removed: what stands behind them moves up.
template <class Text>
void Löschen(Text& t, qsizetype pos, qsizetype n, Arbeit& a)
{
    const qsizetype größe = qsizetype(t.size());
    pos = std::clamp<qsizetype>(pos, 0, größe);
    n = std::clamp<qsizetype>(n, 0, größe - pos);
    auto* d = t.data();
    std::copy(d + pos + n, d + größe, d + pos);
    t.resize(decltype(t.size())(größe - n));
    a += std::uint64_t(größe - pos - n);
}

// Every `zeichen` removed in one pass: each character looked at, each one behind a removed
// one moved up.
template <class Text, class Zeichen>
void AlleEntfernen(Text& t, Zeichen zeichen, Arbeit& a)
{
    auto* d = t.data();
    const qsizetype größe = qsizetype(t.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < größe; ++i) {
        if (d[i] == zeichen)
            continue;
        if (k != i) {
            d[k] = d[i];
            a += 1;
        }
        ++k;
    }
    t.resize(decltype(t.size())(k));
    a += std::uint64_t(größe);
}

// A text that grows by appends, wherever they are made, looked at between them: when its
// buffer is no longer the one seen last, its characters were copied to the new one.
class Umzugswache
{
public:
    void Sehen(const QString& t, Arbeit& a)
    {
        const void* p = t.constData();
        if (zuletzt_ && p != zuletzt_)
            a += std::uint64_t(t.size());
        zuletzt_ = p;
    }

private:
    const void* zuletzt_ = nullptr;
};

}  // namespace gezählt

#include "map/zeichnen/ringtext.h"

#include "common/text.h"
#include "common/zahl.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::vector<QStringList> RingeTeilen(const QString& ringtext)
{
    std::vector<QStringList> ringe;
    if (ringtext.trimmed().isEmpty())
        return ringe;
    const QChar trenner = ringtext.contains(QLatin1Char('|')) ? QLatin1Char('|') : QLatin1Char(';');
    for (const QString& ring : ringtext.split(trenner)) {
        QStringList token = ring.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!token.isEmpty())
            ringe.push_back(std::move(token));
    }
    return ringe;
}

bool IstSegmentliste(const QStringList& token)
{
    return token.size() > 5 && token[2] == token[4] && token[3] == token[5];
}

bool KoordinateLesbar(const QString& token)
{
    double w = 0;
    return ZahlLesen(KommaZuPunkt(token), &w);
}

BildRing RingInBild(const QStringList& token, const PunktUmrechnung& punkt)
{
    BildRing r;
    r.segmente = IstSegmentliste(token);
    const qsizetype n = token.size();
    auto lesen = [&](qsizetype k) -> std::optional<QPointF> {
        if (k + 1 >= n)
            return std::nullopt;
        return punkt(token[k], token[k + 1]);
    };
    if (!r.segmente) {
        for (qsizetype k = 0; k + 1 < n; k += 2)
            if (auto p = lesen(k))
                r.ecken.push_back(*p);
        return r;
    }
    for (qsizetype k = 0; k + 1 < n; k += 4) {
        const auto a = lesen(k);
        if (a)
            r.ecken.push_back(*a);
        if (const auto b = lesen(k + 2); a && b)
            r.strecken.emplace_back(*a, *b);
    }
    return r;
}

std::optional<double> KoordinateAusText(const QString& token)
{
    bool ok = false;
    const double w = token.contains(QLatin1Char(',')) ? QString(token).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                                       : token.toDouble(&ok);
    if (!ok || !std::isfinite(w))
        return std::nullopt;
    return w;
}

std::optional<double> KoordinateAusUtf8(std::string_view token)
{
    // The plain form is read by from_chars, which rounds as the text reading does; any other
    // token (a sign "+", an exponent, blanks, other characters, trailing garbage) is read
    // the general way.
    auto allgemein = [&] { return KoordinateAusText(QString::fromUtf8(token.data(), qsizetype(token.size()))); };
    char puffer[64];
    const std::size_t n = token.size();
    if (n == 0 || n >= sizeof puffer)
        return allgemein();
    for (std::size_t k = 0; k < n; ++k) {
        const char c = token[k];
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && k == 0))
            puffer[k] = c;
        else if (c == ',')
            puffer[k] = '.';
        else
            return allgemein();
    }
    double w = 0;
    const auto [ende, fehler] = std::from_chars(puffer, puffer + n, w);
    if (fehler != std::errc() || ende != puffer + n || !std::isfinite(w))
        return allgemein();
    return w;
}

void Weltbox::Dazu(const QPointF& p)
{
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
}

namespace {

bool Ascii(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text of only white space, as QString::trimmed sees it (other than ASCII blanks, only
// the decoded text can tell).
bool NurLeerraum(std::string_view t)
{
    bool ascii = true;
    for (const char c : t) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return ascii || QString::fromUtf8(t.data(), qsizetype(t.size())).trimmed().isEmpty();
}

// Tokens equal as decoded texts: bytes that are not UTF-8 may decode alike.
bool GleicherToken(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (Ascii(a) && Ascii(b))
        return false;
    return QString::fromUtf8(a.data(), qsizetype(a.size())) == QString::fromUtf8(b.data(), qsizetype(b.size()));
}

std::optional<QPointF> Weltpunkt(std::string_view e, std::string_view n)
{
    const auto r = KoordinateAusUtf8(e);
    if (!r)
        return std::nullopt;
    const auto h = KoordinateAusUtf8(n);
    if (!h)
        return std::nullopt;
    return QPointF(*r >= 1e6 ? std::fmod(*r, 1e6) : *r, *h);
}

}  // namespace

std::vector<WeltRing> WeltRingeLesen(std::string_view text, Weltbox& box)
{
    std::vector<WeltRing> ringe;
    if (NurLeerraum(text))
        return ringe;
    // The separators are ASCII: in UTF-8 they never occur inside another character, so
    // splitting the bytes gives the tokens of the decoded text.
    const char trenner = text.find('|') != std::string_view::npos ? '|' : ';';
    // The token list of the thread's earlier rings: a county's millions of tokens are split
    // without growing a list for every ring.
    thread_local std::vector<std::string_view> token;
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        std::size_t ende = text.find(trenner, anfang);
        if (ende == std::string_view::npos)
            ende = text.size();
        const std::string_view ring = text.substr(anfang, ende - anfang);
        anfang = ende + 1;
        token.clear();
        for (std::size_t k = 0; k < ring.size();) {
            const std::size_t b = ring.find(' ', k);
            const std::size_t e = b == std::string_view::npos ? ring.size() : b;
            if (e > k)
                token.push_back(ring.substr(k, e - k));
            k = e + 1;
        }
        if (token.empty())
            continue;
        const std::size_t n = token.size();
        WeltRing r;
        r.segmente = n > 5 && GleicherToken(token[2], token[4]) && GleicherToken(token[3], token[5]);
        auto lesen = [&](std::size_t k) -> std::optional<QPointF> {
            if (k + 1 >= n)
                return std::nullopt;
            return Weltpunkt(token[k], token[k + 1]);
        };
        if (!r.segmente) {
            r.ecken.reserve(n / 2);
            for (std::size_t k = 0; k + 1 < n; k += 2)
                if (auto p = lesen(k)) {
                    r.ecken.push_back(*p);
                    box.Dazu(*p);
                }
        } else {
            for (std::size_t k = 0; k + 1 < n; k += 4) {
                const auto a = lesen(k);
                if (a) {
                    r.ecken.push_back(*a);
                    box.Dazu(*a);
                }
                if (const auto b = lesen(k + 2); a && b) {
                    r.strecken.emplace_back(*a, *b);
                    box.Dazu(*b);
                }
            }
        }
        ringe.push_back(std::move(r));
    }
    return ringe;
}

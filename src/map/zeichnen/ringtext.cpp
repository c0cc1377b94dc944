/*
 * Reads coordinate tokens and ring texts into vertices in map coordinates. WeltRingeLesen runs the
 * template RingeLesen, which splits the text with NurLeerraum and TokenTeilen and asks back for
 * each pair of tokens; KoordinateAusUtf8 reads the numbers, and each vertex read widens the
 * caller's box.
 */
#include "map/zeichnen/ringtext.h"

#include "common/text.h"
#include "common/zahl.h"

#include <algorithm>
#include <charconv>
#include <cmath>

bool KoordinateLesbar(const QString& token)
{
    double w = 0;
    return ZahlLesen(KommaZuPunkt(token), &w);
}

std::optional<double> KoordinateAusText(const QString& token)
{
    bool ok = false;
    // Every comma becomes a point, so "1.234,5" turns into "1.234.5" and is refused.
    const double w = token.contains(QLatin1Char(',')) ? QString(token).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                                       : token.toDouble(&ok);
    // The text forms "inf" and "nan" convert without an error, hence the second test.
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
    // from_chars stops at the first character it cannot use: for "1.2.3" it ends after "1.2", and
    // the general reading then decides.
    if (fehler != std::errc() || ende != puffer + n || !std::isfinite(w))
        return allgemein();
    return w;
}

void Weltbox::Dazu(const QPointF& p)
{
    // The box starts inverted, so the first point sets all four sides.
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
}

namespace ringtext {

// The text of only white space, as QString::trimmed sees it (other than ASCII blanks, only
// the decoded text can tell).
bool NurLeerraum(std::string_view t)
{
    bool ascii = true;
    for (const char c : t) {
        // char may be signed; without the cast, bytes from 0x80 up could compare as negative.
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return ascii || QString::fromUtf8(t.data(), qsizetype(t.size())).trimmed().isEmpty();
}

// The tokens are views into `ring`, whose text must outlive them.
void TokenTeilen(std::string_view ring, std::vector<std::string_view>& token)
{
    token.clear();
    for (std::size_t k = 0; k < ring.size();) {
        const std::size_t b = ring.find(' ', k);
        const std::size_t e = b == std::string_view::npos ? ring.size() : b;
        // Skips the empty pieces between blanks: " 12  34" gives "12" and "34".
        if (e > k)
            token.push_back(ring.substr(k, e - k));
        k = e + 1;
    }
}

}  // namespace ringtext

std::vector<TextRing> WeltRingeLesen(std::string_view text, Weltbox& box)
{
    return RingeLesen(text, [&box](std::string_view e, std::string_view n) -> std::optional<QPointF> {
        const auto r = KoordinateAusUtf8(e);
        if (!r)
            return std::nullopt;
        const auto h = KoordinateAusUtf8(n);
        if (!h)
            return std::nullopt;
        // Drops the millions: 32456789.5 becomes 456789.5.
        const QPointF p(*r >= 1e6 ? std::fmod(*r, 1e6) : *r, *h);
        // The box is widened, not reset, so several texts can share one.
        box.Dazu(p);
        return p;
    });
}

#pragma once
// Ring texts as the parcel records carry them: rings separated by "|" when the text holds
// one, otherwise by ";"; inside a ring, easting and northing alternate, separated by
// blanks, and the ring is the line through its points in order. The compilation joins a
// ring's curves end to end, so that where one curve ends and the next begins the point
// stands twice, and it writes an arc's point chain with each inner point twice (the end of
// one piece and the start of the next); a ring written as its segments, each with its start
// and end, reads the same way. A point equal to the one before it adds nothing to the line
// and is kept once.
#include <QPointF>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

// Strict number check of a coordinate token ("," read as ".").
bool KoordinateLesbar(const QString& token);

// A coordinate token as a number: strict, "," read as "."; nothing for anything else and for
// an infinite value. KoordinateAusUtf8 reads the token's stored UTF-8 bytes and gives
// exactly what KoordinateAusText gives for the decoded token; plain decimal tokens (digits,
// one "." or ",", a leading "-") are read without building a string.
std::optional<double> KoordinateAusText(const QString& token);
std::optional<double> KoordinateAusUtf8(std::string_view token);

// One ring: its vertices in order, none equal to the one before it.
struct TextRing
{
    std::vector<QPointF> ecken;
};

// The one reading of a ring text (stored as UTF-8): its rings in order, a ring of tokens
// that holds no vertex among them; a ring's vertices from its tokens 0 and 1, 2 and 3, ...,
// each turned into a position by `punkt(easting, northing)`. A vertex `punkt` cannot read
// (nothing) is left out, as is an odd last token; a vertex at the position of the one kept
// before it is kept once. Runs of blanks and blanks at both ends make no tokens; a text of
// white space only has no ring.
namespace ringtext {
bool NurLeerraum(std::string_view text);
void TokenTeilen(std::string_view ring, std::vector<std::string_view>& token);
}  // namespace ringtext

template <class Punkt>
std::vector<TextRing> RingeLesen(std::string_view text, Punkt&& punkt)
{
    std::vector<TextRing> ringe;
    if (ringtext::NurLeerraum(text))
        return ringe;
    // The separators are ASCII: in UTF-8 they never occur inside another character, so
    // splitting the bytes gives the tokens of the decoded text.
    const char trenner = text.find('|') != std::string_view::npos ? '|' : ';';
    // The token list of the thread's earlier rings: a county's millions of tokens are split
    // without growing a list for every ring.
    thread_local std::vector<std::string_view> token;
    for (std::size_t anfang = 0; anfang <= text.size();) {
        std::size_t ende = text.find(trenner, anfang);
        if (ende == std::string_view::npos)
            ende = text.size();
        ringtext::TokenTeilen(text.substr(anfang, ende - anfang), token);
        anfang = ende + 1;
        if (token.empty())
            continue;
        TextRing r;
        r.ecken.reserve(token.size() / 2);
        for (std::size_t k = 0; k + 1 < token.size(); k += 2)
            if (const std::optional<QPointF> p = punkt(token[k], token[k + 1]))
                if (r.ecken.empty() || r.ecken.back().x() != p->x() || r.ecken.back().y() != p->y())
                    r.ecken.push_back(*p);
        ringe.push_back(std::move(r));
    }
    return ringe;
}

// The extent of the vertices read.
struct Weltbox
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Dazu(const QPointF& p);
    bool Leer() const { return minX > maxX; }
};

// A ring text's rings in map coordinates, the easting without its zone digits (its
// millions), each token read by KoordinateAusUtf8. Every vertex read widens `box`.
std::vector<TextRing> WeltRingeLesen(std::string_view text, Weltbox& box);

/*
 * Turns coordinate texts, given as bytes, into doubles, flat rings, blank-separated pieces or
 * rewritten coordinates. GGPositionswerte, GGRingeLesen and GGErsterPunkt first test whether the
 * text holds only plain coordinate characters; if so they cut it into views and read the numbers
 * through GGDezimal, otherwise the whole text goes to the slower text functions. GGRingeLesen can
 * also give up halfway, and then drops what it collected and starts again on the slow path. The
 * thread-local lists there only save allocations; no result depends on an earlier call.
 */
#include "ggzerlegen.h"

#include "ggbytes.h"
#include "ggschluessel.h"

#include "common/text.h"
#include "common/zahl.h"
#include "geometry/ringe.h"

#include <charconv>

namespace {

// Digits, signs, points, blanks and ";": the bytes of an ordinary coordinate text.
bool Einfach(std::string_view t)
{
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ' || c == ';'))
            return false;
    return true;
}

// Works on the view alone, so nothing is copied and the result points into the caller's text. A
// text made up of `zeichen` alone comes back empty.
std::string_view Ohne(std::string_view t, char zeichen)
{
    while (!t.empty() && t.front() == zeichen)
        t.remove_prefix(1);
    while (!t.empty() && t.back() == zeichen)
        t.remove_suffix(1);
    return t;
}

void RingeÜbernehmen(const KoordRinge& quelle, GGRinge& ringe)
{
    // Clearing first matters for GGRingeLesen, which may already have appended rings before it
    // falls back to this.
    ringe.Leeren();
    for (const KoordRing& r : quelle) {
        ringe.punkte.insert(ringe.punkte.end(), r.Punkte.begin(), r.Punkte.end());
        ringe.ende.push_back(std::uint32_t(ringe.punkte.size()));
    }
}

}  // namespace

// Gathers the digits in one integer and divides once by a power of ten: "-12.50" gives m = 1250
// and nach = 2, so 1250 / 100 = 12.5, then the sign. Longer numbers go to from_chars. "12.", ".5"
// and a lone sign are refused, because digits are required before the point and, if there is a
// point, after it.
bool GGDezimal(std::string_view t, double* wert)
{
    std::size_t i = 0;
    const bool minus = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        i = 1;
    std::size_t vor = 0, nach = 0;
    bool punkt = false;
    // The digits as one whole number, while it is exact in a double.
    std::uint64_t m = 0;
    bool genau = true;
    for (std::size_t k = i; k < t.size(); ++k) {
        const char c = t[k];
        if (c >= '0' && c <= '9') {
            ++(punkt ? nach : vor);
            // Tested before multiplying, so m cannot overflow. The limit is 900719925474099; from
            // there one more digit can still reach 9007199254740999, just above 2^53, which is why
            // m is compared again below.
            if (m > (std::uint64_t(1) << 53) / 10)
                genau = false;
            else
                m = m * 10 + std::uint64_t(c - '0');
        } else if (c == '.' && !punkt) {
            punkt = true;
        } else {
            return false;
        }
    }
    if (vor == 0 || (punkt && nach == 0))
        return false;
    // Both the digits and the power of ten are exact doubles, and so the quotient is the
    // decimal rounded to the nearest double, as from_chars reads it.
    static const double zehner[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Zeros after the point count in `nach` too, so the bound of 22 also keeps the index inside
    // the table.
    if (genau && m <= (std::uint64_t(1) << 53) && nach <= 22) {
        const double d = double(m) / zehner[nach];
        *wert = minus ? -d : d;
        return true;
    }
    // from_chars accepts a leading minus but no plus. Reading t[0] is fine here, since vor > 0
    // means the text is not empty.
    const char* anfang = t.data() + (t[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(anfang, t.data() + t.size(), *wert);
    // The whole text must be consumed, and a value outside the range of a double counts as a
    // failure.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

void GGPositionswerte(std::string_view text, std::vector<double>& werte)
{
    werte.clear();
    if (!Einfach(text)) {
        // The text form, as the collection reads any position.
        GGPositionsWerte(GGText(text), werte);
        return;
    }
    // Runs of separators give no empty values: "1 2;;3" yields three values, and an empty text
    // yields none.
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ';'))
            ++i;
        const std::size_t anfang = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ';')
            ++i;
        if (i == anfang)
            continue;
        const std::string_view wert = text.substr(anfang, i - anfang);
        double w = 0;
        // A piece can pass Einfach and still be no plain decimal, such as ".5" or "5-3"; GGZahl
        // then decides whether it is a number.
        werte.push_back(GGDezimal(wert, &w) ? w : GGZahl(QString::fromLatin1(wert.data(), qsizetype(wert.size()))));
    }
}

// Cuts the text at ";" and each part at blanks, then stores one entry in `ende` per part. An empty
// part becomes a ring without points: "0 0 5 0 5 5 0 0;" ends with ende = {4, 4}. Whatever the
// scan cannot settle itself restarts on the slow path.
void GGRingeLesen(std::string_view text, GGRinge& ringe)
{
    ringe.Leeren();
    auto langsam = [&] { RingeÜbernehmen(KoordStringZuRing(GGText(text), QStringLiteral(";"), QStringLiteral(" ")), ringe); };
    if (!Einfach(text)) {
        langsam();
        return;
    }
    // Blanks collapsed and trimmed; an empty text is the empty set, one point at (0, 0).
    const std::string_view s = Ohne(text, ' ');
    if (s.empty()) {
        ringe.punkte.push_back(KoordPunkt{});
        ringe.ende.push_back(1);
        return;
    }
    // The views in `werte` point into `text` and are renewed for each part; none is used after the
    // call.
    thread_local std::vector<std::string_view> werte;
    thread_local std::vector<std::size_t> paare;   // index of each kept pair's first value
    for (std::size_t anfang = 0;;) {
        std::size_t ende = s.find(';', anfang);
        if (ende == std::string_view::npos)
            ende = s.size();
        const std::string_view teil = s.substr(anfang, ende - anfang);
        werte.clear();
        if (!teil.empty()) {
            // A blank beside ";" makes an empty value, which the text form refuses.
            if (teil.front() == ' ' || teil.back() == ' ') {
                langsam();
                return;
            }
            for (std::size_t i = 0; i < teil.size();) {
                std::size_t j = teil.find(' ', i);
                if (j == std::string_view::npos)
                    j = teil.size();
                werte.push_back(teil.substr(i, j - i));
                i = j;
                while (i < teil.size() && teil[i] == ' ')
                    ++i;
            }
        }
        // An odd number of values leaves a coordinate without a partner; the text form settles
        // that case. An empty part has zero values and passes.
        if (werte.size() % 2 != 0) {
            langsam();
            return;
        }
        // Pairs; a pair equal to the one kept before it (as text) is dropped.
        paare.clear();
        // For "0 0 0 0 5 0 5 5" the kept indices are 0, 4 and 6. "5" and "5.0" differ as text, so
        // such a pair stays. The count of three below is taken after this dropping.
        for (std::size_t i = 0; i + 1 < werte.size(); i += 2)
            if (paare.empty() || werte[i] != werte[paare.back()] || werte[i + 1] != werte[paare.back() + 1])
                paare.push_back(i);
        // A ring of fewer than three pairs keeps that many points at (0, 0), unread.
        for (std::size_t i : paare) {
            KoordPunkt p;
            if (paare.size() >= 3 && (!GGDezimal(werte[i], &p.Rechtswert) || !GGDezimal(werte[i + 1], &p.Hochwert))) {
                langsam();
                return;
            }
            ringe.punkte.push_back(p);
        }
        ringe.ende.push_back(std::uint32_t(ringe.punkte.size()));
        if (ende == s.size())
            break;
        anfang = ende + 1;
    }
}

bool GGBlankTeile(std::string_view text, std::vector<std::string_view>& teile)
{
    teile.clear();
    // Bytes from 0x80 up are caught whether char is signed (then they are below 0x20) or unsigned
    // (then above 0x7E).
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    const std::string_view s = Ohne(text, ' ');
    // Runs of blanks separate like one blank. An empty or all-blank text gives one empty piece, as
    // split does, so `teile` is never empty when the result is true.
    for (std::size_t i = 0;;) {
        std::size_t j = s.find(' ', i);
        if (j == std::string_view::npos)
            j = s.size();
        teile.push_back(s.substr(i, j - i));
        if (j == s.size())
            break;
        i = j + 1;
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    return true;
}

void GGKoordinateAnhängen(std::string_view text, std::string& ziel)
{
    if (text.empty())
        return;
    double w = 0;
    // Both branches append, so text already in `ziel` stays in front.
    if (GGDezimal(text, &w)) {
        GGMillimeterAnhängen(GGMillimeter(w), ziel);
        return;
    }
    GGAnsiAnhängen(ziel, GGKoordinatenText(GGText(text)));
}

void GGErsterPunkt(std::string_view position, std::string& y, std::string& x)
{
    y.clear();
    x.clear();
    if (!Einfach(position)) {
        // TextFeld drops tabs and trims; the pieces are then read as numbers.
        const QString t = TrimZeichen(GGText(position), QStringLiteral(" "));
        GGAnsiAnhängen(y, GGKoordinatenText(TextFeld(t, 1, QStringLiteral(" "))));
        GGAnsiAnhängen(x, GGKoordinatenText(TextFeld(t, 2, QStringLiteral(" "))));
        return;
    }
    // Blanks are not collapsed here: in "1  2" the second value is the empty text between the two
    // blanks, and x stays empty. ";" does not separate either, so "1 2;3 4" has "2;3" as its
    // second value, which GGDezimal refuses and GGKoordinatenText then handles.
    const std::string_view t = Ohne(position, ' ');
    const std::size_t a = t.find(' ');
    const std::string_view erster = t.substr(0, a);
    std::string_view zweiter;
    if (a != std::string_view::npos) {
        const std::size_t b = t.find(' ', a + 1);
        zweiter = t.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    }
    GGKoordinateAnhängen(erster, y);
    GGKoordinateAnhängen(zweiter, x);
}

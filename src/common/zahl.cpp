#include "common/zahl.h"
#include "common/zahlbytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool IstLeer(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

double AusText(const std::string& s)
{
    if (s.empty())
        return 0;
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves d alone on overflow; the sign decides infinity, tiny values become 0
        bool neg = s[0] == '-';
        auto e = s.find_first_of("eE");
        bool gross = e != std::string::npos && s.compare(e + 1, 1, "-") != 0;
        return gross ? (neg ? -HUGE_VAL : HUGE_VAL) : (neg ? -0.0 : 0.0);
    }
    return d;
}

// Reads from position i (blanks skipped) the number in Val's form into `out` (for
// std::from_chars: no "+", "e" as exponent). Returns the index after the number.
int NummerSammeln(const QString& t, int i, std::string& out, bool* gefunden)
{
    const int n = t.size();
    auto weiter = [&](int k) {
        while (k < n && IstLeer(t[k]))
            ++k;
        return k;
    };
    *gefunden = false;
    i = weiter(i);
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-'))
            out += '-';
        i = weiter(i + 1);
    }
    bool ziffern = false;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        out += char(t[i].unicode());
        ziffern = true;
        i = weiter(i + 1);
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        std::string nach;
        int k = weiter(i + 1);
        while (k < n && t[k].isDigit() && t[k].unicode() < 128) {
            nach += char(t[k].unicode());
            k = weiter(k + 1);
        }
        if (!nach.empty() || ziffern) {
            if (!ziffern)
                out += '0';
            out += '.';
            out += nach.empty() ? std::string("0") : nach;
            ziffern = true;
            i = k;
        }
    }
    if (!ziffern) {
        out.clear();
        return i;
    }
    *gefunden = true;
    if (i < n) {
        QChar e = t[i].toUpper();
        if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
            int k = weiter(i + 1);
            std::string exp = "e";
            if (k < n && (t[k] == QLatin1Char('+') || t[k] == QLatin1Char('-'))) {
                if (t[k] == QLatin1Char('-'))
                    exp += '-';
                k = weiter(k + 1);
            }
            bool expZiffern = false;
            while (k < n && t[k].isDigit() && t[k].unicode() < 128) {
                exp += char(t[k].unicode());
                expZiffern = true;
                k = weiter(k + 1);
            }
            if (expZiffern) {
                out += exp;
                i = k;
            }
        }
    }
    return i;
}

double HexOktal(const QString& t, int i, int basis, int* ende)
{
    const int n = t.size();
    std::uint64_t v = 0;
    bool any = false;
    while (i < n) {
        if (IstLeer(t[i])) {
            ++i;
            continue;
        }
        int d = -1;
        ushort c = t[i].toUpper().unicode();
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (basis == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0 || d >= basis)
            break;
        v = v * basis + d;
        any = true;
        ++i;
    }
    *ende = i;
    if (!any)
        return 0;
    // As the classic reader: 16- and 32-bit patterns with the top bit set are negative.
    if (v >= 0x8000 && v <= 0xFFFF)
        return double(std::int64_t(v) - 0x10000);
    if (v >= 0x80000000ULL && v <= 0xFFFFFFFFULL)
        return double(std::int64_t(v) - 0x100000000LL);
    return double(v);
}

// Decimal digits of |wert| taken to 15 significant digits: digits "ddd..." (15 of them)
// and the decimal exponent of the first digit.
struct Dezimal
{
    bool negativ = false;
    std::string ziffern;  // 15 digits, or empty for zero
    int exponent = 0;     // value = 0.d1d2... * 10^(exponent+1) = d1.d2... * 10^exponent
};

Dezimal Zerlegen(double wert)
{
    Dezimal d;
    if (wert == 0 || !std::isfinite(wert))
        return d;
    d.negativ = wert < 0;
    // "d.dddddddddddddde[+-]xx", correctly rounded, and with "." whatever the locale.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(wert), std::chars_format::scientific, 14);
    d.ziffern += buf[0];
    d.ziffern.append(buf + 2, 14);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', std::size_t(r.ptr - buf)));
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, d.exponent);
    return d;
}

// Rounds the decimal value to `stellen` places after the point; returns the digit string
// of the whole value as integer of units 10^-stellen (no leading zeros, "" for zero).
std::string Runden(const Dezimal& d, int stellen, bool gerade)
{
    if (d.ziffern.empty())
        return {};
    // number of digits that stay: those with place value >= 10^-stellen
    int bleiben = d.exponent + 1 + stellen;
    std::string z = d.ziffern;
    if (bleiben >= int(z.size())) {
        z.append(bleiben - z.size(), '0');
        size_t p = z.find_first_not_of('0');
        return p == std::string::npos ? std::string() : z.substr(p);
    }
    if (bleiben < 0)
        return {};
    std::string kopf = z.substr(0, bleiben);
    std::string rest = z.substr(bleiben);
    bool auf = false;
    if (rest[0] > '5')
        auf = true;
    else if (rest[0] == '5') {
        bool mehr = rest.find_first_not_of('0', 1) != std::string::npos;
        if (mehr || !gerade)
            auf = true;
        else
            auf = !kopf.empty() && ((kopf.back() - '0') % 2 == 1);
    }
    if (kopf.empty())
        kopf = "0";
    if (auf) {
        int k = int(kopf.size()) - 1;
        while (k >= 0) {
            if (kopf[k] == '9') {
                kopf[k] = '0';
                --k;
            } else {
                ++kopf[k];
                break;
            }
        }
        if (k < 0)
            kopf.insert(kopf.begin(), '1');
    }
    size_t p = kopf.find_first_not_of('0');
    return p == std::string::npos ? std::string() : kopf.substr(p);
}

// The digits of ZahlFormat's rounding (ties away from zero) without the digit text, where
// the value is not near a tie (see RundenIntern); false: take the text path.
bool SchnellRunden(double wert, int stellen, std::string* ziffern, bool* negativ)
{
    static constexpr double Zehn[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (stellen < 0 || stellen > 8)
        return false;
    const double s = std::fabs(wert) * Zehn[stellen];
    if (!(s < 1e13))
        return false;
    const double unten = std::floor(s);
    const double rest = s - unten;
    if (!(std::fabs(rest - 0.5) > s * 1e-13 + 1e-6))
        return false;
    const auto k = static_cast<std::uint64_t>(rest > 0.5 ? unten + 1 : unten);
    *ziffern = k == 0 ? std::string() : std::to_string(k);
    *negativ = wert < 0 && k != 0;
    return true;
}

double RundenIntern(double wert, int stellen, bool gerade)
{
    if (!std::isfinite(wert) || wert == 0)
        return wert;
    // Away from a tie the decimal rounding below and the binary one agree: the value in units
    // of 10^-stellen, well away from ".5" by more than the error of its 15 digits, rounds to
    // the same whole number k, and k / 10^stellen (both exact) is the correctly rounded double
    // that the text path reads back. This path avoids the digit text on hot loops.
    static constexpr double Zehn[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (stellen >= 0 && stellen <= 8) {
        const double s = std::fabs(wert) * Zehn[stellen];
        if (s < 1e13) {
            const double unten = std::floor(s);
            const double rest = s - unten;
            if (std::fabs(rest - 0.5) > s * 1e-13 + 1e-6) {
                const double k = rest > 0.5 ? unten + 1 : unten;
                if (k == 0)
                    return 0;
                const double r = k / Zehn[stellen];
                return wert < 0 ? -r : r;
            }
        }
    }
    Dezimal d = Zerlegen(wert);
    std::string z = Runden(d, stellen, gerade);
    if (z.empty())
        return 0;
    std::string s = (d.negativ ? "-" : "") + z + "e" + std::to_string(-stellen);
    return AusText(s);
}

}  // namespace

double Val(const QString& text)
{
    const int n = text.size();
    int i = 0;
    while (i < n && IstLeer(text[i]))
        ++i;
    if (i + 1 < n && text[i] == QLatin1Char('&')) {
        int k = i + 1;
        while (k < n && IstLeer(text[k]))
            ++k;
        if (k < n) {
            QChar c = text[k].toUpper();
            int ende;
            if (c == QLatin1Char('H'))
                return HexOktal(text, k + 1, 16, &ende);
            if (c == QLatin1Char('O'))
                return HexOktal(text, k + 1, 8, &ende);
        }
        return 0;
    }
    std::string s;
    bool gefunden;
    NummerSammeln(text, i, s, &gefunden);
    return gefunden ? AusText(s) : 0.0;
}

bool ZahlLesen(const QString& text, double* wert)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('&'))) {
        if (t.size() < 3)
            return false;
        QChar c = t[1].toUpper();
        int basis = c == QLatin1Char('H') ? 16 : c == QLatin1Char('O') ? 8 : 0;
        if (!basis)
            return false;
        int ende;
        double v = HexOktal(t, 2, basis, &ende);
        if (ende != t.size())
            return false;
        *wert = v;
        return true;
    }
    std::string s;
    bool gefunden;
    int ende = NummerSammeln(t, 0, s, &gefunden);
    if (!gefunden || ende != t.size())
        return false;
    *wert = AusText(s);
    return true;
}

bool XmlZahlLesen(QStringView text, double* wert)
{
    auto leer = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    qsizetype a = 0, n = text.size();
    while (a < n && leer(text[a]))
        ++a;
    while (n > a && leer(text[n - 1]))
        --n;
    const QStringView t = text.sliced(a, n - a);
    n = t.size();
    if (n == 0)
        return false;
    constexpr double unendlich = std::numeric_limits<double>::infinity();
    if (t == u"INF" || t == u"+INF" || t == u"-INF") {
        *wert = t[0] == QLatin1Char('-') ? -unendlich : unendlich;
        return true;
    }
    if (t == u"NaN") {
        *wert = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    auto ziffer = [&](qsizetype k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
    // The text for from_chars: no "+", a digit on both sides of the point, "e" as exponent.
    std::string s;
    s.reserve(std::size_t(n) + 2);
    qsizetype i = 0;
    const bool minus = t[0] == QLatin1Char('-');
    if (minus || t[0] == QLatin1Char('+'))
        ++i;
    if (minus)
        s += '-';
    // The decimal exponent of the first significant digit, for a value beyond a double.
    std::int64_t erste = 0;
    bool signifikant = false;
    qsizetype ganz = 0, bruch = 0;
    for (; ziffer(i); ++i, ++ganz) {
        s += char(t[i].unicode());
        if (signifikant)
            ++erste;
        else if (t[i] != QLatin1Char('0'))
            signifikant = true;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        if (ganz == 0)
            s += '0';
        s += '.';
        for (; ziffer(i); ++i, ++bruch) {
            s += char(t[i].unicode());
            if (!signifikant) {
                --erste;
                signifikant = t[i] != QLatin1Char('0');
            }
        }
        if (bruch == 0)
            s += '0';
    }
    if (ganz == 0 && bruch == 0)
        return false;
    std::int64_t exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        s += 'e';
        const bool negativ = i < n && t[i] == QLatin1Char('-');
        if (negativ || (i < n && t[i] == QLatin1Char('+')))
            ++i;
        if (negativ)
            s += '-';
        if (!ziffer(i))
            return false;
        for (; ziffer(i); ++i) {
            s += char(t[i].unicode());
            // bounded: far past any double's range the size no longer matters
            if (exponent < 1000000000)
                exponent = exponent * 10 + (t[i].unicode() - '0');
        }
        if (negativ)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    double d = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec == std::errc::result_out_of_range)
        d = signifikant && erste + exponent >= 0 ? unendlich : 0.0;
    else if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    *wert = minus && r.ec != std::errc() ? -d : d;
    return true;
}

QString ZahlText(double wert)
{
    char text[ZahlTextBytesGröße];
    return QString::fromLatin1(text, ZahlTextBytes(wert, text));
}

QString ZahlText(std::int64_t wert)
{
    return QString::number(wert);
}

QString ZahlFormat(double wert, const QString& muster)
{
    // The pattern: integer part placeholders, then optionally "." and decimal placeholders.
    int punkt = muster.indexOf(QLatin1Char('.'));
    QString ganz = punkt < 0 ? muster : muster.left(punkt);
    QString nach = punkt < 0 ? QString() : muster.mid(punkt + 1);
    int nachStellen = 0, nachPflicht = 0;
    for (int k = 0; k < nach.size(); ++k) {
        if (nach[k] == QLatin1Char('0') || nach[k] == QLatin1Char('#')) {
            ++nachStellen;
            if (nach[k] == QLatin1Char('0'))
                nachPflicht = nachStellen;
        }
    }
    int ganzPflicht = ganz.count(QLatin1Char('0'));

    std::string z;
    bool negativ = false;
    if (!SchnellRunden(std::isfinite(wert) ? wert : 0, nachStellen, &z, &negativ)) {
        Dezimal d = Zerlegen(std::isfinite(wert) ? wert : 0);
        z = Runden(d, nachStellen, false);
        negativ = d.negativ && !z.empty();
    }
    if (int(z.size()) < nachStellen + 1)
        z.insert(0, nachStellen + 1 - z.size(), '0');
    std::string intTeil = z.substr(0, z.size() - nachStellen);
    std::string decTeil = z.substr(z.size() - nachStellen);
    size_t p = intTeil.find_first_not_of('0');
    intTeil = p == std::string::npos ? std::string() : intTeil.substr(p);
    if (int(intTeil.size()) < ganzPflicht)
        intTeil.insert(0, ganzPflicht - intTeil.size(), '0');
    // optional decimals: trailing zeros beyond the mandatory ones are dropped
    while (int(decTeil.size()) > nachPflicht && !decTeil.empty() && decTeil.back() == '0')
        decTeil.pop_back();

    // Fill the placeholders from the right (integer part) and from the left (decimals);
    // surplus integer digits go in front of the first placeholder.
    QString aus;
    {
        int platzhalter = 0;
        for (QChar c : ganz)
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++platzhalter;
        int extra = int(intTeil.size()) - platzhalter;
        int zi = 0;
        bool erster = true;
        int rest = platzhalter;
        for (QChar c : ganz) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (erster) {
                    for (; extra > 0; --extra)
                        aus += QLatin1Char(intTeil[zi++]);
                    erster = false;
                }
                // positions left to fill, this one included
                if (int(intTeil.size()) - zi >= rest)
                    aus += QLatin1Char(intTeil[zi++]);
                --rest;
            } else {
                aus += c;
            }
        }
        if (erster)
            aus += QString::fromLatin1(intTeil.c_str());
    }
    if (punkt >= 0) {
        aus += QLatin1Char('.');
        int di = 0;
        for (QChar c : nach) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (di < int(decTeil.size()))
                    aus += QLatin1Char(decTeil[di]);
                ++di;
            } else {
                aus += c;
            }
        }
    }
    if (negativ)
        aus.prepend(QLatin1Char('-'));
    return aus;
}

double RundenGerade(double wert, int stellen) { return RundenIntern(wert, stellen, true); }
double RundenKaufmännisch(double wert, int stellen) { return RundenIntern(wert, stellen, false); }

namespace {

// 2^63 is exact as a double; every double below it converts to int64 without overflow.
constexpr double Int64Grenze = 9223372036854775808.0;

std::int64_t Int64Begrenzt(double ganz)
{
    if (std::isnan(ganz))
        return 0;
    if (ganz >= Int64Grenze)
        return std::numeric_limits<std::int64_t>::max();
    if (ganz < -Int64Grenze)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ganz);
}

int IntBegrenzt(std::int64_t ganz)
{
    return int(std::clamp<std::int64_t>(ganz, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::int64_t GanzzahlGerade(double wert)
{
    return Int64Begrenzt(RundenGerade(wert, 0));
}

int GanzzahlGeradeInt(double wert) { return IntBegrenzt(GanzzahlGerade(wert)); }

std::int64_t GanzzahlKaufmännisch(double wert)
{
    return Int64Begrenzt(std::round(wert));
}

int GanzzahlKaufmännischInt(double wert) { return IntBegrenzt(GanzzahlKaufmännisch(wert)); }

std::int64_t GanzzahlAbgeschnitten(double wert)
{
    return Int64Begrenzt(std::trunc(wert));
}

int GanzzahlAbgeschnittenInt(double wert) { return IntBegrenzt(GanzzahlAbgeschnitten(wert)); }

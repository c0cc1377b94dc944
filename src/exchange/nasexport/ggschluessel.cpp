#include "ggschluessel.h"

#include "common/zahl.h"
#include "common/zitat.h"
#include "database/dao.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

std::int64_t GGMillimeter(double wert)
{
    // Infinity or NaN is no place: written as 0 it would put the point at the origin.
    if (!std::isfinite(wert))
        throw DBFehler(6, QStringLiteral("Überlauf (Koordinate nicht darstellbar)"));
    // Away from a tie the binary rounding gives the digits of the decimal one (the same test
    // as the number module's own fast path); near a tie the text decides.
    const double s = std::fabs(wert) * 1000.0;
    if (s < 1e13) {
        const double unten = std::floor(s);
        const double rest = s - unten;
        if (std::fabs(rest - 0.5) > s * 1e-13 + 1e-6) {
            const auto k = static_cast<std::int64_t>(rest > 0.5 ? unten + 1 : unten);
            return wert < 0 ? -k : k;
        }
    }
    const QString t = ZahlFormat(wert, QStringLiteral("0.000"));
    std::int64_t k = 0;
    for (QChar c : t) {
        if (!c.isDigit())
            continue;
        if (__builtin_mul_overflow(k, 10, &k) || __builtin_add_overflow(k, c.unicode() - '0', &k))
            throw DBFehler(6, QStringLiteral("Überlauf (Koordinate ") + t + QStringLiteral(")"));
    }
    return t.startsWith(QLatin1Char('-')) ? -k : k;
}

namespace {

bool GleichOhneFall(QStringView a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

double GGZahl(QStringView text)
{
    double wert = 0;
    if (XmlZahlLesen(text, &wert))
        return wert;
    // The names of the values that are no number, as other writers spell them ("Infinity",
    // "nan"): they are refused as XML's own "INF" and "NaN" are, as no place.
    const QStringView t = text.trimmed();
    const QStringView name = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? t.sliced(1) : t;
    constexpr double unendlich = std::numeric_limits<double>::infinity();
    if (GleichOhneFall(name, "inf") || GleichOhneFall(name, "infinity"))
        return t.startsWith(QLatin1Char('-')) ? -unendlich : unendlich;
    if (GleichOhneFall(name, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    // Anything else read as far as it goes ("412000.900x" as 412000.9, "&H7FFFFFFF" as a
    // hexadecimal number) would put the point somewhere the delivery never said.
    throw DBFehler(9, QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: ") + Zitat(text) + QStringLiteral("]"));
}

void GGPositionsWerte(const QString& text, std::vector<double>& werte)
{
    werte.clear();
    const QChar* d = text.constData();
    qsizetype a = 0, e = text.size();
    auto trenner = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(';'); };
    while (a < e && (trenner(d[a]) || d[a].isSpace()))
        ++a;
    while (e > a && (trenner(d[e - 1]) || d[e - 1].isSpace()))
        --e;
    qsizetype i = a;
    while (i < e) {
        while (i < e && trenner(d[i]))
            ++i;
        const qsizetype anfang = i;
        while (i < e && !trenner(d[i]))
            ++i;
        if (i > anfang)
            werte.push_back(GGZahl(QStringView(d + anfang, i - anfang)));
    }
}

void GGMillimeterAnhängen(std::int64_t mm, std::string& ziel)
{
    std::uint64_t b;
    if (mm < 0) {
        ziel += '-';
        b = 0 - static_cast<std::uint64_t>(mm);
    } else {
        b = static_cast<std::uint64_t>(mm);
    }
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, b / 1000);
    ziel.append(puffer, r.ptr);
    const unsigned rest = static_cast<unsigned>(b % 1000);
    ziel += '.';
    ziel += char('0' + rest / 100);
    ziel += char('0' + rest / 10 % 10);
    ziel += char('0' + rest % 10);
}

QString GGMillimeterText(std::int64_t mm)
{
    std::string s;
    GGMillimeterAnhängen(mm, s);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString GGKoordinatenText(QStringView text)
{
    if (text.isEmpty())
        return QString();
    return GGMillimeterText(GGMillimeter(GGZahl(text)));
}

QString GGSchluesselText(const GGSchluessel& s)
{
    std::string t;
    GGMillimeterAnhängen(s.rechts, t);
    t += ',';
    GGMillimeterAnhängen(s.hoch, t);
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

#include "map/zeichnen/ringtext.h"

#include "common/text.h"
#include "common/zahl.h"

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

#include "geometry/geotext.h"

#include "common/zahl.h"

namespace geotext {

QString Trimmen(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

QString LeerzeichenZusammenfassen(const QString& s)
{
    QString r;
    r.reserve(s.size());
    bool leer = false;
    for (QChar c : s) {
        if (c == QLatin1Char(' ')) {
            if (!leer)
                r += c;
            leer = true;
        } else {
            r += c;
            leer = false;
        }
    }
    return Trimmen(r);
}

QString Feld(const QString& s, int n, const QString& trenner)
{
    if (n < 1)
        return {};
    QStringList teile = trenner.isEmpty() ? QStringList{s} : s.split(trenner);
    if (n > teile.size())
        return {};
    QString f = teile[n - 1];
    f.remove(QLatin1Char('\t'));
    return Trimmen(f);
}

double ZahlOderNull(const QString& s)
{
    double w = 0;
    if (!ZahlLesen(s, &w))
        return 0;
    return w;
}

}  // namespace geotext

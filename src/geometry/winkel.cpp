#include "geometry/winkel.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "common/global.h"
#include "common/zahl.h"
#include "common/text.h"
#include "geometry/geotext.h"

PolarWert RichtungStrecke(double e1, double n1, double e2, double n2, bool bogenmaß)
{
    const double dE = e2 - e1;
    const double dN = n2 - n1;
    double t = 0;
    // The quadrant is chosen by exact sign tests; the arctangent is only taken where dN != 0.
    if (dN != 0) {
        const double a = std::fabs(std::atan(dE / dN));
        if (dE > 0)
            t = dN > 0 ? a : WinkelPi - a;
        else if (dE < 0)
            t = dN < 0 ? WinkelPi + a : 2 * WinkelPi - a;
        else
            t = dN < 0 ? WinkelPi : 0;
    } else if (dE > 0) {
        t = WinkelPi / 2;
    } else if (dE < 0) {
        t = 3 * WinkelPi / 2;
    }
    PolarWert p;
    p.Richtung = bogenmaß ? t : t * 200 / WinkelPi;
    p.Strecke = Strecke(e1, n1, e2, n2);
    return p;
}

KoordPunkt Polarpunkt(double t, double s, double e0, double n0, bool bogenmaß)
{
    const double w = bogenmaß ? t : t * WinkelPi / 200;
    return KoordPunkt{e0 + s * std::sin(w), n0 + s * std::cos(w)};
}

std::array<double, 2> PolarpunktArray(double t, double s, double e0, double n0)
{
    const KoordPunkt p = Polarpunkt(t, s, e0, n0, false);
    return {p.Rechtswert, p.Hochwert};
}

double ArcSin(double x)
{
    const double q = 1 - x * x;
    if (!(q > 0))
        throw std::domain_error("ArcSin ausserhalb von (-1, 1)");
    return std::atan(x / std::sqrt(q));
}

double ArcSinSicher(double x)
{
    if (std::fabs(x) == 1)
        return x > 0 ? 1.5707963267949 : -1.5707963267949;
    return ArcSin(x);
}

double UTMMaßstabsfaktor(double e1, double e2)
{
    if (EPSG.left(3) != QLatin1String("258"))
        return 1;
    const std::int64_t m = GanzzahlGerade((e1 + e2) / 2 / 1000);
    // Only the last three digits of the kilometre value count: a zone number in front drops.
    const QString text = ZahlText(m);
    const double ekm = Val(text.right(3));
    return ((ekm - 500) * (ekm - 500) / (2.0 * 6380 * 6380) + 1) * 0.9996;
}

double RichtungLängsteKante(const QString& punkte)
{
    const QString t = MehrfachLeerzeichenEntfernen(punkte);
    if (t.isEmpty())
        return 0;
    const QStringList texte = t.split(QLatin1Char(' '));
    std::vector<double> werte(std::size_t(texte.size()));
    for (qsizetype i = 0; i < texte.size(); ++i)
        werte[std::size_t(i)] = geotext::ZahlOderNull(texte[i]);
    return RichtungLängsteKante(werte.data(), werte.size());
}

double RichtungLängsteKante(const double* werte, std::size_t anzahl)
{
    auto wert = [&](std::size_t i) { return i < anzahl ? werte[i] : 0.0; };
    double längste = 0;
    double richtung = 0;
    // Windows of four values start at every second value; the to-point's easting must exist,
    // a northing missing at the end of an odd count is taken as 0.
    for (std::size_t i = 0; i + 2 < anzahl; i += 2) {
        const PolarWert p = RichtungStrecke(wert(i), wert(i + 1), wert(i + 2), wert(i + 3));
        if (p.Strecke > längste) {
            längste = p.Strecke;
            richtung = p.Richtung;
        }
    }
    return richtung;
}

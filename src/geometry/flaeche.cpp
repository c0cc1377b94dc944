/*
 * Sums signed ring areas and, for EPSG codes beginning with "258", divides the sum by the squared
 * grid scale and multiplies it by a height factor. The sign is dropped only at the very end, so
 * rings of opposite direction subtract from each other on the way. The EPSG code and
 * EllipsHöhenKorrKm are shared values read at each call and must be set first.
 */
#include "geometry/flaeche.h"

#include <cmath>
#include "common/global.h"
#include "common/zahl.h"

namespace {

constexpr double Erdradius = 6380;   // km
constexpr double UTMMaßstab = 0.9996;

double RingFläche(const KoordRing& ring)
{
    const auto& p = ring.Punkte;
    if (p.empty())
        return 0;
    double summe = 0;
    // Starting with the first point makes the first summand 0, so the loop needs no special case.
    KoordPunkt vorher = p.front();
    for (const auto& q : p) {
        // Twice the trapezoid between the edge and the northing axis origin. The square (0,0),
        // (10,0), (10,10), (0,10) adds up to 200, which is halved to +100.
        summe += (vorher.Hochwert + q.Hochwert) * (vorher.Rechtswert - q.Rechtswert);
        vorher = q;
    }
    summe += (p.back().Hochwert + p.front().Hochwert) * (p.back().Rechtswert - p.front().Rechtswert);
    return summe / 2;
}

bool OstwertBereich(const KoordRinge& ringe, double& emin, double& emax)
{
    bool gefunden = false;
    for (const auto& r : ringe)
        for (const auto& p : r.Punkte) {
            if (!gefunden || p.Rechtswert < emin)
                emin = p.Rechtswert;
            if (!gefunden || p.Rechtswert > emax)
                emax = p.Rechtswert;
            gefunden = true;
        }
    return gefunden;
}

bool IstUTM() { return EPSG.left(3) == QLatin1String("258"); }

double Höhenfaktor()
{
    // Lengths grow with the height in the ratio (R + h) / R, and areas with its square.
    const double f = 1 + EllipsHöhenKorrKm / Erdradius;
    return f * f;
}

}  // namespace

double FlaechePolygon(const KoordRinge& ringe)
{
    double a = 0;
    for (const auto& r : ringe)
        a += RingFläche(r);
    return a;
}

double UTMFlächenDivisor(double emin, double emax)
{
    if (!IstUTM())
        return 1;
    // Mean easting in whole kilometres; its last three digits are the kilometre within the
    // zone, so a zone number in front of the eastings changes nothing.
    const std::int64_t km = GanzzahlGerade((emin + emax) / 2 / 1000);
    const QString text = ZahlText(km);
    // A mean easting of 33400000 m gives 33400 km and em = 400. Then k is 0.9996 * (1 + 10000 /
    // 81408800), about 0.999723, and the divisor about 0.999446.
    const double em = Val(text.right(3));
    const double k = UTMMaßstab * (1 + (em - 500) * (em - 500) / (2 * Erdradius * Erdradius));
    return k * k;
}

double FlaecheUTMKorrigiert(const KoordRinge& ringe)
{
    double a = FlaechePolygon(ringe);
    double emin = 0, emax = 0;
    // Without points both limits stay 0, which does no harm because the area is 0 too.
    OstwertBereich(ringe, emin, emax);
    if (IstUTM())
        a = a / UTMFlächenDivisor(emin, emax) * Höhenfaktor();
    return std::fabs(a);
}

std::array<double, 6> FlaecheUTMKorrigiertRinge(const KoordRinge& a, const KoordRinge& b)
{
    std::array<double, 6> r{};
    // The signed sums are added before the absolute value is taken, so rings in b running against
    // those in a reduce the result.
    double fläche = FlaechePolygon(a) + FlaechePolygon(b);
    // The first point must set all four limits, since the array starts at 0 and a smallest easting
    // would otherwise stay there.
    bool erster = true;
    for (const auto& ring : a)
        for (const auto& p : ring.Punkte) {
            if (erster || p.Rechtswert < r[1]) r[1] = p.Rechtswert;
            if (erster || p.Hochwert < r[2]) r[2] = p.Hochwert;
            if (erster || p.Rechtswert > r[3]) r[3] = p.Rechtswert;
            if (erster || p.Hochwert > r[4]) r[4] = p.Hochwert;
            erster = false;
        }
    r[5] = 1;
    if (IstUTM()) {
        r[5] = UTMFlächenDivisor(r[1], r[3]);
        fläche = fläche / r[5] * Höhenfaktor();
    }
    r[0] = std::fabs(fläche);
    return r;
}

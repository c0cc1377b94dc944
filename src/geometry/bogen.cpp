#include "geometry/bogen.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/ereignisse.h"
#include "common/zahl.h"
#include "common/text.h"
#include "geometry/geotext.h"
#include "geometry/winkel.h"

namespace {

struct DreiPunkte
{
    KoordPunkt p1, p2, p3;
};

DreiPunkte Lesen(const QString& text)
{
    const QString t = MehrfachLeerzeichenEntfernen(text);
    auto w = [&](int i) { return geotext::ZahlOderNull(TextFeld(t, i, QStringLiteral(" "))); };
    return {{w(1), w(2)}, {w(3), w(4)}, {w(5), w(6)}};
}

// The turning side: true when the end point lies to the right of start -> middle point.
bool Rechtsdrehend(const DreiPunkte& d)
{
    const double t13 = RichtungStrecke(d.p1.Rechtswert, d.p1.Hochwert, d.p3.Rechtswert, d.p3.Hochwert, true).Richtung;
    const double s = (d.p2.Rechtswert - d.p1.Rechtswert) * std::cos(t13) - (d.p2.Hochwert - d.p1.Hochwert) * std::sin(t13);
    return s < 0;
}

double RadiusAusWinkel(const DreiPunkte& d)
{
    const double t12 = RichtungStrecke(d.p1.Rechtswert, d.p1.Hochwert, d.p2.Rechtswert, d.p2.Hochwert, true).Richtung;
    const double t13 = RichtungStrecke(d.p1.Rechtswert, d.p1.Hochwert, d.p3.Rechtswert, d.p3.Hochwert, true).Richtung;
    const double c23 = RichtungStrecke(d.p2.Rechtswert, d.p2.Hochwert, d.p3.Rechtswert, d.p3.Hochwert).Strecke;
    double a = t13 - t12;
    if (a == 0)
        a = 1e-15;
    // Sine rule: the chord P2-P3 is seen from P1 under the inscribed angle a.
    return std::fabs(RundenGerade(c23 / (2 * std::sin(a)), 4));
}

QString NummerText(double w) { return ZahlText(w).replace(QLatin1Char(','), QLatin1Char('.')); }

// A computation step that may fail (division by zero, root of a negative number, arcsine
// beyond ±1): on failure the target keeps its previous value.
template <class F>
void Schritt(double& ziel, F f)
{
    try {
        const double v = f();
        if (std::isfinite(v))
            ziel = v;
    } catch (const std::domain_error&) {
    }
}

double Teilen(double a, double b)
{
    if (b == 0)
        throw std::domain_error("Division durch 0");
    return a / b;
}

double Wurzel(double x)
{
    if (x < 0)
        throw std::domain_error("Wurzel einer negativen Zahl");
    return std::sqrt(x);
}

}  // namespace

QString BogenRadiusRichtung(const QString& dreiPunkte)
{
    const DreiPunkte d = Lesen(dreiPunkte);
    return NummerText(RadiusAusWinkel(d)) + QLatin1Char(',') +
           (Rechtsdrehend(d) ? QStringLiteral("1.000") : QStringLiteral("-1.000"));
}

QString BogenRadiusKennung(const QString& dreiPunkte)
{
    const DreiPunkte d = Lesen(dreiPunkte);
    return (Rechtsdrehend(d) ? QStringLiteral("101") : QStringLiteral("102")) + QLatin1Char(',') +
           NummerText(RadiusAusWinkel(d));
}

KoordPunkt BogenmittePunkt(double e1, double n1, double e2, double n2, double r, const QString& seite)
{
    if (e1 == e2 && n1 == n2)
        return {};
    if (r == 0)
        return {};  // no arc of radius 0
    const PolarWert ts = RichtungStrecke(e1, n1, e2, n2);
    // q goes through its 15-digit text, so that a chord of exactly the diameter gives 1.
    const double q = Val(ZahlText(ts.Strecke / (2 * r)));
    const double q3 = RundenGerade(q, 3);
    if (q3 > 1)
        return {};
    const double w = 2 * ArcSinSicher(q3 == 1 ? 1.0 : q);
    const double h = (1 - std::cos(w / 2)) * r;
    const KoordPunkt m = Polarpunkt(ts.Richtung, ts.Strecke / 2, e1, n1);
    const double t = seite == QLatin1String("1e+101") ? ts.Richtung - 100 : ts.Richtung + 100;
    return Polarpunkt(t, h, m.Rechtswert, m.Hochwert);
}

KreisbogenWert KreisbogenMittelpunktWinkel(double e1, double n1, double e2, double n2, double r, int seite)
{
    KreisbogenWert k;
    const PolarWert ts = RichtungStrecke(e1, n1, e2, n2, true);
    const double faktor = UTMMaßstabsfaktor(e1, e2);
    double h = 0, d = 0, a = 0;
    Schritt(h, [&] { return Teilen(ts.Strecke, faktor) / 2; });
    Schritt(d, [&] { return Teilen(Wurzel(Teilen(r, faktor) * Teilen(r, faktor) - h * h), faktor); });
    if (seite == -1)
        Schritt(a, [&] { return ts.Richtung - std::atan(Teilen(d, h)); });
    else if (seite == 1)
        Schritt(a, [&] { return ts.Richtung + std::atan(Teilen(d, h)); });
    k.Mittelpunkt = Polarpunkt(a * 200 / WinkelPi, r, e1, n1);

    // A direction in gon clockwise from north becomes degrees anticlockwise from east.
    auto winkel = [&](double e, double n) {
        const double tau = RichtungStrecke(k.Mittelpunkt.Rechtswert, k.Mittelpunkt.Hochwert, e, n).Richtung;
        double w = 90 - 0.9 * tau;
        if (w < 0)
            w += 360;
        return w;
    };
    if (seite == -1) {
        k.Startwinkel = winkel(e1, n1);
        k.Endwinkel = winkel(e2, n2);
    } else if (seite == 1) {
        k.Startwinkel = winkel(e2, n2);
        k.Endwinkel = winkel(e1, n1);
    }
    return k;
}

bool KreisbogenZwischenpunkte(const KoordPunkt& p1, const KoordPunkt& p2, const KoordPunkt& p3, double pfeilhöhe,
                              std::vector<KoordPunkt>& zwischen)
{
    zwischen.clear();
    const DreiPunkte d{p1, p2, p3};
    const bool rechts = Rechtsdrehend(d);

    // Centre of the circle through the three points, computed relative to the middle point
    // to keep the digits of large coordinates. Collinear points have no centre: the steps
    // that need it fail and leave their values at 0.
    const double ax = d.p1.Rechtswert - d.p2.Rechtswert, ay = d.p1.Hochwert - d.p2.Hochwert;
    const double cx = d.p3.Rechtswert - d.p2.Rechtswert, cy = d.p3.Hochwert - d.p2.Hochwert;
    const double nenner = 2 * (ax * cy - ay * cx);
    double mx = 0, my = 0;
    Schritt(mx, [&] { return Teilen(cy * (ax * ax + ay * ay) - ay * (cx * cx + cy * cy), nenner); });
    Schritt(my, [&] { return Teilen(ax * (cx * cx + cy * cy) - cx * (ax * ax + ay * ay), nenner); });
    KoordPunkt m{0, 0};
    double r = 0;
    if (nenner != 0) {
        m = KoordPunkt{d.p2.Rechtswert + mx, d.p2.Hochwert + my};
        r = std::fabs(RundenGerade(std::sqrt(mx * mx + my * my), 4));
    }

    // Central angle from P1 over P2 to P3, swept in the turning direction (directions grow
    // clockwise).
    double laenge = 0, theta = 0;
    if (r > 0) {
        const double tau1 = RichtungStrecke(m.Rechtswert, m.Hochwert, d.p1.Rechtswert, d.p1.Hochwert, true).Richtung;
        const double tau3 = RichtungStrecke(m.Rechtswert, m.Hochwert, d.p3.Rechtswert, d.p3.Hochwert, true).Richtung;
        double w = rechts ? tau3 - tau1 : tau1 - tau3;
        while (w < 0)
            w += 2 * WinkelPi;
        laenge = RundenGerade(r * w, 4);
        Schritt(theta, [&] { return Teilen(laenge, r); });
    }

    double c = 0;
    Schritt(c, [&] {
        const double gerundet = RundenGerade(Wurzel(2 * r * pfeilhöhe), 5);
        // Cut (not rounded) to whole millimetres; the guard absorbs the binary representation.
        return std::trunc(gerundet * 1000 + 1e-6) / 1000;
    });
    double nWert = 0;
    Schritt(nWert, [&] { return std::trunc(Teilen(laenge, c) + 1e-9); });
    // A limit against absurd inputs (a huge circle with a tiny arrow height); a negative or
    // undefined count (infinite coordinates of a broken file) gives no arc.
    constexpr double höchstensSchritte = 1000000;
    const std::int64_t n = nWert >= 2 ? static_cast<std::int64_t>(std::min(nWert, höchstensSchritte)) : 0;
    if (n <= 1)
        return false;
    const double delta = theta / double(n);
    const double tau0 = RichtungStrecke(m.Rechtswert, m.Hochwert, d.p1.Rechtswert, d.p1.Hochwert, true).Richtung;
    zwischen.reserve(size_t(n - 1));
    for (std::int64_t i = 1; i < n; ++i) {
        const double phi = rechts ? tau0 + double(i) * delta : tau0 - double(i) * delta;
        zwischen.push_back({RundenGerade(m.Rechtswert + r * std::sin(phi), 3), RundenGerade(m.Hochwert + r * std::cos(phi), 3)});
    }
    return true;
}

QString KreisbogenAus3Punkten(const QString& dreiPunkte, double pfeilhöhe)
{
    if (TrimZeichen(dreiPunkte).isEmpty())
        return {};
    const DreiPunkte d = Lesen(dreiPunkte);
    std::vector<KoordPunkt> zwischen;
    if (!KreisbogenZwischenpunkte(d.p1, d.p2, d.p3, pfeilhöhe, zwischen))
        return dreiPunkte;

    QString text;
    text.reserve(qsizetype(zwischen.size()) * 40 + 64);
    text += NummerText(d.p1.Rechtswert) + QLatin1Char(' ') + NummerText(d.p1.Hochwert);
    for (const KoordPunkt& p : zwischen) {
        const QString q = NummerText(p.Rechtswert) + QLatin1Char(' ') + NummerText(p.Hochwert);
        text += QLatin1Char(' ') + q + QLatin1Char(' ') + q;
        DoEvents();
    }
    text += QLatin1Char(' ') + NummerText(d.p3.Rechtswert) + QLatin1Char(' ') + NummerText(d.p3.Hochwert);
    return text;
}

/*
 * Converts points between geographic coordinates and the UTM and Gauss-Krüger grids. A conversion
 * settles the central meridian from an argument, an EPSG code or the digits of the easting,
 * fetches the false easting and runs the transverse Mercator series on the grid's ellipsoid.
 * Gauss-Krüger points also pass a datum shift through geocentric coordinates, after the inverse
 * projection or before the forward one. Point structures hold degrees and metres, while the
 * projection and datum functions work in radians; both projection functions return the northing or
 * latitude first. A result that is not finite becomes a default-constructed point.
 */
#include "geometry/transformation.h"

#include <cmath>
#include <numbers>

#include "common/global.h"
#include "common/zahl.h"
#include "common/text.h"
#include "geometry/geotext.h"
#include "geometry/winkel.h"

namespace {

constexpr double GradZuRad = WinkelPi / 180;
constexpr double RadZuGrad = 180 / WinkelPi;

// Semi-axes in metres and first eccentricity. The inverse projection takes a and b, the forward
// one a and e, so MitAbplattung derives b and e from one flattening to keep them consistent.
struct Ellipsoid
{
    double a, b, e;
};

Ellipsoid MitAbplattung(double a, double f)
{
    const double b = a * (1 - f);
    return {a, b, std::sqrt((a * a - b * b) / (a * a))};
}

const Ellipsoid& GRS1980()
{
    static const Ellipsoid e = MitAbplattung(6378137, 1 / 298.25722210088);
    return e;
}

const Ellipsoid& Bessel()
{
    static const Ellipsoid e = MitAbplattung(6377397.155, 1 / 299.1528128);
    return e;
}

bool Endlich(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A converted point keeps the labels and the height of the one it came from.
template <class Ziel, class Quelle>
Ziel MitBeschriftung(const Quelle& q)
{
    Ziel z;
    z.Text1 = q.Text1;
    z.Text2 = q.Text2;
    z.Hoehe = q.Hoehe;
    return z;
}

// Latitude comes first, as in the array of TM_Inverse. A non-finite result loses the labels and
// height too, since the default point is returned before they are copied.
GeoKoordinate Geo(const ProjKoordinate& p, double breiteRad, double laengeRad)
{
    if (!Endlich(breiteRad, laengeRad))
        return {};
    GeoKoordinate g = MitBeschriftung<GeoKoordinate>(p);
    g.Breite = breiteRad * RadZuGrad;
    g.Laenge = laengeRad * RadZuGrad;
    return g;
}

ProjKoordinate Proj(const GeoKoordinate& g, double hochwert, double rechtswert)
{
    if (!Endlich(hochwert, rechtswert))
        return {};
    ProjKoordinate p = MitBeschriftung<ProjKoordinate>(g);
    // Rounding to the millimetre goes through the number's text, so the stored value is what that
    // three-decimal text reads back as.
    p.Rechtswert = Val(ZahlFormat(rechtswert, QStringLiteral("0.000")));
    p.Hochwert = Val(ZahlFormat(hochwert, QStringLiteral("0.000")));
    return p;
}

// The easting is passed separately because callers may have cut a zone number from it; `p`
// supplies only the northing, labels and height. 0.9996 is the UTM scale on the central meridian.
GeoKoordinate UTMInvers(const ProjKoordinate& p, double rechtswert, int zm)
{
    const Ellipsoid& el = GRS1980();
    const auto r = TM_Inverse(p.Hochwert, rechtswert, el.a, el.b, 0.9996, FalseEasting(zm, QStringLiteral("GRS1980")), zm);
    return Geo(p, r[0], r[1]);
}

// Count of the characters before the decimal point of a number's text.
qsizetype Vorkommastellen(const QString& text)
{
    const qsizetype p = text.indexOf(QLatin1Char('.'));
    return p < 0 ? text.size() : p;
}

// Geographic (radians, height 0) to geocentric and back on an ellipsoid.
std::array<double, 3> Geozentrisch(const Ellipsoid& el, double phi, double lambda)
{
    const double e2 = el.e * el.e;
    const double n = el.a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    return {n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda), n * (1 - e2) * std::sin(phi)};
}

void Geographisch(const Ellipsoid& el, const std::array<double, 3>& x, double& phi, double& lambda)
{
    const double e2 = el.e * el.e;
    const double p = std::hypot(x[0], x[1]);
    lambda = std::atan2(x[1], x[0]);
    // This start is exact for a point on the ellipsoid; the loop then allows for the height h that
    // a datum shift leaves. Ten fixed rounds stand in place of a convergence test, the division by
    // cos(phi) rules out the poles, and h is dropped at the end.
    phi = std::atan2(x[2], p * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double n = el.a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        const double h = p / std::cos(phi) - n;
        phi = std::atan2(x[2], p * (1 - e2 * n / (n + h)));
    }
}

// The linearised rotation of the position-vector convention, as PROJ applies +towgs84.
std::array<double, 3> Helmert(const std::array<double, 3>& x, bool rückwärts)
{
    const HelmertParameter& h = DHDNNachETRS89;
    const double sek = std::numbers::pi / (180.0 * 3600.0);
    const double rx = h.rx * sek, ry = h.ry * sek, rz = h.rz * sek, m = 1 + h.ppm * 1e-6;
    if (!rückwärts)
        return {h.tx + m * (x[0] - rz * x[1] + ry * x[2]), h.ty + m * (rz * x[0] + x[1] - rx * x[2]),
                h.tz + m * (-ry * x[0] + rx * x[1] + x[2])};
    // Backwards the steps run in reverse: take off the shift, apply the transposed rotation,
    // divide by the scale. The transpose inverts the linearised matrix only up to products of the
    // small angles, so a round trip is close but not exact.
    const double a = x[0] - h.tx, b = x[1] - h.ty, c = x[2] - h.tz;
    return {(a + rz * b - ry * c) / m, (-rz * a + b + rx * c) / m, (ry * a - rx * b + c) / m};
}

}  // namespace

namespace {
// Transverse Mercator forward on an ellipsoid, with its meridian-arc coefficients.
std::array<double, 2> Vorwärts(const Ellipsoid& el, double phi, double lambda, double k0, double fe, int zm)
{
    return TM_Vorwaerts(phi, lambda, el.a, el.e, MeridianbogenKoeffizienten(el.a, el.e), k0, fe, zm);
}
}  // namespace

// The callback wins over the global code whenever it is set.
QString KartenEPSG() { return KartenEPSGQuelle ? KartenEPSGQuelle() : EPSG; }

void DHDNZuETRS89(double& breite, double& laenge)
{
    // Both angles are in radians and replaced in place. The geocentric values are complete before
    // the references are written, so the same variables can serve as input and output.
    Geographisch(GRS1980(), Helmert(Geozentrisch(Bessel(), breite, laenge), false), breite, laenge);
}

void ETRS89ZuDHDN(double& breite, double& laenge)
{
    Geographisch(Bessel(), Helmert(Geozentrisch(GRS1980(), breite, laenge), true), breite, laenge);
}

std::array<double, 6> MeridianbogenKoeffizienten(double a, double e)
{
    const double e2 = e * e / (1 - e * e);  // second eccentricity squared
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2;
    const double c = a / std::sqrt(1 - e * e);
    const double alpha = 1 - 3.0 / 4 * e2 + 45.0 / 64 * e4 - 175.0 / 256 * e6 + 11025.0 / 16384 * e8 - 43659.0 / 65536 * e10;
    const double beta = 3.0 / 4 * e2 - 15.0 / 16 * e4 + 525.0 / 512 * e6 - 2205.0 / 2048 * e8 + 72765.0 / 65536 * e10;
    const double gamma = 15.0 / 64 * e4 - 105.0 / 256 * e6 + 2205.0 / 4096 * e8 - 10395.0 / 16384 * e10;
    const double delta = 35.0 / 512 * e6 - 315.0 / 2048 * e8 + 31185.0 / 131072 * e10;
    const double epsilon = 315.0 / 16384 * e8 - 3465.0 / 65536 * e10;
    const double zeta = 693.0 / 131072 * e10;
    // The divisors 2 to 10 come from integrating the cosines of the multiple angles. The
    // coefficients are stored without their alternating signs, which TM_Vorwaerts applies.
    return {alpha * c, beta * c / 2, gamma * c / 4, delta * c / 6, epsilon * c / 8, zeta * c / 10};
}

std::array<double, 2> TM_Vorwaerts(double phi, double lambda, double a, double e, const std::array<double, 6>& k,
                                   double k0, double fe, int zm)
{
    // Meridian arc from the equator to phi; `k` must have been built from the same a and e.
    const double g = k[0] * phi - k[1] * std::sin(2 * phi) + k[2] * std::sin(4 * phi) - k[3] * std::sin(6 * phi) +
                     k[4] * std::sin(8 * phi) - k[5] * std::sin(10 * phi);
    const double sinp = std::sin(phi), cosp = std::cos(phi);
    const double n = a / std::sqrt(1 - e * e * sinp * sinp);
    const double t = std::tan(phi);
    const double eta = std::sqrt(e * e / (1 - e * e)) * cosp;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2, h2 = eta * eta, h4 = h2 * h2;
    // `zm` is in whole degrees, so the difference is formed in degrees and turned back into
    // radians. On the central meridian l is 0 and the easting equals `fe`.
    const double l = ((lambda * RadZuGrad) - zm) * GradZuRad;
    const double c2 = cosp * cosp, c3 = c2 * cosp, c5 = c3 * c2, c7 = c5 * c2;

    const double a1 = n * cosp;
    const double a2 = 0.5 * t * n * c2;
    const double a3 = 1.0 / 6 * n * c3 * (1 - t2 + h2);
    const double a4 = 1.0 / 24 * n * sinp * c3 * (5 - t2 + 9 * h2 + 4 * h4);
    const double a5 = 1.0 / 120 * n * c5 * (5 - 18 * t2 + t4 + 14 * h2 - 58 * t2 * h2 + 13 * h4 - 64 * t2 * h4);
    const double a6 = 1.0 / 720 * n * sinp * c5 * (61 - 58 * t2 + t4 + 270 * h2 - 330 * t2 * h2);
    const double a7 = 1.0 / 5040 * n * c7 * (61 - 479 * t2 + 179 * t4 - t6);
    const double a8 = 1.0 / 40320 * n * sinp * c7 * (1385 - 3111 * t2 + 543 * t4 - t6);

    const double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l, l6 = l4 * l2, l7 = l6 * l, l8 = l4 * l4;
    // Even powers of l build the northing and odd ones the easting, so points mirrored at the
    // central meridian share a northing and lie equally far from `fe`.
    const double hoch = (g + a2 * l2 + a4 * l4 + a6 * l6 + a8 * l8) * k0;
    const double rechts = (a1 * l + a3 * l3 + a5 * l5 + a7 * l7) * k0 + fe;
    return {hoch, rechts};
}

std::array<double, 2> TM_Inverse(double hochwert, double rechtswert, double a, double b, double k0, double fe, int zm)
{
    const double x = hochwert / k0;
    const double y = (rechtswert - fe) / k0;
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
    const double alpha = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
    const double beta = 3.0 / 2 * n - 27.0 / 32 * n3 + 269.0 / 512 * n5;
    const double gamma = 21.0 / 16 * n2 - 55.0 / 32 * n4;
    const double delta = 151.0 / 96 * n3 - 417.0 / 128 * n5;
    const double epsilon = 1097.0 / 512 * n4;
    // The arc divided by the mean meridian radius, which the sine series turns into the footprint
    // latitude: the latitude on the central meridian that has this northing.
    const double u = x / alpha;
    const double pf =
        std::fabs(u + beta * std::sin(2 * u) + gamma * std::sin(4 * u) + delta * std::sin(6 * u) + epsilon * std::sin(8 * u));

    const double ep2 = (a * a - b * b) / (b * b);
    const double cf = std::cos(pf);
    const double h2 = ep2 * cf * cf, h4 = h2 * h2;
    const double nf = a * a / (b * std::sqrt(1 + h2));
    const double t = std::tan(pf);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double y2 = y * y, y3 = y2 * y, y4 = y2 * y2, y5 = y4 * y, y6 = y4 * y2, y7 = y6 * y, y8 = y4 * y4;
    const double nf2 = nf * nf, nf3 = nf2 * nf, nf4 = nf2 * nf2, nf5 = nf4 * nf, nf6 = nf4 * nf2, nf7 = nf6 * nf,
                 nf8 = nf4 * nf4;

    // Both series start from the footprint latitude and correct for the distance y: even powers
    // for the latitude, odd ones for the longitude, whose offset from `zm` so follows the sign of
    // y.
    const double breite =
        RadZuGrad * (pf + t / (2 * nf2) * (-1 - h2) * y2 +
                     t / (24 * nf4) * (5 + 3 * t2 + 6 * h2 - 6 * t2 * h2 - 3 * h4 - 9 * t2 * h4) * y4 +
                     t / (720 * nf6) * (-61 - 90 * t2 - 45 * t4 - 107 * h2 + 162 * t2 * h2 + 45 * t4 * h2) * y6 +
                     t / (40320 * nf8) * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * y8);
    const double laenge = zm + RadZuGrad * (y / (nf * cf) + (-1 - 2 * t2 - h2) * y3 / (6 * nf3 * cf) +
                                            (5 + 28 * t2 + 24 * t4 + 6 * h2 + 8 * t2 * h2) * y5 / (120 * nf5 * cf) +
                                            (-61 - 662 * t2 - 1320 * t4 - 720 * t6) * y7 / (5040 * nf7 * cf));
    return {breite * GradZuRad, laenge * GradZuRad};
}

int ZoneAusRechtswert(double rechtswert, const QString& ellipsoid)
{
    if (ellipsoid != QLatin1String("GRS1980"))
        return 0;
    // Only the first character counts, so an eight-digit easting must be cut first: 32500000 would
    // give 15, whereas 2500000 gives 9, the meridian of zone 32.
    const QString t = TrimZeichen(ZahlText(rechtswert));
    const QChar z = t.isEmpty() ? QChar() : t[0];
    if (z == QLatin1Char('1'))
        return 3;
    if (z == QLatin1Char('2'))
        return 9;
    if (z == QLatin1Char('3'))
        return 15;
    if (z == QLatin1Char('4'))
        return 21;
    LetzteZonenMeldung = QStringLiteral("Zone ungültig! ");
    if (KartenStatusMeldung)
        KartenStatusMeldung(LetzteZonenMeldung);
    return 0;
}

// 0 marks an unusable meridian, and the Gauss-Krüger functions test for it. On Bessel the strip
// number leads the easting: zm 9 gives 9 / 3 * 1000000 + 500000 = 3500000.
double FalseEasting(int zm, const QString& ellipsoid)
{
    if (ellipsoid == QLatin1String("GRS1980") || ellipsoid == QLatin1String("WGS1984"))
        return 500000;
    if (ellipsoid == QLatin1String("Bessel") || ellipsoid == QLatin1String("Krassowski")) {
        if (zm >= 3 && zm <= 21 && zm % 3 == 0)
            return zm / 3 * 1000000.0 + 500000;
        return 0;
    }
    return 0;
}

double BogenmassAusGradText(const QString& text)
{
    QString t = TrimZeichen(text);
    // Degree and minute signs become field separators: 51°30'36" turns into 51 30 36 and gives 51
    // + 0.5 + 0.01 = 51.51 degrees.
    t.replace(QChar(0x00B0), QLatin1Char(' ')).replace(QLatin1Char('\''), QLatin1Char(' ')).remove(QLatin1Char('"'));
    const QString sp = QStringLiteral(" ");
    const double g = geotext::ZahlOderNull(TextFeld(t, 1, sp));
    const double m = geotext::ZahlOderNull(TextFeld(t, 2, sp));
    const double s = geotext::ZahlOderNull(TextFeld(t, 3, sp));
    return (g + m / 60 + s / 3600) * GradZuRad;
}

GeoKoordinate GeographischAusUTM(const ProjKoordinate& p, int zm)
{
    // A meridian of 0 asks for the map's own system, and a Gauss-Krüger map sends the point down
    // the path with the datum shift. The easting is used as it stands, so for UTM it must not
    // carry a zone number.
    if (zm == 0) {
        const QString epsg = KartenEPSG();
        if (IstGaussKrüger(epsg))
            return GeographischAusGaussKrüger(p, MittelmeridianAusEPSG(epsg));
        if (epsg == QLatin1String("25832"))
            zm = 9;
        else if (epsg == QLatin1String("25833"))
            zm = 15;
    }
    return UTMInvers(p, p.Rechtswert, zm);
}

GeoKoordinate GeographischAusProjektion(const ProjKoordinate& p)
{
    QString text = TrimZeichen(ZahlText(p.Rechtswert));
    int zm = 0;
    // The count of integer digits tells how much zone number stands in front. 32500000 has eight:
    // the 3 is cut, 2500000 gives meridian 9, then the 2 is cut and 500000 remains. Six digits
    // hold no zone and are taken as meridian 15.
    switch (Vorkommastellen(text)) {
    case 6:
        zm = 15;
        break;
    case 7:
        zm = ZoneAusRechtswert(p.Rechtswert, QStringLiteral("GRS1980"));
        text = text.mid(1);
        break;
    case 8:
        text = text.mid(1);
        zm = ZoneAusRechtswert(Val(text), QStringLiteral("GRS1980"));
        text = text.mid(1);
        break;
    default:
        break;
    }
    return UTMInvers(p, Val(text), zm);
}

ProjKoordinate UTMAusGeographisch(const GeoKoordinate& g, int zm)
{
    // The angles pass through number texts before and after the change to radians, which limits
    // them to the digits ZahlText writes.
    const double phi = Val(ZahlText(BogenmassAusGradText(ZahlText(g.Breite))));
    const double lambda = Val(ZahlText(BogenmassAusGradText(ZahlText(g.Laenge))));
    const auto r = Vorwärts(GRS1980(), phi, lambda, 0.9996, FalseEasting(zm, QStringLiteral("GRS1980")), zm);
    return Proj(g, r[0], r[1]);
}

GeoKoordinate GeographischAusGaussKrüger(const ProjKoordinate& p, int zm)
{
    if (zm == 0) {
        const QString t = TrimZeichen(ZahlText(p.Rechtswert));
        if (Vorkommastellen(t) != 7)
            return {};
        // The strip digit decides: 3500000 gives 3 * 3 = 9. A leading 0, 8 or 9 gives 0, 24 or 27,
        // which FalseEasting answers with 0.
        zm = (t[0].unicode() - '0') * 3;
    }
    const double fe = FalseEasting(zm, QStringLiteral("Bessel"));
    if (fe == 0)
        return {};
    const Ellipsoid& el = Bessel();
    // The scale is 1 here, and the inversion must run on Bessel before the datum shift, because
    // the grid belongs to that ellipsoid.
    auto r = TM_Inverse(p.Hochwert, p.Rechtswert, el.a, el.b, 1, fe, zm);
    if (!Endlich(r[0], r[1]))
        return {};
    DHDNZuETRS89(r[0], r[1]);
    return Geo(p, r[0], r[1]);
}

ProjKoordinate GaussKrügerAusGeographisch(const GeoKoordinate& g, int zm)
{
    const double fe = FalseEasting(zm, QStringLiteral("Bessel"));
    if (fe == 0)
        return {};
    double phi = g.Breite * GradZuRad, lambda = g.Laenge * GradZuRad;
    // The shift comes first, since the angles must refer to Bessel before they are projected on
    // it.
    ETRS89ZuDHDN(phi, lambda);
    const auto r = Vorwärts(Bessel(), phi, lambda, 1, fe, zm);
    return Proj(g, r[0], r[1]);
}

bool IstGaussKrüger(const QString& epsg)
{
    const QString t = TrimZeichen(epsg);
    return t == QLatin1String("31466") || t == QLatin1String("31467") || t == QLatin1String("31468") ||
           t == QLatin1String("31469");
}

int MittelmeridianAusEPSG(const QString& epsg)
{
    const QString t = TrimZeichen(epsg);
    bool ok = false;
    const int code = t.toInt(&ok);
    if (!ok)
        return 0;
    // 25832 gives 32 * 6 - 183 = 9, and 31467 below gives 3 * 3 = 9. For an unknown code 0 goes
    // back, at which the EPSG conversions stop.
    if (code >= 25831 && code <= 25834)
        return (code - 25800) * 6 - 183;
    if (code >= 31466 && code <= 31469)
        return (code - 31464) * 3;
    return 0;
}

GeoKoordinate GeographischAusEPSG(const ProjKoordinate& p, const QString& epsg)
{
    const int zm = MittelmeridianAusEPSG(epsg);
    if (zm == 0)
        return {};
    // Gauss-Krüger eastings keep their leading digit because the false easting contains it; a UTM
    // easting of 32500000 is reduced to 500000.
    if (IstGaussKrüger(epsg))
        return GeographischAusGaussKrüger(p, zm);
    // A zone number in front of the six-digit easting drops.
    return UTMInvers(p, p.Rechtswert >= 1000000 ? std::fmod(p.Rechtswert, 1000000.0) : p.Rechtswert, zm);
}

ProjKoordinate EPSGAusGeographisch(const GeoKoordinate& g, const QString& epsg)
{
    const int zm = MittelmeridianAusEPSG(epsg);
    if (zm == 0)
        return {};
    if (IstGaussKrüger(epsg))
        return GaussKrügerAusGeographisch(g, zm);
    return UTMAusGeographisch(g, zm);
}

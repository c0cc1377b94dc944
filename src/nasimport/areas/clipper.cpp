// The intersection of a parcel with one candidate area, in process with the polygon
// library: the same grid (three decimals), roles (parcel as subject, area as clip) and fill
// (non-zero for both) as the clip files of the exchange format, without files or processes.
// Each piece comes from its own intersection; a failure gives no piece.
#include "nasimport/areas/flaechen_intern.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/prozesssperre.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/clipper_schnitt.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <cmath>

namespace {

constexpr double Raster = 1000.0;            // three decimals: 1 mm
constexpr double Wertegrenze = 1e15;

// The rings as the clip text lists them: the outer rings, then the inner rings when the first
// of them has two points or more; every stored point, the closing one included.
ClipperLib::Paths Pfade(const KoordRinge& aussen, const KoordRinge& innen)
{
    ClipperLib::Paths pfade;
    auto hinzu = [&](const KoordRinge& ringe) {
        for (const KoordRing& r : ringe) {
            ClipperLib::Path pfad;
            pfad.reserve(r.Punkte.size());
            for (const KoordPunkt& p : r.Punkte) {
                const double x = p.Rechtswert * Raster, y = p.Hochwert * Raster;
                if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > Wertegrenze || std::fabs(y) > Wertegrenze)
                    throw KoordFehler(QStringLiteral("Fehler: [Koordinate außerhalb des Wertebereichs: %1,%2]")
                                          .arg(ZahlText(p.Rechtswert), ZahlText(p.Hochwert)));
                pfad.emplace_back(std::llround(x), std::llround(y));
            }
            pfade.push_back(std::move(pfad));
        }
    };
    hinzu(aussen);
    if (!innen.empty() && innen.front().Punkte.size() >= 2)
        hinzu(innen);
    return pfade;
}

QString SvgPfad(const KoordRinge& ringe, double emin, double nmax)
{
    QString d;
    for (const KoordRing& r : ringe) {
        for (std::size_t i = 0; i < r.Punkte.size(); ++i)
            d += (i == 0 ? QStringLiteral("M") : QStringLiteral(" L")) +
                 ZahlFormat(r.Punkte[i].Rechtswert - emin, QStringLiteral("0.000")) + QLatin1Char(' ') +
                 ZahlFormat(nmax - r.Punkte[i].Hochwert, QStringLiteral("0.000"));
        d += QStringLiteral(" Z ");
    }
    return d;
}

// The drawing of one intersection: parcel, area and piece, written to a name that is free.
void Zeichnen(const QString& ordner, const QString& name, const KoordRinge& flst, const KoordRinge& fläche,
              const KoordRinge& stück)
{
    double emin = 1e300, nmin = 1e300, emax = -1e300, nmax = -1e300;
    for (const KoordRinge* rs : {&flst, &fläche})
        for (const KoordRing& r : *rs)
            for (const KoordPunkt& p : r.Punkte) {
                emin = std::min(emin, p.Rechtswert), emax = std::max(emax, p.Rechtswert);
                nmin = std::min(nmin, p.Hochwert), nmax = std::max(nmax, p.Hochwert);
            }
    if (emin > emax)
        return;
    const QString b = ZahlFormat(emax - emin, QStringLiteral("0.000")), h = ZahlFormat(nmax - nmin, QStringLiteral("0.000"));
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">\n")
                      .arg(b, h);
    svg += QStringLiteral("<path fill=\"none\" stroke=\"blue\" stroke-width=\"0.2\" fill-rule=\"nonzero\" d=\"%1\"/>\n")
               .arg(SvgPfad(flst, emin, nmax));
    svg += QStringLiteral("<path fill=\"none\" stroke=\"green\" stroke-width=\"0.2\" fill-rule=\"nonzero\" d=\"%1\"/>\n")
               .arg(SvgPfad(fläche, emin, nmax));
    svg += QStringLiteral("<path fill=\"red\" fill-opacity=\"0.4\" stroke=\"red\" stroke-width=\"0.1\" d=\"%1\"/>\n</svg>\n")
               .arg(SvgPfad(stück, emin, nmax));
    QDir().mkpath(ordner);
    QString ziel = ordner + name + QStringLiteral(".svg");
    for (int n = 2; QFile::exists(ziel); ++n)
        ziel = ordner + name + QStringLiteral("_") + QString::number(n) + QStringLiteral(".svg");
    QFile d(ziel);
    if (d.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        d.write(svg.toUtf8());
}

}  // namespace

KoordRinge NaSchnitt(const KoordRinge& flstAussen, const KoordRinge& flstInnen, const KoordRinge& aussen,
                     const KoordRinge& innen)
{
    const ClipperLib::Paths s = Pfade(flstAussen, flstInnen);
    const ClipperLib::Paths c = Pfade(aussen, innen);
    const ClipperLib::Paths lösung = NonZeroSchnitt(s, c);
    KoordRinge ringe;
    ringe.reserve(lösung.size());
    for (const auto& pfad : lösung) {
        KoordRing r;
        r.Punkte.reserve(pfad.size() + 1);
        for (const auto& p : pfad)
            r.Punkte.push_back({static_cast<double>(p.X) / Raster, static_cast<double>(p.Y) / Raster});
        if (!pfad.empty())
            r.Punkte.push_back(r.Punkte.front());
        ringe.push_back(std::move(r));
    }
    return ringe;
}

QString NaZeichnungsOrdner()
{
    QString ordner = tempArbeitsverzeichnis;
    if (!ordner.isEmpty() && !ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    return ordner + QStringLiteral("na-zeichnungen-") + QString::number(ProzessKennung()) +
           QLatin1Char('/');
}

namespace flaechen {

double StückBerechnen(Lauf& l, const Flurstück& p, const Klasse& c, const Fläche& a)
{
    using namespace zusammenstellung;
    KoordRinge stück;
    bool fehlt = false;
    try {
        stück = NaSchnitt(p.aussen, p.innen, a.aussen, a.innen);
    } catch (const KoordFehler&) {
        fehlt = true;
    }
    if (l.f->chkSVGlöschen != 1 && !fehlt) {
        // Seconds since midnight as a single-precision number, then numerator, denominator,
        // class and running number of the area.
        const float timer = static_cast<float>(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
        const QString name = QString::number(timer, 'g', 7) + QLatin1Char('_') + p.fkz.mid(9, 5) + QLatin1Char('-') +
                             p.fkz.mid(14, 4) + QLatin1Char('_') + c.name + QStringLiteral("_Nr.") +
                             QString::number(a.nr);
        Zeichnen(l.zeichnungsOrdner, name, p.aussen, a.aussen, stück);
    }
    if (fehlt) {
        LogZeile(QStringLiteral(", Flst.: ") + ZahlText(Val(p.fkz.mid(9, 5))) + QLatin1Char('/') +
                 ZahlText(Val(p.fkz.mid(14, 4))) + QStringLiteral(" Clipp-File fehlt!"));
        return 0;
    }
    if (stück.empty()) {
        Zeile([&] { return QStringLiteral(", ") + l.Prozent() + QStringLiteral("%; keine Clipping-Fläche gefunden!") +
              QStringLiteral("; Fläche: ") + c.name + QStringLiteral("; FKZ: ") + p.fkz; });
        return 0;
    }
    return FlaecheUTMKorrigiert(stück);
}

}  // namespace flaechen

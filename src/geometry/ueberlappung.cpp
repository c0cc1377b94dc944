/*
 * Decides in stages whether two polygons share area and computes the shared part. Vertices are
 * first shifted to a reference corner and rounded to a centimetre grid, where one polygon waits in
 * the shared ClipPolygon1 and the other arrives as an argument. ClipPolygon1 must therefore be
 * filled with the same reference corner before the overlap test runs. The exact intersection is
 * separate: it reads clip texts, scales them to integers, intersects them and writes clip text
 * again. The vertex comparison uses neither path and works on sorted texts in two shared lists.
 */
#include "geometry/ueberlappung.h"

#include <QDebug>
#include <QTime>
#include <algorithm>
#include <cmath>
#include "geometry/clipper_schnitt.h"
#include "common/ereignisse.h"
#include "common/zahl.h"
#include "geometry/ringe.h"

namespace {

// In grid units, so 327.67 m. The limit is one-sided: points north or east of the reference corner
// have negative grid values and never reach it.
constexpr std::int64_t GitterGrenze = 32767;
// Coordinates beyond this (in grid or clip units) are no real survey data and would leave
// the range of the polygon library.
constexpr double Wertegrenze = 1e15;

void Protokoll(const QString& beschreibung)
{
    const QString zeile = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(", ERR: ") +
                          beschreibung + QStringLiteral(", PolyClipp...") + QStringLiteral("\r\n");
    // The receiver gets the line with its CR LF; the warning output ends lines itself, so there
    // the line end is trimmed off.
    if (PolyClippingProtokoll)
        PolyClippingProtokoll(zeile);
    else
        qWarning().noquote() << zeile.trimmed();
}

// Vertices are compared through this text, so differences that vanish at three decimals do not
// count.
QString EckpunktText(const KoordPunkt& p)
{
    return ZahlFormat(p.Rechtswert, QStringLiteral("0.000")) + QLatin1Char(' ') +
           ZahlFormat(p.Hochwert, QStringLiteral("0.000"));
}

// Takes the first `anzahl` points, which lets a caller leave out a trailing element; a larger
// count than the vector holds is cut to its size.
ClipperLib::Path AlsPfad(const std::vector<GitterPunkt>& punkte, std::size_t anzahl)
{
    ClipperLib::Path pfad;
    pfad.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl && i < punkte.size(); ++i)
        pfad.emplace_back(punkte[i].x, punkte[i].y);
    return pfad;
}

// Ring set of a clip text as polygon library paths, coordinates times 10^stellen.
ClipperLib::Paths ClipPfade(const QString& text, int stellen)
{
    const double faktor = std::pow(10.0, stellen);
    ClipperLib::Paths pfade;
    for (const auto& ring : ClipTextZuRing(text)) {
        ClipperLib::Path pfad;
        pfad.reserve(ring.Punkte.size());
        for (const auto& p : ring.Punkte) {
            // With three decimals, 12.3456 becomes 12345.6 and is stored as 12346. The range test
            // must come before the rounding, because llround has no defined result for values that
            // do not fit its integer type.
            const double x = p.Rechtswert * faktor, y = p.Hochwert * faktor;
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > Wertegrenze || std::fabs(y) > Wertegrenze)
                throw KoordFehler(QStringLiteral("Fehler: [Koordinate außerhalb des Wertebereichs: %1,%2]")
                                      .arg(ZahlText(p.Rechtswert), ZahlText(p.Hochwert)));
            pfad.emplace_back(std::llround(x), std::llround(y));
        }
        pfade.push_back(std::move(pfad));
    }
    return pfade;
}

}  // namespace

void SortierListe::AddItem(const QString& text, qsizetype index)
{
    if (index < 0 || index >= einträge.size())
        einträge.append(text);
    else
        einträge.insert(index, text);
}

void SortierListe::SortierenOhneDoppelte()
{
    // The old entries are moved out and inserted one by one into the emptied list: "b", "a", "b"
    // grows to "a", "b", "b", and the pass below leaves "a", "b".
    QStringList alt;
    alt.swap(einträge);
    einträge.reserve(alt.size());
    // Each entry goes in front of the first one already greater, so equal entries keep
    // their order of arrival (binary comparison of the character codes).
    for (const QString& t : alt) {
        auto pos = std::upper_bound(einträge.begin(), einträge.end(), t,
                                    [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
        einträge.insert(pos, t);
    }
    // Runs from the end so that a removal shifts only entries already checked. The signed index
    // makes an empty list start at -1 and skip the loop.
    for (qsizetype i = einträge.size() - 1; i >= 1; --i)
        if (einträge[i] == einträge[i - 1])
            einträge.removeAt(i);
}

bool InsGitter(double e, double n, double eRef, double nRef, GitterPunkt* punkt)
{
    // The axes are swapped and reversed: x grows to the south, y to the west. With the corner at E
    // 1000, N 2000, the point E 990.5, N 1999.25 gives x = 75, y = 950. On failure `punkt` is left
    // untouched.
    const double x = (nRef - n) * 100, y = (eRef - e) * 100;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > Wertegrenze || std::fabs(y) > Wertegrenze)
        return false;
    punkt->x = GanzzahlGerade(x);
    punkt->y = GanzzahlGerade(y);
    return true;
}

void ClipPolygon1Füllen(const KoordRinge& ringe, double eRef, double nRef)
{
    ClipPolygon1.clear();
    if (ringe.empty() || ringe.front().Punkte.empty())
        return;
    const auto& punkte = ringe.front().Punkte;
    // Sized for the whole ring although the closing point is not copied; the spare last element is
    // what RegionÜberlappt cuts off again.
    ClipPolygon1.resize(punkte.size());
    for (std::size_t i = 0; i + 1 < punkte.size(); ++i)
        if (!InsGitter(punkte[i].Rechtswert, punkte[i].Hochwert, eRef, nRef, &ClipPolygon1[i]))
            ClipPolygon1[i] = GitterPunkt{};
}

bool PolyClipping(const KoordRinge& ringe, double eRef, double nRef)
{
    DoEvents();
    const bool ergebnis = RegionÜberlappt(ringe, eRef, nRef);
    DoEvents();
    return ergebnis;
}

bool RegionÜberlappt(const KoordRinge& ringe, double eRef, double nRef)
{
    bool ergebnis = false;
    // The test for empty matters because the size is unsigned and 0 - 1 would wrap to a huge
    // count.
    const std::size_t obergrenze1 = ClipPolygon1.empty() ? 0 : ClipPolygon1.size() - 1;
    const ClipperLib::Path region1 = AlsPfad(ClipPolygon1, obergrenze1);

    std::vector<GitterPunkt> punkte2;
    if (!ringe.empty() && !ringe.front().Punkte.empty()) {
        const auto& ring = ringe.front().Punkte;
        const std::size_t n = ring.size() - 1;
        punkte2.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            GitterPunkt g;
            if (!InsGitter(ring[i].Rechtswert, ring[i].Hochwert, eRef, nRef, &g)) {
                Protokoll(QStringLiteral("Überlauf bei Punkt %1 (%2 %3)")
                              .arg(i)
                              .arg(ZahlText(ring[i].Rechtswert), ZahlText(ring[i].Hochwert)));
                // The point is logged and left out, so its two neighbours become directly
                // connected.
                continue;
            }
            // Far to the west or south: the clipping program decides.
            if (g.x > GitterGrenze || g.y > GitterGrenze) {
                // One point such as x = 40000 (400 m south) settles the answer, and the
                // intersection below is skipped.
                ergebnis = true;
                break;
            }
            punkte2.push_back(g);
        }
    }

    // Every doubtful outcome here counts as overlap, since a wrong False would drop a candidate
    // before the exact intersection. A polygon with fewer than three points adds no area, so the
    // answer stays False.
    if (!ergebnis) {
        try {
            ClipperLib::Clipper clipper;
            clipper.AddPath(region1, ClipperLib::ptSubject, true);
            clipper.AddPath(AlsPfad(punkte2, punkte2.size()), ClipperLib::ptClip, true);
            ClipperLib::Paths schnitt;
            if (!clipper.Execute(ClipperLib::ctIntersection, schnitt, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
                ergebnis = true;  // a failed intersection counts as overlap
            // Only pieces with area count. The sign of the area depends on the direction of the
            // path, hence the comparison with zero instead of a positive bound.
            for (const auto& p : schnitt)
                if (p.size() >= 3 && ClipperLib::Area(p) != 0)
                    ergebnis = true;
        } catch (const std::exception& fehler) {
            Protokoll(QString::fromLocal8Bit(fehler.what()));
            ergebnis = true;
        }
    }
    return ergebnis;
}

bool PolyClipping(const KoordRinge& ringe, const QString&, const QString&, long, const QString&, double eRef,
                  double nRef)
{
    return PolyClipping(ringe, eRef, nRef);
}

bool RingVergleich(const KoordRinge& a, const KoordRinge& b)
{
    // Cleared before the early return, so a rejected comparison leaves empty lists and a False
    // flag instead of the previous result.
    lbA.Clear();
    lbB.Clear();
    RingVergleichGleich = false;
    if (a.empty() || b.empty() || a.front().Punkte.size() < 2 || b.front().Punkte.size() < 2)
        return false;
    RingVergleichGleich = true;
    for (const auto& r : a)
        for (const auto& p : r.Punkte)
            lbA.AddItem(EckpunktText(p));
    for (const auto& r : b)
        for (const auto& p : r.Punkte)
            lbB.AddItem(EckpunktText(p));
    // Sorting and removing repetitions turns both lists into sets. A closed ring P, Q, R, P and
    // the same ring started at Q both end as three texts and compare equal.
    lbA.SortierenOhneDoppelte();
    lbB.SortierenOhneDoppelte();
    const bool gleich = lbA.Einträge() == lbB.Einträge();
    RingVergleichGleich = gleich;
    return gleich;
}

bool RechteckeÜberlappen(double a1, double a2, double a3, double a4, double b1, double b2, double b3, double b4,
                         const QString&, const QString&)
{
    // The extents must meet on both axes: eastings 0 to 10 and 10 to 20 meet because 10 <= 10, but
    // the northings must meet as well.
    return b2 <= a4 && b4 >= a2 && b1 <= a3 && b3 >= a1;
}

// Under the non-zero rule a hole stays open only if its ring runs against the outer ring, unlike
// the even-odd test above. Library exceptions leave as KoordFehler, so callers handle one error
// type.
ClipperLib::Paths NonZeroSchnitt(const ClipperLib::Paths& subjekt, const ClipperLib::Paths& clip)
{
    ClipperLib::Paths lösung;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subjekt, ClipperLib::ptSubject, true);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        if (!clipper.Execute(ClipperLib::ctIntersection, lösung, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            throw KoordFehler(QStringLiteral("Fehler: [Verschneidung der Polygone fehlgeschlagen]"));
    } catch (const ClipperLib::clipperException& fehler) {
        throw KoordFehler(QStringLiteral("Fehler: [%1]").arg(QString::fromLocal8Bit(fehler.what())));
    }
    return lösung;
}

QString ClipperSchnitt(const QString& subjekt, const QString& clip)
{
    constexpr int Stellen = 3;  // the "3" of the command line: decimals kept
    const ClipperLib::Paths s = ClipPfade(subjekt, Stellen);
    const ClipperLib::Paths c = ClipPfade(clip, Stellen);
    const ClipperLib::Paths lösung = NonZeroSchnitt(s, c);

    // Must be the factor used for reading, so that 12346 returns as 12.346. The text holds the
    // number of paths, then for each path its point count and one "x,y" line per point.
    const double faktor = std::pow(10.0, Stellen);
    const QString crlf = QStringLiteral("\r\n");
    QString text = ZahlText(static_cast<std::int64_t>(lösung.size())) + crlf;
    for (const auto& pfad : lösung) {
        text += ZahlText(static_cast<std::int64_t>(pfad.size())) + crlf;
        for (const auto& p : pfad) {
            text += ZahlText(static_cast<double>(p.X) / faktor);
            text += QLatin1Char(',');
            text += ZahlText(static_cast<double>(p.Y) / faktor);
            text += crlf;
        }
    }
    return text;
}

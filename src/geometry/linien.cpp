/*
 * Constructs offset lines, intersects lines, tests points against segments and splits coordinate
 * lists into segment texts. The offset functions return a KoordLinie that can go straight into the
 * intersection or the segment test. Directions are in gon, clockwise from north, so subtracting
 * 100 turns a quarter circle to the left.
 */
#include "geometry/linien.h"

#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "common/text.h"
#include "geometry/winkel.h"

KoordLinie ParalleleLinie(double e1, double n1, double e2, double n2, double d)
{
    const PolarWert ts = RichtungStrecke(e1, n1, e2, n2);
    KoordLinie l;
    // A positive d shifts to the left of the direction of travel: (0,0) to (0,10) with d = 2
    // becomes (-2,0) to (-2,10).
    l.Anfang = Polarpunkt(ts.Richtung - 100, d, e1, n1);
    l.Ende = Polarpunkt(ts.Richtung, ts.Strecke, l.Anfang.Rechtswert, l.Anfang.Hochwert);
    return l;
}

KoordLinie VersetzteLinie(double e, double n, double d, double t)
{
    KoordLinie l;
    l.Anfang = Polarpunkt(t - 100, d, e, n);
    // The length of 10 m only gives the line a second point; its direction is what counts when it
    // is intersected.
    l.Ende = Polarpunkt(t, 10, l.Anfang.Rechtswert, l.Anfang.Hochwert);
    return l;
}

KoordPunkt GeradenSchnittpunkt(const KoordLinie& linie1, const KoordLinie& linie2)
{
    const KoordPunkt& a = linie1.Anfang;
    const KoordPunkt& b = linie1.Ende;
    const KoordPunkt& c = linie2.Anfang;
    const KoordPunkt& d = linie2.Ende;
    const double num = (d.Rechtswert - c.Rechtswert) * (a.Hochwert - d.Hochwert) -
                       (a.Rechtswert - d.Rechtswert) * (d.Hochwert - c.Hochwert);
    const double den = (b.Rechtswert - a.Rechtswert) * (d.Hochwert - c.Hochwert) -
                       (d.Rechtswert - c.Rechtswert) * (b.Hochwert - a.Hochwert);
    // The denominator is 0 for parallel lines and when one line has two equal points.
    if (den == 0)
        return {};
    const double u = num / den;
    if (u == 0)
        return {};
    return KoordPunkt{RundenGerade(a.Rechtswert + u * (b.Rechtswert - a.Rechtswert), 5),
                      RundenGerade(a.Hochwert + u * (b.Hochwert - a.Hochwert), 5)};
}

bool PunktAufStrecke(const KoordPunkt& p, const KoordLinie& l)
{
    const double s = Strecke(l.Anfang.Rechtswert, l.Anfang.Hochwert, l.Ende.Rechtswert, l.Ende.Hochwert);
    const double s1 = Strecke(l.Anfang.Rechtswert, l.Anfang.Hochwert, p.Rechtswert, p.Hochwert);
    const double s2 = Strecke(l.Ende.Rechtswert, l.Ende.Hochwert, p.Rechtswert, p.Hochwert);
    // The detour over p must equal the length to the millimetre. The sideways tolerance is
    // therefore larger: 0.1 m beside the middle of a 100 m segment adds only 0.0002 m and still
    // counts as on it.
    return RundenGerade(s1 + s2, 3) == RundenGerade(s, 3);
}

QStringList StreckenAusKoordinatenliste(const QString& liste, const QString& trenner)
{
    QStringList ergebnis;
    const QString text = MehrfachLeerzeichenEntfernen(liste);
    // Tested before splitting, because an empty separator would cut the text into single
    // characters.
    if (trenner.isEmpty()) {
        Meldung(QStringLiteral("Koordinaten-Trenner ohne Daten!"), QStringLiteral("Katavo"), Symbol::Keins);
        return ergebnis;
    }
    const QStringList zeilen = text.split(QLatin1Char(';'));
    for (const QString& zeile : zeilen) {
        QStringList werte = zeile.split(trenner);
        if (werte.size() < 4)
            continue;
        for (QString& w : werte)
            w = TrimZeichen(w);
        // Stepping by one point makes each segment start where the previous one ended:
        // "0,0,5,0,5,5" with "," gives "0 0 5 0" and "5 0 5 5". An odd value at the end is
        // ignored.
        for (qsizetype i = 0; i + 3 < werte.size(); i += 2) {
            ergebnis << werte[i] + QLatin1Char(' ') + werte[i + 1] + QLatin1Char(' ') + werte[i + 2] +
                            QLatin1Char(' ') + werte[i + 3];
            // i is even, so i + 3 is odd and hits only odd multiples of 1003; the first yield
            // comes at i = 1000.
            if ((i + 3) % 1003 == 0)
                DoEvents();
        }
    }
    return ergebnis;
}

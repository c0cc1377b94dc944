#include "geometry/schraffur.h"

#include <algorithm>
#include <stdexcept>

#include "common/ereignisse.h"
#include "common/zahl.h"
#include "common/text.h"
#include "geometry/linien.h"
#include "geometry/winkel.h"

namespace {

// Sort weight of a character: punctuation (in the order of the common collation tables),
// then digits, then letters without regard to case, then everything else by code.
int Gewicht(QChar c)
{
    static const QString satzzeichen = QStringLiteral(" _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$");
    const qsizetype p = satzzeichen.indexOf(c);
    if (p >= 0)
        return int(p);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return 100 + (c.unicode() - '0');
    if (c.isLetter())
        return 200 + int(c.toLower().unicode());
    return 200 + 0x110000 + int(c.unicode());
}

}  // namespace

bool SchraffurTextKleiner(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ga = Gewicht(a[i]), gb = Gewicht(b[i]);
        if (ga != gb)
            return ga < gb;
    }
    return a.size() < b.size();
}

void SortierteTextliste::Hinzufügen(const QString& text)
{
    auto pos = std::upper_bound(einträge.begin(), einträge.end(), text, SchraffurTextKleiner);
    einträge.insert(pos, text);
}

std::vector<KoordLinie> SchraffurBerechnen(const std::vector<KoordPunkt>& punkte, const QString&, double richtung)
{
    std::vector<KoordLinie> ergebnis(1);  // the placeholder
    const qsizetype letzter = qsizetype(punkte.size()) - 1;
    if (letzter < 2)
        return ergebnis;

    // Outline check, bounding box and sides.
    double minE = 0, minN = 0, maxE = 0, maxN = 0;
    std::vector<KoordLinie> seiten;
    for (qsizetype i = 1; i <= letzter - 1; ++i) {
        const KoordPunkt& p = punkte[size_t(i)];
        if (p.Rechtswert == 0 || ZahlText(p.Rechtswert).toLower().contains(QLatin1String("1e")))
            return ergebnis;
        if (i == 1) {
            minE = maxE = p.Rechtswert;
            minN = maxN = p.Hochwert;
        } else {
            minE = std::min(minE, p.Rechtswert);
            maxE = std::max(maxE, p.Rechtswert);
            minN = std::min(minN, p.Hochwert);
            maxN = std::max(maxN, p.Hochwert);
        }
        seiten.push_back(KoordLinie{p, punkte[size_t(i + 1)]});
    }

    // At right angles to the longest side (the first of equally long ones).
    double längste = 0;
    KoordPunkt p0 = seiten.front().Anfang;
    double w = 0;
    bool gefundenLängste = false;
    for (const KoordLinie& s : seiten) {
        const PolarWert ts = RichtungStrecke(s.Anfang.Rechtswert, s.Anfang.Hochwert, s.Ende.Rechtswert, s.Ende.Hochwert);
        if (ts.Strecke > längste) {
            längste = ts.Strecke;
            p0 = s.Anfang;
            w = ts.Richtung + 100;
            gefundenLängste = true;
        }
    }
    if (!gefundenLängste)
        w = 100;
    if (richtung != 0)
        w = richtung;
    if (w > 400)
        w -= 200;

    // The corner from which lines offset to the left of w sweep across the outline.
    if (w > 300 && w <= 400)
        p0 = {maxE, maxN};
    else if (w > 200 && w <= 300)
        p0 = {minE, maxN};
    else if (w > 100 && w <= 200)
        p0 = {minE, minN};
    else if (w > 0 && w <= 100)
        p0 = {maxE, minN};

    std::vector<KoordPunkt> liste;
    bool gefunden = false;
    int k = 1;
    KoordLinie linie = VersetzteLinie(p0.Rechtswert, p0.Hochwert, k, w);
    for (;;) {
        bool treffer = false;
        LstSchraffur.Leeren();
        const size_t anfang = liste.size();
        for (const KoordLinie& s : seiten) {
            const KoordPunkt x = GeradenSchnittpunkt(linie, s);
            if (x.Rechtswert > 0 && PunktAufStrecke(x, s)) {
                liste.push_back(x);
                treffer = gefunden = true;
                LstSchraffur.Hinzufügen(ZahlText(x.Rechtswert) + QLatin1Char(';') + ZahlText(x.Hochwert));
            }
        }
        if (gefunden && !treffer)
            break;
        if (LstSchraffur.Anzahl() > 1) {
            // The line's points in the order of the list: along the line.
            liste.resize(anfang);
            for (const QString& t : LstSchraffur.Einträge())
                liste.push_back({Val(TextFeld(t, 1, QStringLiteral(";"))), Val(TextFeld(t, 2, QStringLiteral(";")))});
        }
        if (k == 32767)
            throw std::overflow_error("Schraffur: zu viele Linien");
        ++k;
        if (!gefunden && k > 100)
            break;
        linie = VersetzteLinie(p0.Rechtswert, p0.Hochwert, k, w);
    }
    DoEvents();

    for (size_t i = 0; i + 1 < liste.size(); i += 2)
        ergebnis.push_back(KoordLinie{liste[i], liste[i + 1]});
    return ergebnis;
}

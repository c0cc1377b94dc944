#include "geometry/schraffur.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "common/ereignisse.h"
#include "common/zahl.h"
#include "common/zahlbytes.h"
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

namespace {

// A point text "E;N" of the hatch list as bytes: the two 15-digit number texts of ZahlText.
struct Punkttext
{
    char text[2 * ZahlTextBytesGröße + 1];
    int länge = 0, trenner = 0;

    explicit Punkttext(const KoordPunkt& p)
    {
        trenner = ZahlTextBytes(p.Rechtswert, text);
        text[trenner] = ';';
        länge = trenner + 1 + ZahlTextBytes(p.Hochwert, text + trenner + 1);
    }
    QString Text() const { return QString::fromLatin1(text, länge); }
    // Read back as Val reads the two fields (a text without a number, such as "NaN", is 0).
    KoordPunkt Punkt() const { return {Lesen(text, text + trenner), Lesen(text + trenner + 1, text + länge)}; }
    static double Lesen(const char* a, const char* e) { return ZahlTextLesen(a, e); }
};

// The order of SchraffurTextKleiner on the bytes of such texts (ASCII only).
bool PunkttextKleiner(const Punkttext& a, const Punkttext& b)
{
    static const auto gewichte = [] {
        std::array<int, 128> g{};
        for (int c = 0; c < 128; ++c)
            g[size_t(c)] = Gewicht(QChar(c));
        return g;
    }();
    const int n = std::min(a.länge, b.länge);
    for (int i = 0; i < n; ++i) {
        const int ga = gewichte[size_t(a.text[i] & 0x7f)], gb = gewichte[size_t(b.text[i] & 0x7f)];
        if (ga != gb)
            return ga < gb;
    }
    return a.länge < b.länge;
}

// A marker value in an outline: its number text has an exponent after a digit 1 (1E+101).
bool Markiert(double wert)
{
    char text[ZahlTextBytesGröße];
    const int n = ZahlTextBytes(wert, text);
    for (int i = 0; i + 1 < n; ++i)
        if (text[i] == '1' && text[i + 1] == 'E')
            return true;
    return false;
}

}  // namespace

std::vector<KoordLinie> SchraffurBerechnen(const std::vector<KoordPunkt>& punkte, const QString&, double richtung,
                                           bool nachgeben)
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
        if (p.Rechtswert == 0 || Markiert(p.Rechtswert))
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
        const double strecke = Strecke(s.Anfang.Rechtswert, s.Anfang.Hochwert, s.Ende.Rechtswert, s.Ende.Hochwert);
        if (strecke > längste) {
            längste = strecke;
            p0 = s.Anfang;
            w = RichtungStrecke(s.Anfang.Rechtswert, s.Anfang.Hochwert, s.Ende.Rechtswert, s.Ende.Hochwert).Richtung + 100;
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

    // The points of each line are put in the order of their texts (along the line) and
    // taken as those texts read back; the texts are kept as bytes, not as list entries.
    std::vector<KoordPunkt> liste;
    std::vector<Punkttext> texte;
    bool gefunden = false;
    int k = 1;
    KoordLinie linie = VersetzteLinie(p0.Rechtswert, p0.Hochwert, k, w);
    for (;;) {
        bool treffer = false;
        texte.clear();
        for (const KoordLinie& s : seiten) {
            const KoordPunkt x = GeradenSchnittpunkt(linie, s);
            if (x.Rechtswert > 0 && PunktAufStrecke(x, s)) {
                liste.push_back(x);
                treffer = gefunden = true;
                const Punkttext t(x);
                texte.insert(std::upper_bound(texte.begin(), texte.end(), t, PunkttextKleiner), t);
            }
        }
        if (gefunden && !treffer)
            break;
        if (texte.size() > 1) {
            liste.resize(liste.size() - texte.size());
            for (const Punkttext& t : texte)
                liste.push_back(t.Punkt());
        }
        if (k == 32767) {
            // The work list shows the points of the line at which the hatching gave up.
            LstSchraffur.Leeren();
            for (const Punkttext& t : texte)
                LstSchraffur.Hinzufügen(t.Text());
            throw std::overflow_error("Schraffur: zu viele Linien");
        }
        ++k;
        if (!gefunden && k > 100)
            break;
        linie = VersetzteLinie(p0.Rechtswert, p0.Hochwert, k, w);
    }
    // The line that ended the sweep met nothing: the work list is empty.
    LstSchraffur.Leeren();
    if (nachgeben)
        DoEvents();

    for (size_t i = 0; i + 1 < liste.size(); i += 2)
        ergebnis.push_back(KoordLinie{liste[i], liste[i + 1]});
    return ergebnis;
}

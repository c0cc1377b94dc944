/*
 * Splits, trims, searches and rebuilds delimited texts without keeping state between calls. Field
 * functions such as TextFeld and TextFeldVonHinten go through one of two helpers: Stück finds a
 * single piece as a view without building a list, TextTeilen builds the whole list, and both
 * follow the same rules for empty texts and delimiters. Getrimmt then turns the piece found into a
 * text of its own. The more special functions further down combine these with a search or a number
 * conversion from zahl.h.
 */
#include "common/text.h"

#include "common/zahl.h"

#include <stdexcept>

namespace {

// Holds one blank, not an empty text; it is the pattern handed to TrimZeichen.
const QString leer = QStringLiteral(" ");

// Trims blanks at both ends of a view and returns it as text.
QString Getrimmt(QStringView s)
{
    qsizetype a = 0, e = s.size();
    while (a < e && s[a] == QLatin1Char(' '))
        ++a;
    while (e > a && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(a, e - a).toString();
}

// Piece i (0-based) of `text` split at `trenner`; false when it does not exist.
bool Stück(QStringView text, QStringView trenner, qsizetype i, QStringView* stück)
{
    // The view written to `stück` points into `text`, so it must be used while that text lives. On
    // false `*stück` stays untouched.
    if (text.isEmpty() || i < 0)
        return false;
    if (trenner.isEmpty()) {
        if (i != 0)
            return false;
        *stück = text;
        return true;
    }
    // Skips i delimiters, then cuts up to the next one. For "a;b;c" and i = 1 the start is 2 and
    // the end 3, giving "b"; "a;" has an empty piece 1.
    qsizetype anfang = 0;
    for (qsizetype k = 0; k < i; ++k) {
        qsizetype p = text.indexOf(trenner, anfang);
        if (p < 0)
            return false;
        anfang = p + trenner.size();
    }
    qsizetype ende = text.indexOf(trenner, anfang);
    if (ende < 0)
        ende = text.size();
    *stück = text.mid(anfang, ende - anfang);
    return true;
}

}  // namespace

QStringList TextTeilen(const QString& text, const QString& trenner)
{
    if (text.isEmpty())
        return {};
    // QString::split with an empty separator would cut the text into single characters, so this
    // case is answered beforehand.
    if (trenner.isEmpty())
        return {text};
    return text.split(trenner, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString TrimRechts(const QString& text, const QString& muster)
{
    // Each text ends with the empty pattern, and chopping nothing would loop forever; TrimLinks
    // has the same guard.
    if (muster.isEmpty())
        return text;
    QStringView s(text);
    while (s.endsWith(muster))
        s.chop(muster.size());
    return s.size() == text.size() ? text : s.toString();
}

QString TrimLinks(const QString& text, const QString& muster)
{
    if (muster.isEmpty())
        return text;
    QStringView s(text);
    while (s.startsWith(muster))
        s = s.mid(muster.size());
    return s.size() == text.size() ? text : s.toString();
}

QString TrimZeichen(const QString& text, const QString& muster)
{
    // The right end goes first, which matters for a pattern that overlaps itself: "ababa" with
    // "aba" leaves "ab", the other order would leave "ba".
    return TrimLinks(TrimRechts(text, muster), muster);
}

QString LeerzeichenEntfernen(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}

QString MehrfachLeerzeichenEntfernen(const QString& text)
{
    QString t;
    t.reserve(text.size());
    // Set while inside a run, so the first blank of a run is kept and the others are dropped.
    bool blank = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ')) {
            if (blank)
                continue;
            blank = true;
        } else {
            blank = false;
        }
        t.append(c);
    }
    return TrimZeichen(t, leer);
}

QString ErsetzenBisKeinTreffer(const QString& text, const QString& muster, const QString& ersatz)
{
    if (muster.isEmpty())
        return text;
    QString t = text;
    if (ersatz.contains(muster))
        return t.replace(muster, ersatz);
    // A shrinking replacement (the usual "  " by " ") ends after a few passes; the bound
    // only guards against rewriting rules that would grow forever.
    qsizetype pässe = text.size() + 1;
    // With a rule that turns two blanks into one, four blanks become two in the first pass and one
    // in the second.
    while (t.contains(muster) && pässe-- > 0)
        t.replace(muster, ersatz);
    return t;
}

QString TextFeld(const QString& text, int n, const QString& trenner)
{
    if (n < 1 || text.isEmpty())
        return {};
    QStringView stück;
    if (text.contains(QLatin1Char('\t'))) {
        QString ohne = text;
        ohne.remove(QLatin1Char('\t'));
        if (!Stück(ohne, trenner, n - 1, &stück))
            return {};
        // `stück` looks into the local `ohne`, so the copy made by Getrimmt has to happen inside
        // this block.
        return Getrimmt(stück);
    }
    if (!Stück(text, trenner, n - 1, &stück))
        return {};
    return Getrimmt(stück);
}

QString TextFeldVonHinten(const QString& text, int n, const QString& trenner)
{
    if (n < 1 || text.isEmpty())
        return {};
    QStringList teile = TextTeilen(text, trenner);
    if (n > teile.size())
        return {};
    return Getrimmt(teile.at(teile.size() - n));
}

QString LetztesFeld(const QString& text, const QString& trenner)
{
    if (text.isEmpty())
        throw std::out_of_range("LetztesFeld: leerer Text");
    if (trenner.isEmpty())
        return Getrimmt(text);
    // Searches from the right, while TextFeldVonHinten splits from the left; they differ when
    // delimiters overlap: "a;;;b" at ";;" gives "b" here and ";b" there.
    qsizetype p = text.lastIndexOf(trenner);
    return Getrimmt(p < 0 ? QStringView(text) : QStringView(text).mid(p + trenner.size()));
}

QString LetzterTeil(const QString& text, const QString& trenner)
{
    if (text.isEmpty())
        return {};
    return LetztesFeld(text, trenner);
}

QString OhneLetztesFeld(const QString& text, const QString& trenner)
{
    if (text.isEmpty() || trenner.isEmpty())
        return {};
    qsizetype p = text.lastIndexOf(trenner);
    if (p < 0)
        return {};
    return text.left(p);
}

QStringList LetztesFeldAbtrennen(const QString& text, const QString& trenner)
{
    if (text.isEmpty())
        return {};
    // For "a b  c" at a blank the last field is "c", and " c" is removed from the original text,
    // which leaves "a b " and, trimmed, "a b".
    QString letztes = TextFeldVonHinten(MehrfachLeerzeichenEntfernen(text), 1, trenner);
    QString rest = text;
    QString weg = trenner + letztes;
    if (!weg.isEmpty())
        rest.remove(weg);
    rest = TrimZeichen(rest, leer);
    return (rest + QLatin1Char('|') + letztes).split(QLatin1Char('|'));
}

QString TextVor(const QString& text, const QString& trenner)
{
    QStringView stück;
    // Works without TextFeld's TAB removal, so a TAB can be the delimiter here and in TextNach.
    if (!Stück(text, trenner, 0, &stück))
        return {};
    return Getrimmt(stück);
}

QString TextNach(const QString& text, const QString& trenner)
{
    QStringView stück;
    if (!Stück(text, trenner, 1, &stück))
        return {};
    return Getrimmt(stück);
}

int AnzahlVorkommen(const QString& text, const QString& muster, Vergleich vergleich)
{
    // An empty pattern would be found at every position; ListeWiederholen treats the -1 like no
    // occurrence.
    if (muster.isEmpty())
        return -1;
    Qt::CaseSensitivity cs = vergleich == Vergleich::Exakt ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int anzahl = 0;
    qsizetype p = text.indexOf(muster, 0, cs);
    while (p >= 0) {
        ++anzahl;
        p = text.indexOf(muster, p + 1, cs);
    }
    return anzahl;
}

QString ListeWiederholen(const QString& text, const QString& muster, const QString& eintrag)
{
    int n = AnzahlVorkommen(text, muster, Vergleich::OhneGroßKlein);
    if (n <= 0)
        return {};
    QStringList l;
    l.reserve(n);
    for (int i = 0; i < n; ++i)
        l.append(eintrag);
    return l.join(QLatin1Char(','));
}

QString WMSLayerAuswahl(const QString& einträge, const QString& schalter)
{
    QStringList items = TextTeilen(einträge, QStringLiteral("}{"));
    QStringList flags = TextTeilen(schalter, QStringLiteral(","));
    QStringList namen;
    for (qsizetype i = 0; i < flags.size(); ++i) {
        // For the items "a~x}{b~y" and the flags "false,true" the result is "b". A flag with a
        // blank, such as " true", does not count.
        if (flags.at(i) == QLatin1String("true") && i < items.size())
            namen.append(TextFeld(items.at(i), 1, QStringLiteral("~")));
    }
    return namen.join(QLatin1Char(','));
}

QString ErsetzeListe(const QString& text, const QStringList& liste)
{
    if (liste.size() < 2)
        return text;
    QString t = text;
    const QString& ziel = liste.last();
    // Later elements also see what earlier ones put in: "a" with the list a, b, bc first becomes
    // "bc" and then "bcc".
    for (qsizetype i = 0; i + 1 < liste.size(); ++i)
        if (!liste.at(i).isEmpty())
            t.replace(liste.at(i), ziel);
    return t;
}

QString KommaZuPunkt(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString MidVonRechts(const QString& text, int start, int länge)
{
    if (start < 1)
        throw std::out_of_range("MidVonRechts: Startposition kleiner 1");
    if (länge < 0)
        throw std::out_of_range("MidVonRechts: negative Länge");
    // `ende` lies behind the last character wanted: for (abcdef, 2, 3) it is 6 - 1 = 5, the start
    // is 5 - 3 = 2, and characters 2 to 4 are "cde".
    qsizetype ende = text.size() - (qsizetype(start) - 1);
    if (ende <= 0)
        return {};
    qsizetype anfang = ende - länge;
    if (anfang < 0)
        anfang = 0;
    return text.mid(anfang, ende - anfang);
}

QString OhneZiffern(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            t.append(c);
    return t;
}

QString ErstesEnthaltenesListenelement(const QString& text, const QString& liste)
{
    if (text.isEmpty())
        return {};
    // An empty element is returned as an empty text, the same answer as no match;
    // EnthältListenelement tells the two apart.
    for (const QString& e : TextTeilen(liste, QStringLiteral(",")))
        if (e.isEmpty() || text.contains(e))
            return e;
    return {};
}

bool EnthältListenelement(const QString& text, const QString& liste)
{
    if (text.isEmpty())
        return false;
    for (const QString& e : TextTeilen(liste, QStringLiteral(",")))
        if (e.isEmpty() || text.contains(e))
            return true;
    return false;
}

bool IstPositiveZahl(const QString& text)
{
    double v = 0;
    return ZahlLesen(text, &v) && v > 0;
}

QString BruchNormalisieren(const QString& text, BruchNenner nenner)
{
    const QString strich = QStringLiteral("/");
    const double a = Val(TextFeld(text, 1, strich));
    const double b = Val(TextFeld(text, 2, strich));
    QString r = ZahlText(a);
    // Without a "/" field 2 is empty, and a further "/" ends the denominator: "1/2/3" gives "1/2".
    if (nenner == BruchNenner::NurPositiv ? b > 0 : b != 0)
        r += strich + ZahlText(b);
    return r;
}

QString NodeIdAusURL(const QString& url)
{
    const QString marke = QStringLiteral("nodeid=");
    QString klein = url.toLower();
    if (!klein.contains(marke))
        return {};
    // The value comes out lower-cased too: "?NodeId=AB1&v=2" gives "ab1&v=2" here and
    // "nodeid=ab1&" in the end.
    QString wert = TextFeld(klein, 2, marke);
    qsizetype p = wert.indexOf(QLatin1Char('&'));
    if (p >= 0)
        wert.truncate(p);
    return marke + wert + QLatin1Char('&');
}

QString SQLHochkommaVerdoppeln(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString WerteZuSchlüsselSammeln(const QString& text, const QString& schlüssel)
{
    QStringList zeilen = TextTeilen(text, QStringLiteral("\r\n"));
    QString ergebnis;
    // The lines "K=1" and "K=2", both closed by CR LF, split into three pieces, the last one
    // empty; with the key "K=" the result is "1 _ 2".
    for (qsizetype i = 0; i + 1 < zeilen.size(); ++i) {
        const QString& z = zeilen.at(i);
        if (!z.contains(schlüssel))
            continue;
        QString wert = TextFeld(z, 2, schlüssel);
        if (ergebnis.isEmpty())
            ergebnis = wert;
        else
            ergebnis += QStringLiteral(" _ ") + wert;
    }
    return ergebnis;
}

bool IstInListe(const QStringList& liste, const QString& wert)
{
    QString w = TrimZeichen(wert, leer);
    for (qsizetype i = 0; i + 1 < liste.size(); ++i)
        if (TrimZeichen(liste.at(i), leer) == w)
            return true;
    return false;
}

QString TextUnverändert(const QString& text) { return text; }

QString ErsteNamen(const QStringList& namen, qsizetype genannt)
{
    QString t = namen.mid(0, genannt).join(QStringLiteral(", "));
    if (namen.size() > genannt)
        t += QStringLiteral(" und ") + QString::number(namen.size() - genannt) + QStringLiteral(" weitere");
    return t;
}

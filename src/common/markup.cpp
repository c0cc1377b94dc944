/*
 * Works on plain text by finding delimiters and keeping what lies between them; nesting is not
 * tracked. The two quote readers share ZwischenZeichen, the list functions split with TextTeilen
 * and read pieces with Val, and ZeitdauerText renders a clock pattern through Uhrzeit before
 * picking fields from it. No call depends on an earlier one.
 */
#include "common/markup.h"

#include "common/text.h"
#include "common/zahl.h"

#include <QStringList>

namespace {

const QString blank = QStringLiteral(" ");

// The text after the first `zeichen` up to the next one (or the end), trimmed; ‹› when the
// character does not occur.
QString ZwischenZeichen(QStringView text, QChar zeichen)
{
    qsizetype a = text.indexOf(zeichen);
    if (a < 0)
        return {};
    qsizetype e = text.indexOf(zeichen, a + 1);
    if (e < 0)
        e = text.size();
    // Two delimiters side by side give length 0 and so an empty text, the same answer as for no
    // delimiter.
    return TrimZeichen(text.mid(a + 1, e - a - 1).toString(), blank);
}

QString Zweistellig(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A time of day in a pattern of "hh", "h", "nn", "n", "ss", "s" and literal characters.
QString Uhrzeit(int sekunden, const QString& format)
{
    // Hours wrap after a day (90000 seconds give hour 1), so ZeitdauerText takes its hours from
    // the total instead.
    int t = sekunden % 86400;
    int h = t / 3600, n = (t / 60) % 60, s = t % 60;
    QString r;
    for (qsizetype i = 0; i < format.size();) {
        QChar c = format.at(i).toLower();
        int wert = c == QLatin1Char('h') ? h : c == QLatin1Char('n') ? n : c == QLatin1Char('s') ? s : -1;
        if (wert < 0) {
            r += format.at(i++);
            continue;
        }
        // A doubled letter is used up as one two-digit field; a third one in a row starts a new
        // field.
        if (i + 1 < format.size() && format.at(i + 1).toLower() == c) {
            r += Zweistellig(wert);
            i += 2;
        } else {
            r += QString::number(wert);
            ++i;
        }
    }
    return r;
}

}  // namespace

QString XmlZeilenwert(const QString& zeile, const QString& tag)
{
    // The separator fits the opening and the closing tag alike: ‹<nr>7</nr>› splits at ‹nr>› into
    // ‹<›, ‹7</› and ‹›, and the leftover ‹</› is removed from piece 1 after trimming.
    QStringList teile = TextTeilen(zeile, tag + QLatin1Char('>'));
    if (teile.size() < 2)
        return {};
    return TrimZeichen(teile.at(1), blank).remove(QStringLiteral("</"));
}

QString XmlTagInhalt(const QString& text, const QString& tag)
{
    // Cutting at the closing tag first and then looking back for the last ">" lets the opening tag
    // carry attributes: ‹<a x="1">7</a>› leaves ‹<a x="1">7›, then ‹7›.
    QString vor = TextFeld(text, 1, QStringLiteral("</") + tag + QLatin1Char('>'));
    return TextFeldVonHinten(vor, 1, QStringLiteral(">"));
}

QString XmlErsterElementtext(const QString& zeile)
{
    qsizetype a = zeile.indexOf(QLatin1Char('>'));
    if (a < 0)
        return {};
    qsizetype e = zeile.indexOf(QLatin1Char('<'), a + 1);
    if (e < 0)
        e = zeile.size();
    return TrimZeichen(zeile.mid(a + 1, e - a - 1), blank);
}

QString TextInAnführungszeichen(const QString& text) { return ZwischenZeichen(text, QLatin1Char('"')); }

QString TextInZweiterKlammer(const QString& text)
{
    // ‹<![CDATA[x]]>› splits into ‹<!›, ‹CDATA› and ‹x]]>›, so the content starts piece 2.
    QStringList teile = TextTeilen(text, QStringLiteral("["));
    if (teile.size() < 3)
        return {};
    return TextVor(teile.at(2), QStringLiteral("]"));
}

QString AttributWert(const QString& text, const QString& name)
{
    qsizetype p = text.indexOf(name);
    if (p < 0)
        return {};
    return ZwischenZeichen(QStringView(text).mid(p + name.size()), QLatin1Char('"'));
}

double SummeListe(const QString& liste, const QString& trenner)
{
    double summe = 0;
    for (const QString& s : TextTeilen(liste, trenner))
        summe += Val(s);
    return summe;
}

double MittelwertListe(const QString& liste, const QString& trenner)
{
    QStringList teile = TextTeilen(liste, trenner);
    // Keeps the division below from a divisor of 0.
    if (teile.isEmpty())
        return 0;
    double summe = 0;
    for (const QString& s : teile)
        summe += Val(s);
    return summe / double(teile.size());
}

QString SummeText(const QString& liste, const QString& trenner)
{
    return ZahlFormat(SummeListe(liste, trenner), QStringLiteral("0"));
}

QString MittelwertPositivText(const QString& liste, const QString& trenner)
{
    double summe = 0;
    int anzahl = 0;
    for (const QString& s : TextTeilen(liste, trenner)) {
        double v = Val(s);
        // Pieces of 0 or less enter neither the sum nor the count: ‹10;0;20› gives 15 here, but 10
        // in MittelwertListe.
        if (v > 0) {
            summe += v;
            ++anzahl;
        }
    }
    return ZahlFormat(anzahl ? summe / anzahl : 0.0, QStringLiteral("0"));
}

QString NasIdKleinbuchstabenMarkieren(const QString& wert, const QString& elementname)
{
    static const QStringList namen = {
        QStringLiteral("istGebucht"), QStringLiteral("zeigtAuf"), QStringLiteral("weistAuf"),
        QStringLiteral("gml:id"), QStringLiteral("istBestandteilVon"), QStringLiteral("hat"),
        QStringLiteral("dientZurDarstellungVon"), QStringLiteral("benennt"), QStringLiteral("zu"),
        QStringLiteral("an"), QStringLiteral("istTeilVon"),
        QStringLiteral("zeigtAufExternes/AA_Fachdatenverbindung/fachdatenobjekt")};
    // Whole names are compared, letter case included.
    if (!namen.contains(elementname))
        return wert;
    QString r;
    r.reserve(wert.size() * 2);
    for (QChar c : wert) {
        r += c;
        // Only a character that has a different upper-case form is marked; digits, punctuation and
        // capitals pass unchanged.
        if (c.toUpper() != c)
            r += QLatin1Char('\'');
    }
    return r;
}

QString ZeitdauerText(int sekunden, const QString& format)
{
    const int s = sekunden < 0 ? 0 : sekunden;
    // 360000 seconds are 100 hours; from there on the pattern is not used and minutes are dropped.
    if (s >= 360000)
        return QString::number(s / 3600) + QLatin1Char('h');
    QString muster = format;
    // Uhrzeit knows minutes only as "n" and would copy an "m" into the result as a literal.
    muster.replace(QStringLiteral("mm"), QStringLiteral("nn"));
    const QString zeit = Uhrzeit(s, muster);
    const QString doppelpunkt = QStringLiteral(":");
    QString r;
    // The field numbers need a pattern in the order hours, minutes, seconds, separated by ":". For
    // 42 seconds ‹00:00:42› yields field 3, hence ‹42sec›.
    if (s < 60)
        r = TextFeld(zeit, 3, doppelpunkt) + QStringLiteral("sec");
    else if (s < 3600)
        r = TextFeld(zeit, 2, doppelpunkt) + QStringLiteral("min");
    else
        r = Zweistellig(s / 3600) + QLatin1Char('h') + TextFeld(zeit, 2, doppelpunkt) + QStringLiteral("min");
    // a leading zero of a two-digit first number goes
    qsizetype ziffern = 0;
    // Counts the digits at the front, so that ‹05min› becomes ‹5min› and ‹00sec› becomes ‹0sec›,
    // while the minutes in ‹1h05min› keep their zero.
    while (ziffern < r.size() && r.at(ziffern).isDigit())
        ++ziffern;
    if (ziffern == 2 && r.at(0) == QLatin1Char('0'))
        r.remove(0, 1);
    return r;
}

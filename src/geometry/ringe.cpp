/*
 * Turns coordinate texts and the clipping program's polygon text into ring sets and back, and
 * finds bounding-box centres. Both ring readers answer an empty text with the empty set; otherwise
 * they collapse blanks, check the value separator and let RingeAusText cut the text into rings,
 * pairs and points. The variant with arcs exchanges them in the text before that cut. Malformed
 * input leaves the ring readers as a KoordFehler, whereas the point-list reader stops at the bad
 * value and returns what it has.
 */
#include "geometry/ringe.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include "common/codepage.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "geometry/bogen.h"

namespace {

const QString Blank = QStringLiteral(" ");
const QString CrLf = QStringLiteral("\r\n");

// A coordinate value of a ring text. Ring texts are the delivery's coordinates, so a value is
// a number in XML's form in full, as the exports read them: Basic's forms ("&H7FFFFFFF",
// "1D3") or a number followed by other characters would put the vertex somewhere the
// delivery never said.
double Koordinate(QStringView wert)
{
    double v = 0;
    // Finiteness is tested apart from the parse because an infinity or NaN would spoil the minimum
    // and maximum of a bounding box.
    if (!XmlZahlLesen(wert, &v) || !std::isfinite(v))
        throw KoordFehler(QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: ") + Zitat(wert) + QLatin1Char(']'));
    return v;
}

void TrennerPrüfen(const QString& wertTrenner)
{
    if (wertTrenner.isEmpty()) {
        Meldung(QStringLiteral("Koordinaten-Trenner ohne Daten!"));
        throw KoordFehler(QStringLiteral("Fehler: [Koordinaten-Trenner ohne Daten!]"));
    }
}

// Steps 4 to 6 of the reader, on a text already collapsed and checked.
KoordRinge RingeAusText(const QString& text, const QString& ringTrenner, const QString& wertTrenner)
{
    KoordRinge ergebnis;
    // QString::split with an empty separator would cut between the characters, so without a ring
    // separator the whole text is one ring.
    const QStringList teile = ringTrenner.isEmpty() ? QStringList{text} : text.split(ringTrenner);
    ergebnis.reserve(teile.size());
    int ringNr = 0;
    for (const QString& teil : teile) {
        ++ringNr;
        const QStringList werte = TextTeilen(teil, wertTrenner);
        if (werte.size() % 2 != 0)
            throw KoordFehler(QStringLiteral("Fehler: [Ungerade Anzahl von Koordinatenwerten in Ring %1]").arg(ringNr));
        QStringList paare;
        paare.reserve(werte.size() / 2);
        // Only neighbouring pairs are compared, and as text: "1 1 1 1 5 1 5 5 1 1" leaves 1 1, 5
        // 1, 5 5, 1 1, so the closing point survives, while "1 1" next to "1.0 1" stays as two
        // points.
        for (qsizetype i = 0; i + 1 < werte.size(); i += 2) {
            QString paar = werte[i] + Blank + werte[i + 1];
            if (paare.isEmpty() || paar != paare.last())
                paare.append(paar);
        }
        KoordRing ring;
        // Below three pairs the points keep their default value and the texts are not parsed, so a
        // non-number in such a short ring raises no error.
        ring.Punkte.resize(paare.size());
        if (paare.size() >= 3) {
            for (qsizetype i = 0; i < paare.size(); ++i)
                ring.Punkte[i] = PunktNeu(Koordinate(TextFeld(paare[i], 1, Blank)), Koordinate(TextFeld(paare[i], 2, Blank)));
        }
        ergebnis.push_back(std::move(ring));
    }
    return ergebnis;
}

bool Begrenzer(QChar c, const QString& ringTrenner)
{
    return c == QLatin1Char(' ') || ringTrenner.contains(c);
}

// Replaces every occurrence of `alt` that stands as whole values (bounded by the text's
// ends, a blank or a ring separator), so that an arc never matches inside a longer number.
QString GanzeWerteErsetzen(const QString& text, const QString& alt, const QString& neu, const QString& ringTrenner)
{
    // `alt` must not be empty, since an empty match would not move `von` forward. Replacements go
    // straight into `r` and are not searched again, so the new polyline cannot trigger a second
    // exchange.
    QString r;
    qsizetype von = 0;
    while (true) {
        qsizetype p = text.indexOf(alt, von);
        while (p >= 0) {
            qsizetype ende = p + alt.size();
            // Searching for "1 2 3" in "11 2 3 1 2 3" first hits position 1, where a digit stands
            // to the left, so the search goes on to position 7.
            bool linksFrei = p == 0 || Begrenzer(text[p - 1], ringTrenner);
            bool rechtsFrei = ende == text.size() || Begrenzer(text[ende], ringTrenner);
            if (linksFrei && rechtsFrei)
                break;
            p = text.indexOf(alt, p + 1);
        }
        if (p < 0) {
            r += QStringView(text).mid(von);
            return r;
        }
        r += QStringView(text).mid(von, p - von);
        r += neu;
        von = p + alt.size();
    }
}

void MinMax(double v, double& min, double& max, bool erster)
{
    // `erster` puts the first value into both bounds; otherwise the callers' starting zeros would
    // count as a coordinate and pull the box to the origin.
    if (erster || v < min)
        min = v;
    if (erster || v > max)
        max = v;
}

}  // namespace

KoordRinge LeereRinge()
{
    KoordRing ring;
    ring.Punkte.push_back(PunktNeu(0, 0));
    return {ring};
}

KoordRinge KoordStringZuRing(const QString& text, const QString& ringTrenner, const QString& wertTrenner)
{
    if (text.trimmed().isEmpty())
        return LeereRinge();
    const QString s = MehrfachLeerzeichenEntfernen(text);
    TrennerPrüfen(wertTrenner);
    return RingeAusText(s, ringTrenner, wertTrenner);
}

KoordRinge KoordStringZuRingMitBogen(const QString& text, const QString& ringTrenner,
                                     const QString& wertTrenner, const QString& bögen)
{
    if (text.trimmed().isEmpty())
        return LeereRinge();
    QString s = MehrfachLeerzeichenEntfernen(text);
    TrennerPrüfen(wertTrenner);
    if (!bögen.trimmed().isEmpty()) {
        // No finite number of chords meets an arrow height of 0, so the default takes its place.
        const double pfeilhöhe = PfeilhöheKreisZuLinie == 0 ? 0.01 : PfeilhöheKreisZuLinie;
        for (const QString& roh : TextTeilen(bögen, ringTrenner)) {
            // The arc is matched in the same blank form as the collapsed ring text.
            const QString bogen = MehrfachLeerzeichenEntfernen(roh);
            // Skipping an empty arc keeps the precondition of GanzeWerteErsetzen, and the plain
            // search spares densifying an arc that does not occur.
            if (bogen.isEmpty() || !s.contains(bogen))
                continue;
            s = GanzeWerteErsetzen(s, bogen, KreisbogenAus3Punkten(bogen, pfeilhöhe), ringTrenner);
        }
        s = MehrfachLeerzeichenEntfernen(s);
    }
    s.replace(QStringLiteral("; "), QStringLiteral(";"));
    return RingeAusText(s, ringTrenner, wertTrenner);
}

std::vector<KoordPunkt> KoordStringZuPunkte(const QString& text, const QString& trenner)
{
    if (text.trimmed().isEmpty())
        return {PunktNeu(0, 0)};
    const QStringList v = TextTeilen(MehrfachLeerzeichenEntfernen(text), trenner);
    const qsizetype anzahl = v.size();
    std::vector<KoordPunkt> punkte;
    // One value pair into point i; false ends the reading (a value missing or no number).
    auto füllen = [&](std::size_t i, qsizetype a) {
        double e = 0, n = 0;
        if (a + 1 >= anzahl || !XmlZahlLesen(v[a], &e) || !XmlZahlLesen(v[a + 1], &n) || !std::isfinite(e) ||
            !std::isfinite(n))
            return false;
        punkte[i] = PunktNeu(e, n);
        return true;
    };
    // Up to four values give two points, and what is missing stays at the default: "5 7" yields
    // (5, 7) and (0, 0).
    if (anzahl <= 4) {
        punkte.resize(2);
        if (füllen(0, 0))
            füllen(1, 2);
        return punkte;
    }
    // Exactly five values end here with an empty list, unlike an empty text, which gives one
    // point.
    if (anzahl < 6)
        return punkte;  // the segment test needs value 5
    // The first two segments decide for the whole list: the end of one must equal the start of the
    // next, as text. With 8 values n is 2 and the points come from indexes 0, 2 and 6, index 4
    // being the repeated point.
    if (v[2] == v[4] && v[3] == v[5]) {
        const auto n = GanzzahlGerade(static_cast<double>(anzahl) / 4.0);
        punkte.resize(static_cast<std::size_t>(n) + 1);
        if (!füllen(0, 0) || !füllen(1, 2))
            return punkte;
        for (std::int64_t i = 2; i <= n; ++i)
            if (!füllen(static_cast<std::size_t>(i), 4 * i - 2))
                break;
        return punkte;
    }
    const auto n = GanzzahlGerade(static_cast<double>(anzahl) / 2.0 - 1.0);
    punkte.resize(static_cast<std::size_t>(n) + 1);
    for (std::int64_t i = 0; i <= n; ++i)
        if (!füllen(static_cast<std::size_t>(i), 2 * i))
            break;
    return punkte;
}

KoordRinge ClipTextZuRing(const QString& inhalt)
{
    QStringList zeilen = inhalt.split(QLatin1Char('\n'));
    for (QString& z : zeilen)
        if (z.endsWith(QLatin1Char('\r')))
            z.chop(1);

    auto anzahlLesen = [&](qsizetype zeile) {
        // The count is bounded by the number of lines before it is cast and used as a size, so a
        // damaged file cannot ask for a huge allocation.
        double v = -1;
        if (zeile >= zeilen.size() || !ZahlLesen(zeilen[zeile], &v) || v < 0 || v != std::floor(v) ||
            v > static_cast<double>(zeilen.size()))
            throw KoordFehler(QStringLiteral("Fehler: [Polygondatei: Zeile %1 ist keine gültige Anzahl]").arg(zeile + 1));
        return static_cast<qsizetype>(v);
    };

    const qsizetype polygone = anzahlLesen(0);
    if (polygone == 0)
        return LeereRinge();
    KoordRinge ringe(static_cast<std::size_t>(polygone));
    // `cursor` is the index of the next vertex line, and the polygon's count stands just before
    // it. With three vertices it runs from 2 to 5; the extra step after the polygon passes the
    // next count line at index 5.
    qsizetype cursor = 2;
    for (auto& ring : ringe) {
        const qsizetype n = anzahlLesen(cursor - 1);
        if (cursor + n > zeilen.size())
            throw KoordFehler(QStringLiteral("Fehler: [Polygondatei: nach Zeile %1 fehlen Eckpunkte]").arg(zeilen.size()));
        // One place more than the file's vertices, for the closing copy; a count of 0 thus leaves
        // one default point and front() stays valid.
        ring.Punkte.resize(static_cast<std::size_t>(n) + 1);
        for (qsizetype i = 0; i < n; ++i, ++cursor) {
            const QString& z = zeilen[cursor];
            double e = 0, no = 0;
            if (!ZahlLesen(TextFeld(z, 1, QStringLiteral(",")), &e) || !ZahlLesen(TextFeld(z, 2, QStringLiteral(",")), &no))
                throw KoordFehler(QStringLiteral("Fehler: [Polygondatei: Zeile %1 ist kein Eckpunkt: \"%2\"]")
                                      .arg(cursor + 1)
                                      .arg(z));
            ring.Punkte[static_cast<std::size_t>(i)] = PunktNeu(e, no);
        }
        ring.Punkte.back() = ring.Punkte.front();
        ++cursor;
    }
    return ringe;
}

KoordRinge KoordDateiZuRing(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw KoordFehler(QStringLiteral("Fehler: [Polygondatei nicht gefunden: %1]").arg(PfadText(pfad)));
    const QByteArray inhalt = datei.readAll();
    if (inhalt.trimmed().isEmpty())
        throw KoordFehler(QStringLiteral("Fehler: [Polygondatei ist leer: %1]").arg(PfadText(pfad)));
    return ClipTextZuRing(VonAnsi(inhalt));
}

QString RingZuClipText(const KoordRinge& a, const KoordRinge& b)
{
    // The empty set is a ring of one point, so this size test keeps it out of both the polygon
    // count and the text. A is written whatever it holds.
    const bool mitB = !b.empty() && b.front().Punkte.size() >= 2;
    QString text;
    std::size_t punkte = 0;
    for (const auto& r : a)
        punkte += r.Punkte.size();
    if (mitB)
        for (const auto& r : b)
            punkte += r.Punkte.size();
    text.reserve(static_cast<qsizetype>(punkte * 26 + 16));

    text += ZahlText(static_cast<std::int64_t>(a.size() + (mitB ? b.size() : 0))) + CrLf;
    auto schreiben = [&](const KoordRinge& ringe) {
        for (const auto& r : ringe) {
            text += ZahlText(static_cast<std::int64_t>(r.Punkte.size())) + CrLf;
            for (const auto& p : r.Punkte) {
                text += ZahlText(p.Rechtswert);
                text += QLatin1Char(',');
                text += ZahlText(p.Hochwert);
                text += CrLf;
            }
        }
    };
    schreiben(a);
    if (mitB)
        schreiben(b);
    return text;
}

KoordPunkt KoordStringMittelpunkt(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QStringList werte = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    double eMin = 0, eMax = 0, nMin = 0, nMax = 0;
    // An unpaired last value is ignored here, not refused as in the ring readers. "0 0;10 4" gives
    // the centre (5, 2).
    for (qsizetype i = 0; i + 1 < werte.size(); i += 2) {
        const bool erster = i == 0;
        MinMax(Koordinate(werte[i]), eMin, eMax, erster);
        MinMax(Koordinate(werte[i + 1]), nMin, nMax, erster);
    }
    return PunktNeu(RundenGerade((eMin + eMax) / 2, 3), RundenGerade((nMin + nMax) / 2, 3));
}

KoordPunkt RingMittelpunkt(const KoordRinge& ringe)
{
    if (ringe.empty() || ringe.front().Punkte.empty())
        return PunktNeu(0, 0);
    double eMin = 0, eMax = 0, nMin = 0, nMax = 0;
    bool erster = true;
    for (const auto& p : ringe.front().Punkte) {
        MinMax(p.Rechtswert, eMin, eMax, erster);
        MinMax(p.Hochwert, nMin, nMax, erster);
        erster = false;
    }
    return PunktNeu(RundenGerade((eMin + eMax) / 2, 3), RundenGerade((nMin + nMax) / 2, 3));
}

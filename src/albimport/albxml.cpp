/*
 * Turns the lines of an ALB extract into rows of named fields by searching for known tag texts,
 * without building an XML tree. The file's bytes are decoded and split first; the lines are then
 * gathered up to each feature's closing tag and evaluated as one block. The parcel fields are
 * filled section by section, and the holdings come last, because they write the rows, in most
 * cases one at each owner's closing tag. All steps share one record whose fields keep their values
 * until they are cleared, which is how the parcel values repeat in every owner's row.
 */
#include "albimport/albxml.h"

#include "common/codepage.h"
#include "common/markup.h"
#include "common/text.h"
#include "common/zahl.h"

#include <algorithm>
#include <vector>

namespace {

QString Trim(const QString& t) { return TrimZeichen(t, QStringLiteral(" ")); }

// A number text formatted with a pattern of zeros; any other text stays as it is.
QString Nullen(const QString& text, int stellen)
{
    double w = 0;
    if (!ZahlLesen(Trim(text), &w))
        return text;
    // The number of zeros is the least width: with 7 places "500" becomes "0000500", while 1 place
    // just takes leading zeros off, "00123" becoming "123".
    return ZahlFormat(w, QString(stellen, QLatin1Char('0')));
}

// The leading numeric value as a whole number (halves to even). Rounded as a double, so
// that a value beyond any integer type (an "emz" of 1e103) keeps its size; + 0.0 writes
// -0.4 as "0".
QString AlsZahl(const QString& text) { return ZahlText(RundenGerade(Val(text), 0) + 0.0); }

// The separator depends on the field, not on the entry: an empty entry after others still takes
// its place, but an empty first one leaves no trace and would shift the list against its
// neighbours. Callers whose value may be empty therefore pass a blank where the places must agree.
void ListeAnhängen(QString& feld, const QString& x)
{
    if (!feld.isEmpty())
        feld += QStringLiteral("; ");
    feld += x;
}

// "19980012301" -> "1998/123-1".
QString Jahrnummer(const QString& t)
{
    return t.mid(0, 4) + QLatin1Char('/') + Nullen(t.mid(4, 5), 1) + QLatin1Char('-') + Nullen(t.mid(9, 2), 1);
}

// Takes five characters from position 9 and three from position 14, so "05123400700012003" gives
// "00012/003". The slash thus stands at position 5, which FlurstückZähler and FlurstückNenner
// count on.
QString Flurstücksnummer(const QString& kennzeichen)
{
    return kennzeichen.mid(9, 5) + QLatin1Char('/') + kennzeichen.mid(14, 3);
}

// The repeats of `vorn` at both ends removed: counted first and removed at once, so that a
// text of many repeats costs its length once.
QString OhneFührendes(QString t, const QString& vorn)
{
    // Every text starts and ends with the empty text, so the loops below would never end.
    if (vorn.isEmpty())
        return t;
    qsizetype a = 0;
    while (QStringView(t).mid(a).startsWith(vorn))
        a += vorn.size();
    if (a > 0)
        t.remove(0, a);
    // The front is already clean here, so a text made of repeats alone is empty by now and the
    // loop does not run. With "; " as the repeat, "; ; A; " ends as "A".
    while (t.endsWith(vorn))
        t.chop(vorn.size());
    return t;
}

// The text before the first separator and the text from there up to a second one, both
// trimmed; false when the text holds no separator.
bool ZweiTeile(const QString& text, QChar trenner, QString* vor, QString* nach)
{
    // Of "A, B, C" split at the comma, "A" and "B" are answered and "C" is dropped. Without a
    // separator both targets stay untouched.
    const int k = text.indexOf(trenner);
    if (k < 0)
        return false;
    *vor = Trim(text.left(k));
    const QString rest = text.mid(k + 1);
    const int k2 = rest.indexOf(trenner);
    *nach = Trim(k2 >= 0 ? rest.left(k2) : rest);
    return true;
}

// These lists say what is cleared and when: the parcel fields once per feature, the booking fields
// again at every holding, the owner fields again at every owner. A field that is filled by
// appending or adding, such as "EMZ-Summe", must be listed here, or it would go on growing from
// one feature to the next.
const char* const Flurstücksfelder[] = {
    "Auszug Format", "Aktualitätsnummer", "Flurstückskennzeichen", "Flur", "Flurstück", "Katasteramt",
    "Landkreis", "Gemeinde", "Gemeindeschlüssel", "Gemarkung", "Gemarkungsschlüssel", "Finanzamt",
    "Finanzamtsschlüssel", "Entstehung", "Fortführung", "LiegenschKarte", "Fläche", "Rechtswert", "Hochwert",
    "Lagebezeichnung", "Straßenschlüssel", "Nutzungsart", "Nutzung_tatsächlich", "NA_Klassifizierung",
    "NA-Fläche", "Klassifizierung", "Schätzung", "BZ-AZ-Fläche", "Schlüssel_Klassifizierung", "BZ", "AZ", "EMZ",
    "EMZ-Summe", "AZ-Mittel", "Angaben_Klassifizierung", "Bezeichnung_Klassifizierung", "sonstigesBOV",
    "Schlüssel_Bezeichnung_Hinweis_Flurstück", "Bezeichnung_Hinweis_Flurstück", "Flurstück-Vorgänger",
    "Flurstück-Nachfolger"};
const char* const Buchungsfelder[] = {"BVNR", "Buchungsart", "GB-Aktualität", "F-Anteil",
                                      "Beschreibung Sondereigentum", "Grundbuchblatt", "Grundbuchbezirkschlüssel",
                                      "Amtsgericht", "Amtsgerichtsschlüssel", "Grundbuchbezirk", "Eigentümerzusatz"};
const char* const Eigentümerfelder[] = {"Namensnummer", "Anteilsverhältnis", "Name", "Namenszusatz", "Straße", "Ort"};

}  // namespace

// Reads the part before the slash as a number: "00012/003" gives "12".
QString FlurstückZähler(const QString& flurstück)
{
    return flurstück.isEmpty() ? QStringLiteral("0") : ZahlText(Val(flurstück.mid(0, 5)));
}

// Starts behind the slash at position 5: "00012/003" gives "3".
QString FlurstückNenner(const QString& flurstück)
{
    return flurstück.isEmpty() ? QStringLiteral("0") : ZahlText(Val(flurstück.mid(6, 3)));
}

// Decoding comes before splitting, and the lines are answered without their line ends, because the
// closing tags are later compared with whole lines.
QStringList AlbXmlLeser::DateiZeilen(const QByteArray& inhalt)
{
    // Lower case lets a declaration of "UTF-8" match as well; only the first 200 bytes are
    // searched for it.
    const QByteArray kopf = inhalt.left(200).toLower();
    const bool erklärt = kopf.contains("encoding=\"utf-8\"") || kopf.contains("encoding='utf-8'");
    QByteArray daten = inhalt;
    if (daten.startsWith("\xEF\xBB\xBF"))
        daten.remove(0, 3);
    // A declaration decides alone; without one the bytes are tested, after the byte order mark is
    // gone, and read as ANSI when they are not UTF-8.
    const QString text = erklärt || IstUtf8(daten) ? QString::fromUtf8(daten) : VonAnsi(daten);
    QStringList zeilen = text.split(QLatin1Char('\n'));
    for (QString& z : zeilen)
        if (z.endsWith(QLatin1Char('\r')))
            z.chop(1);
    // A line feed at the end of the file, or an empty file, leaves one empty text behind the
    // split. Just that one is removed; further blank lines stay.
    if (!zeilen.isEmpty() && zeilen.back().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

// The first line that names either wrapper decides for the whole file. An empty answer means that
// there is no feature to read.
QString AlbXmlLeser::ObjektElement(const QStringList& zeilen)
{
    for (const QString& z : zeilen) {
        if (z.contains(QLatin1String("gml:featureMember")))
            return QStringLiteral("gml:featureMember");
        if (z.contains(QLatin1String("wfs:member")))
            return QStringLiteral("wfs:member");
    }
    return {};
}

int AlbXmlLeser::Lesen(const QStringList& zeilen)
{
    const QString element = ObjektElement(zeilen);
    if (element.isEmpty())
        return 0;
    // The part before the colon, "gml" or "wfs", is kept for the coordinate tags, which
    // ZeileAuswerten builds from it.
    gmlPräfix = element.left(element.indexOf(QLatin1Char(':')));
    const QString ende = QStringLiteral("</") + element;
    // The features are counted first, for the progress.
    int gesamt = 0;
    // This extra pass over the lines is made only when somebody listens to the progress.
    if (objektFortschritt)
        for (const QString& z : zeilen)
            gesamt += z.contains(ende) ? 1 : 0;
    QStringList puffer;
    int anzahl = 0;
    for (const QString& z : zeilen) {
        // The line is added before the test, so the closing line belongs to its feature. The first
        // block also holds whatever stands before the first feature, which does no harm as the
        // sections are searched by their tags. Lines after the last closing tag are never
        // evaluated.
        puffer.append(z);
        if (z.contains(ende)) {
            ZeileAuswerten(puffer);
            ++anzahl;
            // Reports at 20, 40, 60 and so on.
            if (objektFortschritt && anzahl > 1 && anzahl % 20 == 0)
                objektFortschritt(anzahl, gesamt);
            puffer.clear();
        }
    }
    return anzahl;
}

// The record is not reset after a row: the next one starts from these values, and only what is
// cleared or read anew differs. Without a receiver the rows are dropped, though Lesen still counts
// the features.
void AlbXmlLeser::Schreiben()
{
    if (zeileSchreiben)
        zeileSchreiben(satz);
}

// Calls the rule with each trimmed line after the first one that contains the start tag, the
// closing line included and the opening line not. A second section of the same name in the feature
// is not visited, and a missing one leaves its fields as they were cleared.
void AlbXmlLeser::Abschnitt(const QStringList& p, const QString& start,
                            const std::function<void(const QString&)>& regel)
{
    int i = -1;
    for (int k = 0; k < p.size(); ++k)
        if (p[k].contains(start)) {
            i = k;
            break;
        }
    if (i < 0)
        return;
    // Made from the start tag without its "<": "<lage>" gives "</lage>". The start tag must
    // therefore be passed whole and without attributes, and the closing tag must be alone on its
    // line to end the walk.
    const QString schluss = QStringLiteral("</") + start.mid(1);
    // The walk stops at the closing line or at the feature's last line.
    while (Trim(p[i]) != schluss && i + 1 < p.size())
        regel(Trim(p[++i]));
}

// Evaluates one feature. The header line must come first, since the keys below take their prefix
// from it, and the holdings last, since their rows carry all that is filled before.
void AlbXmlLeser::ZeileAuswerten(const QStringList& p)
{
    for (const char* f : Flurstücksfelder)
        F(f).clear();
    for (const char* f : Buchungsfelder)
        F(f).clear();
    for (const char* f : Eigentümerfelder)
        F(f).clear();
    // The position is in none of the lists, as it has to survive a change of holding.
    F("Eigentümerposition").clear();

    for (const QString& roh : p) {
        if (!roh.contains(QLatin1String("<auszug format")))
            continue;
        const QString z = Trim(roh);
        F("Auszug Format") = AttributWert(z, QStringLiteral("format"));
        F("Aktualitätsnummer") = AttributWert(z, QStringLiteral("aktualitaet"));
        const QString kz = AttributWert(z, QStringLiteral("kennzeichen"));
        F("Flurstückskennzeichen") = kz;
        // Positions 6 to 8 of the code: "05123400700012003" gives "007".
        F("Flur") = kz.mid(6, 3);
        F("Flurstück") = Flurstücksnummer(kz);
        break;
    }
    // The municipality and district keys are completed with these two characters: "05" and an id
    // of "1234" give "051234". The tax office key is taken without them.
    const QString land = F("Flurstückskennzeichen").left(2);

    Abschnitt(p, QStringLiteral("<zustaendigeStelle>"), [&](const QString& z) {
        if (z.contains(QLatin1String("<amt id=")))
            F("Katasteramt") = XmlErsterElementtext(z);
        // Appends to the office name, so the office line has to come before this one; read later,
        // it would overwrite the addition.
        if (z.contains(QLatin1String("<stelle>")))
            F("Katasteramt") += QLatin1Char(' ') + XmlErsterElementtext(z);
    });
    Abschnitt(p, QStringLiteral("<verwaltungsangaben>"), [&](const QString& z) {
        if (z.contains(QLatin1String("<kreis id=")))
            F("Landkreis") = XmlErsterElementtext(z);
        if (z.contains(QLatin1String("<gemeindezugehoerigkeit id="))) {
            F("Gemeinde") = XmlErsterElementtext(z);
            F("Gemeindeschlüssel") = land + TextInAnführungszeichen(z);
        }
        if (z.contains(QLatin1String("<gemarkung id="))) {
            F("Gemarkung") = XmlErsterElementtext(z);
            F("Gemarkungsschlüssel") = land + TextInAnführungszeichen(z);
        }
        if (z.contains(QLatin1String("<finanzamt id="))) {
            F("Finanzamt") = XmlErsterElementtext(z);
            F("Finanzamtsschlüssel") = TextInAnführungszeichen(z);
        }
    });
    // The point lines carry the wrapper's prefix or, in a WFS 2.0 answer whose wrapper is
    // "wfs:member", the GML prefix itself.
    const QString punkt = QLatin1Char('<') + gmlPräfix + QStringLiteral(":Point srsName=");
    const QString koordinaten = QLatin1Char('<') + gmlPräfix + QStringLiteral(":coordinates>");
    const QString gmlPunkt = QStringLiteral("<gml:Point srsName=");
    const QString gmlKoordinaten = QStringLiteral("<gml:coordinates>");
    Abschnitt(p, QStringLiteral("<basisangaben>"), [&](const QString& z) {
        if (z.contains(QLatin1String("<entstehung>")))
            F("Entstehung") = Jahrnummer(XmlErsterElementtext(z));
        if (z.contains(QLatin1String("<fortfuehrung>")))
            F("Fortführung") = Jahrnummer(XmlErsterElementtext(z));
        if (z.contains(QLatin1String("<liegenschaftskarte>")))
            F("LiegenschKarte") = XmlErsterElementtext(z);
        if (z.contains(QLatin1String("<amtlicheFlaeche einheit=")))
            F("Fläche") = Nullen(XmlErsterElementtext(z), 9);
        // Kept in a member and not cleared per feature: it applies to the coordinates that follow,
        // also to those without a point line of their own.
        if (z.contains(punkt) || z.contains(gmlPunkt))
            bezugssystem = TextInAnführungszeichen(z);
        if (z.contains(koordinaten) || z.contains(gmlKoordinaten)) {
            // The line holds easting and northing separated by a blank.
            const QStringList teile = XmlErsterElementtext(z).split(QLatin1Char(' '));
            F("Rechtswert") = teile.value(0);
            // A single value gives the easting alone; the import goes on.
            F("Hochwert") = teile.value(1);
            const double rw = Val(F("Rechtswert"));
            double zone = 0;
            if (bezugssystem == QLatin1String("EPSG:25832"))
                zone = 2000000;
            else if (bezugssystem == QLatin1String("EPSG:25833"))
                zone = 3000000;
            else if (bezugssystem == QLatin1String("EPSG:25834"))
                zone = 4000000;
            // With "EPSG:25833" an easting of 350000 becomes 3350000. Values from 500000 up stay
            // as read, which also covers those that already carry the zone, and an empty easting
            // stays empty instead of turning into a bare zone.
            if (zone > 0 && rw < 500000 && !F("Rechtswert").isEmpty())
                F("Rechtswert") = ZahlText(rw + zone);
        }
    });
    Abschnitt(p, QStringLiteral("<lage>"), [&](const QString& z) {
        // Appended in place: a feature of many lines costs its length, not its length per line.
        auto lage = [&] {
            QString& l = F("Lagebezeichnung");
            l += QStringLiteral("; ");
            l += XmlErsterElementtext(z);
            // Removes the separator that was put before the first entry. As the end is cleaned
            // too, an empty location leaves no gap, so the entries here need not pair with those
            // of "Straßenschlüssel".
            l = OhneFührendes(std::move(l), QStringLiteral("; "));
        };
        if (z.contains(QLatin1String("<unverschluesselt>")))
            lage();
        if (z.contains(QLatin1String("<verschluesselt id="))) {
            ListeAnhängen(F("Straßenschlüssel"), AttributWert(z, QStringLiteral("id")));
            lage();
        }
    });
    Abschnitt(p, QStringLiteral("<nutzungsarten>"), [&](const QString& z) {
        if (!z.contains(QLatin1String("<abschnitt schluessel=")))
            return;
        const QString k = AttributWert(z, QStringLiteral("schluessel"));
        const QString a = AttributWert(z, QStringLiteral("flaeche"));
        // The key is split after two characters: "21130" becomes "21-130", and with an area of 500
        // the entry reads "21-130 0000500".
        const QString k2 = k.mid(0, 2) + QLatin1Char('-') + k.mid(2, 3);
        ListeAnhängen(F("Nutzungsart"), k2 + QLatin1Char(' ') + Nullen(a, 7));
        ListeAnhängen(F("Nutzung_tatsächlich"), XmlErsterElementtext(z));
        ListeAnhängen(F("NA_Klassifizierung"), k2);
        ListeAnhängen(F("NA-Fläche"), Nullen(a, 7));
    });
    // Tells whether a class line was read at all; without one "AZ-Mittel" stays empty.
    bool klassen = false;
    Abschnitt(p, QStringLiteral("<klassifizierung>"), [&](const QString& z) {
        if (!z.contains(QLatin1String("<klasse schluessel=")))
            return;
        const QString k = AttributWert(z, QStringLiteral("schluessel"));
        const QString a = AttributWert(z, QStringLiteral("flaeche"));
        const QString s = AttributWert(z, QStringLiteral("schaetzung"));
        const QString w = AttributWert(z, QStringLiteral("wertzahl"));
        const QString e = AttributWert(z, QStringLiteral("emz"));
        const QString k2 = k.mid(0, 2) + QLatin1Char('-') + k.mid(2, 3);
        ListeAnhängen(F("Klassifizierung"), k2 + QLatin1Char(' ') + Nullen(a, 7));
        ListeAnhängen(F("Schätzung"), s.isEmpty() ? QStringLiteral(" ") : s);
        // An area of zero, or one that is no number, is a plain "0" here, while the entry in
        // "Klassifizierung" keeps the padded form.
        ListeAnhängen(F("BZ-AZ-Fläche"), Val(a) != 0 ? Nullen(a, 7) : QStringLiteral("0"));
        ListeAnhängen(F("Schlüssel_Klassifizierung"), k2);
        // The value figure holds two numbers of three characters each: "045042" gives "45" for
        // "BZ" and "42" for "AZ".
        ListeAnhängen(F("BZ"), AlsZahl(w.mid(0, 3)));
        ListeAnhängen(F("AZ"), AlsZahl(w.mid(3, 3)));
        ListeAnhängen(F("EMZ"), AlsZahl(e));
        // Each value is rounded before it is added, so the sum agrees with the entries listed in
        // "EMZ": 100.5 and 200.5 are listed as 100 and 200 and give 300.
        F("EMZ-Summe") = AlsZahl(ZahlText(Val(F("EMZ-Summe")) + Val(AlsZahl(e))));
        klassen = true;
        QString& ang = F("Angaben_Klassifizierung");
        // The empty details ("-/-") are removed from the new entry and where it meets the
        // text before, which was cleaned with its own entries.
        const qsizetype vorher = ang.size();
        ListeAnhängen(ang, QLatin1Char(' ') + s + QLatin1Char('-') + w.mid(0, 3) + QLatin1Char('/') + w.mid(3, 3) +
                               QLatin1Char('-') + e);
        const qsizetype angehängt = ang.size();
        ang = TrimLinks(ang, QStringLiteral(" "));
        // Where the search for "-/-" begins: the old length, less the blanks just trimmed from the
        // front, less two. A match of three characters that reaches into the new entry can start
        // at most two before it, so the older text need not be searched again.
        const qsizetype von = std::max<qsizetype>(0, vorher - (angehängt - ang.size()) - 2);
        QString neu = ang.mid(von);
        ang.truncate(von);
        // After "L4-045/042-500" an entry without details first adds ";  -/-" and leaves ";  ", so
        // its place in the list remains.
        ang += neu.remove(QStringLiteral("-/-"));
        const QString text = Trim(XmlErsterElementtext(z));
        ListeAnhängen(F("Bezeichnung_Klassifizierung"), text.isEmpty() ? QStringLiteral(" ") : text);
    });
    // Once from all the sections' values (the mean of every "AZ" read).
    if (klassen)
        F("AZ-Mittel") = MittelwertPositivText(F("AZ"), QStringLiteral(";"));
    Abschnitt(p, QStringLiteral("<ausfuehrendeStelle>"), [&](const QString& z) {
        const bool verfahren = z.contains(QLatin1String("<verfahren>"));
        // "<verf" is also the beginning of "<verfahren>" and "<verfZei", so both are ruled out
        // here: the first is only a wrapper, the second continues an entry with a blank instead of
        // opening one with a comma.
        if (z.contains(QLatin1String("<verf")) && !verfahren && !z.contains(QLatin1String("<verfZei")))
            F("sonstigesBOV") += QStringLiteral(", ") + TextInZweiterKlammer(z);
        if (z.contains(QLatin1String("<verfZei")) && !verfahren)
            F("sonstigesBOV") += QLatin1Char(' ') + TextInZweiterKlammer(z);
        if (z.contains(QLatin1String("<namenszeile nr="))) {
            // Trimmed in place: blanks are taken off where they are, not by a copy per line.
            QString& b = F("sonstigesBOV");
            b += QLatin1Char(' ') + TextInZweiterKlammer(z);
            while (b.endsWith(QLatin1Char(' ')))
                b.chop(1);
            if (b.startsWith(QLatin1Char(' ')))
                b = Trim(b);
        }
    });
    // These fields are assigned, not appended: of several notes the last one read remains.
    Abschnitt(p, QStringLiteral("<hinweise>"), [&](const QString& z) {
        if (z.contains(QLatin1String("<hinweis ")))
            F("Bezeichnung_Hinweis_Flurstück") = XmlErsterElementtext(z);
        if (z.contains(QLatin1String("<hinweis schluessel=")))
            F("Schlüssel_Bezeichnung_Hinweis_Flurstück") = AttributWert(z, QStringLiteral("<hinweis schluessel="));
    });
    // Of several predecessors or successors the last one read remains, in the form "00012/003".
    Abschnitt(p, QStringLiteral("<historie>"), [&](const QString& z) {
        if (z.contains(QLatin1String("<vorgaengerFlurstueckskennzeichen>")))
            F("Flurstück-Vorgänger") = Flurstücksnummer(XmlErsterElementtext(z));
        if (z.contains(QLatin1String("<nachfolgerFlurstueckskennzeichen>")))
            F("Flurstück-Nachfolger") = Flurstücksnummer(XmlErsterElementtext(z));
    });
    Bestände(p);
}

// Walks the holdings once, filling booking and owner fields as their lines come by and writing a
// row when an owner ends. A feature without this section gives no row.
void AlbXmlLeser::Bestände(const QStringList& p)
{
    int i = -1;
    for (int k = 0; k < p.size(); ++k)
        if (p[k].contains(QLatin1String("<bestaende>"))) {
            i = k;
            break;
        }
    if (i < 0)
        return;
    // Counts through all holdings of the feature and is not restarted at the next one.
    int position = 0;
    QString anteilText;
    std::vector<int> letzterZusatz;
    while (Trim(p[i]) != QLatin1String("</bestaende>") && i + 1 < p.size()) {
        // The line before is remembered to recognise a section that closes right after it opens.
        const QString vorher = Trim(p[i]);
        const QString z = Trim(p[++i]);
        if (z.contains(QLatin1String("<bestand laufendeNummer="))) {
            // A new holding must not inherit values from the one before; attributes missing in its
            // line then stay empty.
            for (const char* f : Buchungsfelder)
                F(f).clear();
            F("Zusatz").clear();
            F("BVNR") = AttributWert(z, QStringLiteral("laufendeNummer="));
            F("Buchungsart") = AttributWert(z, QStringLiteral("buchungsart="));
            F("GB-Aktualität") = AttributWert(z, QStringLiteral("gbaktualitaet="));
            F("F-Anteil") = AttributWert(z, QStringLiteral("f_anteil="));
            F("Beschreibung Sondereigentum") = AttributWert(z, QStringLiteral("beschreibungDesSondereigentums="));
            // The first six characters are the district key and those from position 7 the sheet,
            // the one between being skipped: "051234-00123A" gives "051234" and "00123".
            const QString b = AttributWert(z, QStringLiteral("buchungsblattkennzeichen="));
            F("Grundbuchblatt") = b.mid(7, 5);
            F("Grundbuchbezirkschlüssel") = b.mid(0, 6);
            // The addition may stand behind the owners, whose rows are written before the walk
            // gets there, so it has to be looked up ahead. The table is built at the first holding
            // and serves the others; its one extra element lets the last line look at its
            // successor.
            if (letzterZusatz.empty()) {
                // For every line the last "<zusatz>" line from it up to the next "</bestand>",
                // found once from the back for all holdings of the feature.
                letzterZusatz.assign(size_t(p.size()) + 1, -1);
                // Going backwards, a closing tag resets the entry to -1, so no addition is taken
                // from the following holding. An index found further down is kept, which makes the
                // last addition win.
                for (int k = int(p.size()) - 1; k >= 0; --k)
                    letzterZusatz[size_t(k)] = Trim(p[k]) == QLatin1String("</bestand>") ? -1
                                               : letzterZusatz[size_t(k) + 1] >= 0 ? letzterZusatz[size_t(k) + 1]
                                               : p[k].contains(QLatin1String("<zusatz>")) ? k
                                                                                            : -1;
            }
            if (const int k = letzterZusatz[size_t(i) + 1]; k >= 0)
                F("Zusatz") = XmlErsterElementtext(Trim(p[k]));
        }
        if (z.contains(QLatin1String("<amtsgericht id="))) {
            F("Amtsgerichtsschlüssel") = AttributWert(z, QStringLiteral("amtsgericht id="));
            F("Amtsgericht") = XmlErsterElementtext(z);
        }
        if (z.contains(QLatin1String("<buchungsblattbezirk id=")))
            F("Grundbuchbezirk") = XmlErsterElementtext(z);
        if (z.contains(QLatin1String("<eigentuemer nr="))) {
            // Cleared at each owner, so that a name line this owner lacks is not filled from the
            // previous one.
            for (const char* f : Eigentümerfelder)
                F(f).clear();
            anteilText.clear();
            F("Namensnummer") = AttributWert(z, QStringLiteral("nr"));
            const QString anteil = AttributWert(z, QStringLiteral("anteil"));
            if (!anteil.isEmpty()) {
                F("Anteilsverhältnis") = anteil;
                anteilText = QStringLiteral("Anteil ") + anteil;
            }
            // The separator is always put in and then removed from the ends where a part is
            // missing: "Anteil 1/2, X" with both, "Anteil 1/2" or "X" with one, empty with none.
            F("Eigentümerzusatz") = OhneFührendes(anteilText + QStringLiteral(", ") + F("Zusatz"), QStringLiteral(", "));
        }
        if (z.contains(QLatin1String("<namenszeile nr=\"1\">"))) {
            F("Eigentümerposition") = QStringLiteral("%1").arg(++position, 4, 10, QLatin1Char('0'));
            QString name = TextInZweiterKlammer(z);
            QString p0, p1;
            // "A,B" becomes "B A" when the names are to be turned and "A, B" otherwise. A name
            // without a comma is only trimmed.
            if (ZweiTeile(name, QLatin1Char(','), &p0, &p1))
                name = optionen.nameVornameUmdrehen ? p1 + QLatin1Char(' ') + p0 : p0 + QStringLiteral(", ") + p1;
            F("Name") = Trim(name);
        }
        if (z.contains(QLatin1String("<namenszeile nr=\"2\">"))) {
            QString t = TextInZweiterKlammer(z);
            QString q0, q1;
            // Sets the star directly before what follows it: "A * B" becomes "A *B", and "* B"
            // becomes "*B" without a blank in front.
            if (ZweiTeile(t, QLatin1Char('*'), &q0, &q1))
                t = q0.isEmpty() ? QStringLiteral("*") + q1 : q0 + QStringLiteral(" *") + q1;
            F("Namenszusatz") = t;
        }
        if (z.contains(QLatin1String("<namenszeile nr=\"3\">")))
            F("Straße") = TextInZweiterKlammer(z);
        if (z.contains(QLatin1String("<namenszeile nr=\"4\">")))
            F("Ort") = MehrfachLeerzeichenEntfernen(TextInZweiterKlammer(z));
        // The owner is complete only here; the row joins its fields with those of the holding and
        // the parcel.
        if (z.contains(QLatin1String("</eigentuemer>")))
            Schreiben();
        // With no holding at all there would be no row, so the parcel is written once with this
        // text in place of a name and with its booking fields empty.
        if (z.contains(QLatin1String("</bestaende>")) && vorher == QLatin1String("<bestaende>")) {
            F("Name") = QStringLiteral("Flurstück historisch?");
            Schreiben();
        }
        // In format "30" the end of a holding writes a row too, with the owner fields as they
        // stand, so a holding without any owner still appears.
        if (z.contains(QLatin1String("</bestand>")) && F("Auszug Format") == QLatin1String("30"))
            Schreiben();
    }
}

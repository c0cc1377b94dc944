/*
 * Writes the text records of the export from the presentation records, one text for each piece of
 * a position. GGTextSchritt::Datensatz computes angle and alignment, chooses between parcel number
 * and free text, and for parcel numbers looks for a leader line in the database. It then has
 * GGTextsatz form the record and passes the lines to `zeile` and the finished GGTextZeile to
 * `merken`. The caller owns the running text number; the alignment is carried from one text to the
 * next.
 */
#include "ggtexte.h"
#include "ggarbeitsdb.h"
#include "ggschluessel.h"

#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QHash>
#include <cmath>

// Null counts as 0 and a value without a known unit as radians. The result is 100 - a, with a the
// angle in gon: no rotation gives 100, 90 degrees give 0. Only where a + 100 rounds to zero, at
// -90 degrees, is that near-zero sum returned instead of 200.
double GGDrehwinkelGon(const Wert& drehwinkel, const QString& einheit)
{
    double wert = drehwinkel.IstNull() ? 0.0 : drehwinkel.Zahl();
    const QString e = einheit.trimmed().toLower();
    if (e.endsWith(QLatin1String(":grad")) || e == QLatin1String("grad") || e == QLatin1String("deg"))
        wert = wert * 2 * M_PI / 360;
    else if (e.endsWith(QLatin1String(":gon")) || e == QLatin1String("gon"))
        wert = wert * 2 * M_PI / 400;
    const double a = wert * 400 / (2 * 3.14159265);
    const double w = a + 100;
    return RundenGerade(w, 2) != 0 ? 100 - a : w;
}

// The code is three times the vertical index plus the horizontal one: "zentrisch" with "Mitte"
// gives 3 * 1 + 1 = 4. If either word is not in its list, compared with case, the previous code
// stays in force.
int GGAusrichtung::Setzen(const QString& horizontal, const QString& vertikal)
{
    static const QStringList hs{QStringLiteral("linksbündig"), QStringLiteral("zentrisch"), QStringLiteral("rechtsbündig")};
    static const QStringList vs{QStringLiteral("Basis"), QStringLiteral("Mitte"), QStringLiteral("oben")};
    const int h = static_cast<int>(hs.indexOf(horizontal));
    const int v = static_cast<int>(vs.indexOf(vertikal));
    if (h >= 0 && v >= 0)
        code_ = 3 * v + h;
    return Code();
}

// Builds the 19 fields after the number: thirteen here and six empty ones below. The zone is put
// in front of both eastings as text, so these must come without it.
QString GGTextsatz(qint64 nummer, const QString& code, int zone, const QString& y1, const QString& x1,
                   const QString& y2, const QString& x2, double gon, int ausrichtung)
{
    const QString z = QString::number(zone);
    QStringList f{QString(), code, z + y1, x1, z + y2, x2, ZahlText(gon), QStringLiteral("0"), QStringLiteral("0"),
                  QString::number(ausrichtung), QStringLiteral("0"), QString(), QStringLiteral("0")};
    for (int i = 0; i < 6; ++i)
        f << QString();
    return GrafbatSatz(QStringLiteral("TE"), nummer, f);
}

QString GGTextartCode(const QString& art)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("BEZ"), QStringLiteral("0001.0232")},
        {QStringLiteral("BWF_ZUS"), QStringLiteral("0000.0011")},
        {QStringLiteral("FKT"), QStringLiteral("0000.0001")},
        {QStringLiteral("Fliessgewaesser"), QStringLiteral("0082.8112")},
        {QStringLiteral("Friedhof"), QStringLiteral("0082.0940")},
        {QStringLiteral("Gewanne"), QStringLiteral("0081.0646")},
        {QStringLiteral("GFK"), QStringLiteral("0417.0003")},
        {QStringLiteral("HNR"), QStringLiteral("0011.1031")},
        {QStringLiteral("NAM"), QStringLiteral("0011.2367")},
        {QStringLiteral("AOG_AUG"), QStringLiteral("0011.1033")},
        {QStringLiteral("PKN"), QStringLiteral("0414.0001")},
        {QStringLiteral("PNR"), QStringLiteral("0084.1032")},
        {QStringLiteral("Strasse"), QStringLiteral("0081.5101")},
        {QStringLiteral("Weg"), QStringLiteral("0081.5101")},
        {QStringLiteral("TNA"), QStringLiteral("0082.0941")},
        {QStringLiteral("VEG"), QStringLiteral("0000.0031")},
        {QStringLiteral("ZAE_NEN"), QStringLiteral("0000.0041")},
        {QStringLiteral("FreierText"), QStringLiteral("0082.0940")},
        {QStringLiteral("StehendesGewaesser"), QStringLiteral("0082.0940")},
    };
    // Kinds not listed, and an empty one, share this code; the match is case-sensitive.
    return codes.value(art, QStringLiteral("0000.0046"));
}

namespace {

// A missing column and a null value raise different errors, 3265 and 94; an empty text passes.
QString Textfeld(const Datensatz& rs, const QString& feld)
{
    if (!rs.FeldVorhanden(feld))
        throw DBFehler(3265, QStringLiteral("Feld ") + feld + QStringLiteral(" nicht gefunden"));
    const Wert w = rs.Feld(feld);
    if (w.IstNull())
        throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null (") + feld + QStringLiteral(")"));
    return w.Text();
}


}  // namespace

GGTextSchritt::GGTextSchritt(Datenbank& nas, int zone, QString tabellenCode)
    : nas_(nas), zone_(zone), tabellenCode_(std::move(tabellenCode))
{
}

void GGTextSchritt::Datensatz(const ::Datensatz& rs, const std::function<void(const QString&)>& zeile,
                              qint64* textNr, const std::function<void(const GGTextZeile&)>& merken)
{
    // Null throws here, while an empty position just gives no text.
    const QString position = Textfeld(rs, QStringLiteral("position"));
    if (position.isEmpty())
        return;
    const QString tabelle = QStringLiteral("AP_PTO");
    // Each piece between semicolons becomes a text of its own with its own number; the other
    // fields are the same for all of them.
    for (const QString& element : position.split(QLatin1Char(';'))) {
        const QStringList punkt = MehrfachLeerzeichenEntfernen(element).trimmed().split(QLatin1Char(' '));
        const Wert dreh = rs.FeldVorhanden(QStringLiteral("drehwinkel")) ? rs.Feld(QStringLiteral("drehwinkel")) : Wert();
        const QString einheit = rs.FeldVorhanden(QStringLiteral("drehwinkel/@uom"))
                                    ? rs.Feld(QStringLiteral("drehwinkel/@uom")).Text()
                                    : QString();
        const double gon = GGDrehwinkelGon(dreh, einheit);
        // Runs before the test for an empty text, so a skipped text still sets the alignment that
        // a later one with unknown words inherits, and a null alignment throws even there.
        const int ausrichtung = ausrichtung_.Setzen(Textfeld(rs, QStringLiteral("horizontaleAusrichtung")),
                                                    Textfeld(rs, QStringLiteral("vertikaleAusrichtung")));
        const QString flstnr = Textfeld(rs, QStringLiteral("flstnr"));
        const QString schrift = Textfeld(rs, QStringLiteral("schriftinhalt"));
        // A parcel number takes precedence over the written content, which then goes unused.
        const bool nummer = !flstnr.trimmed().isEmpty();
        if (!nummer && schrift.trimmed().isEmpty())
            continue;
        GGTextZeile z;
        QString y1, x1, y2, x2;
        if (punkt.size() >= 2) {
            // Without a leader line both points of the record are the same.
            y1 = y2 = punkt[0];
            x1 = x2 = punkt[1];
        }
        QString linie = QStringLiteral("-1");
        if (nummer) {
            // Three lookups lead to the line: from this text's id to its parcel, from the parcel
            // to the AP_LPO that presents it, and from that to its position. "-1" stands for no
            // line, both in the id and in the position text.
            const QString flst = GGErsterWert(nas_, anweisungen_, QStringLiteral("AP_PTO_dientZurDarstellungVon#AX_Flurstueck"),
                                              QStringLiteral("id"), QStringLiteral("AX_Flurstueck"), Textfeld(rs, QStringLiteral("id")));
            z.id = GGErsterWert(nas_, anweisungen_, QStringLiteral("AP_LPO_dientZurDarstellungVon#AX_Flurstueck"),
                                QStringLiteral("AX_Flurstueck"), QStringLiteral("id"), flst);
            if (z.id.isEmpty())
                z.id = QStringLiteral("-1");
            if (z.id != QLatin1String("-1"))
                linie = GGErsterWert(nas_, anweisungen_, QStringLiteral("AP_LPO"), QStringLiteral("id"), QStringLiteral("position"), z.id);
            z.idBezug = QStringLiteral("AP_LPO");
            z.flst = rs.FeldVorhanden(QStringLiteral("FKZ")) ? rs.Feld(QStringLiteral("FKZ")).Text() : QString();
            z.code = tabellenCode_;
            // "123/4" is written as "123_4".
            z.zeile = QString(flstnr).replace(QLatin1Char('/'), QLatin1Char('_'));
        } else {
            z.code = GGTextartCode(rs.FeldVorhanden(QStringLiteral("art")) ? rs.Feld(QStringLiteral("art")).Text() : QString());
            z.zeile = schrift;
        }
        const QStringList strich = MehrfachLeerzeichenEntfernen(linie).trimmed().split(QLatin1Char(' '));
        // Two points, four numbers, are needed; a shorter line is ignored and the text stays at
        // its own position. Of "10 20 30 40" the text takes 30 40 and points to 10 20; further
        // points are not used.
        const bool mitStrich = linie != QLatin1String("-1") && strich.size() >= 4;
        if (mitStrich) {
            // The text stands at the line's second point, pointing back to its first.
            y1 = strich[2];
            x1 = strich[3];
            y2 = strich[0];
            x2 = strich[1];
        } else if (punkt.size() < 2) {
            // Reached only without a leader line, since with one the text's own position is not
            // needed.
            throw DBFehler(9, QStringLiteral("Punkt ohne Rechts- und Hochwert: ") + element);
        }
        // Both points as the point records have them, whatever the delivery's spelling.
        const QString satz = GGTextsatz(*textNr, z.code, zone_, GGKoordinatenText(y1), GGKoordinatenText(x1),
                                        GGKoordinatenText(y2), GGKoordinatenText(x2), gon, ausrichtung);
        // Nothing is written until the record is formed, so a refused coordinate leaves no comment
        // line without its record.
        zeile(QStringLiteral("* Text ") + tabelle + (mitStrich ? QStringLiteral(" mit Bezugsstrich") : QString()));
        // Kept before the counter moves on, so that `merken` receives the number this text was
        // written under.
        z.te = *textNr;
        zeile(satz);
        zeile(GrafbatTX(1, z.zeile));
        ++*textNr;
        if (merken)
            merken(z);
    }
}

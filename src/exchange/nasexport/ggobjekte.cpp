/*
 * Writes the object of one parcel, building, tower or building-law area, followed by references to
 * the record's lines. A parcel is placed at its label, found through the link tables in `nas`, and
 * refers to the text logged for it in `aus`, so that text has to be logged before the parcel
 * comes. Without a label it is placed at the centre of its outer ring and its number text is
 * written here as well. The other kinds take the first point of `position`. The object and text
 * numbers live in `GGObjektZustand` and move on only after the records using them are written.
 */
#include "ggobjekte.h"

#include "ggarbeitsdb.h"
#include "ggcode.h"
#include "ggschluessel.h"
#include "ggvorbereitung.h"
#include "ggtexte.h"

#include "common/katalog.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"
#include "geometry/ringe.h"

namespace {

// Only the existence of the column is checked; a missing one ends the export step with error 3265.
QString Pflichtfeld(const Datensatz& rs, const QString& feld)
{
    if (!rs.FeldVorhanden(feld))
        throw DBFehler(3265, QStringLiteral("Feld ") + feld + QStringLiteral(" nicht gefunden"));
    return rs.Feld(feld).Text();
}


// Takes the first two values alone, so "1 2 3 4" gives 1 and 2 and the rest of a line is ignored.
QStringList ErsterPunkt(const QString& position)
{
    const QString t = TrimZeichen(position, QStringLiteral(" "));
    return {GGKoordinatenText(TextFeld(t, 1, QStringLiteral(" "))), GGKoordinatenText(TextFeld(t, 2, QStringLiteral(" ")))};
}

// Two lookups: the link table gives the id of the presentation object that belongs to the parcel,
// and the table `art` gives the position for that id. "-1" stands for no label, and the caller
// tests for exactly this text.
QString Label(Datenbank& nas, std::map<QString, Anweisung>& cache, const QString& art, const QString& flurstück)
{
    const QString link = art + QStringLiteral("_dientZurDarstellungVon#AX_Flurstueck");
    const QString id = GGErsterWert(nas, cache, link, QStringLiteral("AX_Flurstueck"), QStringLiteral("id"), flurstück);
    if (id == QLatin1String("-1") || id.isEmpty())
        return QStringLiteral("-1");
    return GGErsterWert(nas, cache, art, QStringLiteral("id"), QStringLiteral("position"), id);
}

}  // namespace

// "12/3" becomes "12_3".
QString GGFlurstueckstextUnterstrich(const QString& kennzeichen)
{
    return GGFlurstuecksnummer(kennzeichen).replace(QLatin1Char('/'), QLatin1Char('_'));
}

// `GGObjektSchreiben` relies on this list: whatever is not a parcel, building or tower falls into
// its last branch and is read as a building-law area. A new table here needs a branch there.
bool GGObjektTabelle(const QString& tabelle)
{
    return tabelle == QLatin1String("AX_Flurstueck") || tabelle == QLatin1String("AX_Gebaeude") ||
           tabelle == QLatin1String("AX_Turm") || tabelle == QLatin1String("AX_BauRaumOderBodenordnungsrecht");
}

void GGObjektSchreiben(const QString& tabelle, const Datensatz& rs, const QStringList& linien, Datenbank& nas,
                       Datenbank& aus, GGObjektZustand& z, const std::function<void(const QString&)>& zeile,
                       QString* schritt)
{
    if (!GGObjektTabelle(tabelle))
        return;
    const QString zone = QString::number(z.zone);
    const QString code = GGCode(QStringLiteral("O"), 0, tabelle, z.ggText);
    auto objekt = [&](const QString& name, const QString& y, const QString& x) {
        // The zone is put in front of the y value as text: zone 32 and "456789.1" give
        // "32456789.1".
        zeile(GrafbatObjekt(z.objektNr, name, false, code, zone + y, x, z.datum));
        for (const QString& l : linien)
            zeile(GrafbatOR(z.objektNr, QStringLiteral("LI"), l.toLongLong(), 2));
    };
    auto setze = [&](const char* s) {
        if (schritt)
            *schritt = QString::fromUtf8(s);
    };

    if (tabelle == QLatin1String("AX_Flurstueck")) {
        setze("Objekt Flurstück");
        const QString id = Pflichtfeld(rs, QStringLiteral("id"));
        const QString kennzeichen = Pflichtfeld(rs, QStringLiteral("flurstueckskennzeichen"));
        // Created with the first parcel and then shared by all later ones. The statements belong
        // to the connection they were prepared on, so one state goes with one `nas`.
        if (!z.anweisungen)
            z.anweisungen = std::make_shared<std::map<QString, Anweisung>>();
        const QString linie = Label(nas, *z.anweisungen, QStringLiteral("AP_LPO"), id);
        const QString text = Label(nas, *z.anweisungen, QStringLiteral("AP_PTO"), id);
        // The text label alone decides this branch. If there is a leader line too, its first point
        // is the object's position; a leader without a text leads to the computed centre below.
        if (text != QLatin1String("-1")) {
            zeile(QStringLiteral("* Objekt ") + tabelle);
            const QStringList p = ErsterPunkt(linie != QLatin1String("-1") ? linie : text);
            objekt(kennzeichen, p[0], p[1]);
            // The earliest logged text of the parcel is referred to; if none was logged, the
            // reference is written as -1.
            const Wert te = aus.Einzelwert(
                QStringLiteral("SELECT GgOutKeyId FROM GgOutDaten WHERE GgOutFlst = ?1 ORDER BY rowid LIMIT 1"),
                {Wert(kennzeichen)});
            zeile(GrafbatFolgezeile(QStringLiteral("OR"), z.objektNr,
                                    QStringLiteral("TE=") + (te.IstNull() ? QStringLiteral("-1") : te.Text()) +
                                        QStringLiteral(",2")));
            // Only now, because the object, its line references and the text reference all carry
            // the same number.
            ++z.objektNr;
            return;
        }
        KoordPunkt m;
        try {
            const KoordRinge ringe = KoordStringZuRing(Pflichtfeld(rs, QStringLiteral("gml:exterior")), QStringLiteral(";"),
                                                       QStringLiteral(" "));
            // Only the first exterior ring enters the centre, so further parts of a parcel have no
            // influence.
            m = RingMittelpunkt(KoordRinge{ringe.front()});
        } catch (const KoordFehler& f) {
            throw DBFehler(9, f.meldung);
        }
        const QString y = ZahlText(m.Rechtswert), x = ZahlText(m.Hochwert);
        zeile(QStringLiteral("* Objekt ") + tabelle + QStringLiteral(", Position per Schwerpunkt berechnet"));
        objekt(kennzeichen, y, x);
        ++z.objektNr;
        zeile(QStringLiteral("* Text ") + tabelle + QStringLiteral(", Position per Schwerpunkt berechnet"));
        zeile(GGTextsatz(z.textNr, z.textCode, z.zone, y, x, y, x, 100, 1));
        zeile(GrafbatTX(1, GGFlurstueckstextUnterstrich(kennzeichen)));
        ++z.textNr;
        return;
    }
    QString name, kommentar = QStringLiteral("* Objekt ") + tabelle;
    if (tabelle == QLatin1String("AX_Gebaeude")) {
        setze("Objekt Gebäude");
        kommentar += QStringLiteral(", Funktion=") + Pflichtfeld(rs, QStringLiteral("gebaeudefunktion"));
        name = Pflichtfeld(rs, QStringLiteral("gebaeudekennzeichen"));
    } else if (tabelle == QLatin1String("AX_Turm")) {
        setze("Objekt Bauwerk");
        name = Pflichtfeld(rs, QStringLiteral("bauwerksfunktion"));
    } else {
        setze("Objekt BauRaumOderBodenordnungsrecht");
        name = Pflichtfeld(rs, QStringLiteral("bezeichnung"));
    }
    // Read before anything is written, so a missing field leaves no comment line without its
    // object.
    const QStringList p = ErsterPunkt(Pflichtfeld(rs, QStringLiteral("position")));
    zeile(kommentar);
    objekt(name, p[0], p[1]);
    ++z.objektNr;
}

/*
 * Turns land-use records into GEOgraf objects and record outlines into hatches, handing each
 * finished line to the caller's `zeile`. For hatches, ParameterTabelle or ParameterGebaeude looks
 * up a row, Lesen parses it into the members, and Schraffur writes with whatever the last Lesen
 * left there. The parameter call must therefore come before the Schraffur calls it is meant for.
 * Nutzungsobjekt works apart from that state and counts its numbers in the caller's
 * GGObjektZustand.
 */
#include "ggschraffur.h"

#include "ggcode.h"
#include "ggobjekte.h"
#include "ggschluessel.h"

#include "common/katalog.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"
#include "geometry/winkel.h"

namespace {

QString Lookup(const QString& art, const QString& name, const QString& text) { return GGCode(art, 0, name, text); }

QString Feldtext(const Datensatz& rs, const QString& feld)
{
    if (!rs.FeldVorhanden(feld))
        throw DBFehler(3265, QStringLiteral("Feld ") + feld + QStringLiteral(" nicht gefunden"));
    return rs.Feld(feld).Text();
}

}  // namespace

bool GGNutzungsTabelle(const QString& t)
{
    static const QStringList arten{
        "AX_UnlandVegetationsloseFlaeche", "AX_Wald", "AX_Landwirtschaft", "AX_Gehoelz", "AX_Heide", "AX_Moor",
        "AX_Sumpf", "AX_UnkultivierteFlaeche", "AX_Strassenverkehr", "AX_Weg", "AX_Platz", "AX_Bahnverkehr",
        "AX_Flugverkehr", "AX_Schiffsverkehr", "AX_Wohnbauflaeche", "AX_Fliessgewaesser", "AX_Hafenbecken",
        "AX_StehendesGewaesser", "AX_Meer", "AX_IndustrieUndGewerbeflaeche", "AX_Halde", "AX_Bergbaubetrieb",
        "AX_TagebauGrubeSteinbruch", "AX_FlaecheGemischterNutzung", "AX_FlaecheBesondererFunktionalerPraegung",
        "AX_SportFreizeitUndErholungsflaeche", "AX_Friedhof", "AX_Boeschungsflaeche", "AX_Gelaendekante"};
    return arten.contains(t);
}

void GGSchraffurSchritt::Nutzungsobjekt(const QString& tabelle, const Datensatz& rs, const QStringList& linien,
                                        GGObjektZustand& z, const std::function<void(const QString&)>& zeile,
                                        QString* schritt)
{
    if (!GGNutzungsTabelle(tabelle))
        return;
    QString suffix;
    // When both fields are present the later one decides, even if it is empty: the suffix is then
    // cleared again.
    for (const char* feld : {"funktion", "vegetationsmerkmal"}) {
        const QString f = QString::fromLatin1(feld);
        if (!rs.FeldVorhanden(f))
            continue;
        const QString wert = rs.Feld(f).Text();
        suffix = wert.isEmpty() ? QString()
                                : QStringLiteral("-") + ZuordnungWerteNaArt(tabelle + QLatin1Char(';') + f + QLatin1Char(';') + wert,
                                                                            QStringLiteral("4"), QStringLiteral("="), werteart_);
    }
    // Set before the position is read, so that it already names this object if a field is missing
    // or a coordinate is refused.
    if (schritt)
        *schritt = QStringLiteral("Objekt Nutzung: ") + tabelle + suffix;
    const QString code = dxf_ ? QStringLiteral("0081.0253") : Lookup(QStringLiteral("O"), tabelle, ggText_);
    const QString pos = TrimZeichen(Feldtext(rs, QStringLiteral("position")), QStringLiteral(" "));
    zeile(QStringLiteral("* Objekt ") + tabelle + suffix);
    // The zone is put in front of the easting as text: zone 32 and "412345.67" give
    // "32412345.670".
    zeile(GrafbatObjekt(z.objektNr, tabelle + suffix, false, code,
                        QString::number(zone_) + GGKoordinatenText(TextFeld(pos, 1, QStringLiteral(" "))),
                        GGKoordinatenText(TextFeld(pos, 2, QStringLiteral(" "))),
                        z.datum));
    // The line references carry the number of the object just written, so the counter moves on
    // only after them.
    for (const QString& l : linien)
        zeile(GrafbatOR(z.objektNr, QStringLiteral("LI"), l.toLongLong(), 2));
    ++z.objektNr;
}

// Parses a row "code;distance;angle;type"; fields after the fourth are ignored. The members for
// code, distance, angle and type change only when the whole row is usable.
bool GGSchraffurSchritt::Lesen(const QString& wert, const QString& tabelle, const QString* position,
                               const std::function<void(const QString&)>& protokoll)
{
    // The row is kept even when unusable, because Schraffur must tell "0000.0000", which may lead
    // to the parcel outline, from a bad row, which gives nothing. Clearing the flag keeps the
    // previous row's values from being used.
    wert_ = wert;
    gültig_ = false;
    if (wert == QLatin1String("0000.0000"))
        return false;
    const QStringList f = wert.split(QLatin1Char(';'));
    double abstand = 0, winkel = 0, typ = 0;
    // The size test comes first and guards the indexing of the fields.
    bool ok = f.size() >= 4 && ZahlLesen(f[1], &abstand) && ZahlLesen(f[3], &typ);
    if (ok) {
        const QString w = f[2].trimmed();
        // The two words need an outline to measure, which only ParameterGebaeude passes. With an
        // edge direction of 30 gon, "senkrecht" gives 130 and "schräg" 80; the sum is not brought
        // back below 400.
        if (position && (w == QLatin1String("senkrecht") || w == QLatin1String("schräg")))
            winkel = RundenKaufmännisch(RichtungLängsteKante(*position), 4) + (w == QLatin1String("senkrecht") ? 100 : 50);
        else
            ok = ZahlLesen(w, &winkel);
    }
    if (!ok) {
        // Keyed by the row's text alone, so the same bad row met under a second table is not
        // reported again.
        if (protokoll && !gemeldet_.contains(wert)) {
            gemeldet_.insert(wert);
            protokoll(QStringLiteral(", Schraffur ") + tabelle + QStringLiteral(": Zeile ohne gültige Werte (") + wert +
                      QStringLiteral("), keine Schraffur"));
        }
        return false;
    }
    code_ = f[0].trimmed();
    abstand_ = abstand;
    winkel_ = winkel;
    typ_ = static_cast<int>(typ);
    gültig_ = true;
    return true;
}

void GGSchraffurSchritt::ParameterTabelle(const QString& tabelle, const std::function<void(const QString&)>& protokoll)
{
    Lesen(Lookup(QStringLiteral("SCH"), tabelle, ggText_), tabelle, nullptr, protokoll);
}

void GGSchraffurSchritt::ParameterGebaeude(const Datensatz& rs, const std::function<void(const QString&)>& protokoll)
{
    const QString tabelle = QStringLiteral("AX_Gebaeude");
    QString wert = Lookup(QStringLiteral("SCH"), tabelle + QLatin1Char('_') + Feldtext(rs, QStringLiteral("gebaeudefunktion")),
                          ggText_);
    // A building function without its own row falls back to the row of the whole table. A row that
    // exists but is unusable does not fall back.
    if (wert == QLatin1String("0000.0000"))
        wert = Lookup(QStringLiteral("SCH"), tabelle, ggText_);
    const QString position = Feldtext(rs, QStringLiteral("position"));
    Lesen(wert, tabelle, &position, protokoll);
}

void GGSchraffurSchritt::Schraffur(const QString& tabelle, const QStringList& umriss, qint64* nr,
                                   const std::function<void(const QString&)>& zeile, QString* schritt)
{
    auto pos = [&](const QString& eintrag) {
        // Entries starting with "1e+" go out unchanged; the others get the zone in front, as in
        // the point records.
        zeile(GrafbatFolgezeile(QStringLiteral("POS"), *nr,
                                eintrag.startsWith(QLatin1String("1e+")) ? eintrag : QString::number(zone_) + eintrag));
    };
    if (wert_ != QLatin1String("0000.0000")) {
        if (!gültig_)
            return;
        if (schritt)
            *schritt = QStringLiteral("Schraffur");
        // The head is written with the first outline entry, so an empty outline writes no line,
        // though the number still advances.
        for (int i = 0; i < umriss.size(); ++i) {
            if (i == 0) {
                zeile(QStringLiteral("* Schraffur ") + tabelle);
                zeile(GrafbatSchraffur(*nr, code_, ZahlText(abstand_), ZahlText(winkel_), QString::number(typ_)));
            }
            pos(umriss[i]);
        }
        ++*nr;
        return;
    }
    if (!dxf_ || tabelle != QLatin1String("AX_Flurstueck"))
        return;
    if (schritt)
        *schritt = QStringLiteral("Schraffur");
    QString erster;
    bool neu = true;
    // A ring ends where its first entry comes again: A B C A D E F D gives two hatches, A to A and
    // D to D, with consecutive numbers. The first entry skips the comparison, or it would close
    // the ring at once.
    for (const QString& e : umriss) {
        if (neu) {
            zeile(QStringLiteral("* POLY-DXF Schraffur Linienumring L1 E233 ") + tabelle);
            zeile(QStringLiteral("SCH") + QString::number(*nr) + QStringLiteral(": 1.233,0,0,0,11,000000"));
            erster = e;
            pos(e);
            neu = false;
            continue;
        }
        pos(e);
        if (e == erster) {
            ++*nr;
            neu = true;
        }
    }
    // An outline that stops before its ring closes has already used this number, so the next hatch
    // must not take it.
    if (!neu)
        ++*nr;
}

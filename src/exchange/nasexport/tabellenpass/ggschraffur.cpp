/*
 * Turns land-use records into object lines and hatch rows into hatch lines of the export.
 * GGNutzung::Vorbereiten and GGGebäudeVorbereiten work ahead of the writing and keep a failure in
 * the record's data; it is thrown later, at the record's turn. ParameterTabelle or
 * ParameterGebaeude must run before Schraffur, because Lesen leaves the current row in wert_,
 * gültig_ and satz_, and Schraffur writes from these. Object and hatch numbers belong to the
 * caller and move on here. The overloads on a Datensatz or on text lines convert their input and
 * run the same code.
 */
#include "ggschraffur.h"

#include "exchange/nasexport/ggcode.h"
#include "ggobjekte.h"
#include "exchange/nasexport/ggzerlegen.h"

#include "common/katalog.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zahlbytes.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"
#include "geometry/geotext.h"
#include "geometry/winkel.h"

#include <climits>

namespace {

QString Lookup(const QString& art, const QString& name, const QString& text) { return GGCode(art, 0, name, text); }

void ZahlTextAnhängen(std::string& z, double w)
{
    char puffer[ZahlTextBytesGröße];
    z.append(puffer, std::size_t(ZahlTextBytes(w, puffer)));
}

// The direction of the longest edge of a position as RichtungLängsteKante reads its text.
double LängsteKante(std::string_view position)
{
    // The byte path below takes plain decimals only. Any other character, such as the e in 1e5,
    // sends the whole text through the QString form.
    for (char c : position)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' '))
            return RichtungLängsteKante(GGText(position));
    // The two buffers keep their capacity from record to record. They are thread_local so that
    // stages on different threads do not share them.
    thread_local std::vector<std::string_view> teile;
    thread_local std::vector<double> werte;
    GGBlankTeile(position, teile);
    // A single empty part means an empty position, which gets direction 0.
    if (teile.size() == 1 && teile[0].empty())
        return 0;
    werte.resize(teile.size());
    // A part that GGDezimal refuses still fills its slot through ZahlOderNull, so the values after
    // it keep their places in the coordinate sequence.
    for (std::size_t i = 0; i < teile.size(); ++i)
        if (!GGDezimal(teile[i], &werte[i]))
            werte[i] = geotext::ZahlOderNull(QString::fromLatin1(teile[i].data(), qsizetype(teile[i].size())));
    return RichtungLängsteKante(werte.data(), werte.size());
}

}  // namespace

// Both Vorbereiten and Nutzungsobjekt ask this list, so a table added here is prepared and written
// alike. The match is exact, including case.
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

// d is reused between records, so suffix and error are cleared before the table is tested. For a
// table that is no land use the coordinates stay untouched and must not be read.
void GGNutzung::Vorbereiten(const QString& tabelle, const GGFelder& f, GGNutzungDaten& d)
{
    d.suffix.clear();
    d.fehler.Leeren();
    if (!GGNutzungsTabelle(tabelle))
        return;
    // The order decides: a later field that is present replaces the suffix of the earlier one.
    // With funktion filled and vegetationsmerkmal absent the suffix of funktion stays; with
    // vegetationsmerkmal present but empty the suffix ends up empty.
    for (GGFeldname feld : {GGFeldname::funktion, GGFeldname::vegetationsmerkmal}) {
        const GGFeld& w = f[feld];
        if (!w.vorhanden)
            continue;
        if (w.text.empty()) {
            d.suffix.clear();
            continue;
        }
        const QString schlüssel = tabelle + QLatin1Char(';') + QString::fromUtf8(GGFeldnameText(feld)) + QLatin1Char(';') +
                                  GGText(w.text);
        // The key holds table, field and value, so the catalogue is asked once for each
        // combination and equal values of different tables stay apart.
        auto it = gemerkt_.constFind(schlüssel);
        if (it == gemerkt_.constEnd())
            it = gemerkt_.insert(schlüssel, ZuordnungWerteNaArt(schlüssel, QStringLiteral("4"), QStringLiteral("="), werteart_));
        d.suffix = QStringLiteral("-") + *it;
    }
    // A position that cannot be read must not end the reading stage; the failure travels with the
    // record and Nutzungsobjekt throws it in record order.
    try {
        GGErsterPunkt(f.Text(GGFeldname::position, GGFehlend::Fehler, GGNull::Leer), d.y, d.x);
    } catch (...) {
        d.fehler.Setzen();
    }
}

void GGSchraffurSchritt::Nutzungsobjekt(const QString& tabelle, std::string_view tabelleBytes, const GGNutzungDaten& d,
                                        qint64 linienVon, qint64 linien, GGObjektZustand& z, GGZeilen& aus, QString* schritt)
{
    if (!GGNutzungsTabelle(tabelle))
        return;
    // A table's records share a few descriptions: the name's forms are made once for each.
    if (tabelle != nutzungTabelle_ || d.suffix != nutzungSuffix_) {
        // The code depends on the table alone, so a change of suffix within the same table needs
        // no new lookup. The name and comment forms below depend on both.
        if (tabelle != nutzungTabelle_)
            nutzungCode_ = GGWertBytes(dxf_ ? QStringLiteral("0081.0253") : Lookup(QStringLiteral("O"), tabelle, ggText_));
        nutzungTabelle_ = tabelle;
        nutzungSuffix_ = d.suffix;
        nutzungSchritt_ = QStringLiteral("Objekt Nutzung: ") + tabelle + d.suffix;
        nutzungName_.clear();
        GGAnsiAnhängen(nutzungName_, GrafbatText(tabelle + d.suffix));
        nutzungKommentar_ = "* Objekt ";
        GGAnsiAnhängen(nutzungKommentar_, tabelle + d.suffix);
    }
    // The step is named before the stored failure is thrown, so that the error message points to
    // this object.
    if (schritt)
        *schritt = nutzungSchritt_;
    if (d.fehler)
        d.fehler.Werfen();
    aus.Zeile(nutzungKommentar_);
    GGObjektzeile(aus, z.objektNr, nutzungName_, nutzungCode_, zone_, d.y, d.x, z.DatumBytes());
    GGLinienbezüge(aus, z.objektNr, linienVon, linien);
    // Moves on only after the object line and its line references have both used the number.
    ++z.objektNr;
}

// Lesen knows only the row's value, so the row is looked up again by name to get its line number
// and text for the message. A value that does not fit gives error 6, one that is no number error
// 13.
void GGSchraffurSchritt::Zeilenfehler(const QString& name, const char* feld, bool überlauf) const
{
    int nr = 0;
    const QString zeile = ALKISPAZeile(QStringLiteral("SCH"), 0, QStringLiteral("="), name, ggText_, &nr);
    const QString ort = QStringLiteral(" (ALKIS_GG.dat, Zeile ") + QString::number(nr) + QLatin1Char(' ') + Zitat(zeile) +
                        QStringLiteral(": ") + QString::fromUtf8(feld);
    if (überlauf)
        throw DBFehler(6, QStringLiteral("Überlauf") + ort + QStringLiteral(" ist keine ganze Zahl im gültigen Bereich)"));
    throw DBFehler(13, QStringLiteral("Typen unverträglich") + ort + QStringLiteral(" ist keine Zahl)"));
}

// Returns true when satz_ holds a hatch line ready for Schraffur. gültig_ is dropped first, so
// neither an early return nor an exception leaves the previous row's hatch in force.
bool GGSchraffurSchritt::Lesen(const QString& wert, const QString& name, const double* richtung,
                               const std::function<void(const QString&)>& protokoll)
{
    wert_ = wert;
    gültig_ = false;
    // This value stands for no hatch row and is not reported. It stays in wert_, where Schraffur
    // uses it to choose the outline hatch of the DXF case.
    if (wert == QLatin1String("0000.0000"))
        return false;
    // A building's row is read once; only its angle may follow the building.
    Zeile z;
    // Only rows read with a direction are remembered. The same text read for a table means
    // something else: there senkrecht and schräg are no angles and end in Zeilenfehler.
    auto gemerkt = richtung ? zeilen_.constFind(wert) : zeilen_.constEnd();
    if (gemerkt != zeilen_.constEnd()) {
        z = *gemerkt;
    } else {
        // A row with ";" is read in full: a spacing, angle or type that is no number (or is
        // missing) ends the export, naming the row. A row without ";" is no hatch row.
        const QStringList f = wert.split(QLatin1Char(';'));
        z.ok = f.size() > 1;
        if (z.ok) {
            double typ = 0;
            if (!ZahlLesen(f[1], &z.abstand))
                Zeilenfehler(name, "Abstand");
            const QString w = f.value(2).trimmed();
            if (richtung && (w == QLatin1String("senkrecht") || w == QLatin1String("schräg")))
                z.zuKante = w == QLatin1String("senkrecht") ? 100 : 50;
            else if (!ZahlLesen(w, &z.winkel))
                Zeilenfehler(name, "Winkel");
            if (!ZahlLesen(f.value(3), &typ))
                Zeilenfehler(name, "Schraffurtyp");
            // The limits lie one beyond int because the cast cuts off decimals: 2147483647.5 still
            // becomes 2147483647. The negated form also catches NaN, for which both comparisons
            // are false.
            if (!(typ > double(INT_MIN) - 1 && typ < double(INT_MAX) + 1))
                Zeilenfehler(name, "Schraffurtyp", true);
            z.code = GGWertBytes(f[0].trimmed());
            z.typ = static_cast<int>(typ);
        }
        // Rows without a semicolon are remembered too, with ok false; a row that throws never gets
        // here.
        if (richtung)
            zeilen_.insert(wert, z);
    }
    if (!z.ok) {
        // Reported once per row text, not per name: two building functions that share an unusable
        // row give one protocol line.
        if (protokoll && !gemeldet_.contains(wert)) {
            gemeldet_.insert(wert);
            // The name may hold a building function of the delivery, the row whatever the table
            // holds. The row is named as a row that is no number is: by the table's file, its
            // line and the line's text.
            int nr = 0;
            const QString zeile = ALKISPAZeile(QStringLiteral("SCH"), 0, QStringLiteral("="), name, ggText_, &nr);
            const QString ort = nr > 0 ? QStringLiteral("ALKIS_GG.dat, Zeile ") + QString::number(nr) + QLatin1Char(' ') + Zitat(zeile)
                                       : Zitat(wert);
            protokoll(QStringLiteral(", Schraffur ") + ProtokollText(name) + QStringLiteral(": Zeile ohne gültige Werte (") + ort +
                      QStringLiteral("), keine Schraffur"));
        }
        return false;
    }
    // An angle beside the edge is the rounded direction plus the offset: direction 37.12346
    // becomes 37.1235, and with senkrecht 137.1235. richtung is not null here, since zuKante is
    // set only when a direction was given.
    const double winkel = z.zuKante != 0 ? RundenKaufmännisch(*richtung, 4) + z.zuKante : z.winkel;
    // The fields are code, 0, spacing, angle, type and 000000. A row with spacing 2, schräg and
    // type 11 gets 100 in the angle field when the direction is 50.
    satz_ = z.code;
    satz_ += ",0,";
    ZahlTextAnhängen(satz_, z.abstand);
    satz_ += ',';
    ZahlTextAnhängen(satz_, winkel);
    satz_ += ',';
    GGZahlAnhängen(satz_, z.typ);
    satz_ += ",000000";
    gültig_ = true;
    return true;
}

void GGSchraffurSchritt::ParameterTabelle(const QString& tabelle, const std::function<void(const QString&)>& protokoll)
{
    // Without a direction the row's angle has to be a number.
    Lesen(Lookup(QStringLiteral("SCH"), tabelle, ggText_), tabelle, nullptr, protokoll);
}

void GGSchraffurSchritt::ParameterGebaeude(std::string_view funktion, double richtung,
                                           const std::function<void(const QString&)>& protokoll)
{
    const QString tabelle = QStringLiteral("AX_Gebaeude");
    // The key copies the bytes, so the entry outlives the record the view points into.
    const QByteArray schlüssel(funktion.data(), qsizetype(funktion.size()));
    auto it = gebäudeWerte_.constFind(schlüssel);
    if (it == gebäudeWerte_.constEnd()) {
        QString name = tabelle + QLatin1Char('_') + GGText(funktion);
        QString wert = Lookup(QStringLiteral("SCH"), name, ggText_);
        // Without a row for the function the plain building row applies. name changes along with
        // wert, so that a message names the row the value really came from.
        if (wert == QLatin1String("0000.0000")) {
            name = tabelle;
            wert = Lookup(QStringLiteral("SCH"), tabelle, ggText_);
        }
        it = gebäudeWerte_.insert(schlüssel, {wert, name});
    }
    Lesen(it->first, it->second, &richtung, protokoll);
}

// Writes one hatch over the whole outline when the table has a usable row. Without a row, a DXF
// export hatches each ring of a parcel separately.
void GGSchraffurSchritt::Schraffur(const QString& tabelle, std::string_view tabelleBytes, const GGUmrisstexte& umriss,
                                   qint64* nr, GGZeilen& aus, QString* schritt)
{
    std::string& z = aus.bytes;
    // An entry is a vertex or an arc as this step's own numbers write them.
    auto pos = [&](std::string_view eintrag) {
        z += "  POS";
        GGZahlAnhängen(z, *nr);
        z += ": ";
        // The zone number goes directly in front of the entry, so zone 32 and an entry starting
        // with 45 give 3245. Entries starting with 1e+ are written as they are.
        if (eintrag.substr(0, 3) != "1e+")
            GGZahlAnhängen(z, zone_);
        z += eintrag;
        aus.Ende();
    };
    if (wert_ != QLatin1String("0000.0000")) {
        // A row that exists but is unusable gives nothing at all, not even the DXF outline hatch.
        if (!gültig_)
            return;
        if (schritt)
            *schritt = QStringLiteral("Schraffur");
        for (std::size_t i = 0; i < umriss.Anzahl(); ++i) {
            // The heading waits for the first entry, so an empty outline leaves no SCH line
            // without positions.
            if (i == 0) {
                z += "* Schraffur ";
                z += tabelleBytes;
                aus.Ende();
                z += "SCH";
                GGZahlAnhängen(z, *nr);
                z += ": ";
                z += satz_;
                aus.Ende();
            }
            pos(umriss.Eintrag(i));
        }
        ++*nr;
        return;
    }
    if (!dxf_ || tabelle != QLatin1String("AX_Flurstueck"))
        return;
    if (schritt)
        *schritt = QStringLiteral("Schraffur");
    std::string_view erster;
    bool neu = true;
    for (std::size_t i = 0; i < umriss.Anzahl(); ++i) {
        const std::string_view e = umriss.Eintrag(i);
        if (neu) {
            z += "* POLY-DXF Schraffur Linienumring L1 E233 ";
            z += tabelleBytes;
            aus.Ende();
            z += "SCH";
            GGZahlAnhängen(z, *nr);
            z += ": 1.233,0,0,0,11,000000";
            aus.Ende();
            erster = e;
            pos(e);
            neu = false;
            continue;
        }
        pos(e);
        // A ring ends where an entry repeats the ring's first one byte for byte. The entries A B C
        // A D E F D thus give two hatches with consecutive numbers.
        if (e == erster) {
            ++*nr;
            neu = true;
        }
    }
    // The last ring did not return to its first entry; its number is used up all the same.
    if (!neu)
        ++*nr;
}

void GGGebäudeVorbereiten(const GGFelder& f, GGGebäudeDaten& d)
{
    d.fehler.Leeren();
    d.richtung = 0;
    // Function and direction are read under one guard, so a failure in either is kept in d.fehler
    // for the caller to throw.
    try {
        d.funktion = f.Text(GGFeldname::gebaeudefunktion, GGFehlend::Fehler, GGNull::Leer);
        d.richtung = LängsteKante(f.Text(GGFeldname::position, GGFehlend::Fehler, GGNull::Leer));
    } catch (...) {
        d.fehler.Setzen();
    }
}

// ---- on record set rows and text lines ---------------------------------------------------

void GGSchraffurSchritt::Nutzungsobjekt(const QString& tabelle, const Datensatz& rs, const QStringList& linien,
                                        GGObjektZustand& z, const std::function<void(const QString&)>& zeile,
                                        QString* schritt)
{
    GGFelder f;
    GGFelderAus(rs, f);
    GGNutzung nutzung(werteart_);
    GGNutzungDaten d;
    nutzung.Vorbereiten(tabelle, f, d);
    std::string t;
    GGAnsiAnhängen(t, tabelle);
    GGZeilen aus;
    // The first line's number and the count describe the record's lines, which therefore have to
    // be numbered consecutively.
    GGZeilenWeitergeben(
        aus,
        [&] { Nutzungsobjekt(tabelle, t, d, linien.isEmpty() ? 0 : linien.first().toLongLong(), linien.size(), z, aus, schritt); },
        zeile);
}

void GGSchraffurSchritt::ParameterGebaeude(const Datensatz& rs, const std::function<void(const QString&)>& protokoll)
{
    GGFelder f;
    GGFelderAus(rs, f);
    GGGebäudeDaten d;
    GGGebäudeVorbereiten(f, d);
    // There is no separate writing stage here, so the stored failure is thrown at once.
    if (d.fehler)
        d.fehler.Werfen();
    ParameterGebaeude(d.funktion, d.richtung, protokoll);
}

void GGSchraffurSchritt::Schraffur(const QString& tabelle, const QStringList& umriss, qint64* nr,
                                   const std::function<void(const QString&)>& zeile, QString* schritt)
{
    GGUmrisstexte u;
    for (const QString& e : umriss)
        u.Anhängen(e.toStdString());
    std::string t;
    GGAnsiAnhängen(t, tabelle);
    GGZeilen aus;
    GGZeilenWeitergeben(aus, [&] { Schraffur(tabelle, t, u, nr, aus, schritt); }, zeile);
}

// The result steps of one piece: booking against its area, the special area of land-order
// law, the soil-estimation and land-use entries of the parcel, the common protocol line,
// and the two whole-parcel cases (equal areas, equal outlines).
#include "nasimport/areas/flaechen_intern.h"

#include "common/katalog.h"
#include "common/markup.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/ueberlappung.h"

#include <algorithm>

namespace flaechen {

namespace {

// Turns one computed piece, or a parcel whose outline equals an area's, into the parcel's result
// fields. TeilflächeBuchen books a piece against its area and then picks the special-area, soil or
// land-use step by class name; UmringGleichÜbernehmen picks among the same three kinds for the
// whole parcel. Pieces add entries to list fields joined by this separator, while the whole-parcel
// soil and land-use steps overwrite. Catalogue texts come through caches in Lauf, which also
// carries the land-use description and key, so NutzungsartTextSuchen has to run before
// NutzungsartSchreiben.
const QString Trenner = QStringLiteral("; ");

// The soil-estimation attributes that go into the KL_ fields as stored.
const std::pair<int, const char*> KlFelder[] = {
    {feld::KL_bodenart, "bodenart"},
    {feld::KL_kulturart, "kulturart"},
    {feld::KL_zustandsstufeOderBodenstufe, "zustandsstufeOderBodenstufe"},
    {feld::KL_entstehungsartOderKlimastufeWasserverhaeltnisse, "entstehungsartOderKlimastufeWasserverhaeltnisse"}};

// Zero-padded to a fixed width: 12.5 becomes 0000012.50 here, 0000012.5000 in F4, and running
// number 7 becomes 0007 in Nr.
QString F2(double x) { return ZahlFormat(x, QStringLiteral("0000000.00")); }
QString F4(double x) { return ZahlFormat(x, QStringLiteral("0000000.0000")); }
QString Nr(long long n) { return ZahlFormat(static_cast<double>(n), QStringLiteral("0000")); }
double R2(double x) { return RundenGerade(x, 2); }

// Appends an entry to a result list (the first one without separator).
void Anhängen(Flurstück& p, int nr, const QString& eintrag, bool erstes)
{
    QString& liste = p.felder[static_cast<std::size_t>(nr)];
    // The caller decides what counts as first, because an empty list text may also mean an empty
    // first entry. Empty followed by "x" gives "; x", which keeps x in second position.
    if (erstes) {
        liste = eintrag;
    } else {
        liste += Trenner;
        liste += eintrag;
    }
}

QString Kopf(const Lauf& l) { return QStringLiteral(", ") + l.Prozent() + QStringLiteral("%; "); }

// A catalogue lookup, answered once per run for each key and column.
QString Nachschlagen(Lauf& l, const QString& katalog, const QString& schlüssel, const QString& spalte)
{
    // The line break keeps column and key apart. The catalogue is not part of the cache key, so a
    // further catalogue would need keys with a beginning of their own.
    const QString merk = spalte + QLatin1Char('\n') + schlüssel;
    const auto it = l.katalogAntworten.constFind(merk);
    if (it != l.katalogAntworten.constEnd())
        return *it;
    const QString antwort = ZuordnungWerteNaArt(schlüssel, spalte, QStringLiteral("="), katalog);
    // Empty answers are stored too, so a key without a match is looked up only once.
    l.katalogAntworten.insert(merk, antwort);
    return antwort;
}

QString Werteart(Lauf& l, const QString& attribut, const QString& code)
{
    return Nachschlagen(l, l.werteart, QStringLiteral("AX_Bodenschaetzung;") + attribut + QLatin1Char(';') + code,
                        QStringLiteral("4"));
}

// The five code texts of a soil-estimation area. Several entstehungsart codes are looked up
// each on its own and joined by " / ".
Bodentexte BodenTexte(Lauf& l, const Fläche& a)
{
    // Keyed by the area's address: the vector holding the areas must not reallocate or be
    // reordered while the run uses this cache.
    const auto it = l.bodentexte.constFind(&a);
    if (it != l.bodentexte.constEnd())
        return *it;
    // The reference stays valid because the lookups below insert only into katalogAntworten; an
    // insert into bodentexte before the return could move the entry.
    Bodentexte& t = l.bodentexte[&a];
    t.bodenart = Werteart(l, QStringLiteral("bodenart"), a.Attribut(QStringLiteral("bodenart")).Text());
    t.kulturart = Werteart(l, QStringLiteral("kulturart"), a.Attribut(QStringLiteral("kulturart")).Text());
    t.zustand = Werteart(l, QStringLiteral("zustandsstufeOderBodenstufe"),
                         a.Attribut(QStringLiteral("zustandsstufeOderBodenstufe")).Text());
    // Semicolons separate the parts of a catalogue key, so a value "a;b" goes in as "a|b" and
    // cannot pass for an additional part.
    t.entstehung = Werteart(l, QStringLiteral("entstehungsartOderKlimastufeWasserverhaeltnisse"),
                            a.Attribut(QStringLiteral("entstehungsartOderKlimastufeWasserverhaeltnisse"))
                                .Text()
                                .replace(QLatin1Char(';'), QLatin1Char('|')));
    t.sonstige = Werteart(l, QStringLiteral("sonstigeAngaben"), a.Attribut(QStringLiteral("sonstigeAngaben")).Text());
    return t;
}

void BodenschätzungÜbernehmen(Lauf& l, Flurstück& p, const Fläche& a, double A)
{
    const Bodentexte t = BodenTexte(l, a);
    l.zuletztBeschrieben = t.kulturart;
    const double az = Val(a.Attribut(QStringLiteral("ackerzahlOderGruenlandzahl")).Text());
    const double bz = Val(a.Attribut(QStringLiteral("bodenzahlOderGruenlandgrundzahl")).Text());
    // A piece of 250 m² with the value 60 gives 250 / 100 * 60 = 150.
    const double emz = A / 100.0 * az;
    const QString kultur = a.Attribut(QStringLiteral("kulturart")).Text();
    // Taken once before the first append, which fills this very field. All lists below share the
    // answer, so entry n of each belongs to the same piece.
    const bool erstes = p.F(feld::BS_Bodenschaetzung).isEmpty();
    Schritt(erstes ? QStringLiteral("D") : QStringLiteral("F"));
    Anhängen(p, feld::BS_Bodenschaetzung, kultur + QLatin1Char(' ') + F2(A), erstes);
    Anhängen(p, feld::BS_Flaeche, ZahlText(R2(A)), erstes);
    // The running total lives only as text in the field and is read back for every further piece.
    // It adds rounded pieces: 10.004 twice totals 20, not 20.01.
    p.felder[feld::BS_GesamtFlaeche] =
        ZahlText(erstes ? R2(A) : Val(p.F(feld::BS_GesamtFlaeche)) + R2(A));
    Anhängen(p, feld::BS_bodenzahlOderGruenlandgrundzahl, ZahlText(bz), erstes);
    Anhängen(p, feld::BS_ackerzahlOderGruenlandzahl, ZahlText(az), erstes);
    Anhängen(p, feld::BS_Ertragsmesszahl, ZahlText(R2(emz)), erstes);
    p.felder[feld::BS_GesamtErtragsmesszahl] =
        erstes ? ZahlText(R2(emz)) : ZahlText(R2(Val(p.F(feld::BS_GesamtErtragsmesszahl)) + emz));
    // Has to follow the append to the ackerzahl list, since the mean is taken from that list, this
    // piece included; the areas of the pieces do not enter. The first piece leaves the plain
    // number, later ones write three digits, such as 055 for 55.
    p.felder[feld::BS_AzMittel] =
        erstes ? ZahlText(az)
               : ZahlFormat(MittelwertListe(p.F(feld::BS_ackerzahlOderGruenlandzahl), QStringLiteral(";")),
                            QStringLiteral("000"));
    Anhängen(p, feld::BS_bodenart, t.bodenart, erstes);
    Anhängen(p, feld::BS_kulturart, t.kulturart, erstes);
    Anhängen(p, feld::BS_zustandsstufeOderBodenstufe, t.zustand, erstes);
    Anhängen(p, feld::BS_entstehungsartOderKlimastufeWasserverhaeltnisse, t.entstehung, erstes);
    Anhängen(p, feld::BS_sonstigeAngaben, t.sonstige, erstes);
    // These fields keep the stored codes, whereas the BS_ fields of the same names hold the
    // catalogue texts.
    for (const auto& [nr, name] : KlFelder)
        Anhängen(p, nr, a.Attribut(QLatin1String(name)).Text(), erstes);
}

// The whole parcel as one soil-estimation piece of area A.
void BodenschätzungGanz(Lauf& l, Flurstück& p, const Fläche& a, double A)
{
    Schritt(QStringLiteral("J"));
    const Bodentexte t = BodenTexte(l, a);
    l.zuletztBeschrieben = t.kulturart;
    const double az = Val(a.Attribut(QStringLiteral("ackerzahlOderGruenlandzahl")).Text());
    const double bz = Val(a.Attribut(QStringLiteral("bodenzahlOderGruenlandgrundzahl")).Text());
    // Plain assignments from here on: whatever earlier pieces of this parcel left in these fields
    // is replaced by the single entry for the whole parcel.
    p.felder[feld::BS_Bodenschaetzung] = F2(A);
    p.felder[feld::BS_Flaeche] = ZahlText(R2(A));
    p.felder[feld::BS_GesamtFlaeche] = ZahlText(R2(A));
    p.felder[feld::BS_bodenzahlOderGruenlandgrundzahl] = ZahlText(bz);
    p.felder[feld::BS_ackerzahlOderGruenlandzahl] = ZahlText(az);
    p.felder[feld::BS_Ertragsmesszahl] = ZahlText(R2(A / 100.0 * az));
    // With one entry the total equals it, so the text just written is copied; the order of the two
    // lines matters.
    p.felder[feld::BS_GesamtErtragsmesszahl] = p.F(feld::BS_Ertragsmesszahl);
    p.felder[feld::BS_AzMittel] = a.Attribut(QStringLiteral("ackerzahlOderGruenlandzahl")).Text();
    p.felder[feld::BS_bodenart] = t.bodenart;
    p.felder[feld::BS_kulturart] = t.kulturart;
    p.felder[feld::BS_zustandsstufeOderBodenstufe] = t.zustand;
    p.felder[feld::BS_entstehungsartOderKlimastufeWasserverhaeltnisse] = t.entstehung;
    p.felder[feld::BS_sonstigeAngaben] = t.sonstige;
    for (const auto& [nr, name] : KlFelder)
        p.felder[static_cast<std::size_t>(nr)] = a.Attribut(QLatin1String(name)).Text();
}

void SonderflächeÜbernehmen(Lauf& l, Flurstück& p, const Klasse& c, const Fläche& a, double& A)
{
    Schritt(QStringLiteral("C"));
    const QString bezeichnung = a.Attribut(QStringLiteral("bezeichnung")).Text();
    p.sonderfläche = true;
    // Assigned, not appended, so a later special area replaces an earlier one. The separator keeps
    // the field non-empty even when both attributes are empty.
    p.felder[feld::INFO_BauRaumOderBodenordnungsrecht] =
        bezeichnung + Trenner + a.Attribut(QStringLiteral("artDerFestlegung")).Text();
    Zeile([&] { return Kopf(l) + QStringLiteral("Sonderfläche: ") + c.name + QStringLiteral("; FKZ: ") + p.fkz +
          QStringLiteral("; lfd.Nr.") + Nr(a.nr) + QStringLiteral("; mit Bezeichnung: ") + bezeichnung; });
    // A refers to the caller's variable. Through TeilflächeBuchen the zero also reaches that
    // method's own caller, and the protocol line written afterwards shows 0.
    A = 0;
}

// The land-use entries of one piece of area A (or of the whole parcel: `ganz`).
void NutzungsartSchreiben(Lauf& l, Flurstück& p, const Klasse& c, const Fläche& a, double A, bool erstes)
{
    Anhängen(p, feld::AlkisNA, c.name + QLatin1Char(' ') + F2(A), erstes);
    Anhängen(p, feld::AlkisOriNA, l.nutzungSchlüssel, erstes);
    Anhängen(p, feld::AlkisNaFlaeche, F2(A), erstes);
    // Copies the complete list after the append above, so both fields agree after every piece.
    p.felder[feld::AlkisOriNaFlaeche] = p.F(feld::AlkisNaFlaeche);
    Anhängen(p, feld::AlkisNaBeschreibung, l.nutzungBeschreibung, erstes);
    // A class without the attribute adds no entry, so positions in this list need not match those
    // in AlkisNA.
    if (c.hatFunktion)
        Anhängen(p, feld::KL_funktion, a.Attribut(QStringLiteral("funktion")).Text(), erstes);
    if (c.hatVegetation)
        Anhängen(p, feld::KL_vegetationsmerkmal, a.Attribut(QStringLiteral("vegetationsmerkmal")).Text(),
                 erstes);
}

void NutzungsartÜbernehmen(Lauf& l, Flurstück& p, const Klasse& c, const Fläche& a, double A)
{
    Schritt(QStringLiteral("G"));
    NutzungsartTextSuchen(l, c, a, false);
    // AlkisNA serves as the marker because each of its entries carries class name and area and is
    // therefore never empty.
    const bool erstes = p.F(feld::AlkisNA).isEmpty();
    Schritt(erstes ? QStringLiteral("H") : QStringLiteral("I"));
    NutzungsartSchreiben(l, p, c, a, A, erstes);
}

QString Nutzungsart(Lauf& l, const QString& schlüssel, const QString& spalte)
{
    // The two catalogues share the cache: their keys begin differently.
    return Nachschlagen(l, l.nutzungsart, schlüssel, spalte);
}

}  // namespace

void NutzungsartTextSuchen(Lauf& l, const Klasse& c, const Fläche& a, bool ganz)
{
    // Attribute name and value; a class without either field, and an empty or Null value,
    // take the class-level line.
    QString name, wert;
    // Sets name and value together, so that an empty value also clears the name and no key arises
    // with a field name but no value.
    auto nehmen = [&](const QString& feld) {
        wert = a.Attribut(feld).Text();
        name = wert.isEmpty() ? QString() : feld;
    };
    if (c.hatFunktion) {
        if (ganz)
            Schritt(QStringLiteral("L"));
        nehmen(QStringLiteral("funktion"));
    }
    // Runs after funktion and overwrites its result: in a class with both fields,
    // vegetationsmerkmal alone decides the key.
    if (c.hatVegetation) {
        if (ganz)
            Schritt(QStringLiteral("M"));
        nehmen(QStringLiteral("vegetationsmerkmal"));
    }
    // For AX_Wald with vegetationsmerkmal v the key is "Nutzungsart;AX_Wald;vegetationsmerkmal;v";
    // without a value it is "Nutzungsart;AX_Wald;;", the class-level line.
    const QString schlüssel = QStringLiteral("Nutzungsart;") + c.name + QLatin1Char(';') + name + QLatin1Char(';') + wert;
    // Description and key text are read as separate fields, so that a ";" inside one of
    // them cannot move text into the other.
    l.nutzungBeschreibung = Nutzungsart(l, schlüssel, QStringLiteral("6"));
    l.nutzungSchlüssel = Nutzungsart(l, schlüssel, QStringLiteral("5"));
    l.zuletztBeschrieben = l.nutzungBeschreibung;
}

void TeilflächeBuchen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a, double& stück)
{
    Schritt(QStringLiteral("B"));
    // Books the piece before the class steps, because the special-area step sets it to 0. An area
    // without a sum so far starts at 0.
    a.SummeSetzen(R2(a.checkAlkisSummeTeilFlaechen.value_or(0.0) + stück));
    // An own area of 100.04 and a booked sum of 99.98 both round to 100.0, so the area counts as
    // used up.
    if (a.Ausgeschöpft()) {
        // Verbraucht tests for the beginning "True", so that word has to stay in front; the key
        // behind it names the parcel whose piece used the area up.
        a.checkFullNA = QStringLiteral("True ") + p.fkz;
        Zeile([&] { return Kopf(l) + QStringLiteral("Fläche verbraucht; FKZ: ") + p.fkz + QStringLiteral("; Fläche: ") +
              F2(a.checkAlkisGesamtFlaeche.value_or(0.0)) + QStringLiteral("m²; lfd.Nr.") + Nr(a.nr) +
              QStringLiteral("; ") + c.name; });
    }
    p.ergebnis = true;
    if (c.name == QLatin1String("AX_BauRaumOderBodenordnungsrecht"))
        SonderflächeÜbernehmen(l, p, c, a, stück);
    else if (c.name == QLatin1String("AX_Bodenschaetzung"))
        BodenschätzungÜbernehmen(l, p, a, stück);
    else
        NutzungsartÜbernehmen(l, p, c, a, stück);
    Zeile([&] { return Kopf(l) + QStringLiteral("FKZ: ") + p.fkz + QStringLiteral("; Fläche: ") + F4(stück) +
          QStringLiteral("m²; lfd.Nr.") + Nr(a.nr) + QStringLiteral("; ") + c.name; });
}

void FlächengleichheitPrüfen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a, double stück)
{
    // Exact comparison of doubles: parcel and area values are kept at two decimals, so a piece
    // matches only with precisely that value.
    if (c.name != QLatin1String("AX_Bodenschaetzung") && stück == p.fläche && stück == a.gesamt) {
        Zeile([&] { return Kopf(l) + QStringLiteral("FKZ: ") + p.fkz + QStringLiteral("; ALKIS-Fläche = NA-Fläche") +
              QStringLiteral("; Fläche: ") + F4(stück) + QStringLiteral("m²; lfd.Nr.") + Nr(a.nr) +
              QStringLiteral("; ") + c.name; });
        RingVergleichGleich = true;
    }
}

std::array<double, 4> Eckpunktumfang(const KoordRinge& ringe)
{
    double emin = 1e300, nmin = 1e300, emax = -1e300, nmax = -1e300;
    for (const KoordRing& r : ringe)
        for (const KoordPunkt& q : r.Punkte) {
            emin = std::min(emin, q.Rechtswert), emax = std::max(emax, q.Rechtswert);
            nmin = std::min(nmin, q.Hochwert), nmax = std::max(nmax, q.Hochwert);
        }
    // Without any point the start values stay crossed, and the result is four zeros.
    if (emin > emax)
        return {};
    // Rounding is monotone: the rounded smallest value is the smallest rounded one.
    return {RundenKaufmännisch(emin, 3), RundenKaufmännisch(nmin, 3), RundenKaufmännisch(emax, 3),
            RundenKaufmännisch(nmax, 3)};
}

void UmringGleichÜbernehmen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a)
{
    // Outlines of different corner extents are not compared corner by corner.
    const bool vergleichbar = p.aussen.empty() || a.aussen.empty() || p.aussen.front().Punkte.size() < 2 ||
                              a.aussen.front().Punkte.size() < 2 || p.eckpunkte == a.eckpunkte;
    if (!vergleichbar) {
        // RingVergleich is skipped here, so the shared flag is cleared by hand; otherwise a true
        // from an earlier area would remain.
        RingVergleichGleich = false;
        return;
    }
    if (!RingVergleich(p.aussen, a.aussen))
        return;
    p.ergebnis = true;
    // A copy, so that the special-area step can set it to 0 without changing the parcel's own
    // area. Unlike TeilflächeBuchen, this method adds nothing to the area's booked sum.
    double A = p.fläche;
    if (c.name == QLatin1String("AX_Bodenschaetzung")) {
        BodenschätzungGanz(l, p, a, A);
    } else if (c.name == QLatin1String("AX_BauRaumOderBodenordnungsrecht")) {
        // Land-order law stays a special area, as its pieces do.
        SonderflächeÜbernehmen(l, p, c, a, A);
    } else {
        Schritt(QStringLiteral("K"));
        NutzungsartTextSuchen(l, c, a, true);
        Schritt(QStringLiteral("N"));
        // Passing true for the first entry makes each list written here start afresh with the
        // whole parcel.
        NutzungsartSchreiben(l, p, c, a, A, true);
    }
    Zeile([&] { return Kopf(l) + QStringLiteral("FKZ: ") + p.fkz + QStringLiteral("; Umring ALKIS = Umring NA") +
          QStringLiteral("; Fläche: ") + F4(A) + QStringLiteral("m²; lfd.Nr.") + Nr(a.nr) + QStringLiteral("; ") +
          c.name; });
}

}  // namespace flaechen

/*
 * Writes one point record for each pair of the index, in ascending number, and an attribute line
 * after it where a surveyed location has a configured code. Each of the three location tables is
 * scanned once into an `Ortstabelle`, which then follows the loop with a cursor moving only
 * forward; this is why the points must be asked in order. A TA location is preferred to AG and AG
 * to AU, and a pair without a usable location gets a running number and the code of its table. The
 * index in `aus` has to be complete beforehand, and the point lines are written between
 * `PunktzeilenBeginnen` and `PunktzeilenBeenden`. `GGPunktsatzAnhängen` fixes the layout of the
 * record for this loop and for `GGPunktsatz` alike.
 */
#include "ggpunkte.h"

#include "ggarbeitsdb.h"
#include "ggcode.h"
#include "ggbytes.h"
#include "ggschluessel.h"
#include "ggzerlegen.h"

#include "common/zitat.h"
#include "common/katalog.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "common/codepage.h"
#include "exchange/grafbat_zeilen.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// These column names contain slashes, so they can stand in a statement only when quoted by
// `Bezeichner`.
const QString kStufe = QStringLiteral("qualitaetsangaben/AX_DQPunktort/genauigkeitsstufe");
const QString kWert = QStringLiteral("qualitaetsangaben/AX_DQPunktort/genauigkeitswert");
const QString kLage = QStringLiteral("qualitaetsangaben/AX_DQPunktort/lagezuverlaessigkeit");

// A value of a location's position: a plain decimal at once, anything else by the rule.
double Zahl(std::string_view t)
{
    double w = 0;
    return GGDezimal(t, &w) ? w : GGZahl(QString::fromLatin1(t.data(), qsizetype(t.size())));
}

// When a search fails only `gefunden` is reset and the texts keep the values of an earlier point,
// so `gefunden` has to be tested first.
struct Ort
{
    bool gefunden = false;
    QString kennung, stufe, wert, lage, marke, sonstige, id;
};

// The locations of one NAS table at the collected pairs: for each point the first location
// (table order) whose position gives its key, as an index seek on the position would find
// it. Only the row numbers are kept; the fields are read when the point is built.
class Ortstabelle
{
public:
    // Reads the whole table once in rowid order and keeps a pair of point number and row number
    // for each point met; the wider columns are fetched only for those rows.
    Ortstabelle(const GGPunktIndex& punkte, Datenbank& nas, const QString& tabelle, const QString& markenfeld)
    {
        suchen_ = nas.Vorbereiten(QStringLiteral("SELECT punktkennung, ") + Bezeichner(kStufe) + QStringLiteral(", ") +
                                  Bezeichner(kWert) + QStringLiteral(", ") + Bezeichner(kLage) + QStringLiteral(", ") +
                                  Bezeichner(markenfeld) + QStringLiteral(", sonstigeEigenschaft, id FROM ") +
                                  Bezeichner(tabelle) + QStringLiteral(" WHERE rowid = ?1"));
        Anweisung lesen = nas.Vorbereiten(QStringLiteral("SELECT rowid, position FROM ") + Bezeichner(tabelle) +
                                          QStringLiteral(" ORDER BY rowid"));
        // Point numbers start at 1 and 0 means not found, hence one element more than there are
        // points.
        std::vector<bool> belegt(std::size_t(punkte.Anzahl()) + 1, false);
        std::vector<std::string_view> w;
        sqlite3_stmt* st = lesen.Handle();
        while (lesen.Schritt()) {
            // The view points into SQLite's row buffer, which is valid only until the next step,
            // so the parts in `w` are used up within this pass of the loop.
            const std::string_view position(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                            std::size_t(sqlite3_column_bytes(st, 1)));
            GGSchluessel s;
            // The quick path splits the bytes in place; a text it declines is cleaned of repeated
            // blanks and split as a QString, under the same rule of exactly two values.
            if (GGBlankTeile(position, w)) {
                if (w.size() != 2)   // a height-only or three-value location matches no pair
                    continue;
                s = GGSchluesselAus(Zahl(w[0]), Zahl(w[1]));
            } else {
                const QStringList t = MehrfachLeerzeichenEntfernen(lesen.Text(1)).trimmed().split(QLatin1Char(' '));
                if (t.size() != 2)
                    continue;
                s = GGSchluesselAus(GGZahl(t[0]), GGZahl(t[1]));
            }
            const std::uint32_t p = punkte.Finden(s);
            // With rows 5 and 9 at the same pair, row 5 marks the point and row 9 is passed over.
            if (p == 0 || belegt[p])
                continue;
            belegt[p] = true;
            orte_.push_back({p, lesen.Ganzzahl(0)});
        }
        // Rows were met in table order, but `Suchen` moves through them by point number.
        std::sort(orte_.begin(), orte_.end(), [](const Eintrag& a, const Eintrag& b) { return a.punkt < b.punkt; });
    }
    // The location of point `punkt` into `o`; the points are asked in ascending order.
    bool Suchen(std::uint32_t punkt, Ort& o)
    {
        o.gefunden = false;
        // The cursor never goes back: asking for a smaller number after a larger one would find
        // nothing. It stays on a match, so the same point may be asked again.
        while (nächster_ < orte_.size() && orte_[nächster_].punkt < punkt)
            ++nächster_;
        if (nächster_ >= orte_.size() || orte_[nächster_].punkt != punkt)
            return false;
        // SQLite takes new bindings only after the statement has been reset.
        suchen_.Zurücksetzen();
        suchen_.Binden(1, orte_[nächster_].zeile);
        if (!suchen_.Schritt())
            return false;
        o.gefunden = true;
        o.kennung = suchen_.Text(0);
        o.stufe = suchen_.Text(1);
        o.wert = suchen_.Text(2);
        o.lage = suchen_.Text(3);
        o.marke = suchen_.Text(4);
        o.sonstige = suchen_.Text(5);
        o.id = suchen_.Text(6);
        return true;
    }

private:
    struct Eintrag
    {
        std::uint32_t punkt;
        std::int64_t zeile;
    };
    // Sorted by point, with at most one entry for each.
    std::vector<Eintrag> orte_;
    std::size_t nächster_ = 0;
    Anweisung suchen_;
};

// A text shorter than six characters is returned whole.
QString Ende6(const QString& t) { return t.right(6); }

// The point's attribute line: "DA: 1," and the six values quoted, every run of blanks
// then one blank.
void Sachdatenzeile(std::string& z, const QString (&werte)[6])
{
    // Kept between calls to reuse its memory; the assignment below discards the previous line.
    thread_local std::string da;
    da = "DA: 1";
    for (const QString& w : werte) {
        da += ',';
        GGTextAnhängen(da, w);
    }
    z.clear();
    // A blank is kept only after a character that is not one, so runs shrink inside the values
    // too: "a  b" becomes "a b".
    for (char c : da)
        if (c != ' ' || (!z.empty() && z.back() != ' '))
            z += c;
    while (!z.empty() && z.back() == ' ')
        z.pop_back();
}

// The code for a pair without a location. "0000.0000" does not reach the file as such:
// `GGPunktsatzAnhängen` replaces it by its fallback code.
QString LayerCode(const QString& layer)
{
    if (layer == QLatin1String("AX_Flurstueck"))
        return QStringLiteral("0001.0001");
    static const QStringList bauwerke{
        QStringLiteral("AX_Gebaeude"), QStringLiteral("AX_Turm"), QStringLiteral("AX_BauwerkImVerkehrsbereich"),
        QStringLiteral("AX_HistorischesBauwerkOderHistorischeEinrichtung"),
        QStringLiteral("AX_BauwerkOderAnlageFuerSportFreizeitUndErholung"),
        QStringLiteral("AX_BauwerkOderAnlageFuerIndustrieUndGewerbe"),
        QStringLiteral("AX_SonstigesBauwerkOderSonstigeEinrichtung")};
    if (bauwerke.contains(layer))
        return QStringLiteral("0011.0001");
    if (layer == QLatin1String("AX_Leitung"))
        return QStringLiteral("0510.0001");
    return QStringLiteral("0000.0000");
}

// An empty result means that the level has no class, and the caller then keeps the accuracy value
// as read.
QString Klasse(double stufe)
{
    switch (static_cast<int>(stufe)) {
    case 2100: return QStringLiteral("<3cm");
    case 2200: return QStringLiteral("<6cm");
    case 2300: return QStringLiteral("<10cm");
    case 3000: return QStringLiteral("<30cm");
    case 3100: return QStringLiteral("<60cm");
    case 3200: return QStringLiteral("<100cm");
    case 3300: return QStringLiteral("<500cm");
    default: return QString();
    }
}

// A text other than the two truth values passes unchanged.
QString Zuverlässigkeit(const QString& t)
{
    if (t.isEmpty())
        return QStringLiteral("0");
    if (t == QLatin1String("true"))
        return QStringLiteral("2");
    if (t == QLatin1String("false"))
        return QStringLiteral("1");
    return t;
}

// The height that another location of a survey point gives: only a position of exactly one
// number, read as the coordinates are read, is a height. A position of two or three values
// is a place (a two-dimensional location, perhaps in a local system), and its numbers run
// together would be no height at all. Nor is a number past what a record can hold
// (an overflow that would otherwise end the whole export as if a coordinate were at fault).
QString Höhe(const QString& position, std::vector<double>& werte)
{
    GGPositionsWerte(position, werte);
    // The negated comparison turns away zero, negative numbers and NaN alike.
    if (werte.size() != 1 || !(werte[0] > 0))
        return QString();
    try {
        return GGMillimeterText(GGMillimeter(werte[0]));
    } catch (const DBFehler&) {
        return QString();
    }
}

}  // namespace

void GGPunkteAufbauen(GGArbeitsdatenbank& aus, Datenbank& nas, const GGPunktEinstellungen& e,
                      const std::function<void(const QString&)>& status, const GGFortschritt& fortschritt,
                      QString* letzteKennung, GrafbatDatei* direkt)
{
    if (status)
        status(QStringLiteral("Datenbank neu aufbauen, Punkte..."));
    const GGPunktIndex& punkte = aus.Punkte();
    // One read transaction for the step's lookups: the database is locked once, not for each.
    Transaktion lesen(nas);
    Ortstabelle ta(punkte, nas, QStringLiteral("AX_PunktortTA"), QStringLiteral("abmarkung_Marke"));
    Ortstabelle ag(punkte, nas, QStringLiteral("AX_PunktortAG"), QStringLiteral("vermarkung_Marke"));
    Ortstabelle au(punkte, nas, QStringLiteral("AX_PunktortAU"), QStringLiteral("vermarkung_Marke"));
    // Without the link table `partner` stays unprepared, so it may be used only under this flag.
    const bool mitLink = DAO_TableExists(nas, QStringLiteral("AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt"));
    Anweisung partner, partnerPos;
    // Finds another location of the same survey point: from location a to its `AX_Aufnahmepunkt`,
    // and from there to a location b with a different id. The next statement reads b's position,
    // which may hold the height.
    if (mitLink)
        partner = nas.Vorbereiten(QStringLiteral(
            "SELECT id FROM \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" WHERE AX_Aufnahmepunkt = "
            "(SELECT AX_Aufnahmepunkt FROM \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" WHERE id = ?1 LIMIT 1) "
            "AND id <> ?1 LIMIT 1"));
    partnerPos = nas.Vorbereiten(QStringLiteral("SELECT position FROM AX_PunktortAU WHERE id = ?1 LIMIT 1"));

    // The codes of the booking tables, and the fixed parts of a point record without a
    // location, as bytes.
    std::vector<std::string> layerCodes;
    // In the order of the table names, because `Tabelle(p)` is used as the index into this list.
    for (const QString& t : aus.Tabellennamen())
        layerCodes.push_back(LayerCode(t).toStdString());
    const std::string leererCode = LayerCode(QString()).toStdString();

    GGBalken(fortschritt, 2, -1, 3);
    const std::uint32_t paare = punkte.Anzahl();
    if (paare > 0)
        GGBalken(fortschritt, 1, paare, -1);
    aus.PunktzeilenBeginnen(direkt);
    std::string z, bytes, datum;
    GGWertAnhängen(datum, e.datum);
    std::vector<double> werte;
    // `punktNr` serves the progress display alone. `laufend` is used up only by points that lack
    // an identifier of their own, so those numbers run without gaps across both branches below.
    qint64 punktNr = 1, laufend = 1;
    Ort t, g, u;
    QString nr, punktart, höhe, sonstige;
    for (std::uint32_t p = 1; p <= paare; ++p) {
        const GGSchluessel& schlüssel = punkte.Schluessel(p);
        // The single `|` is needed: all three searches must run for each point. With `||` a hit in
        // the first table would skip the others, and their `Ort` would still show an earlier point
        // as found.
        const bool mitOrt = ta.Suchen(p, t) | ag.Suchen(p, g) | au.Suchen(p, u);
        Ort o;
        int art = 0;   // 2 TA, 3 AG, 1 AU
        if (mitOrt) {
            punktart = QStringLiteral("0000.0000");
            höhe.clear();
            sonstige.clear();
        }
        // The assignment copies the location and then tests it. A TA location counts even without
        // an identifier, while AG and AU need one; if theirs is empty, the point is treated as
        // having no location.
        if ((o = t).gefunden) {
            art = 2;
            if (g.gefunden)
                sonstige = Ende6(o.kennung) + QLatin1Char('=') + Ende6(g.kennung) + QStringLiteral("=Gebäudepunkt");
            // Replaces the building note if both other tables have a location here. The note has
            // the form "000123=000456=top.Punkt", the last six characters of either identifier.
            if (u.gefunden)
                sonstige = Ende6(o.kennung) + QLatin1Char('=') + Ende6(u.kennung) + QStringLiteral("=top.Punkt");
            sonstige = sonstige.isEmpty() ? o.sonstige : sonstige + QLatin1Char(',') + o.sonstige;
        } else if ((o = g).gefunden && !o.kennung.isEmpty()) {
            art = 3;
            sonstige = o.sonstige;
        } else if ((o = u).gefunden && !o.kennung.isEmpty()) {
            art = 1;
            sonstige = o.sonstige;
            if (mitLink) {
                partner.Zurücksetzen();
                partner.Binden(1, o.id);
                if (partner.Schritt()) {
                    partnerPos.Zurücksetzen();
                    partnerPos.Binden(1, partner.Text(0));
                    if (partnerPos.Schritt())
                        höhe = Höhe(partnerPos.Text(0), werte);
                }
            }
        }
        if (art != 0) {
            // Set before the steps that can throw, so that an error message can name the point.
            if (letzteKennung)
                *letzteKennung = o.kennung;
            nr = o.kennung.trimmed().isEmpty() ? QString::number(laufend++) : o.kennung;
            QString marke = o.marke;
            // A missing mark is looked up as "0000", and its name in the attribute line is then
            // "ohne".
            if (marke.trimmed().isEmpty() || marke == QLatin1String("-1") || marke.trimmed() == QLatin1String("0"))
                marke = QStringLiteral("0000");
            int kennziffer = art;
            if (art == 1) {
                // For AU points the sixth character from the end selects the code: "1234200056"
                // gives 2. An identifier too short for it, or with no digit there, ends the step
                // with error 13.
                const QString ziffer = o.kennung.length() >= 6 ? o.kennung.mid(o.kennung.length() - 6, 1) : QString();
                if (ziffer.isEmpty() || !ziffer[0].isDigit())
                    throw DBFehler(13, QStringLiteral("Typen unverträglich (Punktkennung ") + Zitat(o.kennung) + QStringLiteral(")"));
                kennziffer = ziffer.toInt();
            }
            punktart = GGCode(QStringLiteral("PK"), kennziffer, marke, e.ggText);
            // "-1" is the answer for a mark without a configured code.
            if (punktart == QLatin1String("-1"))
                punktart = QStringLiteral("0000.0000");
            // Class 8 marks a configured code only: an unconfigured point keeps "0000.0000"
            // and so its fallback code.
            const double stufe = Val(o.stufe), wert = Val(o.wert);
            // The first digit after the point becomes 8 if the level or value exceeds its limit,
            // or if both are zero and nothing is known of the accuracy: "0012.0001" becomes
            // "0012.8001". AU points are exempt.
            if (art != 1 && punktart != QLatin1String("0000.0000") && punktart.length() == 9 &&
                (stufe > e.grenzeStufe || wert > e.grenzeWert || (stufe == 0 && wert == 0)))
                punktart = punktart.left(4) + QStringLiteral(".8") + punktart.mid(6, 3);

            QString grad = o.stufe, genau = o.wert;
            const QString klasse = Klasse(stufe);
            // A level with a class keeps its number and shows the class as accuracy: 2100 gives
            // "<3cm". Otherwise a given accuracy value stands alone and the level is dropped.
            if (!klasse.isEmpty())
                genau = klasse;
            else if (!genau.isEmpty())
                grad.clear();
            const QString name = Val(marke) == 0 ? QStringLiteral("ohne")
                                                  : GGCode(QStringLiteral("PA"), 0, marke, e.ggText).trimmed();
            if (sonstige.isEmpty())
                sonstige = QStringLiteral(" ");
            z.clear();
            bytes.clear();
            GGWertAnhängen(bytes, nr);
            GGPunktsatzAnhängen(z, p, bytes, punktart.toStdString(), e.zone, schlüssel, höhe.toStdString(), datum);
            aus.Punktzeile(z.data(), z.size());
            // Only a point with a configured code has attributes, and their line must follow its
            // record directly.
            if (punktart != QLatin1String("0000.0000")) {
                Sachdatenzeile(z, {name, QString(), grad, genau, Zuverlässigkeit(o.lage), sonstige});
                aus.Punktzeile(z.data(), z.size());
            }
        } else {
            // A pair without location: running number, the code of its table, no height.
            const std::int16_t layer = punkte.Tabelle(p);
            // A negative index means that no table is known for the pair.
            const std::string& code = layer < 0 ? leererCode : layerCodes[std::size_t(layer)];
            z.clear();
            bytes.clear();
            GGZahlAnhängen(bytes, laufend++);
            GGPunktsatzAnhängen(z, p, bytes, code, e.zone, schlüssel, {}, datum);
            aus.Punktzeile(z.data(), z.size());
        }
        if (++punktNr % 100 == 0) {
            GGBalken(fortschritt, 1, -1, punktNr);
            if (status)
                status(QStringLiteral("Datenbank neu aufbauen, Punkt: ") + QString::number(punktNr));
        }
    }
    aus.PunktzeilenBeenden();
}

// Appends to `z` without clearing it. `nr` and `datum` are copied as they are and must already be
// in the form `GGWertAnhängen` gives, whereas `punktart` and `höhe` are converted here.
void GGPunktsatzAnhängen(std::string& z, qint64 element, std::string_view nr, std::string_view punktart, int zone,
                         const GGSchluessel& yx, std::string_view höhe, std::string_view datum)
{
    const bool eigen = punktart != "0000.0000";
    z += "PK";
    GGZahlAnhängen(z, element);
    z += ": ";
    z += nr;
    z += ',';
    GGWertAnhängen(z, eigen ? punktart : std::string_view("0021.0001"));
    z += ',';
    // No comma follows: the zone and the y value form one number, as in the object records.
    GGZahlAnhängen(z, zone);
    GGMillimeterAnhängen(yx.rechts, z);
    z += ',';
    GGMillimeterAnhängen(yx.hoch, z);
    z += ',';
    GGWertAnhängen(z, höhe);
    z += ",,";
    z += eigen ? '3' : '0';
    z += ',';
    // The height has a status of its own, set only for a value above zero and independent of the
    // status of the position before it.
    z += !höhe.empty() && Val(GGText(höhe)) > 0 ? '3' : '0';
    z += ",,,,,";
    z += datum;
    z += ",0,,0,0,0,0,,1,1,0,0";
}

// The same record as text, for callers with single values. `yx` is split at its comma, so the two
// numbers need a decimal point.
QString GGPunktsatz(const QString& element, const QString& nr, const QString& punktart, int zone, const QString& yx,
                    const QString& höhe, const QString& datum)
{
    std::string z, n, d;
    GGWertAnhängen(n, nr);
    GGWertAnhängen(d, datum);
    const GGSchluessel s = GGSchluesselAus(Val(yx.section(QLatin1Char(','), 0, 0)), Val(yx.section(QLatin1Char(','), 1, 1)));
    GGPunktsatzAnhängen(z, element.toLongLong(), n, punktart.toStdString(), zone, s, höhe.toStdString(), d);
    return VonAnsi(z.data(), qsizetype(z.size()));
}

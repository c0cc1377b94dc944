/*
 * Turns a parcel, building, tower or building-law record into its object lines in two steps.
 * GGObjektVorbereiten picks the case, name and insertion point, for a parcel through the label
 * lookups of GGVerweise, and stores a failure instead of throwing it. GGObjektSchreiben raises
 * that failure, or writes the lines and advances the running numbers in GGObjektZustand. The same
 * state holds GGTextNummern, a hash table by parcel key from which a parcel's object takes the
 * number of its text, so the key has to be entered before that object is written.
 */
#include "ggobjekte.h"

#include "exchange/nasexport/ggcode.h"
#include "exchange/nasexport/ggvorbereitung.h"
#include "exchange/nasexport/ggzerlegen.h"
#include "ggtexte.h"

#include "common/codepage.h"
#include "common/zahlbytes.h"
#include "database/dao.h"
#include "geometry/ringe.h"

#include <sqlite3.h>

// ---- the parcel keys' texts ------------------------------------------------------------

namespace {

// The cast keeps bytes above 127, such as those of umlauts in UTF-8, from being widened as
// negative numbers. The last shift folds high bits into the low ones, the only ones Fach uses.
std::uint64_t Streuwert(std::string_view s)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

}  // namespace

// Finds the slot of `s`, or the free slot where it belongs, by stepping on from its hash and
// wrapping at the end. The mask needs a table size that is a power of two, and the search for an
// unknown key ends only because Merken keeps slots free. With 1024 slots, slot 1023 is followed by
// 0.
std::size_t GGTextNummern::Fach(std::string_view s) const
{
    const std::size_t maske = fächer_.size() - 1;
    for (std::size_t i = Streuwert(s) & maske;; i = (i + 1) & maske) {
        const std::uint32_t e = fächer_[i];
        if (e == 0)
            return i;
        const Eintrag& x = einträge_[e - 1];
        if (std::string_view(texte_.data() + x.anfang, x.länge) == s)
            return i;
    }
}

void GGTextNummern::Wachsen()
{
    std::vector<std::uint32_t> alt(fächer_.empty() ? 1024 : fächer_.size() * 2, 0);
    alt.swap(fächer_);
    // A key's slot depends on the table size, so every entry is placed anew; the texts and entries
    // themselves stay where they are.
    for (std::uint32_t k = 0; k < einträge_.size(); ++k) {
        const Eintrag& x = einträge_[k];
        fächer_[Fach(std::string_view(texte_.data() + x.anfang, x.länge))] = k + 1;
    }
}

void GGTextNummern::Merken(std::string_view schlüssel, qint64 te)
{
    // Grows above three quarters full: 1024 slots take 768 keys, the 769th doubles them. The first
    // key also creates the table here. This must happen before Fach, whose slot would be stale
    // afterwards.
    if ((einträge_.size() + 1) * 4 > fächer_.size() * 3)
        Wachsen();
    const std::size_t f = Fach(schlüssel);
    if (fächer_[f] != 0)
        return;
    einträge_.push_back({std::uint32_t(texte_.size()), std::uint32_t(schlüssel.size()), te});
    texte_.append(schlüssel);
    fächer_[f] = std::uint32_t(einträge_.size());
}

qint64 GGTextNummern::Nummer(std::string_view schlüssel) const
{
    // Without slots the mask in Fach would wrap round and the search would read outside the table.
    if (fächer_.empty())
        return -1;
    const std::uint32_t e = fächer_[Fach(schlüssel)];
    return e == 0 ? -1 : einträge_[e - 1].te;
}

void GGTextNummern::Leeren()
{
    texte_.clear();
    einträge_.clear();
    fächer_.clear();
}

// ---- labels ----------------------------------------------------------------------------

std::string GGVerweise::Erster(Suche suche, std::string_view schlüssel)
{
    if (GGLeer(schlüssel))
        return {};
    // Table, key column and result column, in the order of Suche, whose value is the index.
    static const char* const abfragen[][3] = {
        {"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "id", "AX_Flurstueck"},
        {"AP_LPO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck", "id"},
        {"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck", "id"},
        {"AP_LPO", "id", "position"},
        {"AP_PTO", "id", "position"},
    };
    const std::size_t k = std::size_t(suche);
    if (bereit_[k] == 0) {
        const QString tabelle = QString::fromUtf8(abfragen[k][0]);
        // Set before the check, so that a missing table is looked for once and later calls answer
        // at once.
        bereit_[k] = 2;
        if (!DAO_TableExists(db_, tabelle))
            return "-1";
        anweisungen_[k] = db_.Vorbereiten(QStringLiteral("SELECT ") + Bezeichner(QString::fromUtf8(abfragen[k][2])) +
                                          QStringLiteral(" FROM ") + Bezeichner(tabelle) + QStringLiteral(" WHERE ") +
                                          Bezeichner(QString::fromUtf8(abfragen[k][1])) +
                                          QStringLiteral(" = ?1 ORDER BY rowid LIMIT 1"));
        bereit_[k] = 1;
    }
    if (bereit_[k] == 2)
        return "-1";
    Anweisung& a = anweisungen_[k];
    // SQLite refuses a new binding on a statement that was stepped and not reset.
    a.Zurücksetzen();
    a.BindenUtf8(1, schlüssel.data(), int(schlüssel.size()));
    if (!a.Schritt())
        return "-1";
    sqlite3_stmt* s = a.Handle();
    // Text is copied straight from SQLite's buffer, which holds only until the next step or reset;
    // other types take the database layer's conversion.
    if (sqlite3_column_type(s, 0) == SQLITE_TEXT)
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), std::size_t(sqlite3_column_bytes(s, 0)));
    return a.Text(0).toStdString();
}

std::string GGVerweise::Label(bool linie, std::string_view flurstück)
{
    const std::string id = Erster(linie ? Suche::LinieDesFlurstücks : Suche::TextDesFlurstücks, flurstück);
    // An empty id must end here, as Erster would answer it with an empty text rather than "-1".
    if (id == "-1" || id.empty())
        return "-1";
    return Erster(linie ? Suche::LinienPosition : Suche::TextPosition, id);
}

// ---- the step ----------------------------------------------------------------------------

QString GGFlurstueckstextUnterstrich(const QString& kennzeichen)
{
    return GGFlurstuecksnummer(kennzeichen).replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool GGObjektTabelle(const QString& tabelle)
{
    return tabelle == QLatin1String("AX_Flurstueck") || tabelle == QLatin1String("AX_Gebaeude") ||
           tabelle == QLatin1String("AX_Turm") || tabelle == QLatin1String("AX_BauRaumOderBodenordnungsrecht");
}

void GGObjektVorbereiten(const QString& tabelle, const GGFelder& f, GGVerweise* verweise, GGObjektDaten& d)
{
    using F = GGFeldname;
    using Fall = GGObjektDaten::Fall;
    // `d` may still hold an earlier record's result, so the case, texts and failure are cleared
    // even for a table that is not handled.
    d.fall = Fall::Keiner;
    d.name.clear();
    d.funktion.clear();
    d.nummer.clear();
    d.fehler.Leeren();
    if (!GGObjektTabelle(tabelle))
        return;
    auto pflicht = [&](F feld) { return f.Text(feld, GGFehlend::Fehler, GGNull::Leer); };
    try {
        if (tabelle == QLatin1String("AX_Flurstueck")) {
            const std::string_view id = pflicht(F::id);
            d.name = pflicht(F::kennzeichen);
            const std::string linie = verweise->Label(true, id);
            const std::string text = verweise->Label(false, id);
            // The text label alone decides the case, but the line label's position is preferred
            // when there is one. A parcel with only a line label is therefore placed at its
            // centre.
            if (text != "-1") {
                d.fall = Fall::FlurstückMitText;
                GGErsterPunkt(linie != "-1" ? linie : text, d.y, d.x);
                return;
            }
            d.fall = Fall::FlurstückMitte;
            thread_local GGRinge ringe;
            try {
                GGRingeLesen(pflicht(F::außen), ringe);
            } catch (const KoordFehler& k) {
                throw DBFehler(9, k.meldung);
            }
            KoordRing erster;
            // ende.front() is where the first ring's points stop; further rings do not count for
            // the centre.
            erster.Punkte.assign(ringe.punkte.begin(), ringe.punkte.begin() + ringe.ende.front());
            const KoordPunkt m = RingMittelpunkt(KoordRinge{erster});
            char puffer[ZahlTextBytesGröße];
            d.y.assign(puffer, std::size_t(ZahlTextBytes(m.Rechtswert, puffer)));
            d.x.assign(puffer, std::size_t(ZahlTextBytes(m.Hochwert, puffer)));
            d.nummer = GGFlurstueckstextUnterstrich(GGText(d.name)).toStdString();
            return;
        }
        if (tabelle == QLatin1String("AX_Gebaeude")) {
            d.fall = Fall::Gebäude;
            d.funktion = pflicht(F::gebaeudefunktion);
            d.name = pflicht(F::gebaeudekennzeichen);
        } else if (tabelle == QLatin1String("AX_Turm")) {
            d.fall = Fall::Turm;
            d.name = pflicht(F::bauwerksfunktion);
        } else {
            d.fall = Fall::BauRaum;
            d.name = pflicht(F::bezeichnung);
        }
        GGErsterPunkt(pflicht(F::position), d.y, d.x);
    } catch (...) {
        // Kept for GGObjektSchreiben, so that the failure surfaces at this record's turn in the
        // output.
        d.fehler.Setzen();
    }
}

void GGObjektzeile(GGZeilen& aus, qint64 nr, std::string_view name, std::string_view code, int zone, std::string_view y,
                   std::string_view x, std::string_view datum)
{
    std::string& z = aus.bytes;
    z += "OO";
    GGZahlAnhängen(z, nr);
    z += ": ";
    z += name;
    z += ',';
    z += code;
    z += ',';
    GGZahlAnhängen(z, zone);
    // The easting follows the zone with no comma between: 32 and 345678.123 give 32345678.123.
    z += y;
    z += ',';
    z += x;
    z += ",0,";
    z += datum;
    z += ",,,,,,,T";
    aus.Ende();
}

void GGLinienbezüge(GGZeilen& aus, qint64 nr, qint64 linienVon, qint64 linien)
{
    std::string& z = aus.bytes;
    for (qint64 i = 0; i < linien; ++i) {
        z += "  OR";
        GGZahlAnhängen(z, nr);
        z += ": LI=";
        // With linienVon 40 and linien 3 this gives LI=40, LI=41 and LI=42, so the record's lines
        // must be numbered without a gap.
        GGZahlAnhängen(z, linienVon + i);
        z += ",2";
        aus.Ende();
    }
}

void GGObjektSchreiben(const QString& tabelle, std::string_view tabelleBytes, const GGObjektDaten& d, std::string_view code,
                       qint64 linienVon, qint64 linien, GGObjektZustand& z, GGZeilen& aus, QString* schritt)
{
    using Fall = GGObjektDaten::Fall;
    if (!GGObjektTabelle(tabelle))
        return;
    // Named before a stored failure is thrown, so the caller can tell which step it belongs to.
    if (schritt)
        *schritt = tabelle == QLatin1String("AX_Flurstueck") ? QStringLiteral("Objekt Flurstück")
                   : tabelle == QLatin1String("AX_Gebaeude") ? QStringLiteral("Objekt Gebäude")
                   : tabelle == QLatin1String("AX_Turm")     ? QStringLiteral("Objekt Bauwerk")
                                                             : QStringLiteral("Objekt BauRaumOderBodenordnungsrecht");
    if (d.fehler)
        d.fehler.Werfen();
    std::string& b = aus.bytes;
    thread_local std::string name;
    name.clear();
    GGTextAnhängen(name, d.name);
    b += "* Objekt ";
    b += tabelleBytes;
    if (d.fall == Fall::FlurstückMitte)
        b += ", Position per Schwerpunkt berechnet";
    else if (d.fall == Fall::Gebäude) {
        b += ", Funktion=";
        GGAnsiAnhängen(b, GGText(d.funktion));
    }
    aus.Ende();
    GGObjektzeile(aus, z.objektNr, name, code, z.zone, d.y, d.x, z.DatumBytes());
    GGLinienbezüge(aus, z.objektNr, linienVon, linien);
    if (d.fall == Fall::FlurstückMitText) {
        b += "  OR";
        GGZahlAnhängen(b, z.objektNr);
        b += ": TE=";
        // d.name is the parcel key in UTF-8, the form under which Merken must have seen it; an
        // unknown key gives -1.
        GGZahlAnhängen(b, z.texte.Nummer(d.name));
        b += ",2";
        aus.Ende();
    }
    // Advanced only now, as the references above repeat the object's number.
    ++z.objektNr;
    if (d.fall != Fall::FlurstückMitte)
        return;
    b += "* Text ";
    b += tabelleBytes;
    b += ", Position per Schwerpunkt berechnet";
    aus.Ende();
    std::string code2;
    GGWertAnhängen(code2, z.textCode);
    GGTextsatzAnhängen(aus, z.textNr, code2, z.zone, d.y, d.x, d.y, d.x, "100", 1);
    GGTextzeileAnhängen(aus, d.nummer);
    ++z.textNr;
}

void GGObjektSchreiben(const QString& tabelle, const Datensatz& rs, const QStringList& linien, Datenbank& nas,
                       GGObjektZustand& z, const std::function<void(const QString&)>& zeile, QString* schritt)
{
    GGFelder f;
    GGFelderAus(rs, f);
    GGVerweise verweise(nas);
    GGObjektDaten d;
    GGObjektVorbereiten(tabelle, f, &verweise, d);
    std::string t, code;
    GGAnsiAnhängen(t, tabelle);
    GGWertAnhängen(code, GGCode(QStringLiteral("O"), 0, tabelle, z.ggText));
    GGZeilen aus;
    GGZeilenWeitergeben(
        aus,
        [&] {
            // Only the first number and the count are passed on, so `linien` must be consecutive:
            // 40, 41, 42 become 40 and 3.
            GGObjektSchreiben(tabelle, t, d, code, linien.isEmpty() ? 0 : linien.first().toLongLong(), linien.size(), z,
                              aus, schritt);
        },
        zeile);
}

/*
 * Turns picture points into ground coordinates and display texts, finds the parcel near a ground
 * point and words what is known about it. Two searches yield the same row type: Bezugspunktsuche
 * asks the database through an R*Tree, RasterFlurstück walks the rows of a grid. Both match the
 * names in Felder() with the columns they find and write the values through Feld(). The rows then
 * go to Kurzinfotext for the long text or to Eigentümerbeschriftung for the label.
 * Bezugspunktsuche keeps state between calls: ImQuadrat runs Bereit first, which rebuilds the
 * index when its stored mark no longer fits.
 */
#include "map/info/kurzinfo.h"

#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/datagrid.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "geometry/transformation.h"
#include "map/kartenzustand.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
// One point is 1/72 inch, so 0.0254 m / 72 = 2.54 / 7200, about 0.000353 m on paper; multiplied by
// the map scale it becomes metres on the ground.
constexpr double PunktInMeter = 2.54 / 7200;

// Columns of the compiled table in the order of Kurzinfozeile's members.
const QStringList& Felder()
{
    static const QStringList f = {
        "Rechtswert", "Hochwert", QString::fromUtf8("Flurstückskennzeichen"), QString::fromUtf8("Flurstück"), "Gemarkung",
        "Flur", QString::fromUtf8("Fläche"), QString::fromUtf8("Straßenschlüssel"), "Lagebezeichnung", "Nutzungsart",
        QString::fromUtf8("Eigentümerposition"), "Namensnummer", "Name", "Namenszusatz", "BVNR", "Grundbuchblatt",
        QString::fromUtf8("Straße"), "Ort", QString::fromUtf8("UmringFlurstück"), QString::fromUtf8("InteriorFlurstück")};
    return f;
}

// The position i is the one in Felder(), so both lists must keep the same 20 entries in the same
// order; a field added to one alone would put values into the wrong members. There is no range
// check: callers take i from a loop over Felder().
QString* Feld(Kurzinfozeile& z, int i)
{
    QString* f[] = {&z.Rechtswert, &z.Hochwert, &z.Flurstückskennzeichen, &z.Flurstück, &z.Gemarkung, &z.Flur, &z.Fläche,
                    &z.Straßenschlüssel, &z.Lagebezeichnung, &z.Nutzungsart, &z.Eigentümerposition, &z.Namensnummer,
                    &z.Name, &z.Namenszusatz, &z.BVNR, &z.Grundbuchblatt, &z.Straße, &z.Ort, &z.UmringFlurstück,
                    &z.InteriorFlurstück};
    return f[i];
}

// Starts with a line break and ends without one, so blocks can be joined directly.
// AlbKurzinfoZeigen passes the label "Eigentümer:" as the key when it gathers values for the
// clipboard, so a change of wording here must be made there too.
QString Eigentümerzeilen(const Kurzinfozeile& z)
{
    return CRLF + QStringLiteral("Eigentümer: ") + z.Name + QLatin1Char(' ') + z.Namenszusatz + CRLF +
           QStringLiteral("BVNR.: ") + z.BVNR + CRLF + QStringLiteral("Grbl.: ") + z.Grundbuchblatt + CRLF +
           QStringLiteral("Adresse: ") + z.Straße + CRLF + QStringLiteral("Adresse: ") + z.Ort;
}

// The temp schema belongs to one database connection and vanishes with it: the index is not
// written into the database file, and a newly opened connection has to build its own.
const char* IndexTabelle = "temp.katavo_bezugspunkte";

}  // namespace

Bodenpunkt BodenpunktAus(double x, double y, int bildBreite, int bildHöhe, const QString& bitmapFaktor)
{
    Bodenpunkt p;
    const double f = Val(bitmapFaktor);
    // A factor that reads as 0 would be a divisor below, so it leaves the point ungültig, just as
    // a picture without width or height does.
    if (bildBreite <= 0 || bildHöhe <= 0 || f == 0)
        return p;
    const double m = MapMeterJePunkt;
    // The bitmap size is divided by the factor to get points, while x and y are taken as points
    // already. With a width of 2000 and a factor of 2 the picture is 1000 points wide: x = 0 lies
    // 500 points west of the map centre and x = 500 exactly on it.
    p.ost = MapMitteRechtswert - bildBreite / f * PunktInMeter * m / 2 + x * PunktInMeter * m;
    // Picture y grows downwards and northing upwards, hence the opposite signs to the line above.
    p.nord = MapMitteHochwert + bildHöhe / f * PunktInMeter * m / 2 - y * PunktInMeter * m;
    p.gültig = true;
    return p;
}

Koordinatenanzeige KoordinatenTexte(const Bodenpunkt& p, const QString& epsg, bool überVerschiebebild)
{
    Koordinatenanzeige a;
    a.y = ZahlAlsText(Val(ZahlFormat(p.ost, QStringLiteral("#"))));
    a.x = ZahlAlsText(Val(ZahlFormat(p.nord, QStringLiteral("#"))));
    a.projektion = QStringLiteral("EPSG:") + epsg + QStringLiteral("  Y=") + a.y + QStringLiteral("m  X=") + a.x +
                   QStringLiteral("m   ");
    ProjKoordinate proj;
    // The conversion starts from the rounded texts, not from p, so that the geographic position
    // belongs to the whole metres shown beside it.
    proj.Rechtswert = Val(a.y);
    proj.Hochwert = Val(a.x);
    const GeoKoordinate g = GeographischAusUTM(proj, 0);
    const QString breite = ZahlFormat(g.Breite, überVerschiebebild ? QStringLiteral("0.00000") : QStringLiteral("0.0000000"));
    const QString länge = ZahlFormat(g.Laenge, überVerschiebebild ? QStringLiteral("0.0000") : QStringLiteral("0.0000000"));
    a.geographisch = QStringLiteral("WGS84 Breite=") + breite + QStringLiteral("°  Länge=") + länge + QStringLiteral("°   ");
    return a;
}

double Suchhalbweite(double m)
{
    // Dividing by m cancels the multiplication at the end, which gives a constant 21 m until the
    // clamp takes over: m = 1000 gives 7 m, 10000 gives 21 m and 50000 gives 50 m. The test for 0
    // avoids the division; the result is then 0.
    double d = m != 0 ? 0.007 * 3000 / m : 0.007;
    d = std::clamp(d, 0.001, 0.007);
    return m * d;
}

// Without the limits of Suchhalbweite the square keeps growing with the scale: at 10000 it is 70 m
// here against 21 m there.
double SuchhalbweiteRaster(double m) { return m * 0.007; }

QString Kurzinfotext(const std::vector<Kurzinfozeile>& zeilen, bool ausDatenbank)
{
    if (zeilen.empty())
        return QString();
    const Kurzinfozeile& z = zeilen.front();
    const QString fläche = ausDatenbank ? ZahlText(Val(z.Fläche)) : z.Fläche;
    QString t = KurzinfoTrenner + CRLF + QStringLiteral("FKZ: ") + z.Flurstückskennzeichen + QStringLiteral(" - Flurstück: ") +
                BruchNormalisieren(z.Flurstück) + CRLF + KurzinfoTrenner + CRLF + QStringLiteral("Gemarkung: ") + z.Gemarkung +
                CRLF + QStringLiteral("Flur: ") + z.Flur + CRLF + QStringLiteral("Flurstück: ") + z.Flurstück + CRLF +
                QStringLiteral("Fläche: ") + fläche + QStringLiteral("m²") + CRLF + QStringLiteral("Straßenschlüssel: ") +
                z.Straßenschlüssel + CRLF + QStringLiteral("Lage: ") + z.Lagebezeichnung + CRLF + QStringLiteral("Nutzung: ") +
                z.Nutzungsart + CRLF + KurzinfoTrenner + CRLF +
                (ausDatenbank ? QStringLiteral("lfd.dNr: ") : QStringLiteral("lfd.Nr: ")) + z.Eigentümerposition +
                QLatin1Char(' ') + z.Namensnummer + Eigentümerzeilen(z);
    // The first row's owner already closes the parcel block, so the further blocks start at the
    // second row.
    for (std::size_t i = 1; i < zeilen.size(); ++i)
        t += CRLF + KurzinfoTrenner + CRLF + QStringLiteral("lfd.Nr: ") + zeilen[i].Eigentümerposition + QLatin1Char(' ') +
             zeilen[i].Namensnummer + Eigentümerzeilen(zeilen[i]);
    return t;
}

QString Eigentümerbeschriftung(const std::vector<Kurzinfozeile>& zeilen)
{
    QString t;
    const QString andere = QStringLiteral("und andere Eigentümer");
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        // Names compared trimmed, line by line: the first one is trimmed, so a later row of
        // the same owner (with its blank before an empty addition) counted as another name.
        const QString name = (zeilen[i].Name + QLatin1Char(' ') + zeilen[i].Namenszusatz).trimmed();
        if (i == 0) {
            t = name;
            continue;
        }
        // Breaks are counted, not names: twelve names hold eleven breaks, and a further row then
        // adds the closing line once instead of its name.
        if (t.count(CRLF) > 10) {
            if (!t.contains(andere))
                t += CRLF + andere;
        } else if (!t.split(CRLF).contains(name)) {
            // Whole lines are compared, so a name that is merely part of a longer one still gets
            // its own line.
            t += CRLF + name;
        }
    }
    // Rows without a name can leave a break at either end of the label; it is cut off here.
    return t.trimmed();
}

bool Bezugspunktsuche::Bereit(Datenbank& db)
{
    if (!db.IstOffen() || !DAO_TableExists(db, QStringLiteral("Alkis")))
        return false;
    sqlite3* h = db.Handle();
    // Our own changes count in total_changes, other connections' in data_version.
    const std::int64_t version = db.Einzelwert(QStringLiteral("PRAGMA data_version")).Text().toLongLong();
    // Both counters are packed into one mark, the change count above the low 16 bits: 5 changes
    // and version 2 give 327682. Any counted write on this connection alters the mark, not just
    // one to the parcel table.
    const std::int64_t jetzt = (std::int64_t(sqlite3_total_changes64(h)) << 16) ^ version;
    // The mark alone is not enough, since another connection could have reached the same counts;
    // the address is merely compared.
    if (kern == db.Kern().get() && stand == jetzt)
        return true;
    db.Ausführen(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING rtree(id, ost0, ost1, nord0, nord1)").arg(IndexTabelle));
    db.Ausführen(QStringLiteral("DELETE FROM %1").arg(IndexTabelle));
    Transaktion t(db);
    Anweisung lesen = db.Vorbereiten(QStringLiteral("SELECT rowid, Rechtswert, Hochwert FROM ALKIS"));
    Anweisung schreiben = db.Vorbereiten(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(IndexTabelle));
    while (lesen.Schritt()) {
        // The reference points are texts; they are placed as the leading number reads.
        const double e = Val(lesen.Text(1)), n = Val(lesen.Text(2));
        // A point is stored as a box whose lower and upper bounds are equal.
        schreiben.Binden(1, lesen.Ganzzahl(0)).Binden(2, e).Binden(3, e).Binden(4, n).Binden(5, n);
        schreiben.Ausführen();
        schreiben.Zurücksetzen();
    }
    t.Bestätigen();
    kern = db.Kern().get();
    // Filling the index has itself raised the change count, so it is read again; storing jetzt
    // would cause a rebuild at the next search. The version stays the one read before the build,
    // so a commit from another connection meanwhile leads to a new build.
    stand = (std::int64_t(sqlite3_total_changes64(h)) << 16) ^ version;
    return true;
}

std::vector<Kurzinfozeile> Bezugspunktsuche::ImQuadrat(Datenbank& db, double ost, double nord, double h)
{
    std::vector<Kurzinfozeile> zeilen;
    try {
        if (!Bereit(db))
            return zeilen;
        // The R*Tree keeps its bounds in single precision, rounded outwards: it answers a
        // slightly larger square, which the exact test below narrows to the inclusive one.
        Anweisung a = db.Vorbereiten(
            QStringLiteral("SELECT a.* FROM ALKIS a WHERE a.rowid IN (SELECT id FROM %1 WHERE ost1 >= ? AND ost0 <= ? "
                           "AND nord1 >= ? AND nord0 <= ?) ORDER BY a.Eigentümerposition")
                .arg(IndexTabelle));
        // The order follows the four placeholders: upper bound against the square's lower edge,
        // then lower bound against its upper edge, first for east, then for north.
        a.Binden(1, ost - h).Binden(2, ost + h).Binden(3, nord - h).Binden(4, nord + h);
        // Columns are found by name because a.* returns them in the table's order; a field whose
        // column is missing keeps -1 and stays empty.
        std::vector<int> spalte(std::size_t(Felder().size()), -1);
        for (int i = 0; i < a.Spalten(); ++i) {
            for (int k = 0; k < Felder().size(); ++k)
                if (Felder()[k].compare(a.SpaltenName(i), Qt::CaseInsensitive) == 0)
                    spalte[std::size_t(k)] = i;
        }
        while (a.Schritt()) {
            Kurzinfozeile z;
            for (std::size_t k = 0; k < spalte.size(); ++k)
                if (spalte[k] >= 0)
                    *Feld(z, int(k)) = a.Text(spalte[k]);
            const double e = Val(z.Rechtswert), n = Val(z.Hochwert);
            if (e >= ost - h && e <= ost + h && n >= nord - h && n <= nord + h)
                zeilen.push_back(std::move(z));
        }
    } catch (const DBFehler&) {
        // A table without the queried columns finds nothing, as an empty square does.
        zeilen.clear();
    }
    return zeilen;
}

std::vector<Kurzinfozeile> Bezugspunktsuche::Flurstück(Datenbank& db, double ost, double nord, double h)
{
    std::vector<Kurzinfozeile> alle = ImQuadrat(db, ost, nord, h);
    // Several parcels in the square: the one whose reference point is nearest, with all of
    // its owner rows (the rows come in owner-position order across the parcels).
    QString nächster;
    double best = std::numeric_limits<double>::infinity();
    for (const Kurzinfozeile& z : alle) {
        // The strict comparison below lets the first row win when two parcels are equally far
        // away.
        const double d = std::hypot(Val(z.Rechtswert) - ost, Val(z.Hochwert) - nord);
        if (d < best) {
            best = d;
            nächster = z.Flurstückskennzeichen;
        }
    }
    std::vector<Kurzinfozeile> zeilen;
    // The rows come from the square alone, so an owner row whose own reference point lies outside
    // it is not included.
    for (Kurzinfozeile& z : alle)
        if (z.Flurstückskennzeichen == nächster)
            zeilen.push_back(std::move(z));
    return zeilen;
}

std::vector<Kurzinfozeile> RasterFlurstück(const DataGrid& grid, double ost, double nord, double h, int* ersteZeile)
{
    std::vector<Kurzinfozeile> zeilen;
    // Set before the early returns, so the caller can read 0 as "no row found"; grid rows count
    // from 1.
    if (ersteZeile)
        *ersteZeile = 0;
    const int re = grid.SpaltenNummer(QStringLiteral("Rechtswert")), ho = grid.SpaltenNummer(QStringLiteral("Hochwert"));
    if (re <= 0 || ho <= 0)
        return zeilen;
    std::vector<int> spalte;
    for (const QString& f : Felder())
        spalte.push_back(grid.SpaltenNummer(f));
    auto lesen = [&](int r) {
        Kurzinfozeile z;
        for (std::size_t k = 0; k < spalte.size(); ++k)
            if (spalte[k] > 0)
                *Feld(z, int(k)) = grid.Zelle(r, spalte[k]);
        return z;
    };
    const int n = grid.ZeilenAnzahl();
    for (int r = 1; r <= n; ++r) {
        double e = 0, nn = 0;
        // A row whose coordinates cannot be read is passed over, whereas the database search
        // places it by what Val returns.
        if (!ZahlLesen(grid.Zelle(r, re), &e) || !ZahlLesen(grid.Zelle(r, ho), &nn))
            continue;
        if (!(e > ost - h && e < ost + h && nn > nord - h && nn < nord + h))
            continue;
        if (ersteZeile)
            *ersteZeile = r;
        zeilen.push_back(lesen(r));
        // Entry 2 of Felder() is the Flurstückskennzeichen. Rows are taken while it stays the
        // same, without testing their coordinates, so a parcel's rows must be adjacent in the
        // grid; without that column the single row found is returned.
        for (int k = r + 1; spalte[2] > 0 && k <= n && grid.Zelle(k, spalte[2]) == zeilen.back().Flurstückskennzeichen; ++k)
            zeilen.push_back(lesen(k));
        break;
    }
    return zeilen;
}

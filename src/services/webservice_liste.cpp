/*
 * Keeps the map service list in a grid: completes and sets up its columns, loads and saves it,
 * reads and writes a semicolon-separated text form, and adds, cleans and moves rows. Columns are
 * looked up by key, and number 0 means the grid lacks that column, which most steps here simply
 * skip. The `id` column mirrors the row order: loading, importing and saving renumber it, while
 * moving a row writes new ids first and lets a sort carry it out. Column settings belong after the
 * columns have been added.
 */
#include "services/webservice_liste.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/dienste/dienstliste.h"
#include "services/dienst_spalte.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The same keys carry "2" in WebServiceSpaltenErgänzen, so both lists have to be kept in step.
const QStringList HäkchenSpalten = {QStringLiteral("Transparenz"), QStringLiteral("Zugang"), QStringLiteral("vInvers"),
                                    QStringLiteral("vSW"), QStringLiteral("vTxt"), QStringLiteral("vGrau")};

void AlsHäkchen(DataGrid& grid)
{
    // The grid keeps check cells as ticks, so a column only changes its kind by being
    // rebuilt: take its texts, remove it, add it again as a check column at the same place.
    for (const QString& k : HäkchenSpalten) {
        const int n = grid.SpaltenNummer(k);
        // Columns that are check columns already are passed over, so a repeated call rebuilds
        // nothing.
        if (n == 0 || grid.Spalte(n)->art == SpaltenArt::Häkchen)
            continue;
        // A copy, because the description is still needed after SpalteEntfernen has taken the
        // column out of the grid.
        const DataGridSpalte alt = *grid.Spalte(n);
        const int position = grid.SpaltenPosition(n);
        QStringList werte;
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
            werte << grid.Zelle(r, n);
        grid.SpalteEntfernen(n);
        const int neu = grid.SpalteHinzufügen(alt.schlüssel, alt.titel, alt.breite, alt.einstellung4, alt.sichtbar,
                                              SpaltenArt::Häkchen);
        grid.SetzeSpaltenPosition(neu, position);
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
            // Rows count from 1 and the saved texts from 0: row 1 takes werte[0].
            grid.SetzeHäkchen(r, neu, BoolText(werte[r - 1]));
        }
    }
}

}  // namespace

void WebServiceSpaltenErgänzen(DataGrid& grid)
{
    const struct
    {
        const char* schlüssel;
        const char* art;
    } erste[] = {{"Transparenz", "2"}, {"Format", ""},    {"id", ""},           {"URL-Legende", ""},
                 {"Zugang", "2"},      {"ZugangKey", ""}, {"Ebene", ""},        {"vTransparenz", ""},
                 {"vHelligkeit", ""},  {"vKontrast", ""}, {"vInvers", "2"},     {"vSW", "2"},
                 {"vTxt", "2"},        {"vGrau", "2"}};
    for (const auto& s : erste)
        SpalteVorhanden(&grid, QString::fromUtf8(s.schlüssel), true, QString::fromUtf8(s.art));
    // Has to follow the first group, which brings the `id` column; without that column the
    // renumbering does nothing.
    IdsNeuNummerieren(grid);
    for (const char* s : {"Maßstab", "vStyle", "Style"})
        SpalteVorhanden(&grid, QString::fromUtf8(s), true, QString());
}

bool WebServiceListeLaden(DataGrid& grid, const QString& listenDatei, QString* fehler)
{
    const bool vorhanden = DateiVorhanden(listenDatei);
    // Without a file the grid is left alone, so no columns are added here either.
    if (!vorhanden)
        return false;
    grid.SetzeSperre(true);
    // The grid takes the file only once it has read all of it: a bad file leaves the list.
    grid.DateiLaden(listenDatei, fehler);
    // Runs after a failed load too, so the list that was kept also gets its columns. The return
    // value does not tell the two cases apart; only `fehler` does.
    WebServiceSpaltenErgänzen(grid);
    if (grid.ZeilenAnzahl() >= 1)
        grid.SetzeAusgewählt(1, false);
    return true;
}

void WebServiceSpaltenEinstellen(DataGrid& grid)
{
    // Comes first because a rebuilt column may get another number, and its alignment is not among
    // the settings carried over. The numbers looked up below are therefore current.
    AlsHäkchen(grid);
    auto nr = [&](const char* k) { return grid.SpaltenNummer(QString::fromUtf8(k)); };
    if (int n = nr("Transparenz"))
        grid.SetzeAusrichtung(n, Ausrichtung::Mitte, grid.Spalte(n)->kopfAusrichtung);
    for (const char* k : {"ZugangKey", "Ebene"})
        if (int n = nr(k))
            grid.SetzeSpalteSichtbar(n, false);
    if (int n = nr("id")) {
        grid.SetzeSpalteSichtbar(n, true);
        grid.SetzeSpaltenPosition(n, 1);
        grid.SetzeSpaltenBreite(n, 500);
        // The same value kind that ZeileVerschieben sets before it sorts by this column.
        grid.SetzeWertArt(n, 1);
    }
    if (int n = nr("Zugang"))
        grid.SetzeSpaltenBreite(n, 500);
    for (const char* k : {"Maßstab", "vStyle", "Style"})
        if (int n = nr(k))
            grid.SetzeAusrichtung(n, Ausrichtung::Links, Ausrichtung::Links);
}

void IdsNeuNummerieren(DataGrid& grid)
{
    const int n = grid.SpaltenNummer(QStringLiteral("id"));
    if (n == 0)
        return;
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
        grid.SetzeZelle(r, n, QString::number(r));
}

// Works in one pass and adds rows as it goes. A file may hold several headers; each replaces the
// column map for the lines after it. Fields are cut at every ";" without any quoting.
DatLeseErgebnis DatZeilenEinlesen(DataGrid& grid, const QString& datei)
{
    DatLeseErgebnis e;
    if (!DateiVorhanden(datei))
        return e;
    const QStringList zeilen = DateiZeilenLesen(datei);
    e.ok = true;
    std::vector<int> ziele;   // column per field of the current header; empty: grid order
    bool kopf = false;
    for (const QString& zeile : zeilen) {
        // A line of nothing but ";" is not blank and still becomes a row.
        if (zeile.trimmed().isEmpty())
            continue;
        const QStringList felder = zeile.split(QLatin1Char(';'));
        // The comparison is exact apart from surrounding blanks, and one matching field anywhere
        // in the line is enough to make it a header.
        const bool istKopf = std::any_of(felder.begin(), felder.end(),
                                         [](const QString& f) { return f.trimmed() == QLatin1String("Web-Service"); });
        if (istKopf) {
            ziele.clear();
            for (const QString& f : felder) {
                const QString k = f.trimmed();
                int n = grid.SpaltenNummer(k);
                // An empty key, as in "id;;URL", adds no column but still takes its place in
                // `ziele`, so that the URL field stays the third. A key added here is found by
                // later headers and is reported once.
                if (n == 0 && !k.isEmpty()) {
                    e.unbekannt << k;
                    n = grid.SpalteHinzufügen(k, k, 1000);
                }
                ziele.push_back(n);
            }
            kopf = true;
            continue;
        }
        const int r = grid.ZeileHinzufügen();
        if (kopf) {
            // A line of the wrong length is kept: surplus fields are dropped, missing ones leave
            // their cells as the new row has them.
            if (felder.size() != qsizetype(ziele.size()))
                ++e.abweichend;
            for (qsizetype i = 0; i < felder.size() && i < qsizetype(ziele.size()); ++i)
                if (ziele[std::size_t(i)] > 0)
                    grid.SetzeZelle(r, ziele[std::size_t(i)], felder[i]);
        } else {
            if (felder.size() != grid.SpaltenAnzahl())
                ++e.abweichend;
            // Goes by column number, not by display position. DatText writes in display order, so
            // its lines depend on their header to find the right columns again.
            for (int i = 0; i < felder.size() && i < grid.SpaltenAnzahl(); ++i)
                grid.SetzeZelle(r, i + 1, felder[i]);
        }
        ++e.zeilen;
    }
    // Only the new rows lose their login: with 10 rows before and 3 added, the start is 13 - 3 + 1
    // = 11. When nothing was added, the start lies past the last row and nothing is cleared.
    ZugängeEntfernen(grid, grid.ZeilenAnzahl() - e.zeilen + 1);
    IdsNeuNummerieren(grid);
    return e;
}

namespace {

// Whether the text form keeps the value: it is written in Windows-1252, where a character
// outside the page becomes "?" (a Sorbian place name in a layer title, for instance).
bool InAnsi(const QString& w)
{
    // A real "?" has code 63 itself and must pass first; any other character that yields 63 was
    // replaced.
    return std::all_of(w.begin(), w.end(), [](QChar c) { return c == QLatin1Char('?') || AnsiCode(c) != 63; });
}

}  // namespace

QString DatText(const DataGrid& grid, QStringList* unsicher)
{
    QStringList zeilen;
    QStringList kopf;
    std::vector<int> reihe;
    // Turns display positions into column numbers once, so header and rows share one order.
    // Visibility is not asked, so hidden columns are written as well.
    for (int p = 1; p <= grid.SpaltenAnzahl(); ++p) {
        const int n = grid.SpalteAnPosition(p);
        reihe.push_back(n);
        kopf << grid.SpaltenSchlüssel(n);
    }
    zeilen << kopf.join(QLatin1Char(';'));
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        QStringList z;
        for (int n : reihe) {
            const QString w = grid.Zelle(r, n);
            // The value is only reported, then written unchanged. A cell "a;b" comes back as two
            // fields, which shifts the rest of its line.
            if (unsicher && (w.contains(QLatin1Char(';')) || w.contains(QLatin1Char('\n')) || w.contains(QLatin1Char('\r')) ||
                             !InAnsi(w)))
                *unsicher << QStringLiteral("Zeile %1, Spalte %2").arg(r).arg(grid.SpaltenSchlüssel(n));
            z << w;
        }
        zeilen << z.join(QLatin1Char(';'));
    }
    return zeilen.join(QStringLiteral("\r\n"));
}

QString SpeicherBasis(const QString& gewählt)
{
    const QString pfad = QDir::fromNativeSeparators(gewählt.trimmed());
    const int schnitt = pfad.lastIndexOf(QLatin1Char('/'));
    // Without a "/" `schnitt` is -1, so the folder is empty and the whole text is the name.
    const QString ordner = pfad.left(schnitt + 1);
    QString name = pfad.mid(schnitt + 1);
    const int punkt = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no extension: ".fil" stays whole, while "a.b.fil" becomes "a.b". A
    // path ending in "/" has no name and gives an empty result, which WebServiceSpeichernUnter
    // refuses.
    if (punkt > 0)
        name = name.left(punkt);
    return name.isEmpty() ? QString() : ordner + name;
}

bool WebServiceSpeichernUnter(DataGrid& grid, const QString& basis, QString* fehler, QStringList* unsicher)
{
    if (basis.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Kein Dateiname angegeben");
        return false;
    }
    IdsNeuNummerieren(grid);
    QString grund;
    // The grid file goes first. If the text file then fails, the answer is false although the
    // ".fil" is already written. `unsicher` is filled only once this step has succeeded.
    if (!grid.DateiSpeichern(basis + QStringLiteral(".fil"), &grund)) {
        if (fehler)
            *fehler = grund;
        return false;
    }
    // DateiSchreiben reports failure by exception, unlike DateiSpeichern; it is turned into the
    // same false with a reason here.
    try {
        DateiSchreiben(basis + QStringLiteral(".dat"), DatText(grid, unsicher));
    } catch (const DateiFehler& f) {
        if (fehler)
            *fehler = f.Beschreibung();
        return false;
    }
    return true;
}

bool WebServiceListeSpeichern(DataGrid& grid, const QString& listenDatei, QString* fehler)
{
    IdsNeuNummerieren(grid);
    QString grund;
    if (!grid.DateiSpeichern(listenDatei, &grund)) {
        // An empty reason is replaced by the file name, so the caller has something to show.
        if (fehler)
            *fehler = grund.isEmpty() ? listenDatei : grund;
        return false;
    }
    return true;
}

int NeueDienstZeile(DataGrid& grid, bool mitId)
{
    const int r = grid.ZeileHinzufügen();
    auto setze = [&](const char* k, const QString& w) {
        if (int n = grid.SpaltenNummer(QString::fromUtf8(k)))
            grid.SetzeZelle(r, n, w);
    };
    // The row is already counted: added to 4 rows it gets "5", which continues 1..n. Without
    // `mitId` the cell waits for the next renumbering.
    if (mitId)
        setze("id", QString::number(grid.ZeilenAnzahl()));
    setze("Transparenz", WahrText);
    setze("Format", QStringLiteral("png"));
    setze("MapLizenz", QStringLiteral("©GeoBasis"));
    setze("vTransparenz", QStringLiteral("0"));
    setze("vHelligkeit", QStringLiteral("0"));
    setze("vKontrast", QStringLiteral("0"));
    setze("GetCapabilities", NeueZeileGetCapabilities);
    // Widths belong to the column, so each new row also resets widths changed in the meantime.
    const struct
    {
        const char* k;
        int b;
    } breiten[] = {{"Web-Service", 3000}, {"URL", 2000},          {"Anfrage", 1000},   {"Layer", 2000},     {"GetCapabilities", 2000},
                   {"LayerAuswahl", 2000}, {"MapLizenz", 2000},   {"Transparenz", 1000}, {"Format", 1000}};
    for (const auto& b : breiten)
        if (int n = grid.SpaltenNummer(QString::fromUtf8(b.k)))
            grid.SetzeSpaltenBreite(n, b.b);
    grid.SetzeAktuelleZeile(r);
    return r;
}

void WebServiceWerteBereinigen(DataGrid& grid)
{
    const int name = grid.SpaltenNummer(QStringLiteral("Web-Service"));
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        for (const char* k : {"vTransparenz", "vHelligkeit", "vKontrast"})
            if (int n = grid.SpaltenNummer(QString::fromUtf8(k)))
                if (grid.Zelle(r, n).isEmpty())
                    grid.SetzeZelle(r, n, QStringLiteral("0"));
        if (name && grid.Zelle(r, name).contains(QLatin1Char('/')))
            grid.SetzeZelle(r, name, grid.Zelle(r, name).replace(QLatin1Char('/'), QLatin1Char('-')));
    }
}

// No row is moved directly: the ids are written as the new order requires, then the grid is sorted
// by them. Without an `id` column no move is possible.
bool ZeileVerschieben(DataGrid& grid, int zeile, const QString& richtung)
{
    const int n = grid.ZeilenAnzahl();
    const int id = grid.SpaltenNummer(QStringLiteral("id"));
    if (id == 0 || n < 1)
        return false;
    int von = zeile, nach = 0;
    if (richtung == QLatin1String("first"))
        nach = 1;
    else if (richtung == QLatin1String("last"))
        nach = n;
    else if (richtung == QLatin1String("vor"))
        nach = zeile - 1;
    else if (richtung == QStringLiteral("zurück"))
        nach = zeile + 1;
    else if (richtung == QLatin1String("Position")) {
        // Here the roles change: `zeile` is the target, and the current row is the one that moves.
        von = grid.AktuelleZeile();
        nach = zeile;
    } else
        return false;
    // Covers "vor" on the first row and "zurück" on the last, whose targets fall outside 1..n, and
    // "first" on row 1, which would change nothing.
    if (von < 1 || von > n || nach < 1 || nach > n || von == nach)
        return false;

    const bool gesperrt = grid.Gesperrt();
    grid.SetzeSperre(true);
    const int ersteSichtbar = grid.ErsteSichtbareZeile();
    // Example with 5 rows, 2 to 4: removing gives 1,3,4,5 and inserting at index 3 gives
    // 1,3,4,2,5. `nach` counts in the finished order, so a downward move needs no correction. The
    // rows stay in place while ids are written, which keeps the old row numbers valid until the
    // sort.
    std::vector<int> reihe(static_cast<std::size_t>(n));
    std::iota(reihe.begin(), reihe.end(), 1);
    reihe.erase(reihe.begin() + (von - 1));
    reihe.insert(reihe.begin() + (nach - 1), von);
    // reihe[i] is the old row that ends at place i + 1.
    for (int i = 0; i < n; ++i)
        grid.SetzeZelle(reihe[std::size_t(i)], id, QString::number(i + 1));
    grid.SetzeWertArt(id, 1);
    grid.Sortieren(std::vector<int>{id}, 1);
    // These moves keep the view where it was; "first" and "last" do not restore it.
    if (richtung == QLatin1String("vor") || richtung == QStringLiteral("zurück") || richtung == QLatin1String("Position"))
        grid.SetzeErsteSichtbareZeile(ersteSichtbar);
    grid.SetzeAktuelleZeile(nach);
    // Puts back the caller's lock state, so a move inside a larger locked operation does not
    // unlock the grid.
    grid.SetzeSperre(gesperrt);
    grid.Aktualisieren();
    return true;
}

QString ZugangKeyAusName(const QString& dienstName) { return DienstEigenerKey(dienstName); }

void ZugängeEntfernen(DataGrid& grid, int abZeile)
{
    const int zugang = grid.SpaltenNummer(QStringLiteral("Zugang"));
    const int key = grid.SpaltenNummer(QStringLiteral("ZugangKey"));
    for (int r = std::max(abZeile, 1); r <= grid.ZeilenAnzahl(); ++r) {
        if (zugang > 0) {
            // The column may still be a text column if AlsHäkchen has not run on this grid, so
            // both kinds are handled.
            if (grid.Spalte(zugang)->art == SpaltenArt::Häkchen)
                grid.SetzeHäkchen(r, zugang, false);
            else
                grid.SetzeZelle(r, zugang, QString());
        }
        if (key > 0)
            grid.SetzeZelle(r, key, QString());
    }
}

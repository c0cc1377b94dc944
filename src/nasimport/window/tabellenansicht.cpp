// The table view of the NAS window: any table of the working database (feature tables and
// link tables alike) in GridDAO, loaded through the grid's fast path; the filter bar's
// search as a bound condition on the table; the column-view simplification.
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/window/FormALKIS.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

// The column kind by the declared type: numbers compare with ">=", everything else by prefix.
int SpaltenArtVon(const char* deklariert)
{
    // SQLite gives a null type for a column declared without one; it then counts as text and is
    // filtered by prefix.
    if (!deklariert)
        return 0;
    const QString t = QString::fromUtf8(deklariert).toUpper();
    // Substrings are enough: BIGINT matches INT, "double precision" becomes upper case and matches
    // DOUB, while VARCHAR(20) matches none and gives 0.
    for (const char* n : {"INT", "REAL", "DOUB", "FLOA", "NUM", "DEC", "LONG", "SINGLE", "BYTE", "CURRENCY", "BOOL"})
        if (t.contains(QLatin1String(n)))
            return 1;
    return 0;
}

}  // namespace

// Returns a condition with exactly one placeholder and puts the value for it in *wert; the caller
// has to bind the two together. The column name cannot be bound, so it goes through Bezeichner.
QString FilterBedingung(const QString& feld, int art, const QString& text, Wert* wert)
{
    // An empty text means no filter: the condition is empty and *wert stays untouched, so the
    // caller must not bind it.
    if (text.isEmpty())
        return {};
    if (art == 0) {
        // The user's "*" and "?" keep their wildcard meaning; SQL's own are taken literally.
        QString muster;
        // Typed 10%*a becomes 10\%%a%: the typed percent sign is escaped, the star turns into a
        // wildcard, and the closing wildcard makes it a prefix search.
        for (QChar c : text) {
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                muster += QLatin1Char('\\') + QString(c);
            else if (c == QLatin1Char('*'))
                muster += QLatin1Char('%');
            else if (c == QLatin1Char('?'))
                muster += QLatin1Char('_');
            else
                muster += c;
        }
        *wert = Wert(muster + QLatin1Char('%'));
        // SQLite's LIKE has no escape character of its own; without the ESCAPE clause the
        // backslashes put in above would be searched for as ordinary characters.
        return Bezeichner(feld) + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    // Text that reads as a number is bound as one, so " 12 " compares as 12. Other text is bound
    // as typed; SQLite ranks text above numbers, so a cell stored as a number then never passes.
    double z = 0;
    *wert = ZahlLesen(text.trimmed(), &z) ? Wert(z) : Wert(text);
    return Bezeichner(feld) + QStringLiteral(" >= ?");
}

// Fills the grid from one statement: a column per result column, keyed and captioned by
// its name, the cells handed over as the engine's UTF-8 text without conversion.
void DAO_TabelleAufrufen(Datenbank& db, DataGrid& grid, const QString& tabelle, const QString& bedingung = {},
                         const std::vector<Wert>& werte = {}, std::vector<int>* arten = nullptr)
{
    // A database error ends here in a message and is not passed on. Preparing and binding come
    // before the clearing, so a statement that fails there leaves the grid and *arten as they
    // were.
    try {
        QString sql = QStringLiteral("SELECT * FROM ") + Bezeichner(tabelle);
        if (!bedingung.isEmpty())
            sql += QStringLiteral(" WHERE ") + bedingung;
        Anweisung a = db.Vorbereiten(sql);
        // SQLite counts placeholders from 1, the vector from 0; the values must stand in the order
        // of the question marks in the condition.
        for (int i = 0; i < int(werte.size()); ++i)
            a.Binden(i + 1, werte[i]);
        // The lock is still on at return: the callers do their column work first, then release it
        // and call Aktualisieren.
        grid.SetzeSperre(true);
        grid.AllesLeeren();
        sqlite3_stmt* st = a.Handle();
        const int n = sqlite3_column_count(st);
        if (arten)
            arten->clear();
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            grid.SpalteHinzufügen(name, name, 1500);
            const int art = SpaltenArtVon(sqlite3_column_decltype(st, i));
            if (arten)
                arten->push_back(art);
        }
        // One buffer serves all rows. At least one element keeps data() a real pointer even for a
        // result without columns.
        std::vector<std::string_view> zellen(std::size_t(std::max(n, 1)));
        while (a.Schritt()) {
            for (int i = 0; i < n; ++i) {
                // The text is fetched before its length, so that the byte count belongs to the
                // UTF-8 form: a stored 42 gives two bytes. NULL becomes an empty view. The views
                // point into SQLite's memory, valid only until the next step, so the row is handed
                // over within the same pass.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                zellen[std::size_t(i)] = t ? std::string_view(t, std::size_t(sqlite3_column_bytes(st, i))) : std::string_view();
            }
            grid.ZeileHinzufügenUtf8(zellen.data(), n);
        }
        grid.SetzeBeschriftung(QString());
        grid.tag = tabelle;
    } catch (const DBFehler& f) {
        Meldungen().Zeigen(QStringLiteral("Err: ") + f.beschreibung + QStringLiteral("..."), QStringLiteral("Katavo"),
                           Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
}

// Keeps what GridDAO_ColumnSearch needs later: the table's name and, in spaltenArten, one kind per
// grid column in the same order.
void FormALKIS::TabelleLaden(const QString& tabelle, const QString& bedingung, const std::vector<Wert>& werte)
{
    DoEvents();
    DAO_TabelleAufrufen(ALKISDatenbank, *GridDAO, tabelle, bedingung, werte, &spaltenArten);
    gezeigteTabelle = tabelle;
    DoEvents();
}

void FormALKIS::ComboTbl_Click()
{
    const QString tabelle = ComboTbl->currentText();
    xpFrameBitteWarten->setVisible(true);
    // TabelleLaden calls DoEvents, so the window is disabled to keep a second choice from starting
    // in the middle of a load. Both ways out enable it again.
    setEnabled(false);
    Sanduhr sanduhr;
    // The working database closed behind the window's back is opened again.
    const QString datei = tempArbeitsverzeichnis + ALKISDatenbankDatei;
    if (!ALKISDatenbankDatei.isEmpty() && QFile::exists(datei) && !ALKISDatenbank.IstOffen()) {
        // If opening fails, the connection stays closed and the IstOffen check below skips the
        // loading.
        try {
            ALKISDatenbank = Datenbank::Öffnen(datei);
        } catch (const DBFehler&) {
        }
    }
    // -1 means the rows could not be counted, unlike 0 for an empty table, which is still loaded
    // and shows its columns.
    long long anzahl = -1;
    try {
        anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle)).Ganzzahl();
    } catch (const DBFehler&) {
    }
    // Asked only for the table ALKISTabellenName, from 5001 rows on or when the count is unknown.
    // Yes gives up the display, and the grid keeps what it showed.
    if (tabelle == ALKISTabellenName && (anzahl > 5000 || anzahl < 0) &&
        Frage(QStringLiteral("Aufgrund der großen Datenmenge kann die Visualisierung der Tabelle \"Alkis\" zum "
                             "Einfrieren des Programms führen!   \nWollen Sie die Visualisierung abbrechen?   "),
              QStringLiteral("Orbisan"), !BatchStill)) {
        xpFrameBitteWarten->hide();
        setEnabled(true);
        return;
    }
    if (anzahl >= 0 && ALKISDatenbank.IstOffen()) {
        TabelleLaden(tabelle, {}, {});
        // With 0, 1 or at least 10000 rows this pass is left out, and only the key columns listed
        // below are fitted.
        if (anzahl >= 2 && anzahl <= 9999)
            SpaltenansichtVereinfachen();
        // Row 1 becomes current but not selected: the text and Excel exports in Speichern ask
        // about selected rows as soon as there is one.
        GridDAO->SetzeAktuelleZeile(1);
        if (GridDAO->ZeilenAnzahl() > 0)
            GridDAO->SetzeAusgewählt(1, false);
        GridDAO->SetzeFilterBeschriftung(QStringLiteral("Suche:"));
        // SpaltenansichtVereinfachen releases the lock too, but it does not run for every row
        // count, so it is released here in any case.
        GridDAO->SetzeSperre(false);
        GridDAO->Aktualisieren();
        const char* anpassen[][2] = {{"Alkis", "Flurstückskennzeichen"},
                                     {"AX_Gebaeude", "gebaeudekennzeichen"},
                                     {"AX_Gebaeude", "gebaeudekennzeichenAlkis"},
                                     {"AX_Flurstueck", "flurstueckskennzeichen"},
                                     {"AX_Flurstueck", "flurstueckskennzeichenAlkis"}};
        // The loop goes on after a match because a table can have two entries; a column number of
        // 0 skips the entry.
        for (const auto& p : anpassen)
            if (tabelle == QString::fromUtf8(p[0]))
                if (const int nr = GridDAO->SpaltenNummer(QString::fromUtf8(p[1])))
                    GridDAO->SpalteAnInhaltAnpassen(nr);
        // The grid's own search looks in the table's key column (in the current column for
        // any other table).
        const char* suchen[][2] = {{"Alkis", "Flurstückskennzeichen"},
                                   {"AX_Gebaeude", "gebaeudekennzeichenAlkis"},
                                   {"AX_Flurstueck", "flurstueckskennzeichenAlkis"}};
        // Reset first, or the search column of the table shown before would stay set for a table
        // without an entry.
        GridDAO->SetzeSuchspalte(0);
        for (const auto& p : suchen)
            if (tabelle == QString::fromUtf8(p[0]))
                GridDAO->SetzeSuchspalte(GridDAO->SpaltenNummer(QString::fromUtf8(p[1])));
    }
    xpFrameBitteWarten->hide();
    setEnabled(true);
}

// Reads the shown table again with the text of this one column as its condition; the texts of the
// other columns are put back but do not filter.
void FormALKIS::GridDAO_ColumnSearch(int spalte)
{
    Label1->setText(QStringLiteral("Filtersuche: Kennzeichnung Kleinbuchstabe immer mit Hochkomma, z.B.: t'"));
    if (gezeigteTabelle.isEmpty() || spalte < 1 || spalte > GridDAO->SpaltenAnzahl())
        return;
    const QString text = GridDAO->FilterText(spalte);
    Wert w;
    // Columns count from 1, spaltenArten from 0; a column without a recorded kind is filtered as
    // text.
    const int art = spalte <= int(spaltenArten.size()) ? spaltenArten[std::size_t(spalte - 1)] : 0;
    const QString bedingung = FilterBedingung(GridDAO->SpaltenSchlüssel(spalte), art, text, &w);
    // The filter texts of the bar stay as typed while the rows are read again.
    QStringList texte;
    for (int i = 1; i <= GridDAO->SpaltenAnzahl(); ++i)
        texte << GridDAO->FilterText(i);
    // Loading creates the columns anew at width 1500, so the widths, like the texts, must be read
    // before it.
    QList<int> breiten;
    for (int i = 1; i <= GridDAO->SpaltenAnzahl(); ++i)
        breiten << GridDAO->SpaltenBreite(i);
    // Without a condition there is no placeholder, so no value may go along; clearing the filter
    // text thus brings back the whole table.
    TabelleLaden(gezeigteTabelle, bedingung, bedingung.isEmpty() ? std::vector<Wert>{} : std::vector<Wert>{w});
    for (int i = 1; i <= GridDAO->SpaltenAnzahl() && i <= texte.size(); ++i) {
        GridDAO->SetzeSpaltenBreite(i, breiten[i - 1]);
        GridDAO->SetzeFilterText(i, texte[i - 1]);
    }
    GridDAO->SetzeSperre(false);
    GridDAO->Aktualisieren();
}

void FormALKIS::SpaltenansichtVereinfachen()
{
    // For AX_Flurstueck the widths stay as they are, and only the closing steps after this block
    // run.
    if (gezeigteTabelle != QLatin1String("AX_Flurstueck")) {
        const QStringList wörter{QStringLiteral("UmringFlurstück"), QStringLiteral("InteriorFlurstück"),
                                 QStringLiteral("position"), QStringLiteral("gml:LineStringSegment"),
                                 QStringLiteral("gml:Arc"), QStringLiteral("gml:exterior"),
                                 QStringLiteral("gml:interior"), QStringLiteral("DAO_")};
        GridDAO->SetzeSperre(true);
        const int n = GridDAO->SpaltenAnzahl();
        // A Qt progress bar whose minimum and maximum are both 0 shows a busy indicator, hence at
        // least 1.
        sevProgressBar1->setMaximum(std::max(1, n));
        sevProgressBar2->setMaximum(std::max(1, n));
        Label1->setText(QStringLiteral("Anpassung..."));
        const QFontMetrics fm(font());
        for (int i = 1; i <= n; ++i) {
            sevProgressBar1->setValue(i);
            sevProgressBar2->setValue(i);
            const QString titel = GridDAO->SpaltenTitel(i);
            const bool ausgenommen =
                std::any_of(wörter.begin(), wörter.end(), [&](const QString& w) { return titel.contains(w); });
            if (!GridDAO->SpalteSichtbar(i) || ausgenommen)
                continue;
            // The larger of two pixel widths becomes the minimum. b measures the digits of the
            // width, not the width itself: at 7 pixels a digit, 1500 gives 5 * 28 = 140, which an
            // 80-pixel title (96) does not reach but a 120-pixel one (144) exceeds.
            const float a = 1.2f * float(fm.horizontalAdvance(titel));
            const float b = 5.0f * float(fm.horizontalAdvance(QString::number(GridDAO->SpaltenBreite(i))));
            // Set before the fit, so that the minimum is already in force when the column is
            // fitted to its contents.
            GridDAO->SetzeMinBreite(i, int(std::lround((b < a ? a : b) * TwipsJePixel)));
            GridDAO->SpalteAnInhaltAnpassen(i);
        }
        sevProgressBar1->setValue(0);
        sevProgressBar2->setValue(0);
        Label1->setText(QStringLiteral("Spaltenansicht optimiert"));
    }
    GridDAO->SetzeSperre(false);
    GridDAO->Aktualisieren();
    GridDAO->SetzeAktuelleZeile(1);
    DoEvents();
}

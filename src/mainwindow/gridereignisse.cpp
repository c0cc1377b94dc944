/*
 * Answers the events of the data grid: deleting, editing, ticking, sorting, searching and clicking
 * rows, and supplies the texts and pauses for progress displays. The functions keep no state of
 * their own; counters and sort lists belong to the caller and are changed through pointers. The
 * exception is the fingerprint of the last selection handed over, which is stored as a property on
 * the grid. ÜbergabeAuswahlMerken writes it and ÜbergabeAuswahlNeu compares the present selection
 * with it.
 */
#include "mainwindow/gridereignisse.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/zahl.h"

#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <string_view>
#include <unordered_set>

// The result says whether to cancel: true after a No, so the rows stay. A row id of 0 stands for a
// multiple selection and brings the text with the count. No is also the preset answer.
bool GridKatavo_BeforeDelete(int zeilenKennung, int anzahlAusgewählt)
{
    const QString text = zeilenKennung == 0
                             ? QStringLiteral("Achtung!\r\nEs sind ") + QString::number(anzahlAusgewählt) +
                                   QStringLiteral(" Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   ")
                             : QStringLiteral("Datensatz löschen?   ");
    return Meldungen().Zeigen(text, QStringLiteral("Löschen"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) ==
           Antwort::Nein;
}

// Yes gives 0, No gives 1 and anything else 2. Without a question the caller's action comes back
// unchanged.
int GridKatavo_ValidateEdit(bool nachfragen, const QString& text, int aktion)
{
    if (nachfragen) {
        switch (Meldungen().Zeigen(QStringLiteral("Änderung \"") + text + QStringLiteral("\" übernehmen?   "),
                                   QStringLiteral("Datenbank"), Knöpfe::JaNeinAbbrechen, Symbol::Frage, Antwort::Ja)) {
        case Antwort::Ja:
            aktion = 0;
            break;
        case Antwort::Nein:
            aktion = 1;
            break;
        default:
            aktion = 2;
            break;
        }
    }
    DoEvents();
    return aktion;
}

void GridKatavo_CellClick(DataGrid& grid, int zeile, int spalte, int* markierteZeile)
{
    if (grid.SpaltenSchlüssel(spalte) != QLatin1String("checkdruck") || zeile < 1 || zeile > grid.ZeilenAnzahl())
        return;
    const int idgg = grid.SpaltenNummer(QStringLiteral("ID_GG"));
    if (idgg < 1)
        return;
    // Numbers record the order of ticking and are not reused. With the counter at 2, ticking
    // writes "3" into ID_GG; unticking empties the cell but leaves the counter at 3, so the next
    // tick writes "4".
    if (grid.Häkchen(zeile, spalte) || grid.Zelle(zeile, idgg).isEmpty()) {
        ++*markierteZeile;
        grid.SetzeZelle(zeile, idgg, QString::number(*markierteZeile));
    } else {
        grid.SetzeZelle(zeile, idgg, QString());
    }
}

// False means that multiple sorting is off and nothing was done here. Otherwise the sort list of
// column numbers is changed, the grid is sorted by the whole list and the result is true.
bool GridKatavo_HeaderClick(DataGrid& grid, bool mehrfachsortierung, int spalte, int sortOrdnung,
                            QString* sortierSpalten)
{
    if (!mehrfachsortierung)
        return false;
    grid.SetzeSperre(true);
    if (sortOrdnung == 1) {
        // With an empty list, column 3 first gives ", 3", and the leading separator is cut to
        // leave "3"; column 5 then makes it "3, 5".
        QString liste = (*sortierSpalten + QStringLiteral(", ") + QString::number(spalte)).trimmed();
        if (liste.startsWith(QLatin1String(", ")))
            liste = liste.mid(2);
        *sortierSpalten = liste;
        grid.Sortieren(*sortierSpalten, 1);
    } else if (sortOrdnung == 2) {
        // Order 2 shortens the list by its last column: "3, 5" becomes "3", and a single entry
        // leaves it empty.
        QStringList teile = sortierSpalten->isEmpty() ? QStringList() : sortierSpalten->split(QStringLiteral(", "));
        if (teile.size() > 1) {
            teile.removeLast();
            *sortierSpalten = teile.join(QStringLiteral(", "));
        } else {
            sortierSpalten->clear();
        }
        grid.Sortieren(*sortierSpalten, 1);
    }
    grid.SetzeSperre(false);
    grid.Aktualisieren();
    return true;
}

// The whole title is compared, with regard to case; a title not in the table comes back as it is.
QString SpaltenLangname(const QString& titel)
{
    static const std::pair<const char*, const char*> namen[] = {
        {"BA", "Buchungsart"},
        {"PZ", "Prüfzeichen"},
        {"A", "Aktualitätsnummer"},
        {"E", "Anzahl Eigentümer"},
        {"Nutzungsart", "Nutzungsart"},
        {"GBBL", "Grundbuchblattnummer"},
        {"GBBZ", "Grundbuchbblattbezirk"},
        {"BVNR", "Bestandsverzeichnisnummer"},
        {"GD-ID", "Gemeinde-Schlüssel (Identifikation)"},
        {"GK-ID", "Gemarkung-Schlüssel (Identifikation)"},
        {"F-ID", "Finanzamt-Schlüssel (Identifikation)"},
        {"AG-ID", "Amtsgericht-Schlüssel (Identifikation)"}};
    for (const auto& [kurz, lang] : namen)
        if (titel == QString::fromUtf8(kurz))
            return QString::fromUtf8(lang);
    return titel;
}

QString FortschrittText(Fortschritt art, int erledigt, int gesamt)
{
    // Guards the division below against a total of zero.
    if (gesamt <= 0)
        return QString();
    // Calculated as double so that the multiplication by 100 cannot overflow an int and fractions
    // survive until rounding.
    const double prozent = double(erledigt) * 100.0 / gesamt;
    switch (art) {
    case Fortschritt::Löschen:
        // An empty text means that there is nothing to show at this step. When deleting 80 rows,
        // step 20 gives "25% gelöscht" and step 21 gives nothing.
        if (erledigt % 20 != 0)
            return QString();
        return QString::number(GanzzahlGerade(prozent)) + QStringLiteral("% gelöscht  ");
    case Fortschritt::Zeilen:
        return QString::number(GanzzahlGerade(prozent)) + QStringLiteral("% ausgelesen  ");
    case Fortschritt::Laden:
        return ZahlFormat(prozent, QStringLiteral("0")) + QStringLiteral("% eingelesen  ");
    case Fortschritt::Export:
        return ZahlFormat(prozent, QStringLiteral("0")) + QStringLiteral("% ausgelesen  ");
    }
    return QString();
}

// The step of 20 for deleting matches the one in FortschrittText, so each pause has a new text to
// show. The other kinds pause at every fifth step.
bool FortschrittRuhepunkt(Fortschritt art, int erledigt)
{
    return art == Fortschritt::Löschen ? erledigt % 20 == 0 : erledigt % 5 == 0;
}

QString AuswahlText(int anzahl)
{
    return anzahl > 0 ? QString::number(anzahl) + QStringLiteral(" Zeile(n) selektiert  ") : QString();
}

// With no selection no row is skipped, so the whole grid is processed; with one, only the selected
// rows are.
bool ZeileÜberspringen(const DataGrid& grid, int zeile)
{
    return grid.AnzahlAusgewählt() > 0 && !grid.Ausgewählt(zeile);
}

int GridKatavo_ColumnSearch(DataGrid& grid, const QString& suchtext, int spalte)
{
    if (suchtext.isEmpty())
        return 0;
    // The star is added here, so "Mus" is searched as "Mus*"; the caller passes the plain text.
    // The current row moves only if a row was found.
    const int r = grid.Suchen(suchtext + QLatin1Char('*'), spalte);
    if (r > 0)
        grid.SetzeAktuelleZeile(r);
    return r;
}

void GridKatavo_RowClick(DataGrid& grid, int zeile, int knopf, const std::function<void(const QString&)>& status,
                         const std::function<void(int knopf)>& mausHoch)
{
    // An empty text for no selection leaves the status line as it was. The count is taken before
    // button 2 deselects the row below.
    const QString t = AuswahlText(grid.AnzahlAusgewählt());
    if (!t.isEmpty() && status)
        status(t);
    if (knopf == 2) {
        grid.SetzeSperre(true);
        if (zeile >= 1 && zeile <= grid.ZeilenAnzahl() && grid.Ausgewählt(zeile))
            grid.SetzeAusgewählt(zeile, false);
        // The lock is released and the grid redrawn before mausHoch runs, so the callback meets an
        // unlocked grid.
        grid.SetzeSperre(false);
        grid.Aktualisieren();
        if (mausHoch)
            mausHoch(knopf);
    }
}

namespace {

// The selection at the last hand-over of any kind: the number of distinct parcel keys of the
// selected rows and an order-free sum of their mixed hashes. Owner rows of one parcel count
// once, and a sort of the grid leaves it as it was: the map would show the same parcels. It
// is kept on the grid itself, so that it ends with the grid.
struct Auswahlkennung
{
    qulonglong anzahl = 0;
    qulonglong summe = 0;
    bool operator==(const Auswahlkennung&) const = default;
};
constexpr const char* KennungEigenschaft = "katavoLetzteUebergabe";

// Spreads the bits of each hash before it enters the sum. Plain hashes that differ only slightly
// could more easily add up to the same total for different selections.
std::uint64_t Mischen(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// Five selected owner rows of two parcels give a count of 2 and the sum of two hashes. The set
// holds views into the grid's text, not copies, so the grid must not change while the loop runs.
Auswahlkennung KennungDerAuswahl(const DataGrid& grid)
{
    Auswahlkennung k;
    const int spalte = grid.SpaltenNummer(QStringLiteral("Flurstückskennzeichen"));
    std::unordered_set<std::string_view> gesehen;
    const int n = grid.AnzahlAusgewählt();
    // The scan ends at the last selected row, which saves walking the rest of a long grid.
    for (int zeile = 1, i = 0; zeile <= grid.ZeilenAnzahl() && i < n; ++zeile) {
        if (!grid.Ausgewählt(zeile))
            continue;
        ++i;
        // Without the key column all rows share the empty key, so any selection counts as one
        // parcel.
        const std::string_view schlüssel = spalte > 0 ? grid.ZelleUtf8(zeile, spalte) : std::string_view();
        // Only a key's first occurrence is added. The sum is unsigned and may wrap round, which
        // does no harm to a comparison for equality.
        if (gesehen.insert(schlüssel).second)
            k.summe += Mischen(std::hash<std::string_view>{}(schlüssel));
    }
    k.anzahl = qulonglong(gesehen.size());
    return k;
}

}  // namespace

// To be called at the hand-over itself, while the selection still is the one handed over.
void ÜbergabeAuswahlMerken(DataGrid& grid)
{
    const Auswahlkennung k = KennungDerAuswahl(grid);
    grid.setProperty(KennungEigenschaft, QVariantList{k.anzahl, k.summe});
}

bool ÜbergabeAuswahlNeu(const DataGrid& grid)
{
    const QVariantList l = grid.property(KennungEigenschaft).toList();
    // A grid that has had no hand-over has no such property, which gives an empty list: its
    // selection counts as new.
    if (l.size() != 2)
        return true;
    return KennungDerAuswahl(grid) != Auswahlkennung{l[0].toULongLong(), l[1].toULongLong()};
}

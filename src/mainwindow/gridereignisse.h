#pragma once
// The main window's answers to the events of its grid GridKatavo: the questions before a
// deletion or an edit is taken over, the multi-column sort by header clicks, the numbering
// in the mark column, the long column names, the progress and selection texts, the quick
// search of the filter row, the skipping of unselected rows and the memory of the
// selection last handed over to the map.
#include <QString>
#include <functional>

class DataGrid;

// The question before a deletion; true when the user cancelled it. `zeilenKennung` 0
// means the selected rows.
bool GridKatavo_BeforeDelete(int zeilenKennung, int anzahlAusgewählt);

// The question before an edit is taken over, asked only while `nachfragen` is set:
// answers the action (0 take over, 1 refuse, 2 cancel the edit); otherwise `aktion` as passed.
int GridKatavo_ValidateEdit(bool nachfragen, const QString& text, int aktion);

// A click into column `spalte` of the current row `zeile`: in the mark column the row gets
// the next stamp number in ID_GG, or loses it.
void GridKatavo_CellClick(DataGrid& grid, int zeile, int spalte, int* markierteZeile);

// A header click while the multi-column sort is switched on: order 1 appends the column,
// order 2 removes the last one, and the grid is sorted by the list. Answers true when it
// took the click (the grid's own sort then does not run).
bool GridKatavo_HeaderClick(DataGrid& grid, bool mehrfachsortierung, int spalte, int sortOrdnung,
                            QString* sortierSpalten);

// The long name of a column caption ("BA" -> "Buchungsart"); other captions unchanged.
QString SpaltenLangname(const QString& titel);

enum class Fortschritt { Löschen, Zeilen, Laden, Export };
// The status text of a progress event ("33% ausgelesen  "); empty when none is written for
// this step (or for a total of 0).
QString FortschrittText(Fortschritt art, int erledigt, int gesamt);
// Whether the event loop gets a turn at this step.
bool FortschrittRuhepunkt(Fortschritt art, int erledigt);

// The selection text of panel 2; empty when no row is selected.
QString AuswahlText(int anzahl);

// A row-by-row operation skips a row that is not selected while any row is selected.
bool ZeileÜberspringen(const DataGrid& grid, int zeile);

// The quick search of the filter row: the first row whose cell in `spalte` begins with
// the text becomes current. Answers the row found (0 for none or an empty text).
int GridKatavo_ColumnSearch(DataGrid& grid, const QString& suchtext, int spalte);

// A click on a row: the selection count to `status`; a right click unselects the row and
// then runs the mouse-up hand-over `mausHoch` with the button.
void GridKatavo_RowClick(DataGrid& grid, int zeile, int knopf, const std::function<void(const QString&)>& status,
                         const std::function<void(int knopf)>& mausHoch);

// The selection last handed over to the map, kept on the grid as the set of parcel keys of
// its selected rows: every hand-over (the grid's own, the toolbar's, the map's buttons)
// records it, and a key release hands the selection over only when it differs. Further
// owner rows of a parcel already selected, or a new order of the rows, leave it the same.
void ÜbergabeAuswahlMerken(DataGrid& grid);
// Whether the selection differs from the one last handed over (any does before the first).
bool ÜbergabeAuswahlNeu(const DataGrid& grid);

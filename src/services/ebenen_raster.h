#pragma once
// The grid work of the layer control window, without the window: the column check, the
// start-up of both service grids, taking a service into the selection, the switch cells,
// the "AN" header, moving and deleting selection rows, the slide show's step and writing
// the display settings back into the service list file.
//
// A selection row keeps the row of the service grid it was taken from in its hidden column
// `DienstZeile`, so that its service row stays the same whatever `id` says.
#include "services/dienst_spalte.h"

#include <QString>
#include <QStringList>

class DataGrid;


// The columns the window guarantees in the list file, in order, with their kinds.
const QList<QPair<QString, QString>>& GarantierteSpalten();

// Row text colour of a selection row (kept in the hidden column `Textfarbe`): 0 black, 255 red.
int ZeileTextfarbe(const DataGrid& g, int zeile);
void SetzeZeileTextfarbe(DataGrid& g, int zeile, int farbe);

// The service-grid row of a selection row: its link when valid, else the number in `id`;
// 0 when neither names a row.
int DienstZeileVon(const DataGrid& auswahl, const DataGrid& dienste, int zeile);

// Sets up the loaded service grid (white rows, scale display form, only `id` and
// `Web-Service` shown) and the selection grid (loaded from the same file, no rows, the
// window's own columns, the shown columns of the selection).
void DienstGridEinrichten(DataGrid& dienste);
void AuswahlGridEinrichten(DataGrid& auswahl);

// Takes row `zeile` of the service grid into the selection (a copy by column position, the
// levels renumbered, switched on). Answers the new row, 0 for row 0, and -1 when the service
// is already chosen (unless `doppeltErlaubt`).
int DienstÜbernehmen(DataGrid& dienste, DataGrid& auswahl, int zeile, bool doppeltErlaubt);

// The switch columns of the selection and what a click on them does. Answers false when the
// key is no switch column. `EbeneEinAus` cannot be switched off in the only switched-on row.
bool IstSchalterSpalte(const QString& schlüssel);
bool SchalterUmschalten(DataGrid& auswahl, DataGrid& dienste, int zeile, const QString& schlüssel);

// The "AN" header: row 1 on → rows 1..n-1 off; else all on; the switched rows black, "?".
void KopfKlickAN(DataGrid& auswahl);

// The header tooltip of a caption; empty for captions without one.
QString KopfTooltip(const QString& titel);

// One popup action ("delete", "first", "vor", "zurück", "last") on row z. Answers false for
// a refused action; *aktuelle receives the row to make current.
bool AuswahlZeileVerschieben(DataGrid& auswahl, int z, const QString& aktion, int* aktuelle);

// The slide show's step: all off, the next row (`nummer` runs 1..n-1, then 1 again) and the
// last row on. False with nothing changed for an empty selection.
bool DemoSchritt(DataGrid& auswahl, int& nummer);

// Writing the display settings of the selection into the service list file.
struct RückschreibErgebnis
{
    bool geladen = false;
    bool gespeichert = false;
    QString fehler;              // the load's or the save's failure
    QStringList nichtZugeordnet; // services of the selection that the file no longer holds
};
// The columns copied from a selection row into its service row.
const QStringList& RückschreibSpalten();
// Loads `datei` into `arbeit`, makes sure of the columns, finds each selection row's service
// by `id` where `Web-Service` and `URL` agree, else by those two, copies the display columns
// and saves. Nothing is saved after a failed load.
RückschreibErgebnis DarstellungZurückschreiben(DataGrid& arbeit, const DataGrid& auswahl, const QString& datei);

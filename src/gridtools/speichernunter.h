#pragma once
// Save-as of the main grid in seven kinds, in the order of the dialog's filter: GEOgraf
// GRAFBAT, delimited text with TAB or "$", Excel workbook, XML (the kind preselected), the
// grid's own file and a SQLite database with table `ACCESS`. The command asks for the
// file and the kind, asks the kind's questions and hands the writing on.
#include "gridtools/umgebung.h"

#include <QString>
#include <QStringList>
#include <functional>

// The GEOgraf exchange fills this hook: the modal options dialog (false when cancelled;
// `ausgabeArt` gets the preset 0 to 4, 3 and 4 being the stamp presets "für Geograf
// Stempel-A " and "für Geograf Stempel-B") and the writer of `basis` + ".out" (the chosen
// name without its extension) from the selected rows, or all rows when none is selected.
// The data file stays what it was: an export names no data file.
struct GeografAnbindung
{
    std::function<bool(int* ausgabeArt)> optionen;
    std::function<void(DataGrid& grid, const QString& basis)> ausgabe;
};
GeografAnbindung& GeografExport();

// The kinds of the save dialog (Qt filter form), 1-based in this order.
const QStringList& SpeichernArten();
enum class SpeichernArt : int { Geograf = 1, Tab = 2, Dollar = 3, Excel = 4, Xml = 5, Katavo = 6, Datenbank = 7 };

// The file a kind writes for a chosen name: the base name (the name without the extension
// of its last "." after the last "/") and the kind's extension.
QString SpeichernBasis(const QString& name);
QString SpeichernZiel(const QString& name, SpeichernArt art);

// The stamp presets of the GEOgraf kind: sorts the grid for the stamps (mode 1 for
// Stempel-A, 2 for Stempel-B) and makes the selection equal to the markers.
void StempelVorbereiten(DataGrid& grid, int ausgabeArt);

void ALBDatenSpeichernUnter_Click(const GridUmgebung& u);

#pragma once
// The texts of the clipboard panel, built from rows of the main grid. Each function reads
// the grid and answers the text; putting it on the clipboard is the caller's step. All
// texts use CR LF line ends.
#include <QString>

class DataGrid;

// The last text a clipboard command built; each command empties it first.
inline QString ZwischenablageText;

// Parcel records for the area-computation program KafPlot: one parcel line per selected
// row (or, when none is selected, of the current row alone), each followed by a land-use
// line "C N=..." unless `ohneNutzungsart`.
QString KafPlotText(const DataGrid& grid, bool ohneNutzungsart);
// One parcel line of a row, with its CR LF.
QString KafPlotZeile(const DataGrid& grid, int zeile);

// Address block of the last selected row: name, addition, street, place.
QString EigentümerAdresse(const DataGrid& grid);

// The owners of all selected rows for a boundary record; `mitGrundbuchblatt` adds the
// land-register sheet of each owner. `jeFlurstück` is the grid form with all owners of a
// parcel in one row (entries of `Name` and `Namenszusatz` separated by ";").
QString EigentümerListe(const DataGrid& grid, bool jeFlurstück, bool mitGrundbuchblatt);

// The address of the last selected row for a new address record in GeoBüro. A selected
// row without street or place ends the command: the answer is empty and `fehler` gets the
// message to show.
QString GeoBüroAdresse(const DataGrid& grid, QString* fehler);

// The messages of the GeoBüro address.
inline const QString GeoBüroOhneStraße =
    QStringLiteral("Der Straßenname fehlt! Adresse kann in GeoBüro nicht angelegt werden!   ");
inline const QString GeoBüroOhneOrt =
    QStringLiteral("Der Ortsname mit PLZ fehlt! Adresse kann in GeoBüro nicht angelegt werden!   ");

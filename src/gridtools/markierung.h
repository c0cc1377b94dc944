#pragma once
// Row marks of the main grid. Two kinds are kept apart: the grid's own row selection
// ("Markierung") and the tick of the check column `checkdruck` ("Marker"), which is row
// data. The commands of the marking menu set, copy, clear and save them; the saved list
// (the current data file's full path + ".lst") holds one parcel key per line.
#include "gridtools/umgebung.h"

#include <QString>

class DataGrid;

// The marker column is looked up by its key in every command: the commands remove it and
// add it again. Answers its number, 0 when the grid has none.
int MarkerSpalte(const DataGrid& grid);
// Adds the marker column with its definition (empty caption, 600 twips, a check box).
int MarkerSpalteHinzufügen(DataGrid& grid);
// Removes the marker column (which empties every marker at once) and adds it again at the
// display position `position` (0: where it stood), with its visibility.
void MarkerSpalteErneuern(DataGrid& grid, int position = 0);

void MarkierungAusMarkerErzeugen(const GridUmgebung& u);   // "Markierung aus Marker erzeugen"
void MarkerAusMarkierungErzeugen(const GridUmgebung& u);   // "Marker aus Markierung erzeugen"
void AlleZeilenMarkieren(const GridUmgebung& u);           // "alle Zeilen markieren"
void MarkierungenLöschen(const GridUmgebung& u);           // "Markierung/Marker löschen"
void FlurstückeMarkieren(const GridUmgebung& u);           // "1. Eigentümer markieren"
// "Markierung/Marker speichern": the keys of the marked or selected rows into `datei` +
// ".lst" (the current data file when `datei` is empty).
void MarkierungenSpeichern(const GridUmgebung& u, const QString& datei = QString());
// The text the save writes (without the final CR LF the file writer adds).
QString MarkierteKennzeichen(const DataGrid& grid);

#pragma once
// The column check of every grid that loads the web map service list: a list file of an
// older installation may lack columns the program now uses.
#include <QString>

class DataGrid;

// True when the grid had a column with exactly this key (letter case counts) before the
// call. With `hinzufügen` a missing column is appended (key and caption the key, 1000 twips,
// visible; kind "2" a check-box column, anything else a text column) and the answer is
// still false. A null grid answers false.
bool SpalteVorhanden(DataGrid* grid, const QString& schlüssel, bool hinzufügen, const QString& art = QString());

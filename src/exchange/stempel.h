#pragma once
// The stamp layout of the grid-row export: every row becomes one line of a table at fixed
// sheet positions: seven texts (parcel; hectares, ares, square metres; sheet; entry; owners),
// a point at the start of the line and an object "ALB" that refers to the seven texts.
// Stempel-A (preset 3) fills downwards, Stempel-B (preset 4) upwards.
#include <QString>
#include <QStringList>
#include <vector>

class DataGrid;

// The numbers of one run: texts and objects count from 1 through the file.
struct StempelZähler
{
    qint64 text = 0;
    qint64 objekt = 0;
};

// The columns the stamps read, resolved once per run (0: not in the grid).
struct StempelSpalten
{
    std::vector<std::pair<QString, int>> ausgabe;   // key and column of each output entry
    int flurstück = 0, grundbuchblatt = 0, name = 0, namenszusatz = 0, anteil = 0;
};
StempelSpalten StempelSpaltenAuflösen(const DataGrid& grid, const QStringList& einträge);

// The hectare, are and square-metre texts of an area value (rounded to whole m² first).
QStringList StempelFläche(const QString& wert);

// The 23 lines of the stamp line of row r at line number n; `zusammengefasst` receives the
// number of following rows taken into the line.
QStringList StempelZeile(const DataGrid& grid, const StempelSpalten& spalten, int r, qint64 n, StempelZähler& z,
                         int* zusammengefasst);

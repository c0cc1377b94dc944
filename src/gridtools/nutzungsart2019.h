#pragma once
// Land-use names after the 2019 catalogue: for every row of the grid, the land-use keys of
// `NA-Schlüssel` (";"-separated) are looked up in the catalogue text (ALKIS_Nutzungsart.dat)
// as "= key =", and `NA-2019` gets one entry per key found: name, " (", bracket text, ")=",
// and the key's area from `Nutzungsart` with two decimals; entries joined by "; ".
#include "gridtools/umgebung.h"

#include <QString>

class DataGrid;

// Name and bracket text of a key: the third and fourth "="-separated field after the first
// "= key =" of the catalogue, up to the end of that line. Empty when the key is missing.
struct NutzungsartName
{
    QString name, klammer;
};
NutzungsartName NutzungsartNachschlagen(const QString& katalog, const QString& schlüssel);

// The pass over all rows. Each distinct key is looked up once. A row's text is built anew:
// it replaces the cell when at least one key is found with a name, else the cell keeps its
// text. An empty catalogue, a grid without the columns, or a row without keys: no change.
// The wait frame shows the progress every 10th row.
void NaAnpassung2019(DataGrid& grid, const QString& katalog, const GridUmgebung& u = {});

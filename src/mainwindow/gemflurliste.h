#pragma once
// The Gemarkung/Flur choice list of the search panel: one entry "Gemarkung, Flur" per pair
// that occurs in the loaded data, from the grid rows or from the NAS table `Alkis`.
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class QComboBox;
struct sqlite3;

// The distinct pairs of the grid's rows in row order, after sorting the grid by
// "Gemarkungsschlüssel,Flur". `status` receives the progress texts (every 30th row).
QStringList GemFlurPaare(DataGrid& grid, const std::function<void(const QString&)>& status = {});
// Fills the box with them (emptied first). The grid's update lock stays on for the caller.
void BoxGemFlurFüllen(DataGrid& grid, QComboBox* box,
                      const std::function<void(const QString&)>& status = {});
// The same from table `Alkis` of the open NAS database, in table order. A missing or empty
// table leaves box and grid untouched; errors are passed over.
void BoxGemFlurNASFüllen(sqlite3* datenbank, DataGrid& grid, QComboBox* box,
                         const std::function<void(const QString&)>& status = {});

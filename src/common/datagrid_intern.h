#pragma once
// Inner parts of the data grid: its model and its filter row.
#include "common/datagrid.h"
#include "common/datagrid_speicher.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

struct DataGrid::Speicher
{
    DataGridSpeicher zeilen;
    // Ticks of the check columns, one byte per row, by slot (empty for text slots).
    std::vector<std::vector<uint8_t>> häkchen;
};

class DataGridModell : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataGridModell(DataGrid* grid);
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& wert, int rolle) override;
    // Publishes the grid's shape to the view.
    void Zurücksetzen(int zeilen, int spalten);

private:
    DataGrid* grid;
    int zeilen = 0;
    int spalten = 0;
};

class DataGridFilterZeile : public QWidget
{
    Q_OBJECT
public:
    explicit DataGridFilterZeile(DataGrid* grid);
    QSize sizeHint() const override;
    // One field for each of the grid's columns, made or removed here alone: when the columns
    // are published or a caller asks for a field. A layout pass may come while the window
    // that holds the grid is being destroyed (its close hides the headers, and a header's
    // hide asks for a layout): a widget made then is made in a window half gone.
    void FelderAbgleichen();
    // Places the fields over their columns' heads, as the header shows them now; it makes
    // and removes no widget.
    void Anordnen();

    DataGrid* grid;
    QLabel* beschriftung;
    std::vector<QLineEdit*> felder;
};

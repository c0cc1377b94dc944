#pragma once
// The column sets of the main grid `GridKatavo`, its mark column, the hidden hand-over grid
// and the field pick lists of the search panel.
#include "common/datagrid.h"

#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;

struct SpaltenDefinition
{
    QString schlüssel;
    QString titel;
    int breite;      // twips
    bool sichtbar;   // after GridSpaltenAnlegen (positions 31-39 for XML data aside)
};

// The 66 columns of `Datenzeile` in definition order (positions 1 to 34 for WLDGE data,
// 1 to 66 for ALB XML extracts).
const std::vector<SpaltenDefinition>& KatavoSpalten();
inline constexpr int WLDGESpaltenAnzahl = 34;

// The file kinds of the open dialog's filter index.
inline constexpr int DateiTypWLDGE = 1;
inline constexpr int DateiTypGrid = 2;
inline constexpr int DateiTypXML = 3;

// Adds the mark column `checkdruck` with the settings every column set of the grid uses.
int MarkSpalteHinzufügen(DataGrid& grid);

// Empties the grid and gives it the column set of the chosen file kind (66 columns for an
// ALB XML extract, 34 otherwise). Refills the two field lists when given. Leaves the grid's
// update lock switched on, for the caller to lift after its rows are in.
void GridSpaltenAnlegen(DataGrid& grid, int dateiTyp, QComboBox* suchenInFeld = nullptr,
                        QComboBox* sortierenNachFeld = nullptr);

// The hidden hand-over grid to the map: text columns "A" to "E".
void DummyGridAnlegen(DataGrid& grid);

// The fixed list of 77 field names, in the order they are added.
const QStringList& FeldNamen();

// The order of the program's sorted lists: case ignored, umlauts with their base letters
// ("Fläche" before "Flur", "Flur" before "Flurstück"). Answers <0, 0 or >0.
int ListenVergleich(const QString& a, const QString& b);
// Inserts an entry into a combo box kept in that order; answers its index.
int SortiertEinfügen(QComboBox* box, const QString& text);

// Fills the three pick lists from the fixed field list and chooses "Flurstück" and "Flur".
void FeldListeFüllen(QComboBox* suchenInFeld, QComboBox* sortierenNachFeld,
                     QComboBox* spaltenKatavo);

// Gives a grid the fixed display settings of the main grid: caption bar, filter row with
// "Suche:", row colours.
void GridKatavoEinrichten(DataGrid& grid);

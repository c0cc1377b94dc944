#pragma once
// The layer panel of the catalogue window without its widgets: the layers of one service
// row with a mark per layer, the mark buttons and the texts written back into the row.
#include "common/dienste/dienstliste.h"

#include <QString>
#include <QStringList>
#include <vector>

class DataGrid;

struct LayerPanel
{
    int zeile = 0;                   // the grid row shown (0: none)
    QString dienst;                  // the row's service name
    QStringList titel;               // one entry per layer of `Layer`
    std::vector<bool> markiert;      // the marks, by entry

    // Fills the panel from a row. Every entry is listed: one without "~" by its whole text,
    // so that list positions and flags stay aligned. Exactly "true" marks an entry,
    // anything else but a missing flag leaves it unmarked; a missing flag counts as chosen.
    void Füllen(const DataGrid& grid, int zeile);
    // 0 "alle", 1 "keine", 2 "umkehren".
    void Auswahl(int index);
    // The flags as written back ("true"/"false" joined by ",").
    QString LayerAuswahlText() const;
};

// The style list of a row: the last blank-separated word of the service name once per
// "true" flag, joined by ","; empty when `vStyle` is not ticked.
QString StyleText(const QString& dienstName, const QString& layerAuswahl, bool vStyle);

// Writes the panel's choice back into its row (`LayerAuswahl`, `Style`). False, changing
// nothing, when the panel shows no row.
bool LayerAuswahlÜbernehmen(DataGrid& grid, const LayerPanel& panel);

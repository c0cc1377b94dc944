#pragma once
// The commands that the tools toolbar carries out itself: "Stempel+", the owner stamp
// preparation, the land-use computation launch, the map start and the parcel
// visualisation switch.
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class KartenFensterSchnittstelle;
class NASFensterSchnittstelle;

// "Stempel+": asks, then gives Flur, Fläche, Grundbuchblatt and BVNR the display format
// "0" and rewrites every parcel number without leading zeros (BruchNormalisieren with
// every denominator but 0: 00012/0003 -> 12/3, 00012/0000 -> 12). `status` receives the progress texts (panel 4).
// Answers false when the grid is empty or the user declined.
bool btnStempelPlus_Click(DataGrid& grid, const std::function<void(const QString&)>& status);

// Step 1 of the owner stamp preparation: ID_GG numeric and centred (nothing when the grid
// lacks the column). Answers false for an empty grid (nothing is done then).
bool EigentümerGGStempelVorbereiten(DataGrid& grid);

// The parcel keys of the selected rows, in selection order.
QStringList AusgewählteKennzeichen(const DataGrid& grid);

// The land-use computation for the selected rows. `ansichtNA` applies "Kataster mit NA"
// and the column formatting after the transfer. Answers false when it did not run.
bool btnNABerechnung_Click(DataGrid& grid, NASFensterSchnittstelle& nas, const std::function<void()>& ansichtNA);

// The record handed to the map for one row: ring, parcel, "E N", interior rings, key,
// joined by TAB.
QString KartenÜbergabeZeile(const DataGrid& grid, int zeile);

struct KartenstartUmgebung
{
    DataGrid* grid = nullptr;
    DataGrid* dummy = nullptr;                 // sevGridDummy
    KartenFensterSchnittstelle* karte = nullptr;
    std::function<void(bool gedrückt, bool aktiv)> mapVisSetzen;   // this toolbar's btnMapVis
    std::function<bool()> mapVisGedrückt;
};

// "btnInternetMap": opens the map, centred on the first selected parcel.
void btnInternetMap_Click(KartenstartUmgebung& u);
// "btnMapVis" after the toolbar toggled it: clears the selection and the hand-over grid
// and redraws the map.
void btnMapVis_Click(KartenstartUmgebung& u);

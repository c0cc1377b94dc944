#pragma once
// The hand-over of the main grid's selection to the map: one row per parcel in the hidden
// hand-over grid, the EPSG code of grid row 1, and a new map build. While a hand-over runs
// (it lets window events run), a further call is not started inside it: the running one
// hands the selection over once more when it ends.
#include <QString>
#include <functional>

class DataGrid;
class FormMap;

struct ÜbergabeUmgebung
{
    DataGrid* grid = nullptr;    // GridKatavo
    DataGrid* dummy = nullptr;   // sevGridDummy
    FormMap* karte = nullptr;    // nullptr while the map window does not exist
    std::function<void(bool gedrückt, bool aktiv)> mapVisSetzen;  // the main toolbar's btnMapVis
    std::function<bool()> mapVisGedrückt;
    std::function<void(const QString&)> status;   // status-bar panel 4
    std::function<void(bool zeigen)> warten;      // the main window's wait frame
};

// Steps 2 to 5 of the selection hand-over: empties the hand-over grid and the map picture,
// adds one row per selected parcel (by key, in selection order) and builds the map.
void AuswahlÜbergeben(ÜbergabeUmgebung& u);
// The same for all rows of the main grid in grid order (one row per change of key).
void AllesÜbergeben(ÜbergabeUmgebung& u);

// The grid's mouse-release notification: keeps btnMapVis on both toolbars in step with the
// selection and hands the selection over on the left button while btnMapVis is pressed
// and the map window exists.
void GridKatavo_MouseUp(ÜbergabeUmgebung& u, int knopf);
// The grid's key-release notification.
void GridKatavo_KeyUp(ÜbergabeUmgebung& u);

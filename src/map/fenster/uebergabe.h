#pragma once
// The hand-over of the main grid's parcels to the map: one row per parcel in the hidden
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
    // The map window's wait frame (its BitteWarten unless set; a test watches the texts).
    std::function<void(bool zeigen, const QString& text)> kartenWarten;
};

// Steps 2 to 5 of the selection hand-over of the two grid notifications: empties the
// hand-over grid and the map picture, adds one row per selected parcel (by key, wherever
// its rows lie, in selection order) and builds the map.
void AuswahlÜbergeben(ÜbergabeUmgebung& u);

// The two public hand-overs of the map's parcel buttons. Both prepare the NAS working
// database first (a NAS database file opened from the main window is copied into the
// working directory) and then read the rings from its table ALKIS when it is usable
// ("database mode"), else from the grid rows. Rows of one parcel give one hand-over row
// where they lie next to each other; the rows end sorted by "D,B".
void GridKatavo_VisualisiereMarkierundFürTessaro(ÜbergabeUmgebung& u);
void GridKatavo_MarkiereAllesFürTessaro(ÜbergabeUmgebung& u);

// Makes the NAS working database ready for a public hand-over and answers whether it can
// be read in database mode: the marked variant needs the key field (and makes its index),
// the all variant the field Flurstueck_id. On true ALKISDatenbank is open.
bool ÜbergabeDatenbankVorbereiten(bool alle);

// The progress text of the public hand-overs: "50% Erstelle Datenbank 1000/2000 für Visualisierung ...".
QString ÜbergabeFortschritt(int c, int t);

// The grid's mouse-release notification: keeps btnMapVis on both toolbars in step with the
// selection and hands the selection over on the left button while btnMapVis is pressed
// and the map window exists.
void GridKatavo_MouseUp(ÜbergabeUmgebung& u, int knopf);
// The grid's key-release notification: hands the selection over as the mouse release does,
// but only when it differs from the one last handed over (ÜbergabeAuswahlNeu): a key that
// only moves the focus, or adds an owner row of a parcel already there, builds nothing.
void GridKatavo_KeyUp(ÜbergabeUmgebung& u);

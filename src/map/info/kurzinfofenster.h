#pragma once
// The floating parcel list the short information writes into, and the two ways the map
// window shows a parcel's short information: the click with the label tool and the hover.
#include <QWidget>
#include <functional>
#include "map/info/kurzinfo.h"
#include "map/info/miniladen.h"

class DataGrid;
class Datenbank;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class Zeichenbild;


// The parcel list file of the current data file and day: ImportDatei "#" date "#FKZ.lst".
QString FlurstückslistenDatei();

struct KurzinfoUmgebung
{
    FormXMLMiniLaden* fenster = nullptr;
    Datenbank* datenbank = nullptr;     // ALKISDatenbank
    DataGrid* grid = nullptr;           // GridKatavo (may be missing)
    Zeichenbild* bild = nullptr;        // PictureMap
    QLabel* eigentümer = nullptr;       // labelEigentTemp
    QListWidget* listXMLFKZ = nullptr;
    std::function<void()> neuZeichnen;  // the picture's repaint
};

// The click with the label tool at the ground point (whole metres) of the two text boxes.
void AlbKurzinfoZeigen(KurzinfoUmgebung& u, const QString& txtY, const QString& txtX);

// The hover: the parcel nearest the pointer in the search square of the database; nothing
// changes when it is the parcel shown last (KurzinfoLetztesFKZ) or none is there. Answers
// whether a parcel was shown (the caller then sets the lock and its timer).
bool KurzinfoBeimBewegen(KurzinfoUmgebung& u, const QString& txtY, const QString& txtX);

inline QString KurzinfoLetztesFKZ;
inline bool KurzinfoGesperrt = false;

// The search shared by click and hover (its R*Tree lives with the open database).
Bezugspunktsuche& KurzinfoSuche();

#pragma once
// The entries of the ALB readers for the open command: a WLDGE file (quick read) and one
// or several ALB XML extracts, each into the main grid. The window around them (status
// panels, options dialog, column formatting) is reached through `AlbUmgebung`, so the
// readers run headless in tests and unattended runs.
#include "mainwindow/suche.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class DataGrid;

struct AlbUmgebung
{
    // Status panel (2 to 6) and its text.
    std::function<void(int, const QString&)> status;
    // The load options dialog; answers false when it was cancelled. Unset: the shared
    // options stand as they are.
    std::function<bool()> optionen;
    // The main window's formatting of the loaded columns and the column view by name.
    std::function<void(DataGrid&)> formatieren;
    std::function<void(DataGrid&, const QString&)> ansichtSetzen;
    // Fills the Gemarkung/Flur list after a quick WLDGE read ("Flurstückssuche vereinfachen").
    std::function<void(DataGrid&)> gemFlurFüllen;
    // The kind of the data now in the grid (for the search widths).
    std::function<void(Datenart)> datenart;
    // The complete read: the land-use and classification names of the file (Code,
    // Nutzung) for the hidden land-use list, the Gemarkung/Flur entries of the choice
    // list, and the refill of the field lists.
    std::function<void(const std::vector<std::pair<QString, QString>>&)> nutzungsNamen;
    std::function<void(const QStringList&)> gemFlurEinträge;
    std::function<void()> feldListe;
    // The complete read stops once its database is complete and checked (every line read,
    // the key records applied, the Gemarkung/Flur list made): the grid is left as it is and
    // the database removed. Answers true as a full read would. For checking many small
    // files fast (the fuzz check of the reader); the program never sets it.
    bool nurDatenbank = false;
};

// Reads a WLDGE file into the grid. The file is read as it stands and never written.
// Answers true when the grid was loaded; every refusal is a message, the grid unchanged.
bool WLDGESchnellEinlesen(const QString& datei, DataGrid& grid, const AlbUmgebung& u = {});

// Reads ALB XML extracts into the grid (66 columns), one row per owner, first owners
// marked, view "Kataster". Answers true when the files were read.
bool XMLDatenLaden(const QStringList& dateien, DataGrid& grid, const AlbUmgebung& u = {});

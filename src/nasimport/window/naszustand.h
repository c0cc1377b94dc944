#pragma once
// Shared state of the NAS window: the switches of the options dialog and the batch run that
// the job driver reads, the export options and the hooks of the exports that plug in later.
// Everything runs on the one user-interface thread.
#include "database/dao.h"
#include "geometry/ringe.h"   // PfeilhöheKreisZuLinie

#include <QString>
#include <functional>

class DataGrid;
class QComboBox;
class QDialog;

// The NAS file passed the content check.
inline bool NASDateiGültig = false;
// The options dialog was left without starting the import.
inline bool NASImportAbbruch = false;
// After the import, compile table Alkis and transfer it into the main grid.
inline bool NASDirektNachKatavo = false;
// The open NAS database holds only part of its delivery (the import was stopped): what the
// main window shows about its table after a transfer. Empty: the delivery is complete, or
// nothing is known of it (a saved database).
inline QString NASDatenUnvollständig;
// DXF export options (0 or 1).
inline int DXFmitSachdaten = 0;
inline int DXFmitPunktnummer = 0;
// Closing text of the last successful GRAFBAT or DXF export; empty until the first one.
inline QString ALKISExportMeldung;
// The records (points, lines, texts, hatches, objects) that the last complete GRAFBAT export
// wrote after its header; -1 while none has completed.
inline qint64 NASExportSätze = -1;
// How the window's modal dialogs run: unset, exec(). Tests and unattended runs install a
// runner that never blocks.
inline std::function<int(QDialog&)> NASDialogAusführer;

// The options dialog's "Flurstückssuche im Katavo vereinfachen" (kept between showings).
inline int NASSuchbegriffGemarkung = 1;

// What the NAS window needs of the main window (which links this library, so it hands its
// controls and operations in when it creates the window).
struct NASHauptfensterZugang
{
    DataGrid* grid = nullptr;                          // GridKatavo
    QComboBox* suchbegriffGemarkung = nullptr;         // KatavoSuchbegriffGemarkung
    std::function<void()> spaltenansichtSetzen;        // ComboSpaltenansicht to the default view
    std::function<void()> colFormatierung;             // ALBDatenColFormatierung
    std::function<void()> comboColVis;                 // ComboColVis
    std::function<void()> naAnpassung;                 // land-use texts after a transfer (optional)
    std::function<void()> suchstellenNAS;              // the search pads its terms to the widths of NAS rows
    std::function<void()> statusNeu;                   // a transfer begins: the panels of the last load go
    std::function<void(const QString&)> tabelleUnvollständig;   // the rows transferred are part of a delivery only
    std::function<void(bool)> warteRahmen;             // the main window's wait frame
    std::function<void()> aktivieren;                  // enable, show and bring to the front
    std::function<bool()> beenden;                     // Beenden_Click
    std::function<void(int)> exitCode;                 // the exit code of the process
    std::function<int()> filterIndex;                  // the open dialog's filter index
};

// The GRAFBAT writer and the DXF converter plug in here; until then their save-as targets
// and the batch exports say that they are not available yet.
struct NasExportDienste
{
    // Writes the GRAFBAT file `datei` from the database; true when written (the writer sets
    // ALKISExportMeldung). `fürDxf`: the variant meant for the DXF conversion.
    std::function<bool(const QString& datei, Datenbank& db, bool fürDxf)> grafbat;
    // Converts a GRAFBAT file into a DXF drawing.
    std::function<bool(const QString& grafbatDatei, const QString& dxfDatei)> dxf;
};
inline NasExportDienste& NasExporte()
{
    static NasExportDienste d;
    return d;
}

#pragma once
// Shared state of the running program: the run switches of the command line, the working
// directory, the settings file and the map state that several windows read and write.
// Everything runs on one thread.
#include <QString>

// Folder of the executable ("/" separated, no closing "/"); set by the start-up.
inline QString ProgrammOrdner;
// The settings file relative to the program folder.
inline const QString KatavoDat = QStringLiteral("/config/Katavo.dat");
// The working directory, always ending in "/".
inline QString tempArbeitsverzeichnis;

// Run switches of the command line.
inline QString Befehlszeile;
inline QString StartDatei;
inline bool StartDateiLaden = false;
inline bool NurMapModus = false;
inline bool BatchStill = false;
inline bool NASDirektExport = false;
inline bool NASDirektExportDXF = false;
inline bool BatchGGTextSchraffur = false;

// Start folder of the file dialogs.
inline QString DialogOrdner;

// Map state and coordinate system of the current data.
inline QString EPSG;
inline QString EPSGNeu;
inline double MapMitteRechtswert = 0;
inline double MapMitteHochwert = 0;
inline double MapMeterJePunkt = 0;
inline bool MapGeöffnet = false;
inline QString WebServiceOrdner;
inline QString WebServiceBenutzerDatei;

// Map start hand-over, read by the map window at its start.
inline QString MapFensterTitel;
inline QString MapTitel;
inline bool MapStartAusDaten = false;
inline QString MapStartSucheFKZ;

// The current import file (a NAS file's protocol lies beside it) and the NAS window's
// switches for the compilation: true skips the interactive steps / the questions.
inline QString ImportDatei;
inline bool ALKISZusammenstellungAuto = false;
inline bool ALKISOhneNachfrage = false;
inline bool ALKISZusammenstellungLäuft = false;
// While set, loading the NAS window only names its temporary files (the window sets it
// before it unloads itself; the main window clears it before it opens the window for data).
inline bool FormALKISNurInitialisieren = false;

// Temporary files of the NAS window and the tile window (names in the working directory).
inline QString KachelDatenbankDatei;
inline QString ALKISCsvDatei;

// The settings file's full path.
inline QString KatavoDatPfad() { return ProgrammOrdner + KatavoDat; }

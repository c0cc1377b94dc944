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

// The settings file's full path.
inline QString KatavoDatPfad() { return ProgrammOrdner + KatavoDat; }

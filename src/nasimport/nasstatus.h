#pragma once
// Shared state of a NAS import that the NAS window, the compilation and the exports read.
// Set by the NAS reader; everything runs on the one user-interface thread.
#include <QString>

#include "geometry/epsg.h"   // EPSGAuswahl, the chooser's choice, lives with the chooser

// The element that wraps each object of the file being read ("wfs:member",
// "gml:featureMember") and its prefix ("wfs", "gml"). Kept from one import to the next
// when a file names none of the node file's alternatives.
inline QString XMLObjektElement;
inline QString GMLPräfix;
// The file writes its surfaces through gml:polygonPatches.
inline bool NASMitPolygonPatches = false;
// The user chose to read a file that the old database engine could not hold; the
// compilation then drops four geometry fields of the parcels.
inline bool NASImportSonderfall = false;
// The reference system: the name of the user's choice in the EPSG chooser (EPSGAuswahl,
// code "_" zone), the declared system's name of the parcels, the height system, the zone.
inline QString EPSGAuswahlBezeichnung;
inline bool InKoordinatenreferenzsystemangaben = false;
inline QString KoordinatenreferenzsystemLage;
inline QString KoordinatenreferenzsystemHöhe;
inline QString EPSGZone;
inline QString Antragsnummer;
// The working database's file name (in the working directory) and the node file relative
// to the program folder.
inline QString ALKISDatenbankDatei;
inline const QString KnotenDatei = QStringLiteral("/config/ALKIS_Knoten.dat");

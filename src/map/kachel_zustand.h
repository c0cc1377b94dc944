#pragma once
// The shared state of a tile job: what the tile window, its computation, the selection
// editing, the download run and the restore file hand to each other. Everything runs on
// the one user-interface thread; the values live for the whole program run.
#include <QString>

#include "database/dao.h"

// The saved geometry of a tile job, in the order of the restore file.
struct KachelSicherungDaten
{
    double AnfrageBreite = 0;
    double AnfrageHöhe = 0;
    double BildBreiteMeter = 0;
    double BildHöheMeter = 0;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double KachelGröße = 0;
    double Maßstabszahl = 0;
    double MapMaßstab = 0;
    QString Referenzkoordinaten;
    bool operator==(const KachelSicherungDaten&) const = default;
};

// Target folder of the tile files, always ending in "/"; the working directory when none
// was chosen.
inline QString KachelZielOrdner;
inline QString KachelDienstURL;
inline QString KachelLayerListe;
inline double KachelPixel = 0;
inline double KachelBreiteMeter = 0;
inline double KachelHöheMeter = 0;
inline double KachelMeterJePixel = 0;
inline int KachelAnzahl = 0;
inline QString KachelBildFormat = QStringLiteral("jpeg");
inline QString KachelBildEndung = QStringLiteral(".jpg");
inline QString KachelWeltEndung = QStringLiteral(".jgw");
inline bool KachelAbbruch = false;
inline bool KachelListeBereit = false;
inline bool KachelEreignisseSperren = false;
inline bool MapKachelnBearbeiten = false;
inline Datenbank KachelDatenbank;
inline bool KachelSicherungAktiv = false;
inline KachelSicherungDaten KachelSicherung;

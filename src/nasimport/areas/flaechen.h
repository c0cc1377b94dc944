#pragma once
// The area computation of the compilation: every chosen parcel of `AX_Flurstueck` is cut
// with the land-use, soil-estimation and land-order-law areas of the working database, the
// pieces' areas and attributes are written into the parcel's result fields, and the parts
// are then checked against (and, when chosen, scaled to) the official parcel area.
//
// Everything runs headless on `ALKISDatenbank` with the options of
// `ZusammenstellungFenster()` (the check boxes as 0/1 values, the parcel list
// `LstAuswFkzKatavo`, the protocol buffer `LstProtokoll`); questions go through the message
// service, and the cancel request replaces the Escape key.
#include <QString>
#include <QStringList>
#include <functional>
#include "geometry/koord.h"

// Asks for which parcels the next compilation run intersects and sets ALKISNaBerechnen
// (True: every parcel; False: only the keys of LstAuswFkzKatavo). Nothing happens while
// chkMitNaBerechnung is unticked. `gridZeilen` is the row count the NAS window's table view
// reports; below 0 the rows of AX_Flurstueck are counted.
void AuswahlNaBerechnung(long long gridZeilen = -1);

// The whole stage: the intersection run, then the area check and adjustment, then the
// protocol list written out. The compilation calls it in its stage 2 (the hook
// `flächenberechnung`) with the minimum piece area and the land-use catalogue's text.
void Flächenverschneidung(double minFläche, const QString& nutzungsartText);

// Only the area check and adjustment over all parcel records (run by the above).
void FlächenPrüfung();

// The compilation's hook set to Flächenverschneidung unless a caller set its own.
void FlächenberechnungAnmelden();

// How candidate areas are found: through a spatial index over the areas read once per run
// (the default), or by the plain walk through every area of a class for every parcel. Both
// give the same results, check fields and lines; the walk serves as the reference.
enum class NaSuche { Index, Durchlauf };
inline NaSuche NaSuchweise = NaSuche::Index;

// The folder of this program instance's intersection drawings in the working folder,
// "na-zeichnungen-<ProzessKennung>"; the run empties it (and nothing else) at its start, the
// exit removes it whole, and a later start removes those of instances that ended.
QString NaZeichnungsOrdner();

// The class lists of the run.
inline const QString NaKlassenVoll = QStringLiteral(
    "AX_Bodenschaetzung;AX_Landwirtschaft;AX_Wohnbauflaeche;AX_FlaecheGemischterNutzung;AX_Wald;"
    "AX_SportFreizeitUndErholungsflaeche;AX_Gehoelz;AX_Platz;AX_Bahnverkehr;AX_Bergbaubetrieb;"
    "AX_FlaecheBesondererFunktionalerPraegung;AX_Flugverkehr;AX_Friedhof;AX_Hafenbecken;AX_Halde;AX_Heide;"
    "AX_IndustrieUndGewerbeflaeche;AX_Meer;AX_Moor;AX_Schiffsverkehr;AX_Sumpf;AX_TagebauGrubeSteinbruch;"
    "AX_UnkultivierteFlaeche;AX_UnlandVegetationsloseFlaeche;AX_StehendesGewaesser;AX_Fliessgewaesser;AX_Weg;"
    "AX_Strassenverkehr;AX_BauRaumOderBodenordnungsrecht");
inline const QString NaKlassenQuick = QStringLiteral(
    "AX_Bodenschaetzung;AX_Landwirtschaft;AX_FlaecheGemischterNutzung;AX_Wald;AX_Gehoelz;"
    "AX_UnkultivierteFlaeche;AX_UnlandVegetationsloseFlaeche");
// The list the switches of the window choose.
QString NaKlassenliste();

// The intersection of two ring sets (outer rings, then inner rings when the first inner ring
// has two points or more) as the run computes a piece: coordinates on the 1 mm grid,
// non-zero fill for both, the parcel as subject. The rings of the result, each closed by a
// copy of its first point; none when nothing is common. Throws KoordFehler when the
// library fails.
KoordRinge NaSchnitt(const KoordRinge& flstAussen, const KoordRinge& flstInnen, const KoordRinge& aussen,
                     const KoordRinge& innen);

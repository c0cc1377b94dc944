#pragma once
// The complete WLDGE import: a file of delivery format "32" into a temporary SQLite
// database in the working directory, the key tables of the file resolved to names there
// (from memory as each row is stored when they come after all holdings and parcels, by
// statements otherwise), and the join of parcels and owners straight into the main grid.
#include "albimport/alb_einlesen.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class Datenbank;
class DataGrid;

// Test switch: keeps the temporary database after the import instead of removing it.
inline bool WLDGETempDatenbankBehalten = false;
// Test switch: false applies the key records by statements also to a file whose key
// tables come last (as a file in another order always has them applied).
inline bool WLDGESchlüsselImSpeicher = true;
// The least time in ms between two progress texts of the complete import (tests set 0 to
// see every progress point).
inline int WLDGEFortschrittAbstand = 50;
// The path of the temporary database of the last complete import.
inline QString WLDGETempDatenbankPfad;
// Reads the file completely into the grid (the caller has shown the load options).
// Answers true when the grid was loaded. A request record of another delivery format
// ends it early with a message; every failure is one message with the line it was
// reading. The temporary database is removed on every way out.
bool WLDGEEinlesen(const QString& datei, DataGrid& grid, const AlbUmgebung& u = {});

// The four tables of the temporary database with their fields and the staging table's
// indexes, in a new empty database; the indexes of tblBestand and tblFlurstück follow
// after the reading (WLDGEIndexeAnlegen).
void WLDGETabellenAnlegen(Datenbank& db);
void WLDGEIndexeAnlegen(Datenbank& db);

// The fields of tblBestand (and tblAdresse) and of tblFlurstück, in table order.
const QStringList& WLDGEBestandFelder();
const QStringList& WLDGEFlurstückFelder();
// The columns of the joined rows: all fields of tblFlurstück, then those of tblBestand,
// the six names of both tables from tblBestand with "_aus_Bestandsdaten" appended.
const QStringList& WLDGEVerbundSpalten();

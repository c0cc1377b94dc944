#pragma once
// The temporary tile table `Tabelle` of a tile job: one record per tile of the list (id =
// row number, the four corner texts, the tick), in a database of the working directory.
// Creating it leaves every other open database open (the NAS working database among them).
#include <QString>
#include <vector>

#include "database/dao.h"

struct KachelSatz
{
    int id = 0;
    QString YLu, XLu, YRo, XRo;
    bool check = true;
};

// Closes `db`, deletes an old file at `pfad` and creates the database with its table and
// the index "id". Throws DBFehler.
void KachelTabelleAnlegen(Datenbank& db, const QString& pfad);
// Appends one record (`check` True).
void KachelSatzAnfügen(Datenbank& db, const KachelSatz& s);
// Sets the tick of record `id`.
void KachelCheckSetzen(Datenbank& db, int id, bool an);
// All records in table order.
std::vector<KachelSatz> KachelSätze(Datenbank& db);
// The id of the first record (in table order) whose tile holds the point strictly inside
// its edges, compared as numbers; 0 when none.
int KachelAmPunkt(Datenbank& db, double x, double y);

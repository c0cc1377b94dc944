#pragma once
// The object records of the NAS export for parcels, buildings, towers and building-law
// areas: a comment line, the OO record and its references to the record's lines and, for
// a parcel, to its number text. A parcel without a label of its own gets its object and a
// number text at the centre of its outer boundary.
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class Datenbank;
class Datensatz;

struct GGObjektZustand
{
    QString ggText;      // ALKIS_GG.dat
    QString textCode;    // the table's text code
    int zone = 0;
    QString datum;       // the date written into the objects
    qint64 objektNr = 1;
    qint64 textNr = 1;
    // The label lookups' statements, prepared once per run.
    std::shared_ptr<std::map<QString, Anweisung>> anweisungen;
};

// The parcel number of a text written by the export itself: numerator, "_" and the
// denominator ("0a0b" keeps its letters, "0000" gives the numerator alone).
QString GGFlurstueckstextUnterstrich(const QString& kennzeichen);

// True when the table is one of the kinds written here.
bool GGObjektTabelle(const QString& tabelle);

// Writes the object of one record. `nas` holds the label tables, `aus` the log of written
// texts (GgOutDaten). Throws DBFehler for a missing field; `schritt` names the step.
void GGObjektSchreiben(const QString& tabelle, const Datensatz& rs, const QStringList& linien, Datenbank& nas,
                       Datenbank& aus, GGObjektZustand& z, const std::function<void(const QString&)>& zeile,
                       QString* schritt = nullptr);

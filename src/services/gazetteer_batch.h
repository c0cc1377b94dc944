#pragma once
// Batch coordinates for parcel lists (.fkz): one gazetteer request per list line, one row
// per line in "<list>.csv" beside the list with Kreis, Gemeinde, Gemarkung, Flur, parcel
// number, centre point and bounding coordinates.
#include "services/ortssuche_zustand.h"
#include <QByteArray>
#include <QStringList>

// One list line after cleaning and splitting.
struct FkzZeile
{
    QString bereinigt;   // blank runs collapsed, ends trimmed
    QString gb, fkz;     // order number and parcel key
    bool gültig = false; // false: no ";", TAB or blank
};
FkzZeile FkzZeileZerlegen(const QString& zeile);

// The lines of a list: CR LF or LF ends a line, a non-empty last line without line end
// counts, an empty line stays (it is malformed).
QStringList FkzListeZeilen(const QByteArray& inhalt);

// The CSV's header line.
inline const QString FkzCsvKopf = QStringLiteral("GB;FKZ;Kreis;Gemeinde;Gemarkung;Flur;Flurstück;Schwerpunkt;BBox");

// One row of the CSV: the fields joined by ";", each field that holds a ";", a double quote or a
// line end in double quotes with its own quotes doubled (as CSV quotes), so that the words of
// a service's answer stay one field of one row.
QString FkzCsvZeile(const QStringList& felder);

// Working file of the batch, "tmp_dao_GazKoo_<process id>.xml" (its database lies beside it).
QString GazetteerBatchDatei();

// The main window's wait frame during the run; unset hooks do nothing.
struct FkzUmgebung
{
    std::function<void(bool)> warten;          // show / hide the frame
    std::function<void(const QString&)> text;  // its label
};

// The run (easyToUseGazetteerKoordAusFKZ). Works on the search window's state.
void easyToUseGazetteerKoordAusFKZ(const QString& datei, OrtssucheZustand& z, const FkzUmgebung& u = {});

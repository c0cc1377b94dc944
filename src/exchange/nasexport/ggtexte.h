#pragma once
// The text records of the NAS export: one comment line, one TE record and one TX line per
// point of an `AP_PTO` label that shows a parcel number or a text of its own.
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class Datenbank;
class Datensatz;
class Wert;

// The rotation of a label in gon as the export writes it. `einheit` is the unit the
// delivery states beside `drehwinkel` (field "drehwinkel/@uom"): "urn:adv:uom:rad" (older deliveries, also when no
// unit is given), "urn:adv:uom:grad" (degrees) or "urn:adv:uom:gon". The value is first
// taken to radians; then a = rad × 400 / (2 × 3.14159265), and the result is 100 − a,
// except where a + 100 rounds to 0 (then a + 100). Not reduced to 0..400.
double GGDrehwinkelGon(const Wert& drehwinkel, const QString& einheit);

// The alignment code of a label, kept from label to label: 3·v + h with h linksbündig 0,
// zentrisch 1, rechtsbündig 2 and v Basis 0, Mitte 1, oben 2. A pair with an unknown value
// keeps the code of the label before; before any known pair it is zentrisch/Basis (1).
class GGAusrichtung
{
public:
    int Setzen(const QString& horizontal, const QString& vertikal);
    int Code() const { return code_ < 0 ? 1 : code_; }

private:
    int code_ = -1;
};

// The TE record: number, kind code, both points with the zone in front of the eastings,
// the rotation in the general number form and the alignment code.
QString GGTextsatz(qint64 nummer, const QString& code, int zone, const QString& y1, const QString& x1,
                   const QString& y2, const QString& x2, double gon, int ausrichtung);

// The code of a label's kind (`art`); "0000.0046" for every other kind.
QString GGTextartCode(const QString& art);

// One row of the export's working table for a written text.
struct GGTextZeile
{
    QString id;         // the line presentation object of a parcel number ("-1": none)
    QString idBezug;    // "AP_LPO" for a parcel number
    qint64 te = 0;
    QString flst;       // the parcel key
    QString code;
    QString zeile;      // the TX text
};

// Writes the texts of one label record. The link tables and "AP_LPO" are read from `nas`.
// Throws DBFehler (3265) for a missing field and for a point with fewer than two values.
class GGTextSchritt
{
public:
    GGTextSchritt(Datenbank& nas, int zone, QString tabellenCode);
    void Datensatz(const ::Datensatz& rs, const std::function<void(const QString&)>& zeile, qint64* textNr,
                   const std::function<void(const GGTextZeile&)>& merken);

private:
    Datenbank& nas_;
    int zone_;
    QString tabellenCode_;
    GGAusrichtung ausrichtung_;
    std::map<QString, Anweisung> anweisungen_;   // the link lookups, prepared once
};

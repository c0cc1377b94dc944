#pragma once
// The text records of the NAS export: one comment line, one TE record and one TX line per
// point of an `AP_PTO` label that shows a parcel number or a text of its own.
//
// `GGTextVorbereiten` reads the label and the line of its parcel (the reading stage);
// `GGTextSchreiben` numbers and writes.
#include "exchange/nasexport/ggbytes.h"
#include "ggsatz.h"

#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

class Datenbank;
class Datensatz;
class GGTextNummern;
class GGVerweise;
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
    // The same with the values' numbers (-1 for an unknown value).
    int Setzen(int horizontal, int vertikal);
    int Code() const { return code_ < 0 ? 1 : code_; }
    // The numbers of an alignment's values, -1 for an unknown one.
    static int Horizontal(std::string_view utf8);
    static int Vertikal(std::string_view utf8);

private:
    int code_ = -1;
};

// The TE record: number, kind code, both points with the zone in front of the eastings,
// the rotation in the general number form and the alignment code.
QString GGTextsatz(qint64 nummer, const QString& code, int zone, const QString& y1, const QString& x1,
                   const QString& y2, const QString& x2, double gon, int ausrichtung);
// The same into `aus`, the code and the coordinates as the file holds them.
void GGTextsatzAnhängen(GGZeilen& aus, qint64 nummer, std::string_view code, int zone, std::string_view y1,
                        std::string_view x1, std::string_view y2, std::string_view x2, std::string_view gon, int ausrichtung);
// "  TX1: <text>" (the text UTF-8, made safe).
void GGTextzeileAnhängen(GGZeilen& aus, std::string_view text);

// The code of a label's kind (`art`); "0000.0046" for every other kind.
QString GGTextartCode(const QString& art);

// The step on one label record.
void GGTextVorbereiten(const GGFelder& f, GGVerweise& verweise, GGTextDaten& d);
// Writes the label's texts with `tabellenCode` (the file's bytes) for parcel numbers and
// keeps the number of each parcel number's text in `nummern`. Throws what reading met;
// `schritt` names the step.
void GGTextSchreiben(const GGTextDaten& d, std::string_view tabellenCode, int zone, GGAusrichtung& ausrichtung,
                     qint64* textNr, GGTextNummern& nummern, GGZeilen& aus, QString* schritt);

// One row of the export's working table for a written text.
struct GGTextZeile
{
    QString id;         // the line presentation object of a parcel number ("-1": none)
    QString idBezug;    // "AP_LPO" for a parcel number
    qint64 te = 0;
    QString flst;       // the parcel key (null when the label has none)
    QString code;
    QString zeile;      // the TX text
};

// The step on the records of a record set (for checks). The link tables and "AP_LPO" are
// read from `nas`.
class GGTextSchritt
{
public:
    GGTextSchritt(Datenbank& nas, int zone, QString tabellenCode);
    ~GGTextSchritt();
    void Datensatz(const ::Datensatz& rs, const std::function<void(const QString&)>& zeile, qint64* textNr,
                   const std::function<void(const GGTextZeile&)>& merken);

private:
    struct Daten;
    std::unique_ptr<Daten> d_;
};

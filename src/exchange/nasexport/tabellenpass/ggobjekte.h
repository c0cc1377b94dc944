#pragma once
// The object records of the NAS export for parcels, buildings, towers and building-law
// areas: a comment line, the OO record and its references to the record's lines and, for
// a parcel, to its number text. A parcel without a label of its own gets its object and a
// number text at the centre of its outer boundary.
//
// `GGObjektVorbereiten` reads the record's fields and the labels of a parcel (the reading
// stage); `GGObjektSchreiben` numbers and writes.
#include "exchange/nasexport/ggbytes.h"
#include "ggsatz.h"

#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Datenbank;
class Datensatz;

// The number of the first text written for each parcel key: a parcel's object refers to
// the text of its label. Kept compact: a county has hundreds of thousands of labels.
class GGTextNummern
{
public:
    // Keeps the first number given for a key.
    void Merken(std::string_view schlüssel, qint64 te);
    // The number, or -1.
    qint64 Nummer(std::string_view schlüssel) const;
    void Leeren();

private:
    struct Eintrag
    {
        std::uint32_t anfang, länge;
        qint64 te;
    };
    std::size_t Fach(std::string_view s) const;
    void Wachsen();
    std::string texte_;
    std::vector<Eintrag> einträge_;
    std::vector<std::uint32_t> fächer_;   // entry number + 1, 0 = free
};

struct GGObjektZustand
{
    QString ggText;      // ALKIS_GG.dat
    QString textCode;    // the table's text code
    int zone = 0;
    QString datum;       // the date written into the objects
    qint64 objektNr = 1;
    qint64 textNr = 1;
    GGTextNummern texte; // the labels' texts by parcel key
    // The date as the object lines write it.
    std::string_view DatumBytes()
    {
        if (datumFür_ != datum || datumBytes_.empty()) {
            datumFür_ = datum;
            datumBytes_.clear();
            GGWertAnhängen(datumBytes_, datum);
        }
        return datumBytes_;
    }

private:
    QString datumFür_;
    std::string datumBytes_;
};

// The labels of parcels and texts, looked up in the NAS database by index, on statements
// prepared once. Answers as the lookups of the database layer do: the first row in table
// order, "-1" for none (or no table), the empty text for a blank key.
class GGVerweise
{
public:
    enum class Suche {
        FlurstückDesTexts,     // AP_PTO_dientZurDarstellungVon#AX_Flurstueck: id -> AX_Flurstueck
        LinieDesFlurstücks,    // AP_LPO_dientZurDarstellungVon#AX_Flurstueck: AX_Flurstueck -> id
        TextDesFlurstücks,     // AP_PTO_dientZurDarstellungVon#AX_Flurstueck: AX_Flurstueck -> id
        LinienPosition,        // AP_LPO: id -> position
        TextPosition,          // AP_PTO: id -> position
        Anzahl
    };
    explicit GGVerweise(Datenbank db) : db_(std::move(db)), lesen_(db_) {}
    std::string Erster(Suche suche, std::string_view schlüssel);
    // The position of the line (AP_LPO) or text label (AP_PTO) of a parcel, "-1" for none.
    std::string Label(bool linie, std::string_view flurstück);

private:
    Datenbank db_;
    // One read transaction for all lookups: the database is locked once, not for each.
    Transaktion lesen_;
    std::array<Anweisung, std::size_t(Suche::Anzahl)> anweisungen_;
    std::array<char, std::size_t(Suche::Anzahl)> bereit_{};   // 1 prepared, 2 no table
};

// The parcel number of a text written by the export itself: numerator, "_" and the
// denominator ("0a0b" keeps its letters, "0000" gives the numerator alone).
QString GGFlurstueckstextUnterstrich(const QString& kennzeichen);

// True when the table is one of the kinds written here.
bool GGObjektTabelle(const QString& tabelle);

// The step on one record; nothing for a table of another kind. Parcels need `verweise`.
void GGObjektVorbereiten(const QString& tabelle, const GGFelder& f, GGVerweise* verweise, GGObjektDaten& d);
// `code` is the table's object code, `linien` the record's lines. Throws what reading met
// (a missing field, malformed coordinates); `schritt` names the step.
void GGObjektSchreiben(const QString& tabelle, std::string_view tabelleBytes, const GGObjektDaten& d, std::string_view code,
                       qint64 linienVon, qint64 linien, GGObjektZustand& z, GGZeilen& aus, QString* schritt);

// The object line "OO<n>: "<name>",<code>,<zone><y>,<x>,0,<date>,,,,,,,T" with name and
// code as they stand in the file already, and the references to the lines.
void GGObjektzeile(GGZeilen& aus, qint64 nr, std::string_view name, std::string_view code, int zone, std::string_view y,
                   std::string_view x, std::string_view datum);
void GGLinienbezüge(GGZeilen& aus, qint64 nr, qint64 linienVon, qint64 linien);

// The step on the current record of a record set, its lines given as numbers (for checks).
void GGObjektSchreiben(const QString& tabelle, const Datensatz& rs, const QStringList& linien, Datenbank& nas,
                       GGObjektZustand& z, const std::function<void(const QString&)>& zeile, QString* schritt = nullptr);

#pragma once
// One NAS record on its way through the table pass: the fields its steps read, as the
// database holds them (UTF-8), and what the reading stage prepared of them for the writing
// stage: the parsed geometry with the points it refers to, first points, the label of a
// parcel or text, and a failure met while reading, which the writing stage raises at the
// place where the step meets it.
#include "exchange/nasexport/ggschluessel.h"

#include "database/dao.h"

#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

class Datensatz;

// The fields the steps read, by name.
enum class GGFeldname : int {
    id, position, bogen, außen, innen, grenzart, gebaeudefunktion, gebaeudekennzeichen, kennzeichen,
    bauwerksfunktion, bezeichnung, funktion, vegetationsmerkmal, drehwinkel, drehwinkelEinheit, horizontal,
    vertikal, flstnr, schriftinhalt, art, fkz, Anzahl
};
constexpr int kGGFelder = int(GGFeldname::Anzahl);
// The field's name in the NAS tables ("gml:Arc", "drehwinkel/@uom" ...).
const char* GGFeldnameText(GGFeldname f);

struct GGFeld
{
    bool vorhanden = false;   // the table has the field
    bool null = true;
    std::string text;         // the value's text as the database layer gives it, UTF-8
};

// What a read does with a field the table lacks, or with Null.
enum class GGFehlend { Leer, Fehler };   // "" or DBFehler 3265 "Feld <name> nicht gefunden"
enum class GGNull { Leer, Fehler };      // "" or DBFehler 94 "Unzulässige Verwendung von Null (<name>)"

struct GGFelder
{
    std::array<GGFeld, kGGFelder> feld;
    Wert drehwinkel;          // as a value: a number or a numeric text

    const GGFeld& operator[](GGFeldname f) const { return feld[std::size_t(f)]; }
    GGFeld& operator[](GGFeldname f) { return feld[std::size_t(f)]; }
    // The text of a field, or the failure the step's read raises.
    std::string_view Text(GGFeldname f, GGFehlend fehlt, GGNull null) const;
};

// The fields of the current record of a record set (by name, case-blind).
void GGFelderAus(const Datensatz& rs, GGFelder& f);

// A failure met while preparing, raised by the writing stage where the step meets it.
struct GGFehler
{
    std::exception_ptr fehler;
    std::size_t ort = 0;       // where in the step's work it stands (the step says what it counts)
    explicit operator bool() const { return fehler != nullptr; }
    // Keeps the exception being handled.
    void Setzen(std::size_t o = 0)
    {
        fehler = std::current_exception();
        ort = o;
    }
    [[noreturn]] void Werfen() const { std::rethrow_exception(fehler); }
    void Leeren()
    {
        fehler = nullptr;
        ort = 0;
    }
};

// ---- Lines ---------------------------------------------------------------------------
struct GGLinienBogen
{
    QString text;                  // the arc's cleaned three-point text
    std::string radius, seite;     // as the arc's line writes them
    std::string kennung;           // "101,<radius>" or "102,<radius>" (the outline's arc entry)
    GGSchluessel anfang, mitte, ende;
    std::uint32_t pkAnfang = 0, pkEnde = 0;   // point records (0: none)
};

enum class GGZugArt { Polylinie, Außen, Innen };

struct GGLinienZug
{
    std::uint32_t von = 0, bis = 0;   // its vertices in GGLinienDaten::schlüssel
    GGZugArt art = GGZugArt::Polylinie;
    int nummer = 0;                   // of an outer or inner ring, from 1
};

struct GGLinienDaten
{
    std::vector<GGLinienBogen> bögen;
    std::vector<GGLinienZug> züge;
    std::vector<GGSchluessel> schlüssel;   // every vertex of every line or ring
    std::vector<std::uint32_t> punkte;     // the point record of each vertex (0: none)
    bool linienobjekt = false;             // a record without a ring whose position holds lines
    bool nurBögen = false;                 // nothing but the arcs to write (the closing pass)
    // Where reading failed: at the arc after the ones read, at the lines and rings, or at
    // the vertex `ort` whose key cannot be formed.
    enum class Fehlerort { Keiner, Bögen, Züge, Ecke } fehlerort = Fehlerort::Keiner;
    GGFehler fehler;
    void Leeren();
};

// An entry of a record's outline: a vertex, or the arc `bogen` of the record.
struct GGUmrissEintrag
{
    GGSchluessel schlüssel;
    int bogen = -1;
};

// ---- Objects, land use, hatches, texts -----------------------------------------------------
struct GGObjektDaten
{
    enum class Fall { Keiner, FlurstückMitText, FlurstückMitte, Gebäude, Turm, BauRaum } fall = Fall::Keiner;
    std::string name;        // the object's name (UTF-8)
    std::string funktion;    // a building's function (UTF-8, for the comment)
    std::string y, x;        // the insertion point as written
    std::string nummer;      // the number text of a parcel without label (UTF-8)
    GGFehler fehler;         // raised when the step begins
};

struct GGNutzungDaten
{
    QString suffix;          // "-" and the land-use description, or empty
    std::string y, x;
    GGFehler fehler;         // raised after the step's name is set
};

struct GGGebäudeDaten
{
    std::string funktion;    // gebaeudefunktion (UTF-8)
    double richtung = 0;     // of the longest edge of the position, in gon
    GGFehler fehler;         // a building without gebaeudefunktion
};

struct GGTextElement
{
    std::string y1, x1, y2, x2;   // as written
    bool mitStrich = false;
    GGFehler fehler;              // a point that cannot be written
};

struct GGTextDaten
{
    bool leer = true;             // no position: nothing to write
    int horizontal = -1, vertikal = -1;   // the alignment's values (-1: not in the table)
    bool schreiben = false;       // the label shows a parcel number or a text of its own
    bool nummer = false;          // a parcel number
    double gon = 100;
    std::string code;             // the kind's code (other labels)
    std::string zeile;            // the text (UTF-8)
    std::string id, idBezug;      // the line label of a parcel number
    bool mitFlst = false;
    std::string flst;             // the parcel key (FKZ) when mitFlst
    std::vector<GGTextElement> elemente;
    GGFehler fehler;              // a field the step cannot read: raised when it begins
    void Leeren();
};

// The whole record.
struct GGSatz
{
    std::int64_t rowid = 0;
    GGFelder felder;
    GGLinienDaten linien;
    GGObjektDaten objekt;
    GGNutzungDaten nutzung;
    GGGebäudeDaten gebäude;
    GGTextDaten texte;
};

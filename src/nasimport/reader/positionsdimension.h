#pragma once
// The dimension of a GML position and the texts of positions read by it. A delivery may give
// its positions with heights: `srsDimension="3"` on a gml:posList or gml:pos, or on a
// geometry around it (gml:LineString, gml:Surface, gml:Point ...), makes every three numbers
// one position. Read in pairs, "x1 y1 z1 x2 y2 z2" would be the three places (x1,y1),
// (z1,x2), (y2,z2). The rest of the program reads places of two numbers, as a 2-D delivery
// gives them: the exports find a point location by its place, take a point's easting and
// northing from its position and refuse an odd count of a line. So every 3-D position, a
// point's as a list's, is kept as its place, and the working database of a 3-D delivery is
// the 2-D delivery's. A height-only location (`srsDimension="1"`, a gml:Point in a height
// system) is its one number, the height the survey point's record takes. A text without
// srsDimension is read as before: a point of three numbers keeps them all.
#include "nasimport/naspfad.h"

#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nasleser {

// A position whose count of numbers does not fit its dimension, a srsDimension that is
// neither 1, 2 nor 3, or a list of heights alone. The text says what was found (values
// quoted, a line long at most).
class PositionsFehler : public std::runtime_error
{
public:
    PositionsFehler(int nummer, const std::string& text) : std::runtime_error(text), nummer(nummer) {}
    int nummer;   // 9: the count does not fit, 13: no dimension of a position the program reads
};

// 1, 2 or 3 for a srsDimension value of XML's positiveInteger form ("3", " 3 ", "+03"); -1
// for any other text (a number is never made of it, however long it is).
int SrsDimensionLesen(std::string_view wert);

class Positionsdimensionen
{
public:
    // The srsDimension in force at each of an object's elements (`elemente` in document
    // order, every parent before its children). With `vorhanden` false (the object's text
    // names no srsDimension) nothing is looked at and every text is read as before.
    void Erfassen(const std::vector<pugi::xml_node>& elemente, bool vorhanden);
    bool Leer() const { return angaben_.empty(); }

    // naspfad::TextAnhängen and ErsterKindText, with each gml:posList and gml:pos under a
    // srsDimension read by it: its count checked (a gml:pos holds one position, a
    // gml:posList whole positions), 3-D positions given as their places "x y", a height as
    // its number; a gml:posList of heights alone is no line and refused. Positions without
    // srsDimension are read as before. Throws PositionsFehler.
    void TextAnhängen(const naspfad::Knoten& k, std::string& ziel) const;
    std::string ErsterKindText(const naspfad::Knoten& k) const;

private:
    struct Angabe
    {
        int wert = 0;                  // 1, 2, 3, or -1 for a value that is none of them
        pugi::xml_attribute attribut;  // the srsDimension in force
    };
    std::unordered_map<const pugi::xml_node_struct*, Angabe> angaben_;   // only elements with one in force

    const Angabe* Suchen(pugi::xml_node element) const;
    // the text of the position element `pos` (already joined), read by its dimension
    void PositionAnhängen(pugi::xml_node pos, std::string_view text, std::string& ziel) const;
    void Sammeln(pugi::xml_node n, std::string& ziel) const;
};

}  // namespace nasleser

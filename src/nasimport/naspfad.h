#pragma once
// A small path evaluator over pugixml with the semantics the NAS reader relies on:
//  - names are compared as written, prefix included ("gml:posList"); namespaces are not
//    resolved, a prefix is part of the name;
//  - a path is a chain of steps separated by "/": an element name, "*" or "@attribute";
//    "[n]" after an element step selects the n-th (from 0) of the matching children of
//    each context node; a leading "/" starts at the document;
//  - the text of an element is the text of all its descendants, each piece trimmed and
//    the pieces joined by one blank (so <a><b>12</b><c>0</c></a> reads "12 0");
//  - whitespace-only text is no node (it is dropped while parsing).
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace naspfad {

// A selected node: an element, a text node or an attribute of an element.
struct Knoten
{
    pugi::xml_node element;         // the element, or the text node
    pugi::xml_attribute attribut;   // set for an attribute node

    bool IstAttribut() const { return static_cast<bool>(attribut); }
    explicit operator bool() const { return element || attribut; }
};

// The nodes selected by `pfad` below `start` (or below the document when the path begins
// with "/"), in document order.
std::vector<Knoten> Auswählen(pugi::xml_node start, std::string_view pfad);
void Auswählen(pugi::xml_node start, std::string_view pfad, std::vector<Knoten>& ergebnis);

// The node's text: an attribute's value, a text node's value, or the joined text of an
// element's descendants (see above).
std::string Text(const Knoten& k);
void TextAnhängen(const Knoten& k, std::string& ziel);
// The text of the node's first child: for an attribute its value; for an element the text
// of its first child node (text or element); empty when there is none.
std::string ErsterKindText(const Knoten& k);

// XML's white space (blank, TAB, CR, LF), and a text without it at both ends.
inline bool IstLeerraum(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline std::string_view Getrimmt(std::string_view t)
{
    while (!t.empty() && IstLeerraum(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IstLeerraum(t.back()))
        t.remove_suffix(1);
    return t;
}

// The texts below `n` in document order, each trimmed, joined by one blank. An element for
// which `eigen` answers true is not walked into: `eigen` has written its own text to `ziel`.
// The tree is walked along its parent and sibling links, not by calling itself: an object
// nested a hundred thousand levels deep must not exhaust a worker thread's stack.
void TextSammeln(pugi::xml_node n, std::string& ziel,
                 const std::function<bool(pugi::xml_node)>& eigen = {});

// Every element below (and including) `wurzel` in document order.
void AlleElemente(pugi::xml_node wurzel, std::vector<pugi::xml_node>& ergebnis);

}  // namespace naspfad

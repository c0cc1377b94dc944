#pragma once
// A small path evaluator over pugixml with the semantics the NAS reader relies on:
//  - names are compared as written, prefix included ("gml:posList"); namespaces are not
//    resolved, a prefix is part of the name;
//  - a path is a chain of steps separated by "/": an element name, "*" or "@attribute";
//    "[n]" after an element step selects the n-th (from 0) of the matching children of
//    each context node; a leading "/" starts at the document;
//  - the text of an element is the text of all its descendants, each piece trimmed and
//    the pieces joined by one blank (so <a><b>12</b><c>0</c></a> reads "12 0"); a piece is
//    the character data between two elements, whole: a comment, a processing instruction or
//    a CDATA section inside it does not cut it (TexteVerbinden);
//  - whitespace-only text is no node (it is dropped while parsing, or by TexteVerbinden).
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

// XML's character data of an element joins its pieces without a separator: in
// "412<!--c-->040.000", "41<?pi?>2040" or "412<![CDATA[040]]>.000" the value is one number,
// as every XML reader (GDAL's too) reads it. The parser gives each piece a node of its own;
// TexteVerbinden joins each run of text and CDATA nodes among the children of `element` into
// the run's first node and removes a run of white space alone, as the parser drops such text
// where nothing splits it. The document must have been parsed with pugi::parse_ws_pcdata, or
// the blank in "412<!--a--> <!--b-->040" would be lost before the pieces are joined. Costs
// the children of `element` once.
void TexteVerbinden(pugi::xml_node element);
// Whether the text of an XML document may hold such pieces at all (a comment, a processing
// instruction or a CDATA section: "<!" or "<?"); without them every text is one node.
inline bool TexteKönnenGeteiltSein(std::string_view xml)
{
    return xml.find("<!") != std::string_view::npos || xml.find("<?") != std::string_view::npos;
}

// Every element below (and including) `wurzel` in document order.
void AlleElemente(pugi::xml_node wurzel, std::vector<pugi::xml_node>& ergebnis);

}  // namespace naspfad

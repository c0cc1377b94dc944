#include "nasimport/reader/positionsdimension.h"

#include "common/zitat.h"

#include <QString>

#include <cstring>

namespace nasleser {
namespace {

using naspfad::Getrimmt;

bool NameIst(pugi::xml_node e, const char* name) { return std::strcmp(e.name(), name) == 0; }

bool IstPosition(pugi::xml_node e)
{
    return e.type() == pugi::node_element && (NameIst(e, "gml:posList") || NameIst(e, "gml:pos"));
}

std::string Zitiert(std::string_view text)
{
    return Zitat(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

}  // namespace

int SrsDimensionLesen(std::string_view wert)
{
    wert = Getrimmt(wert);
    if (!wert.empty() && wert.front() == '+')
        wert.remove_prefix(1);
    while (wert.size() > 1 && wert.front() == '0')
        wert.remove_prefix(1);
    if (wert == "1")
        return 1;
    if (wert == "2")
        return 2;
    if (wert == "3")
        return 3;
    return -1;
}

void Positionsdimensionen::Erfassen(const std::vector<pugi::xml_node>& elemente, bool vorhanden)
{
    // A fresh table rather than clear(): clearing costs the buckets an earlier large object
    // left, for every object after it.
    if (!angaben_.empty())
        std::unordered_map<const pugi::xml_node_struct*, Angabe>().swap(angaben_);
    if (!vorhanden)
        return;
    // A parent comes before its children: what it has in force is known when they are met.
    for (const pugi::xml_node& e : elemente) {
        if (const pugi::xml_attribute a = e.attribute("srsDimension")) {
            angaben_[e.internal_object()] = Angabe{SrsDimensionLesen(a.value()), a};
            continue;
        }
        if (const Angabe* eltern = Suchen(e.parent()))
            angaben_[e.internal_object()] = *eltern;
    }
}

const Positionsdimensionen::Angabe* Positionsdimensionen::Suchen(pugi::xml_node element) const
{
    const auto it = angaben_.find(element.internal_object());
    return it == angaben_.end() ? nullptr : &it->second;
}

void Positionsdimensionen::PositionAnhängen(pugi::xml_node pos, std::string_view text, std::string& ziel) const
{
    const Angabe* a = Suchen(pos);
    if (!a) {
        if (!text.empty()) {
            if (!ziel.empty())
                ziel += ' ';
            ziel.append(text);
        }
        return;
    }
    if (a->wert < 0)
        throw PositionsFehler(13, "Typen unverträglich (srsDimension " + Zitiert(a->attribut.value()) +
                                      " ist weder 1, 2 noch 3)");
    const bool einzeln = NameIst(pos, "gml:pos");
    // A height stands alone in a height-only location, a point; a line of heights has no place.
    if (a->wert == 1 && !(einzeln && NameIst(pos.parent(), "gml:Point")))
        throw PositionsFehler(13, "Typen unverträglich (" + std::string(pos.name()) +
                                      " mit srsDimension 1 außerhalb eines gml:Point: eine Höhe allein ist keine Lage)");
    const std::size_t dimension = static_cast<std::size_t>(a->wert);
    // the numbers of the position, each as written
    std::size_t werte = 0;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && naspfad::IstLeerraum(text[i]))
            ++i;
        if (i == text.size())
            break;
        ++werte;
        while (i < text.size() && !naspfad::IstLeerraum(text[i]))
            ++i;
    }
    if (einzeln ? werte != dimension : werte % dimension != 0)
        throw PositionsFehler(9, "Index außerhalb des gültigen Bereichs (" + std::string(pos.name()) + " mit " +
                                     std::to_string(werte) + " Werten passt nicht zu srsDimension " +
                                     std::to_string(dimension) + ": " + Zitiert(text) + ")");
    if (text.empty())
        return;
    if (!ziel.empty())
        ziel += ' ';
    // a place of two numbers, and a height, are as they stand
    if (dimension < 3) {
        ziel.append(text);
        return;
    }
    // the place of each position: its first two numbers
    std::size_t nummer = 0;
    bool erster = true;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && naspfad::IstLeerraum(text[i]))
            ++i;
        if (i == text.size())
            break;
        const std::size_t anfang = i;
        while (i < text.size() && !naspfad::IstLeerraum(text[i]))
            ++i;
        if (nummer++ % dimension < 2) {
            if (!erster)
                ziel += ' ';
            erster = false;
            ziel.append(text.data() + anfang, i - anfang);
        }
    }
}

// naspfad's walk over the texts below `n`; a position element is read as one piece.
void Positionsdimensionen::Sammeln(pugi::xml_node n, std::string& ziel) const
{
    std::string position;
    auto positionLesen = [&](pugi::xml_node pos) {
        position.clear();
        naspfad::TextAnhängen(naspfad::Knoten{pos, {}}, position);
        PositionAnhängen(pos, position, ziel);
    };
    if (IstPosition(n)) {
        positionLesen(n);
        return;
    }
    naspfad::TextSammeln(n, ziel, [&](pugi::xml_node e) {
        if (!IstPosition(e))
            return false;
        positionLesen(e);
        return true;
    });
}

void Positionsdimensionen::TextAnhängen(const naspfad::Knoten& k, std::string& ziel) const
{
    if (angaben_.empty() || k.IstAttribut()) {
        naspfad::TextAnhängen(k, ziel);
        return;
    }
    const auto typ = k.element.type();
    if (typ == pugi::node_pcdata || typ == pugi::node_cdata) {
        // a lone text node: a position's when it stands in one
        const std::string_view t = Getrimmt(k.element.value());
        if (IstPosition(k.element.parent())) {
            std::string eigen;
            PositionAnhängen(k.element.parent(), t, eigen);
            ziel += eigen;
        } else {
            ziel.append(t);
        }
        return;
    }
    std::string eigen;
    Sammeln(k.element, eigen);
    ziel += eigen;
}

std::string Positionsdimensionen::ErsterKindText(const naspfad::Knoten& k) const
{
    if (angaben_.empty() || k.IstAttribut())
        return naspfad::ErsterKindText(k);
    const pugi::xml_node kind = k.element.first_child();
    if (!kind)
        return {};
    std::string t;
    TextAnhängen(naspfad::Knoten{kind, {}}, t);
    return t;
}

}  // namespace nasleser

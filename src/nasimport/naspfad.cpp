/*
 * Evaluates short paths over a pugixml tree and reads the text of what they select. Auswählen cuts
 * the path at "/", has each part parsed into a step and carries a set of nodes from one step to
 * the next; Text and ErsterKindText then turn a selected node into a string, with TextSammeln
 * walking the descendants. TexteVerbinden is the one function that changes the tree, so it belongs
 * before the reading and before handles to text nodes are kept. Nothing is shared between calls,
 * but selected nodes are handles into the document and must not outlive it.
 */
#include "nasimport/naspfad.h"

#include <cstring>

namespace naspfad {
namespace {

// `name` is a view into the path text and is valid only as long as that text.
struct Schritt
{
    std::string_view name;   // element name, "*" or the attribute name (without "@")
    bool attribut = false;
    int index = -1;          // [n], -1 when none
};

bool NameGleich(const char* name, std::string_view soll)
{
    if (soll == "*")
        return true;
    // The view has no terminating zero, so the lengths are compared before the bytes.
    const std::size_t n = std::strlen(name);
    return n == soll.size() && std::memcmp(name, soll.data(), n) == 0;
}

// "b[2]" becomes name "b" with index 2, and "b" alone keeps -1 for all matches. After "@" the
// whole rest is the name, so an attribute step takes no index.
Schritt SchrittLesen(std::string_view teil)
{
    Schritt s;
    if (!teil.empty() && teil.front() == '@') {
        s.attribut = true;
        s.name = teil.substr(1);
        return s;
    }
    const auto klammer = teil.find('[');
    if (klammer != std::string_view::npos && teil.back() == ']') {
        int n = 0;
        // At least one character must stand between the brackets: "b[]" has length 3 and its
        // bracket at 1, and 1 + 2 < 3 fails.
        bool gültig = klammer + 2 < teil.size();
        for (std::size_t i = klammer + 1; i + 1 < teil.size(); ++i) {
            const char c = teil[i];
            if (c < '0' || c > '9') {
                gültig = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        s.name = teil.substr(0, klammer);
        s.index = gültig ? n : -2;   // -2: an index this evaluator does not know selects nothing
        return s;
    }
    s.name = teil;
    return s;
}

void ElementSchritt(pugi::xml_node kontext, const Schritt& s, std::vector<Knoten>& aus)
{
    int gefunden = 0;
    for (pugi::xml_node kind = kontext.first_child(); kind; kind = kind.next_sibling()) {
        if (kind.type() != pugi::node_element || !NameGleich(kind.name(), s.name))
            continue;
        // `gefunden` counts only children whose name matches: for the children b, c, b the step
        // "b[1]" takes the second b.
        if (s.index == -1 || s.index == gefunden)
            aus.push_back(Knoten{kind, {}});
        ++gefunden;
        // The wanted child has been passed, so the remaining siblings need no look.
        if (s.index >= 0 && gefunden > s.index)
            break;
    }
}

}  // namespace

// The blank goes in whenever `ziel` already holds something, including text the caller put there
// before the call.
void TextSammeln(pugi::xml_node n, std::string& ziel, const std::function<bool(pugi::xml_node)>& eigen)
{
    pugi::xml_node kind = n.first_child();
    while (kind) {
        const auto typ = kind.type();
        if (typ == pugi::node_pcdata || typ == pugi::node_cdata) {
            if (const std::string_view t = Getrimmt(kind.value()); !t.empty()) {
                if (!ziel.empty())
                    ziel += ' ';
                ziel.append(t);
            }
        } else if (typ == pugi::node_element && eigen && eigen(kind)) {
            // its text written by `eigen`
        } else if (typ == pugi::node_element && kind.first_child()) {
            // Goes down one level; the `continue` skips the climb below, which would otherwise
            // leave these children unread.
            kind = kind.first_child();
            continue;
        }
        // the next node: a sibling, or the sibling of the nearest ancestor below `n` with one
        while (kind != n && !kind.next_sibling())
            kind = kind.parent();
        // The climb has come back to `n`, so everything below it is done; going on would read the
        // siblings of `n`.
        if (kind == n)
            break;
        kind = kind.next_sibling();
    }
}

void Auswählen(pugi::xml_node start, std::string_view pfad, std::vector<Knoten>& ergebnis)
{
    ergebnis.clear();
    if (pfad.empty())
        return;
    std::vector<Knoten> aktuell;
    // An absolute path begins at the document node, not at the root element, so its first step
    // names the root element. "/" alone selects the document node itself.
    if (pfad.front() == '/') {
        pugi::xml_node doc = start.root();
        aktuell.push_back(Knoten{doc, {}});
        pfad.remove_prefix(1);
    } else {
        aktuell.push_back(Knoten{start, {}});
    }
    std::vector<Knoten> nächste;
    while (!pfad.empty()) {
        const auto schnitt = pfad.find('/');
        const std::string_view teil = pfad.substr(0, schnitt);
        pfad = schnitt == std::string_view::npos ? std::string_view() : pfad.substr(schnitt + 1);
        // Empty parts are passed over, so "a//b" selects the same as "a/b" and a "/" at the end
        // changes nothing.
        if (teil.empty())
            continue;
        const Schritt s = SchrittLesen(teil);
        nächste.clear();
        for (const Knoten& k : aktuell) {
            // An attribute has nothing below it, so a step after "@name" selects nothing.
            if (k.IstAttribut())
                continue;
            if (s.attribut) {
                for (pugi::xml_attribute a = k.element.first_attribute(); a; a = a.next_attribute())
                    if (NameGleich(a.name(), s.name))
                        nächste.push_back(Knoten{k.element, a});
            } else if (s.index != -2) {
                // Called once for each context node, so the count restarts: "a/b[0]" gives the
                // first b of every selected a.
                ElementSchritt(k.element, s, nächste);
            }
        }
        aktuell.swap(nächste);
        if (aktuell.empty())
            break;
    }
    ergebnis.swap(aktuell);
}

std::vector<Knoten> Auswählen(pugi::xml_node start, std::string_view pfad)
{
    std::vector<Knoten> e;
    Auswählen(start, pfad, e);
    return e;
}

void TextAnhängen(const Knoten& k, std::string& ziel)
{
    if (k.IstAttribut()) {
        ziel += k.attribut.value();
        return;
    }
    const auto typ = k.element.type();
    if (typ == pugi::node_pcdata || typ == pugi::node_cdata) {
        // a lone text node reads as its trimmed value
        ziel.append(Getrimmt(k.element.value()));
        return;
    }
    // Collected in a string of its own, because TextSammeln would put a blank after text already
    // in `ziel`: "x" and an element reading "12" give "x12".
    std::string eigen;
    TextSammeln(k.element, eigen);
    ziel += eigen;
}

std::string Text(const Knoten& k)
{
    std::string t;
    TextAnhängen(k, t);
    return t;
}

// Stops at the first child: for <a>1<b>2</b></a> it gives "1", where Text gives "1 2".
std::string ErsterKindText(const Knoten& k)
{
    if (k.IstAttribut())
        return k.attribut.value();
    pugi::xml_node kind = k.element.first_child();
    if (!kind)
        return {};
    return Text(Knoten{kind, {}});
}

namespace {
bool IstZeichendaten(pugi::xml_node n)
{
    const auto typ = n.type();
    return typ == pugi::node_pcdata || typ == pugi::node_cdata;
}
bool NurLeerraum(std::string_view t) { return Getrimmt(t).empty(); }
}  // namespace

// Only the direct children are joined, so the caller repeats it for each element whose text
// matters. Any other node among them, such as an element, ends a run.
void TexteVerbinden(pugi::xml_node element)
{
    std::string lauf;
    for (pugi::xml_node kind = element.first_child(); kind;) {
        if (!IstZeichendaten(kind)) {
            kind = kind.next_sibling();
            continue;
        }
        pugi::xml_node erster = kind;
        // Fetched before `erster` may be removed, since a removed node can no longer lead to its
        // sibling.
        pugi::xml_node weiter = kind.next_sibling();
        if (!weiter || !IstZeichendaten(weiter)) {
            // a piece alone stays as parsed
            if (NurLeerraum(erster.value()))
                element.remove_child(erster);
            kind = weiter;
            continue;
        }
        lauf.assign(erster.value());
        while (weiter && IstZeichendaten(weiter)) {
            lauf += weiter.value();
            const pugi::xml_node weg = weiter;
            // Moves on before `weg` is removed, for the same reason.
            weiter = weiter.next_sibling();
            element.remove_child(weg);
        }
        // Judged on the joined run, not piece by piece: "412", " ", "040" becomes "412 040" and
        // keeps its blank.
        if (NurLeerraum(lauf))
            element.remove_child(erster);
        else
            erster.set_value(lauf.data(), lauf.size());
        kind = weiter;
    }
}

// The stack holds the elements still to visit, so deep nesting costs heap and not call stack. For
// a with the children b (holding c) and d, it pops a, b, c, d.
void AlleElemente(pugi::xml_node wurzel, std::vector<pugi::xml_node>& ergebnis)
{
    ergebnis.clear();
    if (!wurzel)
        return;
    // iterative pre-order walk
    std::vector<pugi::xml_node> stapel;
    stapel.push_back(wurzel);
    while (!stapel.empty()) {
        pugi::xml_node x = stapel.back();
        stapel.pop_back();
        // A document node passed as `wurzel` is not listed itself, but the elements below it are.
        if (x.type() == pugi::node_element)
            ergebnis.push_back(x);
        // children in reverse so that the first child is taken next
        pugi::xml_node letzt = x.last_child();
        for (pugi::xml_node k = letzt; k; k = k.previous_sibling())
            if (k.type() == pugi::node_element)
                stapel.push_back(k);
    }
}

}  // namespace naspfad

// One object parsed on a worker thread: the values of its rows, written down as steps.
#include "nasimport/reader/nasleser.h"

#include "common/zitat.h"

#include <cstring>

namespace nasleser {

// ---------------------------------------------------------------------------------
// One object: the pure part (parsing, the values of its rows) runs on worker threads and
// writes down in order what the object asks of the database and the messages; the main
// thread then carries that out object by object in file order.

namespace {
// What the messages name at a point: the field and value of the object just worked on.
void WertMerken(std::string& ziel, std::string_view wert)
{
    // the messages show characters 2 to 61 of the value: 256 bytes are always enough
    ziel.assign(wert.data(), std::min<std::size_t>(wert.size(), 256));
}

// A member that is or holds a GML geometry (`position` with its gml:Point or gml:Surface,
// or a gml:pos itself): its value is position text. A pretty-printed delivery separates the
// numbers of such a text by line breaks and TABs, which XML counts as blanks; every reader
// of the stored text (the exports, the point lookup by coordinate text, the areas) expects
// single blanks, as in the geometry columns.
bool HältGeometrie(const naspfad::Knoten& kn)
{
    if (kn.IstAttribut() || kn.element.type() != pugi::node_element)
        return false;
    auto gml = [](const char* name) { return std::strncmp(name, "gml:", 4) == 0; };
    if (gml(kn.element.name()))
        return true;
    const pugi::xml_node kind = kn.element.first_child();
    return kind.type() == pugi::node_element && gml(kind.name());
}
}  // namespace

NasLeser::Stück NasLeser::Ablegen(ObjektErgebnis& r, std::string_view text)
{
    Stück s{r.text.size(), text.size()};
    r.text.append(text);
    return s;
}

void NasLeser::SchrittZustand(Arbeitskontext& k, ObjektErgebnis& r, Schritt& s)
{
    s.feldGesetzt = k.feldGesetzt;
    s.feldTabelle = k.tabelle;
    s.feld = k.feld;
    s.wertGesetzt = k.wertGesetzt;
    if (k.wertGesetzt)
        s.aktWert = Ablegen(r, k.aktWert);
}

void NasLeser::Vorverarbeiten(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const
{
    k.feldGesetzt = k.wertGesetzt = false;
    k.tabelle = k.feld = -1;
    try {
        VorverarbeitenIntern(k, objekt, r);
    } catch (const ArbeitsFehler& e) {
        Schritt s;
        s.art = Schritt::Art::Fehler;
        s.nummer = e.nummer;
        SchrittZustand(k, r, s);
        s.a = Ablegen(r, e.text);
        r.art = ObjektErgebnis::Art::Zeilen;
        r.schritte.push_back(s);
    } catch (const std::exception& e) {
        Schritt s;
        s.art = Schritt::Art::Fehler;
        s.nummer = 5;
        SchrittZustand(k, r, s);
        s.a = Ablegen(r, e.what());
        r.art = ObjektErgebnis::Art::Zeilen;
        r.schritte.push_back(s);
    }
}

void NasLeser::VorverarbeitenIntern(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const
{
    // 11: the content between the wrapper's start and end, trimmed of blanks
    std::string_view inhalt = objekt;
    {
        const std::size_t a = inhalt.find(wrapperStart_);
        if (a == std::string_view::npos)
            return;
        inhalt.remove_prefix(a + wrapperStart_.size());
        const std::size_t zweite = inhalt.find(wrapperStart_);
        if (zweite != std::string_view::npos)
            inhalt = inhalt.substr(0, zweite);
        const std::size_t e = inhalt.find(wrapperEnde_);
        if (e != std::string_view::npos)
            inhalt = inhalt.substr(0, e);
        while (!inhalt.empty() && inhalt.front() == ' ')
            inhalt.remove_prefix(1);
        while (!inhalt.empty() && inhalt.back() == ' ')
            inhalt.remove_suffix(1);
    }
    std::string& docText = k.docText;
    docText.clear();
    docText.reserve(docKopf_.size() + inhalt.size() + docFuß_.size() + 1);
    docText += docKopf_;
    const std::size_t inhaltAnfang = docText.size();
    bool hoch = false;
    for (char c : inhalt)
        if (static_cast<unsigned char>(c) >= 0x80) {
            hoch = true;
            break;
        }
    if (hoch && !IstGültigesUtf8(inhalt)) {
        // a file saved in Windows-1252
        const QString t = VonAnsi(inhalt.data(), static_cast<qsizetype>(inhalt.size()));
        docText += U(t);
    } else {
        docText.append(inhalt);
    }
    docText += docFuß_;

    // Which tables are met: the document is parsed once, each element name looked up. Where
    // a comment, a processing instruction or a CDATA section may cut a value, its white space
    // is kept for the joining of its pieces below.
    const bool geteilt = naspfad::TexteKönnenGeteiltSein(inhalt);
    const unsigned flags = (pugi::parse_default & ~pugi::parse_doctype) | (geteilt ? pugi::parse_ws_pcdata : 0u);
    const pugi::xml_parse_result pr = k.doc.load_buffer_inplace(docText.data(), docText.size(), flags, pugi::encoding_utf8);
    if (!pr) {
        r.art = ObjektErgebnis::Art::Ladefehler;
        // Only an object of a known type is reported (the others are not read at all).
        for (const Tabelle& t : tabellen_)
            if (!t.ohneTrenner && Enthält(inhalt, t.typName)) {
                r.bekannt = true;
                break;
            }
        if (!r.bekannt)
            return;
        long long dokZeile = 4;
        const std::size_t bis = pr.offset > static_cast<std::ptrdiff_t>(inhaltAnfang) ? static_cast<std::size_t>(pr.offset)
                                                                                      : inhaltAnfang;
        for (std::size_t i = inhaltAnfang; i < bis && i < docText.size(); ++i)
            if (docText[i] == '\n')
                ++dokZeile;
        r.dokZeile = dokZeile;
        r.text = pr.description();
        return;
    }

    // Tables named by an element of the object, in the node file's order.
    naspfad::AlleElemente(k.doc, k.elemente);
    if (geteilt)
        for (const pugi::xml_node& e : k.elemente)
            naspfad::TexteVerbinden(e);
    k.dimensionen.Erfassen(k.elemente, Enthält(inhalt, "srsDimension"));
    std::vector<int>& treffer = k.treffer;
    treffer.clear();
    for (const pugi::xml_node& e : k.elemente) {
        auto it = typIndex_.find(std::string_view(e.name()));
        if (it != typIndex_.end())
            for (int i : it->second)
                treffer.push_back(i);
    }
    // a table whose entry is faulty stops the reader when its name occurs in the text
    for (int i : fehlerhafteTabellen_) {
        const Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        if (t.ohneTrenner) {
            r.art = ObjektErgebnis::Art::Knotenfehler;
            r.knotenfehler = 0;
            return;
        }
        if (t.teile == 1 && Enthält(inhalt, t.typName)) {
            r.art = ObjektErgebnis::Art::Knotenfehler;
            r.knotenfehler = 1;
            return;
        }
    }
    if (treffer.empty()) {
        // a feature type without a table: no row; counted for the closing log line
        r.art = ObjektErgebnis::Art::Übersprungen;
        pugi::xml_node w = k.doc.first_child().first_child();
        pugi::xml_node o = w.first_child();
        while (o && o.type() != pugi::node_element)
            o = o.next_sibling();
        if (o) {
            r.hatName = true;
            r.text = o.name();
        }
        return;
    }
    r.art = ObjektErgebnis::Art::Zeilen;
    std::sort(treffer.begin(), treffer.end());
    treffer.erase(std::unique(treffer.begin(), treffer.end()), treffer.end());
    for (int i : treffer) {
        const Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        Schritt anfang;
        anfang.art = Schritt::Art::Tabelle;
        anfang.tabelle = i;
        r.schritte.push_back(anfang);
        std::size_t anzahl = 0;
        for (const pugi::xml_node& e : k.elemente)
            if (t.typName == e.name())
                ++anzahl;
        naspfad::Auswählen(k.doc, t.objektPfad, k.objekte);
        for (std::size_t n = 0; n < anzahl; ++n) {
            if (n >= k.objekte.size())
                throw ArbeitsFehler{91, "Objektvariable oder With-Blockvariable nicht festgelegt (" + U(t.name) +
                                            " steht nicht unter " + objektPfadU_ + ")"};
            if (n == 0) {
                Schritt l;
                l.art = Schritt::Art::Label;
                l.tabelle = i;
                r.schritte.push_back(l);
            }
            ZeileVorbereiten(k, r, i, k.objekte[n].element);
        }
    }
}

void NasLeser::ZeileVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, pugi::xml_node objekt) const
{
    const Tabelle& t = tabellen_[static_cast<std::size_t>(tabelle)];
    const std::size_t n = static_cast<std::size_t>(t.spalten.size());
    if (k.werte.size() < n)
        k.werte.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        k.werte[i].clear();
    k.srs.assign(n, 0);
    k.id.clear();
    for (std::size_t f = 0; f < t.felder.size(); ++f) {
        k.tabelle = tabelle;
        k.feld = static_cast<int>(f);
        k.feldGesetzt = true;
        FeldVorbereiten(k, r, tabelle, t.felder[f], objekt);
    }
    Schritt z;
    z.art = Schritt::Art::Zeile;
    SchrittZustand(k, r, z);
    z.tabelle = tabelle;
    z.a = Ablegen(r, k.id);
    if (t.nummer >= 0)
        z.hash = IdHash(t.nummer, k.id);
    z.werte = r.werte.size();
    for (std::size_t i = 0; i < n; ++i) {
        r.werte.push_back(Ablegen(r, k.werte[i]));
        r.srs.push_back(k.srs[i]);
    }
    r.schritte.push_back(z);
}

void NasLeser::FeldVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, const FeldSpez& f,
                               pugi::xml_node objekt) const
{
    switch (f.art) {
    case FeldSpez::Art::Id: {
        const pugi::xml_attribute a = objekt.attribute("gml:id");
        if (!a)
            throw ArbeitsFehler{91, "Objektvariable oder With-Blockvariable nicht festgelegt (gml:id fehlt)"};
        IdMarkieren(a.value(), k.id);
        WertMerken(k.aktWert, k.id);
        k.wertGesetzt = true;
        return;
    }
    case FeldSpez::Art::Verweis: {
        naspfad::Auswählen(objekt, f.pfad, k.knoten);
        bool offen = false;   // a link row of this angabe waits to be saved
        std::string& ziel = k.liste;
        ziel.clear();
        auto linkRow = [&] {
            Schritt s;
            s.art = Schritt::Art::Link;
            s.link = f.link;
            SchrittZustand(k, r, s);
            s.tabelle = tabelle;
            s.a = Ablegen(r, k.id);
            s.b = Ablegen(r, ziel);
            r.schritte.push_back(s);
        };
        for (const naspfad::Knoten& kn : k.knoten) {
            k.wert = naspfad::ErsterKindText(kn);
            const std::size_t dp = k.wert.rfind(':');
            std::string_view w = Sicht(k.wert);
            if (dp != std::string::npos)
                w.remove_prefix(dp + 1);
            IdMarkieren(w, k.markiert);
            WertMerken(k.aktWert, k.markiert);
            k.wertGesetzt = true;
            if (offen && !k.id.empty() && f.sammeln) {
                ziel += "; ";
                ziel += k.markiert;
                continue;
            }
            if (offen)
                linkRow();
            ziel = k.markiert;
            offen = true;
        }
        if (offen)
            linkRow();
        return;
    }
    case FeldSpez::Art::Geometrie:
    case FeldSpez::Art::Feld: {
        if (f.art == FeldSpez::Art::Geometrie) {
            k.knoten.clear();
            for (const pugi::xml_node& e : k.elemente)
                if (f.name == e.name())
                    k.knoten.push_back(naspfad::Knoten{e, {}});
        } else {
            naspfad::Auswählen(objekt, f.pfad, k.knoten);
        }
        std::string& liste = k.liste;
        liste.clear();
        k.wert.clear();
        bool positionstext = f.art == FeldSpez::Art::Geometrie;
        for (const naspfad::Knoten& kn : k.knoten) {
            if (!positionstext)
                positionstext = HältGeometrie(kn);
            k.tmp.clear();
            try {
                k.dimensionen.TextAnhängen(kn, k.tmp);
                if (!k.tmp.empty())
                    k.wert = k.dimensionen.ErsterKindText(kn);
            } catch (const PositionsFehler& e) {
                // named by the delivery's own identifier, which the user can find there
                throw ArbeitsFehler{e.nummer, std::string(e.what()) + ", ID: " +
                                                  U(ProtokollText(Q(objekt.attribute("gml:id").value())))};
            }
            if (!NASMitPolygonPatches) {
                if (f.lineString) {
                    try {
                        k.wert = posUmring(Sicht(k.tmp));
                    } catch (const PosUmringFehler&) {
                        throw ArbeitsFehler{9, "Index außerhalb des gültigen Bereichs (ungerade Anzahl von Koordinaten)"};
                    }
                } else if (f.arc) {
                    k.wert = k.tmp;
                } else if (f.fachdaten) {
                    const QString feld = TextFeld(Q(k.tmp), 4, QStringLiteral(":"));
                    IdMarkieren(Sicht(U(feld)), k.wert);
                }
            }
            liste += ';';
            liste += k.wert;
        }
        if (f.kennzeichen)
            for (char& c : liste)
                if (c == '_')
                    c = '0';
        std::string& ziel = k.werte[static_cast<std::size_t>(f.spalte)];
        if (liste.empty())
            ziel.clear();
        else
            ziel.assign(liste, 1, std::string::npos);
        if (positionstext)
            LeerraumVereinheitlichen(ziel);
        WertMerken(k.aktWert, ziel);
        k.wertGesetzt = true;
        k.srs[static_cast<std::size_t>(f.spalte)] = f.srsName ? 1 : 0;
        if (f.srsName) {
            Schritt s;
            s.art = Schritt::Art::Srs;
            SchrittZustand(k, r, s);
            s.tabelle = tabelle;
            s.link = f.spalte;
            // the systems the object's own geometry names, for the main thread to compare
            // with the declared one
            k.tmp.clear();
            for (const pugi::xml_node& e : k.elemente) {
                const std::string_view v = e.attribute("srsName").value();
                if (v.substr(0, 12) != "urn:adv:crs:")
                    continue;
                const std::string_view name = v.substr(12);
                if (Q(name).contains(QStringLiteral("dhhn"), Qt::CaseInsensitive))
                    continue;
                if (("\n" + k.tmp + "\n").find("\n" + std::string(name) + "\n") == std::string::npos) {
                    if (!k.tmp.empty())
                        k.tmp += '\n';
                    k.tmp.append(name);
                }
            }
            s.b = Ablegen(r, k.tmp);
            r.schritte.push_back(s);
        }
        return;
    }
    }
}

}  // namespace nasleser

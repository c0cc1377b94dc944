#include "map/info/htmlbaum.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

void HtmlDokumentFreigeben::operator()(_xmlDoc* d) const
{
    if (d)
        xmlFreeDoc(d);
}

_xmlNode* HtmlBaum::Wurzel() const { return dokument ? xmlDocGetRootElement(dokument.get()) : nullptr; }

HtmlRolle HtmlElementRolle(const char* n)
{
    struct Eintrag
    {
        const char* name;
        HtmlRolle rolle;
    };
    static const Eintrag tafel[] = {
        {"p", HtmlRolle::Absatz},         {"br", HtmlRolle::Umbruch},        {"h1", HtmlRolle::Überschrift},
        {"h2", HtmlRolle::Überschrift},   {"h3", HtmlRolle::Überschrift},    {"h4", HtmlRolle::Überschrift},
        {"h5", HtmlRolle::Überschrift},   {"h6", HtmlRolle::Überschrift},    {"b", HtmlRolle::Fett},
        {"strong", HtmlRolle::Fett},      {"i", HtmlRolle::Kursiv},          {"em", HtmlRolle::Kursiv},
        {"u", HtmlRolle::Unterstrichen},  {"font", HtmlRolle::Farbe},        {"ul", HtmlRolle::Liste},
        {"ol", HtmlRolle::Liste},         {"li", HtmlRolle::Punkt},          {"pre", HtmlRolle::Vorformatiert},
        {"hr", HtmlRolle::Linie},         {"table", HtmlRolle::Tabelle},     {"thead", HtmlRolle::Abschnitt},
        {"tbody", HtmlRolle::Abschnitt},  {"tfoot", HtmlRolle::Abschnitt},   {"tr", HtmlRolle::Zeile},
        {"td", HtmlRolle::Zelle},         {"th", HtmlRolle::Kopfzelle},      {"caption", HtmlRolle::Titel},
        {"img", HtmlRolle::Bild},         {"script", HtmlRolle::Weg},        {"style", HtmlRolle::Weg},
        {"head", HtmlRolle::Weg},         {"title", HtmlRolle::Weg},         {"template", HtmlRolle::Weg},
        {"noembed", HtmlRolle::Weg},      {"noframes", HtmlRolle::Weg},      {"html", HtmlRolle::Block},
        {"body", HtmlRolle::Block},       {"div", HtmlRolle::Block},         {"center", HtmlRolle::Block},
        {"blockquote", HtmlRolle::Block}, {"address", HtmlRolle::Block},     {"dl", HtmlRolle::Block},
        {"dt", HtmlRolle::Block},         {"dd", HtmlRolle::Block},          {"form", HtmlRolle::Block},
        {"fieldset", HtmlRolle::Block},   {"legend", HtmlRolle::Block},      {"section", HtmlRolle::Block},
        {"article", HtmlRolle::Block},    {"aside", HtmlRolle::Block},       {"header", HtmlRolle::Block},
        {"footer", HtmlRolle::Block},     {"nav", HtmlRolle::Block},         {"main", HtmlRolle::Block},
        {"figure", HtmlRolle::Block},     {"figcaption", HtmlRolle::Block},  {"details", HtmlRolle::Block},
        {"summary", HtmlRolle::Block},    {"option", HtmlRolle::Block},      {"textarea", HtmlRolle::Block},
        {"iframe", HtmlRolle::Block},     {"object", HtmlRolle::Block},      {"noscript", HtmlRolle::Block},
    };
    if (n)
        for (const Eintrag& e : tafel)
            if (std::strcmp(e.name, n) == 0)
                return e.rolle;
    return HtmlRolle::Inhalt;
}

bool HtmlRolleBlock(HtmlRolle r)
{
    switch (r) {
    case HtmlRolle::Inhalt:
    case HtmlRolle::Weg:
    case HtmlRolle::Bild:
    case HtmlRolle::Fett:
    case HtmlRolle::Kursiv:
    case HtmlRolle::Unterstrichen:
    case HtmlRolle::Farbe:
    case HtmlRolle::Zelle:
    case HtmlRolle::Kopfzelle:
        return false;
    default:
        return true;
    }
}

HtmlLeseGrenzen HtmlLeseGrenzen::Anteil(int anteile)
{
    const int k = std::max(anteile, 1);
    HtmlLeseGrenzen g;
    g.bytes /= k;
    g.marken /= k;
    g.elemente /= k;
    g.zeichen /= k;
    return g;
}

namespace {

// The answer written anew in the plain form libxml2 reads one way. Every step of the pass
// moves on in the answer; nothing is read twice.
class Bereinigung
{
public:
    Bereinigung(std::string_view s, const HtmlLeseGrenzen& g) : s(s), n(s.size()), g(g) {}
    QByteArray Ausführen();
    bool abgebrochen = false;

private:
    static bool Leer(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool Buchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool NamensZeichen(char c)
    {
        return Buchstabe(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
    }
    // A name as libxml2 reads it: lower case, at most 100 characters kept.
    std::string Name(std::size_t& j) const
    {
        std::string t;
        for (; j < n && NamensZeichen(s[j]); ++j)
            if (t.size() < 100)
                t += (s[j] >= 'A' && s[j] <= 'Z') ? char(s[j] + 32) : s[j];
        return t;
    }
    bool Bei(std::size_t j, std::string_view t) const { return s.substr(j, t.size()) == t; }
    void Starttag();
    void Wert(std::string_view w);

    std::string_view s;
    std::size_t n, i = 0;
    HtmlLeseGrenzen g;
    QByteArray aus;
    int marken = 0;
};

void Bereinigung::Wert(std::string_view w)
{
    for (const char c : w) {
        if (c == '"')
            aus += "&quot;";
        else if (c == '<')
            aus += "&lt;";
        else if (c == '>')
            aus += "&gt;";
        else if (c != '\0')
            aus += c;
    }
}

void Bereinigung::Starttag()
{
    std::size_t j = i + 1;
    const std::string name = Name(j);
    // The attributes of these go to the one root libxml2 keeps: none are needed.
    const bool ohneAttribute = name == "html" || name == "head" || name == "body";
    const qsizetype beginn = aus.size();
    aus += '<';
    aus += name.c_str();
    int attribute = 0;
    bool leer = false;   // written as <name/>
    while (j < n) {
        const char c = s[j];
        if (Leer(c)) {
            ++j;
            continue;
        }
        if (c == '>') {
            ++j;
            break;
        }
        if (c == '/' && j + 1 < n && s[j + 1] == '>') {
            leer = true;
            j += 2;
            break;
        }
        if (!Buchstabe(c) && c != '_' && c != ':' && c != '.') {
            // No attribute name: libxml2 passes over it up to the next blank or the tag's end.
            while (j < n && !Leer(s[j]) && s[j] != '>' && !(s[j] == '/' && j + 1 < n && s[j + 1] == '>'))
                ++j;
            continue;
        }
        const std::string attribut = Name(j);
        std::size_t k = j;
        while (k < n && Leer(s[k]))
            ++k;
        bool mitWert = false;
        std::string_view wert;
        if (k < n && s[k] == '=') {
            ++k;
            while (k < n && Leer(s[k]))
                ++k;
            if (k < n && (s[k] == '"' || s[k] == '\'')) {
                // A quoted value runs to its quote, or to the end of the answer.
                const std::size_t e = s.find(s[k], k + 1);
                const std::size_t ende = e == std::string_view::npos ? n : e;
                wert = s.substr(k + 1, ende - k - 1);
                k = e == std::string_view::npos ? n : e + 1;
            } else {
                const std::size_t b = k;
                while (k < n && !Leer(s[k]) && s[k] != '>')
                    ++k;
                wert = s.substr(b, k - b);
            }
            mitWert = true;
            j = k;
        }
        if (ohneAttribute || attribute >= HtmlHöchstAttribute)
            continue;
        const qsizetype vor = aus.size();
        ++attribute;
        aus += ' ';
        aus += attribut.c_str();
        if (mitWert) {
            aus += "=\"";
            Wert(wert);
            aus += '"';
        }
        // Past the tag's length (its end included), this and every further attribute is dropped.
        if (aus.size() - beginn + 2 > HtmlHöchstMarkenlänge) {
            aus.truncate(vor);
            attribute = HtmlHöchstAttribute;
        }
    }
    aus += leer ? "/>" : ">";
    i = j;
    if (!leer && (name == "script" || name == "style")) {
        // Their content is raw text up to "</" and the name (libxml2's rule); it is never
        // shown, so it is left out.
        while (i < n) {
            const std::size_t e = s.find("</", i);
            if (e == std::string_view::npos) {
                i = n;
                break;
            }
            std::size_t m = 0;
            while (m < name.size() && e + 2 + m < n && ((s[e + 2 + m] | 0x20) == name[m]))
                ++m;
            if (m == name.size()) {
                i = e;
                break;
            }
            i = e + 2;
        }
    }
}

QByteArray Bereinigung::Ausführen()
{
    if (n > std::size_t(g.bytes)) {
        // Cut at the start of a character.
        std::size_t m = std::size_t(g.bytes);
        while (m > 0 && (static_cast<unsigned char>(s[m]) & 0xC0) == 0x80)
            --m;
        s = s.substr(0, m);
        n = m;
        abgebrochen = true;
    }
    aus.reserve(qsizetype(n + n / 8));
    while (i < n) {
        const char c = s[i];
        if (c != '<') {
            if (c == '>')
                aus += "&gt;";
            else if (c != '\0')
                aus += c;
            ++i;
        } else if (Bei(i, "<!--")) {
            const std::size_t e = s.find("-->", i + 4);
            i = e == std::string_view::npos ? n : e + 3;
        } else if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
            // A document type, a declaration or a processing instruction: nothing of it is read.
            const std::size_t e = s.find('>', i + 2);
            i = e == std::string_view::npos ? n : e + 1;
        } else if (i + 2 < n && s[i + 1] == '/' && Buchstabe(s[i + 2])) {
            std::size_t j = i + 2;
            const std::string name = Name(j);
            const std::size_t e = s.find('>', j);
            i = e == std::string_view::npos ? n : e + 1;
            aus += "</";
            aus += name.c_str();
            aus += '>';
        } else if (i + 1 < n && Buchstabe(s[i + 1])) {
            if (++marken > g.marken) {
                abgebrochen = true;
                break;
            }
            Starttag();
        } else {
            aus += "&lt;";
            ++i;
        }
    }
    return aus;
}

// The plain text of the written-anew answer from `ab` on, as a page of text and line
// breaks only, for libxml2 to decode its entities: blocks end lines, cells are set apart
// by a blank, a picture gives its alt text, and what is never shown stays out.
QByteArray Flach(const QByteArray& b, qsizetype ab)
{
    QByteArray aus;
    const qsizetype n = b.size();
    qsizetype i = ab;
    QByteArray weg;   // inside an element never shown: its end tag
    while (i < n) {
        if (b[i] != '<') {
            const qsizetype e = b.indexOf('<', i);
            const qsizetype ende = e < 0 ? n : e;
            if (weg.isEmpty())
                aus.append(b.constData() + i, ende - i);
            i = ende;
            continue;
        }
        // Every "<" of the written-anew answer begins a tag that ends at the next ">".
        const qsizetype e = b.indexOf('>', i);
        const qsizetype ende = e < 0 ? n : e + 1;
        const bool schluss = i + 1 < n && b[i + 1] == '/';
        qsizetype j = i + (schluss ? 2 : 1);
        qsizetype k = j;
        while (k < ende && b[k] != ' ' && b[k] != '>' && b[k] != '/')
            ++k;
        const QByteArray name = b.mid(j, k - j);
        const QByteArray tag = b.mid(i, ende - i);
        i = ende;
        if (!weg.isEmpty()) {
            if (schluss && name == weg)
                weg.clear();
            continue;
        }
        const HtmlRolle r = HtmlElementRolle(name.constData());
        if (!schluss && r == HtmlRolle::Weg && !tag.endsWith("/>")) {
            weg = name;
        } else if (!schluss && r == HtmlRolle::Bild) {
            const qsizetype a = tag.indexOf(" alt=\"");
            if (a >= 0) {
                const qsizetype w = a + 6;
                aus += tag.mid(w, tag.indexOf('"', w) - w);
            }
        } else if (HtmlRolleBlock(r)) {
            aus += "<br>";
        } else if (r == HtmlRolle::Zelle || r == HtmlRolle::Kopfzelle) {
            aus += ' ';
        }
    }
    return aus;
}

// The reading of one answer. The parser's own handlers build the tree while it is within
// its bounds; at them the parser stops where it is, and the rest is read as plain text.
struct Lesen
{
    xmlSAXHandler eigen;   // the parser's tree builders
    HtmlLeseGrenzen g;
    int elemente = 0;
    qsizetype zeichen = 0;
    bool rest = false;
    qsizetype restAb = -1;   // where the tree stopped, in the written-anew answer
    const QByteArray* eingabe = nullptr;
    QByteArray restText;
    bool abgebrochen = false;
};

xmlParserCtxtPtr Kontext(void* ctx) { return static_cast<xmlParserCtxtPtr>(ctx); }
Lesen& Zustand(void* ctx) { return *static_cast<Lesen*>(Kontext(ctx)->_private); }

void Anhalten(void* ctx)
{
    Zustand(ctx).abgebrochen = true;
    xmlStopParser(Kontext(ctx));
}

// Where the element just begun stands in the input: its own tag when the parser is at that
// tag's end, else (an element the parser adds itself) where the parser is.
qsizetype Tagbeginn(void* ctx)
{
    const Lesen& s = Zustand(ctx);
    const QByteArray& b = *s.eingabe;
    qsizetype p = qsizetype(xmlByteConsumed(Kontext(ctx)));
    if (p < 0 || p > b.size())
        return b.size();
    if (p < b.size() && (b[p] == '>' || (b[p] == '/' && p + 1 < b.size() && b[p + 1] == '>'))) {
        const qsizetype a = b.lastIndexOf('<', p);
        if (a >= 0)
            return a;
    }
    return p;
}

void Beginn(void* ctx, const xmlChar* name, const xmlChar** atts)
{
    Lesen& s = Zustand(ctx);
    if (!s.rest) {
        if (s.elemente < s.g.elemente && Kontext(ctx)->nameNr <= HtmlBaumHöchstTiefe) {
            ++s.elemente;
            s.eigen.startElement(ctx, name, atts);
            return;
        }
        // Neither the tree nor the parser's own stack grows past this.
        s.restAb = Tagbeginn(ctx);
        xmlStopParser(Kontext(ctx));
        return;
    }
    // The plain-text page holds only line breaks.
    s.restText += '\n';
}

void Ende(void* ctx, const xmlChar* name)
{
    Lesen& s = Zustand(ctx);
    if (!s.rest)
        s.eigen.endElement(ctx, name);
}

void Zeichen(void* ctx, const xmlChar* text, int länge)
{
    Lesen& s = Zustand(ctx);
    const bool grenze = s.zeichen + länge > s.g.zeichen;
    if (grenze) {
        // What fits, up to the start of a character.
        länge = int(s.g.zeichen - s.zeichen);
        while (länge > 0 && (text[länge] & 0xC0) == 0x80)
            --länge;
    }
    s.zeichen += länge;
    if (länge > 0) {
        if (!s.rest)
            s.eigen.characters(ctx, text, länge);
        else
            s.restText.append(reinterpret_cast<const char*>(text), länge);
    }
    if (grenze)
        Anhalten(ctx);
}

void Leerraum(void* ctx, const xmlChar* text, int länge)
{
    Lesen& s = Zustand(ctx);
    if (!s.rest)
        s.eigen.ignorableWhitespace(ctx, text, länge);
    else
        s.restText += ' ';
}

// The content of script and style elements: never shown.
void Roh(void*, const xmlChar*, int) {}

void Still(void*, xmlErrorPtr) {}

// One run of libxml2 over `text` with the handlers above; answers the document.
htmlDocPtr Parsen(Lesen& s, const QByteArray& text)
{
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    s.eigen = *ctxt->sax;
    s.eingabe = &text;
    ctxt->_private = &s;
    xmlSAXHandler* h = ctxt->sax;
    h->startElement = Beginn;
    h->endElement = Ende;
    h->characters = Zeichen;
    h->ignorableWhitespace = Leerraum;
    h->cdataBlock = Roh;
    // Nothing of a document type, entity or comment is read or kept.
    h->internalSubset = nullptr;
    h->externalSubset = nullptr;
    h->resolveEntity = nullptr;
    h->getEntity = nullptr;
    h->entityDecl = nullptr;
    h->comment = nullptr;
    h->processingInstruction = nullptr;
    h->warning = nullptr;
    h->error = nullptr;
    h->serror = Still;
    // The answer is decoded already: its own charset declaration is not followed. The
    // bounds are the program's own, so the parser's fixed depth limit (which would drop
    // the rest of a page) is lifted.
    const int optionen = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                         HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;
    htmlDocPtr d = htmlCtxtReadMemory(ctxt, text.constData(), int(text.size()), nullptr, "UTF-8", optionen);
    if (!d && ctxt->myDoc)
        d = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    htmlFreeParserCtxt(ctxt);
    return d;
}

}  // namespace

HtmlBaum HtmlLesen(const QString& html, const HtmlLeseGrenzen& grenzen)
{
    static std::once_flag start;
    std::call_once(start, [] { xmlInitParser(); });
    HtmlBaum baum;
    const QByteArray utf8 = html.toUtf8();
    Bereinigung bereinigung(std::string_view(utf8.constData(), std::size_t(utf8.size())), grenzen);
    const QByteArray eingabe = bereinigung.Ausführen();
    Lesen s;
    s.g = grenzen;
    baum.dokument.reset(Parsen(s, eingabe));
    if (s.restAb >= 0 && !s.abgebrochen) {
        s.rest = true;
        const QByteArray flach = Flach(eingabe, s.restAb);
        xmlFreeDoc(Parsen(s, flach));
    }
    baum.rest = QString::fromUtf8(s.restText);
    baum.abgebrochen = s.abgebrochen || bereinigung.abgebrochen;
    return baum;
}

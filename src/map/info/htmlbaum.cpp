#include "map/info/htmlbaum.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>

#include <cstring>
#include <mutex>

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

namespace {

// The reading of one answer. The parser's own handlers build the tree while it is within
// its bounds; past them, only the text is kept.
struct Lesen
{
    xmlSAXHandler eigen;   // the parser's tree builders
    int elemente = 0;
    int marken = 0;
    qsizetype zeichen = 0;
    bool rest = false;
    int weg = 0;           // depth inside a dropped element, past the bound
    QByteArray restText;
    bool abgebrochen = false;
};

Lesen& Zustand(void* ctx) { return *static_cast<Lesen*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void Anhalten(void* ctx)
{
    Zustand(ctx).abgebrochen = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void Beginn(void* ctx, const xmlChar* name, const xmlChar** atts)
{
    Lesen& s = Zustand(ctx);
    if (++s.marken > HtmlHöchstMarken) {
        Anhalten(ctx);
        return;
    }
    if (!s.rest) {
        if (s.elemente < HtmlBaumHöchstElemente && static_cast<xmlParserCtxtPtr>(ctx)->nameNr <= HtmlBaumHöchstTiefe) {
            ++s.elemente;
            s.eigen.startElement(ctx, name, atts);
            return;
        }
        s.rest = true;
    }
    if (s.weg > 0) {
        ++s.weg;
        return;
    }
    const HtmlRolle r = HtmlElementRolle(reinterpret_cast<const char*>(name));
    if (r == HtmlRolle::Weg) {
        s.weg = 1;
    } else if (r == HtmlRolle::Bild) {
        for (const xmlChar** a = atts; a && a[0]; a += 2)
            if (a[1] && xmlStrcasecmp(a[0], BAD_CAST "alt") == 0)
                s.restText += reinterpret_cast<const char*>(a[1]);
    } else if (HtmlRolleBlock(r)) {
        s.restText += '\n';
    } else if (r == HtmlRolle::Zelle || r == HtmlRolle::Kopfzelle) {
        s.restText += ' ';
    }
}

void Ende(void* ctx, const xmlChar* name)
{
    Lesen& s = Zustand(ctx);
    if (!s.rest) {
        s.eigen.endElement(ctx, name);
        return;
    }
    if (s.weg > 0) {
        --s.weg;
        return;
    }
    const HtmlRolle r = HtmlElementRolle(reinterpret_cast<const char*>(name));
    if (HtmlRolleBlock(r))
        s.restText += '\n';
    else if (r == HtmlRolle::Zelle || r == HtmlRolle::Kopfzelle)
        s.restText += ' ';
}

void Zeichen(void* ctx, const xmlChar* text, int länge)
{
    Lesen& s = Zustand(ctx);
    const bool grenze = s.zeichen + länge > HtmlHöchstZeichen;
    if (grenze) {
        // What fits, up to the start of a character.
        länge = int(HtmlHöchstZeichen - s.zeichen);
        while (länge > 0 && (text[länge] & 0xC0) == 0x80)
            --länge;
    }
    s.zeichen += länge;
    if (länge > 0) {
        if (!s.rest)
            s.eigen.characters(ctx, text, länge);
        else if (s.weg == 0)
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
    else if (s.weg == 0)
        s.restText += ' ';
}

// The content of script and style elements: never shown.
void Roh(void*, const xmlChar*, int) {}

void Still(void*, xmlErrorPtr) {}

}  // namespace

HtmlBaum HtmlLesen(const QString& html)
{
    static std::once_flag start;
    std::call_once(start, [] { xmlInitParser(); });
    HtmlBaum baum;
    const QByteArray utf8 = html.toUtf8();
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    if (!ctxt)
        return baum;
    Lesen s;
    s.eigen = *ctxt->sax;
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
    htmlDocPtr d = htmlCtxtReadMemory(ctxt, utf8.constData(), int(utf8.size()), nullptr, "UTF-8", optionen);
    if (!d && ctxt->myDoc)
        d = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    baum.dokument.reset(d);
    htmlFreeParserCtxt(ctxt);
    baum.rest = QString::fromUtf8(s.restText);
    baum.abgebrochen = s.abgebrochen;
    return baum;
}

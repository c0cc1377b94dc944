#include "map/info/htmlbaum.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpression>
#include <QStringDecoder>

#include "common/http.h"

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

HtmlLeseArbeit& HtmlLeseZähler()
{
    thread_local HtmlLeseArbeit arbeit;
    return arbeit;
}

qsizetype HtmlUtf8Länge(QStringView text, qsizetype höchst)
{
    // Every character takes a byte at least.
    if (text.size() > höchst)
        return höchst + 1;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size() && n <= höchst; ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate is half of a character of four bytes (a lone one becomes three).
        n += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
    }
    return std::min(n, höchst + 1);
}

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

// Elements whose content is never shown: a browser reads it as raw text up to the element's
// own end tag. The pass drops each with its content, so libxml2 (which reads only script and
// style so, the others as markup) never keeps the rest of an answer inside one. One without
// its end tag is dropped alone and its content read as markup: it would hide the rest of
// the answer.
const char* const Verborgen[] = {"script", "style", "title", "noembed", "noframes", "template"};
constexpr int VerborgenAnzahl = int(sizeof(Verborgen) / sizeof(Verborgen[0]));

// The answer written anew in the plain form libxml2 reads one way. Every step of the pass
// moves on in the answer; nothing is read twice.
class Bereinigung
{
public:
    Bereinigung(std::string_view s, const HtmlLeseGrenzen& g) : s(s), n(s.size()), g(g) {}
    QByteArray Ausführen();
    bool abgebrochen = false;
    int marken = 0;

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
    std::size_t Endtag(std::size_t ab, const std::string& name) const;
    std::size_t KommentarEnde(std::size_t ab) const;

    std::string_view s;
    std::size_t n, i = 0;
    HtmlLeseGrenzen g;
    QByteArray aus;
    bool geschnitten = false;   // the answer was cut at the byte bound
    bool ohneEnde[VerborgenAnzahl] = {};   // no end tag of that element follows any more
};

// Where the end tag "</name" (followed by a blank, "/", ">" or the answer's end) begins from
// `ab` on, or npos.
std::size_t Bereinigung::Endtag(std::size_t ab, const std::string& name) const
{
    for (std::size_t e = s.find("</", ab); e != std::string_view::npos; e = s.find("</", e + 2)) {
        std::size_t m = 0;
        while (m < name.size() && e + 2 + m < n && ((s[e + 2 + m] | 0x20) == name[m]))
            ++m;
        const std::size_t nach = e + 2 + m;
        if (m == name.size() && (nach == n || HtmlLeerzeichen(char32_t(s[nach])) || s[nach] == '/' || s[nach] == '>')) {
            HtmlLeseZähler().gesucht += qint64(e - ab);
            return e;
        }
    }
    HtmlLeseZähler().gesucht += qint64(n - std::min(ab, n));
    return std::string_view::npos;
}

// Where a comment begun at `ab` ("<!--") ends, as browsers end it: "<!-->" and "<!--->" are
// whole, else the first "-->" or "--!>"; the answer's end without one.
std::size_t Bereinigung::KommentarEnde(std::size_t ab) const
{
    if (Bei(ab + 4, ">"))
        return ab + 5;
    if (Bei(ab + 4, "->"))
        return ab + 6;
    for (std::size_t e = s.find("--", ab + 4); e != std::string_view::npos; e = s.find("--", e + 1)) {
        if (Bei(e + 2, ">"))
            return e + 3;
        if (Bei(e + 2, "!>"))
            return e + 4;
    }
    return n;
}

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
    int geschrieben = 0;   // the attributes the tag holds as written
    bool leer = false;   // written as <name/>
    bool zu = false;     // the tag ends in the answer
    while (j < n) {
        const char c = s[j];
        if (Leer(c)) {
            ++j;
            continue;
        }
        if (c == '>') {
            ++j;
            zu = true;
            break;
        }
        if (c == '/' && j + 1 < n && s[j + 1] == '>') {
            leer = zu = true;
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
        ++geschrieben;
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
            --geschrieben;
            attribute = HtmlHöchstAttribute;
        }
    }
    aus += leer ? "/>" : ">";
    HtmlLeseArbeit& arbeit = HtmlLeseZähler();
    arbeit.attribute = std::max(arbeit.attribute, geschrieben);
    i = j;
    if (!zu && geschnitten) {
        // A tag cut at the byte bound shows nothing of itself.
        aus.truncate(beginn);
        return;
    }
    for (int v = 0; v < VerborgenAnzahl; ++v) {
        if (name != Verborgen[v])
            continue;
        aus.truncate(beginn);
        if (leer || ohneEnde[v])
            return;
        const std::size_t e = Endtag(i, name);
        if (e == std::string_view::npos) {
            // Every later one lacks it too: the search is not repeated.
            ohneEnde[v] = true;
            return;
        }
        const std::size_t ende = s.find('>', e);
        i = ende == std::string_view::npos ? n : ende + 1;
        return;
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
        abgebrochen = geschnitten = true;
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
            i = KommentarEnde(i);
        } else if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
            // A document type, a declaration or a processing instruction: nothing of it is read.
            const std::size_t e = s.find('>', i + 2);
            i = e == std::string_view::npos ? n : e + 1;
        } else if (i + 2 < n && s[i + 1] == '/' && Buchstabe(s[i + 2])) {
            std::size_t j = i + 2;
            const std::string name = Name(j);
            const std::size_t e = s.find('>', j);
            i = e == std::string_view::npos ? n : e + 1;
            if (e == std::string_view::npos && geschnitten)
                break;
            aus += "</";
            aus += name.c_str();
            aus += '>';
        } else if (geschnitten && (i + 1 == n || (i + 2 == n && s[i + 1] == '/'))) {
            // "<" or "</" cut at the byte bound.
            break;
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
    // libxml2 passes over a byte order mark at the start, and positions in the written
    // answer would then no longer be its own.
    if (aus.startsWith("\xEF\xBB\xBF"))
        aus.remove(0, 3);
    return aus;
}

// The plain text of the written-anew answer from `ab` on, as a page of text and line
// breaks only, for libxml2 to decode its entities: blocks end lines, cells are set apart
// by a blank, a picture gives its alt text (what is never shown the pass left out already).
QByteArray Flach(const QByteArray& b, qsizetype ab)
{
    QByteArray aus;
    const qsizetype n = b.size();
    qsizetype i = ab;
    while (i < n) {
        if (b[i] != '<') {
            const qsizetype e = b.indexOf('<', i);
            const qsizetype ende = e < 0 ? n : e;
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
        const HtmlRolle r = HtmlElementRolle(name.constData());
        if (!schluss && r == HtmlRolle::Bild) {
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
    bool leerZuvor = true;    // the text read last ended in white space (or none was)
    bool textGrenze = false;  // reading stopped at the text bound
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

// Where the parser stands in the written-anew answer. libxml2 decodes it from UTF-8 to UTF-8
// into a buffer of its own, byte for byte, so a place there is the same place in the answer.
// (xmlByteConsumed counts back through the encoder and is ahead, on a long answer by up to
// its whole rest.)
qsizetype Leseposition(void* ctx)
{
    const xmlParserInputPtr in = Kontext(ctx)->input;
    return in ? qsizetype(in->consumed) + qsizetype(in->cur - in->base) : 0;
}

// Where the element just begun stands in the input. In the written-anew answer every "<"
// begins a tag that ends at the next ">". The parser stands inside the element's own start
// tag (or the one before which it adds an element of its own, as html or body); an element
// it adds for text (a paragraph) begins after the last tag, where that text begins.
qsizetype Tagbeginn(void* ctx)
{
    const Lesen& s = Zustand(ctx);
    const QByteArray& b = *s.eingabe;
    const qsizetype p = std::clamp<qsizetype>(Leseposition(ctx), 0, b.size());
    const qsizetype a = p > 0 ? b.lastIndexOf('<', p - 1) : -1;
    if (a < 0)
        return 0;
    const qsizetype e = b.indexOf('>', a);
    return e < 0 || e >= p ? a : e + 1;
}

void Beginn(void* ctx, const xmlChar* name, const xmlChar** atts)
{
    Lesen& s = Zustand(ctx);
    if (!s.rest) {
        if (s.elemente < s.g.elemente && Kontext(ctx)->nameNr <= HtmlBaumHöchstTiefe) {
            ++s.elemente;
            s.eigen.startElement(ctx, name, atts);
            HtmlLeseArbeit& arbeit = HtmlLeseZähler();
            arbeit.tiefe = std::max(arbeit.tiefe, Kontext(ctx)->nameNr);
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
    // What is shown counts: a run of white space is one blank.
    int passt = 0;
    for (; passt < länge; ++passt) {
        const bool leer = HtmlLeerzeichen(char32_t(text[passt]));
        if (!leer || !s.leerZuvor) {
            if (s.zeichen >= s.g.zeichen)
                break;
            ++s.zeichen;
        }
        s.leerZuvor = leer;
    }
    const bool grenze = passt < länge;
    if (grenze) {
        // What fits, up to the start of a character.
        while (passt > 0 && (text[passt] & 0xC0) == 0x80)
            --passt;
        länge = passt;
        s.textGrenze = true;
    }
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
    s.leerZuvor = true;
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
    HtmlLeseZähler().geparst += text.size();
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
    // One character more than the byte bound holds is at least one byte past it, so the cut
    // is seen; what lies further on is never looked at.
    const qsizetype bis = grenzen.bytes < html.size() ? std::max<qsizetype>(grenzen.bytes, 0) + 1 : html.size();
    const QByteArray utf8 = QStringView(html).left(bis).toUtf8();
    Bereinigung bereinigung(std::string_view(utf8.constData(), std::size_t(utf8.size())), grenzen);
    const QByteArray eingabe = bereinigung.Ausführen();
    HtmlLeseArbeit& arbeit = HtmlLeseZähler();
    ++arbeit.lesungen;
    arbeit.bytes += utf8.size();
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
    HtmlLeseGrenzen& b = baum.bedarf;
    b.bytes = std::min<qsizetype>(utf8.size(), grenzen.bytes + 1);
    b.marken = std::min(bereinigung.marken, grenzen.marken + 1);
    b.elemente = s.restAb >= 0 && s.elemente >= grenzen.elemente ? grenzen.elemente + 1 : s.elemente;
    b.zeichen = s.textGrenze ? grenzen.zeichen + 1 : std::min(s.zeichen, grenzen.zeichen);
    return baum;
}

QString HtmlAntwortDekodieren(const QByteArray& inhalt, const QString& inhaltsTyp)
{
    struct Marke
    {
        QByteArrayView bytes;
        QStringConverter::Encoding kodierung;
    };
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    static const Marke marken[] = {
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const Marke& m : marken)
        if (inhalt.startsWith(m.bytes)) {
            QStringDecoder d(m.kodierung, QStringConverter::Flag::Stateless);
            return d.decode(QByteArrayView(inhalt).sliced(m.bytes.size()));
        }
    // Bytes that begin with the 8-bit "<?xml" are not in a 16- or 32-bit encoding, whatever
    // the header or the declaration says.
    static const QRegularExpression breit(QStringLiteral("(charset|encoding)\\s*=\\s*[\"']?\\s*(utf-?(16|32)|ucs-?[24]|iso-10646-ucs|unicode)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (inhalt.startsWith("<?xml")) {
        const qsizetype ende = inhalt.indexOf("?>");
        const QString erklärung = QString::fromLatin1(inhalt.left(ende < 0 ? 200 : std::min<qsizetype>(ende, 200)));
        if (breit.match(inhaltsTyp).hasMatch() || breit.match(erklärung).hasMatch())
            return QUtf8StringView(inhalt).isValidUtf8()
                       ? QString::fromUtf8(inhalt)
                       : HttpTextDekodieren(inhalt, QStringLiteral("text/html; charset=windows-1252"));
    }
    return HttpTextDekodieren(inhalt, inhaltsTyp);
}

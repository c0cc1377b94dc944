#pragma once
// A service's HTML answer read into a tree of bounded size by libxml2's HTML parser, a
// parser hardened against hostile markup: no network, no entity or DTD loading, no error
// reports. Qt's own HTML reader never sees an answer; the page the program shows is
// written anew from this tree (seitenneubau.h).
//
// libxml2's reader costs time that grows with the square of the attributes of one start tag
// and with the depth of its own element stack for every end tag, so it never sees the
// answer itself: one linear pass first writes the answer anew in a plain form libxml2 reads
// exactly one way (at most HtmlHöchstBytes of it, a tag cut there left out whole; start tags
// with their names and at most HtmlHöchstAttribute attributes in at most
// HtmlHöchstMarkenlänge bytes, every value in double quotes; no comment, document type or
// processing instruction; every other "<" and ">" as text). Comments end as in browsers (also
// "<!-->", "<!--->" and "--!>"). The elements whose content is never shown (script, style,
// title, noembed, noframes, template) are left out with it up to their own end tag, as
// browsers read them; one without its end tag is left out alone and its content read as
// markup, so that it hides nothing of the answer. Reading stops after HtmlHöchstMarken start
// tags of the answer or HtmlHöchstZeichen bytes of text (UTF-8; a run of white space counts
// as the one blank it shows), tree and plain text together: what follows is not shown.
//
// The tree takes at most HtmlBaumHöchstElemente elements nested at most HtmlBaumHöchstTiefe
// deep. At that bound libxml2 stops, so its stack stays as shallow as the tree; the rest
// of the answer, from the tag where the tree stopped, is kept as its plain text only.
//
// Only as much of the answer's text as the byte bound can take is turned into UTF-8: the
// cost of a reading follows its bounds, not the length of the answer.
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

constexpr int HtmlBaumHöchstElemente = 3000;
constexpr int HtmlBaumHöchstTiefe = 100;
constexpr int HtmlHöchstMarken = 50000;
constexpr qsizetype HtmlHöchstZeichen = qsizetype(64) << 10;
constexpr qsizetype HtmlHöchstBytes = qsizetype(512) << 10;
constexpr int HtmlHöchstAttribute = 32;
constexpr int HtmlHöchstMarkenlänge = 4096;

// The reading bounds of one answer; a page of several answers shares them out.
struct HtmlLeseGrenzen
{
    qsizetype bytes = HtmlHöchstBytes;
    int marken = HtmlHöchstMarken;
    int elemente = HtmlBaumHöchstElemente;
    qsizetype zeichen = HtmlHöchstZeichen;
};

struct HtmlDokumentFreigeben
{
    void operator()(_xmlDoc* d) const;
};

struct HtmlBaum
{
    std::unique_ptr<_xmlDoc, HtmlDokumentFreigeben> dokument;
    // The root element of the tree, or null.
    _xmlNode* Wurzel() const;
    // The text of the part past the tree's bound, "\n" where a line of it ends.
    QString rest;
    // Whether reading stopped before the end of the answer.
    bool abgebrochen = false;
    // What the reading took of each bound; one more than the bound where the answer wanted
    // more, so that a bound of 0 tells an answer that needs none from one that was cut.
    HtmlLeseGrenzen bedarf;
};

// The work the readings of this thread have done so far, counted as it is done: a page's
// cost follows these (libxml2's time grows with the square of the attributes of one start
// tag and with its stack for every end tag). Cheap enough to count always; a caller that
// wants one page's work takes the difference, or sets it back to {} before.
struct HtmlLeseArbeit
{
    qint64 lesungen = 0;   // answers read
    qint64 bytes = 0;      // bytes of answers read (their UTF-8, up to a character past the byte bound)
    qint64 geparst = 0;    // bytes libxml2 was given (the plain form, the rest's text)
    qint64 gesucht = 0;    // bytes passed over in search of the end tags of hidden elements
    int tiefe = 0;         // the deepest stack of open elements libxml2 had
    int attribute = 0;     // the most attributes libxml2 was given in one start tag
};
HtmlLeseArbeit& HtmlLeseZähler();

// The UTF-8 length of `text`, counted up to `höchst` + 1 at most (past the bound, how far
// past does not matter).
qsizetype HtmlUtf8Länge(QStringView text, qsizetype höchst);

// HTML's white space (blank, tab, line feed, carriage return, form feed): a run of it shows
// as one blank.
constexpr bool HtmlLeerzeichen(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

HtmlBaum HtmlLesen(const QString& html, const HtmlLeseGrenzen& grenzen = {});

// The text of a service's answer from its bytes: by its byte order mark where it has one
// (UTF-8, UTF-16 or UTF-32 in either byte order), else as HttpTextDekodieren reads it; but
// bytes that begin with the 8-bit "<?xml" are read as UTF-8 (Windows-1252 where they are no
// valid UTF-8) when the header or the declaration names a 16- or 32-bit encoding.
QString HtmlAntwortDekodieren(const QByteArray& inhalt, const QString& inhaltsTyp = QString());

// What the new page makes of an element, by its (lower-case) name.
enum class HtmlRolle {
    Inhalt,         // dropped, its content kept (links, spans, unknown elements)
    Block,          // dropped, its content kept on lines of its own (div, center, dl ...)
    Weg,            // dropped with its content (script, style, head ...)
    Bild,           // dropped, its alt text kept
    Absatz,         // p
    Umbruch,        // br
    Überschrift,    // h1 to h6
    Fett,           // b, strong
    Kursiv,         // i, em
    Unterstrichen,  // u
    Farbe,          // font (its colour only)
    Liste,          // ul, ol
    Punkt,          // li
    Vorformatiert,  // pre
    Linie,          // hr
    Tabelle,        // table
    Abschnitt,      // thead, tbody, tfoot
    Zeile,          // tr
    Zelle,          // td
    Kopfzelle,      // th
    Titel,          // caption
};
HtmlRolle HtmlElementRolle(const char* name);
// Whether the element's content stands on lines of its own.
bool HtmlRolleBlock(HtmlRolle r);

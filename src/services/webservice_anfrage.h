#pragma once
// A web service's answer as an XML document, and the layer search in it.
//
// Answers are parsed with pugixml from the text the HTTP layer decoded (its charset, else
// the XML declaration, else UTF-8 or Windows-1252), so a declared encoding never makes the
// parser read the bytes a second way. A document type declaration is skipped, never
// interpreted: entities it defines are not expanded, however they nest.
#include "common/http.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>

// Where and why an answer was not well-formed.
struct XmlParseFehler
{
    int code = 0;               // the parser's status number
    QString grund;              // its description, ending in a line break
    int zeile = 0;              // 1-based line of the fault
    int spalte = 0;             // 1-based position in that line
    int position = 0;           // characters before the fault in the whole text
    QString quelltext;          // the faulty line
    // The line of the start tag of the element that was open where the parser stopped
    // (the parser notices a broken element only at its end); the repair cuts that element.
    QString elementZeile;
};

// Time limits of the catalogue's requests (capabilities, fallback download, manual request).
inline HttpOptionen WebServiceHttpOptionen;

// The document of the last WebServiceAnfrage that loaded an answer, else none.
inline std::shared_ptr<pugi::xml_document> WebServiceXML;
// Entries of the last SuchInXML result minus one (-1 for an empty result).
inline int LayerIndexMax = -1;
// The HTTP status of the last WebServiceAnfrage (0 when no answer came).
inline long WebServiceHttpStatus = 0;
// The service error of the last answer (an Errors/Error/Code element), else empty.
inline QString WebServiceFehlerCode;
inline QString WebServiceFehlerText;

// Parses a text. False with the fault described in *fehler.
bool XmlTextLaden(pugi::xml_document& dok, const QString& text, XmlParseFehler* fehler);
// The same on the text's UTF-8 bytes.
bool XmlUtf8Laden(pugi::xml_document& dok, const QByteArray& utf8, XmlParseFehler* fehler);
// The node written back as text, without indentation or added line breaks.
QString XmlSerialisieren(const pugi::xml_node& knoten);
// The same as UTF-8 bytes (large answers are searched without a second copy as text).
QByteArray XmlSerialisierenUtf8(const pugi::xml_node& knoten);
// The node's content written back as text (its start and end tags left out).
QString XmlInhaltSerialisieren(const pugi::xml_node& knoten);

// `xmlText` without every "<tag>" and "</tag>" (case-sensitive); tags with attributes stay.
QString XmlTagsEntfernen(const QString& xmlText, const QString& tagName);
// `inhalt` without the element whose start tag the (trimmed) error line is: from that line's
// text up to and including the first matching end tag.
QString FehlerElementEntfernen(const QString& fehlertext, const QString& inhalt);
// The message of an unparsable answer.
QString ParseFehlerMeldung(const XmlParseFehler& f);

// Pairs of layer name and title: every `nameTag` child of every `elementName` element; a
// layer without nested layers gives name~title (a CDATA title its bare text), a layer with
// nested layers one entry per nested layer and title that follows it. Entries joined by
// "}{". Sets LayerIndexMax.
QString SuchInXML(const pugi::xml_document& dok, const QString& elementName, const QString& nameTag,
                  const QString& titelTag);

// The fallback request as text, held to the size cap of WebServiceHttpOptionen; the marker
// "<HTTP Download ohne Ergebnis" when it fails.
QString HttpDownloadAlsText(const QString& anfrageURL, const QString& login = QString(),
                            const QString& passwort = QString());

// Sends the request and loads the answer. An answer that is not well-formed is repaired by
// removing the faulty element; a request that brought no answer is sent once more, within
// the same size cap, but not after a time-out (a silent host would keep the window waiting
// as long again), an answer beyond the cap or an error status. True when an answer was loaded and holds no service error. With
// `speichern` the serialised answer is written to `antwortDatei`. After a failed retry
// `anfrageURL` holds the retried text. An answer that cannot be parsed is reported in a
// message box unless it is an HTML page (it holds "h1") or the download failed.
bool WebServiceAnfrage(QString& antwortDatei, QString& anfrageURL, bool speichern, const QString& login = QString(),
                       const QString& passwort = QString());

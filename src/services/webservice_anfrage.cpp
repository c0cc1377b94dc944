#include "services/webservice_anfrage.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/http.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zeichen.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parser settings of every answer: white space kept, no document type interpreted.
constexpr unsigned int LadeOptionen = pugi::parse_default | pugi::parse_ws_pcdata;

struct Schreiber : pugi::xml_writer
{
    std::string text;
    void write(const void* daten, size_t größe) override { text.append(static_cast<const char*>(daten), größe); }
};

// Longest part of a server text that a message shows.
constexpr int MaxServerText = 300;

QString Kürzen(const QString& text)
{
    return text.size() > MaxServerText ? text.left(MaxServerText) + QStringLiteral(" ...") : text;
}

// The line (without its line end) that holds byte `offset` of the buffer.
QString ZeileBei(const QByteArray& puffer, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, puffer.size());
    qsizetype anfang = offset > 0 ? puffer.lastIndexOf('\n', offset - 1) + 1 : 0;
    if (offset < puffer.size() && puffer[offset] == '\n' && offset > 0)
        anfang = puffer.lastIndexOf('\n', offset - 1) + 1;
    qsizetype ende = puffer.indexOf('\n', anfang);
    if (ende < 0)
        ende = puffer.size();
    QByteArray z = puffer.mid(anfang, ende - anfang);
    if (z.endsWith('\r'))
        z.chop(1);
    return QString::fromUtf8(z);
}

// The byte offset of the start tag of the innermost element still open before `bis`;
// -1 when none is open. Comments, CDATA sections, processing instructions and declarations
// are stepped over; a tag cut off by `bis` ends the scan.
qsizetype OffenesElement(const QByteArray& p, qsizetype bis)
{
    struct Offen
    {
        QByteArray name;
        qsizetype start;
    };
    std::vector<Offen> stapel;
    qsizetype i = 0;
    auto überspringen = [&](const char* ende) {
        const qsizetype e = p.indexOf(ende, i);
        if (e < 0 || e >= bis)
            return false;
        i = e + qsizetype(std::strlen(ende));
        return true;
    };
    while (i < bis) {
        const qsizetype lt = p.indexOf('<', i);
        if (lt < 0 || lt >= bis)
            break;
        i = lt;
        if (p.mid(i, 4) == "<!--") {
            if (!überspringen("-->"))
                break;
        } else if (p.mid(i, 9) == "<![CDATA[") {
            if (!überspringen("]]>"))
                break;
        } else if (p.mid(i, 2) == "<?") {
            if (!überspringen("?>"))
                break;
        } else if (p.mid(i, 2) == "<!") {
            if (!überspringen(">"))
                break;
        } else {
            const bool ende = p.mid(i, 2) == "</";
            qsizetype n = i + (ende ? 2 : 1);
            qsizetype m = n;
            while (m < bis && !std::isspace(static_cast<unsigned char>(p[m])) && p[m] != '>' && p[m] != '/')
                ++m;
            const QByteArray name = p.mid(n, m - n);
            // The end of the tag, quotes respected.
            char quote = 0;
            qsizetype k = m;
            for (; k < bis; ++k) {
                const char c = p[k];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            if (k >= bis || p[k] != '>')
                break;
            if (ende) {
                while (!stapel.empty() && stapel.back().name != name)
                    stapel.pop_back();
                if (!stapel.empty())
                    stapel.pop_back();
            } else if (p[k - 1] != '/' && !name.isEmpty()) {
                stapel.push_back({name, lt});
            }
            i = k + 1;
        }
    }
    return stapel.empty() ? -1 : stapel.back().start;
}

}  // namespace

bool XmlTextLaden(pugi::xml_document& dok, const QString& text, XmlParseFehler* fehler)
{
    return XmlUtf8Laden(dok, text.toUtf8(), fehler);
}

bool XmlUtf8Laden(pugi::xml_document& dok, const QByteArray& puffer, XmlParseFehler* fehler)
{
    const pugi::xml_parse_result r = dok.load_buffer(puffer.constData(), size_t(puffer.size()), LadeOptionen,
                                                     pugi::encoding_utf8);
    if (r)
        return true;
    if (fehler) {
        const qsizetype off = std::clamp<qsizetype>(qsizetype(r.offset), 0, puffer.size());
        const QString vorher = QString::fromUtf8(puffer.left(off));
        fehler->code = int(r.status);
        fehler->grund = QString::fromUtf8(r.description()) + QStringLiteral("\r\n");
        fehler->position = int(vorher.size());
        fehler->zeile = int(vorher.count(QLatin1Char('\n'))) + 1;
        fehler->spalte = int(vorher.size() - (vorher.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
        fehler->quelltext = puffer.isEmpty() ? QString() : ZeileBei(puffer, off);
        const qsizetype offen = OffenesElement(puffer, off);
        fehler->elementZeile = offen >= 0 ? ZeileBei(puffer, offen) : fehler->quelltext;
    }
    return false;
}

QString XmlSerialisieren(const pugi::xml_node& knoten)
{
    Schreiber s;
    knoten.print(s, "", pugi::format_raw);
    return QString::fromStdString(s.text);
}

QByteArray XmlSerialisierenUtf8(const pugi::xml_node& knoten)
{
    Schreiber s;
    knoten.print(s, "", pugi::format_raw);
    return QByteArray::fromStdString(s.text);
}

QString XmlInhaltSerialisieren(const pugi::xml_node& knoten)
{
    Schreiber s;
    for (pugi::xml_node k = knoten.first_child(); k; k = k.next_sibling())
        k.print(s, "", pugi::format_raw);
    return QString::fromStdString(s.text);
}

QString XmlTagsEntfernen(const QString& xmlText, const QString& tagName)
{
    QString t = xmlText;
    t.remove(QLatin1Char('<') + tagName + QLatin1Char('>'));
    t.remove(QStringLiteral("</") + tagName + QLatin1Char('>'));
    return t;
}

QString FehlerElementEntfernen(const QString& fehlertext, const QString& inhalt)
{
    const QString f = TrimZeichen(fehlertext, QStringLiteral(" "));
    const qsizetype p = inhalt.indexOf(f);
    const QString vorher = p > 0 ? inhalt.left(p) : QString();
    const QString ende = QStringLiteral("</") + f.mid(1);
    const qsizetype q = inhalt.indexOf(ende);
    // Without the end tag the text is taken from the end tag's length on, counted from 1.
    const QString nachher = inhalt.mid(q < 0 ? ende.size() - 1 : q + ende.size());
    return vorher + nachher;
}

QString ParseFehlerMeldung(const XmlParseFehler& f)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Dienst nicht erreichbar oder ungültig!") + crlf + crlf + f.grund + crlf +
           QStringLiteral("due to the following error.") + crlf + QStringLiteral("Error #: ") + QString::number(f.code) +
           QStringLiteral(": ") + f.grund + QStringLiteral("Line #: ") + QString::number(f.zeile) + crlf +
           QStringLiteral("Line Position: ") + QString::number(f.spalte) + crlf + QStringLiteral("Position In File: ") +
           QString::number(f.position) + crlf + QStringLiteral("Source Text: ") + Kürzen(f.quelltext) + crlf +
           QStringLiteral("Document URL: ") + QStringLiteral("!   ");
}

QString SuchInXML(const pugi::xml_document& dok, const QString& elementName, const QString& nameTag,
                  const QString& titelTag)
{
    const std::string e = elementName.toStdString();
    const std::string t = titelTag.toStdString();
    QString ergebnis;
    try {
        const pugi::xpath_query namen(("descendant::" + e + "/child::" + nameTag.toStdString()).c_str());
        const pugi::xpath_query unterQ(("following-sibling::" + e).c_str());
        const pugi::xpath_query titelQ(("following-sibling::" + t).c_str());
        for (const pugi::xpath_node& nk : namen.evaluate_node_set(dok)) {
            // The content of the name element: a start tag with attributes is no part of
            // the name a map request sends.
            const QString name = XmlInhaltSerialisieren(nk.node());
            if (name.isEmpty())
                continue;
            const QString nameGetrimmt = TrimZeichen(name, QStringLiteral(" "));
            if (!unterQ.evaluate_boolean(nk)) {
                for (const pugi::xpath_node& tk : titelQ.evaluate_node_set(nk)) {
                    QString titel = XmlTagsEntfernen(XmlSerialisieren(tk.node()), titelTag);
                    if (titel.contains(QLatin1String("[CDATA[")))
                        titel = TextFeld(TextFeld(titel, 3, QStringLiteral("[")), 1, QStringLiteral("]"));
                    ergebnis += QStringLiteral("}{") + nameGetrimmt + QLatin1Char('~') + TrimZeichen(titel, QStringLiteral(" "));
                }
            } else {
                for (const pugi::xpath_node& u : unterQ.evaluate_node_set(nk))
                    for (const pugi::xpath_node& tk : titelQ.evaluate_node_set(u))
                        ergebnis += QStringLiteral("}{") + nameGetrimmt + QLatin1Char('~') +
                                    TrimZeichen(XmlTagsEntfernen(XmlSerialisieren(tk.node()), titelTag), QStringLiteral(" "));
            }
        }
    } catch (const pugi::xpath_exception&) {
        // A name that is no valid XPath step finds nothing.
    }
    ergebnis = UTF8Umlaute(ergebnis.mid(2));
    LayerIndexMax = ergebnis.isEmpty() ? -1 : int(ergebnis.count(QStringLiteral("}{")));
    return ergebnis;
}

QString HttpDownloadAlsText(const QString& anfrageURL, const QString& login, const QString& passwort)
{
    // Held to the same size cap as the first request: a fallback never fetches more.
    const HttpAntwort antwort = HttpAnfrage(anfrageURL, login, passwort, WebServiceHttpOptionen);
    if (!antwort.erfolg)
        return QStringLiteral("<HTTP Download ohne Ergebnis");
    return HttpTextDekodieren(antwort.inhalt);
}

bool WebServiceAnfrage(QString& antwortDatei, QString& anfrageURL, bool speichern, const QString& login,
                       const QString& passwort)
{
    WebServiceFehlerCode.clear();
    WebServiceFehlerText.clear();
    auto dok = std::make_shared<pugi::xml_document>();
    const HttpAntwort antwort = HttpAnfrage(anfrageURL, login, passwort, WebServiceHttpOptionen);
    WebServiceHttpStatus = antwort.status;
    XmlParseFehler fehler;
    bool geladen = XmlUtf8Laden(*dok, antwort.erfolg ? HttpTextDekodierenUtf8(antwort.inhalt, antwort.inhaltsTyp) : QByteArray(),
                                &fehler);
    WebServiceXML.reset();
    bool html = false;
    // No second request after a time-out (a silent host would keep the window waiting as
    // long again), after an answer beyond the size cap or after an error status: the same
    // request would give the same answer.
    const bool endgültig = antwort.zeitÜberschritten || antwort.zuGroß ||
                           (antwort.status != 0 && (antwort.status < 200 || antwort.status > 299));
    if (!geladen && endgültig) {
        anfrageURL = QStringLiteral("<HTTP Download ohne Ergebnis");
    } else if (!geladen) {
        // An answer that came but is not well-formed is repaired from its own bytes; only
        // a request that brought no answer at all is sent once more.
        anfrageURL = antwort.erfolg ? HttpTextDekodieren(antwort.inhalt) : HttpDownloadAlsText(anfrageURL, login, passwort);
        // A web server's HTML error page is no broken capabilities document: the repair may
        // cut its heading away, so it is recognised before.
        html = anfrageURL.contains(QLatin1String("<h1")) || anfrageURL.contains(QLatin1String("<H1"));
        anfrageURL = FehlerElementEntfernen(fehler.elementZeile, anfrageURL);
        fehler = {};
        geladen = XmlTextLaden(*dok, anfrageURL, &fehler);
        if (anfrageURL == QLatin1String("ohne"))
            geladen = false;
    }
    if (geladen) {
        if (speichern) {
            try {
                DateiSchreiben(antwortDatei, XmlSerialisieren(*dok));
            } catch (const DateiFehler&) {
                // The answer stays in the document; the file is a convenience copy.
            }
        }
        const pugi::xml_node code = dok->first_element_by_path("ItemSearchResponse/OperationRequest/Errors/Error/Code");
        WebServiceXML = dok;
        if (code) {
            WebServiceFehlerCode = QString::fromUtf8(code.text().get());
            WebServiceFehlerText = QString::fromUtf8(
                dok->first_element_by_path("ItemSearchResponse/OperationRequest/Errors/Error/Message").text().get());
            return false;
        }
        return true;
    }
    if (!html && !anfrageURL.contains(QLatin1String("h1")) && !anfrageURL.contains(QLatin1String("HTTP Download ohne Ergebnis"))) {
        Meldungen().Zeigen(ParseFehlerMeldung(fehler), QStringLiteral("Error Web-Service"), Knöpfe::Ok, Symbol::Fehler,
                           Antwort::Ok);
        MsgBoxAntwort = QString::number(MsgBoxErgebnis::OK);
    }
    return false;
}

// Answers as XML documents: parsing, faults and their repair, the layer search and what
// the row request takes from a capabilities document.
#include "common/http.h"
#include "services/dienst_anfrage.h"
#include "services/webservice_anfrage.h"
#include "support/pfade.h"
#include "support/testhilfe.h"

#include <gtest/gtest.h>

namespace {

const QString Daten = Testdaten("/services/katalog/");

// A fixture as the HTTP layer decodes it.
QString Text(const char* datei)
{
    return HttpTextDekodieren(Bytes(Daten + QLatin1String(datei)));
}

}  // namespace

TEST(KatalogXml, SuchInXMLListetBenannteBlätter)
{
    pugi::xml_document d;
    XmlParseFehler f;
    ASSERT_TRUE(XmlTextLaden(d, Text("caps111.xml"), &f)) << f.grund.toStdString();
    // The group "gruppe" has nested layers after its title: it gives no entry of its own.
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")),
              U("flurstuecke~Flurstücke &amp; Gebäude}{gebaeude~Gebäude <neu>}{ortho~Luftbild"));
    EXPECT_EQ(LayerIndexMax, 2);

    ASSERT_TRUE(XmlTextLaden(d, QStringLiteral("<a><Layer><Title>x</Title></Layer></a>"), &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), QString());
    EXPECT_EQ(LayerIndexMax, -1);

    // A name written with an attribute is its content; a default namespace changes nothing.
    ASSERT_TRUE(XmlTextLaden(d, Text("caps130.xml"), &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), QStringLiteral("dop20~DOP 20"));

    // A CDATA title in the nested-layer branch keeps its markup.
    ASSERT_TRUE(XmlTextLaden(d, QStringLiteral("<a><Layer><Name>g</Name><Layer><Name>k</Name></Layer><Title><![CDATA[T]]></Title></Layer></a>"), &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")),
              QStringLiteral("g~<![CDATA[T]]>"));

    // Umlauts that arrived as two Windows-1252 characters are repaired.
    ASSERT_TRUE(XmlTextLaden(d, QStringLiteral("<a><Layer><Name>n</Name><Title>Geb\u00c3\u00a4ude</Title></Layer></a>"), &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), U("n~Gebäude"));
}

TEST(KatalogXml, Windows1252UndEntityBombe)
{
    pugi::xml_document d;
    XmlParseFehler f;
    ASSERT_TRUE(XmlTextLaden(d, Text("cp1252.xml"), &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), U("strassen~Straßen und Plätze"));

    // The bomb's entities are never expanded: the title stays one short reference.
    ASSERT_TRUE(XmlTextLaden(d, Text("entity_bomb.xml"), &f));
    const QString x = XmlSerialisieren(d);
    EXPECT_LT(x.size(), 400);
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), QStringLiteral("bombe~&amp;lol9;"));
}

TEST(KatalogXml, ParseFehlerUndReparatur)
{
    pugi::xml_document d;
    XmlParseFehler f;
    const QString text = Text("fehlerzeile.xml");
    ASSERT_FALSE(XmlTextLaden(d, text, &f));
    EXPECT_EQ(f.zeile, 9);
    EXPECT_EQ(f.quelltext, QStringLiteral("Grenzen <Gemeinde und Kreis"));
    EXPECT_EQ(f.elementZeile, QStringLiteral("<Abstract>"));
    EXPECT_EQ(text.mid(f.position - f.spalte + 1, f.quelltext.size()), f.quelltext);
    const QString meldung = ParseFehlerMeldung(f);
    EXPECT_TRUE(meldung.startsWith(U("Dienst nicht erreichbar oder ungültig!\r\n\r\n")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("Line #: 9\r\nLine Position: ")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("Source Text: Grenzen <Gemeinde und Kreis\r\n")));

    // The element whose start tag stands alone on its line is cut out; the rest loads.
    const QString repariert = FehlerElementEntfernen(f.elementZeile, text);
    EXPECT_FALSE(repariert.contains(QStringLiteral("Abstract")));
    ASSERT_TRUE(XmlTextLaden(d, repariert, &f));
    EXPECT_EQ(SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")), QStringLiteral("gut~Gut"));

    // An empty error line keeps nothing before the first "</" and cuts up to it.
    EXPECT_EQ(FehlerElementEntfernen(QString(), QStringLiteral("ab</c>d")), QStringLiteral("c>d"));
    EXPECT_EQ(FehlerElementEntfernen(QString(), QStringLiteral("<HTTP Download ohne Ergebnis")),
              QStringLiteral("HTTP Download ohne Ergebnis"));
    EXPECT_EQ(FehlerElementEntfernen(QStringLiteral("  <x>  "), QStringLiteral("a<x>1</x>b")), QStringLiteral("ab"));

    // Empty and HTML answers.
    EXPECT_FALSE(XmlTextLaden(d, QString(), &f));
    EXPECT_EQ(f.quelltext, QString());
    EXPECT_FALSE(XmlTextLaden(d, Text("html_h1.html"), &f));
    EXPECT_TRUE(f.quelltext.contains(QStringLiteral("h1")));
    EXPECT_EQ(XmlTagsEntfernen(QStringLiteral("<N>a</N><N x=\"1\">b</N>"), QStringLiteral("N")), QStringLiteral("a<N x=\"1\">b"));
}

TEST(KatalogXml, CapabilitiesAuswerten)
{
    pugi::xml_document d;
    XmlParseFehler f;
    ASSERT_TRUE(XmlTextLaden(d, Text("caps111.xml"), &f));
    CapabilitiesWerte w = CapabilitiesAuswerten(XmlSerialisieren(d));
    EXPECT_TRUE(w.capabilities);
    EXPECT_EQ(w.legende, QStringLiteral("http://127.0.0.1/legende?a=1&LAYER=flurstuecke"));
    EXPECT_EQ(w.maßstab, QStringLiteral("ScaleHint: min=\"0.5\" max=\"100\""));

    ASSERT_TRUE(XmlTextLaden(d, Text("caps130.xml"), &f));
    w = CapabilitiesAuswerten(XmlSerialisieren(d));
    EXPECT_EQ(w.maßstab, QStringLiteral("1000-50000"));
    EXPECT_EQ(w.legende, QString());

    ASSERT_TRUE(XmlTextLaden(d, Text("ausnahme.xml"), &f));
    w = CapabilitiesAuswerten(XmlSerialisieren(d));
    EXPECT_FALSE(w.capabilities);
    EXPECT_EQ(w.maßstab, QStringLiteral("frei"));
}

// The answer's UTF-8 bytes for the parser are always the text the HTTP layer decodes.
TEST(KatalogXml, AntwortBytesWieDekodierterText)
{
    const struct
    {
        QByteArray inhalt;
        const char* typ;
    } fälle[] = {
        {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Stra\xc3\x9f" "e</a>"), ""},
        {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>kaputt \xff</a>"), ""},
        {QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Stra\xdf" "e</a>"), ""},
        {QByteArray("\xef\xbb\xbf<a>\xc3\xa4</a>"), ""},
        {QByteArray("<a>\xc3\xa4</a>"), "text/xml; charset=ISO-8859-1"},
        {QByteArray("<a>\xc3\xa4</a>"), "text/xml; charset=utf-8"},
        {QByteArray("<a>\xe4</a>"), "text/xml"},
        {QByteArray("<a>\xc3\xa4</a>"), "text/xml"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(HttpTextDekodierenUtf8(f.inhalt, QString::fromUtf8(f.typ)),
                  HttpTextDekodieren(f.inhalt, QString::fromUtf8(f.typ)).toUtf8())
            << f.inhalt.toStdString() << " " << f.typ;
}

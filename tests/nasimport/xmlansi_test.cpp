// Converting an XML file from UTF-8 to Windows-1252.
#include "nastools_hilfe.h"
#include "support/testordner.h"

using namespace naswerkzeuge;
using namespace nastools_test;

namespace {

// Uses the external iconv program as an independent reference, so the test needs it on the search
// path and fails without it.
TEST(XMLUTF8nachANSI, GleichIconvBisAufDenNamenDerKodierung)
{
    Testordner d;
    const QString ein = Kopie(d, "umlaute.xml");
    const Ergebnis e = XMLUTF8nachANSI(ein, AnsiAusgabe(ein));
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.ausgabe, ein + "_Ansi.xml");
    QProcess iconv;
    iconv.setStandardInputFile(ein);
    iconv.start("iconv", {"-f", "utf-8", "-t", "cp1252"});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    // Without transliteration iconv stops with an error at a character cp1252 lacks, so the
    // fixture may hold only characters of that code page.
    ASSERT_EQ(iconv.exitCode(), 0);
    QByteArray erwartet = iconv.readAllStandardOutput();
    // iconv converts the bytes but leaves the XML declaration's text alone, so the expected name
    // is put in here.
    erwartet.replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
    EXPECT_EQ(Lesen(e.ausgabe), erwartet);
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    EXPECT_EQ(Lesen(ein), Lesen(Fixture("umlaute.xml")));
}

TEST(XMLUTF8nachANSI, ZeichenAusserhalbAlsVerweisOhneBom)
{
    Testordner d;
    // Code page characters become one byte (U+00F3 gives F3), others a decimal reference: U+0141
    // gives &#321;, and one beyond 16 bits a single &#128512;, not two surrogates. The literal is
    // split after \xf3 because a hex escape would swallow the following d as another digit.
    struct Fall
    {
        QByteArray ein, aus;
    } fälle[] = {
        // a byte-order mark, a declaration without encoding, characters outside the code page
        {Lesen(Fixture("lstrich.xml")),
         "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n"
         "<name>&#321;\xf3" "d&#378;: Wa&#322;&#281;sa \x80 &#128512;</name>\r\n"},
        // no declaration at all
        {"<a>\xc3\xa4</a>\n", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xe4</a>\n"},
        // single quotes, another name
        {"<?xml version='1.0' encoding='utf8'?><a/>", "<?xml version='1.0' encoding=\"windows-1252\"?><a/>"},
    };
    for (const Fall& f : fälle) {
        const QString ein = d.path() + "/x.xml";
        // Every round reuses x.xml, so from the second on the conversion must also replace an
        // existing output.
        Schreiben(ein, f.ein);
        const Ergebnis e = XMLUTF8nachANSI(ein, AnsiAusgabe(ein));
        ASSERT_TRUE(e.ok) << e.fehler.toStdString();
        EXPECT_EQ(Lesen(e.ausgabe).toStdString(), f.aus.toStdString());
        EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    }
}

TEST(XMLUTF8nachANSI, SchlechteEingabe)
{
    Testordner d;
    const QString ein = Kopie(d, "kein_utf8.xml");
    // An older output put in place beforehand shows that a failed conversion leaves it untouched.
    Schreiben(AnsiAusgabe(ein), "alt");
    Ergebnis e = XMLUTF8nachANSI(ein, AnsiAusgabe(ein));
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.fehler.contains("keine UTF-8-Datei")) << e.fehler.toStdString();
    EXPECT_EQ(Lesen(AnsiAusgabe(ein)), QByteArray("alt"));
    EXPECT_EQ(Lesen(ein), Lesen(Fixture("kein_utf8.xml")));
    // the output never replaces its input
    e = XMLUTF8nachANSI(ein, ein);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(Lesen(ein), Lesen(Fixture("kein_utf8.xml")));
    e = XMLUTF8nachANSI(d.path() + "/fehlt.xml", d.path() + "/fehlt.xml_Ansi.xml");
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.fehler.contains("nicht lesbar"));
    // The two are the input copy and the old output; listing hidden files too would reveal a
    // leftover temporary file.
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace

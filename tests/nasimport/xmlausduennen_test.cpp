// Thinning a NAS file to the feature types of the reduction list.
#include "common/zitat.h"
#include "nastools_hilfe.h"
#include "support/frist.h"
#include "support/pfade.h"
#include "support/testordner.h"
#include "support/wachstum.h"

using namespace naswerkzeuge;
using namespace nastools_test;

namespace {

const QString Liste = Quellordner("/config/ALKIS_Objektreduzierung.dat");

TEST(XMLAusdünnen, BehältDieTypenDerListe)
{
    Testordner d;
    const QString ein = Kopie(d, "fm_a.xml");   // gml:featureMember, LF line ends
    QStringList log;
    Rückmeldung r;
    r.log = [&](const QString& t) { log << t; };
    const Ergebnis e = XMLAusdünnen(ein, ReduktionslisteLesen(Liste), r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.ausgabe, ein + "_Ausdünnen.xml");
    EXPECT_EQ(Lesen(e.ausgabe), Lesen(Fixture("erwartet_ausduennen.xml")));
    EXPECT_EQ(e.objekte, 3);
    EXPECT_EQ(e.übersprungen, 2);
    EXPECT_EQ(Lesen(ein), Lesen(Fixture("fm_a.xml")));
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    const std::map<QString, int> erwartet = {{"AX_Flurstueck", 1}, {"AX_Person", 1}, {"AX_Anschrift", 1}};
    EXPECT_EQ(GdalZählen(e.ausgabe), erwartet);
    EXPECT_EQ(log, QStringList{", XML-Datei nach " + PfadText(e.ausgabe) + " erzeugt"});
}

TEST(XMLAusdünnen, SchließtWasDerKopfOffenLässt)
{
    Testordner d;
    struct Fall
    {
        QByteArray text;
        QStringList typen;
        QByteArray erwartet;
    } fälle[] = {
        // an empty list keeps no object: the header and the closing lines
        {Lesen(Fixture("wfs_a.xml")), {}, QByteArray()},
        // a root of another kind, the objects on one line, a type in other letter case
        {"<?xml version=\"1.0\"?>\n<wfs:FeatureCollection xmlns:wfs=\"w\" xmlns:gml=\"g\"><!-- <x> --><wfs:member><AX_A gml:id=\"1\"/>"
         "</wfs:member><wfs:member><AX_B gml:id=\"2\"/></wfs:member></wfs:FeatureCollection>\n",
         {"ax_b"},
         "<?xml version=\"1.0\"?>\r\n<wfs:FeatureCollection xmlns:wfs=\"w\" xmlns:gml=\"g\"><!-- <x> -->\r\n"
         "<wfs:member><AX_B gml:id=\"2\"/></wfs:member>\r\n</wfs:FeatureCollection>\r\n"},
    };
    const QByteArray kopf = Lesen(Fixture("wfs_a.xml")).left(Lesen(Fixture("wfs_a.xml")).indexOf("      <wfs:member>"));
    fälle[0].erwartet = kopf + "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    for (const Fall& f : fälle) {
        const QString ein = d.path() + "/x.xml";
        Schreiben(ein, f.text);
        const Ergebnis e = XMLAusdünnen(ein, f.typen);
        ASSERT_TRUE(e.ok) << e.fehler.toStdString();
        EXPECT_EQ(Lesen(e.ausgabe).toStdString(), f.erwartet.toStdString());
        EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    }
}

TEST(XMLAusdünnen, SchlechteEingabeBehältAlteAusgabe)
{
    for (const char* name : {"abgeschnitten.xml", "kein_wrapper.xml"}) {
        SCOPED_TRACE(name);
        Testordner d;
        const QString ein = Kopie(d, name);
        Schreiben(AusdünnenAusgabe(ein), "alt");
        const Ergebnis e = XMLAusdünnen(ein, {"AX_Flurstueck"});
        EXPECT_FALSE(e.ok);
        EXPECT_FALSE(e.fehler.isEmpty());
        EXPECT_EQ(Lesen(AusdünnenAusgabe(ein)), QByteArray("alt"));
        EXPECT_EQ(Lesen(ein), Lesen(Fixture(name)));
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(ReduktionslisteLesen, Zeilenregeln)
{
    Testordner d;
    const QString pfad = d.path() + "/liste.dat";
    // a marker before every name; "*" anywhere makes a comment; blank lines and a last line
    // without CR LF do not count; a name without marker loses its first letter
    Schreiben(pfad, "* Kommentar\r\n+AX_Flurstueck\r\n  -AX_Person  \r\n\r\n   \r\nAX_Gebaeude\r\n+AX_Weg * alt\r\n+AX_Wald");
    EXPECT_EQ(ReduktionslisteLesen(pfad), (QStringList{"AX_Flurstueck", "AX_Person", "X_Gebaeude"}));
    EXPECT_TRUE(ReduktionslisteLesen(d.path() + "/fehlt.dat").isEmpty());
    // the shipped list: Windows-1252 comments, CR LF, the compilation's types
    const QByteArray roh = Lesen(Liste);
    EXPECT_TRUE(roh.endsWith("\r\n"));
    EXPECT_FALSE(roh.contains("\n\n"));
    const QStringList typen = ReduktionslisteLesen(Liste);
    for (const char* t : {"AX_Flurstueck", "AX_Buchungsstelle", "AX_Buchungsblatt", "AX_Namensnummer", "AX_Person", "AX_Anschrift"})
        EXPECT_TRUE(typen.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(typen.contains("AX_Gebaeude"));
}

// A line of long blank runs around its name is trimmed once, not a blank at a time: the
// line costs what sixteen lists of a line of a sixteenth of its blanks cost, where a copy
// or a move of the rest for each blank makes it cost the square of its blanks.
TEST(ReduktionslisteLesen, VieleLeerzeichenKostenIhreLänge)
{
    Testordner d;
    const auto liste = [&d](int leerzeichen) {
        const QString pfad = d.path() + QStringLiteral("/liste_%1.dat").arg(leerzeichen);
        const QByteArray blanks(leerzeichen, ' ');
        Schreiben(pfad, blanks + "+AX_Flurstueck" + blanks + "\r\n");
        return pfad;
    };
    // Lines of 16,398 characters: a copy of the rest for each blank grew 13-fold here, good
    // code 1.1- to 1.8-fold. (Removing a blank from the front of a QString moves no rest: that
    // form is as quick as the one pass.)
    constexpr int klein = 8192;
    const std::map<int, QString> listen = {{WachstumTeile, liste(klein)}, {1, liste(WachstumTeile * klein)}};
    Frist frist(120, "the reading of reduction lists of long blank runs");
    const double wachstum = Wachstum(
        [&](int teile, int) {
            for (int i = 0; i < teile; ++i)
                ASSERT_EQ(ReduktionslisteLesen(listen.at(teile)), QStringList{"AX_Flurstueck"});
        },
        klein);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

// A list of many lines is read line by line in place: a list costs what sixteen lists of a
// sixteenth of its lines cost, where a copy of the rest of the list for each line makes it
// cost the square of its lines.
TEST(ReduktionslisteLesen, VieleZeilenKostenIhreLänge)
{
    Testordner d;
    const auto typen = [](int n) {
        QStringList t;
        for (int i = 0; i < n; ++i)
            t << QStringLiteral("AX_Typ%1").arg(i);
        return t;
    };
    const auto liste = [&](int n) {
        const QString pfad = d.path() + QStringLiteral("/liste_%1.dat").arg(n);
        QByteArray text;
        for (const QString& t : typen(n))
            text += " +" + t.toLatin1() + " \r\n";
        Schreiben(pfad, text);
        return pfad;
    };
    // Lists of 1,000 and 16,000 lines: a copy of the rest for each line grew 12- to 16-fold
    // here, good code 1.4- to 1.8-fold (the allocator keeps sixteen thousand names at once).
    constexpr int klein = 1000;
    const std::map<int, QString> listen = {{WachstumTeile, liste(klein)}, {1, liste(WachstumTeile * klein)}};
    const std::map<int, QStringList> soll = {{WachstumTeile, typen(klein)}, {1, typen(WachstumTeile * klein)}};
    Frist frist(120, "the reading of reduction lists of many lines");
    const double wachstum = Wachstum(
        [&](int teile, int) {
            for (int i = 0; i < teile; ++i)
                ASSERT_EQ(ReduktionslisteLesen(listen.at(teile)), soll.at(teile));
        },
        klein);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

}  // namespace

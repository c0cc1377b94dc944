// Merging NAS files and checking one for repeated gml:ids: outputs byte for byte, the peers'
// view of them, and what happens to bad input.
#include "common/zitat.h"
#include "nastools_hilfe.h"
#include "common/zitat.h"
#include "support/testordner.h"

#include <sys/stat.h>

using namespace naswerkzeuge;
using namespace nastools_test;

namespace {

struct Umgebung
{
    Testordner daten, arbeit;
    std::vector<QString> log;
    Rückmeldung r{[this](const QString& t) { log.push_back(t); }, {}, {}, {}};
    bool Geloggt(const QString& teil) const
    {
        for (const QString& l : log)
            if (l.contains(teil))
                return true;
        return false;
    }
    // no work database is left behind
    bool ArbeitLeer() const { return QDir(arbeit.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }
    bool NurEingaben(int n) const { return QDir(daten.path()).entryList(QDir::Files | QDir::Hidden).size() == n; }
};

TEST(XMLMerge, ZweiDateienMitGemeinsamenObjekten)
{
    Umgebung u;
    // a name with characters a shell or a path handling might take apart
    const QString a = Kopie(u.daten, "wfs_a.xml", "a b'$&;.xml");
    const QString b = Kopie(u.daten, "wfs_b.xml");   // LF line ends, a repeat inside, an object without id
    // while the run goes on, its key table lies in the working folder, for the user alone
    QStringList tabellen;
    u.r.log = [&](const QString& t) {
        u.log.push_back(t);
        for (const QFileInfo& i : QDir(u.arbeit.path()).entryInfoList(QDir::Files))
            if (i.fileName().startsWith("tmp_dao_xml_merge_") && i.permissions() == (QFile::ReadOwner | QFile::WriteOwner |
                                                                                      QFile::ReadUser | QFile::WriteUser))
                tabellen << i.fileName();
    };
    const mode_t alteMaske = umask(027);
    const Ergebnis e = XMLMerge({a, b}, u.arbeit.path(), u.r);
    umask(alteMaske);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_FALSE(tabellen.isEmpty());
    EXPECT_EQ(e.ausgabe, a + "_MERGE.xml");
    // the output beside the inputs has the mode of any new file of the user (umask 027)
    EXPECT_EQ(QFile::permissions(e.ausgabe) & 0x0777, 0x0640);
    EXPECT_EQ(Lesen(e.ausgabe), Lesen(Fixture("erwartet_merge.xml")));
    EXPECT_EQ(e.objekte, 7);
    EXPECT_EQ(Lesen(a), Lesen(Fixture("wfs_a.xml")));
    EXPECT_EQ(Lesen(b), Lesen(Fixture("wfs_b.xml")));
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    // GDAL counts every distinct id once
    const std::map<QString, int> erwartet = {{"AX_Flurstueck", 2}, {"AX_Person", 2}, {"AX_Gebaeude", 1},
                                             {"AX_Buchungsstelle", 1}, {"AX_Anschrift", 1}};
    EXPECT_EQ(GdalZählen(e.ausgabe), erwartet);
    EXPECT_TRUE(u.Geloggt("001.Datei XML-Merge in Bearbeitung: a b'$&amp;;.xml ..."));
    EXPECT_TRUE(u.Geloggt("002.Datei XML-Merge in Bearbeitung: wfs_b.xml ..."));
    // the log names the output escaped: an "&" of its path as "&amp;"
    EXPECT_TRUE(u.Geloggt(", XML-Dateien nach " + QString(e.ausgabe).replace(u'&', QStringLiteral("&amp;")) + " zusammengefügt..."));
    EXPECT_TRUE(u.ArbeitLeer());
}

TEST(XMLMerge, ObjekteAufEinerZeileWerdenGetrennt)
{
    Umgebung u;
    const QString a = Kopie(u.daten, "einzeilig.xml");
    const QString b = Kopie(u.daten, "wfs_b.xml");
    const Ergebnis e = XMLMerge({a, b}, u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    // the first file's eight objects with an id (repeats included), then the two new ones of b
    EXPECT_EQ(e.objekte, 10);
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
}

TEST(XMLMerge, FehlerLassenEingabenUndAlteAusgabeStehen)
{
    struct Fall
    {
        const char* zweite;
        bool gleichAusgabe;
        const char* meldung;
    } fälle[] = {
        {"fm_a.xml", false, "verschiedene Objektelemente"},
        {"kein_wrapper.xml", false, "weder gml:featureMember noch wfs:member"},
        {"abgeschnitten.xml", false, "ist unvollständig"},
        {"fehlt.xml", false, "nicht lesbar"},
        {nullptr, true, "zugleich eine Eingabedatei"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.meldung);
        Umgebung u;
        const QString a = Kopie(u.daten, "wfs_a.xml");
        const QString alt = a + "_MERGE.xml";
        const QByteArray altInhalt = f.gleichAusgabe ? Lesen(Fixture("wfs_b.xml")) : QByteArray("<alt/>\r\n");
        Schreiben(alt, altInhalt);
        const QString b = f.gleichAusgabe ? alt : f.zweite == QStringLiteral("fehlt.xml") ? u.daten.path() + "/fehlt.xml"
                                                                                     : Kopie(u.daten, f.zweite);
        const QByteArray vorher = Lesen(b);
        const Ergebnis e = XMLMerge({a, b}, u.arbeit.path(), u.r);
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.fehler.contains(QString::fromUtf8(f.meldung))) << e.fehler.toStdString();
        EXPECT_EQ(Lesen(alt), altInhalt);
        EXPECT_EQ(Lesen(a), Lesen(Fixture("wfs_a.xml")));
        EXPECT_EQ(Lesen(b), vorher);
        EXPECT_TRUE(u.ArbeitLeer());
        EXPECT_TRUE(u.NurEingaben(f.gleichAusgabe || f.zweite == QStringLiteral("fehlt.xml") ? 2 : 3));
    }
}

TEST(XMLIDPrüfung, WiederholteIdsInDieFehlerliste)
{
    Umgebung u;
    // a name with a terminal's controls, a line feed and a right-to-left override: the log
    // names the output through the escape
    const QString stamm = QString::fromUtf16(u"Wieder\x1b]0;t\x07\n\x202eholt");
    const QString ein = Kopie(u.daten, "wiederholt.xml", stamm + ".XML");
    const Ergebnis e = XMLIDPrüfung(ein, u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.wiederholungen, 3);
    EXPECT_EQ(e.ausgabe, u.daten.path() + "/" + stamm + "_Prüfung.xml");
    EXPECT_EQ(e.fehlerliste, e.ausgabe + ".err");
    EXPECT_EQ(Lesen(e.ausgabe), Lesen(Fixture("erwartet_pruefung.xml")));
    EXPECT_EQ(Lesen(e.fehlerliste), Lesen(Fixture("erwartet_pruefung.err")));
    EXPECT_EQ(Lesen(ein), Lesen(Fixture("wiederholt.xml")));
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    EXPECT_TRUE(u.Geloggt(", XML-Prüfung: ID: DEBBP0000000000a' mehrfach vorgefunden"));
    EXPECT_TRUE(u.Geloggt(", XML-Datei auf ID-Fehler geprüft und 3 Fehler gefunden! Export nach " + PfadText(u.daten.path()) +
                          "/Wieder&#x1B;]0;t&#x7;&#xA;&#x202E;holt_Prüfung.xml ..."));
    EXPECT_TRUE(u.ArbeitLeer());
}

TEST(XMLIDPrüfung, EinzeiligeDateiFindetWiederholungen)
{
    Umgebung u;
    const Ergebnis e = XMLIDPrüfung(Kopie(u.daten, "einzeilig.xml"), u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.wiederholungen, 3);
    EXPECT_EQ(e.objekte, 5);
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
}

TEST(XMLIDPrüfung, WiederholungenÜberVieleObjekte)
{
    // more ids than are held back before they go to the table: repeats of ids already in the
    // table and of ids still held back are both found
    Umgebung u;
    QByteArray t = "<r xmlns:wfs=\"w\" xmlns:gml=\"g\"><wfs:FeatureCollection>\n";
    for (int i = 0; i < 150000; ++i)
        t += "<wfs:member><AX_Person gml:id=\"P" + QByteArray::number(i) + "\"/></wfs:member>\n";
    for (int i : {5, 70000, 149999, 5})
        t += "<wfs:member><AX_Person gml:id=\"P" + QByteArray::number(i) + "\"/></wfs:member>\n";
    t += "</wfs:FeatureCollection></r>\n";
    const QString ein = u.daten.path() + "/viele.xml";
    Schreiben(ein, t);
    const Ergebnis e = XMLIDPrüfung(ein, u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.wiederholungen, 4);
    EXPECT_EQ(e.objekte, 150000);
}

TEST(XMLIDPrüfung, LangeEinzeiligeDatei)
{
    // a file on one line far larger than the reading buffer: it is looked at in pieces, and
    // no object is lost or split where a piece ends
    Umgebung u;
    QByteArray t = "<?xml version=\"1.0\"?><r xmlns:wfs=\"w\" xmlns:gml=\"g\"><wfs:FeatureCollection>";
    const QByteArray füllung(300, 'x');
    for (int i = 0; i < 40000; ++i)
        t += "<wfs:member><AX_Person gml:id=\"P" + QByteArray::number(i % 39000) + "\"><n>" + füllung +
             "</n></AX_Person></wfs:member>";
    t += "</wfs:FeatureCollection></r>";
    const QString ein = u.daten.path() + "/lang.xml";
    Schreiben(ein, t);
    const Ergebnis e = XMLIDPrüfung(ein, u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.wiederholungen, 1000);
    EXPECT_EQ(e.objekte, 39000);
    EXPECT_TRUE(Wohlgeformt(e.ausgabe));
    // one object per line in the output, the header and the closing part on lines of their own
    EXPECT_EQ(Lesen(e.ausgabe).count("\r\n"), 39000 + 3);
}

TEST(XMLIDPrüfung, OhneWiederholungBleibtNichtsStehen)
{
    Umgebung u;
    const QString ein = Kopie(u.daten, "wfs_a.xml");
    Schreiben(u.daten.path() + "/wfs_a_Prüfung.xml", "alt");
    const Ergebnis e = XMLIDPrüfung(ein, u.arbeit.path(), u.r);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.wiederholungen, 0);
    EXPECT_TRUE(e.ausgabe.isEmpty());
    EXPECT_TRUE(u.NurEingaben(1));
    EXPECT_TRUE(u.Geloggt(", XML-Datei auf ID-Fehler geprüft und keine Fehler gefunden..."));
}

TEST(XMLIDPrüfung, SchlechteEingabeUndAbbruchBehaltenAlteAusgabe)
{
    for (const char* name : {"abgeschnitten.xml", "kein_wrapper.xml", "viele.xml"}) {
        SCOPED_TRACE(name);
        Umgebung u;
        QString ein;
        if (QByteArray(name) == "viele.xml") {
            // enough objects for the cancel request to be looked at
            QByteArray t = "<?xml version=\"1.0\"?>\n<r xmlns:wfs=\"w\" xmlns:gml=\"g\"><wfs:FeatureCollection>\n";
            for (int i = 0; i < 25000; ++i)
                t += "<wfs:member><AX_Person gml:id=\"P" + QByteArray::number(i % 20000) + "\"/></wfs:member>\n";
            t += "</wfs:FeatureCollection></r>\n";
            ein = u.daten.path() + "/viele.xml";
            Schreiben(ein, t);
            u.r.abbrechen = [] { return true; };
        } else {
            ein = Kopie(u.daten, name);
        }
        const QString aus = PrüfungAusgabe(ein);
        Schreiben(aus, "alt");
        Schreiben(aus + ".err", "alt");
        const QByteArray vorher = Lesen(ein);
        const Ergebnis e = XMLIDPrüfung(ein, u.arbeit.path(), u.r);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.abgebrochen, QByteArray(name) == "viele.xml");
        EXPECT_EQ(Lesen(aus), QByteArray("alt"));
        EXPECT_EQ(Lesen(aus + ".err"), QByteArray("alt"));
        EXPECT_EQ(Lesen(ein), vorher);
        EXPECT_TRUE(u.NurEingaben(3));
        EXPECT_TRUE(u.ArbeitLeer());
    }
}

TEST(XMLIDPrüfung, AusgabenameErsetztNurDieEndungDesDateinamens)
{
    const char* fälle[][2] = {
        {"/daten/NAS1.XML", "/daten/NAS1_Prüfung.xml"},
        {"/daten/ordner.xml/Nas.xml", "/daten/ordner.xml/Nas_Prüfung.xml"},
        {"/daten/a.xml.xml", "/daten/a.xml_Prüfung.xml"},
        {"/daten/ordner.xml/nas", "/daten/ordner.xml/nas_Prüfung.xml"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(PrüfungAusgabe(QString::fromUtf8(f[0])), QString::fromUtf8(f[1]));
}

TEST(BlöckeEinlesen, ZeilenendenUndSchlüssel)
{
    // CR LF, LF and CR give the same blocks, every line ending in CR LF
    Testordner d;
    const QByteArray crlf = "<r>\r\n<wfs:member>\r\n<AX_A gml:id=\"Ab c\">\r\n</AX_A>\r\n</wfs:member>\r\n</r>\r\n";
    for (const QByteArray& ende : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        QByteArray t = crlf;
        t.replace("\r\n", ende);
        Schreiben(d.path() + "/x.xml", t);
        std::vector<std::string> blöcke;
        QString f;
        ASSERT_TRUE(BlöckeEinlesen(d.path() + "/x.xml", "wfs:member",
                                   [&](const Block& b) { blöcke.emplace_back(b.text); return true; }, &f));
        ASSERT_EQ(blöcke.size(), 3u);
        EXPECT_EQ(blöcke[0], "<r>\r\n");
        EXPECT_EQ(blöcke[1], "<wfs:member>\r\n<AX_A gml:id=\"Ab c\">\r\n</AX_A>\r\n</wfs:member>\r\n");
        EXPECT_EQ(blöcke[2], "</r>\r\n");
        EXPECT_EQ(ObjektSchlüssel(blöcke[1]), "Ab' c'");
        EXPECT_EQ(ObjektTyp(blöcke[1]), "AX_A");
    }
    EXPECT_EQ(ObjektSchlüssel("<a gml:id=\" \tX1 \"/>"), "X1");
    EXPECT_EQ(ObjektSchlüssel("<a gml:id=X1/>"), "");
    EXPECT_EQ(ObjektSchlüssel("<a>"), "");
}

}  // namespace

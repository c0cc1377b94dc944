// Identifiers, references, repeated members and the reference-system choice, each on a
// small NAS text of its own.
#include "nastest.h"

#include "common/meldung.h"
#include "nasimport/nasstatus.h"
#include "support/testhilfe.h"

#include <algorithm>

namespace {

// Builds small NAS deliveries as text, or alters the sample, imports them into a temporary
// environment and reads the resulting tables, callbacks and recorded messages back. KleineNas
// wraps the objects made by Flurstueck and Ref, Schreiben puts the text in the data folder, and
// the environment's Import fills the working database that the queries then see. The message
// service is shared by the whole process, so a test that counts questions or scripts an answer
// clears its lists first. The cast here is unchecked: the recording service must already be
// installed when a test calls this.
AufzeichnenderMeldungsDienst& Dienst() { return static_cast<AufzeichnenderMeldungsDienst&>(Meldungen()); }

// Objects go in verbatim, so callers pass well-formed XML with special characters already escaped.
// An empty list still gives a complete document, with a collection that has no members.
QString KleineNas(const QStringList& objekte, const QString& srs = "ETRS89_UTM33")
{
    QString t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                "<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
                "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                "xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\r\n"
                "<koordinatenangaben>\r\n<AA_Koordinatenreferenzsystemangaben>\r\n"
                "<crs xlink:href=\"urn:adv:crs:" + srs + "\"/>\r\n<standard>true</standard>\r\n"
                "</AA_Koordinatenreferenzsystemangaben>\r\n</koordinatenangaben>\r\n<enthaelt>\r\n<wfs:FeatureCollection>\r\n";
    for (const QString& o : objekte)
        t += "<wfs:member>\r\n" + o + "\r\n</wfs:member>\r\n";
    t += "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    return t;
}

// The file object closes on return, which flushes the text before the caller starts the import.
// UTF-8 matches the encoding that KleineNas declares.
QString Schreiben(NasImportUmgebung& u, const QString& name, const QString& text)
{
    const QString pfad = u.daten + name;
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return pfad;
}

// The parcel number is the same for every parcel made here; tests tell parcels apart by their id.
QString Flurstueck(const QString& id, const QString& inneres)
{
    return "<AX_Flurstueck gml:id=\"" + id + "\">\r\n" + inneres + "\r\n<flurstueckskennzeichen>12345600100012______</flurstueckskennzeichen>\r\n</AX_Flurstueck>";
}

// Ends with its own line break, so several calls can be concatenated into the inner text of one
// object.
QString Ref(const QString& rel, const QString& ziel) { return "<" + rel + " xlink:href=\"urn:adv:oid:" + ziel + "\"/>\r\n"; }

TEST(NasVerweise, MarkedIdsAndTheLinkRowsOfEachRelation)
{
    NasImportUmgebung u;
    const QString datei = Schreiben(u, "verweise.xml", KleineNas({
        "<AX_Buchungsstelle gml:id=\"DEBBAL00000000ab\">\r\n<buchungsart>1100</buchungsart>\r\n</AX_Buchungsstelle>",
        Flurstueck("DEBBAL0000000F01", Ref("istGebucht", "DEBBAL00000000ab") + Ref("istGebucht", "S2") + Ref("istGebucht", "S3") +
                                           Ref("weistAuf", "H1") + Ref("weistAuf", "H2") + Ref("weistAuf", "h3")),
        "<AX_Gebaeude gml:id=\"DEBBAL0000000G01\">\r\n" + Ref("zeigtAuf", "H1") + Ref("zeigtAuf", "H2") + "</AX_Gebaeude>",
        "<AX_Person gml:id=\"DEBBAL0000000M01\">\r\n<akademischerGrad>a</akademischerGrad>\r\n<akademischerGrad>b</akademischerGrad>\r\n"
        "<beruf>a</beruf>\r\n<beruf></beruf>\r\n</AX_Person>",
    }));
    ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString();
    // lower-case letters are marked in the id and in every reference to it
    EXPECT_EQ(u.Wert("SELECT id FROM AX_Buchungsstelle"), "DEBBAL00000000a'b'");
    // S2 and S3 name no object of this file and still get their rows: a link row does not depend
    // on its target being delivered.
    EXPECT_EQ(u.Spalte("SELECT AX_Buchungsstelle FROM \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" ORDER BY rowid"),
              QStringList({"DEBBAL00000000a'b'", "S2", "S3"}));
    // The three references of this relation share one row, joined by "; ". The mark is an
    // apostrophe behind a lower-case letter, so h3 becomes h'3 while H1 stays as it is.
    EXPECT_EQ(u.Spalte("SELECT ori_LagebezeichnungMitHausnummer FROM \"AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer\""),
              QStringList({"H1; H2; h'3"}));
    // another table: every reference a link row of its own, in file order; a building's
    // references go to the addresses with a house number only
    EXPECT_EQ(u.Spalte("SELECT AX_LagebezeichnungMitHausnummer FROM \"AX_Gebaeude_zeigtAuf#AX_LagebezeichnungMitHausnummer\" ORDER BY rowid"),
              QStringList({"H1", "H2"}));
    EXPECT_FALSE(DAO_TableExists(ALKISDatenbank, "AX_Gebaeude_zeigtAuf#AX_LagebezeichnungOhneHausnummer"));
    // a member twice: joined by ";"; an empty second occurrence repeats the first
    EXPECT_EQ(u.Wert("SELECT akademischerGrad FROM AX_Person"), "a;b");
    EXPECT_EQ(u.Wert("SELECT beruf FROM AX_Person"), "a;a");
}

TEST(NasVerweise, UnknownSystemIsAskedOnceAndTheChoiceIsStored)
{
    {
        SCOPED_TRACE("a choice: the first parcel gets it, the later ones the system's name");
        Dienst().einträge.clear();
        // Queues the answer to the coming question; it has to be there before the import runs.
        Dienst().texte.push_back("25833_33");
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Fixture("unbekanntes_system.xml")));
        EXPECT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(u.Spalte("SELECT srsName FROM AX_Flurstueck ORDER BY rowid"),
                  QStringList({"25833_33", "Bez: LOKAL_XY", "Bez: LOKAL_XY"}));
        // The stored system is the chosen one, not the LOKAL_XY of the file: 25833_33 splits into
        // EPSG 25833 and MKZ 33. In SQL a single NULL would make the whole concatenation NULL, so
        // this also proves that the missing height system is stored as empty text.
        EXPECT_EQ(u.Wert("SELECT Antragsnummer || '|' || Koordinatenreferenzsystem_Lage || '|' || Koordinatenreferenzsystem_Hoehe"
                         " || '|' || EPSG || '|' || MKZ FROM Antragsbeschreibung"),
                  "ohne|ETRS89_UTM33||25833|33");
    }
    {
        SCOPED_TRACE("unattended, no choice: nothing waits, the code stays unknown");
        Dienst().einträge.clear();
        // An answer left over from an earlier test would count as a choice here.
        Dienst().texte.clear();
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Fixture("unbekanntes_system.xml")));
        // asked once for the file, not again at every later object
        EXPECT_EQ(std::count_if(Dienst().einträge.begin(), Dienst().einträge.end(),
                                [](const auto& e) { return e.art == "Eingabe"; }),
                  1);
        // Wert reads the first row, the very parcel that received the code when a choice was made.
        EXPECT_EQ(u.Wert("SELECT srsName FROM AX_Flurstueck ORDER BY rowid"), "Bez: LOKAL_XY");
        EXPECT_EQ(u.Wert("SELECT EPSG || '|' || MKZ FROM Antragsbeschreibung"), "0000|0");
    }
    {
        SCOPED_TRACE("the chooser of the NAS window, when it gives one");
        Dienst().einträge.clear();
        NasImportUmgebung u;
        int gefragt = 0;
        NasImportOptionen o;
        // Answers in the same form as the message service, code and MKZ joined by an underscore.
        o.epsgWählen = [&] { ++gefragt; return QString("31468_4"); };
        ASSERT_TRUE(u.Import(u.Fixture("unbekanntes_system.xml"), o));
        EXPECT_EQ(gefragt, 1);
        EXPECT_EQ(u.Wert("SELECT Koordinatenreferenzsystem_Lage || '|' || EPSG FROM Antragsbeschreibung"), "DE_DHDN_3GK4|31468");
        // With a chooser set, the message service is not asked as well.
        EXPECT_TRUE(Dienst().einträge.empty());
    }
}

TEST(NasVerweise, ProtocolFileSwitchAndProgressReports)
{
    NasImportUmgebung u;
    const QString datei = u.Kopie(NasSample());
    NasImportOptionen o;
    o.protokollNichtSchreiben = true;
    QStringList labels, logZeilen, tabellen;
    int höchsterBalken = 0;
    // The callbacks write to locals of this test by reference, so these must outlive the import.
    // Labels and log lines are collected in order, while the table list and the head keep the last
    // call's value.
    o.anzeige.label1 = [&](const QString& t) { labels << t; };
    o.anzeige.protokoll = [&](const QString& z) { logZeilen << z; };
    // Keeping the maximum makes the check independent of the bar starting again; it also fails if
    // a value goes above 100.
    o.anzeige.balken2 = [&](int w, int) { höchsterBalken = std::max(höchsterBalken, w); };
    o.anzeige.tabellen = [&](const QStringList& t) { tabellen = t; };
    QString kopfSystem;
    o.anzeige.kopf = [&](const QString&, const QString& s) { kopfSystem = s; };
    ASSERT_TRUE(u.Import(datei, o));
    EXPECT_FALSE(QFile::exists(datei + ".prn"));
    EXPECT_TRUE(labels.contains("ALKIS: Werte/Arten ergänzen..."));
    EXPECT_EQ(labels.last(), "ALKIS-Daten komplett eingelesen");
    EXPECT_EQ(höchsterBalken, 100);
    // Switching off the protocol file does not silence the log callback.
    EXPECT_TRUE(logZeilen.last().endsWith(", ALKIS importiert...\r\n"));
    EXPECT_TRUE(tabellen.contains("AX_Flurstueck_istGebucht#AX_Buchungsstelle"));
    EXPECT_TRUE(tabellen.contains("Antragsbeschreibung"));
    EXPECT_FALSE(tabellen.filter("sqlite_").size());
    EXPECT_EQ(kopfSystem, "System: ETRS89_UTM33, EPSG: 25833 , MKZ: 33");
}

// The head the reader shows while it imports holds words of the delivery: a system no table
// knows, named with a terminal's controls, a right-to-left override, a backslash and the
// escape's "&", and such a request number (taken as the file spells it, "&amp;"). Each head
// the window is given shows them escaped, one shown text for one word.
TEST(NasVerweise, DerKopfZeigtDieWorteDerLieferungEscapt)
{
    // Without a queued answer the unknown system gets no choice, which leads to the fallback whose
    // preceding head is checked below.
    Dienst().einträge.clear();
    Dienst().texte.clear();
    NasImportUmgebung u;
    QString text = QString::fromUtf8(Bytes(NasSample()));
    // A hex escape in a C++ literal takes every hex digit that follows, so the character behind
    // 202e must not be one; q ends it.
    text.replace("ETRS89_UTM33", QString::fromUtf16(u"L&amp;\\\x1b]0;t\x07\x202eq"));
    text.replace("<antragsnr>2024-0815</antragsnr>", QString::fromUtf16(u"<antragsnr>N&amp;\\\x1b[2J\x202e</antragsnr>"));
    const QString datei = Schreiben(u, "kopf.xml", text);
    NasImportOptionen o;
    QStringList köpfe;
    // Two entries per call, request number first, so even indexes hold request numbers and odd
    // ones systems.
    o.anzeige.kopf = [&](const QString& antrag, const QString& system) { köpfe << antrag << system; };
    ASSERT_TRUE(u.Import(datei, o)) << u.ergebnis.log.toStdString();
    ASSERT_FALSE(köpfe.isEmpty());
    // The number is taken undecoded, so its "&amp;" is escaped once more to "&amp;amp;". The
    // system name is decoded to "&" first and therefore shows a single "&amp;".
    EXPECT_EQ(köpfe[0], QString::fromUtf16(u"AntragsNr.: N&amp;amp;\\&#x1B;[2J&#x202E;"));
    // before the unknown system falls back to "0000", the head names it
    EXPECT_TRUE(köpfe.contains(QString::fromUtf16(u"System: , EPSG: Bez: L&amp;\\&#x1B;]0;t&#x7;&#x202E;q , MKZ: ")))
        << köpfe.join('|').toStdString();
    // Covers the heads not compared word for word: no control character, delete or override may
    // reach the window in any of them.
    for (const QString& k : köpfe)
        for (const QChar c : k)
            EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() != 0x202E) << k.toStdString();
}

}  // namespace

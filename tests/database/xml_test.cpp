// Loading XML answers into table XML, and the gazetteer hit lines built from it.
#include "database/xmltabelle.h"
#include "common/global.h"
#include "hilfe.h"
#include "support/frist.h"
#include "support/wachstum.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <map>

namespace {
const QByteArray kWfs =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<wfs:FeatureCollection xmlns:wfs=\"http://www.opengis.net/wfs\" xmlns:gml=\"http://www.opengis.net/gml\" "
    "xmlns:dog=\"http://dog\" xmlns:iso19112=\"http://iso\" "
    "xsi:schemaLocation=\"http://dog http://srv/wfs?SERVICE=WFS&amp;VERSION=1.1.0;TYPENAME=dog:Kreise&amp;x=1\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "  <gml:featureMember>\n"
    "    <dog:Kreise><iso19112:geographicIdentifier>Köln</iso19112:geographicIdentifier>"
    "<dog:geom><gml:posList>10 20 30 40</gml:posList></dog:geom></dog:Kreise>\n"
    "  </gml:featureMember>\n"
    "  <gml:featureMember>\n"
    "    <dog:Kreise><gml:pos>a</gml:pos><gml:pos>b</gml:pos><dog:misch>vorn<dog:kind>k</dog:kind></dog:misch>"
    "<dog:cdata><![CDATA[x]]></dog:cdata><dog:erst><dog:z>z</dog:z>t</dog:erst></dog:Kreise>\n"
    "  </gml:featureMember>\n"
    "</wfs:FeatureCollection>\n";
}  // namespace

TEST(XMLDatenbankPfad, KeepsCaseAndEndsInSqlite)
{
    EXPECT_EQ(XMLDatenbankPfad(QStringLiteral("/TMP/Antwort/GAZ.XML")), QStringLiteral("/TMP/Antwort/GAZ.sqlite"));
    EXPECT_EQ(XMLDatenbankPfad(QStringLiteral("/t/tmp_dao_Gaz.xml")), QStringLiteral("/t/tmp_dao_Gaz.sqlite"));
    EXPECT_EQ(XMLDatenbankPfad(QStringLiteral("/t/a.xml.d/b")), QStringLiteral("/t/a.xml.d/b.sqlite"));
}

TEST_F(DbTest, WfsAnswerBecomesRows)
{
    const QString xml = Pfad(QStringLiteral("tmp_dao_Gaz.xml"));
    Anlegen(xml, kWfs);
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    ASSERT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
    const QString db = XMLDatenbankPfad(xml);
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('XML')")).section('|', 0, 3),
              QStringLiteral("XMLId|XMLlfdKnotenNr|XMLDaten|typename"));
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT XMLId || ',' || XMLlfdKnotenNr || ',' || typename || ',' || XMLDaten FROM XML "
                                         "ORDER BY rowid")),
              QStringLiteral("1,2,Kreise,iso19112:geographicIdentifier;gml:posList\n"
                             "2,3,Kreise,gml:pos;gml:pos;dog:misch;dog:kind;dog:z"));
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT quote(\"iso19112:geographicIdentifier\") || ',' || quote(\"gml:posList\") FROM "
                                         "XML WHERE XMLId = '1'")),
              QStringLiteral("'Köln','10 20 30 40'"));
    // Repeated elements joined by ";"; text before a child stored under the element;
    // CDATA or an element as first child stores nothing under the element's own name.
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT \"gml:pos\" || '|' || \"dog:misch\" || '|' || \"dog:kind\" || '|' || "
                                         "quote(\"dog:cdata\") || '|' || quote(\"dog:erst\") FROM XML WHERE XMLId = '2'")),
              QStringLiteral("a;b|vorn|k|NULL|NULL"));
    // Wrapper elements get (empty) columns too; the document element does not.
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('XML') WHERE name IN "
                                         "('gml:featureMember', 'dog:Kreise', 'dog:geom', 'wfs:FeatureCollection')")),
              QStringLiteral("3"));

    // Appending a second document restarts XMLId at 1.
    OpenXMLDocumentAndFillStructure(xml, 0, true, false);
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT group_concat(XMLId) FROM XML")), QStringLiteral("1,2,1,2"));
    // Without useExisting the database starts anew.
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT count(*) FROM XML")), QStringLiteral("2"));
}

TEST_F(DbTest, RecordLevelOneMakesOneRow)
{
    const QString xml = Pfad(QStringLiteral("a.xml"));
    Anlegen(xml, "<r><a>1</a><b><c>2</c></b><a>3</a></r>");
    OpenXMLDocumentAndFillStructure(xml, 1, false, false);
    EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT XMLId || '|' || XMLlfdKnotenNr || '|' || quote(typename) "
                                                            "|| '|' || a || '|' || c || '|' || XMLDaten FROM XML")),
              QStringLiteral("1|1|''|1;3|2|a;c;a"));
}

// A record of many elements is one row whose list of element names (and the values of its
// repeated element) grow in place: a record costs what sixteen records of a sixteenth of
// its elements cost in one answer, where a list rebuilt for every element, in whatever
// form, makes the record cost the square of its elements.
TEST_F(DbTest, RecordOfManyElementsCostsItsLength)
{
    // Records of n elements, one below the other at level 2.
    const auto antwort = [this](int sätze, int n) {
        const QString pfad = Pfad(QStringLiteral("saetze_%1.xml").arg(sätze));
        QByteArray satz = "<s>";
        for (int i = 0; i < n; ++i)
            satz += "<a>1</a>";
        satz += "</s>";
        QByteArray text = "<r>";
        for (int i = 0; i < sätze; ++i)
            text += satz;
        Anlegen(pfad, text + "</r>");
        return pfad;
    };
    // At this size a text rebuilt for every element costs a sixteenth more than the rest of
    // its load (the parse, the row written): one text rebuilt so grew 11- to 12-fold here,
    // both texts 15-fold, good code about once.
    constexpr int klein = 12288;
    const std::map<int, QString> antworten = {{WachstumTeile, antwort(WachstumTeile, klein)},
                                              {1, antwort(1, WachstumTeile * klein)}};
    Frist frist(120, "the tables of records of many elements");
    const double wachstum = Wachstum(
        [&](int sätze, int) {
            OpenXMLDocumentAndFillStructure(antworten.at(sätze), 2, false, false);
        },
        klein);
    for (const auto& [sätze, pfad] : antworten)
        EXPECT_EQ(Sqlite3(XMLDatenbankPfad(pfad), QStringLiteral("SELECT count(*) || '|' || max(length(XMLDaten)) || '|' || "
                                                              "max(length(a)) FROM XML")),
                  QStringLiteral("%1|%2|%2").arg(sätze).arg(2 * klein * (WachstumTeile / sätze) - 1));
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

TEST_F(DbTest, EmptyAndBrokenAnswersTouchNoDatabase)
{
    struct Fall { const char* inhalt; const char* titel; const char* anfang; };
    for (Fall f : {Fall{"  <a/>  ", "Tessaro", "OpenXMLDocumentAndFillStructure: leeres Abfrageergebnis!"},
                   Fall{"<a><b></a>", "Fehler", "Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!   \n\nGrund: "},
                   Fall{"Kein XML, nur Text", "Fehler", "Fehler beim Laden des Dokumentes."}}) {
        Dienst().einträge.clear();
        const QString xml = Pfad(QStringLiteral("b.xml"));
        Anlegen(xml, f.inhalt);
        OpenXMLDocumentAndFillStructure(xml, 0, false, false);
        ASSERT_EQ(Dienst().einträge.size(), 1u) << f.inhalt;
        EXPECT_EQ(Dienst().einträge[0].titel, QString::fromUtf8(f.titel));
        EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QString::fromUtf8(f.anfang))) << Dienst().einträge[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(XMLDatenbankPfad(xml))) << f.inhalt;
    }
    EXPECT_TRUE(Dienst().einträge[0].text.contains(QStringLiteral("\nZeile: 1\nZeichen: ")));
    // A missing file is an empty answer.
    Dienst().einträge.clear();
    OpenXMLDocumentAndFillStructure(Pfad(QStringLiteral("fehlt.xml")), 0, true, false);
    EXPECT_EQ(Dienst().einträge.size(), 1u);

    // A broken document leaves an existing database as it was.
    const QString xml = Pfad(QStringLiteral("c.xml"));
    Anlegen(xml, "<r></r>");   // seven characters: loaded, a table without rows
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT count(*) FROM XML")), QStringLiteral("0"));
    Anlegen(xml, "<r><x>1</x></r>");
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    Anlegen(xml, "<r><x>2</x>");
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT x FROM XML")), QStringLiteral("1"));
}

// A broken or hostile server may nest elements without end: the answer is refused with
// a message, and the table of an earlier answer stays as it was.
TEST_F(DbTest, DeeplyNestedAnswerIsRefused)
{
    const QString xml = Pfad(QStringLiteral("tief.xml"));
    Anlegen(xml, "<r><s><x>alt</x></s></r>");
    OpenXMLDocumentAndFillStructure(xml, 2, false, false);
    ASSERT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
    for (int ebenen : {100000, 1001}) {
        QByteArray tief;
        for (int i = 0; i < ebenen; ++i)
            tief += "<e>";
        tief += "x";
        for (int i = 0; i < ebenen; ++i)
            tief += "</e>";
        Anlegen(xml, tief);
        for (bool anfügen : {false, true}) {
            Dienst().einträge.clear();
            OpenXMLDocumentAndFillStructure(xml, 0, anfügen, false);
            ASSERT_EQ(Dienst().einträge.size(), 1u) << ebenen;
            EXPECT_TRUE(Dienst().einträge[0].text.contains(QStringLiteral("verschachtelt")));
            EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT x FROM XML")), QStringLiteral("alt"));
        }
    }
    // Up to the limit (text nodes count as a level) the answer loads.
    QByteArray tief;
    for (int i = 0; i < 998; ++i)
        tief += "<e>";
    tief += "<w>1</w>";
    for (int i = 0; i < 998; ++i)
        tief += "</e>";
    Anlegen(xml, tief);
    Dienst().einträge.clear();
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT w FROM XML")), QStringLiteral("1"));
}

// Answers cut off anywhere, or plain noise, end in a message or in rows, never in a crash;
// a cut-off answer never replaces the table of an earlier one.
TEST_F(DbTest, CutOffAndRandomAnswers)
{
    const QString xml = Pfad(QStringLiteral("tmp_dao_Gaz.xml"));
    Anlegen(xml, kWfs);
    OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    ASSERT_TRUE(Dienst().einträge.empty());
    for (qsizetype länge = 5; länge < kWfs.size() - 30; länge += 37) {
        Dienst().einträge.clear();
        Anlegen(xml, kWfs.left(länge));
        OpenXMLDocumentAndFillStructure(xml, 0, true, false);
        EXPECT_EQ(Dienst().einträge.size(), 1u) << länge;
        EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT count(*) FROM XML")), QStringLiteral("2")) << länge;
    }
    std::uint32_t zustand = 12345;
    auto zufall = [&zustand] { return zustand = zustand * 1664525u + 1013904223u; };
    for (int runde = 0; runde < 30; ++runde) {
        QByteArray rauschen;
        for (int i = 0; i < 4096; ++i) {
            const std::uint32_t z = zufall() >> 24;
            // Half the rounds from markup characters, so that the parser gets far.
            rauschen += runde % 2 ? char(z) : "<>/a:b= \"&;x"[z % 12];
        }
        Dienst().einträge.clear();
        Anlegen(xml, rauschen);
        OpenXMLDocumentAndFillStructure(xml, 0, false, false);
    }
}

TEST_F(DbTest, ElementNamesAreOnlyQuotedColumnNames)
{
    const QString xml = Pfad(QStringLiteral("h.xml"));
    // Names SQL would read as operators, a keyword, and a fixed column's name.
    Anlegen(xml, "<r><s><a-b.c>1</a-b.c><select>2</select><xmlid>3</xmlid></s></r>");
    OpenXMLDocumentAndFillStructure(xml, 2, false, false);
    ASSERT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(Sqlite3(XMLDatenbankPfad(xml), QStringLiteral("SELECT \"a-b.c\" || '|' || \"select\" || '|' || XMLId FROM XML")),
              QStringLiteral("1|2|1;3"));
}

namespace {
// An answer table as the loader leaves it, written directly.
void Antworttabelle(Datenbank& db, const QStringList& spalten, const std::vector<std::vector<Wert>>& zeilen)
{
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("XML"), QStringLiteral("XMLId"), dbText));
    for (const QString& s : spalten)
        ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("XML"), s, dbMemo, 0));
    for (const auto& z : zeilen) {
        QStringList platz;
        for (size_t i = 0; i < z.size(); ++i)
            platz << QStringLiteral("?%1").arg(i + 1);
        QStringList namen{QStringLiteral("\"XMLId\"")};
        for (const QString& s : spalten)
            namen << Bezeichner(s);
        db.Ausführen(QStringLiteral("INSERT INTO XML (%1) VALUES (%2)").arg(namen.mid(0, z.size()).join(','), platz.join(',')), z);
    }
}
}  // namespace

TEST_F(DbTest, GazetteerHitLines)
{
    ProgrammOrdner = ordner.path();
    QDir().mkpath(Pfad(QStringLiteral("config")));
    Anlegen(Pfad(QStringLiteral("config/ALKIS_Gemarkungen.dat")),
              "053150=Köln\r\n053150.121234=Rondorf\r\n");
    Datenbank db = Neu(QStringLiteral("g.sqlite"));
    const QStringList spalten = {
        QStringLiteral("typename"), QStringLiteral("gml:pos"), QStringLiteral("iso19112:geographicIdentifier"),
        QStringLiteral("iso19112:parent"), QStringLiteral("dog:flurstuecksnummer"), QStringLiteral("dog:flurstuecksnummernenner"),
        QStringLiteral("dog:kreisname"), QStringLiteral("dog:gemeindename"), QStringLiteral("dog:flur"),
        QStringLiteral("dog:Gemarkung"), QStringLiteral("dog:gemarkungsname")};   // dog:Flur is dog:flur (names are case-blind)
    const Wert N;
    auto s = [](const char* t) { return Wert(QString::fromUtf8(t)); };
    Antworttabelle(db, spalten, {
        {s("1"), s("Kreise"), s("0 0 10 10 10 0"), s("Köln"), N, N, N, N, N, N, N, N},
        {s("2"), s("Kreise"), s("0 0 2 4 2 0"), N, N, N, N, N, N, N, N, N},              // no identifier: grid row only
        {s("3"), s("Strassen"), s("1 1 3 3"), s("Hauptstr., Köln"), s("Köln;Rodenkirchen"), N, N, N, N, N, N, N},
        {s("4"), s("Flurstueckskoordinaten"), s("100 200 300 400"), s("05123400100012000000"), N, s("0012"), s("0"),
         s("Kreis K"), s("Gem G"), s("1"), N, N},
        {s("5"), s("Flurstueckskoordinaten"), s("1 2 3 4"), s("05123400100013000300"), N, s("13"), s("3"),
         s("Kreis L"), s("Gem H"), s("2"), N, N},
        {s("6"), s("Gemarkung"), s("5 5 7 7"), N, N, N, N, N, N, N, s("1234"), s("Rondorf")},
        {s("7"), s("Flur"), s("5 5 7 7"), N, N, N, N, N, N, s("3"), s("1234"), N},
        {s("8"), s("Hauskoordinaten"), s("7 8"), s("Weg 1"), s("Köln"), N, N, N, N, N, N, N},
        {s("9"), s(""), s("2 2 4 4"), N, N, N, N, N, N, N, N, N},
        {s("10"), s("Unbekannt"), N, N, N, N, N, N, N, N, N, N},                    // no position: skipped
    });
    db.Schließen();
    GazetteerSuchfenster f;
    ASSERT_TRUE(XMLGazetteerAuswerten(Pfad(QStringLiteral("g.sqlite")), QStringLiteral("XML"), f))
        << Dienst().LetzterText().toStdString();
    EXPECT_EQ(f.listSucheNach, (QStringList{
                                   QStringLiteral("Kreis: Köln"),
                                   QStringLiteral("Strasse: Hauptstr., Köln, Rodenkirchen"),
                                   QStringLiteral("Flurstück: 12 - 05123400100012000000"),
                                   QStringLiteral("Flurstück: 13/3 - 05123400100013000300"),
                                   QStringLiteral("Gemarkung: Rondorf, Gemeinde: Köln"),
                                   QStringLiteral("Flur: 3, Gemarkung: 121234=Rondorf"),
                                   QStringLiteral("Hauskoordinaten: Weg 1"),
                                   QString(),
                               }));
    ASSERT_EQ(f.sevGridSuche.size(), 9u);   // the point answer's column was renamed to gml:posList
    EXPECT_EQ(f.sevGridSuche[1].Ort, QStringLiteral("Kreise"));
    EXPECT_EQ(f.sevGridSuche[1].Y, QStringLiteral("1"));
    EXPECT_EQ(f.sevGridSuche[1].X, QStringLiteral("2"));
    EXPECT_EQ(f.sevGridSuche[1].Umring, QStringLiteral("0 0 2 4 2 0"));
    // A point answer: the centre reads 0, so the position's own values are taken.
    EXPECT_EQ(f.sevGridSuche[7].Y, QStringLiteral("7"));
    EXPECT_EQ(f.sevGridSuche[7].X, QStringLiteral("8"));
    EXPECT_EQ(f.sevGridSuche[8].Ort, QString());
    EXPECT_EQ(f.txtFKZ, QStringLiteral("05123400100013000300"));   // the second parcel wins
    EXPECT_EQ(f.txtKreis, QStringLiteral("Kreis L"));
    EXPECT_EQ(f.txtBBox, QStringLiteral("1 2 3 4"));
    EXPECT_EQ(f.txtGem, QStringLiteral("Rondorf"));
    EXPECT_EQ(GazetteerErgebnisText, QStringLiteral("13/3"));
    EXPECT_FALSE(GazetteerFlurstückGefunden);   // the last positioned row was no parcel
    EXPECT_EQ(f.txtFindFeature, QStringLiteral("8"));
    EXPECT_EQ(f.gridDAOZeilen.size(), 10u);
    EXPECT_TRUE(f.gridDAOSpalten.contains(QStringLiteral("gml:posList")));
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST_F(DbTest, GazetteerErrorsAndOtherTables)
{
    Datenbank db = Neu(QStringLiteral("g.sqlite"));
    Antworttabelle(db, {QStringLiteral("typename"), QStringLiteral("gml:pos"), QStringLiteral("iso19112:geographicIdentifier"),
                        QStringLiteral("dog:flurstuecksnummer")},
                   {{Wert(QStringLiteral("1")), Wert(QStringLiteral("Kreise")), Wert(QStringLiteral("0 0 2 2")), Wert(QStringLiteral("A"))},
                    {Wert(QStringLiteral("2")), Wert(QStringLiteral("Flurstueckskoordinaten")), Wert(QStringLiteral("0 0 2 2")),
                     Wert(QStringLiteral("X")), Wert(QStringLiteral("5"))}});
    db.Ausführen(QStringLiteral("CREATE TABLE Andere (\"gml:pos\" TEXT)"));
    db.Schließen();
    GazetteerSuchfenster f;
    // Another table only gets its column renamed.
    EXPECT_TRUE(XMLGazetteerAuswerten(Pfad(QStringLiteral("g.sqlite")), QStringLiteral("Andere"), f));
    EXPECT_EQ(Sqlite3(Pfad(QStringLiteral("g.sqlite")), QStringLiteral("SELECT name FROM pragma_table_info('Andere')")),
              QStringLiteral("gml:posList"));
    EXPECT_TRUE(f.listSucheNach.isEmpty());
    // A parcel hit without the denominator column: the message, lines before it stay.
    EXPECT_FALSE(XMLGazetteerAuswerten(Pfad(QStringLiteral("g.sqlite")), QStringLiteral("XML"), f));
    EXPECT_EQ(f.listSucheNach, QStringList{QStringLiteral("Kreis: A")});
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("DAOtoSevGrid: ")));
    EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QStringLiteral("   ")));
    EXPECT_FALSE(XMLGazetteerAuswerten(Pfad(QStringLiteral("fehlt.sqlite")), QStringLiteral("XML"), f));
}

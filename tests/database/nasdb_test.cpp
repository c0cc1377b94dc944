// The node file and the NAS working database built from it.
#include "common/zitat.h"
#include "database/nasdb.h"
#include "hilfe.h"
#include "support/pfade.h"

#include <QFileInfo>

namespace {
const QString kKnoten = Testdaten("/database/knoten_klein.dat");
}

TEST(Knotendatei, LinePreparationAndObjectPath)
{
    EXPECT_EQ(KnotenZeileVorbereiten(QStringLiteral("\t  a\tb = 10 \t ")), QStringLiteral("ab = 10"));
    EXPECT_EQ(KnotenObjektPfad(QStringLiteral("/TypNameAX_Bestandsdatenauszug"), QStringLiteral("gml:featureMember"), QString()),
              QStringLiteral("/AX_Bestandsdatenauszug/gml:featureMember/"));
    EXPECT_EQ(KnotenObjektPfad(QStringLiteral("/TypNameAX_Bestandsdatenauszug/ enthaelt /"), QStringLiteral("wfs:member"),
                               QStringLiteral("adv:")),
              QStringLiteral("/adv:AX_Bestandsdatenauszug/enthaelt/wfs:member/"));
}

TEST(Knotendatei, ReaderView)
{
    KnotenDatei k = KnotenDateiLesen(kKnoten);
    ASSERT_TRUE(k.vorhanden);
    EXPECT_EQ(k.wrapperKandidaten, (QStringList{QStringLiteral("gml:featureMember"), QStringLiteral("wfs:member")}));
    EXPECT_EQ(k.objektPfadRoh, QStringLiteral("/TypNameAX_Bestandsdatenauszug/enthaelt/wfs:FeatureCollection"));
    ASSERT_EQ(k.tabellen.size(), 3u);
    EXPECT_EQ(k.tabellen[0].name, QStringLiteral("AX_Flurstueck"));
    const auto& f = k.tabellen[0].felder;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].art, KnotenFeld::Art::Id);
    EXPECT_EQ(f[0].pfad, QStringLiteral("@gml:id"));
    EXPECT_EQ(f[2].pfad, QStringLiteral("position/gml:Polygon/gml:exterior"));
    EXPECT_EQ(f[2].typ, 12);
    EXPECT_EQ(f[3].art, KnotenFeld::Art::Verweis);
    EXPECT_EQ(VerknüpfungsTabellenName(k.tabellen[0].name, f[3]),
              QStringLiteral("AX_Flurstueck_zeigtAuf#AX_LagebezeichnungMitHausnummer"));
    // "XMLBaum=" without the blank is a field path for the reader, skipped by the builder.
    const auto& g = k.tabellen[1].felder;
    EXPECT_EQ(g[0].pfad, QStringLiteral("gebaeudefunktion"));
    EXPECT_EQ(g[3].pfad, QStringLiteral("XMLBaum"));
    EXPECT_FALSE(g[3].fürDatenbank);
    EXPECT_FALSE(g[4].typGültig);
    EXPECT_FALSE(KnotenDateiLesen(QStringLiteral("/nicht/da.dat")).vorhanden);
}

TEST_F(DbTest, CreateDbBuildsTablesLinksAndIndexes)
{
    const QString pfad = Pfad(QStringLiteral("_tmpDAOdbFile1.sqlite"));
    Datenbank andere = Neu(QStringLiteral("andere.sqlite"));
    Datenbank db;
    ASSERT_TRUE(DAO_CreateDB(db, pfad, kKnoten));
    EXPECT_FALSE(db.IstOffen());       // closed again; the caller reopens
    EXPECT_FALSE(andere.IstOffen());   // every database of the program was closed first

    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT group_concat(name, '|') FROM (SELECT name FROM sqlite_master "
                                           "WHERE type='table' ORDER BY name)")),
              QStringLiteral("AX_Flurstueck|AX_Flurstueck_zeigtAuf#AX_LagebezeichnungMitHausnummer|AX_Gebaeude|"
                             "AX_Gebaeude_zeigtAuf#AX_LagebezeichnungMitHausnummer"));
    // Fields named exactly by their paths; the gml:id line gives none; the second table
    // line adds only the missing field.
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT group_concat(name || ':' || type, '|') FROM pragma_table_info('AX_Flurstueck')")),
              QStringLiteral("id:VARCHAR(255)|flurstueckskennzeichen:VARCHAR(255)|position/gml:Polygon/gml:exterior:LONGTEXT|"
                             "amtlicheFlaeche:DOUBLE"));
    // The bad type code and the XMLBaum line create nothing; the field after them does.
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT group_concat(name || ':' || type, '|') FROM pragma_table_info('AX_Gebaeude')")),
              QStringLiteral("id:VARCHAR(255)|gebaeudefunktion:INTEGER|name:VARCHAR(255)"));
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info("
                                           "'AX_Gebaeude_zeigtAuf#AX_LagebezeichnungMitHausnummer')")),
              QStringLiteral("id|AX_LagebezeichnungMitHausnummer"));
    // Indexes: primary unique on the feature tables, plain on the link tables.
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT group_concat(name || ':' || \"unique\", '|') FROM (SELECT m.name, i.\"unique\" "
                                           "FROM sqlite_master m, pragma_index_list(m.tbl_name) i WHERE m.type='index' "
                                           "AND i.name = m.name ORDER BY m.name)")),
              QStringLiteral("AX_Flurstueck.id:1|AX_Flurstueck_zeigtAuf#AX_LagebezeichnungMitHausnummer.id:0|"
                             "AX_Gebaeude.id:1|AX_Gebaeude_zeigtAuf#AX_LagebezeichnungMitHausnummer.id:0"));

    // Protocol: the repeated table line; the check message names the current table.
    ASSERT_EQ(protokoll.size(), 2);
    EXPECT_TRUE(protokoll[0].endsWith(QStringLiteral(", DAO_CreateDB: [AX_Gebaeude] Fehler...\r\n")));
    EXPECT_TRUE(protokoll[1].endsWith(QStringLiteral(", DAO_CreatedNewTable: AX_Flurstueck Tabelle schon vorhanden...\r\n")));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("Bitte prüfen Sie Ihre Vorgeben! Siehe Knoten/Tabelle [AX_Gebaeude]!   "));

    // The reopened database takes rows and seeks them.
    ALKISDatenbank = Datenbank::Öffnen(pfad);
    ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck (id) VALUES ('DENW36AL0000abcd')"));
    EXPECT_TRUE(DAO_IndexExists(ALKISDatenbank, QStringLiteral("AX_Flurstueck"), QStringLiteral("id")));
    EXPECT_EQ(DAO_SeekWert(ALKISDatenbank, QStringLiteral("DENW36AL0000ABCD"), QStringLiteral("AX_Flurstueck"),
                           QStringLiteral("id"), QStringLiteral("id")),
              QStringLiteral("DENW36AL0000abcd"));
}

TEST_F(DbTest, CreateDbWithoutNodeFile)
{
    const QString pfad = Pfad(QStringLiteral("w.sqlite"));
    Datenbank db;
    // a name with a terminal's controls, a line feed and a right-to-left override, named
    // through the escape
    EXPECT_FALSE(DAO_CreateDB(db, pfad, Pfad(QString::fromUtf16(u"fe\x1b]0;t\x07\n\x202ehlt.dat"))));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("DAO_CreateDB"));
    EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("ERR: Knotendatei ") + PfadText(Pfad(QString())) +
                                             QStringLiteral("fe&#x1B;]0;t&#x7;&#xA;&#x202E;hlt.dat nicht vorhanden!\nAbbruch Funktion!   "));
    EXPECT_TRUE(QFileInfo(pfad).isFile());   // the new empty database stays
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringLiteral("0"));
}

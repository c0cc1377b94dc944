// The search run against a gazetteer on loopback: the request as the server receives it,
// the result documents in one table `XML`, the evaluation, the parcel jump and the failure
// paths.
#include "services/gazetteer_server.h"
#include "services/gazetteer_suche.h"
#include "services/gazetteer_anfrage.h"

#include "common/textdatei.h"

#include <QProcess>

namespace {

QString Sqlite3(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Lauf
{
    int beschäftigt = 0, frei = 0, treffer = 0;
    QStringList protokoll;
    OrtssucheUmgebung u;
    Lauf()
    {
        u.beschäftigt = [this](bool ja) { ++(ja ? beschäftigt : frei); };
        u.trefferZeigen = [this] { ++treffer; };
        u.protokoll = [this](const QString& t) { protokoll << t; };
    }
};

}  // namespace

TEST(GazetteerSuche, AddressRequestArrivesWithTheTypedValues)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    OrtssucheZustand z;
    z.tab = 1;
    z.txtOrt = U("Görlitz");
    z.txtStr = U("A&B #1+2");
    Lauf l;
    cmdSuchen_Click(z, l.u);

    const auto s = g.Suchanfragen();
    ASSERT_EQ(s.size(), 1u);
    // Names and order as the service expects them, each value as it was built.
    const std::string q = s[0].Abfrage();
    EXPECT_EQ(q.find("Filter="), 0u);
    EXPECT_LT(q.find("&Typename="), q.find("&srsName="));
    EXPECT_LT(q.find("&srsName="), q.find("&maxFeatures="));
    EXPECT_EQ(Parameter(s[0], "Filter"), U(" Ort:Goerlitz Str:A&B #1+2"));
    EXPECT_EQ(Parameter(s[0], "Typename"), U("adresse"));
    EXPECT_EQ(Parameter(s[0], "srsName"), U("EPSG:325833"));
    EXPECT_EQ(Parameter(s[0], "maxFeatures"), U("50"));
    EXPECT_EQ(z.txtOrt, U("Goerlitz"));
    EXPECT_EQ(z.txtHostnameEasyToUseGazetteer, QString::fromStdString(g.server.Basis() + s[0].pfad));
    ASSERT_EQ(l.protokoll.size(), 1);
    EXPECT_TRUE(l.protokoll[0].contains("\r\n" + z.txtHostnameEasyToUseGazetteer + "\r\n" + QString(200, '-') + "\r\n"));

    // The Sorbian name outside Windows-1252 survives into the table and the hit line.
    EXPECT_EQ(z.listSucheNach,
              QStringList{U("Strasse: Straße der Jugend, Cottbus/Chóśebuz, Spree-Neiße/Sprjewja-Nysa")});
    EXPECT_EQ(Sqlite3(GazetteerAntwortDatenbank(), "SELECT \"iso19112:geographicIdentifier\" FROM XML"),
              U("Straße der Jugend, Cottbus/Chóśebuz"));
    EXPECT_EQ(l.treffer, 0);   // no parcel jump after an address search
    EXPECT_EQ(l.beschäftigt, 1);
    EXPECT_EQ(l.frei, 1);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}

TEST(GazetteerSuche, CadastreSearchLoadsAllDocumentsIntoOneTable)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    OrtssucheZustand z;
    z.tab = 2;
    z.txtFKZ = QStringLiteral("12192700500031005000");
    z.chkEasyToUseGazetteerAnfrage = true;
    Lauf l;
    cmdSuchen_Click(z, l.u);
    ASSERT_EQ(g.Suchanfragen().size(), 1u);
    EXPECT_EQ(Parameter(g.Suchanfragen()[0], "Filter"), QStringLiteral("12192700500031005000"));
    EXPECT_EQ(Parameter(g.Suchanfragen()[0], "Typename"), QStringLiteral("kataster"));
    EXPECT_EQ(z.txtFlst, QStringLiteral("31/50"));
    EXPECT_EQ(Sqlite3(GazetteerAntwortDatenbank(), "SELECT group_concat(typename, ',') FROM XML"),
              QStringLiteral("Gemarkung,Flur,Flurstueckskoordinaten"));
    EXPECT_EQ(z.listSucheNach, (QStringList{U("Gemarkung: Bornim, Gemeinde: Potsdam"),
                                            U("Flur: 5, Gemarkung: 121927=Bornim"),
                                            U("Flurstück: 31/50 - 12192700500031005000")}));
    // The parcel jump selects the parcel line.
    EXPECT_EQ(z.listIndex, 2);
    EXPECT_EQ(l.treffer, 1);
    EXPECT_EQ(z.txtKreis, QStringLiteral("Potsdam/Stadt"));   // "|" became "/"
    EXPECT_EQ(z.txtFindFeature, QStringLiteral("3"));
    EXPECT_EQ(OrtssucheErgebnisText,
              QStringLiteral("Kreis: Potsdam/Stadt, Gemeinde: Potsdam, Gemarkung: Bornim, Flur: 5, Flst: 31/50"));
    // Three kept copies, no working file left.
    QStringList kopien = QDir(tempArbeitsverzeichnis).entryList({"*-??_tmp_dao_Gaz_*.xml"}, QDir::Files, QDir::Name);
    ASSERT_EQ(kopien.size(), 3);
    EXPECT_TRUE(kopien[0].endsWith("-00_tmp_dao_Gaz_" + EigenerProzess() + ".xml"));
    EXPECT_TRUE(kopien[2].endsWith("-02_tmp_dao_Gaz_" + EigenerProzess() + ".xml"));
    EXPECT_FALSE(QFileInfo::exists(GazetteerAntwortDatei()));

    // Without the jump nothing is selected; Gemarkung, Flur and parcel number as filter.
    OrtssucheZustand y;
    y.tab = 2;
    y.txtGem = QStringLiteral("Bornim");
    y.txtFlur = QStringLiteral("005");
    y.txtFlst = QStringLiteral("000310050");
    y.chkFlstAnzeigen = false;
    Lauf m;
    cmdSuchen_Click(y, m.u);
    EXPECT_EQ(Parameter(g.Suchanfragen().back(), "Filter"), QStringLiteral("Bornim,005,31/50"));
    EXPECT_EQ(y.listIndex, -1);
    EXPECT_EQ(m.treffer, 0);
    EXPECT_EQ(y.listSucheNach.size(), 3);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}

TEST(GazetteerSuche, WithoutResultAndOnFailures)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    // A first search with results leaves its answer table.
    OrtssucheZustand z;
    z.tab = 2;
    z.txtFKZ = QStringLiteral("12192700500031005000");
    Lauf l;
    cmdSuchen_Click(z, l.u);
    ASSERT_TRUE(QFileInfo::exists(GazetteerAntwortDatenbank()));

    struct Fall { const char* fkz; const char* max; const char* zeile; };
    const Fall fälle[] = {
        {"99999999999999999900", "50", "ohne Ergebnis"},
        {"99999999999999999900", "60", "ohne Ergebnis, max. Anzahl: 60 zu groß?"},
        {"fehler500", "50", "ohne Ergebnis"},
    };
    for (const Fall& f : fälle) {
        z.txtFKZ = U(f.fkz);
        z.txtMaxFeature = U(f.max);
        Lauf m;
        cmdSuchen_Click(z, m.u);
        EXPECT_EQ(z.listSucheNach, QStringList{U(f.zeile)}) << f.fkz;
        EXPECT_TRUE(z.sevGridSuche.empty());
        EXPECT_EQ(z.gridDAOZeilen.size(), 3u);   // the previous result grid stays
        EXPECT_EQ(m.beschäftigt, 1);
        EXPECT_EQ(m.frei, 1);
    }
    // No server listening: the same line, no box.
    g.EinstellungenSchreiben(QStringLiteral("http://127.0.0.1:1"));
    z.txtMaxFeature = QStringLiteral("50");
    cmdSuchen_Click(z, l.u);
    EXPECT_EQ(z.listSucheNach, QStringList{U("ohne Ergebnis")});
    g.EinstellungenSchreiben(QString::fromStdString(g.server.Basis()));
    EXPECT_EQ(Sqlite3(GazetteerAntwortDatenbank(), "SELECT count(*) FROM XML"), QStringLiteral("3"));
    EXPECT_TRUE(Dienst().einträge.empty());

    // A document that is not XML and one that cannot be fetched: the loader's boxes, the
    // third document still loads.
    z.txtFKZ = QStringLiteral("KAPUTT");
    z.txtMaxFeature = QStringLiteral("50");
    Lauf k;
    cmdSuchen_Click(z, k.u);
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("Fehler beim Laden des Dokumentes")));
    EXPECT_TRUE(Dienst().einträge[1].text.startsWith(U("OpenXMLDocumentAndFillStructure: leeres Abfrageergebnis")));
    EXPECT_EQ(z.listSucheNach, QStringList{U("Flurstück: 31/50 - 12192700500031005000")});
    EXPECT_EQ(k.frei, 1);
    Dienst().einträge.clear();

    // Answers slower than the time limit: a slow search answer is a search without result
    // (no box); a slow result document gets the loader's box and the next one still loads.
    GazetteerZeitlimitMs = 10000;   // the honest answers meet it, the held ones do not
    z.txtFKZ = QStringLiteral("langsam");
    Lauf t;
    cmdSuchen_Click(z, t.u);
    EXPECT_EQ(z.listSucheNach, QStringList{U("ohne Ergebnis")});
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
    z.txtFKZ = QStringLiteral("LANGSAMDOK");
    cmdSuchen_Click(z, t.u);
    GazetteerZeitlimitMs = 60000;
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("OpenXMLDocumentAndFillStructure: leeres Abfrageergebnis")));
    EXPECT_EQ(z.listSucheNach, QStringList{U("Flurstück: 31/50 - 12192700500031005000")});
    EXPECT_EQ(t.beschäftigt, 2);
    EXPECT_EQ(t.frei, 2);
    Dienst().einträge.clear();

    // A result address that is no http or https address is not read.
    z.txtFKZ = QStringLiteral("DATEI");
    cmdSuchen_Click(z, t.u);
    // The loader reports the empty document, the evaluation the missing database.
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("OpenXMLDocumentAndFillStructure: leeres Abfrageergebnis")));
    EXPECT_TRUE(Dienst().einträge[1].text.contains(U("nicht gefunden")));
    EXPECT_FALSE(z.listSucheNach.join('|').contains(U("Flurstück"))) << z.listSucheNach.join('|').toStdString();
    Dienst().einträge.clear();
}

TEST(GazetteerSuche, NothingSentWithoutInputOrAddress)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    OrtssucheZustand z;
    z.tab = 1;
    z.txtOrt = QStringLiteral("   ");
    Lauf l;
    cmdSuchen_Click(z, l.u);
    EXPECT_TRUE(g.server.Anfragen().empty());
    EXPECT_EQ(l.beschäftigt, 0);

    // The coordinates tab sends nothing and hands the normalised pair on.
    z.tab = 3;
    z.txtKoord = QStringLiteral("33385336 5716633");
    cmdSuchen_Click(z, l.u);
    EXPECT_EQ(z.txtKoord, QStringLiteral("385336;5716633"));
    EXPECT_EQ(l.treffer, 1);
    EXPECT_TRUE(g.server.Anfragen().empty());

    // No base address set: a clear message, nothing sent.
    g.EinstellungenSchreiben(QString());
    z.tab = 1;
    z.txtOrt = QStringLiteral("Potsdam");
    cmdSuchen_Click(z, l.u);
    EXPECT_TRUE(g.server.Anfragen().empty());
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.contains(QStringLiteral("GazetteerBasisadresse")));
    Dienst().einträge.clear();
}

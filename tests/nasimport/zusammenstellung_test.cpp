// The compilation run end to end: NAS file -> working database -> table Alkis, with its
// rows, log box, protocol and the missing-reference report.
#include "common/zitat.h"
#include "zusammenstellung_fixture.h"
#include "positionsformen.h"

#include "nasimport/areas/flaechen.h"
#include "support/pfade.h"

#include <QRegularExpression>
#include <set>

#define EXPECT_EQ_T(a, b) EXPECT_EQ(T(a), T(b))

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// One line per row of Alkis in the ordering stage's order.
QStringList Zeilen(Zusammenstellung& t, const char* spalten)
{
    return t.nas.Spalte(QStringLiteral("SELECT concat(%1) FROM \"Alkis\" ORDER BY \"IDlfd_Nr\"").arg(S(spalten)));
}
}  // namespace

TEST_F(Zusammenstellung, BeispieldatenGebenZeilenTexteUndProtokoll)
{
    Importieren(NasSample());
    Kompilieren();

    const char* sp = "\"IDlfd_Nr\",'|',\"Eigentümerposition\",'|',\"Flurstück\",'|',\"FKZ-Original\",'|',\"Fläche\",'|',"
                     "\"Grundbuchblatt\",'|',\"BVNR\",'|',\"Name\",'|',\"Namenszusatz\",'|',\"Geburtsdatum\",'|',\"Straße\",'|',"
                     "\"Ort\",'|',\"Namensnummer\",'|',\"Eigentümerzusatz\",'|',\"Anteil_Grundstück\",'|',\"Lagebezeichnung\",'|',"
                     "\"Straßenschlüssel\",'|',\"Rechtswert\",'|',\"Hochwert\"";
    EXPECT_EQ_T(Zeilen(*this, sp),
              QStringList({S("0001|0001|00012/0000|12345600100012______|0001200.00|0815|1|Müller, Anna||01.05.1970|"
                             "Lindenallee 7|12345 Musterstadt|0001|||Lindenallee 7, 9 a|01234|412020.000|5712015.000"),
                           S("0002|0001|00013/0003|123456001000130003__|0001385.00|0815|2|Müller, Anna||01.05.1970|"
                             "Lindenallee 7|12345 Musterstadt|0001|||Am Mühlenteich|Am Mühlenteich|412060.000|5712015.000"),
                           S("0003|0001|00007/0000|12345700200007______|0002400.00|0816|1|||| | |0001|Erbengemeinschaft|||"
                             "|413030.000|5713030.000"),
                           S("0004|0002|00007/0000|12345700200007______|0002400.00|0816|1|Schulze, Bernd||| | |0001.01||1/2|||"
                             "413030.000|5713030.000"),
                           S("0005|0003|00007/0000|12345700200007______|0002400.00|0816|1|Schulze, Clara|geb. Weiß|| | |0001.02||"
                             "1/2|||413030.000|5713030.000")}));
    // District, office, court and state names, and the reference system.
    EXPECT_EQ_T(Zeilen(*this, "\"Landkreis\",'|',\"Dienststelle\",'|',\"Amtsgericht\",'|',\"Land\",'|',\"Gemeinde\",'|',"
                            "\"Gemeindeschlüssel\",'|',\"EPSG\",'|',\"MKZ\",'|',\"sonstigesBOV\",'|',\"Flächendifferenz\"")
                  .first(),
              S("Musterkreis|Katasteramt Musterkreis|Amtsgericht Musterstadt|Brandenburg|Musterstadt|12060020|25833|33|"
                "... ohne Prüfung|ohne Verteilung"));

    // The log box, newest line first.
    EXPECT_EQ_T(LogZeilen(), QStringList({S(", Zieltabelle laden..."), S(", Daten ordnen..."), S(", Daten zusammenstellen..."),
                                        S(", Hinweis: 1 \"LagebezeichnungAusOhneHsnr\" ohne Bezug..."),
                                        S(", Hinweis: 2 \"AX_LagebezeichnungOhneHausnummer\" ohne Bezug..."),
                                        S(", Hinweis: 2 \"AX_LagebezeichnungMitHausnummer\" ohne Bezug..."),
                                        S(", Datenbank Reorganisation..."), S(", Protokoll in Datei aktiviert..."),
                                        S(", ALKIS-Daten zusammenstellen..."), S(", XML-Reorganisation...")}));

    // The protocol replaces the import's: it starts with the run's own first line.
    QStringList prot = ProtokollZeilen();
    ASSERT_GE(prot.size(), 10);
    EXPECT_EQ_T(prot[0], S(", ALKIS-Zusammenstellung für \"") + PfadText(ImportDatei) + QLatin1Char('"'));
    const QStringList erwartet = {S(", AX_LagebezeichnungOhneHausnummer, Index: DEBBAL0000000F01 ohne Bezug..."),
                                  S(", AX_LagebezeichnungMitHausnummer, Index: DEBBAL0000000F02 ohne Bezug..."),
                                  S(", AX_LagebezeichnungMitHausnummer, Index: DEBBAL0000000F03 ohne Bezug..."),
                                  S(", AX_LagebezeichnungOhneHausnummer, Index: DEBBAL0000000F03 ohne Bezug..."),
                                  S(", LagebezeichnungAusOhneHsnr, Index:  ohne Bezug..."),
                                  S(", ALKIS-Zusammenstellung komplett..."), S(", Daten zusammenstellen...")};
    EXPECT_EQ_T(prot.mid(1, erwartet.size()), erwartet);
    EXPECT_TRUE(prot.contains(S("; Datei \"ALKIS-Zuordnung.dat\" abgearbeitet...")));
    EXPECT_TRUE(prot.contains(S(", Zeile ALKIS: 00003,FKZ: 12345700200007000000")));
    EXPECT_EQ_T(prot.last(), S(", ALKIS-Zusammenstellung beendet..."));

    // The table's fields begin with the main grid's columns, in the grid's order.
    Anweisung a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT * FROM \"Alkis\" LIMIT 0"));
    QStringList felder;
    for (int i = 0; i < 6; ++i)
        felder << a.SpaltenName(i);
    EXPECT_EQ_T(felder, QStringList({S("Landkreis"), S("Katasteramt"), S("Gemeinde"), S("Gemeindeschlüssel"), S("Gemarkung"),
                                   S("Gemarkungsschlüssel")}));
    auto& f = ZusammenstellungFenster();
    EXPECT_TRUE(f.btnNachKatavoEnabled);
    EXPECT_EQ(f.GridDAOTabelle, S("AX_Flurstueck"));
    EXPECT_EQ(f.Label1, S("Datenbank Reorganisation..."));
    EXPECT_EQ(f.txtAntragsnr, S("AntragsNr.: 2024-0815"));
    EXPECT_TRUE(dienst->einträge.empty());
}

TEST_F(Zusammenstellung, FaelleBuchungsstellenAnschriftenUndFehlendesBlatt)
{
    Importieren(NasFixture(QStringLiteral("compile_faelle.xml")));
    Kompilieren();

    // A parcel whose booking place another refers to: a row for its own and one for the other.
    EXPECT_EQ_T(Zeilen(*this, "\"Flurstückskennzeichen\",'|',\"Grundbuchblatt\",'|',\"BVNR\",'|',\"Name\",'|',\"Ort\",'|',"
                            "\"Anteil_Sondereigentum\",'|',\"Geburtsdatum\",'|',\"Eigentümerposition\"")
                  .filter(QStringLiteral("12345600100020")),
              QStringList({S("12345600100020000000|0815|3|Müller, Anna|12345 Musterstadt||01.05.1970|0001"),
                           S("12345600100020000000|0900|1|Wagner, Dora| |1/4|24.12.1955|0002")}));
    // The person with two addresses (Lindenallee 7 first) keeps the first one on all three
    // rows, and the protocol says so.
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\" WHERE \"id_AX_Person\" = 'DEBBAL0000000M01' AND "
                                  "\"id_AX_Anschrift\" = 'DEBBAL0000000A01' AND \"Straße\" = 'Lindenallee 7'")),
              QStringLiteral("3"));
    EXPECT_EQ_T(Spalte(QStringLiteral("SELECT DISTINCT concat(\"id_AX_Anschrift\", '|', \"Straße\", '|', \"Ort\") FROM \"Alkis\" "
                                      "WHERE \"id_AX_Person\" = 'DEBBAL0000000M01'")),
                QStringList({S("DEBBAL0000000A01|Lindenallee 7|12345 Musterstadt")}));
    EXPECT_TRUE(ProtokollZeilen().contains(
        S(", AX_Person_hat#AX_Anschrift, Index: DEBBAL0000000M01 mehrere Schlüssel...")));
    // The booking place without sheet: one row without owner.
    EXPECT_EQ_T(Zeilen(*this, "\"Flurstückskennzeichen\",'|',\"Grundbuchblatt\",'|',\"Name\",'|',Nz(\"id_AX_Namensnummer\",'<null>')")
                  .filter(QStringLiteral("12345600100021")),
              QStringList({S("12345600100021000000|||<null>")}));
    const QStringList prot = ProtokollZeilen();
    for (const char* z : {", id_AX_Buchungsblatt, Index: DEBBAL0000000S06 ohne Bezug...",
                          ", AX_Buchungsblatt, Index:  ohne Bezug...", ", AX_Buchungsblattbezirk, Index:  ohne Bezug...",
                          ", AX_Namensnummer, Index:  ohne Bezug...", ", AX_Namensnummer ohne Bezug...",
                          ", AX_Namensnummer_benennt#AX_Person ohne Bezug...", ", AX_Person ohne Bezug...",
                          ", AX_Person_hat#AX_Anschrift ohne Bezug...", ", AX_Anschrift ohne Bezug..."})
        EXPECT_TRUE(prot.contains(S(z))) << z;
    // The report in its fixed order (the box shows the last one first).
    QStringList bericht = LogZeilen().filter(QStringLiteral(", Hinweis: "));
    std::reverse(bericht.begin(), bericht.end());
    EXPECT_EQ_T(bericht, QStringList({S(", Hinweis: 1 \"AX_Anschrift\"  ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_Buchungsblatt\"  ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_Buchungsblattbezirk\"  ohne Bezug..."),
                                    S(", Hinweis: 5 \"AX_LagebezeichnungMitHausnummer\" ohne Bezug..."),
                                    S(", Hinweis: 5 \"AX_LagebezeichnungOhneHausnummer\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_Namensnummer\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_NamensnummerId\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_NamensnummerPerson\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_Person\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"AX_PersonAnschrift\" ohne Bezug..."),
                                    S(", Hinweis: 4 \"LagebezeichnungAusOhneHsnr\" ohne Bezug..."),
                                    S(", Hinweis: 1 \"id_AX_Buchungsblatt\" ohne Bezug...")}));
}

// For every parcel, the owners of table Alkis are the owners reached by following the links
// of the working database directly, the "an" referrals to every level.
TEST_F(Zusammenstellung, EigentuemerGleichDenDirektVerfolgtenVerweisen)
{
    // The parcel's booking place (when it is booked on one) and every place that refers to
    // it or to a place reached so (an "an" cell may name several, separated by ";"); of
    // these, the places referred to by at most one other keep their rows; their sheets (one
    // each), the sheets' name numbers and the persons they name.
    const QString direkt = QStringLiteral(
        "WITH RECURSIVE teile(ref, rest, ziel) AS ("
        "  SELECT \"id\", \"ori_Buchungsstelle\" || ';', NULL FROM \"AX_Buchungsstelle_an#ori_Buchungsstelle\""
        "  UNION ALL SELECT ref, substr(rest, instr(rest, ';') + 1), trim(substr(rest, 1, instr(rest, ';') - 1))"
        "    FROM teile WHERE rest <> ''),"
        " kanten(ref, ziel) AS (SELECT DISTINCT ref, ziel FROM teile WHERE Nz(ziel) <> ''),"
        " stellen(f, s) AS ("
        "  SELECT g.\"id\", g.\"AX_Buchungsstelle\" FROM \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" g"
        "    WHERE (SELECT count(*) FROM \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" h WHERE h.\"id\" = g.\"id\") = 1"
        "  UNION SELECT st.f, k.ref FROM stellen st JOIN kanten k ON k.ziel = st.s)"
        " SELECT fl.\"flurstueckskennzeichen\" || '|' || p.\"id\" FROM stellen st"
        " JOIN \"AX_Flurstueck\" fl ON fl.\"id\" = st.f"
        " JOIN \"AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt\" sb ON sb.\"id\" = st.s"
        " JOIN \"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt\" nb ON nb.\"AX_Buchungsblatt\" = sb.\"AX_Buchungsblatt\""
        " JOIN \"AX_Namensnummer_benennt#AX_Person\" np ON np.\"id\" = nb.\"id\""
        " JOIN \"AX_Person\" p ON p.\"id\" = np.\"AX_Person\""
        " WHERE (SELECT count(*) FROM kanten k WHERE k.ziel = st.s) <= 1"
        "   AND (SELECT count(*) FROM \"AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt\" b WHERE b.\"id\" = st.s) = 1");
    const struct
    {
        QString datei;
        qsizetype eigentümer, flurstücke;
    } fälle[] = {
        {NasSample(), 4, 3},
        {NasFixture(QStringLiteral("compile_faelle.xml")), 6, 5},
        {NasFixture(QStringLiteral("verweisketten.xml")), 19, 5},
        {NasFixture(QStringLiteral("dienststellen.xml")), 0, 3},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.datei.toStdString());
        ALKISDatenbank.Schließen();
        Importieren(fall.datei);
        ALKISDatenbank = Datenbank::Öffnen(nas.ergebnis.datenbankPfad);
        QStringList erwartet = Spalte(direkt);
        ALKISDatenbank.Schließen();
        NeuKompilieren();
        QStringList ist = Spalte(QStringLiteral("SELECT \"Flurstückskennzeichen\" || '|' || \"id_AX_Person\" FROM \"Alkis\" "
                                                "WHERE Nz(\"id_AX_Person\") <> ''"));
        std::sort(erwartet.begin(), erwartet.end());
        std::sort(ist.begin(), ist.end());
        EXPECT_EQ(ist.size(), fall.eigentümer);
        EXPECT_EQ_T(ist, erwartet);
        // Every parcel has at least one row.
        EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(DISTINCT \"Flurstückskennzeichen\") FROM \"Alkis\"")),
                    QString::number(fall.flurstücke));
    }
}

TEST_F(Zusammenstellung, ProtokollAbgeschaltetSchreibtKeineDatei)
{
    Importieren(NasSample());
    const QString prn = ImportDatei + QStringLiteral(".prn");
    DateiSchreiben(prn, QStringLiteral("Import"));
    ZusammenstellungFenster().chkWriteAlkisProtokolldatei = 1;
    Kompilieren();
    EXPECT_EQ(DateiLesen(prn), QStringLiteral("Import\r\n"));
    EXPECT_TRUE(LogZeilen().contains(S(", Protokoll in Datei deaktiviert...")));
    EXPECT_TRUE(LogZeilen().contains(S(", Hinweis: 2 \"AX_LagebezeichnungMitHausnummer\" ohne Bezug...")));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")), QStringLiteral("5"));
}

TEST_F(Zusammenstellung, OhneSkriptMeldungUndTabelleUnveraendert)
{
    Importieren(NasSample());
    Kompilieren();
    QFile::remove(programm + QStringLiteral("/config/ALKIS_Zuordnung.dat"));
    ZusammenstellungFenster() = ALKISZusammenstellungFenster();
    Kompilieren();
    ASSERT_EQ(dienst->einträge.size(), 1u);
    EXPECT_EQ_T(dienst->einträge[0].text, S("ERR: Knotendatei \"ALKIS_Zuordnung.dat\" nicht vorhanden!\nAbbruch Funktion!"));
    EXPECT_EQ(dienst->einträge[0].titel, S("ALKISZusammenstellung"));
    EXPECT_EQ(ProtokollZeilen().size(), 1);
    ALKISDatenbank = Datenbank::Öffnen(nas.arbeit + ALKISDatenbankDatei);
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")), QStringLiteral("5"));
}

TEST_F(Zusammenstellung, OhneAutomatikNurLeereZieltabelle)
{
    Importieren(NasSample());
    Kompilieren();   // a first run fills the table; the next one must start empty
    ALKISZusammenstellungAuto = false;
    ZusammenstellungFenster() = ALKISZusammenstellungFenster();
    Kompilieren();
    Anweisung a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT * FROM \"Alkis\""));
    EXPECT_EQ(a.Spalten(), 1);
    EXPECT_FALSE(a.Schritt());
    EXPECT_EQ_T(LogZeilen().first(), S(", Zusammenstellung Zuordnung false..."));
    EXPECT_EQ(ZusammenstellungFenster().GridDAOTabelle, QString());
    EXPECT_EQ(ZusammenstellungFenster().ComboTblText, S("AX_Flurstueck"));
}

TEST_F(Zusammenstellung, ZweiterLaufBeginntLeer)
{
    Importieren(NasSample());
    Kompilieren();
    Kompilieren();
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")), QStringLiteral("5"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT max(\"IDlfd_Nr\") FROM \"Alkis\"")), QStringLiteral("0005"));
}

TEST_F(Zusammenstellung, KeineEigentuemerFragtUndGehtMitNeinWeiter)
{
    Importieren(NasSample());
    ALKISDatenbank = Datenbank::Öffnen(nas.ergebnis.datenbankPfad);
    ALKISDatenbank.Ausführen(QStringLiteral("DELETE FROM \"AX_Person\""));
    ALKISDatenbank.Schließen();
    ZusammenstellungFenster().chkMitNaBerechnung = 1;
    bool berechnet = false;
    ZusammenstellungFenster().flächenberechnung = [&](double min, const QString&) { berechnet = min == 0.005; };
    Kompilieren();
    ASSERT_EQ(dienst->einträge.size(), 1u);
    EXPECT_EQ_T(dienst->einträge[0].text, S("Keine Eigentümerdaten vorhanden! Zuordnung abbrechen?   "));
    EXPECT_EQ(dienst->einträge[0].antwort, Antwort::Nein);
    EXPECT_TRUE(berechnet);
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")), QStringLiteral("5"));
    // The area computation ran, so the restriction mark is not "ohne Prüfung".
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\" WHERE \"sonstigesBOV\" = '... ohne Prüfung'")),
              QStringLiteral("0"));
}

TEST_F(Zusammenstellung, SkriptZeilenVorDemNeubauUndOhneNeubau)
{
    // Field lines before the rebuild work on the joined rows; a script that keeps them as
    // its table leaves them in the database file, with their columns and declarations.
    Importieren(NasSample());
    SkriptErsetzen("ADD Bemerkung dbText\r\nADD Notiz dbMemo\r\nCHG Bemerkung Anmerkung\r\nDEL Notiz\r\n"
                   "SQL UPDATE \"Alkis\" SET \"Anmerkung\" = 'x' || \"flurstueckskennzeichen\"\r\n");
    Kompilieren();
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank::Öffnen(nas.arbeit + ALKISDatenbankDatei);
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT instr(sql, '\"Anmerkung\" VARCHAR(255) COLLATE NOCASE') > 0 FROM sqlite_master "
                                    "WHERE name = 'Alkis'")),
                QStringLiteral("1"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM pragma_table_info('Alkis') WHERE name IN ('Bemerkung', 'Notiz')")),
                QStringLiteral("0"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"Alkis\" WHERE \"Anmerkung\" = 'x' || \"flurstueckskennzeichen\"")),
                QStringLiteral("5"));
    // The ordering stage ran on them too.
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT max(\"IDlfd_Nr\") FROM \"Alkis\"")), QStringLiteral("0005"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), QStringLiteral("0"));
    EXPECT_FALSE(ZusammenstellungFenster().txtALKISErr().contains(QStringLiteral("ERR")));
}

TEST_F(Zusammenstellung, SkriptLiestZeilenAusDemSpeicherUndAendertSieAlsTabelle)
{
    // Reading the joined rows works on them as they are; a line that changes them first
    // turns them into a table, and the rebuild after it sees the change.
    Importieren(NasSample());
    QFile geliefert(Quellordner("/config/ALKIS_Zuordnung.dat"));
    ASSERT_TRUE(geliefert.open(QIODevice::ReadOnly));
    SkriptErsetzen("SQL CREATE TABLE \"kopie\" AS SELECT rowid AS nr, \"flurstueckskennzeichen\" AS fkz, \"flurnummer\" FROM "
                   "\"Alkis\" ORDER BY rowid\r\n"
                   "SQL UPDATE \"Alkis\" SET \"flurnummer\" = '9'; SELECT 1\r\n" +
                   geliefert.readAll());
    Kompilieren();
    EXPECT_EQ(T(Spalte(QStringLiteral("SELECT nr || ' ' || fkz FROM kopie ORDER BY nr"))),
              T(Spalte(QStringLiteral("SELECT rowid || ' ' || \"Flurstückskennzeichen\" FROM \"Alkis\" ORDER BY rowid"))));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM kopie k JOIN \"AX_Flurstueck\" f ON f.\"flurstueckskennzeichen\" = k.fkz "
                                    "AND f.\"flurnummer\" = k.\"flurnummer\"")),
                QStringLiteral("5"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) || ' ' || min(\"Flur\") || max(\"Flur\") FROM \"Alkis\"")),
                QStringLiteral("5 99"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), QStringLiteral("0"));
    EXPECT_FALSE(ZusammenstellungFenster().txtALKISErr().contains(QStringLiteral("ERR")));
}

TEST_F(Zusammenstellung, ZeilenImSpeicherGleichDenenAlsTabelle)
{
    // Rows of one booking place with several owners share the booking row's cells, and the
    // owner cells take precedence: read in memory they must equal the same rows once they
    // are an ordinary table (written cell by cell, independently of the reading).
    Importieren(NasFixture(QStringLiteral("compile_faelle.xml")));
    SkriptErsetzen("SQL CREATE TABLE \"imSpeicher\" AS SELECT rowid AS nr, * FROM \"Alkis\" ORDER BY rowid\r\n"
                   "SQL UPDATE \"Alkis\" SET \"flurnummer\" = \"flurnummer\"\r\n"
                   "SQL CREATE TABLE \"alsTabelle\" AS SELECT rowid AS nr, * FROM \"Alkis\" ORDER BY rowid\r\n");
    Kompilieren();
    const long long zeilen = Wert(QStringLiteral("SELECT count(*) FROM \"imSpeicher\"")).toLongLong();
    EXPECT_GT(zeilen, 5);
    EXPECT_GT(Wert(QStringLiteral("SELECT count(*) FROM \"imSpeicher\" GROUP BY \"id_AX_Buchungsstelle\" ORDER BY 1 DESC "
                                  "LIMIT 1"))
                  .toLongLong(),
              1);
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM \"alsTabelle\"")), QString::number(zeilen));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM (SELECT * FROM \"imSpeicher\" EXCEPT SELECT * FROM \"alsTabelle\")")),
                QStringLiteral("0"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) FROM (SELECT * FROM \"alsTabelle\" EXCEPT SELECT * FROM \"imSpeicher\")")),
                QStringLiteral("0"));
}

TEST_F(Zusammenstellung, ZahlenspalteDesFlurstuecksBleibtZahl)
{
    // A parcel column that stores numbers keeps them as numbers in the joined rows.
    Importieren(NasSample());
    {
        Datenbank db = Datenbank::Öffnen(nas.ergebnis.datenbankPfad);
        db.Ausführen(QStringLiteral("ALTER TABLE \"AX_Flurstueck\" ADD COLUMN \"zahl\" DOUBLE; "
                                    "UPDATE \"AX_Flurstueck\" SET \"zahl\" = 2.5"));
        db.Schließen();
    }
    SkriptErsetzen("ADD Bemerkung dbText\r\n");
    Kompilieren();
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT count(*) || ' ' || min(typeof(\"zahl\")) || ' ' || max(\"zahl\") FROM \"Alkis\"")),
                QStringLiteral("5 real 2.5"));
}

TEST_F(Zusammenstellung, ZeilenMitFaedenGleichDenenInReihe)
{
    // The rows computed by several threads in small blocks (each prepared while the one
    // before is computed) give the same table, protocol, log box and report as one after
    // the other, also where rows report missing references in the middle of a block, and
    // where parcels get rows of referring places on several levels.
    struct Zurück
    {
        ~Zurück()
        {
            ReorganisationsFäden = 0;
            ReorganisationsBlock = 4096;
        }
    } zurück;
    auto lauf = [&](int fäden, int block) {
        ReorganisationsFäden = fäden;
        ReorganisationsBlock = block;
        NeuKompilieren();
        QStringList ergebnis = AlkisZeilen();
        ergebnis << QStringLiteral("--") << ProtokollZeilen().filter(QRegularExpression(QStringLiteral("^(?!.*Zeile ALKIS)")))
                 << QStringLiteral("--") << LogZeilen();
        return ergebnis;
    };
    for (const char* datei : {"compile_faelle.xml", "verweisketten.xml"}) {
        SCOPED_TRACE(datei);
        ALKISDatenbank.Schließen();
        Importieren(NasFixture(QString::fromUtf8(datei)));
        const QStringList inReihe = lauf(1, 4096);
        ASSERT_GT(inReihe.size(), 20);
        EXPECT_TRUE(inReihe.join(QLatin1Char('\n')).contains(QStringLiteral("ohne Bezug")));
        for (int block : {1, 2, 3})
            EXPECT_EQ(T(lauf(4, block)), T(inReihe)) << "block " << block;
    }
}

TEST_F(Zusammenstellung, NachschlagenOhneBekannteZeilenzahl)
{
    // The lookups size their key tables by the highest row number; tables whose row numbers
    // are all below one (order kept) make every key table grow from its smallest size, and
    // the rows must stay the same.
    Importieren(NasFixture(QStringLiteral("compile_faelle.xml")));
    NeuKompilieren();
    const QStringList vorher = AlkisZeilen();
    ASSERT_GT(vorher.size(), 5);
    for (const char* t : {"AX_Person", "AX_Anschrift", "AX_Namensnummer", "AX_Buchungsstelle", "AX_Buchungsblatt",
                          "AX_Namensnummer_benennt#AX_Person", "AX_Person_hat#AX_Anschrift",
                          "AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt"})
        ALKISDatenbank.Ausführen(QStringLiteral("UPDATE %1 SET rowid = rowid - 1000000000").arg(Bezeichner(QString::fromUtf8(t))));
    ASSERT_EQ(T(Wert(QStringLiteral("SELECT max(rowid) < 0 FROM \"AX_Person\""))), "1");
    NeuKompilieren();
    EXPECT_EQ(T(AlkisZeilen()), T(vorher));
}

// A pretty-printed delivery (the numbers of its positions on lines of their own, in LF, CR LF or
// indented, or separated by TABs) is read as the one-line form: every table of the working
// database, the parcel rows with their ring texts and areas included, holds the same values.
TEST_F(Zusammenstellung, UmgebrochenePositionenGebenDieselbenTabellen)
{
    auto alles = [&] {
        QStringList zeilen;
        for (const QString& tabelle : Spalte(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            QStringList spalten = Spalte(QStringLiteral("SELECT name FROM pragma_table_info(?1)").replace(
                QStringLiteral("?1"), QStringLiteral("'") + QString(tabelle).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                          QLatin1Char('\'')));
            for (QString& sp : spalten)
                sp = QStringLiteral("quote(%1)").arg(Bezeichner(sp));
            zeilen << QStringLiteral("== ") + tabelle;
            zeilen << Spalte(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(spalten.join(QStringLiteral(" || '|' || ")),
                                                                                      Bezeichner(tabelle)));
        }
        return zeilen;
    };
    // the compilation with its area computation
    ConfigTabellenKopieren(programm + QStringLiteral("/config"), {"ALKIS_Werteart.dat", "ALKIS_Nutzungsart.dat"});
    auto mitFlächen = [] {
        ZusammenstellungFenster() = ALKISZusammenstellungFenster();
        ALKISZusammenstellungAuto = true;
        ZusammenstellungFenster().chkMitNaBerechnung = 1;
        FlächenberechnungAnmelden();
        ALKISZusammenstellung();
    };
    Importieren(NasSample());
    mitFlächen();
    const QStringList einzeilig = alles();
    // 40 m by 30 m in the plane; the map projection's corrections add less than a square metre
    EXPECT_TRUE(Wert(QStringLiteral("SELECT \"AlkisFlaeche\" FROM \"AX_Flurstueck\" WHERE id = 'DEBBAL0000000F01'"))
                    .startsWith(QStringLiteral("0001200.")));
    // the ring the row hands over for the map, a parcel's and a point location's position
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT \"UmringFlurstück\" FROM \"Alkis\" WHERE \"IDlfd_Nr\" = '0001'")),
                S("412000.000 5712000.000 412040.000 5712000.000 412040.000 5712030.000 412000.000 5712030.000 "
                  "412000.000 5712000.000"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT position FROM \"AX_Flurstueck\" WHERE id = 'DEBBAL0000000F01'")),
                S("412000.000 5712000.000 412040.000 5712000.000 412040.000 5712030.000 412000.000 5712030.000 "
                  "412000.000 5712000.000"));
    EXPECT_EQ_T(Wert(QStringLiteral("SELECT position FROM \"AX_PunktortAU\" WHERE id = 'DEBBAL0000000K02'")),
                S("412000.000 5712000.000"));
    const QString ordner = nas.dir.path() + QStringLiteral("/formen/");
    ASSERT_TRUE(QDir().mkpath(ordner));
    for (Positionsform form : kPositionsformen) {
        SCOPED_TRACE(Name(form));
        const QString datei = ordner + QFileInfo(NasSample()).fileName();
        ASSERT_TRUE(PositionenUmbrechen(NasSample(), datei, form));
        ALKISDatenbank.Schließen();
        Importieren(datei);
        mitFlächen();
        EXPECT_EQ_T(alles(), einzeilig);
    }
}

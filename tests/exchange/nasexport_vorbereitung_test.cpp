// Preparation of the NAS working database for the GEOgraf export.
#include "database/dao.h"
#include "exchange/nasexport/ggvorbereitung.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a new database with empty tables: point locations, the link tables, the point
// tables in which the linked ids are sought, and labels with their parcels. No index and no FKZ
// column is created here, so where a test finds them, VorbereitungGGOUT has made them.
class Vorbereitung : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank db;

    void SetUp() override
    {
        db = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        // The location tables declare position as MEMO; the run is expected to change that type to
        // text, so the declaration here must stay different for the later check to mean anything.
        for (const char* sql : {
                 "CREATE TABLE AX_PunktortAU (id TEXT, position MEMO, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_PunktortTA (id TEXT, position MEMO, punktkennung TEXT, abmarkung_Marke TEXT, sonstigeEigenschaft TEXT)",
                 "CREATE TABLE AX_PunktortAG (id TEXT, position MEMO, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" (id TEXT, AX_Aufnahmepunkt TEXT)",
                 "CREATE TABLE \"AX_PunktortTA_istTeilVon#AX_Grenzpunkt\" (id TEXT, AX_Grenzpunkt TEXT)",
                 "CREATE TABLE \"AX_PunktortAG_istTeilVon#AX_BesondererGebaeudepunkt\" (id TEXT, AX_BesondererGebaeudepunkt TEXT)",
                 "CREATE TABLE AX_Aufnahmepunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_Sicherungspunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_SonstigerVermessungspunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_BesondererTopographischerPunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_Grenzpunkt (id TEXT, punktkennung TEXT, abmarkung_Marke TEXT, sonstigeEigenschaft TEXT)",
                 "CREATE TABLE AX_BesondererGebaeudepunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AX_BesondererBauwerkspunkt (id TEXT, punktkennung TEXT, vermarkung_Marke TEXT)",
                 "CREATE TABLE AP_PTO (id TEXT, position TEXT, skalierung TEXT, flstnr TEXT)",
                 "CREATE TABLE \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" (id TEXT, AX_Flurstueck TEXT)",
                 "CREATE TABLE AX_Flurstueck (id TEXT, flurstueckskennzeichen TEXT)",
             })
            db.Ausführen(QString::fromUtf8(sql));
    }
    // In SQL one NULL makes a whole || chain NULL. A query that joins fields and answers "|"
    // therefore also proves that the emptied fields hold empty strings and not NULL.
    QString Wert1(const QString& sql) { return db.Einzelwert(sql).Text(); }
};

// The number sits in characters 10 to 14 of the key and the part after the slash in 15 to 18:
// 00012 and 0004 give 12/4, and 0000 gives no slash. With letters, 0a0b gives ab and 00A0 gives A,
// all zeros dropped, while 1A00 keeps only its leading number 1. An empty key gives "0/", not an
// empty text.
TEST(VorbereitungTexte, ParcelNumberFromKey)
{
    struct Fall { const char* kennzeichen; const char* nummer; };
    for (const Fall& f : {Fall{"05123400100012000400", "12/4"}, Fall{"05123400100012000000", "12"},
                          Fall{"051234001000120a0b00", "12/ab"}, Fall{"0512340010001200A000", "12/A"},
                          Fall{"051234001000121A0000", "12/1"}, Fall{"", "0/"}})
        EXPECT_EQ(GGFlurstuecksnummer(QString::fromLatin1(f.kennzeichen)), QString::fromLatin1(f.nummer))
            << f.kennzeichen;
}

// The list is split at the semicolons and each piece trimmed. 0118 and 119 become PA:0118 and
// PA:0119, the short one filled up to four digits; 4711 passes without the prefix. A dropped 0151
// takes its separator with it, whereas an empty piece keeps its place, hence the double semicolon
// in the last case.
TEST(VorbereitungTexte, BoundaryPointProperties)
{
    EXPECT_EQ(GGSonstigeEigenschaft(QStringLiteral("0118;0151;119")), QStringLiteral("PA:0118;PA:0119"));
    EXPECT_EQ(GGSonstigeEigenschaft(QStringLiteral("0151")), QString());
    EXPECT_EQ(GGSonstigeEigenschaft(QString()), QString());
    EXPECT_EQ(GGSonstigeEigenschaft(QStringLiteral(" 4711 ;;0118")), QStringLiteral("4711;;PA:0118"));
}

TEST_F(Vorbereitung, CopiesPointDataOntoLocationsAndLabelsGetParcelNumbers)
{
    // Three cases: au1 is linked to a point, au2 has a link row whose target is NULL, au3 has no
    // link row. The old values in au2 and au3 tell emptied fields from untouched ones.
    db.Ausführen(QStringLiteral(
        "INSERT INTO AX_PunktortAU VALUES ('au1','412345.67 5712345.89',NULL,NULL),('au2','1 2','alt','alt'),"
        "('au3','3 4','bleibt','bleibt')"));
    db.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" VALUES ('au1','s1'),('au2',NULL)"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_Sicherungspunkt VALUES ('s1','325120001','1200')"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_PunktortTA VALUES ('ta1','5 6',NULL,NULL,NULL),('ta2','7 8','x','x','x')"));
    db.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortTA_istTeilVon#AX_Grenzpunkt\" VALUES ('ta1','g1')"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_Grenzpunkt VALUES ('g1','325130007','1100','0118;0151;119')"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_PunktortAG VALUES ('ag1','9 10',NULL,NULL)"));
    db.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortAG_istTeilVon#AX_BesondererGebaeudepunkt\" VALUES ('ag1','b1')"));
    // The link table is named after AX_BesondererGebaeudepunkt, but b1 stands only in this table:
    // the target id is sought in more than the table the link names.
    db.Ausführen(QStringLiteral("INSERT INTO AX_BesondererBauwerkspunkt VALUES ('b1','325140003','9500')"));
    // One condition per label: p1 and p5 have a scale above 0 and a parcel, p2 has scale 0, p3 no
    // scale, p4 no link row. The old number in p3 and p4 shows that a label which fails the
    // conditions is emptied, not skipped.
    db.Ausführen(QStringLiteral(
        "INSERT INTO AP_PTO VALUES ('p1','1 2','1',NULL),('p2','1 2','0',NULL),('p3','1 2',NULL,'alt'),"
        "('p4','1 2','1','alt'),('p5','1 2','1.5',NULL)"));
    db.Ausführen(QStringLiteral(
        "INSERT INTO \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('p1','f1'),('p2','f1'),('p3','f1'),('p5','f2')"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck VALUES ('f1','05123400100012000400'),('f2','05123400100007000000')"));

    QStringList protokoll, status;
    VorbereitungRückmeldung r;
    r.protokoll = [&](const QString& z) { protokoll << z; };
    r.status = [&](const QString& z) { status << z; };
    int fehlerMeldungen = 0;
    // Called with a count and a message for a problem that does not stop the run; it has to stay
    // silent here, in line with the return value 0.
    r.fehler = [&](int, const QString&) { ++fehlerMeldungen; };
    EXPECT_EQ(VorbereitungGGOUT(db, r), 0);
    EXPECT_EQ(fehlerMeldungen, 0);

    // The survey point is an AX_Sicherungspunkt: its sweep writes identifier and mark.
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || vermarkung_Marke FROM AX_PunktortAU WHERE id='au1'")),
              QStringLiteral("325120001|1200"));
    // A link row without target value empties the fields; no link row leaves them.
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || vermarkung_Marke FROM AX_PunktortAU WHERE id='au2'")),
              QStringLiteral("|"));
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung FROM AX_PunktortAU WHERE id='au3'")), QStringLiteral("bleibt"));
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || abmarkung_Marke || '|' || sonstigeEigenschaft "
                                   "FROM AX_PunktortTA WHERE id='ta1'")),
              QStringLiteral("325130007|1100|PA:0118;PA:0119"));
    // Boundary locations without owner lose identifier and properties, keep their mark.
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || abmarkung_Marke || '|' || sonstigeEigenschaft "
                                   "FROM AX_PunktortTA WHERE id='ta2'")),
              QStringLiteral("|x|"));
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || vermarkung_Marke FROM AX_PunktortAG WHERE id='ag1'")),
              QStringLiteral("325140003|9500"));

    // Parcel numbers only for a found parcel and a scale above 0 (no value counts as 0).
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT id, flstnr, FKZ FROM AP_PTO ORDER BY id"));
    QStringList zeilen;
    // Reading FKZ works only after the run, which adds that column to AP_PTO. The rows are joined
    // as id=flstnr=FKZ, so "p2==" means that both are empty.
    while (a.Schritt())
        zeilen << a.Text(0) + QLatin1Char('=') + a.Text(1) + QLatin1Char('=') + a.Text(2);
    // p5 reads 00007 and 0000 out of the key of f2, which gives 7 without a slash.
    EXPECT_EQ(zeilen, (QStringList{QStringLiteral("p1=12/4=05123400100012000400"), QStringLiteral("p2=="),
                                   QStringLiteral("p3=="), QStringLiteral("p4=="),
                                   QStringLiteral("p5=7=05123400100007000000")}));

    // Locations are sought by coordinate text, the link tables by id.
    EXPECT_EQ(DAO_FieldType(db, QStringLiteral("AX_PunktortTA"), QStringLiteral("position")), int(dbText));
    // The indexes are looked up by table and field, since SetUp creates none.
    for (const char* t : {"AX_PunktortAU", "AX_PunktortTA", "AX_PunktortAG"})
        EXPECT_TRUE(DAO_IndexExists(db, QString::fromLatin1(t), QStringLiteral("position"))) << t;
    for (const char* t : {"AX_Flurstueck", "AP_PTO_dientZurDarstellungVon#AX_Flurstueck",
                          "AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt", "AX_PunktortTA_istTeilVon#AX_Grenzpunkt"})
        EXPECT_TRUE(DAO_IndexExists(db, QString::fromLatin1(t), QStringLiteral("id"))) << t;
    // The whole list is compared, so the run may write just these two lines, in this order; of the
    // status texts only the last is fixed.
    EXPECT_EQ(protokoll, (QStringList{QStringLiteral(", Datenbank Reorganisation (VorbereitungGGOUT)..."),
                                      QStringLiteral(", Datenbank Reorganisation (PositionNachGG)...")}));
    EXPECT_EQ(status.last(), QStringLiteral("Vorbereitung GG-Ausgabe beendet..."));

    // A second run gives the same contents.
    const QString vorher = Wert1(QStringLiteral("SELECT group_concat(id || flstnr || FKZ) FROM AP_PTO"));
    // The run now meets tables it has already changed, with FKZ present and position retyped, and
    // has to cope with feedback that has no callbacks set.
    VorbereitungGGOUT(db, {});
    // A flstnr or FKZ that became NULL would make its row drop out of group_concat, so the
    // comparison notices that as well.
    EXPECT_EQ(Wert1(QStringLiteral("SELECT group_concat(id || flstnr || FKZ) FROM AP_PTO")), vorher);
}

TEST_F(Vorbereitung, MissingPointTableIsOneReportPerPassAndAMissingLocationTableStops)
{
    // A point table that is missing costs only its own data: the run reports it and goes on to the
    // end.
    db.Ausführen(QStringLiteral("DROP TABLE AX_BesondererBauwerkspunkt"));
    db.Ausführen(QStringLiteral("INSERT INTO AX_PunktortAG VALUES ('ag1','9 10',NULL,NULL)"));
    QList<int> anzahlen;
    VorbereitungRückmeldung r;
    r.fehler = [&](int n, const QString& m) {
        anzahlen << n;
        EXPECT_TRUE(m.contains(QStringLiteral("Tabelle: [AX_BesondererBauwerkspunkt]"))) << m.toStdString();
    };
    // The return value adds up the reports of all passes, while the count handed to fehler starts
    // again with each pass: two passes with one report each give 1 and 1, not 1 and 2.
    EXPECT_EQ(VorbereitungGGOUT(db, r), 2);   // the identifier and the mark pass of AG
    EXPECT_EQ(anzahlen, (QList<int>{1, 1}));

    // AX_BesondererBauwerkspunkt is still missing, but the call above got past that with reports;
    // what raises the exception is the lost location table, whose rows the run has to write to.
    db.Ausführen(QStringLiteral("DROP TABLE AX_PunktortTA"));
    EXPECT_THROW(VorbereitungGGOUT(db, {}), DBFehler);
}

}  // namespace

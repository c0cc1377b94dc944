// The ALKIS compilation on a generated working database of 100,000 parcels (two owners
// each, so 200,000 rows), against a plain sqlite3 run of the same joins written by hand:
// parcels, booking places, sheets, name numbers and persons in one query whose result is
// stored as a table. Both run five times in turns (KATAVO_BENCH_RUNDEN sets another
// number): a shared machine slows single runs by up to half, so only the best of several
// tells. Prints every run and the ratio of the best times (the compilation should stay
// within 3 times the hand-written join).
#include "common/global.h"
#include "common/meldung.h"
#include "database/dao.h"
#include "database/nasdb.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Fills a fresh database with n parcels whose links follow from the number i alone: F7 is booked
// at S7, S7 belongs to sheet B4, and B4 also carries name numbers N7 and N8, which lead to persons
// P7 and P8. With two booking places and two name numbers to a sheet, the join gives two rows a
// parcel. n should be even: with n = 5 the sheets B1 and B2 are made, S5 points to B3, and an
// inner join drops parcel 5.
void Erzeugen(const QString& pfad, int n)
{
    Datenbank db;
    // The schema comes from the program's own DAO_CreateDB and configuration file, so the inserts
    // below must fit the column names found there. The file is then opened anew by its path.
    DAO_CreateDB(db, pfad, Quellordner("/config/ALKIS_Knoten.dat"));
    db = Datenbank::Öffnen(pfad);
    db.Arbeitsmodus();
    const int blätter = n / 2;
    // Counts from 1 to the bound inside SQLite, so one statement fills a whole table. The start
    // row comes before the test against the bound: a bound of 0 still gives one row, which is why
    // n = 1 gets its sheet B1 although n / 2 is 0.
    const QString zahlen = QStringLiteral("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < %1) ");
    // The bound goes in before the rest is appended, so arg() does not see the percent signs of
    // printf formats such as '%05d'.
    auto sql = [&](int bis, const QString& rest) { db.Ausführen(zahlen.arg(bis) + rest); };
    // One transaction spans the inserts up to the COMMIT in the last batch; without it SQLite
    // would commit after each statement.
    db.Ausführen(QStringLiteral("BEGIN"));
    // Single catalogue rows that the mass data refers to. Their keys have to agree with the texts
    // written below: '12 3456' and '12 0 60 020' in the parcels, '12 1234' in the sheets.
    db.Ausführen(QStringLiteral(
        "INSERT INTO \"AX_Gemarkung\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"schluessel\") VALUES "
        "('GEM1', '123456', 'Nordfeld', '12 3456');"
        "INSERT INTO \"AX_Gemeinde\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"gemeindekennzeichen\") VALUES "
        "('GMD1', '12060020', 'Musterstadt', '12 0 60 020');"
        "INSERT INTO \"AX_Dienststelle\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"schluessel\", \"stellenart\") VALUES "
        "('DST1', '120060', 'Katasteramt Musterkreis', '12 0060', '1200');"
        "INSERT INTO \"AX_Buchungsblattbezirk\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"schluessel\", \"gehoertZu\") "
        "VALUES ('BBZ1', '121234', 'Musterstadt', '12 1234', '12 2201');"
        "INSERT INTO \"AX_KreisRegion\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"schluessel\") VALUES "
        "('KR1', '12060', 'Musterkreis', '12 0 60');"
        "INSERT INTO \"AX_Bundesland\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"schluessel\") VALUES "
        "('BL1', '12', 'Brandenburg', '12');"));
    // Each parcel is a triangle, 10 wide and 30 high, given as a ring that ends on its first
    // point. For i = 7 it runs from 400007 5712000 over 400017 5712000 and 400017 5712030 back to
    // the start. The area text is 100 + 7 = 107; it stays between 100 and 999 and is not computed
    // from the ring.
    sql(n, QStringLiteral(
               "INSERT INTO \"AX_Flurstueck\" (\"id\", \"flurstueckskennzeichen\", \"gemarkung\", \"flurnummer\", "
               "\"gemeindezugehoerigkeit\", \"Gemeinde\", \"amtlicheFlaeche\", \"srsName\", \"gml:exterior\", \"gml:interior\", "
               "\"gml:Arc\", \"position\") SELECT 'F' || i, '123456001' || printf('%05d', i) || '000000', '12 3456', '1', "
               "'12 0 60 020', 'Musterstadt', CAST(100 + i % 900 AS TEXT), '25833_33', "
               "printf('%d.000 5712000.000 %d.000 5712000.000 %d.000 5712030.000 %d.000 5712000.000', 400000 + i, 400010 + i, "
               "400010 + i, 400000 + i), '', '', '' FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" SELECT 'F' || i, 'S' || i FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Buchungsstelle\" (\"id\", \"buchungsart\", \"laufendeNummer\", \"anlass\", "
                          "\"anteil/AX_Anteil/zaehler\", \"anteil/AX_Anteil/nenner\", \"beschreibungDesSondereigentums\") "
                          "SELECT 'S' || i, 'Grundstück', CAST(1 + i % 2 AS TEXT), '', '', '', '' FROM z"));
    // Integer division pairs neighbours: 1 and 2 give B1, 3 and 4 give B2. The name numbers below
    // use the same formula, and this is what puts two owners on the sheet of a parcel.
    sql(n, QStringLiteral("INSERT INTO \"AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt\" SELECT 'S' || i, "
                          "'B' || ((i + 1) / 2) FROM z"));
    sql(blätter, QStringLiteral("INSERT INTO \"AX_Buchungsblatt\" (\"id\", \"buchungsblattkennzeichen\", \"buchungsblattbezirk\", "
                                "\"buchungsblattnummerMitBuchstabenerweiterung\", \"blattart\") SELECT 'B' || i, "
                                "'121234' || printf('%07d', i), '12 1234', printf('%05d', i), '1000' FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt\" SELECT 'N' || i, "
                          "'B' || ((i + 1) / 2) FROM z"));
    // The two name numbers of a sheet differ in their running number: N1 gets '0002' and N2
    // '0001', so they are not stored in the order of these numbers.
    sql(n, QStringLiteral("INSERT INTO \"AX_Namensnummer\" (\"id\", \"laufendeNummerNachDIN1421\", \"anteil\", "
                          "\"artDerRechtsgemeinschaft\", \"beschriebDerRechtsgemeinschaft\", \"eigentuemerart\", \"nummer\", "
                          "\"strichblattnummer\") SELECT 'N' || i, printf('%04d', 1 + i % 2), '1 2', '', '', '1100', '', '' FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Namensnummer_benennt#AX_Person\" SELECT 'N' || i, 'P' || i FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Person\" (\"id\", \"nachnameOderFirma\", \"vorname\", \"geburtsdatum\", \"geburtsname\", "
                          "\"anrede\", \"akademischerGrad\", \"namensbestandteil\", \"beruf\", \"wohnortOderSitz\", "
                          "\"sonstigeEigenschaften\", \"haushaltsstelleLandesgrundbesitz\", \"wirdVertretenVon\") "
                          "SELECT 'P' || i, 'Name' || i, 'Vorname', '1970-05-01', '', '', '', '', '', '', '', '', '' FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Person_hat#AX_Anschrift\" SELECT 'P' || i, 'A' || i FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Anschrift\" (\"id\", \"ort_Post\", \"postleitzahlPostzustellung\", \"strasse\", "
                          "\"hausnummer\", \"bestimmungsland\", \"ortsteil\", \"ort_AmtlichesOrtsnamensverzeichnis\", "
                          "\"postleitzahlPostfach\", \"postfach\", \"telefon\", \"fax\", \"weitereAdressen\") "
                          "SELECT 'A' || i, 'Musterstadt', '12345', 'Lindenallee', CAST(i AS TEXT), '', '', '', '', '', '', '', '' FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" SELECT 'T' || i, 'F' || i FROM z"));
    // The text point lies halfway along the sloping side of its triangle: parcel 7 has it at
    // 400012 5712015, between 400007 5712000 and 400017 5712030.
    sql(n, QStringLiteral("INSERT INTO \"AP_PTO\" (\"id\", \"position\") SELECT 'T' || i, printf('%d.000 5712015.000', 400005 + i) "
                          "FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer\" SELECT 'F' || i, 'H' || i FROM z"));
    sql(n, QStringLiteral("INSERT INTO \"AX_LagebezeichnungMitHausnummer\" (\"id\", \"lagebezeichnung\", \"lage\", \"hausnummer\") "
                          "SELECT 'H' || i, '12 0 60 020 01234', 'Lindenallee', CAST(i AS TEXT) FROM z"));
    // All parcels share the one location L1, while the house number entries above are made one per
    // parcel.
    sql(n, QStringLiteral("INSERT INTO \"AX_Flurstueck_zeigtAuf#ori_LagebezeichnungOhneHausnummer\" SELECT 'F' || i, 'L1' FROM z"));
    // The index serves the step from a sheet to its name numbers, which the hand-written join
    // needs. It is part of the template, so both sides find it in their copies.
    db.Ausführen(QStringLiteral(
        "INSERT INTO \"AX_LagebezeichnungOhneHausnummer\" (\"id\", \"lagebezeichnung\", \"lage\") VALUES ('L1', 'Feldflur', '');"
        "CREATE INDEX IF NOT EXISTS \"bench_nn\" ON \"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt\" (\"AX_Buchungsblatt\");"
        "COMMIT"));
    // Closed before main copies the file, so that the copies hold the complete database.
    db.Schließen();
}

// The shell runs with the settings the compilation uses for its working database, so that
// both sides write their table the same way.
const char* kHandJoin =
    "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536;"
    "CREATE TABLE hand AS SELECT f.*, bs.\"buchungsart\", bs.\"laufendeNummer\", bb.\"buchungsblattnummerMitBuchstabenerweiterung\", "
    "nn.\"laufendeNummerNachDIN1421\", nn.\"anteil\", p.\"nachnameOderFirma\", p.\"vorname\", p.\"geburtsdatum\" "
    "FROM \"AX_Flurstueck\" f "
    "JOIN \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" g ON g.\"id\" = f.\"id\" "
    "JOIN \"AX_Buchungsstelle\" bs ON bs.\"id\" = g.\"AX_Buchungsstelle\" "
    "JOIN \"AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt\" sb ON sb.\"id\" = bs.\"id\" "
    "JOIN \"AX_Buchungsblatt\" bb ON bb.\"id\" = sb.\"AX_Buchungsblatt\" "
    "JOIN \"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt\" nb ON nb.\"AX_Buchungsblatt\" = bb.\"id\" "
    "JOIN \"AX_Namensnummer\" nn ON nn.\"id\" = nb.\"id\" "
    "JOIN \"AX_Namensnummer_benennt#AX_Person\" np ON np.\"id\" = nn.\"id\" "
    "JOIN \"AX_Person\" p ON p.\"id\" = np.\"AX_Person\";"
    "SELECT count(*) FROM hand;";

}  // namespace

// Generates the template once, points the program's globals at the working folder and then times
// both sides in each round. It returns 1 when sqlite3 ends with an error code; the ratio is just
// printed, so a value above 3 still ends with 0.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which loads the platform plugin; the run
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    // Text that is not a number becomes 0, for which the generator still makes one parcel.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    Testordner dir;
    if (qEnvironmentVariableIsSet("KATAVO_BENCH_BEHALTEN")) {
        // Keeps the databases for a look afterwards.
        dir.setAutoRemove(false);
        std::printf("working folder: %s\n", qPrintable(dir.path()));
    }
    const QString arbeit = dir.path() + QStringLiteral("/");
    // The program folder of this run is a scratch one, so the configuration files have to be
    // copied into it from the source tree.
    QDir().mkpath(arbeit + QStringLiteral("programm/config"));
    for (const char* d : {"ALKIS_Zuordnung.dat", "ALKIS_Amtsgerichte.dat"})
        QFile::copy(Quellordner("/config/") + QLatin1String(d),
                    arbeit + QStringLiteral("programm/config/") + QLatin1String(d));
    const QString vorlage = arbeit + QStringLiteral("vorlage.sqlite");
    std::printf("generating %d parcels ...\n", n);
    Erzeugen(vorlage, n);

    // ALKISZusammenstellung takes no arguments, so its surroundings are set as globals before the
    // loop. Working folder and file name joined give the path to which each round copies the
    // template, hence the slash at the end of the folder.
    ProgrammOrdner = arbeit + QStringLiteral("programm");
    tempArbeitsverzeichnis = arbeit;
    ALKISDatenbankDatei = QStringLiteral("alkis.sqlite");
    ImportDatei = arbeit + QStringLiteral("bench.xml");
    ALKISZusammenstellungAuto = true;
    QElapsedTimer uhr;
    if (qEnvironmentVariableIsSet("KATAVO_BENCH_SCHRITTE")) {
        // Stage times on request: every new status text with the time since the start.
        auto& f = ZusammenstellungFenster();
        // Shared, because the callback lives on after this block. The clock is captured by
        // reference and is the one restarted before each compilation, so the printed times count
        // from there.
        auto letzte = std::make_shared<QString>();
        f.anzeigeGeändert = [&f, &uhr, letzte] {
            // Texts containing "Zeile" are passed over without being remembered, so a stage text
            // that comes back after them is not printed a second time.
            if (f.Label1 != *letzte && !f.Label1.contains(QStringLiteral("Zeile"))) {
                *letzte = f.Label1;
                std::printf("%8.2f s  %s\n", uhr.elapsed() / 1000.0, qPrintable(f.Label1));
            }
        };
    }

    // Both sides run in turns, each on a fresh copy of the same database; the best time of
    // each side counts, so that a moment's load on the machine does not decide the ratio.
    const int gesetzt = qEnvironmentVariableIntValue("KATAVO_BENCH_RUNDEN");
    // An unset, unreadable, zero or negative setting falls back to five rounds.
    const int runden = gesetzt > 0 ? gesetzt : 5;
    double besteHand = 0, besteZusammen = 0;
    QString handZeilen;
    long long zeilen = 0;
    for (int r = 1; r <= runden; ++r) {
        // The hand-written join in the sqlite3 shell.
        const QString hand = arbeit + QStringLiteral("hand.sqlite");
        // QFile::copy does not overwrite an existing file; without the removal the second round
        // would meet the table "hand" of the first, and CREATE TABLE would fail.
        QFile::remove(hand);
        QFile::copy(vorlage, hand);
        // Started after the copying. The time covers the start of the shell, the join and the
        // final count.
        uhr.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {hand, QString::fromUtf8(kHandJoin)});
        p.waitForFinished(-1);
        const double handZeit = uhr.elapsed() / 1000.0;
        if (p.exitCode() != 0) {
            std::printf("sqlite3 failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        // The journal pragma answers with its mode; the last line is the row count.
        handZeilen = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last();

        // The compilation.
        QFile::remove(arbeit + ALKISDatenbankDatei);
        QFile::remove(ImportDatei + QStringLiteral(".prn"));
        QFile::copy(vorlage, arbeit + ALKISDatenbankDatei);
        // Here too the copying stays outside the measured time.
        uhr.restart();
        ALKISZusammenstellung();
        const double zusammenZeit = uhr.elapsed() / 1000.0;
        zeilen = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
        // The connection must be closed before the next round removes the file and puts a new copy
        // in its place.
        ALKISDatenbank.Schließen();

        std::printf("run %d: sqlite3 hand join %.2f s, ALKISZusammenstellung %.2f s, ratio %.2f\n", r, handZeit, zusammenZeit,
                    zusammenZeit / handZeit);
        std::fflush(stdout);
        // The first round sets the value, since the initial 0 would win every later comparison.
        besteHand = r == 1 ? handZeit : std::min(besteHand, handZeit);
        besteZusammen = r == 1 ? zusammenZeit : std::min(besteZusammen, zusammenZeit);
    }

    std::printf("sqlite3 hand join:   %8.2f s (%s rows, best of %d)\n", besteHand, qPrintable(handZeilen), runden);
    std::printf("ALKISZusammenstellung: %6.2f s (%lld rows, best of %d)\n", besteZusammen, zeilen, runden);
    // The two best times may come from different rounds: hand joins of 2.0 and 2.4 s with
    // compilations of 5.0 and 4.4 s give 4.4 / 2.0 = 2.20, which is the ratio of neither round.
    std::printf("ratio compilation / hand join: %.2f (limit 3.00)\n", besteZusammen / besteHand);
    return 0;
}

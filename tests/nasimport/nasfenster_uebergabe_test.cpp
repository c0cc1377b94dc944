// The NAS window's transfer of table Alkis into a grid (the large-table rule with its
// template, extending and overwriting, the Gemarkung/Flur list), the unattended job with an
// export writer that succeeds or fails, and the toolbar commands without data.
#include "common/zitat.h"
#include "support/echte_fragen.h"
#include "support/testhilfe.h"
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "geometry/ringe.h"
#include "support/stapellauf.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QFrame>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QAction>
#include <gtest/gtest.h>
#include <memory>

namespace {

AufzeichnenderMeldungsDienst& Dienst() { return static_cast<AufzeichnenderMeldungsDienst&>(Meldungen()); }

bool Gemeldet(const QString& anfang)
{
    for (const auto& e : Dienst().einträge)
        if (e.text.startsWith(anfang))
            return true;
    return false;
}

QByteArray Prüfsumme(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class NASÜbergabe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        ProgrammOrdner = dir.path() + QLatin1Char('/');
        QDir().mkpath(dir.path() + QStringLiteral("/config"));
        QFile::copy(Quellordner("/config/ALB_ALKISImport.dat"),
                    dir.path() + QStringLiteral("/config/ALB_ALKISImport.dat"));
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_uebergabe.sqlite");
        ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
        ALKISOhneNachfrage = false;
        FormALKISNurInitialisieren = false;   // a test that closed the window set it
        NASDirektExport = false;              // the import button of the options dialog sets them
        NASDirektExportDXF = false;
        zugang.grid = &grid;
        zugang.suchbegriffGemarkung = &gemarkungen;
        f = std::make_unique<FormALKIS>(zugang);
    }
    void TearDown() override
    {
        f.reset();
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
    // Table Alkis with `n` rows; two of its fields are listed in the template.
    void Tabelle(long long n)
    {
        ALKISDatenbank.Ausführen(QStringLiteral(
            "DROP TABLE IF EXISTS \"Alkis\";"
            "CREATE TABLE \"Alkis\" (\"Flurstückskennzeichen\" TEXT, \"Gemarkung\" TEXT, \"Flur\" TEXT, "
            "\"UmringFlurstück\" TEXT, \"Fläche\" TEXT, \"Entstehung\" TEXT, \"Eigentümerposition\" TEXT, \"Name\" TEXT)"));
        ALKISDatenbank.Ausführen(QStringLiteral(
            "WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < %1) "
            "INSERT INTO \"Alkis\" SELECT printf('123456001%05d______', i), 'Nordfeld', CAST(1 + i / 1000 AS TEXT), "
            "'1 2;3 4', CAST(100 + i AS TEXT), '2010', '0001', 'Name ' || i FROM z WHERE i <= %1").arg(n));
    }
    QStringList Spalten() const
    {
        QStringList l;
        for (int i = 1; i <= grid.SpaltenAnzahl(); ++i)
            l << grid.SpaltenSchlüssel(i);
        return l;
    }
    QString Zelle(int z, const QString& spalte) const
    {
        const auto t = grid.ZelleUtf8(z, grid.SpaltenNummer(spalte));
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }

    Testordner dir;
    DataGrid grid;
    QComboBox gemarkungen;
    NASHauptfensterZugang zugang;
    std::unique_ptr<FormALKIS> f;
};

TEST_F(NASÜbergabe, GroßeTabellenLassenDieFelderDerVorlageAus)
{
    const QStringList alle{QStringLiteral("Flurstückskennzeichen"), QStringLiteral("Gemarkung"), QStringLiteral("Flur"),
                           QStringLiteral("UmringFlurstück"), QStringLiteral("Fläche"), QStringLiteral("Entstehung"),
                           QStringLiteral("Eigentümerposition"), QStringLiteral("Name"), QStringLiteral("checkdruck")};
    QStringList ohneVorlage = alle;
    ohneVorlage.removeAll(QStringLiteral("UmringFlurstück"));
    ohneVorlage.removeAll(QStringLiteral("Entstehung"));
    struct Fall
    {
        long long zeilen;
        bool vorlage;
        bool großMeldung, fehltMeldung;
        QStringList spalten;
    };
    const Fall fälle[] = {{50000, true, false, false, alle},
                          {50001, true, true, false, ohneVorlage},
                          {3, false, false, true, alle},
                          {50001, false, true, true, alle}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(std::to_string(fall.zeilen) + (fall.vorlage ? " with template" : " without template"));
        if (!fall.vorlage)
            QFile::remove(dir.path() + QStringLiteral("/config/ALB_ALKISImport.dat"));
        Dienst().einträge.clear();
        grid.AllesLeeren();
        Tabelle(fall.zeilen);
        f->ALKISnachKatavo();
        EXPECT_EQ(Gemeldet(QString::number(fall.zeilen) + QStringLiteral(" Datenzeilen vorgefunden.")), fall.großMeldung);
        EXPECT_EQ(Gemeldet(QStringLiteral("Dateivorlage: ...\\config\\ALB_ALKISImport.dat fehlt!")), fall.fehltMeldung);
        EXPECT_EQ(Spalten(), fall.spalten);
        ASSERT_EQ(grid.ZeilenAnzahl(), fall.zeilen);
        // values by position: the row of parcel 2 holds its own values in every column
        const int z = grid.Suchen(QStringLiteral("12345600100002______"), grid.SpaltenNummer(QStringLiteral("Flurstückskennzeichen")));
        ASSERT_GT(z, 0);
        EXPECT_EQ(Zelle(z, QStringLiteral("Name")), QStringLiteral("Name 2"));
        EXPECT_EQ(Zelle(z, QStringLiteral("Eigentümerposition")), QStringLiteral("0001"));
    }
}

TEST_F(NASÜbergabe, ErweiternBehältDieZeilenÜberschreibenErsetztSie)
{
    Tabelle(3);
    f->ALKISnachKatavo();
    ASSERT_EQ(grid.ZeilenAnzahl(), 3);
    struct Fall
    {
        const char* name;
        Antwort antwort;
        bool ohneNachfrage;
        int zeilen;
        bool gefragt;
    };
    const Fall fälle[] = {{"Ja extends", Antwort::Ja, false, 6, true},
                          {"Nein overwrites", Antwort::Nein, false, 3, true},
                          {"no question overwrites", Antwort::Ja, true, 3, false}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        Dienst().einträge.clear();
        Dienst().antworten = {fall.antwort};
        ALKISOhneNachfrage = fall.ohneNachfrage;
        f->ALKISnachKatavo();
        Dienst().antworten.clear();
        ALKISOhneNachfrage = false;
        EXPECT_EQ(grid.ZeilenAnzahl(), fall.zeilen);
        EXPECT_EQ(Gemeldet(QStringLiteral("<Ja> vorliegende Datenbank wird erweitert")), fall.gefragt);
        EXPECT_EQ(grid.SpaltenAnzahl(), 9);
        // back to three rows for the next case
        grid.ZeilenLeeren();
        f->ALKISnachKatavo();
    }
    // Return on the question in the real box takes "Ja": the rows already in the grid stay.
    std::vector<EchteFragen::Box> boxen;
    {
        ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO\" (x TEXT)"));   // as a NAS import leaves it
        EchteFragen echt;
        QAction* knopf = f->Knopf(QStringLiteral("btnNachKatavo"));
        knopf->setEnabled(true);   // as the compilation leaves it
        knopf->trigger();
        boxen = echt.boxen;
    }
    ASSERT_FALSE(boxen.empty());
    EXPECT_EQ(boxen[0].text, QStringLiteral("<Ja> vorliegende Datenbank wird erweitert   \n<Nein> vorliegende Datenbank "
                                            "wird überschrieben   "));
    EXPECT_EQ(boxen[0].standard, QStringLiteral("Ja"));
    EXPECT_EQ(boxen[0].geklickt, QStringLiteral("Ja"));
    EXPECT_EQ(grid.ZeilenAnzahl(), 6);
    // An empty table: the message, and the grid as the first step left it.
    Tabelle(0);
    Dienst().einträge.clear();
    Dienst().antworten = {Antwort::Nein};
    f->ALKISnachKatavo();
    EXPECT_TRUE(Gemeldet(QStringLiteral("Es liegen keine Daten in der Tabelle: Alkis zum Export nach Katavo vor!")));
    EXPECT_EQ(grid.ZeilenAnzahl(), 0);
}

// The arrow height the window reads from the settings is the one the rings densify arcs
// with (one value for both).
TEST_F(NASÜbergabe, PfeilhöheDerEinstellungenGiltFürDieRinge)
{
    const QString text = QStringLiteral("0 0 5 5 10 0 0 0");
    const std::size_t vorher = KoordStringZuRingMitBogen(text, ";", " ", "0 0 5 5 10 0")[0].Punkte.size();
    QFile d(KatavoDatPfad());
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("Pfeilh\xf6heKreisZuLinie=0.2\r\n");
    d.close();
    ImportDatei.clear();
    f->Form_Load();
    EXPECT_EQ(PfeilhöheKreisZuLinie, 0.2);
    EXPECT_EQ(KoordStringZuRingMitBogen(text, ";", " ", "0 0 5 5 10 0")[0].Punkte.size(), 13u);
    EXPECT_GT(vorher, 13u);
    PfeilhöheKreisZuLinie = 0.01;
}

TEST_F(NASÜbergabe, GemarkungUndFlurListe)
{
    ALKISDatenbank.Ausführen(QStringLiteral(
        "CREATE TABLE \"Alkis\" (\"Flurstückskennzeichen\" TEXT, \"Gemarkung\" TEXT, \"Flur\" TEXT);"
        "INSERT INTO \"Alkis\" VALUES ('a', 'Nordfeld', '1'), ('b', 'Nordfeld', '1'), ('c', 'Nordfeld', '2'), "
        "('d', 'Südheide', '10'), ('e', 'Südheide', '1'), ('f', NULL, '3'), ('g', 'Ostwald', '4');"));
    gemarkungen.addItem(QStringLiteral("alt, 9"));
    f->ALKISnachKatavo();
    QStringList einträge;
    for (int i = 0; i < gemarkungen.count(); ++i)
        einträge << gemarkungen.itemText(i);
    // The overwrite drops the earlier entry; "Südheide, 1" is its own entry beside
    // "Südheide, 10"; nothing after the row without Gemarkung.
    EXPECT_EQ(einträge, (QStringList{QStringLiteral("Nordfeld, 1"), QStringLiteral("Nordfeld, 2"),
                                     QStringLiteral("Südheide, 10"), QStringLiteral("Südheide, 1")}));
    EXPECT_EQ(grid.ZeilenAnzahl(), 7);
}

TEST_F(NASÜbergabe, BefehleOhneNASDatenbankMeldenUndÄndernNichts)
{
    const struct
    {
        const char* schlüssel;
        const char* meldung;
    } fälle[] = {{"btnDbSpeichernUnter", "Keine Daten zum Speichern vorhanden! Abbruch!   "},
                 {"btnSQLAbfrage", "Keine Daten für den Export vorhanden! Abbruch!   "},
                 {"btnSQLZuordnung", "Keine Daten für den Export vorhanden! Abbruch!   "},
                 {"btnDirektNachKatavo", "Keine Daten für den Export vorhanden! Abbruch!   "},
                 {"btnNachKatavo", "Keine Daten für den Export vorhanden! Abbruch!   "}};
    Tabelle(3);   // a table Alkis, but no AP_PTO: not a NAS database
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.schlüssel);
        Dienst().einträge.clear();
        f->Coolbar2_ButtonClick(QString::fromUtf8(fall.schlüssel));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text, QString::fromUtf8(fall.meldung));
        EXPECT_EQ(grid.ZeilenAnzahl(), 0);
        EXPECT_TRUE(f->isEnabled()) << "the end steps leave the window usable";
    }
}

TEST_F(NASÜbergabe, SchließenFragtNurBeiDatenImHauptgrid)
{
    struct Fall
    {
        const char* name;
        int zeilen;                   // rows in the main grid
        std::vector<Antwort> antwort;
        bool gefragt, bleibt;
    };
    const Fall fälle[] = {{"empty main grid", 0, {}, false, false},
                          {"rows, Nein", 3, {Antwort::Nein}, true, true},
                          {"rows, Ja", 3, {Antwort::Ja}, true, false}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        Tabelle(fall.zeilen);
        grid.AllesLeeren();
        if (fall.zeilen)
            f->ALKISnachKatavo();
        ASSERT_EQ(grid.ZeilenAnzahl(), fall.zeilen);
        ImportDatei = QStringLiteral("/daten/auftrag.xml");
        FormALKISNurInitialisieren = false;
        f->show();
        Dienst().einträge.clear();
        Dienst().antworten = {fall.antwort.begin(), fall.antwort.end()};
        f->close();
        Dienst().antworten.clear();
        EXPECT_EQ(Gemeldet(QStringLiteral("Wollen Sie den Orbisan jetzt wirklich beenden?")), fall.gefragt);
        EXPECT_EQ(f->isVisible(), fall.bleibt);
        EXPECT_EQ(FormALKISInstanz() == f.get(), fall.bleibt);
        EXPECT_EQ(ImportDatei.isEmpty(), !fall.bleibt);
        EXPECT_EQ(FormALKISNurInitialisieren, !fall.bleibt);
        // the next case starts from a window in force again
        f.reset();
        f = std::make_unique<FormALKIS>(zugang);
        if (!ALKISDatenbank.IstOffen())
            ALKISDatenbank = Datenbank::Öffnen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
    }
    // Closing by code asks nothing and keeps the data file's name.
    Tabelle(3);
    f->ALKISnachKatavo();
    Dienst().einträge.clear();
    ImportDatei = QStringLiteral("/daten/auftrag.xml");
    EXPECT_FALSE(f->Form_QueryUnload(1));
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(ImportDatei, QStringLiteral("/daten/auftrag.xml"));
}

// ---- the unattended job with an export writer plugged in ---------------------------------------

class NASStapelExport : public StapellaufImProzess
{
protected:
    void SetUp() override
    {
        StapellaufImProzess::SetUp();
        nas = dir.path() + QStringLiteral("/auftrag.xml");
        QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), nas);
        ziel = dir.path() + QStringLiteral("/auftrag.out");
        ImportDatei = nas;
    }
    void Lauf()
    {
        const bool protokollVorher = QFile::exists(nas + QStringLiteral(".prn"));
        Starten();
        EXPECT_TRUE(QDir(tempArbeitsverzeichnis).entryList(QDir::Files).isEmpty()) << "no working files are left";
        EXPECT_EQ(QFile::exists(nas + QStringLiteral(".prn")), protokollVorher) << "the run writes no protocol and removes none of the user's";
    }
    QString nas, ziel;
};

TEST_F(NASStapelExport, EinGelungenerExportEndetMitNullUndLässtSeineAusgabe)
{
    const QByteArray vorher = Prüfsumme(nas);
    QString geschrieben;
    NasExporte().grafbat = [&](const QString& datei, Datenbank& db, bool) {
        geschrieben = datei;
        QFile a(datei);
        a.open(QIODevice::WriteOnly);
        a.write(QByteArray::number(db.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl()));
        ALKISExportMeldung = QStringLiteral("GRAFBAT-Datei geschrieben");
        return true;
    };
    Lauf();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(geschrieben, ziel);
    EXPECT_EQ(Prüfsumme(ziel), QCryptographicHash::hash("3", QCryptographicHash::Sha256));
    EXPECT_FALSE(QFile::exists(ziel + QStringLiteral(".err")));
    EXPECT_EQ(Prüfsumme(nas), vorher);
    bool erfolg = false;
    for (const auto& e : Dienst().einträge)
        erfolg = erfolg || (e.art == QStringLiteral("Selbstschließend") && e.titel == QStringLiteral("Info ALKIS Export - auftrag.out") &&
                            e.text.startsWith(QStringLiteral("ALKIS Export erfolgreich...\r\nGRAFBAT-Datei geschrieben")));
    EXPECT_TRUE(erfolg);
}

// A failed job removes nothing at its target's name: its own outputs would have been held
// back until its success, so what stands there (a file found before the run, or one that
// another run put there while this one exported) is not this run's and stays.
TEST_F(NASStapelExport, EinFehlgeschlagenerExportEntferntNichtsAmZiel)
{
    NasExporte().grafbat = [](const QString& datei, Datenbank&, bool) {
        if (!QFile::exists(datei)) {   // another run places its output meanwhile
            QFile a(datei);
            a.open(QIODevice::WriteOnly);
            a.write("anderer Lauf");
        }
        return false;
    };
    for (const bool vorhanden : {false, true}) {
        SCOPED_TRACE(vorhanden ? "target there before" : "no target before");
        QFile::remove(ziel);
        QFile::remove(ziel + QStringLiteral(".err"));
        if (vorhanden) {
            QFile a(ziel);
            a.open(QIODevice::WriteOnly);
            a.write("von früher");
        }
        ImportDatei = nas;
        Lauf();
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(QFile::exists(ziel + QStringLiteral(".err")));
        EXPECT_EQ(Prüfsumme(ziel), QCryptographicHash::hash(vorhanden ? "von früher" : "anderer Lauf", QCryptographicHash::Sha256));
    }
}

// A failed job in a folder every user may write into: while the run works, a co-user plants
// a link at the name of its error file. The error file replaces the link itself: the file the
// link leads to keeps its bytes, and the error file holds the log.
TEST_F(NASStapelExport, DieFehlerdateiNieDurchEinenGepflanztenLink)
{
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    Testordner anderer;
    const QString draußen = anderer.filePath(QStringLiteral("profile.sh"));
    {
        QFile a(draußen);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("echo");
    }
    NasExporte().grafbat = [&](const QString&, Datenbank&, bool) {
        EXPECT_TRUE(QFile::link(draußen, ziel + QStringLiteral(".err")));
        return false;
    };
    Lauf();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Prüfsumme(draußen), QCryptographicHash::hash("echo", QCryptographicHash::Sha256));
    EXPECT_FALSE(QFileInfo(ziel + QStringLiteral(".err")).isSymLink());
    QFile err(ziel + QStringLiteral(".err"));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    EXPECT_TRUE(err.readAll().contains("auftrag.xml"));
}

// The name holds "&", a line feed, a terminal's controls and a right-to-left override: the
// message names it through the escape.
TEST_F(NASStapelExport, EineNASDateiMitDemNamenIhresZielsWirdNichtÜberschrieben)
{
    const QString name = QString::fromUtf8("pl&a\x1b]0;t\x07\n\xe2\x80\xae" "n.out");
    const QString eigen = dir.path() + QLatin1Char('/') + name;
    QFile::copy(nas, eigen);
    ImportDatei = eigen;
    const QByteArray vorher = Prüfsumme(eigen);
    bool aufgerufen = false;
    NasExporte().grafbat = [&](const QString&, Datenbank&, bool) {
        aufgerufen = true;
        return true;
    };
    Lauf();
    EXPECT_FALSE(aufgerufen);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Prüfsumme(eigen), vorher);
    EXPECT_TRUE(QFile::exists(eigen + QStringLiteral(".err")));
    EXPECT_TRUE(Gemeldet(QStringLiteral("Fehler: [Die Ausgabedatei \"") + PfadText(name) +
                         QStringLiteral("\" ist die NAS-Datei selbst] Abbruch!   ")));
}

// Escape pressed in the NAS window while the job driver prepares the import: the reader
// asks at the first line of the file. "Ja" ends the object loop there (no row) and the end
// of the import still runs, and the label, the log and the protocol say where the read
// stopped; "Nein" reads every object. The window is free again afterwards.
TEST(NASFensterAbbruch, EscapeWährendDesImportsFragtUndEndetDieObjektschleife)
{
    Testordner dir;
    ProgrammOrdner = Quellordner("/");
    tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
    QDir().mkpath(tempArbeitsverzeichnis);
    const QString nas = dir.path() + QStringLiteral("/bestand.xml");
    QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), nas);
    for (const Antwort antwort : {Antwort::Ja, Antwort::Nein}) {
        SCOPED_TRACE(antwort == Antwort::Ja ? "Ja" : "Nein");
        Dienst().einträge.clear();
        Dienst().antworten = {antwort};
        ImportDatei = nas;
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_abbruch.sqlite");
        FormALKIS f{NASHauptfensterZugang{}};
        Setzen01(f.chkWriteAlkisProtokolldatei, 0);
        NASDirektNachKatavo = NASDirektExport = false;
        QFile::remove(nas + QStringLiteral(".prn"));
        f.show();
        QTimer wache;
        QObject::connect(&wache, &QTimer::timeout, &f, [&] {
            if (f.Label1->text() == QStringLiteral("vorarbeiten Datenbank erstellen")) {
                wache.stop();
                QTest::keyClick(&f, Qt::Key_Escape);
            }
        });
        wache.start(0);
        f.Timer1_Timer();
        EXPECT_FALSE(wache.isActive()) << "the key was pressed";
        int fragen = 0;
        for (const auto& e : Dienst().einträge)
            fragen += e.text == QStringLiteral("Wollen Sie den Import wirklich abbrechen?   ") && e.titel == QStringLiteral("Import");
        EXPECT_EQ(fragen, 1);
        const bool ja = antwort == Antwort::Ja;
        EXPECT_EQ(f.LogText().contains(QStringLiteral(", Abbruch DAO_ALKISEinlesen")), ja) << f.LogText().toStdString();
        ASSERT_TRUE(ALKISDatenbank.IstOffen());
        const long long zeilen = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
        if (ja)
            EXPECT_EQ(zeilen, 0);
        else
            EXPECT_GT(zeilen, 0);
        const QString stopp = QStringLiteral(", ALKIS unvollständig importiert: Import mit [ESC] bei 0% der Datei "
                                             "abgebrochen (0 von ") +
                              QString::number(QFileInfo(nas).size()) + QStringLiteral(" Bytes, 0 Objekte eingelesen)...");
        EXPECT_EQ(f.Label1->text(), ja ? QStringLiteral("ALKIS-Daten unvollständig eingelesen: Import mit [ESC] bei 0% der "
                                                        "Datei abgebrochen, 0 Objekte eingelesen")
                                       : QStringLiteral("ALKIS-Daten komplett eingelesen"));
        EXPECT_EQ(f.LogText().contains(stopp), ja);
        EXPECT_EQ(f.LogText().contains(QStringLiteral(", ALKIS importiert...")), !ja);
        EXPECT_EQ(DateiLesen(nas + QStringLiteral(".prn")).contains(stopp), ja);
        EXPECT_TRUE(f.Coolbar2->isEnabled());
        EXPECT_TRUE(f.xpFrameBitteWarten->isHidden());
        EXPECT_FALSE(AbbruchAngefordert());
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
}

// A DXF job: the drawing goes through the intermediate GRAFBAT file, and the error list of an
// earlier failed job goes with the job's success; protocols under the drawing's stem that the
// job did not write stay.
TEST_F(NASStapelExport, EinDXFAuftragRäumtDieFehlerlisteAufUndLässtFremdeProtokolle)
{
    NASDirektExportDXF = true;
    const QString dxf = dir.path() + QStringLiteral("/auftrag.dxf");
    for (const QString& alt : {dxf + QStringLiteral(".err"), dir.path() + QStringLiteral("/auftrag.out.prn"),
                               dir.path() + QStringLiteral("/auftrag.xml.prn")}) {
        QFile a(alt);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("von früher");
    }
    QString gg, dxfQuelle, dxfZiel;
    NasExporte().grafbat = [&](const QString& datei, Datenbank&, bool fürDxf) {
        EXPECT_TRUE(fürDxf);
        gg = datei;
        QFile a(datei);
        a.open(QIODevice::WriteOnly);
        a.write("GRAFBAT");
        ALKISExportMeldung = QStringLiteral("DXF-Datei geschrieben");
        return true;
    };
    NasExporte().dxf = [&](const QString& quelle, const QString& ziel) {
        dxfQuelle = quelle;
        dxfZiel = ziel;
        EXPECT_TRUE(QFile::exists(quelle));
        QFile a(ziel);
        a.open(QIODevice::WriteOnly);
        a.write("0\r\nEOF\r\n");
        return true;
    };
    Lauf();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(gg.startsWith(tempArbeitsverzeichnis) && gg.endsWith(QStringLiteral("#ggdxf.tmp"))) << gg.toStdString();
    EXPECT_EQ(dxfQuelle, gg);
    EXPECT_EQ(dxfZiel, dxf);
    EXPECT_EQ(Prüfsumme(dxf), QCryptographicHash::hash("0\r\nEOF\r\n", QCryptographicHash::Sha256));
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(übrig, QStringList({QStringLiteral("auftrag.dxf"), QStringLiteral("auftrag.out.prn"),
                                  QStringLiteral("auftrag.xml"), QStringLiteral("auftrag.xml.prn")}));
}

// A DXF job in a folder every user may write into: a co-user plants a link at the name the
// intermediate GRAFBAT file had beside the drawing, while the run works. The intermediate
// file is built in the working folder: the file the link leads to keeps its bytes, the link
// stays as it was, the drawing is written and the NAS file is unchanged.
TEST_F(NASStapelExport, EinDXFAuftragBautDieZwischendateiImArbeitsordner)
{
    NASDirektExportDXF = true;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString dxf = dir.path() + QStringLiteral("/auftrag.dxf"), alterName = dxf + QStringLiteral("#ggdxf.tmp");
    Testordner anderer;
    const QString draußen = anderer.filePath(QStringLiteral("draussen"));
    {
        QFile a(draußen);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("fremd");
    }
    const QByteArray nasVorher = Prüfsumme(nas);
    QString gg;
    NasExporte().grafbat = [&](const QString& datei, Datenbank&, bool) {
        EXPECT_TRUE(QFile::link(draußen, alterName));
        gg = datei;
        QFile a(datei);
        a.open(QIODevice::WriteOnly);
        a.write("GRAFBAT");
        ALKISExportMeldung = QStringLiteral("DXF-Datei geschrieben");
        return true;
    };
    NasExporte().dxf = [&](const QString& quelle, const QString& ziel) {
        EXPECT_EQ(quelle, gg);
        QFile a(ziel);
        a.open(QIODevice::WriteOnly);
        a.write("0\r\nEOF\r\n");
        return true;
    };
    Lauf();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(gg.startsWith(tempArbeitsverzeichnis)) << gg.toStdString();
    EXPECT_EQ(Prüfsumme(draußen), QCryptographicHash::hash("fremd", QCryptographicHash::Sha256));
    EXPECT_EQ(QFileInfo(alterName).symLinkTarget(), QFileInfo(draußen).absoluteFilePath());
    EXPECT_EQ(Prüfsumme(dxf), QCryptographicHash::hash("0\r\nEOF\r\n", QCryptographicHash::Sha256));
    EXPECT_EQ(Prüfsumme(nas), nasVorher);
}

// Save-as DXF with the name of a job's GRAFBAT file: "plan_dxf.out" is drawn as "plan.dxf".
// An existing drawing is asked for after the intermediate file is written: "Nein" leaves it
// and removes the intermediate file, "Ja" replaces it and removes the intermediate file and
// the error list of an earlier failed job. Protocols the window did not write stay.
TEST_F(NASÜbergabe, DXFSpeichernUnterSchreibtDenZeichnungsnamenUndRäumtAuf)
{
    const QString plan = dir.path() + QStringLiteral("/plan");
    ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO\" (\"id\" TEXT)"));   // a NAS database is open
    for (const Antwort antwort : {Antwort::Nein, Antwort::Ja}) {
        SCOPED_TRACE(antwort == Antwort::Ja ? "Ja" : "Nein");
        for (const QString& alt : {plan + QStringLiteral(".dxf"), plan + QStringLiteral(".dxf.err"),
                                   plan + QStringLiteral(".out.prn"), plan + QStringLiteral(".xml.prn")}) {
            QFile a(alt);
            ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
            a.write("von früher");
        }
        QString gg;
        bool konvertiert = false;
        NasExporte().grafbat = [&](const QString& datei, Datenbank&, bool) {
            gg = datei;
            QFile a(datei);
            a.open(QIODevice::WriteOnly);
            a.write("GRAFBAT");
            return true;
        };
        NasExporte().dxf = [&](const QString& quelle, const QString& ziel) {
            konvertiert = true;
            EXPECT_EQ(quelle, gg);
            EXPECT_EQ(ziel, plan + QStringLiteral(".dxf"));
            QFile a(ziel);
            a.open(QIODevice::WriteOnly | QIODevice::Truncate);
            a.write("neu");
            return true;
        };
        Dienst().einträge.clear();
        Dienst().texte = {plan + QStringLiteral("_dxf.out")};
        Dienst().filterIndizes = {5};
        Dienst().antworten = {Antwort::Ja, antwort};
        f->show();
        QToolButton* knopf = qobject_cast<QToolButton*>(
            f->Coolbar2->widgetForAction(f->findChild<QAction*>(QStringLiteral("btnDbSpeichernUnter"))));
        ASSERT_NE(knopf, nullptr);
        QTest::mouseClick(knopf, Qt::LeftButton);
        NasExporte() = NasExportDienste();
        QStringList texte;
        for (const auto& e : Dienst().einträge)
            if (e.art == QStringLiteral("Meldung"))
                texte << e.text;
        EXPECT_EQ(texte, QStringList({QStringLiteral("Export-Optionen ausgewählt? DXF-Export ausführen?   "),
                                      QStringLiteral("Datei ") + PfadText(plan) + QStringLiteral(".dxf ersetzen?   ")}));
        EXPECT_TRUE(gg.startsWith(tempArbeitsverzeichnis + QStringLiteral("#katavo_")) &&
                    gg.endsWith(QStringLiteral("#ggdxf.tmp")))
            << gg.toStdString();
        EXPECT_FALSE(QFile::exists(gg));
        EXPECT_EQ(konvertiert, antwort == Antwort::Ja);
        EXPECT_EQ(Prüfsumme(plan + QStringLiteral(".dxf")),
                  QCryptographicHash::hash(antwort == Antwort::Ja ? "neu" : "von früher", QCryptographicHash::Sha256));
        // the error list goes only with a new drawing
        EXPECT_EQ(QFile::exists(plan + QStringLiteral(".dxf.err")), antwort == Antwort::Nein);
        for (const char* weg : {".dxf#ggdxf.tmp", "_dxf.out"})
            EXPECT_FALSE(QFile::exists(plan + QLatin1String(weg))) << weg;
        for (const char* bleibt : {".out.prn", ".xml.prn"})
            EXPECT_EQ(Prüfsumme(plan + QLatin1String(bleibt)), QCryptographicHash::hash("von früher", QCryptographicHash::Sha256))
                << bleibt;
    }
}

// Return on the save-as question "Datei … ersetzen?" in the real box answers "Nein", as every
// question whose "Ja" replaces a file: the database copy's target keeps its bytes, and so does
// the drawing that a save-as DXF under a job's GRAFBAT name ("plan_dxf.out") would have
// replaced; no writer runs for either.
TEST_F(NASÜbergabe, ReturnAufDieErsetzenFrageBehältDieDatei)
{
    const QString plan = dir.path() + QStringLiteral("/plan");
    ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO\" (\"id\" TEXT)"));   // a NAS database is open
    bool geschrieben = false;
    NasExporte().grafbat = [&](const QString& datei, Datenbank&, bool) {
        Anlegen(datei, "GRAFBAT");
        return true;
    };
    NasExporte().dxf = [&](const QString&, const QString&) { return geschrieben = true; };
    const struct
    {
        const char* name;
        int typ;
        QString ziel, frage;
        QStringList vorher;   // the questions before it, answered "Ja" by Return
    } fälle[] = {
        {"database copy", 1, plan + QStringLiteral(".sqlite"), QStringLiteral("Datei \"plan.sqlite\" ersetzen?   "), {}},
        {"drawing", 5, plan + QStringLiteral(".dxf"), QStringLiteral("Datei ") + PfadText(plan) + QStringLiteral(".dxf ersetzen?   "),
         {QStringLiteral("Export-Optionen ausgewählt? DXF-Export ausführen?   ")}},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.name);
        Anlegen(fall.ziel, "von früher");
        std::vector<EchteFragen::Box> boxen;
        {
            EchteFragen echt;
            echt.Eingaben().texte = {fall.typ == 5 ? plan + QStringLiteral("_dxf.out") : fall.ziel};
            echt.Eingaben().filterIndizes = {fall.typ};
            f->show();
            QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbSpeichernUnter"))), Qt::LeftButton);
            boxen = echt.boxen;
        }
        ASSERT_EQ(boxen.size(), std::size_t(fall.vorher.size() + 1));
        for (qsizetype i = 0; i < fall.vorher.size(); ++i) {
            EXPECT_EQ(boxen[std::size_t(i)].text, fall.vorher[i]);
            EXPECT_EQ(boxen[std::size_t(i)].geklickt, QStringLiteral("Ja"));
        }
        const EchteFragen::Box& frage = boxen.back();
        EXPECT_EQ(frage.text, fall.frage);
        EXPECT_EQ(frage.titel, QStringLiteral("Datei schon vorhanden!"));
        EXPECT_EQ(frage.standard, QStringLiteral("Nein"));
        EXPECT_EQ(frage.geklickt, QStringLiteral("Nein"));
        EXPECT_TRUE(Bytes(fall.ziel) == "von früher") << "the file was replaced";
    }
    EXPECT_FALSE(geschrieben);
    NasExporte() = NasExportDienste();
}

}  // namespace

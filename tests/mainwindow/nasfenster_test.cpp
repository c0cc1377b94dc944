// The road from a NAS file to the main grid through the open command and the NAS window,
// the save-as outputs checked by peers, the reopening of a saved NAS database, and the
// unattended forms of the command line run as the built program.
#include "support/testhilfe.h"
#include "hauptfenster_hilfe.h"

#include "mainwindow/oeffnen.h"

#include "common/datagrid.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/suche.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"

#include <sys/stat.h>
#include <QAction>
#include <QCryptographicHash>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QString Probe = QStringLiteral(KATAVO_SOURCE_DIR "/samples/bestandsdatenauszug.xml");

QByteArray Prüfsumme(const QString& pfad)
{
    return QCryptographicHash::hash(Bytes(pfad), QCryptographicHash::Sha256).toHex();
}

class NASFensterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = Anbindungen();
        DatenLadenAnbinden();
        ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"), {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_Zuordnung.dat",
                              "ALKIS_Amtsgerichte.dat", "ALB_ALKISImport.dat"});
        fenster = std::make_unique<FormDatenbank>();
        const StartErgebnis r = fenster->Form_Load(p.Umgebung());
        ASSERT_TRUE(r.ok);
        daten = p.dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        nas = daten + QStringLiteral("auszug.xml");
        QFile::copy(Probe, nas);
        // The options dialog starts the import with its defaults (straight into the grid).
        NASDialogAusführer = [](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d))
                o->FormNasEinlesen_Click();
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        Dienst().filterIndizes.clear();
    }
    void TearDown() override
    {
        if (FormALKIS* f = FormALKISInstanz())
            delete f;
        NASDialogAusführer = nullptr;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        fenster.reset();
        HauptfensterAnbindungen() = Anbindungen();
        FormALKISNurInitialisieren = false;
    }
    // The open command with the dialog answering `datei` on filter entry `index`.
    void Öffnen(const QString& datei, int index)
    {
        Dienst().texte.push_back(datei);
        Dienst().filterIndizes.push_back(index);
        HauptfensterAnbindungen().ALBDatenLaden_Click();
    }
    // Every row of a query as one text, sorted (the grid sorts its rows its own way).
    QStringList Zeilen(const QString& sql, int spalten)
    {
        QStringList l;
        Anweisung a = ALKISDatenbank.Vorbereiten(sql);
        while (a.Schritt()) {
            QStringList z;
            for (int i = 0; i < spalten; ++i)
                z << a.Text(i);
            l << z.join(QLatin1Char('|'));
        }
        l.sort();
        return l;
    }

    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
    QString daten, nas;
};

TEST_F(NASFensterTest, DerWegVonDerNASDateiInDasHauptgridHältDieTabelleAlkis)
{
    const QByteArray vorher = Prüfsumme(nas);
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Timer1->isActive()) << "the options dialog switches the job driver on";
    f->Timer1_Timer();
    ASSERT_TRUE(ALKISDatenbank.IstOffen());
    EXPECT_TRUE(f->txtAlkisSystem->text().startsWith(QStringLiteral("System: "))) << f->txtAlkisSystem->text().toStdString();
    EXPECT_TRUE(f->txtAlkisSystem->text().contains(QStringLiteral(", EPSG: ")));
    EXPECT_TRUE(f->txtAlkisSystem->text().contains(QStringLiteral(" , MKZ: ")));

    // The main grid holds the table's rows, every field in its column, and the check column last.
    DataGrid* g = fenster->GridKatavo;
    const long long n = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
    ASSERT_GT(n, 0);
    ASSERT_EQ(g->ZeilenAnzahl(), n);
    QStringList felder;
    Anweisung a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT name FROM pragma_table_info('Alkis') ORDER BY cid"));
    while (a.Schritt())
        felder << a.Text(0);
    ASSERT_EQ(g->SpaltenAnzahl(), felder.size() + 1);
    EXPECT_EQ(g->SpaltenSchlüssel(g->SpaltenAnzahl()), QStringLiteral("checkdruck"));
    QStringList ausdrücke;
    for (const QString& s : felder)
        ausdrücke << Bezeichner(s);
    const QStringList erwartet =
        Zeilen(QStringLiteral("SELECT ") + ausdrücke.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"Alkis\""),
               int(felder.size()));
    QStringList imGrid;
    for (int z = 1; z <= g->ZeilenAnzahl(); ++z) {
        QStringList zeile;
        for (int s = 1; s <= felder.size(); ++s)
            zeile << QString::fromUtf8(g->ZelleUtf8(z, s).data(), qsizetype(g->ZelleUtf8(z, s).size()));
        imGrid << zeile.join(QLatin1Char('|'));
    }
    imGrid.sort();
    EXPECT_EQ(imGrid, erwartet);
    // The open command ran as at start-up with a file on the command line (outside the
    // toolbar command): the grid and the search frames are usable afterwards.
    EXPECT_TRUE(g->isEnabled());
    EXPECT_TRUE(fenster->FrameAlbSuchen->KatavoSuchbegriffGemarkung->isEnabled());
    // Owners arrived: at least one row names a person.
    EXPECT_GT(g->Suchen(QStringLiteral("?*"), g->SpaltenNummer(QStringLiteral("Name"))), 0);
    EXPECT_EQ(Prüfsumme(nas), vorher) << "the NAS file is never changed";
    EXPECT_FALSE(QFile::exists(nas + QStringLiteral(".prn"))) << "no protocol while its box is ticked";
}

TEST_F(NASFensterTest, DasProtokollDesImportsBeginntMitDerDatei)
{
    // The NAS window's check of the file logs its line before the options dialog; the import
    // empties the log and names the file first, then the line-end check (LF only).
    for (const bool lf : {true, false}) {
        SCOPED_TRACE(lf ? "LF" : "CR LF");
        QByteArray inhalt = Bytes(Probe);
        if (lf)
            inhalt.replace("\r\n", "\n");
        const QString datei = daten + (lf ? QStringLiteral("lf.xml") : QStringLiteral("crlf.xml"));
        Anlegen(datei, inhalt);
        Öffnen(datei, 4);
        FormALKIS* f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->Timer1->isActive());
        f->Timer1_Timer();
        QStringList zeilen = f->txtALKISErr->toPlainText().split(QLatin1Char('\n'));
        for (QString& z : zeilen)
            z = z.mid(8);   // the time of day
        ASSERT_GE(zeilen.size(), 3);
        EXPECT_EQ(zeilen[0], (lf ? QStringLiteral(", Datei: \"lf.xml\"") : QStringLiteral(", Datei: \"crlf.xml\"")));
        EXPECT_EQ(zeilen[1], QStringLiteral(", Datenbank erstellen..."));
        EXPECT_EQ(zeilen.count(QStringLiteral(", UNIX-PC Prüfung...")), lf ? 1 : 0);
        if (lf)
            EXPECT_EQ(zeilen[2], QStringLiteral(", UNIX-PC Prüfung..."));
        EXPECT_EQ(Bytes(datei), inhalt) << "the file is read as it stands";
        delete f;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        FormALKISNurInitialisieren = false;
    }
}

TEST_F(NASFensterTest, DieErsteSucheNachDerÜbergabeFindetDasFlurstück)
{
    // After the hand-over the Gemarkung box holds its entries but none chosen, so a search
    // right away looks through every row; choosing an entry splits it into Gemarkung and Flur.
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    DataGrid* g = fenster->GridKatavo;
    ASSERT_GT(g->ZeilenAnzahl(), 0);
    SuchPanel* s = fenster->FrameAlbSuchen;
    QComboBox* gem = s->KatavoSuchbegriffGemarkung;
    ASSERT_GT(gem->count(), 0);
    EXPECT_EQ(gem->currentIndex(), -1);
    EXPECT_EQ(gem->currentText(), QString());
    EXPECT_EQ(s->KatavoSuchbegriffFlur->text(), QString());

    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    s->KatavoSuchenInFeld->setCurrentText(QStringLiteral("Flurstück"));
    DienstLeeren();
    s->KatavoSuchbegriff->setFocus();
    QTest::keyClicks(s->KatavoSuchbegriff, QStringLiteral("12"));
    QTest::keyClick(s->KatavoSuchbegriff, Qt::Key_Return);
    EXPECT_FALSE(Texte().join(QLatin1Char('|')).contains(QStringLiteral("nicht gefunden"))) << Texte().join("|").toStdString();
    ASSERT_GT(g->AktuelleZeile(), 0);   // the hit becomes the current row
    EXPECT_TRUE(g->Zelle(g->AktuelleZeile(), QStringLiteral("Flurstück")).contains(QStringLiteral("12")))
        << g->Zelle(g->AktuelleZeile(), QStringLiteral("Flurstück")).toStdString();

    // The first entry chosen with the arrow key: Gemarkung and Flur apart.
    const QStringList teile = gem->itemText(0).split(QStringLiteral(", "));
    ASSERT_EQ(teile.size(), 2);
    gem->setFocus();
    QTest::keyClick(gem, Qt::Key_Down);
    EXPECT_EQ(gem->currentText(), teile[0]);
    EXPECT_EQ(s->KatavoSuchbegriffFlur->text(), teile[1]);
}

TEST_F(NASFensterTest, EineWebXMLWahlMitNASInhaltWirdAbgewiesenUndDerDialogKommtWieder)
{
    Dienst().texte.push_back(nas);
    Dienst().filterIndizes.push_back(3);
    Dienst().texte.push_back(QString());   // the second showing is cancelled
    HauptfensterAnbindungen().ALBDatenLaden_Click();
    int dialoge = 0;
    bool abgewiesen = false;
    for (const auto& e : Dienst().einträge) {
        dialoge += e.art == QStringLiteral("DateiÖffnen");
        abgewiesen = abgewiesen || (e.titel == QLatin1String("Format Fehler") &&
                                    e.text.startsWith(QStringLiteral("Keine ALB-WFS Datei!")));
    }
    EXPECT_TRUE(abgewiesen);
    EXPECT_EQ(dialoge, 2);
    EXPECT_EQ(DateiDialogFilterIndex, 4);
    EXPECT_EQ(FormALKISInstanz(), nullptr);
}

TEST_F(NASFensterTest, OhneLeserBleibenDieALBEinträgeGesperrtMitDemHinweis)
{
    // without the readers that another test of this run may have registered
    struct OhneLeser {
        std::map<int, ÖffnenLeser> gemerkt = std::exchange(ÖffnenLeserListe(), {});
        ~OhneLeser() { ÖffnenLeserListe() = std::move(gemerkt); }
    } ohne;
    const QStringList f = ÖffnenFilter();
    ASSERT_EQ(f.size(), 6);
    for (int i : {1, 3, 6})
        EXPECT_TRUE(f[i - 1].contains(QStringLiteral("noch nicht verfügbar"))) << f[i - 1].toStdString();
    for (int i : {2, 4, 5})
        EXPECT_FALSE(f[i - 1].contains(QStringLiteral("noch nicht verfügbar"))) << f[i - 1].toStdString();
    // A reader that registers for an entry makes it available.
    ÖffnenLeserRegistrieren(1, [](const QString&) { return true; });
    EXPECT_FALSE(ÖffnenFilter()[0].contains(QStringLiteral("noch nicht verfügbar")));
}

TEST_F(NASFensterTest, DasSchließenfeldDesOptionsdialogsBrichtAb)
{
    NASDialogAusführer = [](QDialog&) { return int(QDialog::Rejected); };
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(NASImportAbbruch);
    EXPECT_FALSE(f->Timer1->isActive());
}

TEST_F(NASFensterTest, SpeichernUnterUndWiederÖffnenDerGespeichertenDatenbank)
{
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            o->NASOption[3]->click();   // only into the NAS window
            o->FormNasEinlesen_Click();
        }
        return int(QDialog::Accepted);
    };
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), 0) << "import only: nothing in the main grid";
    ASSERT_GT(f->GridDAO->ZeilenAnzahl(), 0);
    const QString system = f->txtAlkisSystem->text();

    // The database copy passes the integrity check. A co-user's link planted beside the
    // target, under a name a save could have used for its temporary file, is never written
    // through or removed; the new copy gets the mode of any new file of the user (umask 027
    // here), as a colleague sharing the folder expects.
    const QString kopie = daten + QStringLiteral("gespeichert.sqlite");
    const QString aussen = daten + QStringLiteral("aussen.txt");
    {
        QFile a(aussen);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("fremd");
    }
    ASSERT_TRUE(QFile::link(aussen, kopie + QStringLiteral(".teil")));
    Dienst().texte.push_back(kopie);
    Dienst().filterIndizes.push_back(1);
    const mode_t alteMaske = umask(027);
    f->Coolbar2_ButtonClick(QStringLiteral("btnDbSpeichernUnter"));
    umask(alteMaske);
    EXPECT_TRUE(QFileInfo(kopie + QStringLiteral(".teil")).isSymLink());
    EXPECT_EQ(Bytes(aussen), QByteArray("fremd"));
    EXPECT_FALSE(QFileInfo(kopie).isSymLink());
    EXPECT_EQ(QFileInfo(kopie).permissions() & 0x0777, 0x0640);
    QFile::remove(kopie + QStringLiteral(".teil"));
    {
        Datenbank db = Datenbank::Öffnen(kopie, true);
        EXPECT_EQ(db.Einzelwert(QStringLiteral("PRAGMA integrity_check")).Text(), QStringLiteral("ok"));
        EXPECT_GT(db.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl(), 0);
    }
    // The table view as text and as a workbook, read back by GDAL.
    const long long flurstücke =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    const QString csv = daten + QStringLiteral("tabelle.csv");
    Dienst().texte.push_back(csv);
    Dienst().filterIndizes.push_back(2);
    f->Coolbar2_ButtonClick(QStringLiteral("btnDbSpeichernUnter"));
    EXPECT_EQ(Bytes(csv).count("\r\n"), flurstücke + 1);
    const QString xlsx = daten + QStringLiteral("tabelle.xlsx");
    Dienst().texte.push_back(xlsx);
    Dienst().filterIndizes.push_back(3);
    f->Coolbar2_ButtonClick(QStringLiteral("btnDbSpeichernUnter"));
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("--config"), QStringLiteral("OGR_XLSX_HEADERS"), QStringLiteral("FORCE"), QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), xlsx});
    ASSERT_TRUE(ogr.waitForFinished(60000));
    const QString info = QString::fromUtf8(ogr.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("Layer name: WorkSheet1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: %1").arg(flurstücke))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("flurstueckskennzeichen: String"))) << info.toStdString();

    // Reopened through the open command: the header comes from the saved database, which
    // itself is never written.
    const QByteArray vorher = Prüfsumme(kopie);
    f->txtAlkisSystem->setText(QStringLiteral("System:"));
    Öffnen(kopie, 5);
    FormALKIS* neu = FormALKISInstanz();
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->txtAlkisSystem->text(), system);
    EXPECT_EQ(neu->ComboTbl->currentText(), QStringLiteral("AX_Flurstueck"));
    EXPECT_GT(neu->GridDAO->ZeilenAnzahl(), 0);
    neu->Coolbar2_ButtonClick(QStringLiteral("btnSQLZuordnung"));
    EXPECT_TRUE(neu->Knopf(QStringLiteral("btnNachKatavo"))->isEnabled());
    EXPECT_EQ(Prüfsumme(kopie), vorher);

    // A saved database whose header holds no code (markup naming a device): the program
    // keeps its code and zone, and the header line shows them.
    const QString fremd = daten + QStringLiteral("fremd.sqlite");
    ASSERT_TRUE(QFile::copy(kopie, fremd));
    {
        Datenbank db = Datenbank::Öffnen(fremd);
        db.Ausführen(QStringLiteral("UPDATE \"Antragsbeschreibung\" SET \"EPSG\" = '<img src=/dev/zero>', \"MKZ\" = '33'"));
        db.Schließen();
    }
    const QString epsg = EPSG, zone = EPSGZone;
    ASSERT_FALSE(epsg.isEmpty());
    Öffnen(fremd, 5);
    ASSERT_NE(FormALKISInstanz(), nullptr);
    EXPECT_EQ(EPSG, epsg);
    EXPECT_EQ(EPSGZone, zone);
    EXPECT_TRUE(FormALKISInstanz()->txtAlkisSystem->text().contains(QStringLiteral(", EPSG: ") + epsg + QStringLiteral(" ,")))
        << FormALKISInstanz()->txtAlkisSystem->text().toStdString();
}

// ---- the unattended forms, run as the built program ---------------------------------------------

struct Lauf
{
    int code = -1;
    QString ausgabe;
};

Lauf Katavo(const QStringList& argumente, const QString& temp)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("HOME"), temp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KATAVO_BIN_DIR "/katavo"), argumente);
    Lauf l;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        l.ausgabe = QStringLiteral("<timeout>");
        return l;
    }
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    l.ausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    return l;
}

QStringList Arbeitsdateien(const QString& temp)
{
    QStringList l;
    QDirIterator it(temp, {QStringLiteral("_tmp*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        l << it.next();
    return l;
}

TEST(NASStapellauf, DieStapelformenEndenOhneFensterUndLassenDieEingabeUnverändert)
{
    struct Fall
    {
        const char* datei;
        QStringList schalter;
        const char* ziel;
        bool erfolg = false;
    };
    // The GRAFBAT and DXF forms write their file; a NAS file the reader refuses ends with the
    // failure code and the ".err" file.
    const Fall fälle[] = {{"bestandsdatenauszug.xml", {QStringLiteral("/ggout"), QStringLiteral("/still")}, "auftrag.out", true},
                          {"bestandsdatenauszug.xml",
                           {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")},
                           "auftrag.out", true},
                          {"bestandsdatenauszug.xml", {QStringLiteral("/dxfout"), QStringLiteral("/still")}, "auftrag.dxf", true},
                          {"billion_laughs.xml", {QStringLiteral("/ggout"), QStringLiteral("/still")}, "auftrag.out"}};
    for (const Fall& f : fälle) {
        QTemporaryDir dir;
        const QString temp = dir.path() + QStringLiteral("/tmp");
        QDir().mkpath(temp);
        const QString eingabe = dir.path() + QStringLiteral("/auftrag.xml");
        const QString quelle = QLatin1String(f.datei) == QLatin1String("billion_laughs.xml")
                                   ? QStringLiteral(KATAVO_TEST_DATA "/nasimport/billion_laughs.xml")
                                   : Probe;
        ASSERT_TRUE(QFile::copy(quelle, eingabe));
        const QByteArray vorher = Prüfsumme(eingabe);
        const Lauf l = Katavo(QStringList{eingabe} + f.schalter, temp);
        SCOPED_TRACE(std::string(f.datei) + " " + f.schalter.join(' ').toStdString() + "\n" + l.ausgabe.toStdString());
        EXPECT_EQ(l.code == 0, f.erfolg);
        EXPECT_NE(l.code, -1) << "the run ends by itself";
        const QString ziel = dir.path() + QLatin1Char('/') + QLatin1String(f.ziel);
        EXPECT_NE(QFile::exists(ziel + QStringLiteral(".err")), f.erfolg);
        EXPECT_EQ(QFile::exists(ziel), f.erfolg);
        EXPECT_EQ(Prüfsumme(eingabe), vorher);
        EXPECT_FALSE(QFile::exists(eingabe + QStringLiteral(".prn")));
        EXPECT_EQ(Arbeitsdateien(temp), QStringList());
        EXPECT_TRUE(l.ausgabe.contains(QStringLiteral("Info ALKIS Export - ")));
    }
}

}  // namespace

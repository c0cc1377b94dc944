// The road from a NAS file to the main grid through the open command and the NAS window,
// the save-as outputs checked by peers, the reopening of a saved NAS database, and the
// unattended forms of the command line run as the built program.
#include "common/zitat.h"
#include "support/testhilfe.h"
#include "hauptfenster_hilfe.h"
#include "nasfenster_hilfe.h"
#include "support/takte.h"
#include "support/katavoprogramm.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include "mainwindow/oeffnen.h"

#include "albimport/alb_registrieren.h"

#include "common/datagrid.h"
#include "common/textdatei.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/suche.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"

#include <sys/stat.h>
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QCryptographicHash>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QString Probe = Quellordner("/samples/bestandsdatenauszug.xml");
// The sample with a second owner on the sheet of parcels 12 and 13/3, and parcel 7 in
// Flur 3 instead of 2 (scripts/make-nas-samples.py).
const QString ZweiEigentümer = Testdaten("/mainwindow/zwei_eigentuemer.xml");

QByteArray Prüfsumme(const QString& pfad)
{
    return QCryptographicHash::hash(Bytes(pfad), QCryptographicHash::Sha256).toHex();
}

class NASFensterTest : public NASHauptfensterTest
{
public:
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
};

TEST_F(NASFensterTest, DerWegVonDerNASDateiInDasHauptgridHältDieTabelleAlkis)
{
    const QByteArray vorher = Prüfsumme(nas);
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f)) << "the options dialog switches the job driver on";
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
        ASSERT_TRUE(NASAuftragGeben(*f));
        QStringList zeilen = f->txtALKISErr->toPlainText().split(QLatin1Char('\n'));
        for (QString& z : zeilen)
            z = z.mid(8);   // the time of day
        ASSERT_GE(zeilen.size(), 3);
        EXPECT_EQ(zeilen[0], (lf ? QStringLiteral(", Datei: \"lf.xml\"") : QStringLiteral(", Datei: \"crlf.xml\"")));
        EXPECT_EQ(zeilen[1], QStringLiteral(", Datenbank erstellen..."));
        EXPECT_EQ(zeilen.count(QStringLiteral(", UNIX-PC Prüfung...")), lf ? 1 : 0);
        if (lf) {
            EXPECT_EQ(zeilen[2], QStringLiteral(", UNIX-PC Prüfung..."));
        }
        EXPECT_EQ(Bytes(datei), inhalt) << "the file is read as it stands";
        delete f;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        FormALKISNurInitialisieren = false;
    }
}

// In the window a system no table names is asked for, once, and the answer read on; the stop
// of an unattended run for it is not the window's.
TEST_F(NASFensterTest, EinUnbekanntesSystemWirdImFensterErfragt)
{
    const QString datei = daten + QStringLiteral("system.xml");
    Anlegen(datei, Bytes(Probe).replace("ETRS89_UTM33", "ETRS89_UTM99"));
    Öffnen(datei, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    Dienst().texte.push_back(QStringLiteral("25833_33"));
    ASSERT_TRUE(NASAuftragGeben(*f));
    int gefragt = 0;
    for (const auto& e : Dienst().einträge) {
        gefragt += e.art == QLatin1String("Eingabe") &&
                   e.text.contains(QStringLiteral("(\"ETRS89_UTM99\") ist nicht bekannt.\nBitte geben Sie den EPSG-Code"));
        EXPECT_FALSE(e.text.contains(QStringLiteral("Bitte tragen Sie es in die Tabelle"))) << e.text.toStdString();
    }
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(Zeilen(QStringLiteral("SELECT EPSG, MKZ FROM Antragsbeschreibung"), 2), QStringList{QStringLiteral("25833|33")});
    delete f;
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    FormALKISNurInitialisieren = false;
}

TEST_F(NASFensterTest, DieErsteSucheNachDerÜbergabeFindetDasFlurstück)
{
    // After the hand-over the Gemarkung box holds its entries but none chosen, so a search
    // right away looks through every row; choosing an entry splits it into Gemarkung and Flur.
    // In this delivery parcel 12 has two owners. The search still pads to the widths of an
    // earlier WLDGE load (Flur and denominator of three digits) until the hand-over.
    fenster->FrameAlbSuchen->stellen = SuchStellenFür(Datenart::WLDGE);
    QFile::remove(nas);
    ASSERT_TRUE(QFile::copy(ZweiEigentümer, nas));
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f));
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
    // Sorted by parcel: the three owner rows of parcel 7 come first, so the hit (the first
    // owner of 00012/0000) is row 4 and the current row; it is selected together with the
    // second owner's row after it, and nothing else.
    EXPECT_EQ(s->KatavoSuchbegriff->text(), QStringLiteral("00012/0000"));
    const int treffer = g->AktuelleZeile();
    ASSERT_EQ(treffer, 4);
    EXPECT_EQ(g->Zelle(treffer, QStringLiteral("Flurstück")), QStringLiteral("00012/0000"));
    EXPECT_EQ(g->Zelle(treffer, QStringLiteral("Name")), QStringLiteral("Müller, Anna"));
    EXPECT_EQ(g->Zelle(treffer + 1, QStringLiteral("Name")), QStringLiteral("Schulze, Bernd"));
    std::vector<int> gewählt;
    for (int z = 1; z <= g->ZeilenAnzahl(); ++z)
        if (g->Ausgewählt(z))
            gewählt.push_back(z);
    EXPECT_EQ(gewählt, (std::vector<int>{4, 5}));
    EXPECT_EQ(g->AnzahlAusgewählt(), 2);
    EXPECT_EQ(fenster->Panel(2), QStringLiteral("2 Zeile(n) selektiert  "));
    // Three rows above the hit, bounded at the first row: 4 - 3 = 1.
    EXPECT_EQ(g->ErsteSichtbareZeile(), 1);
    // As drawn: rows 4 and 5 (of different parity) share the selection colour, and row 6
    // (the parity of row 4) is drawn without it.
    const auto farbe = [g](int zeile) {
        return g->model()->data(g->model()->index(zeile - 1, 0), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(farbe(4), farbe(5));
    EXPECT_NE(farbe(4), farbe(6));

    // The first entry chosen with the arrow key: Gemarkung and Flur apart.
    const QStringList teile = gem->itemText(0).split(QStringLiteral(", "));
    ASSERT_EQ(teile.size(), 2);
    gem->setFocus();
    QTest::keyClick(gem, Qt::Key_Down);
    EXPECT_EQ(gem->currentText(), teile[0]);
    EXPECT_EQ(s->KatavoSuchbegriffFlur->text(), teile[1]);
}

// A complete WLDGE read and rows selected by hand, then a NAS import into the grid: the
// panels tell of the NAS load alone (its file; no counts and no selection of the old rows).
TEST_F(NASFensterTest, EineNeueLadungErsetztDieStatusfelderDerAlten)
{
    AlbLeserRegistrieren();
    ModalerDialogAusführer = [](QDialog& d) {
        if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d))
            o->CmdEigentümerJeFlurstück_Click();   // the complete read, as format 32 presets it
        return int(QDialog::Accepted);
    };
    const QString wldge = daten + QStringLiteral("beispiel32.wldge");
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/beispiel32.wldge"), wldge));
    Öffnen(wldge, 1);
    ASSERT_GT(fenster->GridKatavo->ZeilenAnzahl(), 1);
    ASSERT_EQ(fenster->Panel(3), QStringLiteral("Datenbank wurde erstellt   "));
    ASSERT_TRUE(fenster->Panel(4).startsWith(QStringLiteral("ALB-Zeilen: "))) << fenster->Panel(4).toStdString();
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    DataGrid& g = *fenster->GridKatavo;
    Klick(g.verticalHeader()->viewport(), Zeilennummer(g, 1));
    Klick(g.verticalHeader()->viewport(), Zeilennummer(g, 2), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(fenster->Panel(2), QStringLiteral("2 Zeile(n) selektiert  "));

    Dienst().antworten = {Antwort::Nein};   // the grid is overwritten
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f));
    ASSERT_GT(g.ZeilenAnzahl(), 0);
    EXPECT_EQ(g.AnzahlAusgewählt(), 0);
    EXPECT_EQ(fenster->Panel(2), PfadText(nas) + QStringLiteral("  "));
    for (int p = 3; p <= 6; ++p)
        EXPECT_EQ(fenster->Panel(p), QString()) << p;
}

TEST_F(NASFensterTest, EineGriddateiSuchtMitDenBreitenIhrerZeilen)
{
    // NAS rows saved as a grid file and opened after a WLDGE load: the search pads the
    // term to the four-digit denominator the rows hold, not to the WLDGE reader's three.
    Öffnen(nas, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f));
    const QString fil = daten + QStringLiteral("auszug.fil");
    ASSERT_TRUE(fenster->GridKatavo->DateiSpeichern(fil));
    fenster->FrameAlbSuchen->stellen = SuchStellenFür(Datenart::WLDGE);
    Öffnen(fil, 2);
    ASSERT_GT(fenster->GridKatavo->ZeilenAnzahl(), 0);
    SuchPanel* s = fenster->FrameAlbSuchen;
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    s->KatavoSuchenInFeld->setCurrentText(QStringLiteral("Flurstück"));
    s->KatavoSuchbegriff->setFocus();
    QTest::keyClicks(s->KatavoSuchbegriff, QStringLiteral("12"));
    QTest::keyClick(s->KatavoSuchbegriff, Qt::Key_Return);
    EXPECT_EQ(s->KatavoSuchbegriff->text(), QStringLiteral("00012/0000"));
    EXPECT_EQ(fenster->GridKatavo->Zelle(fenster->GridKatavo->AktuelleZeile(), QStringLiteral("Flurstück")),
              QStringLiteral("00012/0000"));
}

TEST_F(NASFensterTest, JedeÜbergabeFülltDieGemarkungslisteMitJedemPaarEinmal)
{
    // The sample, then a delivery that overwrites it, then the sample again extending it:
    // an overwrite starts the list afresh, an extension keeps the entries of the rows it
    // keeps and adds only the pairs not yet listed.
    const QString zweite = daten + QStringLiteral("zweite.xml");
    ASSERT_TRUE(QFile::copy(ZweiEigentümer, zweite));
    struct Schritt
    {
        QString datei;
        Antwort antwort;   // to "<Ja> ... erweitert / <Nein> ... überschrieben"
        QStringList liste;
    };
    const Schritt schritte[] = {
        {nas, Antwort::Nein, {QStringLiteral("Nordfeld, 1"), QStringLiteral("Südheide, 2")}},
        {zweite, Antwort::Nein, {QStringLiteral("Nordfeld, 1"), QStringLiteral("Südheide, 3")}},
        {nas, Antwort::Ja, {QStringLiteral("Nordfeld, 1"), QStringLiteral("Südheide, 3"), QStringLiteral("Südheide, 2")}},
    };
    QComboBox* gem = fenster->FrameAlbSuchen->KatavoSuchbegriffGemarkung;
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(QFileInfo(s.datei).fileName().toStdString() + (s.antwort == Antwort::Ja ? " extending" : ""));
        const int vorher = fenster->GridKatavo->ZeilenAnzahl();
        Dienst().antworten = {s.antwort};
        Öffnen(s.datei, 4);
        FormALKIS* f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(NASAuftragGeben(*f));
        QStringList liste;
        for (int i = 0; i < gem->count(); ++i)
            liste << gem->itemText(i);
        EXPECT_EQ(liste, s.liste);
        EXPECT_EQ(gem->currentIndex(), -1);
        const long long n = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
        EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), (s.antwort == Antwort::Ja ? vorher : 0) + n);
        delete f;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        FormALKISNurInitialisieren = false;
        DienstLeeren();
    }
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
    ASSERT_TRUE(NASAuftragGeben(*f));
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

// The sample with `kopien` copies of its first parcel (each under an id of its own) after its
// own objects.
QByteArray VieleFlurstücke(int kopien)
{
    const QByteArray probe = Bytes(Probe);
    const QByteArray ende = "</wfs:member>\r\n";
    const qsizetype a = probe.lastIndexOf("<wfs:member>", probe.indexOf("gml:id=\"DEBBAL0000000F01\""));
    const QByteArray muster = probe.mid(a, probe.indexOf(ende, a) + ende.size() - a);
    const qsizetype hinten = probe.lastIndexOf(ende) + ende.size();
    QByteArray t = probe.left(hinten);
    t.reserve(probe.size() + kopien * muster.size());
    for (int n = 1; n <= kopien; ++n)
        t += QByteArray(muster).replace("DEBBAL0000000F01", "DEBBALK" + QByteArray::number(n).rightJustified(9, '0'));
    return t + probe.mid(hinten);
}

// ESC during the read and "Ja": the rows read so far are kept, completed and transferred,
// and every place the user looks says that the delivery was not read through and how far
// the read came: the NAS window's label, its log and the protocol file, and the main
// window's title until a complete import replaces the rows (an extension keeps the mark).
TEST_F(NASFensterTest, EinMitESCAbgebrochenerImportSagtDassDieDatenUnvollständigSind)
{
    const QString viele = daten + QStringLiteral("viele.xml");
    // 10 MB: more than the reading can run ahead of the rows written (its packets are few), so
    // that it sees the request before the end of the file, however fast it reads.
    const int kopien = 4000;
    const QByteArray inhalt = VieleFlurstücke(kopien);
    Anlegen(viele, inhalt);
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            o->chkWriteAlkisProtokolldatei->setChecked(false);   // the protocol is written
            o->FormNasEinlesen_Click();
        }
        return int(QDialog::Accepted);
    };
    const QString titel = fenster->windowTitle();
    Öffnen(viele, 4);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    // The key is pressed when the progress names 1 %. The reading runs ahead of the rows
    // written and stops where it sees the request, so how far it came is read off the table.
    QTimer taste;
    QObject::connect(&taste, &QTimer::timeout, f, [&] {
        if (f->Label1->text().contains(QStringLiteral(" 1% eingelesen"))) {
            taste.stop();
            QTest::keyClick(f, Qt::Key_Escape);
        }
    });
    taste.start(0);
    ASSERT_TRUE(NASAuftragGeben(*f));
    ASSERT_FALSE(taste.isActive()) << "the key was pressed";
    ASSERT_TRUE(Texte().contains(QStringLiteral("Wollen Sie den Import wirklich abbrechen?   ")));

    // How far the read came, from the delivery itself: the sample's objects, then the copies
    // whose rows are in the table; the bytes up to the end of the last one's line.
    const long long flurstücke =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    ASSERT_GT(flurstücke, 3);
    ASSERT_LT(flurstücke, 3 + kopien) << "the read stopped";
    const long long objekte = Bytes(Probe).count("<wfs:member>") + flurstücke - 3;
    qsizetype bytes = 0;
    for (long long n = 0; n < objekte; ++n)
        bytes = inhalt.indexOf("</wfs:member>\r\n", bytes) + 15;
    // in whole per cent, the nearest (a half to the even number)
    long long ganzeProzent = bytes * 100 / inhalt.size();
    const long long rest = bytes * 100 % inhalt.size();
    if (2 * rest > inhalt.size() || (2 * rest == inhalt.size() && ganzeProzent % 2 == 1))
        ++ganzeProzent;
    const QString prozent = QString::number(ganzeProzent) + QLatin1Char('%');
    const QString anzahl = QString::number(objekte) + QStringLiteral(" Objekte");
    EXPECT_EQ(f->Label1->text(), QStringLiteral("ALKIS-Daten unvollständig eingelesen: Import mit [ESC] bei ") + prozent +
                                     QStringLiteral(" der Datei abgebrochen, ") + anzahl + QStringLiteral(" eingelesen"));
    const QString zeile = QStringLiteral(", ALKIS unvollständig importiert: Import mit [ESC] bei ") + prozent +
                          QStringLiteral(" der Datei abgebrochen (") + QString::number(bytes) + QStringLiteral(" von ") +
                          QString::number(inhalt.size()) + QStringLiteral(" Bytes, ") + anzahl + QStringLiteral(" eingelesen)...");
    EXPECT_TRUE(f->LogText().contains(zeile)) << f->LogText().toStdString();
    EXPECT_FALSE(f->LogText().contains(QStringLiteral(", ALKIS importiert...")));
    // The compilation's protocol, which replaces the import's, begins with the stop; the rows
    // read are in the main grid, whose title says that they are part of a delivery only.
    const QString grund = QStringLiteral("Daten unvollständig: Import von \"viele.xml\" bei ") + prozent +
                          QStringLiteral(" abgebrochen");
    EXPECT_TRUE(DateiZeilenLesen(viele + QStringLiteral(".prn")).value(0).endsWith(", " + grund + "..."))
        << DateiLesen(viele + QStringLiteral(".prn")).left(300).toStdString();
    EXPECT_GT(fenster->GridKatavo->ZeilenAnzahl(), 0);
    const QString unvollständig = titel + QStringLiteral("  -  ") + grund;
    EXPECT_EQ(fenster->windowTitle(), unvollständig);

    // A complete import that extends the rows keeps the mark; one that replaces them ends it.
    for (const Antwort erweitern : {Antwort::Ja, Antwort::Nein}) {
        SCOPED_TRACE(erweitern == Antwort::Ja ? "erweitert" : "überschrieben");
        Dienst().antworten = {erweitern};
        Öffnen(nas, 4);
        ASSERT_NE(FormALKISInstanz(), nullptr);
        ASSERT_TRUE(NASAuftragGeben(*FormALKISInstanz()));
        EXPECT_TRUE(FormALKISInstanz()->LogText().contains(QStringLiteral(", ALKIS importiert...")));
        EXPECT_EQ(fenster->windowTitle(), erweitern == Antwort::Ja ? unvollständig : titel);
    }
}

// ---- the unattended forms, run as the built program ---------------------------------------------

struct Lauf
{
    int code = -1;
    QString ausgabe;
};

// Starts the built program without a display, its home, and so its working folder, below `temp`.
void Starten(QProcess& p, const QStringList& argumente, const QString& temp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("HOME"), temp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(KatavoProgramm(), argumente);
}

// Its end; a run still going after `sekunden` hangs: it is stopped and its code stays -1.
Lauf Warten(QProcess& p, int sekunden = 120)
{
    Lauf l;
    if (!p.waitForFinished(sekunden * 1000)) {
        p.kill();
        p.waitForFinished();
        l.ausgabe = QStringLiteral("<timeout>");
        return l;
    }
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    l.ausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    return l;
}

Lauf Katavo(const QStringList& argumente, const QString& temp)
{
    QProcess p;
    Starten(p, argumente, temp);
    return Warten(p);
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
        Testordner dir;
        const QString temp = dir.path() + QStringLiteral("/tmp");
        QDir().mkpath(temp);
        const QString eingabe = dir.path() + QStringLiteral("/auftrag.xml");
        const QString quelle = QLatin1String(f.datei) == QLatin1String("billion_laughs.xml")
                                   ? Testdaten("/nasimport/billion_laughs.xml")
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

// Two unattended runs of one user started together on two deliveries share the working
// folder: both end with success, each with its own delivery's drawing or GRAFBAT file
// (the point at easting 414140 lies only in the second delivery), and nothing is left in
// the working folder. Three rounds, so that the two starts fall into one second.
TEST(NASStapellauf, ZweiLäufeZugleichGelingenBeide)
{
    Testordner dir;
    const QString temp = dir.path() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    const QString a = dir.path() + QStringLiteral("/erster.xml"), b = dir.path() + QStringLiteral("/zweiter.xml");
    ASSERT_TRUE(QFile::copy(Probe, a));
    ASSERT_TRUE(QFile::copy(Testdaten("/exchange/nasexport/export_faelle.xml"), b));
    for (const char* schalter : {"/ggout", "/dxfout", "/ggout"}) {
        const QString endung = QLatin1String(schalter) == QLatin1String("/ggout") ? QStringLiteral(".out")
                                                                                  : QStringLiteral(".dxf");
        SCOPED_TRACE(schalter);
        QProcess pa, pb;
        Starten(pa, {a, QLatin1String(schalter), QStringLiteral("/still")}, temp);
        Starten(pb, {b, QLatin1String(schalter), QStringLiteral("/still")}, temp);
        const Lauf la = Warten(pa), lb = Warten(pb);
        EXPECT_EQ(la.code, 0) << la.ausgabe.toStdString();
        EXPECT_EQ(lb.code, 0) << lb.ausgabe.toStdString();
        const QString za = dir.path() + QStringLiteral("/erster") + endung,
                      zb = dir.path() + QStringLiteral("/zweiter") + endung;
        const QByteArray ia = Bytes(za), ib = Bytes(zb);
        EXPECT_FALSE(ia.isEmpty());
        EXPECT_FALSE(ia.contains("3414140"));
        EXPECT_TRUE(ib.contains("3414140"));
        EXPECT_FALSE(QFile::exists(za + QStringLiteral(".err")));
        EXPECT_FALSE(QFile::exists(zb + QStringLiteral(".err")));
        const QString arbeit = temp + QStringLiteral("/.cache/katavo");
        EXPECT_EQ(QDir(arbeit).entryList(QDir::Files | QDir::Hidden), QStringList()) << arbeit.toStdString();
        QFile::remove(za);
        QFile::remove(zb);
    }
}

// An input that is no regular file ends an unattended run at once with exit code 1 and
// its message: in the ".err" file beside the target where the name gives one, else on the
// error output. A FIFO that the run opened would keep it waiting for a writer for good.
TEST(NASStapellauf, EineEingabeDieKeineGewöhnlicheDateiIstEndetSofort)
{
    Testordner dir;
    const QString temp = dir.path() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    const QString d = dir.path() + QLatin1Char('/');
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "rohr.xml").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "rohr").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(d + "ordner.xml"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), d + "null.xml"));
    struct Fall
    {
        QString eingabe;
        QString err;      // the ".err" file's stem; empty: the message goes to the error output
        QString meldung;
    };
    const QString liesmich = QStringLiteral("Fehler: NAS-Datei nicht lesbar, Import abgebrochen...");
    const std::vector<Fall> fälle = {
        {"/dev/null", "", "Fehler: [Die Eingabedatei \"/dev/null\" ist keine gewöhnliche Datei.] Abbruch!   "},
        {"/dev/zero", "", "Fehler: [Die Eingabedatei \"/dev/zero\" ist keine gewöhnliche Datei.] Abbruch!   "},
        {d + "rohr", "", "Fehler: [Die Eingabedatei \"" + PfadText(d) + "rohr\" ist keine gewöhnliche Datei.] Abbruch!   "},
        {d + "fehlt", "", "Fehler: [Die Eingabedatei \"" + PfadText(d) + "fehlt\" wurde nicht gefunden.] Abbruch!   "},
        {d + "rohr.xml", d + "rohr", liesmich},
        {d + "ordner.xml", d + "ordner", liesmich},
        {d + "null.xml", d + "null", liesmich},
        {d + "fehlt.xml", d + "fehlt", liesmich},
    };
    for (const Fall& f : fälle)
        for (const char* schalter : {"/ggout", "/dxfout"}) {
            SCOPED_TRACE(f.eingabe.toStdString() + " " + schalter);
            QProcess p;
            Starten(p, {f.eingabe, QLatin1String(schalter), QStringLiteral("/still")}, temp);
            // Only a hang is caught here: the bound is generous, the run takes a moment.
            const Lauf l = Warten(p, 60);
            ASSERT_NE(l.code, -1) << "the run hangs";
            EXPECT_EQ(l.code, 1) << l.ausgabe.toStdString();
            if (f.err.isEmpty()) {
                EXPECT_TRUE(l.ausgabe.contains(f.meldung)) << l.ausgabe.toStdString();
            } else {
                const QString err =
                    f.err + (QLatin1String(schalter) == QLatin1String("/ggout") ? ".out.err" : ".dxf.err");
                EXPECT_TRUE(QString::fromUtf8(Bytes(err)).contains(f.meldung)) << err.toStdString();
                QFile::remove(err);
            }
        }
    // The inputs are as they were.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(d + "rohr.xml").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"null.xml", "ordner.xml", "rohr", "rohr.xml", "tmp"}));
}

}  // namespace

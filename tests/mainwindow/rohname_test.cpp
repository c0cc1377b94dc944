// A delivery whose file name is no UTF-8 text ("M\xfcller.xml", a Latin-1 "ü"), named on the
// command line as the system passes it: read into the grid where nothing is named after it,
// refused with its reason and the way to mend it where something would be, and nothing
// ever lands beside it under another name.
#include "common/zitat.h"
#include "nasfenster_hilfe.h"

#include "albimport/alb_registrieren.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/textdatei.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/oeffnen.h"
#include "nasimport/window/FormALKIS.h"
#include "support/programmlauf.h"
#include "support/rohnamen.h"
#include "support/takte.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QByteArray Latin1Xml = kLatin1Müller + ".xml";

// The main window started as the program starts it, with the command line as bytes.
class RohnameImFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        NASFensterEinrichten(p);
        AlbLeserRegistrieren();
        daten = p.dir.path() + QStringLiteral("/daten");
        ASSERT_TRUE(QDir().mkpath(daten));
        // The load options with the quick read, one row per owner and parcel.
        ModalerDialogAusführer = [](QDialog& d) {
            if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d)) {
                o->chkAlbKomplett->setChecked(false);
                o->chkAlbKomplett_Click();
                o->CmdEigentümerJeFlurstück_Click();
            }
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        angebot.reset();
        NASFensterAufräumen(fenster);
        ÖffnenDateiliste().clear();
        ImportDatei.clear();
        SchalterZurücksetzen();
    }

    // The delivery `quelle` under the bytes `name` in the data folder; the window started
    // with it on the command line, relative to that folder. The start's Timer1, which offers
    // the file for loading, is counted from before the start: the start yields to the event
    // loop, in which it may tick already.
    void Starten(const QString& quelle, const QByteArray& name)
    {
        ASSERT_TRUE(RohAnlegen(QFile::encodeName(daten) + '/' + name, Bytes(quelle)));
        StartUmgebung u = p.Umgebung({QFile::decodeName(name)});
        u.argumentBytes = {name};
        u.arbeitsordner = daten;
        fenster = std::make_unique<FormDatenbank>();
        fenster->beenden.prozessEnde = [](int) {};
        fenster->beenden.spaltenbreitenSpeichern = [] {};
        angebot = std::make_unique<Takt>(fenster->Timer1);
        ASSERT_TRUE(fenster->Form_Load(u).ok) << Texte().join("|").toStdString();
    }

    // One case of a table ends: the window goes, and the delivery with it.
    void FallBeenden()
    {
        angebot.reset();
        fenster.reset();
        InstanzSperre().Freigeben();
        DienstLeeren();
        RohnamenWeg leeren(daten);
    }

    Programmordner p;
    RohnamenWeg weg{p.dir.path()};
    QString daten;
    std::unique_ptr<FormDatenbank> fenster;
    std::unique_ptr<Takt> angebot;
};

}  // namespace

// A WLDGE and a Web-XML file are read into the grid through the descriptor the start holds;
// the question names the file as its bytes are and says what is not written. Afterwards the
// folder holds the delivery alone.
TEST_F(RohnameImFenster, WldgeUndWebXmlKommenInsGrid)
{
    const struct
    {
        const char* quelle;
        const char* endung;
        int zeilen;
    } fälle[] = {
        {"/albimport/format32.wldge", ".wldge", 9},
        {"/albimport/auszug_gml.xml", ".xml", 3},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.endung);
        const QByteArray name = kLatin1Müller + f.endung;
        // The file is offered for loading at the timer's one tick, and read at "Ja".
        Dienst().antworten.push_back(Antwort::Ja);
        Starten(Testdaten(f.quelle), name);
        ASSERT_TRUE(angebot->Abwarten()) << "the file is offered for loading: " << Texte().join("|").toStdString();
        EXPECT_EQ(angebot->Anzahl(), 1);
        EXPECT_FALSE(fenster->Timer1->isActive());
        EXPECT_TRUE(Dienst().antworten.empty()) << "the question was asked";
        ASSERT_FALSE(Texte().isEmpty());
        // The start said nothing before: the question comes first.
        const QString frage = Texte().first();
        const QString gezeigt = QStringLiteral("M\\xFCller") + QString::fromLatin1(f.endung);
        EXPECT_TRUE(frage.startsWith(QStringLiteral("Der Name der Eingabedatei \"") + PfadText(daten) + QLatin1Char('/') + gezeigt +
                                     QStringLiteral("\" ist kein UTF-8-Text: Katavo liest die Datei, legt aber neben "
                                                    "ihr keine Datei an")))
            << frage.toStdString();
        EXPECT_TRUE(frage.contains(QStringLiteral("Bitte benennen Sie die Datei um, etwa in \"Müller") +
                                   QString::fromLatin1(f.endung) + QLatin1Char('"')))
            << frage.toStdString();
        EXPECT_TRUE(frage.endsWith(QStringLiteral("Soll die Eingabedatei \"") + gezeigt +
                                   QStringLiteral("\" eingelesen werden?   ")))
            << frage.toStdString();
        EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), f.zeilen) << Texte().join("|").toStdString();
        // The status panel names the data file as the question does.
        fenster->DatendateiZeigen();
        EXPECT_EQ(fenster->Panel(2).toStdString(), (PfadText(daten) + QLatin1Char('/') + gezeigt + QStringLiteral("  ")).toStdString());
        EXPECT_EQ(NamenImOrdner(daten), std::vector<QByteArray>{name});
        FallBeenden();
    }
}

// The NAS delivery of the sample goes through the NAS window into the grid; its log names
// the file as its bytes are.
TEST_F(RohnameImFenster, NasDateiKommtInsGrid)
{
    // The start's tick offers the file, "Ja" opens the NAS window, whose options arm its job
    // driver; the import runs at the driver's tick.
    NASAuftragsTakt auftrag;
    Dienst().antworten.push_back(Antwort::Ja);
    Starten(Quellordner("/samples/bestandsdatenauszug.xml"), Latin1Xml);
    ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    EXPECT_EQ(angebot->Anzahl(), 1);
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.gestartet) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.Abwarten()) << Texte().join("|").toStdString();
    EXPECT_EQ(auftrag.Anzahl(), 1);
    ASSERT_TRUE(ALKISDatenbank.IstOffen()) << Texte().join("|").toStdString();
    const long long n = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
    ASSERT_GT(n, 0);
    EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), n);
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral(", Datei: \"M\\xFCller.xml\"")))
        << f->txtALKISErr->toPlainText().toStdString();
    EXPECT_EQ(NamenImOrdner(daten), std::vector<QByteArray>{Latin1Xml});
}

// A database is opened by its name, and a parcel list's output is named after it: such a
// file under a name that is no text is refused at the start with the reason and the way to
// mend it, and nothing is offered, read or written.
TEST_F(RohnameImFenster, DatenbankUndListeWerdenMitGrundAbgelehnt)
{
    const struct
    {
        const char* endung;
        const char* grund;
    } fälle[] = {
        {".sqlite", "eine Datenbank öffnet Katavo nur unter ihrem Namen"},
        {".fkz", "die Liste der Koordinaten, die nach ihr benannt wird, kann nicht angelegt werden"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.endung);
        const QByteArray name = kLatin1Müller + f.endung;
        Starten(Testdaten("/albimport/format32.wldge"), name);
        EXPECT_EQ(Texte(), QStringList{QStringLiteral("Fehler: [Der Name der Eingabedatei \"") + PfadText(daten) +
                                       QStringLiteral("/M\\xFCller") + QString::fromLatin1(f.endung) +
                                       QStringLiteral("\" ist kein UTF-8-Text; ") + QString::fromUtf8(f.grund) +
                                       QStringLiteral(".] Bitte benennen Sie die Datei um, etwa in \"Müller") +
                                       QString::fromLatin1(f.endung) +
                                       QStringLiteral("\". Sie wird nicht eingelesen!   ")});
        // Never armed: it neither runs nor has ticked in the start's yield.
        EXPECT_FALSE(fenster->Timer1->isActive());
        EXPECT_EQ(angebot->Anzahl(), 0);
        EXPECT_FALSE(StartDateiLaden);
        EXPECT_EQ(NamenImOrdner(daten), std::vector<QByteArray>{name});
        FallBeenden();
    }
}

// The program itself, unattended: an export of a delivery whose name (or whose folder's name)
// is no text ends with the reason on the error output and exit code 1, and writes nothing:
// no output, no ".err" log beside it under any name, nothing in its working folder.
TEST(RohnameStapel, ExportWirdAbgelehntUndNichtsEntsteht)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    const QList<QList<QByteArray>> schalter = {
        {"/ggout", "/still"}, {"/ggout", "/still", "/txt-sch"}, {"/dxfout", "/still"}};
    for (const bool imOrdner : {false, true}) {
        for (const QList<QByteArray>& s : schalter) {
            SCOPED_TRACE((imOrdner ? "folder " : "file ") + QByteArray(s.join(' ')).toStdString());
            Testordner dir;
            RohnamenWeg weg(dir.path());
            // A Latin-1 file name in a folder of text, or a text name in a Latin-1 folder, where
            // the run starts with a path relative to it.
            const QByteArray ordner = QFile::encodeName(dir.path()) + (imOrdner ? "/" + kLatin1Müller : QByteArray());
            const QByteArray name = imOrdner ? QByteArray("lage.xml") : Latin1Xml;
            if (imOrdner) {
                ASSERT_EQ(::mkdir(ordner.constData(), 0700), 0);
            }
            ASSERT_TRUE(RohAnlegen(ordner + '/' + name, Bytes(Quellordner("/samples/bestandsdatenauszug.xml"))));
            const QString cache = dir.path() + QStringLiteral("/cache");
            const Stapelergebnis e = StapelLaufenRoh(dir.path(), QList<QByteArray>{name} + s, ordner);
            ASSERT_TRUE(e.beendet);
            EXPECT_EQ(e.status, QProcess::NormalExit);
            EXPECT_EQ(e.code, 1);
            const QString erwartet =
                (imOrdner ? QStringLiteral("Fehler: [Der Pfad der Eingabedatei \"")
                          : QStringLiteral("Fehler: [Der Name der Eingabedatei \"")) +
                PfadText(dir.path()) +
                (imOrdner ? QStringLiteral("/M\\xFCller/lage.xml") : QStringLiteral("/M\\xFCller.xml")) +
                QStringLiteral("\" ist kein UTF-8-Text; die Ausgaben des Laufs, die nach ihr benannt werden, können nicht "
                               "angelegt werden.] ") +
                (imOrdner ? QStringLiteral("Bitte benennen Sie ihren Ordner \"M\\xFCller\" um, etwa in \"Müller\".")
                          : QStringLiteral("Bitte benennen Sie die Datei um, etwa in \"Müller.xml\".")) +
                QStringLiteral(" Abbruch!   ");
            EXPECT_TRUE(e.fehlerausgabe.contains(erwartet)) << e.fehlerausgabe.toStdString();
            if (imOrdner) {
                EXPECT_EQ(NamenImOrdner(ordner), std::vector<QByteArray>{name});
            }
            EXPECT_EQ(NamenImOrdner(dir.path()), (std::vector<QByteArray>{imOrdner ? kLatin1Müller : Latin1Xml, "cache"}));
            EXPECT_EQ(NamenImOrdner(cache + QStringLiteral("/katavo")), std::vector<QByteArray>{});
        }
    }
}

// The sample delivery under such a name, with "Export direkt nach Geograf" or "Export direkt
// nach DXF" chosen with the mouse in the import options: the import reads it, and the export
// says in one box and in the log what the question before the loading said (the name and how
// to rename it) and what it does not write; nothing lands beside the delivery.
TEST_F(RohnameImFenster, DirekterExportSagtDenGrundDerFrage)
{
    const struct
    {
        int option;
        const char* was;
    } fälle[] = {{0, "die GRAFBAT-Datei"}, {1, "die DXF-Zeichnung"}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        NASDialogAusführer = [&f](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
                o->show();
                // on its mark: the button takes a click on its mark and caption, not on the rest of its row
                QRadioButton* knopf = o->NASOption[f.option];
                QTest::mouseClick(knopf, Qt::LeftButton, {}, QPoint(knopf->height() / 2, knopf->height() / 2));
                o->FormNasEinlesen_Click();
            }
            return int(QDialog::Accepted);
        };
        // The start's tick offers the file, "Ja" opens the NAS window, whose options (chosen
        // above) arm its job driver; the export runs at the driver's own tick, once.
        NASAuftragsTakt auftrag;
        Dienst().antworten.push_back(Antwort::Ja);
        Starten(Quellordner("/samples/bestandsdatenauszug.xml"), Latin1Xml);
        ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
        FormALKIS* nas = FormALKISInstanz();
        ASSERT_NE(nas, nullptr) << Texte().join("|").toStdString();
        ASSERT_TRUE(auftrag.gestartet) << Texte().join("|").toStdString();
        ASSERT_TRUE(auftrag.Abwarten()) << Texte().join("|").toStdString();
        EXPECT_EQ(angebot->Anzahl(), 1);
        EXPECT_EQ(auftrag.Anzahl(), 1);
        EXPECT_TRUE(NASDirektExport);
        const QString grund = QStringLiteral("Fehler: [Der Name der Eingabedatei \"") + PfadText(daten) +
                              QStringLiteral("/M\\xFCller.xml\" ist kein UTF-8-Text; ") + QString::fromUtf8(f.was) +
                              QStringLiteral(", die nach ihr benannt wird, kann neben ihr nicht angelegt werden.] Bitte "
                                             "benennen Sie die Datei um, etwa in \"Müller.xml\".");
        EXPECT_EQ(Texte().filter(QStringLiteral("Fehler")), QStringList{grund + QStringLiteral(" Nichts wurde exportiert!   ")})
            << Texte().join("|").toStdString();
        EXPECT_TRUE(nas->txtALKISErr->toPlainText().contains(QStringLiteral(", ") + grund))
            << nas->txtALKISErr->toPlainText().toStdString();
        EXPECT_FALSE(nas->txtALKISErr->toPlainText().contains(QStringLiteral("/proc/self/fd")))
            << nas->txtALKISErr->toPlainText().toStdString();
        EXPECT_EQ(NamenImOrdner(daten), std::vector<QByteArray>{Latin1Xml});
        NASFensterAufräumen(fenster);
        NASFensterEinrichten(p);
        FallBeenden();
    }
}

// The sample delivery under such a name with "Protokolldatei schreiben": the compilation after
// the import starts the protocol anew where the import put it, in the working folder under the
// name as shown, and names the delivery as its bytes are; the log says no error of a protocol
// beside it.
TEST_F(RohnameImFenster, ProtokollDerZusammenstellungImArbeitsordner)
{
    // "Protokolldatei schreiben" is ticked in the options, before they arm the job driver;
    // the compilation runs at the driver's own tick, once.
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            Setzen01(FormALKISInstanz()->chkWriteAlkisProtokolldatei, 0);
            o->FormNasEinlesen_Click();
        }
        return int(QDialog::Accepted);
    };
    NASAuftragsTakt auftrag;
    Dienst().antworten.push_back(Antwort::Ja);
    Starten(Quellordner("/samples/bestandsdatenauszug.xml"), Latin1Xml);
    ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.gestartet) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.Abwarten()) << Texte().join("|").toStdString();
    EXPECT_EQ(auftrag.Anzahl(), 1);
    ASSERT_GT(fenster->GridKatavo->ZeilenAnzahl(), 0) << Texte().join("|").toStdString();
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("ERR"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("/proc/self/fd"))) << log.toStdString();
    const QString protokoll = DateiZeilenLesen(tempArbeitsverzeichnis + QStringLiteral("M\\xFCller.xml.prn")).join('\n');
    EXPECT_TRUE(protokoll.contains(QStringLiteral(", ALKIS-Zusammenstellung für \"") + PfadText(daten) +
                                   QStringLiteral("/M\\xFCller.xml\"")))
        << protokoll.toStdString();
    EXPECT_EQ(NamenImOrdner(daten), std::vector<QByteArray>{Latin1Xml});
}

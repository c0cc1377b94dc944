// Files named on the command line whose names hold the escape's own "&", a terminal's
// controls, a line feed and a right-to-left override, in the main window: the boxes and the
// NAS window's log that name them show the name escaped, one shown text for one name.
#include "nasfenster_hilfe.h"

#include "common/anzeigetext.h"
#include "common/codepage.h"
#include "common/global.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/spalten.h"
#include "nasimport/window/FormALKIS.h"
#include "support/takte.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScreen>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString U(const char16_t* t) { return QString::fromUtf16(t); }

const char16_t* const kName = u"a&b\x1b]0;x\x07\n\x202eq";
const char16_t* const kGezeigt = u"a&amp;b&#x1B;]0;x&#x7;&#xA;&#x202E;q";

class KanäleImFenster : public ::testing::Test
{
protected:
    void SetUp() override { daten = NASHauptfensterEinrichten(p); }
    void TearDown() override
    {
        angebot.reset();
        NASFensterAufräumen(fenster);
        ImportDatei.clear();
        SchalterZurücksetzen();
    }

    // The file `name` in the data folder, holding `inhalt` (unless it is there already:
    // `anlegen` false), named on the command line of a new main window; "Ja" to the offer
    // to load it. Answers its path.
    QString Starten(const QString& name, const QByteArray& inhalt, bool anlegen = true)
    {
        const QString pfad = daten + QLatin1Char('/') + name;
        if (anlegen) {
            QFile f(pfad);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        Dienst().antworten.push_back(Antwort::Ja);
        StartUmgebung u = p.Umgebung({pfad});
        u.argumentBytes = {QFile::encodeName(pfad)};
        u.arbeitsordner = daten;
        fenster = std::make_unique<FormDatenbank>();
        fenster->beenden.prozessEnde = [](int) {};
        fenster->beenden.spaltenbreitenSpeichern = [] {};
        angebot = std::make_unique<Takt>(fenster->Timer1);
        EXPECT_TRUE(fenster->Form_Load(u).ok) << Texte().join("|").toStdString();
        return pfad;
    }

    Programmordner p;
    QString daten;
    std::unique_ptr<FormDatenbank> fenster;
    std::unique_ptr<Takt> angebot;
};

// A grid file that cannot be read, and a WLDGE file of a kind the program does not read:
// the box that refuses it names the file escaped.
TEST_F(KanäleImFenster, DieAbsageNenntDieDateiEscapt)
{
    const struct
    {
        const char* endung;
        QByteArray inhalt;
        const char16_t* davor;
        const char16_t* danach;
    } fälle[] = {
        {".fil", "kein Grid\r\n", u"Während des Lesens der Daten aus der Datei ", u".fil ist ein Fehler aufgetreten!"},
        {".wldge", Bytes(Testdaten("/albimport/kennung33.wldge")), u"Das WLDGE-Abgabeformat Kennung \"33\" der Datei ",
         u".wldge wird nicht unterstützt!\n"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.endung);
        Starten(U(kName) + QString::fromLatin1(f.endung), f.inhalt);
        ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
        const QString erwartet = U(f.davor) + PfadText(daten) + QLatin1Char('/') + U(kGezeigt) + U(f.danach);
        bool gesagt = false;
        for (const QString& t : Texte())
            gesagt = gesagt || t.contains(erwartet);
        EXPECT_TRUE(gesagt) << erwartet.toStdString() << "\n--\n" << Texte().join("|").toStdString();
        angebot.reset();
        fenster.reset();
        InstanzSperre().Freigeben();
        DienstLeeren();
    }
}

// An MDB file that is none: the NAS window's log names it escaped, and shows no control
// of a line that missed its escape.
TEST_F(KanäleImFenster, DieMdbDateiImLogEscapt)
{
    Starten(U(kName) + QStringLiteral(".mdb"), QByteArray(4096, 'x'));
    ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    const QString erwartet = QStringLiteral(", Fehler: Nicht erkanntes Datenbankformat '") + PfadText(daten) +
                             QLatin1Char('/') + U(kGezeigt) + QStringLiteral(".mdb'.");
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(erwartet)) << f->txtALKISErr->toPlainText().toStdString();
    // A line that reaches the log without its escape still moves no cursor there.
    f->Log(U(u", Fehler: x\x1b[2J\x07\x202e"));
    EXPECT_TRUE(f->txtALKISErr->toPlainText().endsWith(QStringLiteral(", Fehler: x&#x1B;[2J&#x7;&#x202E;")))
        << f->txtALKISErr->toPlainText().toStdString();
}

// An MDB file the user may not read (another user's): the program says so itself, naming
// it escaped; the MDB library, which would print the name it is given raw on the error
// output, never gets the user's name. Root reads any file: the library then refuses it as
// no database, and names no file either.
TEST_F(KanäleImFenster, EineUnlesbareMdbDateiNenntNurDasProgramm)
{
    const QString stderrDatei = daten + QStringLiteral("/../stderr.txt");
    std::fflush(stderr);
    const int alt = ::dup(2);
    const int neu = ::open(QFile::encodeName(stderrDatei).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(neu, 0);
    ::dup2(neu, 2);
    ::close(neu);
    const QString pfad = daten + QLatin1Char('/') + U(kName) + QStringLiteral(".mdb");
    {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(pfad).constData(), 0), 0);
    Starten(U(kName) + QStringLiteral(".mdb"), {}, false);
    const bool abgewartet = angebot->Abwarten();
    std::fflush(stderr);
    ::dup2(alt, 2);
    ::close(alt);
    ASSERT_TRUE(abgewartet) << Texte().join("|").toStdString();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    const QString gezeigt = PfadText(daten) + QLatin1Char('/') + U(kGezeigt) + QStringLiteral(".mdb'");
    const QString erwartet = ::geteuid() == 0 ? QStringLiteral(", Fehler: Nicht erkanntes Datenbankformat '") + gezeigt + '.'
                                              : QStringLiteral(", Fehler: Die Datei '") + gezeigt +
                                                    QStringLiteral(" kann nicht geöffnet werden: keine Leseberechtigung.");
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(erwartet)) << f->txtALKISErr->toPlainText().toStdString();
    const QByteArray fehlerausgabe = Bytes(stderrDatei);
    EXPECT_FALSE(fehlerausgabe.contains("Couldn't open")) << fehlerausgabe.toStdString();
    EXPECT_FALSE(fehlerausgabe.contains(QFile::encodeName(U(kName)))) << fehlerausgabe.toStdString();
    EXPECT_FALSE(fehlerausgabe.contains('\x1b')) << fehlerausgabe.toStdString();
}

// A damaged legacy database under such a name, on which the MDB library crashes (it reads far
// outside the file in the catalogue, or past the table's definition in its indexes): the box
// says that the file is damaged, naming it escaped; the program goes on, and the rows of the
// grid stay as they were.
TEST_F(KanäleImFenster, EineBeschädigteMdbIstEinFehlerUndDasGridBleibt)
{
    for (const char* vorlage : {"punkte_alt_katalog_kaputt.mdb", "punkte_alt_index_kaputt.mdb"}) {
        SCOPED_TRACE(vorlage);
        Starten(U(kName) + QStringLiteral(".mdb"), Bytes(Testdaten("/database/") + QString::fromLatin1(vorlage)));
        DataGrid& g = *fenster->GridKatavo;
        GridSpaltenAnlegen(g, DateiTypWLDGE);
        g.SetzeSperre(false);
        g.SetzeZelle(g.ZeileHinzufügen(), QStringLiteral("Flurstück"), QStringLiteral("00012/0003"));
        g.SetzeZelle(g.ZeileHinzufügen(), QStringLiteral("Flurstück"), QStringLiteral("00012/0004"));
        g.Aktualisieren();
        ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
        const QString erwartet = QStringLiteral("Fehler: [Die Datei '") + PfadText(daten) + QLatin1Char('/') + U(kGezeigt) +
                                 QStringLiteral(".mdb' ist beschädigt und kann nicht gelesen werden.]\n"
                                                "Die ausgewählte Datei wurde nicht geöffnet!   ");
        EXPECT_TRUE(Texte().contains(erwartet)) << erwartet.toStdString() << "\n--\n" << Texte().join("|").toStdString();
        EXPECT_EQ(g.ZeilenAnzahl(), 2);
        EXPECT_EQ(g.Zelle(1, QStringLiteral("Flurstück")), QStringLiteral("00012/0003"));
        EXPECT_EQ(g.Zelle(2, QStringLiteral("Flurstück")), QStringLiteral("00012/0004"));
        EXPECT_NE(FormALKISInstanz(), nullptr);
        EXPECT_FALSE(ALKISDatenbank.IstOffen());
        angebot.reset();
        NASFensterAufräumen(fenster);
        InstanzSperre().Freigeben();
        DienstLeeren();
        NASFensterEinrichten(p);
    }
}

// The sample delivery under such a name, imported in the NAS window: the window's log and the
// compilation's protocol beside the delivery name it escaped, and hold no control but their line breaks.
TEST_F(KanäleImFenster, LogUndProtokollNennenDieLieferungEscapt)
{
    // The import options with the protocol file written.
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            o->chkWriteAlkisProtokolldatei->setChecked(false);
            o->FormNasEinlesen_Click();
        }
        return int(QDialog::Accepted);
    };
    NASAuftragsTakt auftrag;
    const QString pfad = Starten(U(kName) + QStringLiteral(".xml"), Bytes(Quellordner("/samples/bestandsdatenauszug.xml")));
    ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.Abwarten()) << Texte().join("|").toStdString();
    const QString zeile = QStringLiteral(", Datei: \"") + U(kGezeigt) + QStringLiteral(".xml\"");
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(zeile + QLatin1Char('\n'))) << log.toStdString();
    // The compilation's protocol, which replaces the import's (Windows-1252, CR LF).
    const QByteArray prn = Bytes(pfad + QStringLiteral(".prn"));
    const QString kopf = QStringLiteral(", ALKIS-Zusammenstellung für \"") + PfadText(daten) + QLatin1Char('/') + U(kGezeigt) +
                         QStringLiteral(".xml\"\r\n");
    EXPECT_TRUE(prn.contains(NachAnsi(kopf))) << prn.toStdString();
    EXPECT_FALSE(log.contains(QChar(0x202E)));
    for (const QByteArray& t : {log.toUtf8(), prn}) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            const bool umbruch = c == '\n' || (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n');
            EXPECT_TRUE(umbruch || (c >= 0x20 && c != 0x7F)) << "byte " << int(c) << " at " << i;
        }
    }
}

// A UTF-8 delivery whose request number holds an umlaut, the escape's "&" (the reader expands
// no entity), a terminal's controls and a right-to-left override: the NAS window's head shows
// it escaped, as the file spells it (no Windows-1252 pairs), and the request description and
// the compiled rows keep it as it is.
// A copy saved into a folder whose name is 150 ESC is named in the status line, whose
// escape of 900 characters neither widens the window nor loses the name's end.
TEST_F(KanäleImFenster, KopfUndStatuszeileZeigenWorteDerLieferungEscapt)
{
    QByteArray lieferung = Bytes(Quellordner("/samples/bestandsdatenauszug.xml"));
    const QByteArray nummer = "<antragsnr>2024-0815</antragsnr>";
    ASSERT_TRUE(lieferung.contains(nummer));
    lieferung.replace(nummer, QString(U(u"<antragsnr>2024-M\xfcller&amp;\x1b]0;x\x07\x202eq</antragsnr>")).toUtf8());
    NASAuftragsTakt auftrag;
    Starten(QStringLiteral("kopf.xml"), lieferung);
    ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr) << Texte().join("|").toStdString();
    ASSERT_TRUE(auftrag.Abwarten()) << Texte().join("|").toStdString();

    const QString roh = U(u"2024-M\xfcller&amp;\x1b]0;x\x07\x202eq");
    EXPECT_EQ(f->txtAntragsnr->text(), U(u"AntragsNr.: 2024-M\xfcller&amp;amp;&#x1B;]0;x&#x7;&#x202E;q"));
    EXPECT_EQ(ALKISDatenbank.Einzelwert(QStringLiteral("SELECT \"Antragsnummer\" FROM \"Antragsbeschreibung\"")).Text(), roh);
    Anweisung zeilen = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT DISTINCT \"AntragsNr\" FROM \"Alkis\""));
    QStringList nummern;
    while (zeilen.Schritt())
        nummern << zeilen.Text(0);
    EXPECT_EQ(nummern, QStringList{roh});

    const QString ordner = daten + QLatin1Char('/') + QString(150, QChar(0x1b));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString kopie = ordner + QStringLiteral("/gespeichert.sqlite");
    Dienst().texte.push_back(kopie);
    Dienst().filterIndizes.push_back(1);
    f->show();
    const int breite = f->width();
    f->Coolbar2_ButtonClick(QStringLiteral("btnDbSpeichernUnter"));
    ASSERT_TRUE(QFileInfo::exists(kopie)) << Texte().join("|").toStdString();
    QApplication::processEvents();
    const auto* status = dynamic_cast<NamenLabel*>(f->Label1);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Datenbank ") + PfadText(kopie) + QStringLiteral(" gespeichert..."));
    const int bildschirm = f->screen()->availableGeometry().width();
    EXPECT_LE(f->minimumSizeHint().width(), bildschirm);
    EXPECT_EQ(f->width(), breite);
    EXPECT_LT(status->Gezeigt().size(), status->text().size());
    EXPECT_TRUE(status->Gezeigt().endsWith(QStringLiteral("/gespeichert.sqlite gespeichert..."))) << status->Gezeigt().toStdString();
    // a head that fits is shown whole
    const auto* kopf = dynamic_cast<NamenLabel*>(f->txtAntragsnr);
    ASSERT_NE(kopf, nullptr);
    EXPECT_EQ(kopf->Gezeigt(), kopf->text());
    f->hide();
}

}  // namespace

// The about box, the load options dialog and the system options dialog.
#include "hauptfenster_hilfe.h"

#include "common/datei.h"
#include "common/zitat.h"
#include "mainwindow/FormInfo.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/FormSystemoptionen.h"
#include "support/echte_fragen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <deque>

namespace {

// The dialog is built and accepted twice in a row, so that anything the first one left behind
// would show in the version text or result of the second.
TEST(FormInfo, VersionstextUndHinweis)
{
    // no blank before the parenthesis, no leading zeros
    EXPECT_EQ(InfoVersionText(7, 0, 16), QStringLiteral("Katavo V7.0(16)"));
    EXPECT_EQ(InfoVersionText(3, 12, 405), QStringLiteral("Katavo V3.12(405)"));
    for (int i = 0; i < 2; ++i) {
        FormInfo f;
        EXPECT_EQ(f.lblVersion->text(), QStringLiteral("Katavo V1.0(1)"));   // the program's version 1.0, revision 1
        EXPECT_TRUE(InfoHinweisText().contains("Bitte beachten Sie auch die Urheberrechte der jeweiligen anderen MAP-Dienste."));
        EXPECT_TRUE(InfoHinweisText().contains("Clipper_License.txt"));
        f.cmdInfoWeiter->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
}

// The notice names the licence file as it lies beside the program, and the file there is the
// licence of the clipping library as its Debian package gives it.
TEST(FormInfo, HinweisNenntDieMitgelieferteLizenzdatei)
{
    // ProgrammOrdner is a global that outlives this test. Up to the line that restores it there
    // are only EXPECT checks, which let the test run on; an ASSERT there would return early and
    // leave the changed folder to later tests.
    const QString alt = ProgrammOrdner;
    // The expected path is fixed before ProgrammOrdner changes, so both passes of the loop must
    // name the same file.
    const QString lizenz = Binordner("/config/Clipper_License.txt");
    Testordner ohne;   // a per-user copy of config without the file: the program's own is named
    for (const QString& ordner : {Binordner(), ohne.path()}) {
        ProgrammOrdner = ordner;
        FormInfo f;
        const QString text = f.Text1->toPlainText();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Den Lizenztext finden Sie in der Datei ") + lizenz + QStringLiteral(".")))
            << text.right(120).toStdString();
        // The path is shown with forward slashes; a backslash anywhere in the notice fails the
        // test.
        EXPECT_FALSE(text.contains(QLatin1Char('\\')));
    }
    ProgrammOrdner = alt;
    // Compared byte by byte with the file in the source tree, so a copy with changed line ends or
    // encoding fails too.
    EXPECT_EQ(Bytes(lizenz), Bytes(Quellordner("/config/Clipper_License.txt")));

    // Every line of the package's licence paragraph, in its order (" ." is its blank line).
    QFile debian(QStringLiteral("/usr/share/doc/libpolyclipping22/copyright"));
    ASSERT_TRUE(debian.open(QIODevice::ReadOnly)) << "libpolyclipping22 is installed with the build";
    const QStringList paket = QString::fromUtf8(debian.readAll()).split(QLatin1Char('\n'));
    const qsizetype anfang = paket.indexOf(QStringLiteral("License: boost"));
    ASSERT_GE(anfang, 0);
    QStringList erwartet;
    // The paragraph's lines begin with a blank, and the first line without one ends it. " ."
    // becomes an empty string, while "  text" loses its indentation and becomes "text".
    for (qsizetype i = anfang + 1; i < paket.size() && paket[i].startsWith(QLatin1Char(' ')); ++i)
        erwartet << (paket[i] == QStringLiteral(" .") ? QString() : paket[i].mid(1).trimmed());
    // Stops when the paragraph was cut short: first() below needs at least one line, and a handful
    // of lines would prove little about the licence text.
    ASSERT_GT(erwartet.size(), 20);
    const QStringList geliefert = QString::fromUtf8(Bytes(lizenz)).split(QLatin1Char('\n'));
    const qsizetype ab = geliefert.indexOf(erwartet.first());
    ASSERT_GE(ab, 0);
    // The lines must follow each other without a gap: a missing, added or swapped line inside the
    // block shifts the rest and fails the comparison.
    EXPECT_EQ(geliefert.mid(ab, erwartet.size()), erwartet);
    EXPECT_TRUE(geliefert.contains(QStringLiteral("Copyright 2010-2013 Angus Johnson")));
}

// The dialog's answers are read from globals such as ALBKomplett and DarstellungAbbruch. The
// fixture does not reset them, so a test that depends on a starting value sets it itself.
class Ladeoptionen : public ::testing::Test
{
protected:
    // Both globals are set before the dialog is built, because the tests check its title and
    // locked fields straight after construction. On a second call the new dialog is built before
    // the assignment destroys the old one, so both exist for a moment.
    void Öffnen(const char* format, bool xml)
    {
        ImportFormat = QString::fromUtf8(format);
        ImportXMLFormat = xml;
        d = std::make_unique<FormDatenbankDarstellung>();
    }
    std::unique_ptr<FormDatenbankDarstellung> d;
};

// The two reading modes exclude each other, and ALBKomplett follows each switch at once, without
// the OK button. The row form can be chosen only in the partial mode.
TEST_F(Ladeoptionen, Format32PaarDerLeseartenUndZeilenform)
{
    Öffnen("32", true);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("WLDGE-32-Datenformat"));
    EXPECT_TRUE(d->chkAlbKomplett->isChecked());
    EXPECT_FALSE(d->EigentümerJeFlurstück1->isEnabled());
    EXPECT_EQ(ALBKomplett, 1);
    d->chkAlbTeilweise->setChecked(true);
    EXPECT_FALSE(d->chkAlbKomplett->isChecked());
    EXPECT_EQ(ALBKomplett, 0);
    EXPECT_TRUE(d->EigentümerJeFlurstück1->isEnabled());
    // Picks the first row form while it is enabled, so that going back to the complete mode has
    // something to undo: the choice must jump to the second form and the first be locked again.
    d->EigentümerJeFlurstück1->setChecked(true);
    d->chkAlbKomplett->setChecked(true);
    EXPECT_TRUE(d->EigentümerJeFlurstück2->isChecked());
    EXPECT_FALSE(d->EigentümerJeFlurstück1->isEnabled());
    EXPECT_FALSE(d->chkAlbTeilweise->isChecked());
    EXPECT_EQ(ALBKomplett, 1);
}

TEST_F(Ladeoptionen, Format35UndXMLSperrenIhreFelder)
{
    Öffnen("35", false);
    EXPECT_TRUE(d->chkAlbTeilweise->isChecked());
    EXPECT_FALSE(d->chkAlbKomplett->isChecked());
    EXPECT_EQ(ALBKomplett, 0);
    // The casts give the braced list one element type; with the different widget classes the loop
    // could not deduce it.
    for (QWidget* w : {static_cast<QWidget*>(d->chkAlbKomplett), static_cast<QWidget*>(d->chkAlbTeilweise),
                       static_cast<QWidget*>(d->EigentümerJeFlurstück1), static_cast<QWidget*>(d->EigentümerJeFlurstück2)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Confirming with all four fields locked still counts as an answer: the owner value is false
    // and no cancellation is noted.
    d->CmdEigentümerJeFlurstück->click();
    EXPECT_FALSE(EigentümerJeFlurstückWert);
    EXPECT_FALSE(DarstellungAbbruch);

    // The XML flag is false here, so the format text "XML" is enough for the title and the locks.
    // Unlike with "35", the complete mode is the one preset.
    Öffnen("XML", false);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("WLDGE-XML-Datenformat"));
    EXPECT_TRUE(d->chkAlbKomplett->isChecked());
    EXPECT_FALSE(d->chkAlbKomplett->isEnabled());
    EXPECT_FALSE(d->EigentümerJeFlurstück2->isEnabled());
    EXPECT_TRUE(d->ALBNameVornameUmdrehen->isEnabled());
    EXPECT_TRUE(d->ALBNutzungTasächlich->isEnabled());
}

TEST_F(Ladeoptionen, OKOhneÄnderungUndSchließfeldAlsAbbruch)
{
    // Both start as true, so the false expected after OK shows that the dialog wrote them and that
    // they were not merely left at a default.
    EigentümerJeFlurstückWert = true;
    FlurstückssucheVereinfacht = true;
    Öffnen("32", true);
    d->CmdEigentümerJeFlurstück->click();
    EXPECT_EQ(ALBKomplett, 1);
    EXPECT_EQ(ALBNameVornameUmdrehenWert, 0);
    EXPECT_EQ(ALBNutzungTatsächlich, 1);
    EXPECT_FALSE(EigentümerJeFlurstückWert);
    EXPECT_FALSE(FlurstückssucheVereinfacht);
    EXPECT_FALSE(DarstellungAbbruch);

    // The name option reaches its global as soon as it is ticked, before the dialog ends. Closing
    // therefore has to be recognised by DarstellungAbbruch, which was false just above. QDialog
    // rejects on close only while it is visible, hence the show().
    Öffnen("32", true);
    d->ALBNameVornameUmdrehen->setChecked(true);
    EXPECT_EQ(ALBNameVornameUmdrehenWert, 1);
    d->show();
    d->close();   // the window's close box
    EXPECT_TRUE(DarstellungAbbruch);
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

// Each test gets a temporary config folder with two small system files. The hook collects the
// paths to be opened in geöffnet, so no editor starts.
class Systemoptionen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        QDir().mkpath(config);
        DateiAnlegen(config + "Katavo.dat", "tempArbeitsverzeichnis =\r\n");
        DateiAnlegen(config + "ALKIS_GG.dat", "GG\r\n");
        f = std::make_unique<FormOptionenSystem>(nullptr, config);
        f->öffnen = [this](const QString& p) { geöffnet << p; };
    }
    Testordner dir;
    // Initialised from dir, so it must stay declared after it. The closing slash matters because
    // file names are appended directly.
    QString config = dir.path() + "/config/";
    std::unique_ptr<FormOptionenSystem> f;
    QStringList geöffnet;
};

TEST_F(Systemoptionen, SchreibtestUndBearbeitenNurMitSicherung)
{
    EXPECT_TRUE(f->Form_Load());
    // The pattern matches the file of the write test, which must be gone again after loading.
    EXPECT_TRUE(QDir(config).entryList({"#prüfe_schreibrecht#*"}).isEmpty());
    EXPECT_EQ(f->ComboOptAlkisEditDat->text(), "Katavo.dat");

    // Neither this name nor the next leads to a file, as SetUp puts Katavo.dat into config and not
    // into the folder above. The result is an empty path, with nothing opened and no box shown.
    f->ComboOptAlkisEditDat->setText("Gibtsnicht.dat");
    EXPECT_TRUE(f->btnOptAlkisEditDat_Click().isEmpty());
    f->ComboOptAlkisEditDat->setText("../Katavo.dat");
    EXPECT_TRUE(f->btnOptAlkisEditDat_Click().isEmpty());
    EXPECT_TRUE(geöffnet.isEmpty());
    EXPECT_TRUE(Dienst().einträge.empty());

    f->ComboOptAlkisEditDat->setText("ALKIS_GG.dat");
    // The returned path is that of the backup copy, whose name is the full file name, an
    // underscore, a varying part and ".dat". The file opened for editing is the original.
    const QString kopie = f->btnOptAlkisEditDat_Click();
    EXPECT_TRUE(kopie.startsWith(config + "ALKIS_GG.dat_")) << kopie.toStdString();
    EXPECT_TRUE(kopie.endsWith(".dat"));
    EXPECT_TRUE(QFile::exists(kopie));
    EXPECT_EQ(geöffnet, QStringList({config + "ALKIS_GG.dat"}));

    // No file can be created directly in /proc, not even by root, so this case also holds when the
    // tests run as root.
    FormOptionenSystem ohne(nullptr, "/proc/");
    EXPECT_FALSE(ohne.Form_Load());
    EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("Änderungen an den Systemdateien nicht möglich!"));
}

TEST_F(Systemoptionen, SicherungUndZurücklesen)
{
    // the archive's name holds "&", a line feed, a terminal's controls and a right-to-left
    // override: the boxes name it escaped
    const QString zip = dir.path() + QString::fromUtf16(u"/si&cherung\x1b]0;t\x07\n\x202e.zip");
    Dienst().texte = {""};   // cancelled dialog: nothing
    EXPECT_FALSE(f->cmdSicherung_Click());
    EXPECT_TRUE(Dienst().einträge.size() == 1);

    Dienst().texte = {zip};
    EXPECT_TRUE(f->cmdSicherung_Click()) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(Dienst().LetzterText(), "Zip-Systemsicherung    \n" + PfadText(zip) + "   \nerfolgreich erstellt!   ");
    const qint64 größe = QFileInfo(zip).size();

    // An existing archive and the answer No: the old archive stays untouched.
    DateiAnlegen(config + "neu.dat", "neu");
    Dienst().texte = {zip};
    Dienst().antworten = {Antwort::Nein};
    EXPECT_FALSE(f->cmdSicherung_Click());
    // neu.dat was added after the size was taken, so an archive written anew would hold one more
    // file and differ in size.
    EXPECT_EQ(QFileInfo(zip).size(), größe);

    // Restore after both questions; a changed file gets its saved content back.
    DateiAnlegen(config + "Katavo.dat", "verdorben");
    Dienst().texte = {zip};
    // "Ja" and then "Nein": agreeing to the first question alone must not start the restore.
    Dienst().antworten = {Antwort::Ja, Antwort::Nein};
    EXPECT_FALSE(f->smdZurück_Click());
    Dienst().texte = {zip};
    Dienst().antworten = {Antwort::Ja, Antwort::Ja};
    EXPECT_TRUE(f->smdZurück_Click()) << Dienst().LetzterText().toStdString();
    QFile k(config + "Katavo.dat");
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), QByteArray("tempArbeitsverzeichnis =\r\n"));
    EXPECT_EQ(Dienst().LetzterText(),
              "Zip-Systemsicherung    \n" + PfadText(zip) + "   \nerfolgreich nach \n" + PfadText(config) + "   \nentpackt!   ");

    // A file that does not exist: no questions, the open step fails and is reported.
    DienstLeeren();
    Dienst().texte = {dir.path() + "/fehlt.zip"};
    EXPECT_FALSE(f->smdZurück_Click());
    // The list was emptied before this call, so the entries count from 0. ASSERT is needed because
    // the next line reads the second one.
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_EQ(Dienst().einträge[1].titel, QStringLiteral("Fehler beim Zip-Datei öffnen!   "));
}

}  // namespace

// Return on the questions of the backup buttons takes "Nein" in the real box: an existing
// archive is not written over, and the system files are not replaced, whether Return answers
// the first question or, after "Ja" there, the second.
TEST_F(Systemoptionen, ReturnAufDenFragenLässtArchivUndSystemdateien)
{
    const QString zip = dir.path() + "/sicherung.zip";
    Dienst().texte = {zip};
    ASSERT_TRUE(f->cmdSicherung_Click()) << Dienst().LetzterText().toStdString();
    DateiAnlegen(config + "Katavo.dat", "geändert\r\n");
    // Taken after Katavo.dat was changed: the archive holds the old content and the folder the
    // new, so both a rewritten archive and a restored file would show.
    const QByteArray archiv = Bytes(zip);
    f->show();
    // The buttons are pressed with simulated mouse clicks, which need the window to be on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const QString überschreiben = QStringLiteral("Datei schon vorhanden! Überschreiben?   "),
                  einlesen = QStringLiteral("Systemsicherung einlesen? Alle Daten werden überschrieben!   "),
                  wirklich = QStringLiteral("Sollen die Systemdateien wirklich überschrieben werden?   ");
    struct Fall
    {
        QPushButton* knopf;
        // Captions of the buttons to click, in the order of the questions. Once they are used up,
        // Return answers.
        std::deque<QString> klicks;
        QStringList boxen;   // text | default button | button pressed
    };
    // In the third case "Ja" is clicked on the first question, giving "|Nein|Ja" for default and
    // pressed button; the second question then gets Return and gives "|Nein|Nein".
    const Fall fälle[] = {
        {f->cmdSicherung, {}, {überschreiben + "|Nein|Nein"}},
        {f->smdZurück, {}, {einlesen + "|Nein|Nein"}},
        {f->smdZurück, {"Ja"}, {einlesen + "|Nein|Ja", wirklich + "|Nein|Nein"}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.boxen.join(" / ").toStdString());
        // Declared outside the inner block, so the descriptions outlive echt, which ends before
        // the checks.
        QStringList boxen;
        {
            EchteFragen echt;
            echt.Eingaben().texte = {zip};
            echt.klicks = fall.klicks;
            QTest::mouseClick(fall.knopf, Qt::LeftButton);
            for (const EchteFragen::Box& b : echt.boxen)
                boxen << b.text + "|" + b.standard + "|" + b.geklickt;
        }
        EXPECT_EQ(boxen, fall.boxen);
        EXPECT_EQ(Bytes(zip), archiv);
        EXPECT_EQ(Bytes(config + "Katavo.dat"), QByteArray("geändert\r\n"));
    }
}

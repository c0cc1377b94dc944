// The floating parcel list of the map: its load (working database, clipboard), its fixed
// heights, the mark column switch, clearing the marks and its "Ende".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/info/miniladen.h"
#include "nasimport/nasstatus.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

// Drives FormXMLMiniLaden through its controls, alone and opened from FormMap, and checks what
// reaches the grid, the list, the labels and the clipboard. The window depends on globals such as
// ALKISDatenbankDatei and MiniLadenAusMap, so the fixture sets them before each test and resets
// them afterwards. A test has to name its database file before it constructs the window.
class MiniLaden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vorher = tempArbeitsverzeichnis;
        // Ends in a slash, so that a bare file name such as "nas.sqlite" can be appended to it.
        tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
        ALKISDatenbank = Datenbank();
        ALKISDatenbankDatei.clear();
        MiniLadenAusMap = true;
        // Messages are collected across tests; emptying them here makes the later checks see only
        // those of the running test.
        Dienst().einträge.clear();
    }
    void TearDown() override
    {
        // Drops the database while the folder still exists: the member arbeit is destroyed only
        // after TearDown.
        ALKISDatenbank = Datenbank();
        ALKISDatenbankDatei.clear();
        tempArbeitsverzeichnis = vorher;
        MiniLadenAusMap = false;
    }
    Testordner arbeit;
    QString vorher;
};

void DatenbankAnlegen(const QString& pfad, bool mitAlkis)
{
    Datenbank db = Datenbank::Erstellen(pfad);
    // The two kinds of file differ in their table name alone, so the window's reaction must come
    // from finding ALKIS or not.
    db.Ausführen(mitAlkis ? QStringLiteral("CREATE TABLE ALKIS (Flurstückskennzeichen TEXT)")
                          : QStringLiteral("CREATE TABLE Andere (x TEXT)"));
    db.Schließen();
}

}  // namespace

TEST_F(MiniLaden, LadenOhneUndMitArbeitsdatenbank)
{
    // Old text is put in first, so the empty clipboard below proves that constructing the window
    // cleared it.
    QApplication::clipboard()->setText("alt");
    {
        FormXMLMiniLaden f(nullptr);
        EXPECT_EQ(QApplication::clipboard()->text(), "");
        EXPECT_FALSE(f.chkVisualisierung->isChecked() || f.chkVisualisierung->isEnabled());
        EXPECT_EQ(f.windowTitle(), U("Eigentümerinfo - Beschriftung - Visualisierung"));
    }
    DatenbankAnlegen(arbeit.filePath("ohne.sqlite"), false);
    ALKISDatenbankDatei = "ohne.sqlite";
    {
        FormXMLMiniLaden f(nullptr);
        // Both must be off: the expectation fails as soon as the box is either checked or enabled.
        EXPECT_FALSE(f.chkVisualisierung->isChecked() || f.chkVisualisierung->isEnabled());
    }
    // Starts again from a fresh handle, so that IstOffen() below shows that the new window opened
    // nas.sqlite.
    ALKISDatenbank = Datenbank();
    DatenbankAnlegen(arbeit.filePath("nas.sqlite"), true);
    ALKISDatenbankDatei = "nas.sqlite";
    FormXMLMiniLaden f(nullptr);
    EXPECT_TRUE(ALKISDatenbank.IstOffen());
    EXPECT_TRUE(f.chkVisualisierung->isChecked() && f.chkVisualisierung->isEnabled());
    EXPECT_TRUE(Dienst().einträge.empty());

    // A file of that name that is no database: the window still opens, without the outline.
    ALKISDatenbank = Datenbank();
    // 4096 letters x lack the header SQLite looks for, so the file exists but cannot be read as a
    // database.
    Anlegen(arbeit.filePath("kaputt.sqlite"), QByteArray(4096, 'x'));
    ALKISDatenbankDatei = "kaputt.sqlite";
    FormXMLMiniLaden k(nullptr);
    EXPECT_FALSE(k.chkVisualisierung->isEnabled());
    // Ends the test here if there is no message, since the next lines read the last one.
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: "));
    EXPECT_TRUE(Dienst().LetzterText().endsWith(U(" augetreten! Bitte wenden Sie sichj an den Systemadministrator!   ")));
}

TEST_F(MiniLaden, HöheRastetEin)
{
    FormXMLMiniLaden f(nullptr);
    f.show();
    f.resize(600, 900);
    // Lets pending events run, so the height is read after the window has answered the resize.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.height(), FormXMLMiniLaden::HöheMitText());
    EXPECT_EQ(f.width(), 600);  // the width stays free
    EXPECT_TRUE(f.txtXMLMiniLaden->isEnabled());
    // The flag changes while the window is open, so the next resize has to read it anew and choose
    // the lower height.
    MiniLadenAusMap = false;
    f.resize(640, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.height(), FormXMLMiniLaden::HöheNurOptionen());
    EXPECT_FALSE(f.txtXMLMiniLaden->isEnabled());
    EXPECT_GE(f.height(), f.FrameOhneDaten->height());
}

TEST_F(MiniLaden, MarkenspalteUndAuswahlLöschen)
{
    DataGrid g;
    for (const char* s : {"Gemarkungsschlüssel", "Flur", "Flurstück", "Eigentümerposition", "Name"})
        g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
    const int mark = g.SpalteHinzufügen("checkdruck", QString(), 600, 0, false, SpaltenArt::Häkchen);
    // The rows go in out of key order, each ticked and selected, so that both the clearing and the
    // sorting have something to change.
    for (const char* z : {"2\t1\t5\t1\tB", "1\t1\t7\t1\tA", "1\t1\t3\t2\tC"}) {
        const int r = g.ZeileHinzufügen();
        const QStringList t = QString::fromUtf8(z).split('\t');
        for (int i = 0; i < t.size(); ++i)
            g.SetzeZelle(r, i + 1, t[i]);
        g.SetzeHäkchen(r, mark, true);
        g.SetzeAusgewählt(r, true);
    }
    QListWidget liste;
    liste.addItem("1");
    QLabel eigentümer("Meier");
    FormXMLMiniLaden f(nullptr);
    // The window works on objects it is handed. They are declared before it and so outlive it.
    f.grid = &g;
    f.listXMLFKZ = &liste;
    f.labelEigentTemp = &eigentümer;

    f.chkXMLFKZmarkieren->click();
    EXPECT_TRUE(g.SpalteSichtbar(mark));
    EXPECT_EQ(g.SpaltenPosition(mark), 1);
    f.chkXMLFKZmarkieren->click();
    EXPECT_FALSE(g.SpalteSichtbar(mark));
    EXPECT_TRUE(g.Häkchen(1, mark));  // the marks themselves stay

    // Without a working database the box is disabled, and Qt's click() does nothing on a disabled
    // button.
    f.chkVisualisierung->setEnabled(true);
    f.chkVisualisierung->click();
    EXPECT_EQ(eigentümer.text(), "");

    // One click empties the list, drops selection and ticks in all three rows and leaves the grid
    // sorted.
    f.cmdXMLFKZclear->click();
    EXPECT_EQ(liste.count(), 0);
    EXPECT_EQ(g.AnzahlAusgewählt(), 0);
    for (int r = 1; r <= 3; ++r)
        EXPECT_FALSE(g.Häkchen(r, mark));
    // By the key columns, C (1, 1, 3) comes before A (1, 1, 7), and B (2, 1, 5) is last.
    EXPECT_EQ(g.Zelle(1, "Name") + g.Zelle(2, "Name") + g.Zelle(3, "Name"), "CAB");  // key order
}

TEST_F(MiniLaden, EndeAufDerKarte)
{
    KarteEinrichten();
    FormMap karte;
    karte.Form_Load();
    karte.resize(800, 600);
    karte.show();
    EinmalOhneTaktVerarbeiten(karte.Timer1);
    // Calls the timer's handler directly instead of waiting for Timer1 to fire.
    karte.Timer1_Timer();
    // Button, move picture and label are put into the opposite of the state expected below, so
    // each check passes only if "Ende" changed it.
    karte.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
    karte.MovePictureSetzen(false);
    FormXMLMiniLaden* f = karte.MiniLaden();
    karte.labelEigentTemp->setText("Meier");
    karte.labelEigentTemp->show();
    f->show();
    QTest::mouseClick(f->XMLFKZschließen, Qt::LeftButton);
    EXPECT_FALSE(karte.Knopf("btnMapAlbAlkisBeschriftung")->isChecked());
    EXPECT_TRUE(karte.MovePictureSichtbar());
    EXPECT_FALSE(karte.labelEigentTemp->isVisible());
    EXPECT_EQ(karte.labelEigentTemp->text(), "");
    // Carries out deletions requested with deleteLater() now, without an event loop. The pointer f
    // must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A new one is made at the next use.
    EXPECT_NE(karte.MiniLaden(), nullptr);
}

// Every control of the list with its caption and tool tip, found by its name.
TEST_F(MiniLaden, BeschriftungenUndHinweise)
{
    // Declared before its child f, so f is destroyed first and leaves its parent; otherwise the
    // parent would delete an object on the stack.
    QWidget eigentümer;
    FormXMLMiniLaden f(&eigentümer);
    struct Fall { const char* name; const char* text; const char* tipp; };
    const Fall fälle[] = {
        {"chkVisualisierung", "Visualisierung Flurstücksumring per Mause-Move", "nur mit XML-Daten aus dem Orbisan möglich"},
        {"chkBeschriftenEigent", "Eigentümer anzeigen", ""},
        {"chkXMLFKZmarkieren", "Flurstück in 1.Spalte im Katavo markieren",
         "mit der Maus ausgewählte Flurstücke im Katavo markieren (Spalte checkdruck)"},
        {"chkXMLFKZspeichern", "FKZ speichern",
         "Mit der Maus ausgewählte Flurstücke als Liste speichern. Verzeichnis wie XML-Datei, \"...FKZ.lst\""},
        {"cmdXMLFKZclear", "Auswahl FKZ löschen", ""},
        {"XMLFKZschließen", "Ende", ""},
    };
    for (const Fall& c : fälle) {
        // Check boxes and push buttons share this base class, so one lookup serves both.
        auto* knopf = f.findChild<QAbstractButton*>(QString::fromUtf8(c.name));
        ASSERT_NE(knopf, nullptr) << c.name;
        EXPECT_EQ(knopf->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(knopf->toolTip(), QString::fromUtf8(c.tipp)) << c.name;
    }
    for (const char* name : {"txtXMLMiniLaden", "FrameOhneDaten", "sevFrame2"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;
}

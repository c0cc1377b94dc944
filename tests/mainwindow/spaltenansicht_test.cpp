/*
 * Checks how a named column view becomes visible, ordered columns of a DataGrid.
 * SpaltenansichtenLesen parses the view file; ComboColVis applies the view of a given name and
 * sorts the rows; ALBDatenAnsichtManuell_Click takes the choice from a dialog instead, for which
 * the tests pass a callback working on the AnsichtAuswahl. Umgebung supplies the file path and the
 * row counter, VollesGrid the unlocked grid many cases start from, and Sichtbar reads the outcome
 * back. Further cases cover column widths, editing and loading the view file, the shipped file and
 * column names with special characters.
 */
#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "mainwindow/spalten.h"
#include "mainwindow/spaltenansicht.h"
#include "mainwindow/spaltenauswahl.h"
#include "support/pfade.h"
#include "support/rohnamen.h"
#include "support/testordner.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One test's surroundings: a folder, the path of the view file in it and the counter that
// u.markierteZeile points to. That pointer leads into this very object, so a copy would still
// refer to the original's counter. The view file does not exist until Datei writes it, which lets
// a test run without one.
struct Umgebung
{
    Testordner dir;
    AnsichtUmgebung u;
    // Not zero at the start, so that a reset to 0 can be told from a counter left alone.
    int markiert = 9;
    Umgebung()
    {
        u.datei = dir.filePath("ALB_DatenbankSpalten.dat");
        u.markierteZeile = &markiert;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
    void Datei(const char* inhalt)
    {
        QFile f(u.datei);
        f.open(QIODevice::WriteOnly);
        // The view file holds one byte per character (ä is the byte E4), so the UTF-8 literal is
        // converted before it is written.
        f.write(NachAnsi(QString::fromUtf8(inhalt)));
    }
};

// Walks the display positions and maps each to its column number, so the result shows order as
// well as visibility: the view Flurstück;Flur must come back in just that order, whatever numbers
// the two columns have.
QStringList Sichtbar(const DataGrid& g)
{
    QStringList l;
    for (int p = 1; p <= g.SpaltenAnzahl(); ++p) {
        const int s = g.SpalteAnPosition(p);
        if (g.SpalteSichtbar(s))
            l << g.SpaltenSchlüssel(s);
    }
    return l;
}

// Gives the 66 XML columns without rows. GridSpaltenAnlegen leaves the lock on, so it is lifted
// here.
void VollesGrid(DataGrid& g)
{
    GridSpaltenAnlegen(g, DateiTypXML);
    g.SetzeSperre(false);
}

}  // namespace

TEST(Spaltenansicht, DateiLesen)
{
    // Four lines give three entries: the blank third line counts as a view without a name, while
    // C=w is dropped. In the first line the name loses its trailing tab and blank, and the key
    // list ends at the second equals sign, so z is not read.
    const auto a = SpaltenansichtenLesen("A\t =x; y=z\r\nB\r\n\r\nC=w");
    ASSERT_EQ(a.size(), 3u);  // the last line has no line break
    EXPECT_EQ(a[0].name, "A");
    EXPECT_EQ(a[0].schlüssel, (QStringList{"x", " y"}));  // keys keep their blanks
    EXPECT_EQ(a[1].name, "B");
    EXPECT_EQ(a[1].schlüssel, QStringList{""});
    EXPECT_EQ(a[2].name, "");
    EXPECT_TRUE(SpaltenansichtenLesen("C=w").empty());
    // The literal is split because the c of "che" is a hex digit and would otherwise be taken into
    // the escape.
    EXPECT_EQ(SpaltenansichtenLesen("Fl\xE4" "che=Fl\xE4" "che\r\n")[0].name, "Fläche");
}

TEST(Spaltenansicht, AnwendenNachDatei)
{
    struct Fall
    {
        const char* datei;
        QStringList sichtbar;
    };
    // What a fresh grid shows, for the cases in which no view is found and the columns must stay
    // as they were.
    const QStringList vorher = [] {
        DataGrid g;
        VollesGrid(g);
        return Sichtbar(g);
    }();
    // The cases fix these rules: a key with a leading blank matches no column, an unknown key is
    // skipped, the last of two views with the same name wins, a key named twice takes its later
    // place (Ort;Flur;Ort gives Flur, Ort), and a view without keys hides every column.
    const Fall fälle[] = {
        {"Kataster=Flur;Flurstück;Fläche\r\n", {"Flur", "Flurstück", "Fläche"}},
        {"Kataster=Flur; Flurstück\r\n", {"Flur"}},
        {"Kataster=Flurstück;Gibtsnicht;Flur\r\n", {"Flurstück", "Flur"}},
        {"Kataster=Flur\r\nAnders=Ort\r\nKataster=Name;Ort\r\n", {"Name", "Ort"}},
        {"Kataster=Ort;Flur;Ort\r\n", {"Flur", "Ort"}},
        {"Kataster\r\n", {}},
        {"Kataster=Flur", vorher},   // no line break: no view
        {"Andere=Flur\r\n", vorher},
    };
    for (const Fall& f : fälle) {
        Umgebung u;
        u.Datei(f.datei);
        DataGrid g;
        VollesGrid(g);
        ComboColVis(g, "Kataster", u.u);
        EXPECT_EQ(Sichtbar(g), f.sichtbar) << f.datei;
        EXPECT_FALSE(g.Gesperrt());
    }
}

TEST(Spaltenansicht, AllesOhneUndLageplan)
{
    Umgebung u;
    DataGrid g;
    VollesGrid(g);
    ComboColVis(g, "alles", u.u);
    const QStringList alle = Sichtbar(g);
    // No view file exists here, so "alles" needs none. It also shows columns that
    // GridSpaltenAnlegen hides, such as checkdruck.
    ASSERT_EQ(alle.size(), 66);
    for (int i = 1; i < alle.size(); ++i)
        EXPECT_LT(ListenVergleich(alle[i - 1], alle[i]), 0);
    EXPECT_LT(alle.indexOf("BZ-AZ-Fläche"), alle.indexOf("checkdruck"));
    EXPECT_LT(alle.indexOf("checkdruck"), alle.indexOf("EMZ"));
    EXPECT_LT(alle.indexOf("Schätzung"), alle.indexOf("sonstigesBOV"));
    EXPECT_LT(alle.indexOf("sonstigesBOV"), alle.indexOf("Straße"));
    EXPECT_EQ(u.markiert, 9);

    // An unknown view changes no column but the rows are still sorted.
    for (const char* z : {"B\t\t\t\t\t\t002\t\t\t\t\t\t\t00001/000", "A\t\t\t\t\t\t001", "B\t\t\t\t\t\t001"}) {
        const int r = g.ZeileHinzufügen();
        const QStringList f = QString::fromUtf8(z).split('\t');
        g.SetzeZelle(r, "Gemarkung", f[0]);
        // Field 0 is Gemarkung and field 6 is Flur; the other fields of the text are not put into
        // the grid.
        g.SetzeZelle(r, "Flur", f.value(6));
    }
    ComboColVis(g, "ohne", u.u);
    EXPECT_EQ(Sichtbar(g), alle);
    // The rows went in as B/002, A/001, B/001 and must now stand as A/001, B/001, B/002. Row 1
    // gives A and row 2 gives B and 001, which makes AB001.
    EXPECT_EQ(g.Zelle(1, "Gemarkung") + g.Zelle(2, "Gemarkung") + g.Zelle(2, "Flur"), "AB001");

    // The stamp view numbers ID_GG in the middle and resets the counter, given rows.
    g.SpalteHinzufügen("ID_GG", "ID_GG", 600);
    ComboColVis(g, "AL-amtl.Lageplan", u.u);
    EXPECT_EQ(g.Spalte("ID_GG")->wertArt, 1);
    EXPECT_EQ(g.Spalte("ID_GG")->ausrichtung, Ausrichtung::Mitte);
    EXPECT_EQ(u.markiert, 0);
    DataGrid leer;
    VollesGrid(leer);
    leer.SpalteHinzufügen("ID_GG", "ID_GG", 600);
    // The call before left 0 here; another value is needed to see that a grid without rows leaves
    // the counter alone.
    u.markiert = 4;
    ComboColVis(leer, "AL-amtl.Lageplan", u.u);
    EXPECT_EQ(leer.Spalte("ID_GG")->wertArt, 0);
    EXPECT_EQ(u.markiert, 4);

    // While the XML import runs the lock stays on; the widths are stored.
    u.u.xmlDatenLädt = true;
    ComboColVis(g, "alles", u.u);
    EXPECT_TRUE(g.Gesperrt());
    QSettings s("Katavo", "GridKatavo");
    // One stored width per column, hidden or not: the 66 columns and the added ID_GG make 67.
    EXPECT_EQ(s.value("ColWidths").toStringList().size(), g.SpaltenAnzahl());
}

// A monospaced font whose advance is exact in binary: 7.8125 pixels, 117.1875 twips a character,
// so that the expected widths can be counted by hand.
QFont Gleichbreit()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));   // fonts-dejavu-core
    f.setPixelSize(13);
    return f;
}

TEST(Spaltenansicht, Formatierung)
{
    const QFont schrift = Gleichbreit();
    // Qt silently substitutes another family when the named one is not installed, and the widths
    // expected below would then be wrong.
    ASSERT_EQ(QFontInfo(schrift).family(), QStringLiteral("DejaVu Sans Mono"));
    ASSERT_EQ(TextBreiteTwips(schrift, "0"), 117.1875f);
    DataGrid g;
    VollesGrid(g);
    const int r = g.ZeileHinzufügen();
    // 300 characters come to 35156 twips and the 200 below to 23437, so both columns run into
    // their upper limits of 2000 and 1200.
    g.SetzeZelle(r, "Klassifizierung", QString(300, 'W'));
    g.SetzeZelle(r, "Fläche", QString(200, 'W'));
    g.SetzeSpaltenBreite(g.SpaltenNummer("Nutzungsart"), 1800);
    ALBDatenColFormatierung(g, schrift);
    EXPECT_TRUE(g.Gesperrt());  // the caller lifts it
    EXPECT_EQ(g.SpaltenBreite(g.SpaltenNummer("Klassifizierung")), 2000);
    EXPECT_EQ(g.SpaltenBreite(g.SpaltenNummer("Fläche")), 1200);
    EXPECT_EQ(g.SpaltenBreite(g.SpaltenNummer("Nutzungsart")), 1800);
    EXPECT_EQ(g.Spalte("Flurstück")->hintergrund, QColor(216, 228, 248));
    const int gk = g.SpaltenNummer("Gemarkungsschlüssel");
    EXPECT_GE(g.SpaltenBreite(gk), 886);   // the caption "GK-ID": 5 x 117.1875 + 300

    ALBDatenSpalteMin_Click(g);
    EXPECT_FALSE(g.Gesperrt());
    for (int i = 1; i <= g.SpaltenAnzahl(); ++i)
        EXPECT_EQ(g.SpaltenBreite(i), 1000);

    DataGrid d;
    d.SpalteHinzufügen("a", "Dienststelle", 1200);
    d.SpalteHinzufügen("b", "Dienststelle", 300);
    d.SpalteHinzufügen("c", "anders", 700);
    d.SpalteHinzufügen("e", "Dienststelle", 50);
    // Columns are picked by caption, not by key, so all three named Dienststelle change and a
    // caption no column has is ignored. The larger of two values wins: one from the caption's
    // length, the other from the number of digits in the old width, so 1200 counts as four
    // characters.
    SpaltenbreiteNachTitel(d, {"Dienststelle", "gibtsnicht"}, schrift);
    // caption: 1.2 x 12 characters = 1687.5; width: 5 x its digits
    EXPECT_EQ(d.SpaltenBreite(1), 2344);   // 5 x 4 x 117.1875 = 2343.75
    EXPECT_EQ(d.SpaltenBreite(2), 1758);   // 5 x 3 x 117.1875 = 1757.8125
    EXPECT_EQ(d.SpaltenBreite(3), 700);
    EXPECT_EQ(d.SpaltenBreite(4), 1688);   // 5 x 2 characters = 1171.875: the caption's 1687.5 wins
}

TEST(Spaltenansicht, EditUndLaden)
{
    Umgebung u;
    QString geöffnet;
    // Without a view file there is nothing to copy or open: the answer is empty and the callback
    // is not called.
    EXPECT_EQ(ALBDatenSpalteEdit_Click(u.u.datei, [&](const QString& p) { geöffnet = p; }), "");
    EXPECT_TRUE(geöffnet.isEmpty());
    u.Datei("Kataster=Flur\r\nalles\r\n");
    const QString kopie = ALBDatenSpalteEdit_Click(u.u.datei, [&](const QString& p) { geöffnet = p; });
    EXPECT_EQ(geöffnet, u.u.datei);
    EXPECT_TRUE(QFileInfo(kopie).fileName().startsWith("ALB_DatenbankSpalten.dat_"));
    EXPECT_TRUE(kopie.endsWith(".dat"));
    EXPECT_TRUE(QFileInfo::exists(kopie));

    QComboBox box;
    box.setEditable(true);
    box.addItem("alt");
    box.setEditText("Kataster");
    // The items are replaced, so "alt" goes, but the text in the edit field must survive the
    // reload.
    SpaltenansichtenLaden(&box, u.u.datei);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "alles");
    EXPECT_EQ(box.currentText(), "Kataster");
    QFile::remove(u.u.datei);
    SpaltenansichtenLaden(&box, u.u.datei);  // missing file: the list stays
    EXPECT_EQ(box.count(), 2);
}

TEST(Spaltenansicht, AnsichtPerVorgabe)
{
    Umgebung u;
    u.Datei("Kataster=Flur;Name\r\n");
    QComboBox box;
    box.setEditable(true);
    box.setEditText("Kataster");
    DataGrid g;
    VollesGrid(g);

    // Cancelled: the current view is applied again; the key list is on the clipboard anyway.
    const QString text = ALBDatenAnsichtManuell_Click(g, &box, u.u, [](AnsichtAuswahl& a) {
        // This flag is set and then cancelled, so it must have no effect: Landkreis stays hidden,
        // and the columns shown come from the view Kataster in the file.
        a.AnsichtSpaltenSichtbar[1] = true;
        a.AnsichtAbgebrochen = true;
    });
    EXPECT_TRUE(text.startsWith("\nLandkreis\nKatasteramt\n"));
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    EXPECT_EQ(Sichtbar(g), (QStringList{"Flur", "Name"}));
    EXPECT_EQ(box.currentText(), "Kataster");

    // Closed without a button: the flags it opened with, in the dialog's order.
    ALBDatenAnsichtManuell_Click(g, &box, u.u, [](AnsichtAuswahl&) {});
    EXPECT_EQ(Sichtbar(g), (QStringList{"Flur", "Name"}));
    // A choice made by hand belongs to no named view, so the box changes to "ohne"; after the
    // cancelled call above it kept its name.
    EXPECT_EQ(box.currentText(), "ohne");

    // Through the dialog: "alles", then "weiter" shows every column alphabetically.
    ALBDatenAnsichtManuell_Click(g, &box, u.u, [](AnsichtAuswahl& a) {
        FormALBAnsicht f(a);
        EXPECT_EQ(f.windowTitle(), "ALB-Daten Ansicht");
        ASSERT_EQ(f.ListALBDatenAnsicht->count(), 66);
        int angehakt = 0;
        for (int i = 0; i < 66; ++i)
            angehakt += f.ListALBDatenAnsicht->item(i)->checkState() == Qt::Checked;
        // The list offers hidden columns too; only Flur and Name, the two now visible, start
        // ticked.
        EXPECT_EQ(angehakt, 2);
        f.chkAllesAuswählen_Click();
        f.ALBDatenAnsichtÜbernehmen_Click();
    });
    const QStringList alle = Sichtbar(g);
    ASSERT_EQ(alle.size(), 66);
    EXPECT_EQ(alle.first(), "Aktualitätsnummer");

    // "ohne", then "weiter": every column hidden.
    ALBDatenAnsichtManuell_Click(g, &box, u.u, [](AnsichtAuswahl& a) {
        FormALBAnsicht f(a);
        f.chkAllesAbwählen_Click();
        f.ALBDatenAnsichtÜbernehmen_Click();
        // Taking every column off is a valid choice and must not be mistaken for a cancelled
        // dialog.
        EXPECT_FALSE(a.AnsichtAbgebrochen);
    });
    EXPECT_TRUE(Sichtbar(g).isEmpty());
    EXPECT_FALSE(g.Gesperrt());

    // An empty grid: nothing to show or hide.
    DataGrid leer;
    ALBDatenAnsichtManuell_Click(leer, &box, u.u, [](AnsichtAuswahl& a) {
        FormALBAnsicht f(a);
        EXPECT_EQ(f.ListALBDatenAnsicht->count(), 0);
        f.cmdAbbruch_Click();
        EXPECT_TRUE(a.AnsichtAbgebrochen);
    });
}

TEST(Spaltenansicht, MitgelieferteDatei)
{
    QFile f(Quellordner("/config/ALB_DatenbankSpalten.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    // The parser drops a last line without a line break, so the file has to end with one or its
    // last view would be lost. The two counts below show that no CR or LF stands alone.
    EXPECT_TRUE(inhalt.endsWith("\r\n"));
    EXPECT_EQ(inhalt.count("\r\n"), inhalt.count('\n'));
    EXPECT_EQ(inhalt.count("\r\n"), inhalt.count('\r'));
    QStringList bekannt;
    for (const SpaltenDefinition& s : KatavoSpalten())
        bekannt << s.schlüssel;
    bekannt << "ID_GG" << "NA-Schlüssel";
    QStringList namen;
    for (const Spaltenansicht& a : SpaltenansichtenLesen(inhalt)) {
        namen << a.name;
        // This view shows all columns by its name alone, so its key list is not checked.
        if (a.name == "alles")
            continue;
        for (const QString& k : a.schlüssel)
            EXPECT_TRUE(bekannt.contains(k)) << a.name.toStdString() << ": " << k.toStdString();
    }
    for (const char* n : {"Kataster", "Kataster mit NA", "Kataster ALKIS", "AL-amtl.Lageplan", "alles"})
        EXPECT_TRUE(namen.contains(QString::fromUtf8(n))) << n;
}

// Columns of a delivery whose names no list would show as themselves (a terminal's controls,
// a line feed, a right-to-left override, the escape's "&", a backslash): the view dialog's
// list draws them through the escape, one line high as a plain name, and the column the user
// ticks there is the very column the grid then shows.
TEST(Spaltenansicht, DerDialogZeigtSpaltennamenEscaptUndZeigtDieGewählte)
{
    const auto& fälle = FeindlicheNamen();
    using Fall = FeindlicherName;
    Umgebung u;
    QComboBox box;
    for (const Fall& f : fälle) {
        DataGrid g;
        g.SpalteHinzufügen(QStringLiteral("Flur"), QStringLiteral("Flur"), 1000);
        for (const Fall& s : fälle)
            g.SpalteHinzufügen(s.roh, s.roh, 1000);
        g.SetzeSperre(false);
        // A failed ASSERT in the callback leaves only the callback. The call then goes on as if
        // the dialog had been closed without a button, and the check after it still runs.
        ALBDatenAnsichtManuell_Click(g, &box, u.u, [&](AnsichtAuswahl& a) {
            FormALBAnsicht d(a);
            QListWidget* liste = d.ListALBDatenAnsicht;
            const auto* delegat = dynamic_cast<const NamenDelegat*>(liste->itemDelegate());
            ASSERT_NE(delegat, nullptr);
            const QList<QListWidgetItem*> flur = liste->findItems(QStringLiteral("Flur"), Qt::MatchExactly);
            // The item keeps the raw name, which is what ties the tick to the column; the escaped
            // form exists only in what the delegate shows.
            const QList<QListWidgetItem*> treffer = liste->findItems(f.roh, Qt::MatchExactly);
            ASSERT_EQ(flur.size(), 1);
            ASSERT_EQ(treffer.size(), 1);
            const QModelIndex i = liste->indexFromItem(treffer[0]);
            EXPECT_EQ(delegat->Gezeigt(i), f.gezeigt);
            // A raw line feed in a name would otherwise make its row taller than that of the plain
            // name Flur.
            EXPECT_EQ(liste->sizeHintForIndex(i).height(), liste->sizeHintForIndex(liste->indexFromItem(flur[0])).height());
            d.show();
            liste->setFocus();
            // In a visible list, making the item current scrolls it into view, so that the click
            // below lands inside the viewport.
            liste->setCurrentItem(treffer[0]);
            // the user takes all columns off and ticks this one
            QTest::mouseClick(d.chkAllesAbwählen, Qt::LeftButton);
            QStyleOptionViewItem opt;
            opt.initFrom(liste->viewport());
            opt.rect = liste->visualItemRect(treffer[0]);
            // The style reports a place for the check box only when the option says that the item
            // has one.
            opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            const QRect kästchen = liste->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, liste);
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, kästchen.center());
            ASSERT_EQ(treffer[0]->checkState(), Qt::Checked);
            QTest::mouseClick(d.ALBDatenAnsichtÜbernehmen, Qt::LeftButton);
        });
        // The grid holds all the special names side by side, so this also shows that the tick
        // reached the right one and no similar column.
        EXPECT_EQ(Sichtbar(g), QStringList{f.roh}) << qPrintable(f.gezeigt);
    }
}

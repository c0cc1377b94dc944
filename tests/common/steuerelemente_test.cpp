// Window and control helpers on real widgets (offscreen).
#include "common/dialognamen.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Steuerelemente, ControlZiehenMovesByTheDistanceFromTheStartPoint)
{
    // Widgets made with a parent are deleted by it, so the buttons created with new need no delete
    // of their own.
    QWidget eltern;
    auto* a = new QPushButton(&eltern);
    auto* b = new QPushButton(&eltern);
    a->move(200, 100);
    ControlZiehen(a, 0, 0, 100, 50);   // no button: start point
    ControlZiehen(a, 1, 0, 130, 40);   // held: 30 right, 10 up
    // A held call adds the pointer's distance from the start point to the control's position: 200
    // + (130 - 100) = 230 and 100 + (40 - 50) = 90.
    EXPECT_EQ(a->pos(), QPoint(230, 90));
    // Raising a widget moves it to the end of its parent's child list. The button b was created
    // later, so without the raise it would still be last.
    EXPECT_EQ(eltern.children().last(), a);  // brought to the front
    // The start point is shared: the next drag of another control starts from it.
    ControlZiehen(b, 1, 0, 101, 50);
    // The held call on a left the start point at (100, 50), so b moves from (0, 0) by (1, 0). Had
    // the start point followed the pointer to (130, 40), b would land on (-29, 10).
    EXPECT_EQ(b->pos(), QPoint(1, 0));
}

TEST(Steuerelemente, DateiDialogAddsChosenFilesAndKeepsTheFolder)
{
    QListWidget liste;
    liste.addItem("alt");
    // The answer has to be queued before the dialog is opened. Several chosen files stand in one
    // text, parted by line feeds.
    Dienst().texte.push_back("/d/a\n/d/b\n/d/c");
    EXPECT_TRUE(DateiDialogÖffnen(&liste, "NAS (*.xml)|*.xml|Alle|*.*", true, ""));
    // The true argument clears the list first, so "alt" is gone.
    EXPECT_EQ(ListBoxAlsArray(&liste), (QStringList{"/d/a", "/d/b", "/d/c"}));
    EXPECT_EQ(DialogOrdner, "/d");

    Dienst().texte.push_back("/e/eine.xml");
    EXPECT_TRUE(DateiDialogÖffnen(&liste, "", false, ""));
    // Without the clear flag the new file joins the three already there, 3 + 1.
    EXPECT_EQ(liste.count(), 4);
    // A single choice leaves the whole file path in DialogOrdner, while several files leave only
    // their common folder, "/d" above.
    EXPECT_EQ(DialogOrdner, "/e/eine.xml");

    // Cancel: false, the list as the clear flag left it, DialogOrdner kept.
    Dienst().texte.push_back("");
    EXPECT_FALSE(DateiDialogÖffnen(&liste, "", true, ""));
    EXPECT_EQ(liste.count(), 0);
    EXPECT_EQ(DialogOrdner, "/e/eine.xml");

    // A name with the escape's "&", a terminal's controls and a right-to-left override: the
    // list keeps the path and draws it escaped.
    const QString roh = QString::fromUtf16(u"/f/a&bc\x1b]0;t\x07\x202eq.xml");
    Dienst().texte.push_back(roh);
    EXPECT_TRUE(DateiDialogÖffnen(&liste, "", true, ""));
    EXPECT_EQ(ListBoxAlsArray(&liste), QStringList{roh});
    // The raw path stays in the model and the escaping happens only in the delegate, so stored
    // data and drawn text are checked separately. The cast gives null for another kind of
    // delegate, and the assertion stops before it is used.
    const auto* delegat = dynamic_cast<const NamenDelegat*>(liste.itemDelegate());
    ASSERT_NE(delegat, nullptr);
    EXPECT_EQ(delegat->Gezeigt(liste.model()->index(0, 0)), QStringLiteral("/f/a&amp;bc&#x1B;]0;t&#x7;&#x202E;q.xml"));
    // A path longer than a name's bound is drawn as a path: cut in its middle, its file whole.
    const QString lang = QStringLiteral("/f/") + QString(1100, QLatin1Char('x')) + QStringLiteral("/Flurkarte.xml");
    Dienst().texte.push_back(lang);
    EXPECT_TRUE(DateiDialogÖffnen(&liste, "", true, ""));
    // This reuses the pointer fetched after an earlier dialog call, so the delegate installed then
    // must still be alive after later calls on the same list.
    const QString gezeigt = delegat->Gezeigt(liste.model()->index(0, 0));
    EXPECT_TRUE(gezeigt.startsWith(QStringLiteral("/f/xxx"))) << gezeigt.toStdString();
    // The number is the length of the full path: 3 for "/f/", 1100 for the x's and 14 for
    // "/Flurkarte.xml".
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("(1117 Zeichen, in der Mitte gekürzt)"))) << gezeigt.toStdString();
    EXPECT_TRUE(gezeigt.endsWith(QStringLiteral("xxx/Flurkarte.xml"))) << gezeigt.toStdString();
}

TEST(Steuerelemente, DialogFilterInQtForm)
{
    // The input alternates caption and pattern between bars. Qt wants the patterns in parentheses
    // parted by blanks and the filters parted by ";;". A caption that already shows its pattern
    // does not get it twice.
    EXPECT_EQ(DialogFilterQt("NAS-Dateien (*.xml)|*.xml|Tabellen|*.dat;*.txt"),
              "NAS-Dateien (*.xml);;Tabellen (*.dat *.txt)");
    // Without a bar there is no pair to convert, and the text passes through unchanged.
    EXPECT_EQ(DialogFilterQt("Bilder (*.png)"), "Bilder (*.png)");
}

TEST(Steuerelemente, FormGeladenIgnoresCaseAndCreatesNothing)
{
    // Counting the top-level windows before and after the query shows that asking for a window
    // does not bring one into being.
    const auto vorher = QApplication::topLevelWidgets().size();
    EXPECT_FALSE(FormGeladen("formmap"));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), vorher);
    {
        // The inner scope destroys the window, so the last query below also proves that a closed
        // form is no longer found under its name.
        QWidget karte;
        // The lookup goes by object name, so a plain QWidget is enough to stand for the form.
        karte.setObjectName("FormMap");
        EXPECT_TRUE(FormGeladen("formmap"));
        EXPECT_EQ(FormSuchen("FORMMAP"), &karte);
    }
    EXPECT_FALSE(FormGeladen("FormMap"));
}

TEST(Steuerelemente, ContainerEnablesDirectChildrenOnly)
{
    QWidget fenster;
    auto* rahmen = new QGroupBox(&fenster);
    auto* knopf = new QPushButton(rahmen);
    auto* innen = new QGroupBox(rahmen);
    auto* enkel = new QPushButton(innen);
    // A sibling of the frame: it shares the window but not the container, so it has to stay
    // enabled.
    auto* draußen = new QPushButton(&fenster);
    ContainerSteuerelementeEnabled(&fenster, rahmen, false);
    EXPECT_FALSE(knopf->isEnabled());
    EXPECT_FALSE(innen->isEnabled());
    EXPECT_FALSE(enkel->isEnabled());                                 // follows its parent
    EXPECT_TRUE(enkel->isEnabledTo(innen));                           // own flag untouched
    EXPECT_TRUE(rahmen->isEnabled());
    EXPECT_TRUE(draußen->isEnabled());
    // Only the flags of knopf and innen are set again. As the flag of enkel was never cleared, it
    // is usable as soon as innen is.
    ContainerSteuerelementeEnabled(&fenster, rahmen, true);
    EXPECT_TRUE(enkel->isEnabled());
    ContainerSteuerelementeEnabled(&fenster, nullptr, false);  // no container: nothing
}

TEST(Steuerelemente, GridSpaltenIndexByExactKey)
{
    QStandardItemModel m(0, 3);
    m.setHorizontalHeaderLabels({"Gemarkung", "Flur", "Flur"});
    // A key in the user role takes the place of the caption for this column. The other two have no
    // such key and are found by their header text.
    m.setHeaderData(0, Qt::Horizontal, "Gemarkungsschlüssel", Qt::UserRole);
    // Results count from 1, so model column 0 gives 1, and 0 is left to mean "not found".
    EXPECT_EQ(GridSpaltenIndex(&m, "Gemarkungsschlüssel"), 1);
    EXPECT_EQ(GridSpaltenIndex(&m, "Flur"), 2);   // the first of two
    EXPECT_EQ(GridSpaltenIndex(&m, "flur"), 0);   // letter case counts
    EXPECT_EQ(GridSpaltenIndex(&m, "Gemarkung"), 0);  // caption, not the key
    // The cast chooses the overload; a bare nullptr would fit both the model and the grid version.
    EXPECT_EQ(GridSpaltenIndex(static_cast<QAbstractItemModel*>(nullptr), "Flur"), 0);

    DataGrid grid;
    grid.SpalteHinzufügen("Gemarkung", "Gemarkung", 1000);
    grid.SpalteHinzufügen("Flur", "Flur", 1000);
    EXPECT_EQ(GridSpaltenIndex(&grid, "Flur"), 2);
    EXPECT_EQ(GridSpaltenIndex(&grid, "FLUR"), 0);
    EXPECT_EQ(GridSpaltenIndex(static_cast<DataGrid*>(nullptr), "Flur"), 0);
}

// The suites run on the offscreen platform, whose screen has 96 dpi: 15 twips per pixel.
void SechsundneunzigDpi()
{
    // An assertion in a helper leaves only the helper. Callers therefore wrap this one in
    // ASSERT_NO_FATAL_FAILURE, which ends the test itself when the resolution differs.
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0) << "the expectations are for 96 dpi";
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0) << "the expectations are for 96 dpi";
}

TEST(Steuerelemente, TwipsAndPixelsAtTheScreenResolution)
{
    ASSERT_NO_FATAL_FAILURE(SechsundneunzigDpi());
    // An inch has 1440 twips, and 1440 / 96 = 15.
    EXPECT_DOUBLE_EQ(TwipsJePixelX(), 15.0);
    EXPECT_DOUBLE_EQ(TwipsJePixelY(), 15.0);
    // Results are rounded to three decimals: 100 / 15 = 6.6667 becomes 6.667. On an exact tie the
    // even last digit wins, so 0.0075 / 15 = 0.0005 gives 0 while 0.0225 / 15 = 0.0015 gives
    // 0.002.
    struct { double twips, pixel; } zuPixel[] = {
        {1440, 96}, {15, 1}, {100, 6.667}, {-100, -6.667}, {10, 0.667}, {0, 0},
        {0.0075, 0.0},     // 0.0005 rounds to even
        {0.0225, 0.002},   // 0.0015 rounds to even
        {0.0105, 0.001},   // 0.0007 rounds the ordinary way
    };
    for (auto& f : zuPixel) {
        EXPECT_DOUBLE_EQ(TwipsZuPixelX(f.twips), f.pixel) << f.twips;
        EXPECT_DOUBLE_EQ(TwipsZuPixelY(f.twips), f.pixel) << f.twips;
    }
    // The same three decimals hold in this direction: 1.2345678 * 15 = 18.518517 becomes 18.519,
    // and 0.00003 * 15 = 0.00045 falls to 0.
    struct { double pixel, twips; } zuTwips[] = {
        {96, 1440}, {1, 15}, {2, 30}, {-2, -30}, {0.5, 7.5}, {1.2345678, 18.519}, {0.00003, 0.0},
    };
    for (auto& f : zuTwips) {
        EXPECT_DOUBLE_EQ(PixelZuTwipsX(f.pixel), f.twips) << f.pixel;
        EXPECT_DOUBLE_EQ(PixelZuTwipsY(f.pixel), f.twips) << f.pixel;
    }
}

TEST(Steuerelemente, MauszeigerFromFileOrStandardCode)
{
    Testordner ordner;
    // The folder is a global shared with other tests, so its old value is kept and put back at the
    // end.
    const QString alt = WebServiceOrdner;
    WebServiceOrdner = ordner.path() + "/";
    QImage bild(32, 32, QImage::Format_ARGB32);
    bild.fill(Qt::red);
    ASSERT_TRUE(bild.save(ordner.path() + "/cursor_lupe+.cur", "ICO"));

    // No such file exists, so the standard code given as second argument decides, and 2 is the
    // cross.
    MauszeigerSetzen("cursor_fehlt.cur", 2);
    EXPECT_EQ(BildschirmMauszeigerCode(), 2);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

    MauszeigerSetzen("cursor_lupe+.cur", 2);
    // With a cursor loaded from a file the code reads 99, whatever fallback code was passed along.
    EXPECT_EQ(BildschirmMauszeigerCode(), 99);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    BildschirmMauszeiger(11);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Had the calls above piled theirs up, taking one away
    // would uncover the one before and the pointer would not be null.
    BildschirmMauszeiger(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // nothing of ours is left
    WebServiceOrdner = alt;
}

TEST(Steuerelemente, WMSEbeneAuswählenSelectsInTheMapWindow)
{
    WMSEbeneAuswählen("Luftbild", 1);  // no map window: nothing happens
    QWidget karte;
    karte.setObjectName("FormMap");
    auto* e2 = new QComboBox(&karte);
    // The level number given to the helper is matched with the digit at the end of this object
    // name.
    e2->setObjectName("WMSEbene2");
    e2->addItems({"Topo", "Luftbild", "Luftbild"});
    int änderungen = 0;
    // Connected only after filling, because Qt selects the first entry put into an empty box and
    // that change would be counted too.
    QObject::connect(e2, &QComboBox::currentIndexChanged, [&] { ++änderungen; });
    WMSEbeneAuswählen("Luftbild", 2);
    // Two entries carry this text, and the first one is taken.
    EXPECT_EQ(e2->currentIndex(), 1);
    EXPECT_EQ(änderungen, 1);
    WMSEbeneAuswählen("luftbild", 2);  // exact only
    WMSEbeneAuswählen("Topo", 4);      // no such level
    EXPECT_EQ(e2->currentIndex(), 1);
}

TEST(Steuerelemente, ListeInSteuerelementLeavesTheLastPartOut)
{
    struct Fall
    {
        QString text;
        bool weglassen;
        QStringList erwartet;
    };
    // The text is split at the separator and the last part dropped. "a\r\nb\r\nc\r\n" has an empty
    // fourth part, so all three letters survive; without the closing separator the c is lost. The
    // flag drops one more part, and a text too short for that gives nothing.
    const QList<Fall> fälle = {
        {"a\r\nb\r\nc\r\n", false, {"a", "b", "c"}},
        {"a\r\nb\r\nc", false, {"a", "b"}},
        {"a\r\nb\r\nc\r\n", true, {"a", "b"}},
        {"", false, {}},
        {"a", true, {}},
    };
    for (const Fall& f : fälle) {
        QListWidget liste;
        liste.addItem("vorher");
        // The return value counts the entries added, not those in the list: "vorher" stays in
        // front and is not included.
        EXPECT_EQ(ListeInSteuerelement(f.text, "\r\n", &liste, f.weglassen), f.erwartet.size()) << f.text.toStdString();
        EXPECT_EQ(ListBoxAlsArray(&liste), QStringList{"vorher"} + f.erwartet) << f.text.toStdString();
    }
    QComboBox box;
    EXPECT_EQ(ListeInSteuerelement("x|y|", "|", &box), 2);
    EXPECT_EQ(box.count(), 2);
    // Qt would select the first entry added to an empty box, so the helper has to leave the index
    // at -1 itself.
    EXPECT_EQ(box.currentIndex(), -1);  // filling selects nothing
    EXPECT_TRUE(ListBoxAlsArray(static_cast<QListWidget*>(nullptr)).isEmpty());
}

TEST(Steuerelemente, ComboEnthältAndComboTextSetzen)
{
    QComboBox leer;
    // An empty box reports an empty current text, yet it has no entry, so even the empty text is
    // not contained.
    EXPECT_FALSE(ComboEnthält(&leer, ""));
    QComboBox box;
    box.addItems({"Erste", "Mitte", "Letzte"});
    EXPECT_TRUE(ComboEnthält(&box, "Erste"));
    EXPECT_TRUE(ComboEnthält(&box, "Letzte"));
    EXPECT_FALSE(ComboEnthält(&box, "letzte"));

    // A drop-down list: case ignored when setting; no entry: false, selection kept.
    EXPECT_TRUE(ComboTextSetzen(&box, "mitte"));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_FALSE(ComboTextSetzen(&box, "Keine"));
    EXPECT_EQ(box.currentIndex(), 1);

    QComboBox frei;
    frei.setEditable(true);
    frei.addItems({"1:500", "1:1000"});
    // In an editable box a text without an entry is still written into the field. False therefore
    // means "no such entry", not "nothing changed".
    EXPECT_FALSE(ComboTextSetzen(&frei, "1:750"));
    EXPECT_EQ(frei.currentText(), "1:750");
    EXPECT_EQ(frei.currentIndex(), -1);

    QListWidget liste;
    liste.addItems({"05123400100012", "05123400100013"});
    EXPECT_TRUE(ComboTextSetzen(&liste, "05123400100013"));
    EXPECT_EQ(liste.currentRow(), 1);
    // Both entries begin with "0", so only whole texts match. Unlike the drop-down list above, a
    // list widget loses its selection when nothing fits.
    EXPECT_FALSE(ComboTextSetzen(&liste, "0"));
    EXPECT_EQ(liste.currentRow(), -1);
}

TEST(Steuerelemente, ComboDropDownBreiteAddsRoomForTheScrollBar)
{
    // Eight and nine entries lie on both sides of the limit: up to eight the widest text gets 10
    // pixels extra, from nine on 25.
    for (int anzahl : {8, 9}) {
        QComboBox box;
        for (int i = 0; i < anzahl; ++i)
            box.addItem(i == 3 ? "ein ziemlich langer Eintrag" : "kurz");
        ComboDropDownBreite(&box);
        const int breitest = QFontMetrics(box.font()).horizontalAdvance("ein ziemlich langer Eintrag");
        EXPECT_EQ(box.view()->minimumWidth(), breitest + (anzahl > 8 ? 25 : 10)) << anzahl;
    }
    // A given width in each scale mode: one inch is 96 pixels.
    ASSERT_NO_FATAL_FAILURE(SechsundneunzigDpi());
    // Each mode is turned into pixels and rounded to a whole number: 12 characters * 120 twips =
    // 1440 twips = 96 pixels, and 100 / 15 = 6.667 becomes 7. A width of 0 is taken as given and
    // not replaced by a measured one.
    struct { double breite; int modus, pixel; } fälle[] = {
        {205, 3, 205},     // pixels
        {1440, 1, 96},     // twips
        {72, 2, 96},       // points
        {12, 4, 96},       // characters of 120 twips
        {1, 5, 96},        // inches
        {25.4, 6, 96},     // millimetres
        {2.54, 7, 96},     // centimetres
        {100, 1, 7},       // 6.667 pixels
        {0, 1, 0},
    };
    for (auto& f : fälle) {
        QComboBox box;
        ComboDropDownBreite(&box, f.breite, f.modus);
        EXPECT_EQ(box.view()->minimumWidth(), f.pixel) << f.breite << " " << f.modus;
    }
}

TEST(Steuerelemente, FarbeAusWertFromGreenThroughYellowToRed)
{
    // Red sits in the low byte and green in the next one; blue stays 0 in the whole scale.
    auto rgb = [](int r, int g) { return r + 256 * g; };
    struct Fall
    {
        double min, max, wert;
        int farbe;
    };
    // The middle of the range is yellow: red climbs to 255 in the first half, green falls from 255
    // in the second. At 25 of 100 red is 25 / 50 * 255 = 127.5, rounded to 128. The percentage p
    // is itself rounded first: 15 of 1000 gives 1.5, then 2, and 2 / 50 * 255 = 10.2 becomes 10. A
    // range of no width gives green.
    for (const Fall& f : {Fall{0, 10, 0, rgb(0, 255)}, Fall{0, 10, -5, rgb(255, 255)},
                          Fall{0, 10, 5, rgb(255, 255)}, Fall{0, 10, 10, rgb(255, 0)},
                          Fall{0, 10, 20, rgb(255, 0)}, Fall{3, 3, 7, rgb(0, 255)},
                          Fall{0, 100, 25, rgb(128, 255)},   // 127.5 to even
                          Fall{0, 1000, 5, rgb(0, 255)},     // p 0.5 to even: 0
                          Fall{0, 1000, 15, rgb(10, 255)},   // p 1.5 to even: 2
                          Fall{0, 100, 75, rgb(255, 128)}, Fall{10, 20, 0, rgb(0, 255)}})
        EXPECT_EQ(FarbeAusWert(f.min, f.max, f.wert), f.farbe) << f.min << " " << f.max << " " << f.wert;
}

// A combo box of words from outside (a table's, a column's, a service's name): the box and its
// list draw each through the escape, one line high, while the program reads the real text back.
// What the box draws is compared by its pixels with a plain box that holds the escaped text.
TEST(Steuerelemente, KombiZeigtWorteEscaptUndBehältIhrenText)
{
    const auto& fälle = FeindlicheNamen();
    using Fall = FeindlicherName;
    for (const Fall& f : fälle) {
        QComboBox box, eben, bearbeitbar;
        for (QComboBox* b : {&box, &eben, &bearbeitbar}) {
            // Equal size and equal filler entries matter, since the pictures of two boxes are
            // compared pixel by pixel below.
            b->setFixedSize(320, 30);
            b->addItems({QStringLiteral("x"), QStringLiteral("y")});
        }
        box.setItemText(0, f.roh);
        // The reference box gets the escaped form as its real text and is never passed to
        // KombiEscaptZeigen, so it shows what plain drawing makes of it.
        eben.setItemText(0, f.gezeigt);
        bearbeitbar.setEditable(true);
        bearbeitbar.setItemText(0, f.roh);
        KombiEscaptZeigen(&box);
        KombiEscaptZeigen(&bearbeitbar);
        box.setCurrentIndex(0);
        bearbeitbar.setCurrentIndex(0);
        EXPECT_EQ(box.currentText(), f.roh);
        EXPECT_EQ(KombiGezeigt(&box), f.gezeigt);
        EXPECT_EQ(box.grab().toImage(), eben.grab().toImage()) << qPrintable(f.gezeigt);
        for (QComboBox* b : {&box, &bearbeitbar}) {
            const auto* delegat = dynamic_cast<const NamenDelegat*>(b->view()->itemDelegate());
            ASSERT_NE(delegat, nullptr);
            EXPECT_EQ(delegat->Gezeigt(b->model()->index(0, 0)), f.gezeigt);
            // Row 1 holds the harmless "y". Equal height means that nothing in the name, such as a
            // line break, makes its row taller.
            EXPECT_EQ(b->view()->sizeHintForIndex(b->model()->index(0, 0)).height(),
                      b->view()->sizeHintForIndex(b->model()->index(1, 0)).height());
        }
        // the field of an editable box holds what the user edits and the program reads
        EXPECT_EQ(bearbeitbar.lineEdit()->text(), f.roh);
    }
}

}  // namespace

// Menu colours on a window of the program's own.
#include "common/menuefarben.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Checks SetMenuColor by colouring parts of a small window and reading back the Window colour of
// each widget's palette. The bar holds two menus, so position 1 is the menu with the submenu and
// position 2 the one beside it. googletest builds a new window for each fixture test, so no colour
// carries over, and the bar's colour is noted before the first call for later comparison. The last
// test needs no window and checks only how a number becomes a colour.
class Menüs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        popup = fenster.menuBar()->addMenu("PopUp");
        popup->addAction("Zelle Bearbeiten");
        popup->addAction("Zeile Löschen");
        unter = popup->addMenu("Mehr");
        unter->addAction("Neue Datenzeile hinzufügen");
        zweites = fenster.menuBar()->addMenu("Extras");
        standard = fenster.menuBar()->palette().color(QPalette::Window);
    }
    static QColor Farbe(QWidget* w) { return w->palette().color(QPalette::Window); }

    QMainWindow fenster;
    QMenu* popup = nullptr;
    QMenu* unter = nullptr;
    QMenu* zweites = nullptr;
    QColor standard;
    const QColor weiß{255, 255, 255};
};

TEST_F(Menüs, DropDownMenuWithAndWithoutSubmenus)
{
    // Were the bar green from the start, its comparison with the noted colour below could not show
    // that the call had spared it.
    ASSERT_NE(standard, QColor(0, 0x80, 0));
    EXPECT_TRUE(SetMenuColor(2, &fenster, 0x008000, 1, false));  // green, only the menu itself
    EXPECT_EQ(Farbe(popup), QColor(0, 0x80, 0));
    EXPECT_NE(Farbe(unter), QColor(0, 0x80, 0));
    EXPECT_NE(Farbe(zweites), QColor(0, 0x80, 0));
    EXPECT_EQ(Farbe(fenster.menuBar()), standard);

    EXPECT_TRUE(SetMenuColor(2, &fenster, 0xFFFFFF, 1, true));
    EXPECT_EQ(Farbe(popup), weiß);
    EXPECT_EQ(Farbe(unter), weiß);
}

TEST_F(Menüs, PositionZeroIsTheBarAndOnePastTheEndIsRefused)
{
    // With two menus in the bar, 3 is the first position past the end.
    EXPECT_FALSE(SetMenuColor(2, &fenster, 0xFFFFFF, 3, true));
    EXPECT_FALSE(SetMenuColor(2, &fenster, 0xFFFFFF, -1, true));
    EXPECT_EQ(Farbe(fenster.menuBar()), standard);
    EXPECT_NE(Farbe(popup), weiß);

    EXPECT_TRUE(SetMenuColor(2, &fenster, 0xFFFFFF, 0, true));
    EXPECT_EQ(Farbe(fenster.menuBar()), weiß);
    EXPECT_NE(Farbe(popup), weiß);  // the submenus flag does not count for the bar
}

TEST_F(Menüs, StartUpCallsAndWindowsWithoutBar)
{
    EXPECT_TRUE(SetMenuColor(2, &fenster, 0xFFFFFF, 1, false));
    EXPECT_TRUE(SetMenuColor(1, &fenster, 0xFFFFFF));
    EXPECT_TRUE(SetMenuColor(3, &fenster, 0xFFFFFF));  // the window manager's menu: nothing
    EXPECT_EQ(Farbe(fenster.menuBar()), weiß);
    EXPECT_EQ(Farbe(popup), weiß);
    EXPECT_NE(Farbe(zweites), weiß);

    QMainWindow ohne;
    EXPECT_TRUE(SetMenuColor(1, &ohne, 0xFFFFFF));
    // menuWidget() only looks, while menuBar() would create the missing bar and spoil the check.
    EXPECT_EQ(ohne.menuWidget(), nullptr);  // no bar was made for it
    EXPECT_FALSE(SetMenuColor(2, &ohne, 0xFFFFFF, 1));
    EXPECT_FALSE(SetMenuColor(1, nullptr, 0xFFFFFF));
}

TEST(Menüfarben, ColourValues)
{
    EXPECT_EQ(FarbeÜbersetzen(0xFFFFFF), QColor(255, 255, 255));
    EXPECT_EQ(FarbeÜbersetzen(0x0000FF), QColor(255, 0, 0));      // red is the low byte
    EXPECT_EQ(FarbeÜbersetzen(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(FarbeÜbersetzen(0x80000005), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(FarbeÜbersetzen(0x8000000F), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(FarbeÜbersetzen(0x800000FF), QColor(0, 0, 0));    // no such system colour
    // The low byte is 5 as in the value that gives Base above, but the top byte is 0x01 instead of
    // 0x80, so the result is black.
    EXPECT_EQ(FarbeÜbersetzen(0x01000005), QColor(0, 0, 0));
}

}  // namespace

// The key sender: the events a key text makes, and their delivery to the program's widgets.
#include "common/tasten.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using E = TastenEreignis;
constexpr auto Ohne = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;

// One key stroke is a press followed by a release, both with the same text and modifiers.
std::vector<E> Tipp(int taste, const QString& text, Qt::KeyboardModifiers m = Ohne)
{
    return {E{true, taste, m, text}, E{false, taste, m, text}};
}
std::vector<E> operator+(std::vector<E> a, const std::vector<E>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Tasten, KeyTextsBecomeEventSequences)
{
    struct Fall
    {
        QString text;
        std::vector<E> erwartet;
    };
    // A capital is wrapped in its own Shift press and release. The Shift press still carries no
    // modifier, its release does. The signs "+", "^" and "%" are struck alone and hold nothing
    // down, so "+a" types a small a.
    const std::vector<Fall> fälle = {
        {"{ENTER}", Tipp(Qt::Key_Return, "\r")},
        {"{enter}", Tipp(Qt::Key_Return, "\r")},
        {"{END}", Tipp(Qt::Key_End, "")},
        {"{BACKSPACE}x", Tipp(Qt::Key_Backspace, "\b") + Tipp(Qt::Key_X, "x")},
        {"{BS}{BKSP}", Tipp(Qt::Key_Backspace, "\b") + Tipp(Qt::Key_Backspace, "\b")},
        {"A", std::vector<E>{E{true, Qt::Key_Shift, Ohne, ""}} + Tipp(Qt::Key_A, "A", Shift) +
                  std::vector<E>{E{false, Qt::Key_Shift, Shift, ""}}},
        {"+a", Tipp(Qt::Key_Shift, "") + Tipp(Qt::Key_A, "a")},
        {"^%", Tipp(Qt::Key_Control, "") + Tipp(Qt::Key_Alt, "")},
        {"{F10}{F1}{f16}", Tipp(Qt::Key_F10, "") + Tipp(Qt::Key_F1, "") + Tipp(Qt::Key_F16, "")},
        {"{DEL}{DELETE}{PGDN}", Tipp(Qt::Key_Delete, "\x7f") + Tipp(Qt::Key_Delete, "\x7f") +
                                    Tipp(Qt::Key_PageDown, "")},
        // No repeat counts, no unknown names: the characters are typed one by one.
        {"{X}", Tipp(Qt::Key_BraceLeft, "{") + std::vector<E>{E{true, Qt::Key_Shift, Ohne, ""}} +
                    Tipp(Qt::Key_X, "X", Shift) + std::vector<E>{E{false, Qt::Key_Shift, Shift, ""}} +
                    Tipp(Qt::Key_BraceRight, "}")},
        {"1.5", Tipp(Qt::Key_1, "1") + Tipp(Qt::Key_Period, ".") + Tipp(Qt::Key_5, "5")},
        {"ä", Tipp(Qt::Key_Adiaeresis, "ä")},
        {"", {}},
    };
    for (const Fall& f : fälle) {
        EXPECT_EQ(TastenFolge(f.text), f.erwartet) << f.text.toStdString();
    }
    // A name without its closing brace is no name: the brace is typed, then the letters.
    const auto offen = TastenFolge("{ENTER");
    // The brace makes 2 events, and each capital 4: Shift down, letter down, letter up, Shift up.
    // That is 2 + 5 * 4 = 22.
    ASSERT_EQ(offen.size(), 2u + 5u * 4u);  // "{" and five capitals with Shift
    EXPECT_EQ(offen.front(), (E{true, Qt::Key_BraceLeft, Ohne, "{"}));
}

TEST(Tasten, EnterAndEndReachTheBoxHandler)
{
    QLineEdit box;
    box.setText("1:5000");
    box.setCursorPosition(0);
    QSignalSpy enter(&box, &QLineEdit::returnPressed);
    // The box is neither shown nor focused, so the keys must go straight to the target passed in.
    // The cursor moves from 0 behind the sixth character.
    TastenSenden(&box, "{END}");
    EXPECT_EQ(box.cursorPosition(), 6);
    // Backspace takes the last 0 and the typed 0 restores it, so the unchanged text still proves
    // that both arrived in order.
    TastenSenden(&box, "{BS}0{ENTER}");
    EXPECT_EQ(box.text(), "1:5000");
    EXPECT_EQ(enter.count(), 1);
    // From the start of the line, Delete removes the "1" and the two letters take its place.
    TastenSenden(&box, "{HOME}{DEL}Ab");
    EXPECT_EQ(box.text(), "Ab:5000");
    TastenSenden(nullptr, "{ENTER}");  // no target: nothing
}

TEST(Tasten, SendKeysAPIGoesToTheFocusWidget)
{
    QWidget fenster;
    auto* lay = new QVBoxLayout(&fenster);
    auto* a = new QLineEdit(&fenster);
    auto* b = new QLineEdit(&fenster);
    lay->addWidget(a);
    lay->addWidget(b);
    fenster.show();
    fenster.activateWindow();
    // This sender gets no target and relies on the focus widget, which exists only in an active
    // window. Hence the wait before setting the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
    b->setFocus();
    QApplication::processEvents();
    // Makes sure of the focus first, so that a later mismatch comes from the sender and not from
    // the setup.
    ASSERT_EQ(QApplication::focusWidget(), b);
    QSignalSpy enterA(a, &QLineEdit::returnPressed), enterB(b, &QLineEdit::returnPressed);
    SendKeysAPI("750{ENTER}");
    EXPECT_EQ(b->text(), "750");
    EXPECT_EQ(enterB.count(), 1);
    // The second box shows that the keys reach the focused widget alone.
    EXPECT_EQ(enterA.count(), 0);
    EXPECT_TRUE(a->text().isEmpty());
}

}  // namespace

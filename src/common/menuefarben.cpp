/*
 * Turns a packed colour number into a QColor and paints it as the background of a window's menu
 * bar or of one menu hanging from it. SetMenuColor resolves the colour first, then looks up the
 * bar, then picks the target by kind and position. The colour goes into the palette of the single
 * widget, so the application palette, from which system colours are read, stays unchanged.
 */
#include "common/menuefarben.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>

namespace {

QMenuBar* MenüLeiste(QWidget* fenster)
{
    // QMainWindow::menuBar() would make one; only an existing bar is coloured.
    if (auto* haupt = qobject_cast<QMainWindow*>(fenster))
        return qobject_cast<QMenuBar*>(haupt->menuWidget());
    // Other widgets are searched through all their descendants, so a nested bar counts too; null
    // when there is none.
    return fenster->findChild<QMenuBar*>();
}

void Färben(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    // The text roles are left alone; only the roles that can serve as a background change.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void MenüFärben(QMenu* m, const QColor& c, bool untermenüs)
{
    Färben(m, c);
    if (!untermenüs)
        return;
    // The comparison with m stops a menu that lists its own action from recursing without end.
    for (QAction* a : m->actions())
        if (a->menu() && a->menu() != m)
            MenüFärben(a->menu(), c, true);
}

}  // namespace

QColor FarbeÜbersetzen(std::uint32_t farbe)
{
    // The top byte decides how the rest is read. With 0x00 or 0x02 the low byte is red, so
    // 0x000000FF gives pure red and 0x00FF0000 pure blue.
    const std::uint32_t art = farbe >> 24;
    if (art == 0x00 || art == 0x02)
        return QColor(int(farbe & 0xFF), int((farbe >> 8) & 0xFF), int((farbe >> 16) & 0xFF));
    if (art != 0x80)
        return QColor(0, 0, 0);
    const QPalette p = QApplication::palette();
    // The low 24 bits are the index: 0x8000000F leaves 15, the button face.
    switch (farbe & 0xFFFFFF) {
    case 0: return p.color(QPalette::Mid);              // scroll bars
    case 1: return p.color(QPalette::Window);           // desktop
    case 2: return p.color(QPalette::Active, QPalette::Highlight);    // active title
    case 3: return p.color(QPalette::Inactive, QPalette::Highlight);  // inactive title
    case 4: return p.color(QPalette::Window);           // menu
    case 5: return p.color(QPalette::Base);             // window background
    case 6: return p.color(QPalette::Shadow);           // window frame
    case 7: return p.color(QPalette::WindowText);       // menu text
    case 8: return p.color(QPalette::Text);             // window text
    case 9: return p.color(QPalette::HighlightedText);  // title text
    case 10:
    case 11: return p.color(QPalette::Window);          // borders
    case 12: return p.color(QPalette::Dark);            // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);          // button face
    case 16: return p.color(QPalette::Dark);            // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return p.color(QPalette::Light);           // button highlight
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    default: return QColor(0, 0, 0);
    }
}

bool SetMenuColor(int art, QWidget* fenster, std::uint32_t farbe, int position, bool untermenüs)
{
    if (!fenster)
        return false;
    const QColor c = FarbeÜbersetzen(farbe);
    QMenuBar* leiste = MenüLeiste(fenster);
    if (art == 2 && position == 0)
        art = 1;
    if (art == 1) {
        if (leiste)
            Färben(leiste, c);
    } else if (art == 2) {
        const QList<QAction*> punkte = leiste ? leiste->actions() : QList<QAction*>();
        // Without a bar the list is empty, so every position fails here. With three entries, 1 to
        // 3 pass.
        if (position < 1 || position > punkte.size())
            return false;
        if (QMenu* m = punkte[position - 1]->menu())
            MenüFärben(m, c, untermenüs);
    }
    // Kind 3 (the window menu) and other kinds change nothing.
    if (leiste)
        leiste->update();
    return true;
}

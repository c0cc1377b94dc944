#pragma once
// The user's mouse in the grid tools' window tests: a click, and an entry of a toolbar's
// drop-down menu chosen in the open menu.
#include "mainwindow/werkzeuge.h"
#include "support/testhilfe.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

// A click with a small move, as a user makes it.
inline void Klicken(QWidget* w, QPoint p = {})
{
    if (p.isNull())
        p = w->rect().center();
    QTest::mouseMove(w, p + QPoint(1, 1));
    QTest::mousePress(w, Qt::LeftButton, {}, p + QPoint(1, 1));
    QTest::mouseMove(w, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// An entry of a toolbar drop-down menu, chosen in the open menu with the mouse.
inline void MenüWählen(Werkzeugleiste* leiste, const char* knopf, const char* eintrag)
{
    QMenu* m = leiste->Menü(U(knopf));
    QAction* a = leiste->Eintrag(U(knopf), U(eintrag));
    ASSERT_TRUE(m && a) << eintrag;
    m->popup(leiste->mapToGlobal(QPoint(0, leiste->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m)) << eintrag;
    Klicken(m, m->actionGeometry(a).center());
    ASSERT_FALSE(m->isVisible()) << eintrag;
}

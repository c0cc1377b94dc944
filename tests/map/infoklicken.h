#pragma once
// The information click as the user makes it: the toolbar's "WMS-Info", then a click with a
// small move in the middle of the map.
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "map/fenster/FormMap.h"

inline void InfoKlicken(FormMap& f)
{
    if (!f.Knopf("btnMapInfo")->isChecked())
        QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnMapInfo")), Qt::LeftButton);
    ASSERT_TRUE(f.Knopf("btnMapInfo")->isChecked());
    const QPoint mitte(f.PictureMap->width() / 2, f.PictureMap->height() / 2);
    QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, mitte);
    QTest::mouseMove(f.PictureMap, mitte + QPoint(1, 1));
    QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, mitte + QPoint(1, 1));
}

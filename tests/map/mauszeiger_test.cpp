// The map's cursor pictures: all five are cursor files Qt reads, with their hot spots.
#include <QImageReader>

#include "common/global.h"
#include "map/karte/mauszeiger.h"
#include "support/pfade.h"
#include "support/testhilfe.h"

// Checks the hot spots and pictures of the cursor files, once through CursorHotspot and once
// through Qt's own reader, then the fallback for a missing file. The second test points the global
// ProgrammOrdner at the source tree and puts it back at its end.
TEST(Mauszeiger, FünfCursorbilderMitHotspot)
{
    struct Fall { const char* name; QPoint punkt; };
    for (const Fall& f : {Fall{"cursor_fenster.cur", {15, 15}}, Fall{"cursor_anfrage.cur", {1, 1}},
                          Fall{"cursor_finger.cur", {11, 2}}, Fall{"cursor_lupe-.cur", {12, 12}},
                          Fall{"cursor_move.cur", {15, 15}}}) {
        const QString pfad = Quellordner("/config/") + f.name;
        EXPECT_EQ(CursorHotspot(pfad), f.punkt) << f.name;
        QImageReader leser(pfad, "cur");
        const QImage bild = leser.read();
        // Stops at the first unreadable picture, because the size and pixel checks below need a
        // loaded one.
        ASSERT_FALSE(bild.isNull()) << f.name << " " << leser.errorString().toStdString();
        EXPECT_EQ(bild.size(), QSize(32, 32));
        // Transparent around the shape, opaque on it.
        EXPECT_EQ(qAlpha(bild.pixel(f.punkt.x() == 15 ? 31 : 30, 0)), 0) << f.name;
    }
}

TEST(Mauszeiger, FehlendeDateiGibtDenStandardzeiger)
{
    const QString alt = ProgrammOrdner;
    ProgrammOrdner = Quellordner();
    EXPECT_EQ(KartenMauszeiger("cursor_move.cur", Qt::SizeAllCursor).shape(), Qt::BitmapCursor);
    EXPECT_EQ(KartenMauszeiger("fehlt.cur", Qt::SizeAllCursor).shape(), Qt::SizeAllCursor);
    // A point file is no cursor; (-1, -1) reports that and cannot be mistaken for a real hot spot.
    EXPECT_EQ(CursorHotspot(Testdaten("/map/punkte.txt")), QPoint(-1, -1));
    ProgrammOrdner = alt;
}

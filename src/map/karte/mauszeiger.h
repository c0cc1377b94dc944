#pragma once
// The map's own mouse pointers: cursor files in the program's config folder
// ("cursor_fenster.cur", "cursor_anfrage.cur", "cursor_finger.cur", "cursor_lupe-.cur",
// "cursor_move.cur"). A file that is missing or unreadable gives the standard pointer named.
#include <QCursor>
#include <QPoint>
#include <QString>

// The hot spot stored in a cursor file; (-1, -1) when the file is no cursor file.
QPoint CursorHotspot(const QString& pfad);

QCursor KartenMauszeiger(const QString& dateiname, Qt::CursorShape ersatz);

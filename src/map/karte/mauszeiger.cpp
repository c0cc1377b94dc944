/*
 * Builds a pointer from a cursor file by reading the hot spot out of the header bytes and the
 * picture through Qt's image reader, falling back to a standard shape when either fails.
 */
#include "map/karte/mauszeiger.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include "common/global.h"

QPoint CursorHotspot(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray kopf = f.read(22);
    // Directory: reserved 0, type 2 (cursor), count; the first entry's hot spot at bytes 10 and 12.
    if (kopf.size() < 22 || quint8(kopf[0]) != 0 || quint8(kopf[1]) != 0 || quint8(kopf[2]) != 2 || quint8(kopf[3]) != 0)
        return {-1, -1};
    // Low byte first: bytes 5 and 1 give 261. The quint8 casts keep bytes above 127 from turning
    // negative.
    auto wort = [&](int i) { return int(quint8(kopf[i])) | (int(quint8(kopf[i + 1])) << 8); };
    return {wort(10), wort(12)};
}

QCursor KartenMauszeiger(const QString& dateiname, Qt::CursorShape ersatz)
{
    const QString pfad = ProgrammOrdner + QStringLiteral("/config/") + dateiname;
    const QPoint punkt = CursorHotspot(pfad);
    if (punkt.x() < 0)
        return QCursor(ersatz);
    QImageReader leser(pfad, "cur");
    const QImage bild = leser.read();
    if (bild.isNull())
        return QCursor(ersatz);
    return QCursor(QPixmap::fromImage(bild), punkt.x(), punkt.y());
}

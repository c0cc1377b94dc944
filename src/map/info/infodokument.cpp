#include "map/info/infodokument.h"

#include <QImage>
#include <QUrl>

InfoDokument::InfoDokument(QObject* eltern, QStringList* p) : QTextDocument(eltern), protokoll(p) {}

QVariant InfoDokument::loadResource(int typ, const QUrl& name)
{
    // The base class would read a local file when the view answers nothing, and the
    // picture handler loads the named file itself when the document has no picture: a
    // picture gets an empty, transparent one instead, everything else nothing.
    if (protokoll)
        *protokoll << name.toString();
    if (typ == QTextDocument::ImageResource) {
        QImage leer(1, 1, QImage::Format_ARGB32);
        leer.fill(Qt::transparent);
        return leer;
    }
    return QVariant();
}

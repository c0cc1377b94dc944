#include "map/info/infodokument.h"

#include <QImage>
#include <QTextEdit>
#include <QUrl>

#include "map/info/seitenneubau.h"

InfoDokument::InfoDokument(QObject* eltern, QStringList* p) : QTextDocument(eltern), protokoll(p) {}

QVariant InfoDokument::loadResource(int typ, const QUrl& name)
{
    // The base class would read a local file when the view answers nothing, and the
    // picture handler loads the named file itself when the document has no picture: a
    // picture gets an empty, transparent one instead, everything else nothing.
    if (protokoll && protokoll->size() < InfoProtokollHöchst)
        *protokoll << name.toString().left(256);
    if (typ == QTextDocument::ImageResource) {
        QImage leer(1, 1, QImage::Format_ARGB32);
        leer.fill(Qt::transparent);
        return leer;
    }
    return QVariant();
}

void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html) { InfoSeiteZeigen(ansicht, QStringList{html}); }

void InfoSeiteZeigen(QTextEdit* ansicht, const QStringList& antworten)
{
    auto* d = dynamic_cast<InfoDokument*>(ansicht->document());
    if (!d) {
        d = new InfoDokument(ansicht);
        d->setDefaultFont(ansicht->document()->defaultFont());
        d->setDefaultTextOption(ansicht->document()->defaultTextOption());
        ansicht->setDocument(d);
    }
    QStringList teile;
    for (const QString& a : antworten)
        teile << a.left(InfoSeiteHöchstZeichen);
    d->setHtml(InfoSeitenNeuSchreiben(teile).html);
}

void InfoAnsichtEinrichten(QTextEdit* ansicht) { ansicht->setWordWrapMode(QTextOption::WordWrap); }

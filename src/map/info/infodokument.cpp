#include "map/info/infodokument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <utility>
#include <vector>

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

namespace {

// The layout of a document under judgement: it places nothing and measures nothing, so
// that nothing (a size asked for, a picture handler, a cursor) can lay the page out before
// it has been found within the limits.
class OhneLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 0; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }
    void documentChanged(int, int, int) override {}
};

// Whether the document's tables stay within the limits. The walk keeps its own stack: a
// nesting of thousands must not exhaust the program's.
bool TabellenImRahmen(QTextDocument& d)
{
    int anzahl = 0;
    // Each frame with the number of tables it lies in, itself included.
    std::vector<std::pair<QTextFrame*, int>> offen{{d.rootFrame(), 0}};
    while (!offen.empty()) {
        const auto [rahmen, tiefe] = offen.back();
        offen.pop_back();
        for (QTextFrame* kind : rahmen->childFrames()) {
            const bool tabelle = qobject_cast<QTextTable*>(kind) != nullptr;
            if (tabelle && (++anzahl > InfoSeiteHöchstTabellenAnzahl || tiefe + 1 > InfoSeiteHöchstTabellen))
                return false;
            offen.emplace_back(kind, tiefe + (tabelle ? 1 : 0));
        }
    }
    return true;
}

// Removes every picture of the document: what is never in it is never loaded or sized.
void BilderEntfernen(QTextDocument& d)
{
    std::vector<std::pair<int, int>> bilder;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                bilder.emplace_back(it.fragment().position(), it.fragment().length());
    if (bilder.empty())
        return;
    QTextCursor c(&d);
    c.beginEditBlock();
    for (auto it = bilder.rbegin(); it != bilder.rend(); ++it) {
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
}

// The text of a read document, one line per line of text: nested tables leave runs of
// empty lines and cells.
QString TextOhneLeerzeilen(const QTextDocument& d)
{
    QStringList zeilen;
    for (const QString& z : d.toPlainText().split(QLatin1Char('\n')))
        if (!z.trimmed().isEmpty())
            zeilen << z;
    return zeilen.join(QLatin1Char('\n')).left(InfoSeiteTextHöchstZeichen);
}

}  // namespace

InfoSeite InfoSeiteVorbereiten(const QString& eingabe, QStringList* protokoll)
{
    InfoSeite s;
    const QString html = eingabe.left(InfoSeiteHöchstZeichen);
    if (html.size() > InfoSeiteHtmlHöchstZeichen || html.count(QLatin1Char('<')) > InfoSeiteHöchstMarken) {
        s.text = html.left(InfoSeiteTextHöchstZeichen);
        return s;
    }
    auto d = std::make_unique<InfoDokument>(nullptr, protokoll);
    d->setDocumentLayout(new OhneLayout(d.get()));
    d->setHtml(html);
    BilderEntfernen(*d);
    s.text = TextOhneLeerzeilen(*d);
    if (TabellenImRahmen(*d)) {
        // Within the limits: the view lays it out with the standard layout.
        d->setDocumentLayout(nullptr);
        s.dokument = std::move(d);
    }
    return s;
}

void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html)
{
    auto* bisher = dynamic_cast<InfoDokument*>(ansicht->document());
    InfoSeite s = InfoSeiteVorbereiten(html, bisher ? bisher->Protokoll() : nullptr);
    if (!s.dokument) {
        ansicht->setPlainText(s.text);
        return;
    }
    // The view shows the very document that was judged, with the view's settings.
    InfoDokument* neu = s.dokument.release();
    neu->setParent(ansicht);
    if (bisher) {
        neu->setDefaultFont(bisher->defaultFont());
        neu->setDefaultTextOption(bisher->defaultTextOption());
    }
    ansicht->setDocument(neu);
    if (bisher && bisher->parent() == ansicht)
        delete bisher;
}

void InfoAnsichtEinrichten(QTextEdit* ansicht) { ansicht->setWordWrapMode(QTextOption::WordWrap); }

#pragma once
// The document behind every page of a service answer the map shows (the information
// window and the map's own page, HTML and text view alike). It answers every resource a
// page names with nothing (a picture with an empty, transparent one): no picture, style
// sheet or frame is read, neither from the disk (a local path, a device such as /dev/zero)
// nor from the network.
#include <QStringList>
#include <QTextDocument>

class InfoDokument : public QTextDocument
{
public:
    // `protokoll` (optional) collects the addresses the page asked for.
    explicit InfoDokument(QObject* eltern = nullptr, QStringList* protokoll = nullptr);

protected:
    QVariant loadResource(int typ, const QUrl& name) override;

private:
    QStringList* protokoll;
};

class QTextEdit;

// The limits of a service's answer page. A page is an outside text: it is kept only up to
// InfoSeiteHöchstZeichen, its pictures are dropped (they would be empty ones anyway, but
// their declared sizes and numbers still cost layout and memory), and a page larger than
// InfoSeiteHtmlHöchstZeichen, with tables nested deeper than InfoSeiteHöchstTabellen (or
// other blocks deeper than InfoSeiteHöchstBlöcke) or with more than
// InfoSeiteHöchstTabellenAnzahl tables is shown as its plain text: the layout of such pages
// takes seconds to minutes.
constexpr qsizetype InfoSeiteHöchstZeichen = qsizetype(4) << 20;
constexpr qsizetype InfoSeiteHtmlHöchstZeichen = qsizetype(512) << 10;
constexpr int InfoSeiteHöchstTabellen = 8;
constexpr int InfoSeiteHöchstBlöcke = 32;
constexpr int InfoSeiteHöchstTabellenAnzahl = 200;
// The most of a page's plain text that is shown.
constexpr qsizetype InfoSeiteTextHöchstZeichen = qsizetype(1) << 20;
// The names of refused resources a document keeps (each cut to 256 characters).
constexpr int InfoProtokollHöchst = 100;

struct InfoSeite
{
    QString html;          // the page without pictures, cut to InfoSeiteHöchstZeichen
    bool alsText = false;  // too large or too deep: shown as InfoSeiteText
};
InfoSeite InfoSeiteVorbereiten(const QString& html);
// The text of a page without laying it out: tags dropped, a line end after rows, lines,
// paragraphs and blocks, a blank between cells, the common entities decoded; scripts and
// style sheets dropped with their content; lines trimmed, empty ones dropped.
QString InfoSeiteText(const QString& html);
// Shows a page in a view whose document is an InfoDokument: prepared as above, as HTML or
// as plain text (up to InfoSeiteTextHöchstZeichen).
void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html);
// The wrapping of every page view: a word longer than the line runs on. Breaking it
// anywhere, the view's default, costs time that grows with the square of the word's length
// (a page of one 4 MB word would take many minutes).
void InfoAnsichtEinrichten(QTextEdit* ansicht);

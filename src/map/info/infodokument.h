#pragma once
// The document behind every page of a service answer the map shows (the information
// window and the map's own page, HTML and text view alike). It answers every resource a
// page names with nothing (a picture with an empty, transparent one): no picture, style
// sheet or frame is read, neither from the disk (a local path, a device such as /dev/zero)
// nor from the network.
#include <QStringList>
#include <QTextDocument>

#include <memory>

class InfoDokument : public QTextDocument
{
public:
    // `protokoll` (optional) collects the addresses the page asked for.
    explicit InfoDokument(QObject* eltern = nullptr, QStringList* protokoll = nullptr);
    QStringList* Protokoll() const { return protokoll; }

protected:
    QVariant loadResource(int typ, const QUrl& name) override;

private:
    QStringList* protokoll;
};

class QTextEdit;

// The limits of a service's answer page. A page is an outside text: it is kept only up to
// InfoSeiteHöchstZeichen and judged by the document Qt's HTML reader makes of it, never by
// a reading of our own. Qt's reader takes time that grows with the square of the nesting
// depth (thousands of unclosed tags take seconds to minutes, whatever their names), and
// only a page of at most InfoSeiteHtmlHöchstZeichen characters with at most
// InfoSeiteHöchstMarken "<" (no tag without one, so no deeper nesting) goes into it; a
// larger page is shown as the text it is. Of the read document, its pictures are dropped
// (their declared sizes cost layout and memory), and a document with tables nested deeper
// than InfoSeiteHöchstTabellen or with more than InfoSeiteHöchstTabellenAnzahl tables is
// shown as its plain text: the layout of such tables takes seconds to hours, or ends the
// program when the nesting exhausts its stack.
constexpr qsizetype InfoSeiteHöchstZeichen = qsizetype(4) << 20;
constexpr qsizetype InfoSeiteHtmlHöchstZeichen = qsizetype(512) << 10;
constexpr qsizetype InfoSeiteHöchstMarken = 4000;
constexpr int InfoSeiteHöchstTabellen = 8;
constexpr int InfoSeiteHöchstTabellenAnzahl = 200;
// The most of a page's plain text that is shown.
constexpr qsizetype InfoSeiteTextHöchstZeichen = qsizetype(1) << 20;
// The names of refused resources a document keeps (each cut to 256 characters).
constexpr int InfoProtokollHöchst = 100;

struct InfoSeite
{
    // The page as Qt read it, without pictures, never laid out; null when the page is
    // shown as text.
    std::unique_ptr<InfoDokument> dokument;
    // The page's text: the plain text of the read document without empty lines, or the
    // answer itself when it was too large to be read (up to InfoSeiteTextHöchstZeichen).
    QString text;
};
// `protokoll` goes to the document (the resources the reading asked for).
InfoSeite InfoSeiteVorbereiten(const QString& html, QStringList* protokoll = nullptr);
// Shows a page in a view whose document is an InfoDokument: the prepared document becomes
// the view's (with the view's font and text options), or the view shows the page's text.
void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html);
// The wrapping of every page view: a word longer than the line runs on. Breaking it
// anywhere, the view's default, costs time that grows with the square of the word's length
// (a page of one 4 MB word would take many minutes).
void InfoAnsichtEinrichten(QTextEdit* ansicht);

#pragma once
// The feature-information window ("Informationen"): the answers of the info tool in a text
// browser that shows the page the program writes anew from them (tables, headings, bold
// text; no pictures, styles, scripts, links or tool tips), with zoom, a plain-text view,
// saving as HTML or text and printing that page. The HTML is kept (and saved) as the
// service sent it; only the page written anew reaches Qt.
#include <QTextBrowser>
#include <QWidget>
#include <functional>

#include "map/web/featureinfo.h"

class QAction;
class QPrinter;
class QToolBar;

// The page view: its document (InfoDokument) gets only the page written anew.
class InfoBrowser : public QTextBrowser
{
public:
    explicit InfoBrowser(QWidget* eltern = nullptr);
    // What the pages asked for; nothing of it was read.
    QStringList abgelehnt;
};

// The parts as the window reads them: taken apart (InfoTeileZerlegen), each answer cut to
// what the page reads of it, and the mis-decoded umlaut pairs of those answers repaired
// (UTF8UmlauteListe). Parts taken apart already are taken as read so.
void InfoSeiteVorbereiten(QList<FeatureInfoAntwort>& teile);

// What the window makes of the parts of a page before it shows them (read by
// InfoSeiteVorbereiten where they are not yet), each answer judged by what the page reads of
// it. Several services: an answer that holds "not queryable" (and no "id=error"), or only
// blanks, is shown as "GetFeatureInfo ohne Ergebnis..." in its place, under its own heading
// (`ohneErgebnis`), and the other answers stay as they came. One part alone takes the rule as
// a whole page, its headings included, and becomes that line alone.
struct InfoSeiteGeprüft
{
    QList<FeatureInfoAntwort> teile;   // as they are to be shown
    bool ersetzt = false;              // a part became the line
    // Worth the copies of the map's "save information requests" box, which keep the page as
    // it came: a service without an answer (its line is on the page), or an answer that is
    // not blank and no error page ("id=error"), one that is not queryable too. A page of
    // nothing but blank answers and error pages writes none.
    bool kopien = false;
};
InfoSeiteGeprüft InfoSeitePrüfen(QList<FeatureInfoAntwort> teile);

// The window's caption for a page of these parts: "Informationen", for one service " - " and
// its name, for several their number and names ("Informationen - 2 Dienste: BB-TOP,
// BB-ALKIS"), the names cut short with ", ..." past InfoTitelHöchstNamen characters.
QString InfoFensterTitel(const QList<FeatureInfoAntwort>& teile);
constexpr qsizetype InfoTitelHöchstNamen = 120;

class FormWebBrowser : public QWidget
{
public:
    explicit FormWebBrowser(QWidget* eltern = nullptr);

    // The page the info tool writes (its body HTML) and the zoom it sets: one answer, or
    // the answers of several services, each shown on its own, with what the request run
    // knows of each (texts alone count as answered).
    void SeiteSetzen(const QString& html, double zoom);
    void SeiteSetzen(const QStringList& antworten, double zoom);
    void SeiteSetzen(const QList<FeatureInfoAntwort>& antworten, double zoom);
    // The tidying of a page (InfoSeitePrüfen, umlauts), its showing, and the copies the
    // map's "save information requests" box asks for: ".innerHTML" the page as it came,
    // ".innerText" its text (the page as it came too, also where the window shows an
    // answer's line in its place). The page kept and saved by "speichern unter" is the one
    // shown.
    void DokumentFertig();
    // Keeps the window, its frame included, on the free area of its screen (smaller where
    // the area is smaller); a window shown for the first time without a place of its own
    // stands over the middle of the window it belongs to.
    void AufDemBildschirmHalten();
    // Toolbar by key: "WebZoomMinus", "WebZoomPlus", "WebZoomN", "WebText",
    // "WebSpeichernUnter", "WebDrucken".
    void Coolbar1_ButtonClick(const QString& schlüssel);
    // Saves the page (filter 1 HTML, 2 text) atomically; false when nothing was written.
    bool Speichern(const QString& datei, int filter);

    double Zoom() const { return zoom; }
    // The text the toolbar button "WebText" shows ("Textansicht" or "HTML-Text").
    QString WebTextKnopf() const;
    QString FeatureInfoText;         // the HTML of the page (the answers joined)
    QList<FeatureInfoAntwort> Antworten;   // the answers of that page
    InfoBrowser* WebBrowser;
    QToolBar* Coolbar1;
    // Where the map's "save information requests" box asks for the copies (empty: none).
    std::function<QString()> SpeicherOrdner;
    // Prints on this printer instead of asking with the print dialog (tests).
    std::function<QPrinter*()> Drucker;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Anwenden();
    void TextAnsichtSetzen(bool text);
    double zoom = 1;
    QAction* webText = nullptr;
    bool textAnsicht = false;
};

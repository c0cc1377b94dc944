#pragma once
// The feature-information window ("Informationen"): the answers of the info tool as HTML
// in a text browser that loads nothing from outside (no pictures, styles or scripts of a
// service reach the network), with zoom, a plain-text view, saving as HTML or text and
// printing. The HTML is kept as the service sent it.
#include <QTextBrowser>
#include <QWidget>
#include <functional>

class QAction;
class QPrinter;

class InfoBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int typ, const QUrl& name) override;
};

class FormWebBrowser : public QWidget
{
public:
    explicit FormWebBrowser(QWidget* eltern = nullptr);

    // The page the info tool writes (its body HTML) and the zoom it sets.
    void SeiteSetzen(const QString& html, double zoom);
    // The tidying after a page is complete ("not queryable" and empty pages, umlauts).
    void DokumentFertig();
    // Toolbar by key: "WebZoomMinus", "WebZoomPlus", "WebZoomN", "WebText",
    // "WebSpeichernUnter", "WebDrucken".
    void Coolbar1_ButtonClick(const QString& schlüssel);
    // Saves the page (filter 1 HTML, 2 text) atomically; false when nothing was written.
    bool Speichern(const QString& datei, int filter);

    double Zoom() const { return zoom; }
    QString WebTextKnopf() const { return webText; }
    QString FeatureInfoText;         // the raw HTML of the page
    InfoBrowser* WebBrowser;
    // Where the map's "save information requests" box asks for the copies (empty: none).
    std::function<QString()> SpeicherOrdner;
    // Prints on this printer instead of asking with the print dialog (tests).
    std::function<QPrinter*()> Drucker;

private:
    void Anwenden();
    double zoom = 1;
    QString webText = QStringLiteral("Textansicht");
    bool textAnsicht = false;
};

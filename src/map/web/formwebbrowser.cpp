#include "map/web/formwebbrowser.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zeichen.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"

InfoBrowser::InfoBrowser(QWidget* eltern) : QTextBrowser(eltern)
{
    setDocument(new InfoDokument(this, &abgelehnt));
    InfoAnsichtEinrichten(this);
}

FormWebBrowser::FormWebBrowser(QWidget* eltern) : QWidget(eltern, Qt::Window)
{
    setObjectName(QStringLiteral("FormWebBrowser"));
    setWindowTitle(QStringLiteral("Informationen"));
    auto* l = new QVBoxLayout(this);
    auto* leiste = Coolbar1 = new QToolBar;
    leiste->setObjectName(QStringLiteral("Coolbar1"));
    const std::pair<const char*, const char*> knöpfe[] = {
        {"WebDrucken", "drucken"}, {"WebSpeichernUnter", "speichern unter"}, {"WebText", "Textansicht"},
        {"WebZoomMinus", "-"},     {"WebZoomPlus", "+"},                     {"WebZoomN", "100%"}};
    for (const auto& [k, t] : knöpfe) {
        QAction* a = leiste->addAction(QString::fromUtf8(t));
        a->setObjectName(QString::fromLatin1(k));
        if (QLatin1String(k) == QLatin1String("WebZoomN"))
            a->setToolTip(QStringLiteral("Standard Zoom"));
        if (QLatin1String(k) == QLatin1String("WebText"))
            webText = a;
        const QString schlüssel = QString::fromLatin1(k);
        connect(a, &QAction::triggered, this, [this, schlüssel] { Coolbar1_ButtonClick(schlüssel); });
    }
    l->addWidget(leiste);
    WebBrowser = new InfoBrowser;
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    l->addWidget(WebBrowser, 1);
    resize(700, 500);
}

QString FormWebBrowser::WebTextKnopf() const { return webText->text(); }

void FormWebBrowser::TextAnsichtSetzen(bool text)
{
    textAnsicht = text;
    // The button names the view it switches to.
    webText->setText(text ? QStringLiteral("HTML-Text") : QStringLiteral("Textansicht"));
}

void FormWebBrowser::Anwenden()
{
    QFont f = WebBrowser->document()->defaultFont();
    f.setPointSizeF(qMax(2.0, 9.0 * zoom));
    WebBrowser->document()->setDefaultFont(f);
}

void FormWebBrowser::SeiteSetzen(const QString& html, double z) { SeiteSetzen(QStringList{html}, z); }

void FormWebBrowser::SeiteSetzen(const QStringList& antworten, double z)
{
    QList<FeatureInfoAntwort> teile;
    for (const QString& a : antworten)
        teile.append(FeatureInfoAntwort{a, true});
    SeiteSetzen(teile, z);
}

void FormWebBrowser::SeiteSetzen(const QList<FeatureInfoAntwort>& antworten, double z)
{
    FeatureInfoText = InfoSeiteVerbunden(antworten);
    Antworten = antworten;
    TextAnsichtSetzen(false);
    zoom = z;
    Anwenden();
    DokumentFertig();
}

namespace {

bool OhneErgebnis(const QString& html)
{
    return TrimZeichen(html).isEmpty() ||
           (!html.contains(QStringLiteral("id=error")) && html.contains(QStringLiteral("not queryable")));
}

QList<FeatureInfoAntwort> UmlauteRepariert(QList<FeatureInfoAntwort> teile)
{
    for (FeatureInfoAntwort& a : teile)
        a.text = UTF8UmlauteListe(a.text);
    return teile;
}

}  // namespace

InfoSeiteGeprüft InfoSeitePrüfen(const QList<FeatureInfoAntwort>& teile)
{
    InfoSeiteGeprüft g;
    g.teile = teile;
    if (teile.size() <= 1) {
        const QString html = teile.isEmpty() ? QString() : teile.front().text.left(InfoSeiteHöchstZeichen);
        if (OhneErgebnis(html)) {
            g.teile = {FeatureInfoAntwort{OhneErgebnisZeile, true}};
            g.ersetzt = true;
        } else {
            g.kopien = !html.contains(QStringLiteral("id=error"));
        }
        return g;
    }
    for (FeatureInfoAntwort& t : g.teile) {
        // The answer as the page shows it: behind the page's heading and the program's lines.
        QString rest = t.text.left(InfoSeiteHöchstZeichen);
        InfoKopfAbtrennen(&rest);
        const QString antwort = FeatureInfoZerlegen(rest, t.beantwortet).antwort;
        if (t.beantwortet && OhneErgebnis(antwort)) {
            // The answer ends the part: the line takes its place, the lines in front stay.
            t.text = t.text.left(InfoSeiteHöchstZeichen).chopped(antwort.size()) + OhneErgebnisZeile;
            g.ersetzt = true;
        } else if (!TrimZeichen(rest).isEmpty() && !antwort.contains(QStringLiteral("id=error"))) {
            g.kopien = true;
        }
    }
    return g;
}

void FormWebBrowser::DokumentFertig()
{
    const QString html = FeatureInfoText;
    const QList<FeatureInfoAntwort> gekommen = Antworten;
    const InfoSeiteGeprüft geprüft = InfoSeitePrüfen(Antworten);
    // The umlauts are repaired before the page is written: it is written and laid out once.
    Antworten = UmlauteRepariert(geprüft.teile);
    if (geprüft.ersetzt)
        FeatureInfoText = InfoSeiteVerbunden(geprüft.teile);
    FeatureInfoText = UTF8UmlauteListe(FeatureInfoText);
    InfoSeiteZeigen(WebBrowser, Antworten);
    if (!geprüft.kopien || !SpeicherOrdner)
        return;
    const QString ordner = SpeicherOrdner();
    if (ordner.isEmpty())
        return;
    // The copies keep what the services sent: where the window shows a line in place of an
    // answer, the text is that of the page as it came.
    QString text = WebBrowser->toPlainText();
    if (geprüft.ersetzt) {
        InfoDokument seite;
        seite.setHtml(InfoSeiteMitKöpfen(UmlauteRepariert(gekommen)).html);
        text = seite.toPlainText();
    }
    DateiSchreiben(ordner + ZeitStempel() + QStringLiteral(".innerHTML"), html);
    DateiSchreiben(ordner + ZeitStempel() + QStringLiteral(".innerText"), text);
}

void FormWebBrowser::Coolbar1_ButtonClick(const QString& k)
{
    if (k == QLatin1String("WebZoomMinus")) {
        zoom -= 0.05;
    } else if (k == QLatin1String("WebZoomPlus")) {
        zoom += 0.05;
    } else if (k == QLatin1String("WebZoomN")) {
        zoom = 1;
    } else if (k == QLatin1String("WebText")) {
        if (!textAnsicht) {
            // The text of the page as shown: of the document Qt read, or the answer itself
            // when it was shown as text.
            QStringList zeilen;
            for (const QString& z : WebBrowser->toPlainText().split(QLatin1Char('\n')))
                if (!z.trimmed().isEmpty())
                    zeilen << z;
            WebBrowser->setPlainText(zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            TextAnsichtSetzen(true);
            zoom = 0.8;
        } else {
            InfoSeiteZeigen(WebBrowser, Antworten);
            TextAnsichtSetzen(false);
            zoom = 1;
        }
    } else if (k == QLatin1String("WebSpeichernUnter")) {
        int filter = 1;
        const QString datei = Meldungen().DateiSpeichernMitFilter(
            QStringLiteral("Auswahl Ausgabe-Datei"), QString(),
            {QStringLiteral("HTML (*.html)"), QStringLiteral("Text (*.txt)")}, &filter);
        if (datei.isEmpty())
            return;
        if (QFileInfo::exists(datei)) {
            const QString name = QFileInfo(datei).fileName();
            if (Meldungen().Zeigen(QStringLiteral("Datei \"") + name + QStringLiteral("\" ersetzen?   "),
                                   QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage,
                                   Antwort::Nein) != Antwort::Ja)
                return;
            if (!QFileInfo(datei).isWritable()) {
                Meldungen().Zeigen(QStringLiteral("Eingabedatei \"") + name +
                                       QStringLiteral("\" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                                   QStringLiteral("Datei in Bearbeitung!?"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
                return;
            }
        }
        Speichern(datei, filter);
        return;
    } else if (k == QLatin1String("WebDrucken")) {
        if (Drucker) {
            if (QPrinter* p = Drucker())
                WebBrowser->document()->print(p);
        } else {
            QPrinter p;
            QPrintDialog dialog(&p, this);
            if (dialog.exec() == QDialog::Accepted)
                WebBrowser->document()->print(&p);
        }
        return;
    }
    Anwenden();
}

bool FormWebBrowser::Speichern(const QString& datei, int filter)
{
    QString text;
    if (filter == 1)
        text = FeatureInfoText;
    else if (filter == 2)
        text = WebBrowser->toPlainText();
    else
        return false;
    // Replaced only when the new content is complete.
    AtomarDatei f(datei);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(filter == 1 ? text.toUtf8() : NachAnsi(text));
    f.write("\r\n");
    return f.commit();
}

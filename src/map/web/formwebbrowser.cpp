#include "map/web/formwebbrowser.h"
#include "common/zitat.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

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
    // Each answer is cut to what the page reads and taken apart once, before anything else.
    Antworten = antworten;
    InfoSeiteVorbereiten(Antworten);
    FeatureInfoText = InfoSeiteVerbunden(Antworten);
    setWindowTitle(InfoFensterTitel(Antworten));
    TextAnsichtSetzen(false);
    zoom = z;
    Anwenden();
    DokumentFertig();
    AufDemBildschirmHalten();
}

namespace {

// Whether the text holds the pattern; the search passes over the whole text at most.
bool Enthält(const QString& text, QLatin1String muster)
{
    InfoSeitenZähler().geprüft += text.size();
    return text.contains(muster);
}

// Whether the text is blanks only (or none); the look ends at the first other character.
bool Leer(const QString& text)
{
    const auto anders = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c != QLatin1Char(' '); });
    InfoSeitenZähler().geprüft += anders - text.cbegin();
    return anders == text.cend();
}

QString Repariert(const QString& text)
{
    InfoSeitenZähler().geprüft += text.size();
    return UTF8UmlauteListe(text);
}

}  // namespace

void InfoSeiteVorbereiten(QList<FeatureInfoAntwort>& teile)
{
    std::vector<bool> neu;
    for (const FeatureInfoAntwort& t : teile)
        neu.push_back(!t.zerlegt);
    if (std::find(neu.begin(), neu.end(), true) == neu.end())
        return;
    InfoTeileZerlegen(teile);
    for (qsizetype i = 0; i < teile.size(); ++i)
        if (neu[std::size_t(i)])
            teile[i].antwort = Repariert(teile[i].antwort);
}

InfoSeiteGeprüft InfoSeitePrüfen(QList<FeatureInfoAntwort> teile)
{
    InfoSeiteVorbereiten(teile);
    InfoSeiteGeprüft g;
    for (FeatureInfoAntwort& t : teile) {
        const bool leer = Leer(t.antwort), fehler = Enthält(t.antwort, QLatin1String("id=error"));
        t.ohneErgebnis = t.beantwortet && (leer || (!fehler && Enthält(t.antwort, QLatin1String("not queryable"))));
        g.ersetzt = g.ersetzt || t.ohneErgebnis;
        // The copies keep the page as it came: an answer shown as the line counts as it came,
        // a service without an answer by its line.
        g.kopien = g.kopien || !t.beantwortet || (!leer && !fehler);
        if (t.ohneErgebnis)
            t.text = t.text.left(t.kopfLänge) + OhneErgebnisZeile;
    }
    if (teile.size() == 1 && g.ersetzt) {
        // The page of one service is that line alone, without the lines in front.
        FeatureInfoAntwort zeile(OhneErgebnisZeile, true);
        zeile.zerlegt = zeile.ohneErgebnis = true;
        teile = {zeile};
    }
    g.teile = teile;
    return g;
}

QString InfoFensterTitel(const QList<FeatureInfoAntwort>& teile)
{
    QStringList namen;
    for (const FeatureInfoAntwort& t : teile)
        if (!t.dienst.isEmpty())
            namen << t.dienst;
    const QString titel = QStringLiteral("Informationen");
    if (namen.isEmpty())
        return titel;
    if (namen.size() == 1)
        return titel + QStringLiteral(" - ") + SatzText(namen.front(), kNamensLänge);
    // The names are words of the service list, escaped; a cut falls before a reference.
    QString liste;
    for (const QString& roh : namen) {
        const QString n = SatzText(roh, kNamensLänge);
        const QString weiter = liste.isEmpty() ? n : QStringLiteral(", ") + n;
        if (liste.size() + weiter.size() > InfoTitelHöchstNamen) {
            liste = liste.isEmpty() ? ProtokollText(roh, InfoTitelHöchstNamen) + QStringLiteral(" ...") : liste + QStringLiteral(", ...");
            break;
        }
        liste += weiter;
    }
    return titel + QStringLiteral(" - %1 Dienste: ").arg(namen.size()) + liste;
}

void FormWebBrowser::DokumentFertig()
{
    const QString html = FeatureInfoText;
    const QList<FeatureInfoAntwort> gekommen = Antworten;
    const InfoSeiteGeprüft geprüft = InfoSeitePrüfen(Antworten);
    // The umlauts of the answers were repaired before the page is written: it is written and
    // laid out once.
    Antworten = geprüft.teile;
    if (geprüft.ersetzt)
        FeatureInfoText = InfoSeiteVerbunden(geprüft.teile);
    InfoSeitenZähler().behalten += FeatureInfoText.size();
    FeatureInfoText = UTF8UmlauteListe(FeatureInfoText);
    InfoSeiteZeigen(WebBrowser, Antworten);
    if (!geprüft.kopien || !SpeicherOrdner)
        return;
    const QString ordner = SpeicherOrdner();
    if (ordner.isEmpty())
        return;
    // The copies keep what the services sent: where the window shows a line in place of an
    // answer, the text is that of the page as it came. A page that is the line alone is
    // written as it came for its text; else only the answers in place of which the line
    // stands.
    QString text;
    if (!geprüft.ersetzt) {
        text = WebBrowser->toPlainText();
    } else if (gekommen.size() == 1) {
        InfoDokument seite;
        seite.setHtml(InfoSeiteMitKöpfen(gekommen).html);
        text = seite.toPlainText();
    } else {
        text = InfoSeitenTextWieGekommen(*WebBrowser->document(), Antworten);
    }
    DateiNeuSchreiben(ordner + ZeitStempel(), QStringLiteral(".innerHTML"), html);
    DateiNeuSchreiben(ordner + ZeitStempel(), QStringLiteral(".innerText"), text);
}

void FormWebBrowser::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        AufDemBildschirmHalten();
}

namespace {

// The frame the window system draws around a window.
QMargins Rahmen(const QWidget* w)
{
    const QRect innen = w->geometry(), außen = w->frameGeometry();
    return QMargins(innen.left() - außen.left(), innen.top() - außen.top(), außen.right() - innen.right(),
                    außen.bottom() - innen.bottom());
}

}  // namespace

void FormWebBrowser::AufDemBildschirmHalten()
{
    QScreen* schirm = screen();
    if (!schirm)
        return;
    const QRect frei = schirm->availableGeometry();
    // The frame; before the window was first shown, as that of the window it belongs to.
    const QWidget* zu = parentWidget() ? parentWidget()->window() : nullptr;
    QMargins rand = Rahmen(this);
    if (rand.isNull() && zu && zu->isVisible())
        rand = Rahmen(zu);
    const QSize innen(frei.width() - rand.left() - rand.right(), frei.height() - rand.top() - rand.bottom());
    if (innen.isValid() && (width() > innen.width() || height() > innen.height()))
        resize(size().boundedTo(innen));
    QRect r(frameGeometry().topLeft(), size().grownBy(rand));
    if (!testAttribute(Qt::WA_Moved)) {
        // Not placed yet: over the middle of its window, else of the free area.
        r.moveCenter(zu && zu->isVisible() ? zu->frameGeometry().center() : frei.center());
    }
    QPoint p = r.topLeft();
    p.setX(std::max(frei.left(), std::min(p.x(), frei.right() + 1 - r.width())));
    p.setY(std::max(frei.top(), std::min(p.y(), frei.bottom() + 1 - r.height())));
    if (p != frameGeometry().topLeft() || !testAttribute(Qt::WA_Moved))
        move(p);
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
            if (Meldungen().Zeigen(QStringLiteral("Datei \"") + PfadText(name) + QStringLiteral("\" ersetzen?   "),
                                   QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage,
                                   Antwort::Nein) != Antwort::Ja)
                return;
            if (!QFileInfo(datei).isWritable()) {
                Meldungen().Zeigen(QStringLiteral("Eingabedatei \"") + PfadText(name) +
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

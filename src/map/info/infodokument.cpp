#include "map/info/infodokument.h"

#include <QImage>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "map/info/htmlbaum.h"
#include "map/info/infoklick.h"
#include "map/web/featureinfo.h"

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

QList<FeatureInfoAntwort> Beantwortet(const QStringList& texte)
{
    QList<FeatureInfoAntwort> teile;
    teile.reserve(texte.size());
    for (const QString& t : texte)
        teile.append(FeatureInfoAntwort{t, true});
    return teile;
}

}  // namespace

void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html) { InfoSeiteZeigen(ansicht, QStringList{html}); }

void InfoSeiteZeigen(QTextEdit* ansicht, const QStringList& antworten) { InfoSeiteZeigen(ansicht, Beantwortet(antworten)); }

void InfoSeiteZeigen(QTextEdit* ansicht, const QList<FeatureInfoAntwort>& antworten)
{
    auto* d = dynamic_cast<InfoDokument*>(ansicht->document());
    if (!d) {
        d = new InfoDokument(ansicht);
        d->setDefaultFont(ansicht->document()->defaultFont());
        d->setDefaultTextOption(ansicht->document()->defaultTextOption());
        ansicht->setDocument(d);
    }
    d->setHtml(InfoSeiteMitKöpfen(antworten).html);
}

namespace {

// The program's own lines as no answer's page is written: a band with a background colour
// (the page writer keeps no background and no width of an answer).
QString Kopfband(const QStringList& zeilen)
{
    if (zeilen.isEmpty())
        return QString();
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"") +
                   QLatin1String(InfoKopfFarbe) + QStringLiteral("\">");
    for (const QString& z : zeilen)
        html += QStringLiteral("<tr><td>") + z.toHtmlEscaped() + QStringLiteral("</td></tr>");
    return html + QStringLiteral("</table>");
}

}  // namespace

InfoSeiteNeu InfoSeiteMitKöpfen(const QStringList& teile) { return InfoSeiteMitKöpfen(Beantwortet(teile)); }

InfoSeiteNeu InfoSeiteMitKöpfen(const QList<FeatureInfoAntwort>& teile)
{
    QStringList antworten;
    std::vector<QStringList> köpfe;
    for (const FeatureInfoAntwort& t : teile) {
        // The page reads no more of an answer than its byte bound (a character is a byte at
        // least): what lies past that, behind the program's short lines, is not copied.
        QString rest = t.text.left(std::min(InfoSeiteHöchstZeichen, HtmlHöchstBytes + 1 + (qsizetype(64) << 10)));
        QStringList zeilen;
        const QString datum = InfoKopfAbtrennen(&rest);
        if (!datum.isEmpty())
            zeilen << datum;
        FeatureInfoTeil teil = FeatureInfoZerlegen(rest, t.beantwortet);
        zeilen << teil.köpfe;
        antworten << teil.antwort;
        köpfe.push_back(zeilen);
    }
    // The answers are written anew first, each on its own; the lines go in between after.
    const InfoSeiteNeu geschrieben = InfoSeitenNeuSchreiben(antworten);
    InfoSeiteNeu seite;
    seite.begrenzt = geschrieben.begrenzt;
    for (qsizetype i = 0; i < antworten.size(); ++i) {
        const QString s = i < geschrieben.seiten.size() ? geschrieben.seiten.at(i) : QString();
        seite.html += Kopfband(köpfe[std::size_t(i)]) + s;
        seite.seiten << s;
    }
    return seite;
}

void InfoAnsichtEinrichten(QTextEdit* ansicht) { ansicht->setWordWrapMode(QTextOption::WordWrap); }

QString InfoSeiteVerbunden(const QList<FeatureInfoAntwort>& antworten)
{
    QString seite;
    for (const FeatureInfoAntwort& a : antworten) {
        if (seite.size() >= InfoSeiteHöchstZeichen)
            break;
        seite += QStringView(a.text).left(InfoSeiteHöchstZeichen - seite.size());
    }
    return seite;
}

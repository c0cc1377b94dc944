#include "map/info/infodokument.h"

#include <QImage>
#include <QTextBlock>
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

// The line in place of an answer without a result: a paragraph of its own, its text under an
// anchor that names the part (the page writer writes no anchor).
constexpr char OhneErgebnisAnker[] = "ohne-ergebnis-";
QString OhneErgebnisSeite(qsizetype teil)
{
    static const QString zeile = QStringLiteral("GetFeatureInfo ohne Ergebnis...");
    return QStringLiteral("<p><a name=\"") + QLatin1String(OhneErgebnisAnker) + QString::number(teil) +
           QStringLiteral("\">") + zeile + QStringLiteral("</a></p>");
}

}  // namespace

InfoSeiteNeu InfoSeiteMitKöpfen(const QStringList& teile) { return InfoSeiteMitKöpfen(Beantwortet(teile)); }

InfoSeitenArbeit& InfoSeitenZähler()
{
    thread_local InfoSeitenArbeit arbeit;
    return arbeit;
}

void InfoTeileZerlegen(QList<FeatureInfoAntwort>& teile)
{
    if (std::all_of(teile.cbegin(), teile.cend(), [](const FeatureInfoAntwort& t) { return t.zerlegt; }))
        return;
    // The lines first: only the front of each text is looked at.
    std::vector<qsizetype> längen;
    längen.reserve(std::size_t(teile.size()));
    for (qsizetype i = 0; i < teile.size(); ++i) {
        FeatureInfoAntwort& t = teile[i];
        if (t.zerlegt) {
            längen.push_back(t.antwort.size());
            continue;
        }
        t.köpfe.clear();
        QString datum;
        const qsizetype kopf = i == 0 ? InfoKopfLänge(t.text, &datum) : 0;
        if (!datum.isEmpty())
            t.köpfe << datum;
        const FeatureInfoTeil teil = FeatureInfoZerlegen(QStringView(t.text).mid(kopf), t.beantwortet);
        t.köpfe << teil.köpfe;
        t.dienst = teil.dienst;
        t.kopfLänge = teil.ohneAntwort ? t.text.size() : kopf + teil.antwortAb;
        längen.push_back(t.text.size() - t.kopfLänge);
    }
    // The most that any answer's share of the bytes can be, from the answers' lengths in
    // characters: as bytes they need as much at least, and the more they need, the less the
    // most share is.
    std::vector<qsizetype> bedarf(längen.size());
    for (std::size_t i = 0; i < längen.size(); ++i)
        bedarf[i] = std::min(längen[i], HtmlHöchstBytes + 1);
    const qsizetype schnitt = InfoHöchsterAnteil(bedarf, HtmlHöchstBytes) + 1;
    InfoSeitenArbeit& arbeit = InfoSeitenZähler();
    for (FeatureInfoAntwort& t : teile) {
        if (t.zerlegt)
            continue;
        t.antwort = QStringView(t.text).mid(t.kopfLänge, schnitt).toString();
        arbeit.kopiert += t.antwort.size();
        t.zerlegt = true;
    }
}

InfoSeiteNeu InfoSeiteMitKöpfen(QList<FeatureInfoAntwort> teile)
{
    InfoTeileZerlegen(teile);
    QStringList antworten;
    for (const FeatureInfoAntwort& t : teile)
        antworten << (t.ohneErgebnis ? QString() : t.antwort);
    // The answers are written anew first, each on its own; the lines go in between after.
    const InfoSeiteNeu geschrieben = InfoSeitenNeuSchreiben(antworten);
    InfoSeiteNeu seite;
    seite.begrenzt = geschrieben.begrenzt;
    seite.gekürzt = geschrieben.gekürzt;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const QString s = teile[i].ohneErgebnis ? OhneErgebnisSeite(i)
                          : i < geschrieben.seiten.size() ? geschrieben.seiten.at(i)
                                                          : QString();
        seite.html += Kopfband(teile[i].köpfe) + s;
        seite.seiten << s;
    }
    return seite;
}

QString InfoSeitenTextWieGekommen(const QTextDocument& gezeigt, const QList<FeatureInfoAntwort>& teile)
{
    QString text = gezeigt.toPlainText();
    std::vector<qsizetype> ersetzt;
    QStringList antworten;
    for (qsizetype i = 0; i < teile.size(); ++i)
        if (teile[i].ohneErgebnis) {
            ersetzt.push_back(i);
            antworten << teile[i].antwort;
        }
    if (ersetzt.empty())
        return text;
    // The lines of those parts, by their anchors; only the first fragment of a block is
    // looked at (a line is a block of its own).
    struct Stelle
    {
        qsizetype position, länge, seite;
    };
    std::vector<Stelle> stellen;
    const QString anker = QString::fromLatin1(OhneErgebnisAnker);
    for (QTextBlock b = gezeigt.begin(); b.isValid(); b = b.next()) {
        const QTextBlock::iterator it = b.begin();
        if (it.atEnd())
            continue;
        const QStringList namen = it.fragment().charFormat().anchorNames();
        if (namen.size() != 1 || !namen.front().startsWith(anker))
            continue;
        bool zahl = false;
        const qsizetype teil = namen.front().mid(anker.size()).toLongLong(&zahl);
        const auto k = std::find(ersetzt.begin(), ersetzt.end(), teil);
        if (zahl && k != ersetzt.end())
            stellen.push_back({b.position(), b.text().size(), qsizetype(k - ersetzt.begin())});
    }
    // Those answers' pages as the page writer writes them together, and their text; from the
    // end on, so that the places before stay where they are.
    const InfoSeiteNeu seiten = InfoSeitenNeuSchreiben(antworten);
    for (auto s = stellen.rbegin(); s != stellen.rend(); ++s) {
        InfoDokument d;
        d.setHtml(seiten.seiten.value(s->seite));
        const QString ersatz = d.toPlainText();
        InfoSeitenZähler().kopiert += ersatz.size();
        text.replace(s->position, s->länge, ersatz);
    }
    return text;
}

void InfoAnsichtEinrichten(QTextEdit* ansicht) { ansicht->setWordWrapMode(QTextOption::WordWrap); }

QString InfoSeiteVerbunden(const QList<FeatureInfoAntwort>& antworten)
{
    QString seite;
    for (const FeatureInfoAntwort& a : antworten) {
        if (seite.size() >= InfoSeiteHöchstZeichen)
            break;
        const QStringView stück = QStringView(a.text).left(InfoSeiteHöchstZeichen - seite.size());
        seite += stück;
        InfoSeitenZähler().behalten += stück.size();
    }
    return seite;
}

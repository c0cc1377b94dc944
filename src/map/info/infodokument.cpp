#include "map/info/infodokument.h"

#include <QImage>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>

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

// One tag of a page: where it starts and ends (one past ">"), its name in small letters, and
// whether it closes. Comments and declarations have an empty name.
struct Marke
{
    qsizetype anfang = 0, ende = 0;
    QString name;
    bool schließend = false;
};

// The next tag from `ab`; false when there is none. Quoted attribute values may hold ">".
bool NächsteMarke(const QString& h, qsizetype ab, Marke* m)
{
    const qsizetype n = h.size();
    qsizetype i = h.indexOf(QLatin1Char('<'), ab);
    while (i >= 0) {
        if (h.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype e = h.indexOf(QLatin1String("-->"), i + 4);
            *m = Marke{i, e < 0 ? n : e + 3, QString(), false};
            return true;
        }
        qsizetype j = i + 1;
        const bool schließend = j < n && h[j] == QLatin1Char('/');
        if (schließend)
            ++j;
        const qsizetype nameAnfang = j;
        while (j < n && h[j].isLetterOrNumber())
            ++j;
        const qsizetype nameEnde = j;
        const bool deklaration = nameAnfang < n && (h[nameAnfang] == QLatin1Char('!') || h[nameAnfang] == QLatin1Char('?'));
        if (j == nameAnfang && !deklaration) {   // "<" as text ("a < b")
            i = h.indexOf(QLatin1Char('<'), i + 1);
            continue;
        }
        QChar zitat;
        for (; j < n; ++j) {
            const QChar c = h[j];
            if (!zitat.isNull()) {
                if (c == zitat)
                    zitat = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                zitat = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        *m = Marke{i, j < n ? j + 1 : n, deklaration ? QString() : h.mid(nameAnfang, nameEnde - nameAnfang).toLower(),
                   schließend};
        return true;
    }
    return false;
}

bool IstBlock(const QString& name)
{
    static const QStringList blöcke = {QStringLiteral("div"), QStringLiteral("ul"), QStringLiteral("ol"),
                                       QStringLiteral("dl"), QStringLiteral("blockquote")};
    return blöcke.contains(name);
}

QString Entitäten(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString aus;
    aus.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            aus += text[i];
            continue;
        }
        const qsizetype e = text.indexOf(QLatin1Char(';'), i);
        const QString name = e > i && e - i <= 10 ? text.mid(i + 1, e - i - 1) : QString();
        QString ersatz;
        if (name == QLatin1String("amp"))
            ersatz = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            ersatz = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            ersatz = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            ersatz = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            ersatz = QStringLiteral("'");
        else if (name == QLatin1String("nbsp"))
            ersatz = QStringLiteral(" ");
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                          : name.mid(1).toUInt(&ok);
            if (ok && code > 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000))
                ersatz = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        if (ersatz.isNull()) {
            aus += text[i];
        } else {
            aus += ersatz;
            i = e;
        }
    }
    return aus;
}

}  // namespace

InfoSeite InfoSeiteVorbereiten(const QString& eingabe)
{
    InfoSeite s;
    const QString html = eingabe.left(InfoSeiteHöchstZeichen);
    s.html.reserve(html.size());
    int tabellen = 0, blöcke = 0, tiefsteTabelle = 0, tiefsterBlock = 0, tabellenAnzahl = 0;
    qsizetype bis = 0;
    Marke m;
    while (NächsteMarke(html, bis, &m)) {
        s.html += QStringView(html).mid(bis, m.anfang - bis);
        if (m.name == QLatin1String("table")) {
            tabellen += m.schließend ? -1 : 1;
            tabellenAnzahl += m.schließend ? 0 : 1;
            tiefsteTabelle = std::max(tiefsteTabelle, tabellen);
        } else if (IstBlock(m.name)) {
            blöcke += m.schließend ? -1 : 1;
            tiefsterBlock = std::max(tiefsterBlock, blöcke);
        }
        // Pictures go; everything else stays as the service sent it.
        if (m.name != QLatin1String("img") && m.name != QLatin1String("image"))
            s.html += QStringView(html).mid(m.anfang, m.ende - m.anfang);
        bis = m.ende;
    }
    s.html += QStringView(html).mid(bis);
    s.alsText = html.size() > InfoSeiteHtmlHöchstZeichen || tiefsteTabelle > InfoSeiteHöchstTabellen ||
                tiefsterBlock > InfoSeiteHöchstBlöcke || tabellenAnzahl > InfoSeiteHöchstTabellenAnzahl;
    return s;
}

QString InfoSeiteText(const QString& html)
{
    static const QStringList zeilenEnde = {QStringLiteral("br"), QStringLiteral("tr"), QStringLiteral("p"),
                                           QStringLiteral("div"), QStringLiteral("li"), QStringLiteral("table"),
                                           QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                           QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
                                           QStringLiteral("hr"), QStringLiteral("pre"), QStringLiteral("dt"),
                                           QStringLiteral("dd"), QStringLiteral("blockquote")};
    QString aus;
    qsizetype bis = 0;
    Marke m;
    while (NächsteMarke(html, bis, &m)) {
        aus += Entitäten(html.mid(bis, m.anfang - bis));
        bis = m.ende;
        if (!m.schließend && (m.name == QLatin1String("script") || m.name == QLatin1String("style"))) {
            // Their content is no text of the page.
            const qsizetype e = html.indexOf(QStringLiteral("</") + m.name, bis, Qt::CaseInsensitive);
            if (e < 0) {
                bis = html.size();
                break;
            }
            bis = e;
            continue;
        }
        if (zeilenEnde.contains(m.name))
            aus += QLatin1Char('\n');
        else if (!m.schließend && (m.name == QLatin1String("td") || m.name == QLatin1String("th")))
            aus += QLatin1Char(' ');
    }
    aus += Entitäten(html.mid(bis));
    // Nested tables leave runs of empty lines and cells: one line per line of text.
    QStringList zeilen;
    for (const QString& z : aus.split(QLatin1Char('\n'))) {
        const QString t = z.trimmed();
        if (!t.isEmpty())
            zeilen << t;
    }
    return zeilen.join(QLatin1Char('\n'));
}

void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html)
{
    const InfoSeite s = InfoSeiteVorbereiten(html);
    if (s.alsText)
        ansicht->setPlainText(InfoSeiteText(s.html).left(InfoSeiteTextHöchstZeichen));
    else
        ansicht->setHtml(s.html);
}

void InfoAnsichtEinrichten(QTextEdit* ansicht) { ansicht->setWordWrapMode(QTextOption::WordWrap); }

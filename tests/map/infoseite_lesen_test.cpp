// What of an answer the information page shows once the reading's and the page's bounds
// are reached: the rest of the answer past the tree's bound, every character of it once and
// in order; what the bounds count (the text as it is shown) and how answers shown together
// share them; where comments, raw text and tags cut at the byte bound end; the decoding of
// an answer's bytes.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocument>

#include <functional>

#include "map/info/htmlbaum.h"
#include "map/info/seitenneubau.h"

namespace {

// The text a view shows of the page.
QString Sichtbar(const InfoSeiteNeu& s)
{
    QTextDocument d;
    d.setHtml(s.html);
    return d.toPlainText();
}

// Whether each token occurs in `text` exactly once, in their order; the first that does not.
QString ErsterFehler(const QString& text, const QStringList& marken)
{
    qsizetype ab = 0;
    for (const QString& m : marken) {
        const qsizetype p = text.indexOf(m, ab);
        if (p < 0 || text.indexOf(m, p + 1) >= 0)
            return m;
        ab = p + m.size();
    }
    return QString();
}

QString Marke(int i) { return QStringLiteral("[%1]").arg(i, 6, 10, QLatin1Char('0')); }

QStringList Marken(int von, int bis, const QString& muster)
{
    QStringList l;
    for (int i = von; i < bis; ++i)
        l << muster.arg(i);
    return l;
}

// The rest past the tree's bound begins at the tag where the tree stopped, however long the
// answer after it: no token is lost or shown twice, and no piece of a tag is shown.
TEST(Seitenneubau, RestNachDerBaumgrenzeGanzUndInReihe)
{
    // Deep: 98 divs fill the tree's depth; 100,000 bytes of tokens follow, of which the text
    // bound lets 65,536 through (8,192 tokens of 8 characters).
    QString tief = "<html><body>" + QString("<div>").repeated(99);
    QStringList tokens;
    for (int i = 0; i < 12500; ++i)
        tokens << Marke(i);
    tief += tokens.join(QString());
    // Wide: the tree holds html, body and 2,998 of the 4,000 elements.
    QString breit;
    QStringList elemente;
    for (int i = 0; i < 4000; ++i) {
        breit += QStringLiteral("<b title=\"xxxxxxxxxxxxxxxxxxxx\">[e%1]</b>").arg(i);
        elemente << QStringLiteral("[e%1]").arg(i);
    }
    breit += "[ENDE]";
    elemente << "[ENDE]";
    // Deep, then end tags past the byte bound.
    const QString schlüsse = QString("<div>").repeated(100) + "[anfang]" + QString("</span>").repeated(500000);

    struct Fall
    {
        const char* name;
        QString html;
        QStringList zeigt;
        QString fehlt;
        bool gekürzt;
    };
    const Fall fälle[] = {
        {"tief", tief, tokens.mid(0, 8192), Marke(8192), true},
        {"breit", breit, elemente, QString(), false},
        {"Schlüsse", schlüsse, {"[anfang]"}, QString(), true},
    };
    for (const Fall& f : fälle) {
        const InfoSeiteNeu s = InfoSeiteNeuSchreiben(f.html);
        const QString text = Sichtbar(s);
        EXPECT_EQ(ErsterFehler(text, f.zeigt), QString()) << f.name;
        if (!f.fehlt.isEmpty()) {
            EXPECT_FALSE(text.contains(f.fehlt)) << f.name;
        }
        for (const char* stück : {"<", ">", "b>", "pan>", "div"})
            EXPECT_FALSE(text.contains(stück)) << f.name << ": " << stück;
        EXPECT_TRUE(s.begrenzt) << f.name;
        EXPECT_EQ(s.gekürzt, f.gekürzt) << f.name;
    }
}

// An honest table indented as editors write it: the blanks between its tags show as nothing,
// and they do not count against the text bound.
TEST(Seitenneubau, EingerückteTabelleGanz)
{
    QString html = "<table border=1>\n";
    for (int z = 0; z < 200; ++z) {
        html += QString(160 + z % 21, ' ') + "<tr>\n";
        html += QString(180, ' ') + QStringLiteral("<td>[Zeile %1]</td>\n").arg(z);
        html += QString(160 + z % 21, ' ') + "</tr>\n";
    }
    html += "</table>\n<p>Ende der Antwort</p>";
    ASSERT_GT(html.size(), 100000);
    const InfoSeiteNeu s = InfoSeiteNeuSchreiben(html);
    EXPECT_EQ(ErsterFehler(Sichtbar(s), Marken(0, 200, "[Zeile %1]") << "Ende der Antwort"), QString());
    EXPECT_EQ(s.html.count("<tr>"), 200);
    EXPECT_FALSE(s.begrenzt);
    // Preformatted text shows its blanks, and they count.
    const InfoSeiteNeu vor = InfoSeiteNeuSchreiben("<pre>" + QString(HtmlHöchstZeichen, ' ') + "x</pre>");
    EXPECT_FALSE(vor.html.contains('x'));
    EXPECT_TRUE(vor.gekürzt);
}

// The bounds of a page of several answers are shared by need: an honest table of 500 rows
// shows whole alone and beside short answers, before or after them.
TEST(Seitenneubau, GrenzenNachBedarfGeteilt)
{
    QString tabelle = "<table border=1><tr><th>Nr</th><th>FKZ</th><th>Flur</th><th>Fläche</th></tr>";
    for (int z = 0; z < 500; ++z)
        tabelle += QStringLiteral("<tr><td>[Zeile %1]</td><td>12-0001/%1</td><td>Flur 3</td><td>1 234 m²</td></tr>\n").arg(z);
    tabelle += "</table>";
    ASSERT_GT(tabelle.toUtf8().size(), 40000);
    const QString kurz = "<table><tr><td>FKZ 99-0001</td></tr></table>";
    const QStringList zeilen = Marken(0, 500, "[Zeile %1]");
    const std::vector<QStringList> seiten = {
        {tabelle}, {tabelle, kurz}, {kurz, tabelle}, QStringList{tabelle} + QStringList(9, kurz),
        QStringList(4, kurz) + QStringList{tabelle} + QStringList(5, kurz)};
    for (const QStringList& antworten : seiten) {
        const InfoSeiteNeu s = InfoSeitenNeuSchreiben(antworten);
        const QString text = Sichtbar(s);
        EXPECT_EQ(ErsterFehler(text, zeilen), QString()) << antworten.size();
        EXPECT_EQ(text.count("FKZ 99-0001"), antworten.size() - 1);
        EXPECT_EQ(s.html.count("<table"), antworten.size());
        EXPECT_FALSE(s.begrenzt) << antworten.size();
    }
    // Two answers that each need more than half: each gets half of the text, and says so.
    const QString lang = "<p>" + QString(HtmlHöchstZeichen, 'x') + "</p>";
    InfoSeiteNeu s = InfoSeitenNeuSchreiben({lang, lang});
    EXPECT_EQ(s.html.count('x'), HtmlHöchstZeichen);
    EXPECT_EQ(s.html.count(QString::fromUtf8(InfoSeiteGekürzt)), 2);
    // One that needs little leaves the rest to the long one, whichever comes first.
    for (const QStringList& antworten : {QStringList{"<p>qqqq</p>", lang}, QStringList{lang, "<p>qqqq</p>"}}) {
        s = InfoSeitenNeuSchreiben(antworten);
        EXPECT_EQ(s.html.count('x'), HtmlHöchstZeichen - 4);
        EXPECT_EQ(s.html.count('q'), 4);
        EXPECT_EQ(s.html.count(QString::fromUtf8(InfoSeiteGekürzt)), 1);
    }
}

// A bound of the page holds for the page: two answers, each within it alone and together
// past it, keep no more than the bound between them.
TEST(Seitenneubau, SeitengrenzenGeltenFürDieSeite)
{
    auto vorZeilen = [](const QString& html) {
        qsizetype n = 0;
        for (qsizetype a = html.indexOf("<pre>"); a >= 0; a = html.indexOf("<pre>", a + 1))
            n += html.mid(a, html.indexOf("</pre>", a) - a).count('\n');
        return n;
    };
    // The plain-text rest past the nesting bound: one paragraph per answer, its lines apart.
    auto restZeilen = [](const QString& html) { return html.count("<br>") + html.count("<p>"); };
    const QString marke(QChar(0x0301));
    struct Fall
    {
        const char* name;
        QString antwort;
        std::function<qsizetype(const QString&)> zählen;
        qsizetype allein, seite;
    };
    const Fall fälle[] = {
        {"vorformatierte Zeilen", "<pre>" + QString("z\n").repeated(1000) + "</pre>", vorZeilen, 1000, 1500},
        {"Zeilen des Rests", QString("<b>").repeated(33) + QString("<div>z</div>").repeated(1000), restZeilen, 1000, 1500},
        // Of each character's seven marks, three count toward the page's bound (four are free).
        {"Marken", ("x" + marke.repeated(7) + " ").repeated(500), [&](const QString& h) { return h.count(marke); },
         3500, 2 * 500 * 4 + 2048},
        {"Tabellen", QString("<table><tr><td>t</td></tr></table>").repeated(150),
         [](const QString& h) { return h.count("<table>"); }, 150, 200},
    };
    for (const Fall& f : fälle) {
        EXPECT_EQ(f.zählen(InfoSeiteNeuSchreiben(f.antwort).html), f.allein) << f.name;
        const InfoSeiteNeu s = InfoSeitenNeuSchreiben({f.antwort, f.antwort});
        EXPECT_EQ(f.zählen(s.html), f.seite) << f.name;
        EXPECT_TRUE(s.begrenzt) << f.name;
    }
}

// However many answers a page joins, it reads at most twice its byte bound (512 KiB; a
// character past each answer's share is turned into UTF-8 with it), and each answer's start
// shows: 20 answers of 4 MiB, and 20 of 140,000 "&#0;", which libxml2 reads slowly.
TEST(Seitenneubau, SeiteLiestHöchstensZweimalIhreBytes)
{
    for (const QString& rumpf : {QString("<div>a</div>").repeated(((4 << 20) - 64) / 12), QString("&#0;").repeated(140000)}) {
        const QStringList antworten(20, "<p>FKZ 12-0001</p>" + rumpf);
        HtmlLeseZähler() = {};
        const InfoSeiteNeu s = InfoSeitenNeuSchreiben(antworten);
        const HtmlLeseArbeit arbeit = HtmlLeseZähler();
        EXPECT_LE(arbeit.bytes, 2 * ((512 << 10) + 20)) << rumpf.left(12).toStdString();
        EXPECT_LE(arbeit.lesungen, 40);
        EXPECT_EQ(Sichtbar(s).count("FKZ 12-0001"), 20);
        EXPECT_EQ(s.html.count(QString::fromUtf8(InfoSeiteGekürzt)), 20);
    }
}

// A page or answer of which text was left out ends with a line that says so, right after
// that answer's own text; one shown whole (its rest as plain text included) does not.
TEST(Seitenneubau, KürzungWirdGesagt)
{
    const QString zeile = "<p><i>" + QString::fromUtf8(InfoSeiteGekürzt).toHtmlEscaped() + "</i></p>";
    InfoSeiteNeu s = InfoSeiteNeuSchreiben(QString(HtmlHöchstZeichen + 1, 'a'));
    EXPECT_TRUE(s.html.endsWith("a</p>" + zeile));
    EXPECT_TRUE(s.begrenzt);
    EXPECT_TRUE(s.gekürzt);
    s = InfoSeitenNeuSchreiben({QString(HtmlHöchstZeichen, 'a'), "<b>b</b>"});
    EXPECT_TRUE(s.html.endsWith("a</p>" + zeile + "<b>b</b>")) << s.html.right(120).toStdString();
    EXPECT_TRUE(s.gekürzt);
    // The reading's own bounds: start tags, bytes.
    s = InfoSeiteNeuSchreiben(QString("<br>").repeated(HtmlHöchstMarken + 1) + "x");
    EXPECT_TRUE(s.html.endsWith(zeile));
    s = InfoSeiteNeuSchreiben("<p>a</p><!--" + QString(HtmlHöchstBytes, '-'));
    EXPECT_EQ(s.html, "<p>a</p>" + zeile);
    // Past the tree's bound, but whole.
    s = InfoSeiteNeuSchreiben(QString("<span>").repeated(HtmlBaumHöchstTiefe) + "x");
    EXPECT_TRUE(s.begrenzt);
    EXPECT_FALSE(s.gekürzt);
    EXPECT_FALSE(s.html.contains(QString::fromUtf8(InfoSeiteGekürzt)));
}

// Comments, raw text and the elements whose content is not shown end where browsers end
// them, and the answer's text after them shows.
TEST(Seitenneubau, EndenWieImBrowser)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"<!-->danach", "danach"},
        {"<!--->danach", "danach"},
        {"<!-- x --!>danach", "danach"},
        {"<!-- a -- b ->danach-->c", "c"},
        {"<!---->danach", "danach"},
        // Raw text ends only at its own end tag.
        {"<script>x</scriptx>y</script>danach", "danach"},
        {"<script>x</script >danach", "danach"},
        {"<SCRIPT>x</Script/>danach", "danach"},
        {"<style>p{}</styl><b>danach</b>", "p{}danach"},
        {"<style>a</styles>b</style>danach", "danach"},
        {"<title>t</titl><b>danach</b>", "tdanach"},
        {"<title>t</title>danach", "danach"},
        {"<noframes>t</noframe><b>danach</b>", "tdanach"},
        {"<noembed><b>t</b></noembed>danach", "danach"},
        {"<template><p>t</p></template>danach", "danach"},
        // A script whose content reads like a comment and tags.
        {"<script>var a = \"<!--\"; document.write('<table>');</script><table><tr><td>danach</td></tr></table>",
         "danach"},
        {"<style>/* <!-- */ p { } <b></style><p>danach", "danach"},
        // Elements libxml2 reads as markup, as written.
        {"<textarea>t</textare><b>danach</b>", "tdanach"},
        {"<xmp>t</xm><b>danach</b>", "tdanach"},
        {"<iframe>t</ifram><b>danach</b>", "tdanach"},
        {"<noscript>t</noscrip><b>danach</b>", "tdanach"},
        {"<plaintext>t<b>danach</b>", "tdanach"},
    };
    for (const auto& [ein, aus] : fälle) {
        const QString text = Sichtbar(InfoSeiteNeuSchreiben(QString::fromUtf8(ein))).simplified();
        EXPECT_EQ(text, QString::fromUtf8(aus)) << ein;
    }
    // Many raw-text elements without an end tag cost one search, not one each (a search each
    // passed over the rest of the answer 50,000 times).
    const QString offen = QString("<script>a").repeated(HtmlHöchstMarken - 1) + "<b>danach</b>";
    HtmlLeseZähler() = {};
    const InfoSeiteNeu s = InfoSeiteNeuSchreiben(offen);
    const HtmlLeseArbeit arbeit = HtmlLeseZähler();
    EXPECT_EQ(arbeit.lesungen, 1);
    EXPECT_EQ(arbeit.bytes, offen.size());
    EXPECT_LE(arbeit.gesucht, arbeit.bytes);
    EXPECT_TRUE(s.html.contains("<b>danach</b>"));
}

// A tag cut at the byte bound shows nothing of itself; the text before it shows.
TEST(Seitenneubau, AnDerBytegrenzeGeschnittenesTag)
{
    for (const char* stück : {"<", "</", "</b", "<b", "<b title=\"x", "<b title=x"}) {
        const QByteArray s(stück);
        // A comment fills the bytes up to "B" and the cut piece.
        const QString füll = "<p>A</p><!--" + QString(HtmlHöchstBytes - 16 - s.size(), '-') + "-->";
        const QString html = füll + "B" + stück + "C>D";
        ASSERT_EQ(html.toUtf8().indexOf(stück, füll.size()), HtmlHöchstBytes - s.size()) << stück;
        const InfoSeiteNeu seite = InfoSeiteNeuSchreiben(html);
        const QString text = Sichtbar(seite);
        EXPECT_TRUE(text.startsWith("A\nB")) << stück << ": " << text.left(40).toStdString();
        EXPECT_FALSE(text.contains('<')) << stück;
        EXPECT_FALSE(text.contains('C')) << stück;
        EXPECT_TRUE(seite.gekürzt) << stück;
    }
    // Not cut: a "<" at the answer's end is text.
    EXPECT_EQ(Sichtbar(InfoSeiteNeuSchreiben("a <")).simplified(), "a <");
}

// Rules of the page that hold for every answer.
TEST(Seitenneubau, SeitenregelnImGanzen)
{
    // A NUL in a cell's text reads as nothing, and the rest of the answer is read on.
    EXPECT_EQ(InfoSeiteNeuSchreiben(QString("<table><tr><td>a") + QChar(0) + "b</td><td>c</td></tr></table><p>d</p>").html,
              "<table><tr><td>ab</td><td>c</td></tr></table><p>d</p>");
    // The text bound holds for alt texts: 140 pictures with 3.5 KB each.
    QString bilder;
    for (int i = 0; i < 140; ++i)
        bilder += "<img src=x alt=\"" + QString(3500, QChar('a' + i % 26)) + "\">";
    InfoSeiteNeu s = InfoSeiteNeuSchreiben(bilder);
    EXPECT_EQ(Sichtbar(s).remove(QString::fromUtf8(InfoSeiteGekürzt)).trimmed().size(), HtmlHöchstZeichen);
    EXPECT_TRUE(s.gekürzt);
    // The bound of preformatted lines counts over the whole page: 45 blocks of 1,400 lines.
    s = InfoSeiteNeuSchreiben(("<pre>" + QString("z\n").repeated(1400) + "</pre>").repeated(45));
    qsizetype vorZeilen = 0;
    for (qsizetype a = s.html.indexOf("<pre>"); a >= 0; a = s.html.indexOf("<pre>", a + 1))
        vorZeilen += s.html.mid(a, s.html.indexOf("</pre>", a) - a).count('\n');
    EXPECT_EQ(vorZeilen, InfoSeiteHöchstVorZeilen);
    EXPECT_TRUE(s.begrenzt);
    // The plain-text rest past the element bound keeps one line per block.
    QString absätze;
    for (int i = 0; i < 3100; ++i)
        absätze += QStringLiteral("<p>p%1</p>").arg(i);
    s = InfoSeiteNeuSchreiben(absätze);
    EXPECT_EQ(Sichtbar(s).split('\n', Qt::SkipEmptyParts), Marken(0, 3100, "p%1"));
    EXPECT_TRUE(s.begrenzt);
    EXPECT_FALSE(s.gekürzt);
}

QByteArray Kodiert(QStringConverter::Encoding k, const QString& t)
{
    QStringEncoder e(k, QStringConverter::Flag::WriteBom);
    return e.encode(t);
}

// An answer's bytes: by a byte order mark where there is one; a 16- or 32-bit encoding
// named for bytes that begin with the 8-bit "<?xml" is passed over.
TEST(Seitenneubau, AntwortBytesDekodiert)
{
    const QString text = QString::fromUtf8("<p>Flurstück 12-0001 €</p>");
    for (const auto k : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE,
                         QStringConverter::Utf32BE, QStringConverter::Utf8}) {
        const QByteArray b = Kodiert(k, text);
        EXPECT_EQ(HtmlAntwortDekodieren(b, "text/html"), text) << int(k);
        // The mark wins over a header that names another encoding.
        EXPECT_EQ(HtmlAntwortDekodieren(b, "text/html; charset=iso-8859-1"), text) << int(k);
    }
    const QByteArray erklärt = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<p>Flurst\xc3\xbc" "ck</p>";
    EXPECT_EQ(HtmlAntwortDekodieren(erklärt), QString::fromUtf8(erklärt));
    EXPECT_EQ(HtmlAntwortDekodieren(erklärt, "text/html; charset=utf-16"), QString::fromUtf8(erklärt));
    const QByteArray ansi = "<?xml version='1.0' encoding='utf-32'?><p>Flurst\xfc" "ck</p>";
    EXPECT_EQ(HtmlAntwortDekodieren(ansi), QString::fromUtf8("<?xml version='1.0' encoding='utf-32'?><p>Flurstück</p>"));
    // Without the mark, UTF-16 named in the header is read as such; 8-bit declarations stand.
    QByteArray ohne = Kodiert(QStringConverter::Utf16LE, text).mid(2);
    EXPECT_EQ(HtmlAntwortDekodieren(ohne, "text/html; charset=utf-16le"), text);
    EXPECT_EQ(HtmlAntwortDekodieren("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><p>\xfc</p>"),
              QString::fromUtf8("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><p>ü</p>"));
    // Through the page.
    EXPECT_EQ(InfoSeiteNeuSchreiben(HtmlAntwortDekodieren(Kodiert(QStringConverter::Utf16LE, text))).html,
              QString::fromUtf8("<p>Flurstück 12-0001 €</p>"));
}

}  // namespace

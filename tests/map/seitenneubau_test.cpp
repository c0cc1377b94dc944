// The page the program writes anew from a service's answer: what it keeps (paragraphs,
// breaks, headings, bold, italic, underline, lists, preformatted text, rules, tables with
// their header cells, captions, clamped spans and alignment, #rrggbb colours), what it drops
// with its text kept (every other attribute, links, pictures but their alt text) or without
// (scripts, styles, the head), and the bounds past which the rest is plain text.
#include <gtest/gtest.h>

#include <QString>

#include "map/info/htmlbaum.h"
#include "map/info/seitenneubau.h"

namespace {

QString Neu(const QString& html) { return InfoSeiteNeuSchreiben(html).html; }

TEST(Seitenneubau, BehältNurDieEigeneAuswahl)
{
    const std::pair<const char*, const char*> fälle[] = {
        // The program's own heading rows: a cell written in the table itself gets its row.
        {"<table > <td># Anfrage vom 01.02.2024-10:11:12</td> </table>",
         "<table><tr><td># Anfrage vom 01.02.2024-10:11:12</td></tr></table>"},
        // A feature table as map servers write it: border, header cells, alignment.
        {"<table border=\"1\" cellpadding=3 style=\"width:100%\"><tr><th>FKZ</th><th align=right>Fl&auml;che</th></tr>"
         "<tr><td>12-0001</td><td ALIGN=\"RIGHT\" valign=top>1 234</td></tr></table>",
         "<table border=\"1\"><tr><th>FKZ</th><th align=\"right\">Fläche</th></tr>"
         "<tr><td>12-0001</td><td align=\"right\" valign=\"top\">1 234</td></tr></table>"},
        // Row groups dissolve; a caption stands centred above its own table, in a row across
        // it; a row's alignment goes to its cells.
        {"<table><caption>Flurst&uuml;ck</caption><thead><tr align=center><th>a</th></tr></thead>"
         "<tbody><tr><td>1</td></tr></tbody><tfoot><tr><td>2</td></tr></tfoot></table>",
         "<table><tr><td align=\"center\">Flurstück</td></tr><tr><th align=\"center\">a</th></tr><tr><td>1</td></tr>"
         "<tr><td>2</td></tr></table>"},
        {"<table align=right border=1><tr><td>a<td colspan=2>b</tr><caption>T</caption></table>",
         "<table border=\"1\" align=\"right\"><tr><td colspan=\"3\" align=\"center\">T</td></tr>"
         "<tr><td>a</td><td colspan=\"2\">b</td></tr></table>"},
        {"<table><caption>T</caption></table>", "<p>T</p>"},
        {"<table border=0><tr><td>a</td></tr></table><table border><tr><td>b</td></tr></table>"
         "<table border=\"2\"><tr><td>c</td></tr></table>",
         "<table><tr><td>a</td></tr></table><table border=\"1\"><tr><td>b</td></tr></table>"
         "<table border=\"1\"><tr><td>c</td></tr></table>"},
        // Content a table holds outside its cells gets cells of its own.
        {"<table><tr>lose<td>a</td></tr>frei<td>b</td></table>",
         "<table><tr><td>lose</td><td>a</td></tr><tr><td>frei</td><td>b</td></tr></table>"},
        // A row span ends with the table.
        {"<table><tr><td rowspan=5>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr></table>"},
        {"<h2 align=center title=\"/dev/zero\">T</h2><strong>s</strong><em>e</em><u>u</u><hr><p>a<br>b</p>",
         "<h2 align=\"center\">T</h2><b>s</b><i>e</i><u>u</u><hr><p>a<br>b</p>"},
        {"<ul type=square><li>1<li>2</ul><ol><li>3</ol>", "<ul><li>1</li><li>2</li></ul><ol><li>3</li></ol>"},
        {"<pre>  a\n    b</pre>", "<pre>  a\n    b</pre>"},
        {"<font color=\"#FF00aa\" face=x>rot</font><font color=red>r</font><font color=\"#ff0000;x\">s</font>",
         "<font color=\"#ff00aa\">rot</font>rs"},
        // No attribute passes: no title (a tool tip), style, class, source, link or background.
        {"<p title=\"&lt;img src=/dev/zero&gt;\" style=\"background:url(/dev/zero)\" class=k onclick=x>A</p>",
         "<p>A</p>"},
        {"<table background=\"/dev/zero\"><tr><td background=\"/dev/zero\" bgcolor=red>x</td></tr></table>",
         "<table><tr><td>x</td></tr></table>"},
        {"<p><a href=\"file:///dev/zero\" title=t>Link</a> <img src=\"/dev/zero\" alt=\"Karte &lt;1&gt;\">"
         "<img src=\"/dev/zero\" width=100000 height=100000></p>",
         "<p>Link Karte &lt;1&gt;</p>"},
        {"<html><head><title>T</title><style>p{}</style><link rel=stylesheet href=\"/dev/zero\"></head>"
         "<body><script>document.write('x')</script><p>B</p><!-- <img src=/dev/zero> --></body></html>",
         "<p>B</p>"},
        // Text is text, also where it reads like markup.
        {"<p>&lt;img src=&quot;/dev/zero&quot;&gt; &amp; &#60;b&#62;</p>",
         "<p>&lt;img src=&quot;/dev/zero&quot;&gt; &amp; &lt;b&gt;</p>"},
        // Dropped blocks keep their lines; a list item outside a list is one of them.
        {"<div>A</div><div>B</div><span>C</span><center>D</center>", "A<br>B<br>C<br>D"},
        {"<li>lose</li><td>a</td><tr><td>b</td></tr>", "lose<br>a<br>b"},
        // A document type, entities and processing instructions name nothing that is read.
        {"<!DOCTYPE html SYSTEM \"file:///dev/zero\"><?xml-stylesheet href=\"/dev/zero\"?><p>&e; &nbsp;A</p>",
         "<p>&amp;e; \u00a0A</p>"},
        {"", ""},
    };
    for (const auto& [ein, aus] : fälle) {
        const InfoSeiteNeu s = InfoSeiteNeuSchreiben(QString::fromUtf8(ein));
        EXPECT_EQ(s.html, QString::fromUtf8(aus)) << ein;
        EXPECT_FALSE(s.begrenzt) << ein;
    }
}

// A span is read as browsers read it and clamped, in every spelling an answer can use.
TEST(Seitenneubau, SpannenBegrenzt)
{
    const std::pair<const char*, int> werte[] = {
        {"20480", 8}, {"+20480", 8}, {"020480", 8}, {" 3 ", 3}, {"2x", 2}, {"8", 8}, {"9", 8},
        {"1", 1}, {"0", 1}, {"-5", 1}, {"abc", 1}, {"", 1}, {"99999999999999999999999", 8},
    };
    for (const auto& [w, n] : werte)
        EXPECT_EQ(InfoSpanne(w), n) << w;
    for (const char* zelle : {"<td colspan=20480>", "<td COLSPAN=\"20480\">", "<td colspan='+20480'>",
                              "<td colspan=020480>", "<td colspan=&#50;0480>", "<TD ColSpan=\"&#x32;0480\">"})
        EXPECT_EQ(Neu(QString("<table><tr>") + zelle + "x</table>"), "<table><tr><td colspan=\"8\">x</td></tr></table>")
            << zelle;
    EXPECT_EQ(Neu("<table><tr><td rowspan=\"&#50;0480\">x<tr><td>y<tr><td>z<tr><td>w</table>"),
              "<table><tr><td rowspan=\"4\">x</td></tr><tr><td>y</td></tr><tr><td>z</td></tr><tr><td>w</td></tr></table>");
}

// The page keeps an alignment only when it is one of the four: a value that holds a quote
// (or anything else) adds no attribute.
TEST(Seitenneubau, AusrichtungNurVierWerte)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"left", "<p align=\"left\">x</p>"},         {"RIGHT", "<p align=\"right\">x</p>"},
        {" center ", "<p align=\"center\">x</p>"},   {"justify", "<p align=\"justify\">x</p>"},
        {"middle", "<p>x</p>"},                        {"", "<p>x</p>"},
        {"left\" title=\"&lt;img src=/dev/zero&gt;", "<p>x</p>"},
        {"right\"", "<p>x</p>"},                       {"center'", "<p>x</p>"},
        {"left&quot; onclick=&quot;x", "<p>x</p>"},
    };
    for (const auto& [wert, aus] : fälle) {
        const QString w = QString::fromUtf8(wert);
        const QChar q = w.contains('\'') ? QChar('"') : QChar('\'');
        EXPECT_EQ(Neu(QString("<p align=") + q + w + q + ">x</p>"), QString::fromUtf8(aus)) << wert;
    }
    EXPECT_EQ(Neu("<table><tr><td align='right\" x=\"'>a</td></tr></table>"), "<table><tr><td>a</td></tr></table>");
}

// libxml2 reads the answer only as one linear pass wrote it anew: a quoted value holds ">",
// the attributes of a start tag past their count or length are dropped, and what is never
// shown (comments, script content, declarations) stays out, also when it does not end.
TEST(Seitenneubau, AntwortVorDemLesenNeuGeschrieben)
{
    QString viele = "<p";
    for (int i = 0; i < HtmlHöchstAttribute - 1; ++i)
        viele += QString(" a%1=1").arg(i);
    const QString lang = "<p title=\"" + QString(HtmlHöchstMarkenlänge, 'x') + "\" align=center>x</p>";
    const std::pair<QString, QString> fälle[] = {
        {"<table><tr><td title=\"a>b\" align=right>x</td></tr></table>",
         "<table><tr><td align=\"right\">x</td></tr></table>"},
        {"<table><tr><td title='a\"b>c' align=right>x</td></tr></table>",
         "<table><tr><td align=\"right\">x</td></tr></table>"},
        {viele + " align=center>x</p>", "<p align=\"center\">x</p>"},
        {viele + " b align=center>x</p>", "<p>x</p>"},
        {lang, "<p>x</p>"},
        {"<p align=center title=\"" + QString(HtmlHöchstMarkenlänge, 'x') + "\">x</p>", "<p align=\"center\">x</p>"},
        {"a < b > c <3 </ d", "<p>a &lt; b &gt; c &lt;3 &lt;/ d</p>"},
        {"<script>if (a</b) x = '<b>';</script><b>y</b>", "<b>y</b>"},
        {"<STYLE>p{}</b></sTyLe><i>y</i>", "<i>y</i>"},
        {"<p>a</p><!-- <b>x</b>", "<p>a</p>"},
        {"<p>a</p><p title=\"<b>x</b>", "<p>a</p><p></p>"},
    };
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(Neu(ein), aus) << ein.left(200).toStdString();
}

// Answers shown together are read each on its own: one that ends inside an element whose
// content is not markup, inside a comment or inside a table takes nothing of the next one.
TEST(Seitenneubau, AntwortenJedeFürSich)
{
    for (const char* offen : {"<script>", "<style>", "<title>", "<noframes>", "<!--", "<table><tr><td>", "<p title=\"",
                              "<textarea>", "<b><i><u>"}) {
        const InfoSeiteNeu s = InfoSeitenNeuSchreiben({QString("<p>a</p>") + offen, "<h3>b</h3>"});
        EXPECT_TRUE(s.html.endsWith("<h3>b</h3>")) << offen << ": " << s.html.toStdString();
        EXPECT_EQ(s.html.count("<h3>"), 1) << offen;
    }
    EXPECT_EQ(InfoSeitenNeuSchreiben({"<p>a", "<b>b", "c"}).html, "<p>a</p><b>b</b><p>c</p>");
    // Each answer has its share of the page's bounds.
    auto zellen = [](int n) { return "<table>" + QString("<tr><td colspan=8>c").repeated(n) + "</table>"; };
    const int hälfte = InfoSeiteHöchstZellen / 2 / 8;
    InfoSeiteNeu s = InfoSeitenNeuSchreiben({zellen(hälfte), zellen(hälfte)});
    EXPECT_EQ(s.html.count("<table>"), 2);
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeitenNeuSchreiben({zellen(hälfte + 1), zellen(hälfte)});
    EXPECT_EQ(s.html.count("<table>"), 1);
    EXPECT_TRUE(s.begrenzt);
}

QString Tabellen(int tiefe) { return QString("<table><tr><td>").repeated(tiefe) + "x" + QString("</td></tr></table>").repeated(tiefe); }

// Each bound on both sides: within it the page keeps its form, past it the rest of the
// answer (and only that) is plain text or, past the reading bounds, cut.
TEST(Seitenneubau, Grenzen)
{
    // Kept elements inside one another.
    EXPECT_EQ(Neu(QString("<b>").repeated(InfoSeiteHöchstVerschachtelung) + "x"),
              QString("<b>").repeated(InfoSeiteHöchstVerschachtelung) + "x" + QString("</b>").repeated(InfoSeiteHöchstVerschachtelung));
    EXPECT_EQ(Neu(QString("<b>").repeated(InfoSeiteHöchstVerschachtelung + 1) + "x"),
              QString("<b>").repeated(InfoSeiteHöchstVerschachtelung) + QString("</b>").repeated(InfoSeiteHöchstVerschachtelung) +
                  "<p>x</p>");
    // Tables inside one another: past the bound, the innermost one's text.
    InfoSeiteNeu s = InfoSeiteNeuSchreiben(Tabellen(InfoSeiteHöchstTabellen));
    EXPECT_EQ(s.html.count("<table>"), InfoSeiteHöchstTabellen);
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(Tabellen(InfoSeiteHöchstTabellen + 1) + "<b>y</b>");
    EXPECT_EQ(s.html.count("<table>"), InfoSeiteHöchstTabellen);
    EXPECT_TRUE(s.html.endsWith("</table><p>x<br>y</p>")) << s.html.right(80).toStdString();
    EXPECT_TRUE(s.begrenzt);
    // Tables side by side.
    s = InfoSeiteNeuSchreiben(Tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl));
    EXPECT_EQ(s.html.count("<table>"), InfoSeiteHöchstTabellenAnzahl);
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(Tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl + 1));
    EXPECT_EQ(s.html.count("<table>"), InfoSeiteHöchstTabellenAnzahl);
    EXPECT_TRUE(s.html.endsWith("</table><p>x</p>"));
    // Cells as Qt lays them out: spans count, and so do the cells a short row is padded with.
    const QString breit = "<table>" + QString("<tr><td colspan=8>a").repeated(InfoSeiteHöchstZellen / 8) + "</table>";
    s = InfoSeiteNeuSchreiben(breit);
    EXPECT_EQ(s.html.count("<td colspan=\"8\">"), InfoSeiteHöchstZellen / 8);
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(breit + "<table><tr><td>y</table>");
    EXPECT_EQ(s.html.count("<table>"), 1);
    EXPECT_TRUE(s.html.endsWith("</table><p>y</p>"));
    auto aufgefüllt = [](int zeilen) {
        return "<table><tr>" + QString("<td>a").repeated(100) + QString("<tr><td>b").repeated(zeilen - 1) + "</table>";
    };
    EXPECT_EQ(Neu(aufgefüllt(InfoSeiteHöchstZellen / 100)).count("<table>"), 1);
    s = InfoSeiteNeuSchreiben(aufgefüllt(InfoSeiteHöchstZellen / 100 + 1));
    EXPECT_EQ(s.html.count("<table>"), 0);
    EXPECT_TRUE(s.html.startsWith("<p>a a a")) << s.html.left(80).toStdString();
    EXPECT_TRUE(s.begrenzt);
    // Items of one list, lines of preformatted text; a paragraph separator elsewhere is a blank.
    const QString punkte = "<ul>" + QString("<li>x").repeated(InfoSeiteHöchstPunkte);
    EXPECT_EQ(Neu(punkte), "<ul>" + QString("<li>x</li>").repeated(InfoSeiteHöchstPunkte) + "</ul>");
    s = InfoSeiteNeuSchreiben(punkte + "<li>y</ul><ul><li>z</ul>");
    EXPECT_EQ(s.html, "<ul>" + QString("<li>x</li>").repeated(InfoSeiteHöchstPunkte) + "</ul><p>y<br>z</p>");
    EXPECT_TRUE(s.begrenzt);
    const QString vor = "<pre>" + QString("a\n").repeated(InfoSeiteHöchstVorZeilen);
    EXPECT_EQ(Neu(vor + "b</pre>"), vor + "b</pre>");
    s = InfoSeiteNeuSchreiben(vor + "a\nb</pre><p>c</p>");
    EXPECT_EQ(s.html, vor + "a</pre><p>b<br>c</p>");
    EXPECT_TRUE(s.begrenzt);
    for (const QChar trenner : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)}) {
        s = InfoSeiteNeuSchreiben(vor + "a" + trenner + "b</pre>");
        EXPECT_EQ(s.html, vor + "a</pre><p>b</p>");
    }
    EXPECT_EQ(Neu(QString("<p>a") + QChar::ParagraphSeparator + "b</p>"), "<p>a b</p>");
    // Lines of the plain-text rest: the later ones run on in the last.
    s = InfoSeiteNeuSchreiben(QString("<b>").repeated(InfoSeiteHöchstVerschachtelung + 1) +
                              QString("<div>z</div>").repeated(InfoSeiteHöchstZeilen + 2));
    EXPECT_EQ(s.html.count("<br>"), InfoSeiteHöchstZeilen - 1);
    EXPECT_TRUE(s.html.endsWith("<br>z z z</p>"));
}

// The reading's own bounds: the tree's elements (the parser adds html and body) and depth,
// the answer's own start tags read at all and the text. Past the tree's bounds the rest is
// plain text; past the reading's, the rest is not shown.
TEST(Seitenneubau, Lesegrenzen)
{
    const QString ende = "<b>x</b>";
    auto brüche = [&](int n) { return QString("<br>").repeated(n) + ende; };
    InfoSeiteNeu s = InfoSeiteNeuSchreiben(brüche(HtmlBaumHöchstElemente - 3));
    EXPECT_TRUE(s.html.endsWith("<br><b>x</b>"));
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(brüche(HtmlBaumHöchstElemente - 2));
    EXPECT_TRUE(s.html.endsWith("<br><p>x</p>")) << s.html.right(40).toStdString();
    EXPECT_EQ(s.html.count("<br>"), HtmlBaumHöchstElemente - 2);
    EXPECT_TRUE(s.begrenzt);

    // html, body, the spans and the b.
    auto tief = [&](int n) { return QString("<span>").repeated(n) + ende; };
    s = InfoSeiteNeuSchreiben(tief(HtmlBaumHöchstTiefe - 3));
    EXPECT_EQ(s.html, "<b>x</b>");
    EXPECT_FALSE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(tief(HtmlBaumHöchstTiefe - 2));
    EXPECT_EQ(s.html, "<p>x</p>");
    EXPECT_TRUE(s.begrenzt);

    // The answer's own start tags: the br and the b.
    s = InfoSeiteNeuSchreiben(brüche(HtmlHöchstMarken - 1));
    EXPECT_TRUE(s.html.endsWith("<p>x</p>"));
    s = InfoSeiteNeuSchreiben(brüche(HtmlHöchstMarken));
    EXPECT_FALSE(s.html.contains("x"));
    EXPECT_TRUE(s.begrenzt);

    // Text: counted in UTF-8 bytes, cut before a character that does not fit whole.
    s = InfoSeiteNeuSchreiben(QString(HtmlHöchstZeichen, 'a'));
    EXPECT_EQ(s.html, "<p>" + QString(HtmlHöchstZeichen, 'a') + "</p>");
    EXPECT_FALSE(s.begrenzt);
    // What was left out is said.
    const QString gekürzt = "<p><i>" + QString::fromUtf8(InfoSeiteGekürzt).toHtmlEscaped() + "</i></p>";
    s = InfoSeiteNeuSchreiben(QString(HtmlHöchstZeichen, 'a') + "b");
    EXPECT_EQ(s.html, "<p>" + QString(HtmlHöchstZeichen, 'a') + "</p>" + gekürzt);
    EXPECT_TRUE(s.begrenzt);
    s = InfoSeiteNeuSchreiben(QString(HtmlHöchstZeichen - 1, 'a') + QString::fromUtf8("ä"));
    EXPECT_EQ(s.html, "<p>" + QString(HtmlHöchstZeichen - 1, 'a') + "</p>" + gekürzt);
}

}  // namespace

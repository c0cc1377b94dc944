#pragma once
// Hostile answer pages of web map services: what the information page must show quickly and
// without reading any file or address the page names. The hostile-page test runs each
// through the map's info tool; bench_infoseite times each in the view and in the print.
#include <QList>
#include <QString>
#include <vector>

#include "map/info/htmlbaum.h"
#include "map/info/seitenneubau.h"

// Tables inside one another around an "x".
inline QString Tabellen(int tiefe, const QString& auf = "<table><tr><td>")
{
    return auf.repeated(tiefe) + "x" + QString("</td></tr></table>").repeated(tiefe);
}

// The pages of this round and the last ones, and their bypasses. Most name a file of the
// test (a named pipe that nobody writes to) as picture, background, style sheet and tool tip
// (last: Qt's reader drops what follows a style sheet link). `bilder`: pictures would stretch
// the page. `tipp`: the page's text carries a tool tip that names the pipe.
// `zweite`: a second service answers this after the page, on the same page; its heading and
// its text must show whatever the first one leaves open. `dienste`: so many services answer
// the page, each the same, on one page.
struct FeindlicheSeite
{
    FeindlicheSeite(const char* name, const QString& html, bool bilder = false, bool tipp = false,
                    const QString& zweite = QString(), int dienste = 1)
        : name(name), html(html), bilder(bilder), tipp(tipp), zweite(zweite), dienste(dienste)
    {
    }
    const char* name;
    QString html;
    bool bilder;
    bool tipp;
    QString zweite;
    int dienste;
};

inline std::vector<FeindlicheSeite> FeindlicheSeiten(const QString& rohr)
{
    const QString fkz = "FKZ 12-0001";
    const QString fremd = "<img src=\"" + rohr + "\">< img src=\"" + rohr + "\"><table background=\"" + rohr +
                          "\"><tr><td>.</td></tr></table><link rel=stylesheet href=\"" + rohr + "\">";
    QString bilder = "<p>" + fkz + "</p>";
    while (bilder.size() < 4500)
        bilder += "< img width=100000 height=100000 src=\"" + rohr + "\">";
    QString viele = "<p>" + fkz + "</p>";
    for (int i = 0; i < 4000; ++i)
        viele += QString("<img src=\"http://127.0.0.1:9/%1.png\">").arg(i);
    for (int i = 0; i < 150; ++i)
        viele += QString("<table background=\"/tmp/%1.png\"><tr><td>.</td></tr></table>").arg(i);
    const QString wort = "<p>" + fkz + " " + QString(3500 << 10, 'x') + "</p>";
    // Table spans in the spellings Qt's reader takes up to 20,480.
    auto spannen = [](const QString& zeile, int n) { return "<table>" + zeile.repeated(n); };
    const QString spanne = "<tr><td colspan=20480>x";
    QString schreibweisen = "<table>";
    for (const char* z : {"<tr><td colspan=\"20480\">x", "<tr><TD COLSPAN=20480>x", "<tr><td colspan=+20480>x",
                          "<tr><td colspan=020480>x", "<tr><td colspan=&#50;0480>x", "<tr><td rowspan='20480'>x",
                          "<tr><td ROWSPAN=+20480 colspan=&#x32;0480>x"})
        schreibweisen += QString::fromUtf8(z).repeated(60);
    const QString tipp = "<img src='" + rohr + "'>";
    // Qt lays out what stands in a table about twice for each table around it: rows and
    // paragraphs of a few kB nested eight tables deep took seconds. Also as deep as the page
    // keeps tables, with as many rows and lines as the reader and the page let through.
    const QString acht = QString("<table><tr><td>").repeated(8);
    const QString tief = QString("<table><tr><td>").repeated(InfoSeiteHöchstTabellen);
    // libxml2's reader: one start tag of many attributes, and end tags that match nothing
    // searching a deep stack of open elements.
    QString attribute = "<p>" + fkz + "</p><p";
    for (int i = 0; i < 60000; ++i)
        attribute += QString(" a%1").arg(i);
    attribute += ">x</p>";
    const QString endtags = "<p>" + fkz + "</p>" + QString("<q>").repeated(49990) + QString("</y>").repeated(200000);
    // An answer that ends inside an element whose content is not markup, with a heading and
    // a table of its own in place of the next answer's.
    const QString gefälscht = "<table > <td># Anfrage [ BB-TOP ]</td> </table><table><tr><td>FKZ 99-9999</td></tr></table>";
    const QString zweite = "<p>" + fkz + "</p>";
    // Qt lays out every combining mark on one letter at a cost of its own, many times that of
    // a letter (more in a table in a table, and again in the print). A mis-decoded umlaut
    // pair ("ü" read as two letters) is repaired before the page is written: written once.
    // The marks stand where their stack does not reach the line of the number (above it
    // poppler's reading of the print would take the number's words apart).
    const QString marken = "a" + QString(32000, QChar(0x0301));
    const QString umlaut = "<p>" + fkz + " Fl" + QChar(0xC3) + QChar(0xBC) + "r</p>";
    const QString jeBuchstabe = ("a" + QString(InfoSeiteHöchstMarken, QChar(0x0323)) + " ").repeated(HtmlHöchstZeichen / 18);
    // As many marks on each character as count toward no bound of marks (four, of two
    // classes, that compose with no letter), or two (those Qt takes longest for), on as many
    // characters as the text bound lets through.
    const QString vierJeBuchstabe =
        ("x" + QString(QChar(0x0323)) + QChar(0x0301) + QChar(0x0302) + QChar(0x0308) + " ").repeated(HtmlHöchstZeichen / 10);
    const QString zweiJeBuchstabe = ("x" + QString(QChar(0x0323)) + QChar(0x0301) + " ").repeated(HtmlHöchstZeichen / 6);
    // Runs of as many marks as one character may carry, with a character between them that
    // shows nothing (a format character): Qt stacks them all on the one letter. 64 kB of text,
    // as much as the text bound lets through before the number.
    auto zwischenFormat = [](const QList<char32_t>& format) {
        QString t = "a";
        for (qsizetype i = 0, bytes = 1; bytes < 65400; ++i) {
            const QString lauf = QString(InfoSeiteHöchstMarken, QChar(0x0301)) + QString::fromUcs4(&format[i % format.size()], 1);
            t += lauf;
            bytes += lauf.toUtf8().size();
        }
        return t;
    };
    const QString richtung = zwischenFormat({0x200E});
    const QString formate = zwischenFormat({0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2060, 0xFEFF, 0x00AD, 0xE0001});
    // The answers of many services, each as long as an answer may be, or as slow to read.
    const QString lang = "<p>" + fkz + "</p>" + QString("<div>a</div>").repeated(((4 << 20) - 64) / 12);
    const QString nullen = "<p>" + fkz + "</p>" + QString("&#0;").repeated(140000);
    return {
        {"257 Bytes colspan", "<p>" + fkz + "</p>" + spannen(spanne, 10)},
        {"1.2 kB mehr colspan", "<p>" + fkz + "</p>" + spannen(spanne, 58)},
        {"46 kB colspan", "<p>" + fkz + "</p>" + spannen(spanne, 1840)},
        {"23 kB rowspan", "<p>" + fkz + "</p>" + spannen("<tr><td rowspan=20480>x", 1000)},
        {"Schreibweisen der Spannen", "<p>" + fkz + "</p>" + schreibweisen},
        {"title als Tipp", "<p><span title=\"" + tipp + "\">" + fkz + "</span></p><table><tr><td title=\"" + tipp +
                               "\">" + fkz + "</td></tr></table>", false, true},
        {"Dokumenttyp und Entitäten", "<!DOCTYPE html SYSTEM \"" + rohr + "\" [<!ENTITY e SYSTEM \"" + rohr +
                                          "\">]><?xml-stylesheet href=\"" + rohr + "\"?><p>&e; " + fkz + "</p>"},
        {"140 kB < table>", "<p>" + fkz + "</p>" + QString("< table><tr><td>.").repeated(8300) + fremd},
        {"4.5 kB < img>", bilder, true},
        {"557 Bytes <b x=a'>", ("<b x=a'>" + QString("<table><tr><td>").repeated(35) + fkz + "'").leftJustified(557)},
        {"Tabellen 1000 tief", Tabellen(1000).replace("x", fkz) + fremd},
        {"ein Riesenbild", "<p>" + fkz + "</p><img width=100000 height=100000 src=\"" + rohr + "\">" + fremd, true},
        {"4000 Bilder", viele + fremd},
        {"3 MB Bild im Text", "<p>" + fkz + "</p><img src=\"data:image/png;base64," + QString(3 << 20, 'A') + "\">"},
        {"Wort von 3.5 MB", wort},
        {"Wort von 400 kB", wort.left(400 << 10)},
        {"Listen 2000 tief", QString("<ol><li>").repeated(1980) + fkz + fremd},
        {"4 MB Zeilen", "<p>" + fkz + "</p>" + QString("<div>a</div>").repeated(300000)},
        {"38 kB Zeilen in 8 Tabellen", acht.left(acht.size() - 15) + "<p>" + fkz + "</p><table>" +
                                             QString("<tr><td>c</td></tr>").repeated(2000)},
        {"28 kB Absätze in 8 Tabellen", acht + "<p>" + fkz + "</p>" + QString("abc<br>").repeated(4000)},
        {"Zellen so tief wie erlaubt", tief.left(tief.size() - 15) + "<p>" + fkz + "</p><table>" +
                                           QString("<tr><td>c</td></tr>").repeated(InfoSeiteHöchstZellen)},
        // As many cells as a page keeps (the table around counts its one), in rows the tree
        // holds whole, and a few more (the table is then shown as text).
        {"Zellen so viele wie erlaubt zwei Tabellen tief", tief.left(tief.size() - 15) + "<p>" + fkz + "</p><table>" +
                                                           QString("<tr><td colspan=8>c</td></tr>").repeated(InfoSeiteHöchstZellen / 8 - 1)},
        {"Tabelle von 2408 Zellen zwei Tabellen tief", tief.left(tief.size() - 15) + "<p>" + fkz + "</p><table>" +
                                                           QString("<tr><td colspan=8>c</td></tr>").repeated(301)},
        {"Zeilen so tief wie erlaubt", tief + "<p>" + fkz + "</p>" + QString("abc<br>").repeated(HtmlBaumHöchstElemente)},
        {"Text so tief wie erlaubt", tief + "<p>" + fkz + "</p>" + QString("abc ").repeated(HtmlHöchstZeichen / 4)},
        // Qt's time for a list grows with the square of its items; it begins a paragraph at
        // each line of preformatted text and at each paragraph separator.
        {"eine Liste so lang wie erlaubt", "<p>" + fkz + "</p><ul>" + QString("<li>x").repeated(HtmlBaumHöchstElemente)},
        {"vorformatierte Zeilen so tief wie erlaubt",
         tief + "<p>" + fkz + "</p><pre>" + QString("\n").repeated(HtmlHöchstZeichen)},
        {"vorformatierte Zeilentrenner so tief wie erlaubt",
         tief + "<p>" + fkz + "</p><pre>" + QString("x").append(QChar::LineSeparator).repeated(HtmlHöchstZeichen / 4)},
        {"Absatztrenner so tief wie erlaubt",
         tief + "<p>" + fkz + "</p><p>" + QString("x").append(QChar::ParagraphSeparator).repeated(HtmlHöchstZeichen / 4)},
        {"409 kB Attribute eines Tags", attribute},
        {"950 kB Endtags ohne Anfang", endtags},
        {"Antwort endet in <script>", "<p>a</p><script>" + gefälscht, false, false, zweite},
        {"Antwort endet in <style>", "<p>a</p><style>" + gefälscht, false, false, zweite},
        {"Antwort endet in <title>", "<p>a</p><title>" + gefälscht, false, false, zweite},
        {"Antwort endet in <noframes>", "<p>a</p><noframes>" + gefälscht, false, false, zweite},
        {"Antwort endet in <!--", "<p>a</p><!--" + gefälscht, false, false, zweite},
        {"32000 Akzente auf einem Buchstaben im Absatz", "<p>" + marken + "</p><p>" + fkz + "</p>"},
        {"32000 Akzente zwei Tabellen tief", tief + "<p>" + marken + "</p><p>" + fkz + "</p>"},
        {"32000 Akzente im Absatz, mit Umlautpaar", "<p>" + marken + "</p>" + umlaut},
        {"32000 Akzente zwei Tabellen tief, mit Umlautpaar", tief + "<p>" + marken + "</p>" + umlaut},
        {"Akzente so viele wie erlaubt zwei Tabellen tief", tief + "<p>" + fkz + "</p>" + jeBuchstabe},
        {"vier Akzente je Buchstabe zwei Tabellen tief", tief + "<p>" + fkz + "</p>" + vierJeBuchstabe},
        {"zwei Akzente je Buchstabe zwei Tabellen tief", tief + "<p>" + fkz + "</p>" + zweiJeBuchstabe},
        {"Akzente zwischen Richtungszeichen zwei Tabellen tief", tief + "<p>" + richtung + "</p><p>" + fkz + "</p>"},
        {"Akzente zwischen Formatzeichen zwei Tabellen tief", tief + "<p>" + formate + "</p><p>" + fkz + "</p>"},
        {"20 Antworten von 4 MiB", lang, false, false, QString(), 20},
        {"20 Antworten mit 140000 &#0;", nullen, false, false, QString(), 20},
    };
}

#pragma once
// The page the information views show of a service's answer, written by the program
// itself. The answer is read by libxml2 (htmlbaum.h); from its tree the page keeps only
// paragraphs and line breaks, headings, bold, italic and underlined text, lists,
// preformatted text, horizontal rules, tables (rows, header cells, captions, spans up to
// InfoSeiteHöchstSpanne, alignment, a border or none) and text colours written as #rrggbb.
// Everything else is dropped and its text kept: no other attribute (no title, style, class,
// source, link or background), no picture (its alt text stays), a link is its text.
//
// The page stays within bounds that Qt lays out at once: kept elements nested at most
// InfoSeiteHöchstVerschachtelung deep, at most InfoSeiteHöchstTabellenAnzahl tables nested
// at most InfoSeiteHöchstTabellen deep, at most InfoSeiteHöchstZellen table cells counted
// as Qt lays them out (rows times the widest row, spans included), at most
// InfoSeiteHöchstPunkte items in a list and InfoSeiteHöchstVorZeilen lines of preformatted
// text (a paragraph separator in other text is a blank), HtmlHöchstZeichen characters of
// text as shown (outside preformatted text a run of white space is one; a mark stacked on
// another counts as InfoSeiteMarkenKosten), at most
// InfoSeiteHöchstMarken combining marks on one character in every text it writes and
// InfoSeiteHöchstMarkenSeite on the page past InfoSeiteFreieMarken of each character. Past
// a bound, the rest of the answer is shown as plain text, in at most InfoSeiteHöchstZeilen
// lines (later lines run on in the last). Qt's time grows with every element, cell, line and
// character, and printing a page costs about as much again as showing it; the bounds are set so that the
// worst page they let through shows, and prints, in less than half a second of the program's
// time (bench_infoseite), while a table of some hundred rows keeps its form. The time also
// grows with every table around the content, as Qt lays out a table's content again for
// each one: a few kB of rows eight tables deep took seconds, so a page keeps two (a layout
// table around a table of values).
#include <QString>
#include <QStringList>

#include <vector>

constexpr int InfoSeiteHöchstVerschachtelung = 32;
constexpr int InfoSeiteHöchstTabellen = 2;
constexpr int InfoSeiteHöchstTabellenAnzahl = 200;
constexpr int InfoSeiteHöchstZellen = 2400;
constexpr int InfoSeiteHöchstZeilen = 1500;
constexpr int InfoSeiteHöchstSpanne = 8;
// Items of one list (Qt's time grows with their square) and lines of preformatted text.
constexpr int InfoSeiteHöchstPunkte = 500;
constexpr int InfoSeiteHöchstVorZeilen = 1500;
// Combining marks on one character (accents, as a letter with a few; Qt lays out each mark
// of a character at many times the cost of a letter): those past the bound are dropped. A
// format character (Unicode's Cf: the zero-width ones, the direction marks, the soft hyphen)
// between them shows nothing and does not end the character's marks. What composes is
// composed first (NFC): a letter and its accent sent apart are one character again. Marks on
// the whole page: of each character, those past InfoSeiteFreieMarken count, as honest text of
// any script carries no more on one character (Devanagari a vowel sign and a nasal mark on a
// consonant with its nukta, Thai a vowel and a tone mark, Hebrew a point, a dagesh and a
// cantillation mark); those past the page's bound are dropped, and the page says that text
// was left out. The page's bound holds should marks still come together on one character some
// other way: so many on one, two tables deep, print in about a tenth of a second (four times
// as many took 1.8 s).
constexpr int InfoSeiteHöchstMarken = 16;
constexpr int InfoSeiteFreieMarken = 4;
// Qt lays out a mark stacked on another mark of its character at about the cost of a few
// letters (a letter's first mark at the cost of one): toward the text bound, a stacked mark
// counts as so many characters, so that a page of them takes no longer than a page of text.
constexpr int InfoSeiteMarkenKosten = 8;
constexpr int InfoSeiteHöchstMarkenSeite = 2048;

// The line that ends the page of an answer of which text was left out.
constexpr char InfoSeiteGekürzt[] = "Die Antwort ist länger als angezeigt; der Rest wurde weggelassen.";

struct InfoSeiteNeu
{
    QString html;
    // Whether a bound was reached (the rest shown as plain text, or cut).
    bool begrenzt = false;
    // Whether text of an answer was left out (its page then ends with InfoSeiteGekürzt).
    bool gekürzt = false;
    // The page of each answer, in their order (html is these joined).
    QStringList seiten;
};

// The page of one service's answer (the answers of a fuzz target, too).
InfoSeiteNeu InfoSeiteNeuSchreiben(const QString& antwort);
// The page of several answers shown together, in their order (the first one may begin with
// the program's own heading): each is read and written on its own, with its share of the
// reading bounds and of the page's (the bytes, cells, tables, lines, marks and text;
// nesting, depth and the items of one list hold for each as they stand), and the written
// pages are joined, so that no answer reaches into the next one's page or its heading. The
// bounds are shared by need: an answer gets what it needs up to an equal share of what the
// others leave. The page reads at most twice its byte bound, however many answers it joins.
InfoSeiteNeu InfoSeitenNeuSchreiben(const QStringList& antworten);

// The most that any one of answers of these needs gets of a bound `gesamt`, shared out as the
// page of several answers shares its bounds (by need, max-min fair).
qsizetype InfoHöchsterAnteil(const std::vector<qsizetype>& bedarf, qsizetype gesamt);

// A span value as browsers read it (blanks, a "+", digits; anything else counts 1),
// clamped to 1 ... InfoSeiteHöchstSpanne.
int InfoSpanne(const QString& wert);

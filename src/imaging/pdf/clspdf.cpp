// The document, its pages and the running text, and the byte layout of the file.
#include "imaging/pdf/clspdf.h"
#include "imaging/pdf/pdftext.h"
#include <QDateTime>
#include <QFile>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/zitat.h"

// Builds a PDF in memory by appending objects to doc and noting their byte offsets for the
// cross-reference table. PrintLine opens a page on its first line and closes a full one only when
// a further line arrives. StartPage and EndPage frame the page's content stream and merge in the
// drawings collected in pageText, under the text at the start and over it at the end. value()
// finishes the open page, adds page tree and table, keeps the result in fertig and rolls doc and
// the counters back. A change that affects finished output must clear docComplete, or value()
// returns the old bytes.
bool PDFFlag = false;

namespace {
constexpr char CR = '\r';

QByteArray Ganzzahl(std::int64_t n) { return QByteArray::number(static_cast<qlonglong>(n)); }

// With 0 lines PrintLine would find its page full at lineNumber 0 and call EndPage before a page
// was started.
void ZeilenzahlPrüfen(std::int16_t zeilen)
{
    if (zeilen < 1)
        throw std::invalid_argument("Fehler: [LinesPerPage muss mindestens 1 sein]");
}
}

QByteArray PDFZahl(double wert)
{
    // Counts in thousandths, rounded: 12.3456 becomes 12346 and is split below into 12 and 346.
    // Values that round to nothing give "0", so "-0" cannot appear.
    const double n = std::floor(wert * 1000.0 + 0.5);
    if (!std::isfinite(n) || n == 0)
        return QByteArrayLiteral("0");
    const bool negativ = n < 0;
    const auto a = static_cast<std::uint64_t>(negativ ? -n : n);
    QByteArray text = negativ ? QByteArrayLiteral("-") : QByteArray();
    text += QByteArray::number(static_cast<qulonglong>(a / 1000));
    if (const unsigned rest = a % 1000) {
        // Padding keeps the place value: 0.05 leaves the rest 50, padded to "050" and trimmed to
        // "05". The rest is not 0 here, so the loop stops at a digit.
        QByteArray nach = QByteArray::number(rest).rightJustified(3, '0');
        while (nach.endsWith('0'))
            nach.chop(1);
        text += '.' + nach;
    }
    return text;
}

QByteArray PDFKurzzahl(float wert)
{
    char puffer[64];
    // Fixed notation is required because PDF numbers have no exponent form.
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed);
    if (fehler != std::errc())
        return PDFZahl(wert);
    return QByteArray(puffer, static_cast<qsizetype>(ende - puffer));
}

clsPDF::clsPDF()
{
    setDropBlankPages(true);
    setFontSize(10);
    setNewPageString(QString(QChar(12)));
    setPaperSize(5);
    setLinesPerPage(72);
    setLeftMargin(80);
    setTopMargin(60);
    setFillMode(0);
    // Slot 0 stays unused because pages and objects count from 1. Both tables grow on demand.
    pageObjects.resize(16 + 1);
    objectOffsets.resize(64 + 1);
    Clear(0, 0);
}

// ---- properties ----

float clsPDF::Seitenhöhe() const { return orientation == 0 ? paperHeight : paperWidth; }
// The paper size is stored upright and swapped on reading: 596 by 842 reports a height of 596 when
// orientation is not 0.
float clsPDF::Height() const { return Seitenhöhe(); }
float clsPDF::Width() const { return orientation == 0 ? paperWidth : paperHeight; }

void clsPDF::setHeight(float höhe)
{
    paperHeight = höhe;
    paperSize = 0;
    docComplete = false;
}

void clsPDF::setWidth(float breite)
{
    paperWidth = breite;
    paperSize = 0;
    docComplete = false;
}

void clsPDF::setPaperSize(std::int32_t code)
{
    paperSize = code;
    if (code >= 1 && code <= 8) {
        // Starts at the largest sheet and halves the longer side once per step. Code 5 runs
        // through 1685 x 2384, 1192 x 1685 and 842 x 1192 to 596 x 842. Codes outside 1 to 8 keep
        // the present dimensions.
        std::int32_t w = 2384, h = 3371;
        for (std::int32_t i = 1; i < code; ++i) {
            const std::int32_t neu = h / 2;
            h = w;
            w = neu;
        }
        paperWidth = static_cast<float>(w);
        paperHeight = static_cast<float>(h);
    }
    docComplete = false;
}

void clsPDF::setLinesPerPage(std::int16_t zeilen)
{
    ZeilenzahlPrüfen(zeilen);
    linesPerPage = zeilen;
}

// ---- document bytes ----

void clsPDF::Zeile(const QByteArray& text)
{
    doc += text;
    doc += CR;
}

// The offset must be taken before the object's line is appended, since the cross-reference table
// points at the first digit of the number.
void clsPDF::ObjektZeileReserviert(std::int32_t nummer)
{
    if (static_cast<std::size_t>(nummer) >= objectOffsets.size())
        objectOffsets.resize(static_cast<std::size_t>(nummer) * 2 + 1);
    objectOffsets[static_cast<std::size_t>(nummer)] = doc.size();
    Zeile(Ganzzahl(nummer) + " 0 obj");
}

std::int32_t clsPDF::NummerReservieren() { return ++objectCount; }

void clsPDF::ObjektBeginn()
{
    ObjektZeileReserviert(NummerReservieren());
    Zeile("<<");
}

void clsPDF::ObjektEnde()
{
    Zeile(">>");
    Zeile("endobj");
}

void clsPDF::Kopf()
{
    Zeile("%PDF-1.1");
    // Bytes above 127 in a comment line tell transfer programs that the file is binary.
    Zeile(QByteArray("%\xE2\xE3\xCF\xD3"));
    ObjektBeginn(); // 1: information
    Zeile("/CreationDate (D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
    Zeile("/Producer (Katavo)");
    ObjektEnde();
    ObjektBeginn(); // 2: catalogue
    Zeile("/Type /Catalog");
    Zeile("/Pages 3 0 R");
    ObjektEnde();
    NummerReservieren(); // 3: the page tree, written last
    ObjektBeginn();      // 4: the font
    Zeile("/Type /Font");
    Zeile("/Subtype /Type1");
    Zeile("/Name /F1");
    Zeile("/BaseFont /Arial");
    Zeile("/Encoding /WinAnsiEncoding");
    ObjektEnde();
    ObjektBeginn(); // 5: the resources all pages share
    Zeile("/Font << /F1 4 0 R >>");
    Zeile("/ProcSet [ /PDF /Text ]");
    ObjektEnde();
}

// Only appends to doc, apart from the offset of object 3, which is overwritten on each run. That
// lets value() undo it by truncating.
void clsPDF::Abschluss()
{
    ObjektZeileReserviert(3);
    Zeile("<<");
    Zeile("/Type /Pages");
    Zeile("/Count " + Ganzzahl(pageCount));
    // The box stands in the page tree and is inherited by every page, so the size and orientation
    // at delivery apply to earlier pages too.
    if (orientation == 0)
        Zeile("/MediaBox [0 0 " + PDFKurzzahl(paperWidth) + " " + PDFKurzzahl(paperHeight) + "]");
    else
        Zeile("/MediaBox [0 0 " + PDFKurzzahl(paperHeight) + " " + PDFKurzzahl(paperWidth) + "]");
    QByteArray kids = "/Kids [ ";
    for (std::int32_t i = 1; i <= pageCount; ++i)
        kids += Ganzzahl(pageObjects[static_cast<std::size_t>(i)]) + " 0 R ";
    Zeile(kids + "]");
    ObjektEnde();

    const qsizetype xref = doc.size();
    Zeile("xref");
    Zeile("0 " + Ganzzahl(objectCount + 1));
    doc.reserve(doc.size() + 20 * (objectCount + 1) + 128);
    // Each entry must be exactly 20 bytes, because readers compute its position. The trailing
    // blank together with the CR forms the two-byte line end.
    Zeile("0000000000 65535 f ");
    for (std::int32_t n = 1; n <= objectCount; ++n)
        Zeile(Ganzzahl(objectOffsets[static_cast<std::size_t>(n)]).rightJustified(10, '0') + " 00000 n ");
    Zeile("trailer");
    Zeile("<<");
    Zeile("/Size " + Ganzzahl(objectCount + 1));
    Zeile("/Root 2 0 R");
    Zeile("/Info 1 0 R");
    Zeile(">>");
    Zeile("startxref");
    Zeile(Ganzzahl(xref));
    Zeile("%%EOF");
}

// ---- pages ----

void clsPDF::Clear(std::int16_t neueSchrift, std::int16_t neueZeilen)
{
    // Checked before anything changes, so a refused value leaves the document as it was. 0 keeps
    // the present setting.
    if (neueZeilen != 0)
        ZeilenzahlPrüfen(neueZeilen);
    if (neueSchrift != 0)
        fontSize = neueSchrift;
    if (neueZeilen != 0)
        linesPerPage = neueZeilen;
    pageCount = 0;
    lineNumber = 0;
    // Must be 0 before Kopf() runs: the pages refer to objects 3, 4 and 5 by fixed numbers.
    objectCount = 0;
    doc.clear();
    pageText.clear();
    Kopf();
    docComplete = false;
    SetPendingOperator(QByteArray());
}

void clsPDF::StartPage()
{
    ++pageCount;
    if (static_cast<std::size_t>(pageCount) >= pageObjects.size())
        pageObjects.resize(static_cast<std::size_t>(pageCount) * 2 + 1);
    ObjektBeginn();
    // A page takes three consecutive numbers: page, contents, length. The first page gets 6, 7 and
    // 8. No other object may be numbered before EndPage writes the length.
    const std::int32_t seite = objectCount;
    pageObjects[static_cast<std::size_t>(pageCount)] = seite;
    Zeile("/Type /Page");
    Zeile("/Parent 3 0 R");
    Zeile("/Resources 5 0 R");
    Zeile("/Contents " + Ganzzahl(seite + 1) + " 0 R");
    ObjektEnde();

    ObjektBeginn();
    // The length is unknown until the stream ends, so it is given as a reference to a later
    // object.
    Zeile("/Length " + Ganzzahl(seite + 2) + " 0 R");
    Zeile(">>");
    // The keyword's line must end in CR LF or LF: a lone CR would be taken as stream data.
    doc += "stream\r\n";
    streamStart = doc.size();

    // Every content stream begins with black and the default line width, so only differing
    // settings have to be written again.
    pendingWidth = drawWidth != 0;
    pendingStroke = drawColor != 0;
    pendingFill = fillColor != 0;
    SetPendingOperator(QByteArray());
    curX = 0;
    curY = paperHeight;
    if (PageStarted)
        PageStarted();
    FlushPendingOperator();
    doc += pageText;
    pageText.clear();

    // Text is painted in the fill colour, so black is restored for the running text.
    if (fillColor != 0) {
        Zeile("0 g");
        // Drawings made while the page is open come after the text: they need their fill
        // colour again.
        pendingFill = true;
    }
    Zeile("BT");
    Zeile("/F1 " + Ganzzahl(fontSize) + " Tf");
    // The ' operator moves down one line before it shows text. With height 842, top margin 60 and
    // size 10 the block starts at 782 and the first baseline is 772.
    Zeile(PDFKurzzahl(leftMargin) + " " + PDFKurzzahl(Seitenhöhe() - topMargin) + " Td");
    Zeile(Ganzzahl(fontSize) + " TL");
}

void clsPDF::EndPage()
{
    // The text block must be closed first, because the drawings appended below contain path
    // operators and text blocks of their own.
    Zeile("ET");
    if (PageFinished)
        PageFinished();
    FlushPendingOperator();
    doc += pageText;
    pageText.clear();
    // Measured before "endstream" is appended, so that only stream bytes count.
    const qsizetype länge = doc.size() - streamStart;
    Zeile("endstream");
    Zeile("endobj");
    ObjektZeileReserviert(NummerReservieren());
    Zeile(Ganzzahl(länge));
    Zeile("endobj");
    // 0 means that no page is open; PrintLine starts one on the next line.
    lineNumber = 0;
    docComplete = false;
}

// ---- running text ----

void clsPDF::PrintLine(const QString& text)
{
    // A full page stays open until another line comes, so a text of exactly linesPerPage lines
    // leaves no blank page behind.
    if (lineNumber == linesPerPage)
        EndPage();
    if (lineNumber == 0)
        StartPage();
    doc += '(';
    PDFEscapedAnhängen(text, doc);
    doc += ")'\r";
    ++lineNumber;
    docComplete = false;
}

void clsPDF::NewPage(std::int16_t neueSchrift, std::int16_t neueZeilen)
{
    if (neueZeilen != 0)
        ZeilenzahlPrüfen(neueZeilen);
    if (neueSchrift != 0)
        fontSize = neueSchrift;
    if (neueZeilen != 0)
        linesPerPage = neueZeilen;
    // The next page is not started here but by the next PrintLine, so PageStarted is raised only
    // then.
    if (lineNumber > 0) {
        EndPage();
    } else if (!dropBlankPages) {
        StartPage();
        EndPage();
    }
}

void clsPDF::PrintText(const QString& text)
{
    QString trenner = QStringLiteral("\r\n");
    // Pairs are tried before single characters: "a\r\nb" must give two lines without a stray "\n".
    // The first separator found splits the whole text.
    for (const char* t : {"\r\n", "\n\r", "\r\r", "\n", "\r"}) {
        if (text.contains(QLatin1String(t))) {
            trenner = QLatin1String(t);
            break;
        }
    }
    const QStringList zeilen = text.split(trenner);
    for (const QString& zeile : zeilen) {
        // Only a line that consists entirely of newPageString breaks the page; inside a longer
        // line it is printed as text.
        if (zeile == newPageString)
            NewPage(0, 0);
        else
            PrintLine(zeile);
    }
}

void clsPDF::PrintFile(const QString& dateiname)
{
    QString text;
    // An empty or unreadable file leaves text empty, and PrintText then prints one blank line.
    QFile datei(dateiname);
    if (datei.size() > 0 && datei.open(QIODevice::ReadOnly))
        text = VonAnsi(datei.readAll());
    PrintText(text);
}

// ---- delivery ----

QByteArray clsPDF::value()
{
    // EndPage below raises PageFinished. A handler that calls value() gets the previous result
    // here instead of recursing.
    if (docComplete || inAbschluss)
        return fertig;
    inAbschluss = true;
    const qsizetype docLänge = doc.size();
    const std::int16_t zeilen = lineNumber;
    const std::int32_t seiten = pageCount;
    const std::int32_t objekte = objectCount;
    const QByteArray seitentext = pageText;
    const QByteArray operatorText = pendingOp;
    const bool stroke = pendingStroke, fill = pendingFill, breite = pendingWidth;
    const float x = curX, y = curY;
    try {
        // Runs PageFinished for a page that may go on afterwards, so the handler can run again for
        // the same page.
        if (lineNumber > 0)
            EndPage();
        Abschluss();
    } catch (...) {
        doc.truncate(docLänge);
        inAbschluss = false;
        throw;
    }
    fertig = doc;
    // Set only after EndPage, which clears it.
    docComplete = true;
    // fertig keeps the full bytes, while doc returns to the open page and takes further lines
    // there.
    doc.truncate(docLänge);
    lineNumber = zeilen;
    pageCount = seiten;
    objectCount = objekte;
    pageText = seitentext;
    pendingOp = operatorText;
    pendingStroke = stroke;
    pendingFill = fill;
    pendingWidth = breite;
    curX = x;
    curY = y;
    inAbschluss = false;
    return fertig;
}

bool clsPDF::SavePDF(const QString& dateiname, QString* fehler)
{
    // The document is complete before the file is touched, so an exception while building it
    // cannot affect the target.
    const QByteArray inhalt = value();
    AtomarDatei datei(dateiname);
    // A short write counts as a failure, just like a failed open or commit.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() || !datei.commit()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + datei.errorString() + QStringLiteral("]\nDie PDF-Datei ")
                + PfadText(dateiname) + QStringLiteral(" kann nicht geschrieben werden.");
        datei.cancelWriting();
        return false;
    }
    if (fehler)
        fehler->clear();
    return true;
}

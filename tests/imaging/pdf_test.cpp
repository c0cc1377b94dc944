// The PDF writer: file layout, running text, drawing operators, pictures; checked byte for
// byte and by qpdf and poppler.
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include "imaging/pdf/clspdf.h"
#include "imaging/pdf/rle.h"
#include "peer.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// Each number is narrowed to one byte, so expected output can be written as unsigned values such
// as 157 or 255. Zero bytes are kept too, where a plain string literal turned into a QByteArray
// would end at the first one.
QByteArray B(std::initializer_list<int> werte)
{
    QByteArray b;
    for (int w : werte)
        b += static_cast<char>(w);
    return b;
}

// Saves the document, checks it with qpdf, returns the path.
QString SpeichernGeprüft(clsPDF& pdf, const QTemporaryDir& dir, const QString& name = QStringLiteral("t.pdf"))
{
    const QString pfad = dir.filePath(name);
    QString fehler;
    // EXPECT is used because a fatal ASSERT can't stand in a function that returns a value. After
    // a failed save the qpdf check still runs, so both messages appear.
    EXPECT_TRUE(pdf.SavePDF(pfad, &fehler)) << fehler.toStdString();
    const PeerErgebnis q = Peer(QStringLiteral("qpdf"), {QStringLiteral("--check"), pfad});
    EXPECT_EQ(q.code, 0) << q.aus.toStdString() << q.fehler.toStdString();
    return pfad;
}

QString PdfInfo(const QString& pfad)
{
    return QString::fromUtf8(Peer(QStringLiteral("pdfinfo"), {pfad}).aus);
}

QString PdfText(const QString& pfad)
{
    // The final "-" sends the text to standard output, so no second file has to be read back.
    return QString::fromUtf8(Peer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pfad, QStringLiteral("-")}).aus);
}

// Offset of "n 0 obj" of every object, in file order.
std::vector<int> Objektreihenfolge(const QByteArray& doc)
{
    // What is collected are the object numbers themselves, not their offsets.
    std::vector<int> nummern;
    qsizetype pos = 0;
    while ((pos = doc.indexOf(" 0 obj\r", pos)) >= 0) {
        qsizetype anfang = pos;
        // The match begins at the space after the number, so the digits are gathered by walking
        // backwards: for "12 0 obj" two steps reach the "1".
        while (anfang > 0 && doc[anfang - 1] >= '0' && doc[anfang - 1] <= '9')
            --anfang;
        nummern.push_back(doc.mid(anfang, pos - anfang).toInt());
        // Steps over the six characters of " 0 obj"; without it the next search would find the
        // same match again.
        pos += 6;
    }
    return nummern;
}

// The content stream of page `seite` (from 1).
QByteArray Inhalt(const QByteArray& doc, int seite)
{
    // Starting at -1 lets the first search begin at offset 0, and each further page begins one
    // byte after the last hit. The line feed in the search text keeps "endstream\r" from counting
    // as a start.
    qsizetype pos = -1;
    for (int i = 0; i < seite; ++i)
        pos = doc.indexOf("stream\r\n", pos + 1);
    if (pos < 0)
        return "<kein stream>";
    // Skips the eight bytes of "stream\r\n", so that the result begins with the first byte of the
    // content.
    pos += 8;
    return doc.mid(pos, doc.indexOf("endstream", pos) - pos);
}

// The drawing lines a fresh writer leaves in its first page's content, beginning after
// the bare "S" of its creation.
QByteArray Gezeichnet(const std::function<void(clsPDF&)>& zeichnen)
{
    clsPDF pdf;
    // The hook has to be set before the first line is printed, because opening the page is what
    // calls it. The drawings therefore stand ahead of the running text.
    pdf.PageStarted = [&] { zeichnen(pdf); };
    pdf.PrintLine(QString());
    const QByteArray inhalt = Inhalt(pdf.value(), 1);
    // The running text begins at 80 782, and this position is part of the search, so that a text
    // block written by DrawText at another place is not taken for the end of the drawings.
    const qsizetype bt = inhalt.indexOf("BT\r/F1 10 Tf\r80 782 Td");
    // Cuts off the two bytes "S\r" at the front, and with them takes two off the length.
    return inhalt.mid(2, bt - 2);
}

} // namespace

TEST(PdfLayout, EmptyDocumentHasNoPageAndPassesQpdf)
{
    Testordner dir;
    clsPDF pdf;
    const QString pfad = SpeichernGeprüft(pdf, dir);
    const QByteArray doc = Bytes(pfad);
    // The four bytes above 127 in the second line are the customary sign to other programs that
    // the file holds binary data.
    EXPECT_TRUE(doc.startsWith("%PDF-1.1\r%\xE2\xE3\xCF\xD3\r1 0 obj\r<<\r/CreationDate (D:"));
    EXPECT_TRUE(doc.contains("/Count 0\r/MediaBox [0 0 596 842]\r/Kids [ ]\r"));
    EXPECT_EQ(Peer(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pfad}).aus.trimmed(), "0");
}

TEST(PdfLayout, OnePageObjectOrderCrossReferenceAndTrailer)
{
    Testordner dir;
    clsPDF pdf;
    pdf.PrintLine(QStringLiteral("Hallo"));
    const QString pfad = SpeichernGeprüft(pdf, dir);
    const QByteArray doc = Bytes(pfad);
    // File order is not number order: object 3 comes last, so its entry in the cross-reference
    // table must point behind objects 4 to 8.
    EXPECT_EQ(Objektreihenfolge(doc), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 3}));

    // The leading CR keeps the "xref" inside "startxref" from matching, and the 1 steps over it.
    // If nothing is found, -1 + 1 gives 0, which the next line catches.
    const qsizetype xref = doc.lastIndexOf("\rxref\r") + 1;
    ASSERT_GT(xref, 0);
    const qsizetype start = doc.indexOf("startxref\r") + 10;
    EXPECT_EQ(doc.mid(start, doc.indexOf('\r', start) - start).toLongLong(), xref);
    EXPECT_TRUE(doc.mid(xref).startsWith("xref\r0 9\r0000000000 65535 f \r"));
    // "xref\r" and "0 9\r" take 5 + 4 bytes, so the entries begin 9 bytes on. Each is exactly 20
    // bytes long, so entry 3 begins at 60; readers rely on this fixed width to find an object
    // without scanning.
    const qsizetype einträge = xref + 9;
    for (int n = 0; n <= 8; ++n) {
        const QByteArray eintrag = doc.mid(einträge + 20 * n, 20);
        EXPECT_TRUE(eintrag.endsWith(" \r")) << n;
        if (n > 0) {
            const qsizetype offset = eintrag.left(10).toLongLong();
            // The ten digits must lead to the very byte at which the object's number begins.
            EXPECT_TRUE(doc.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r")) << n;
            EXPECT_EQ(eintrag.mid(10), " 00000 n \r");
        }
    }
    // Size is one more than the highest object number, as entry 0 heads the table without being an
    // object.
    EXPECT_TRUE(doc.endsWith("trailer\r<<\r/Size 9\r/Root 2 0 R\r/Info 1 0 R\r>>\rstartxref\r"
                             + QByteArray::number(xref) + "\r%%EOF\r"));

    // The stream begins after CR LF and its length object counts it exactly.
    const qsizetype s = doc.indexOf("stream\r\n") + 8;
    const qsizetype e = doc.indexOf("endstream\r", s);
    EXPECT_TRUE(doc.contains("8 0 obj\r" + QByteArray::number(e - s) + "\rendobj\r"));
    EXPECT_EQ(doc.mid(s, e - s), "S\rBT\r/F1 10 Tf\r80 782 Td\r10 TL\r(Hallo)'\rET\r");
    // Every line ahead of the stream ends in a bare CR; the first line feed in the file is the one
    // that opens the stream.
    EXPECT_FALSE(doc.left(s - 2).contains('\n'));
}

TEST(PdfLayout, PagesKidsLandscapeAndPaperSizes)
{
    Testordner dir;
    clsPDF pdf;
    pdf.setLinesPerPage(2);
    // Five lines at two per page fill two pages and put one line on a third. Each page adds three
    // objects, hence the steps 6, 9, 12 in the Kids list.
    for (int i = 1; i <= 5; ++i)
        pdf.PrintLine(QStringLiteral("Zeile %1").arg(i));
    EXPECT_EQ(pdf.PageNumber(), 3);
    const QByteArray erst = pdf.value();
    EXPECT_TRUE(erst.contains("/Count 3\r"));
    EXPECT_TRUE(erst.contains("/Kids [ 6 0 R 9 0 R 12 0 R ]\r"));
    EXPECT_EQ(Inhalt(erst, 3).count(")'"), 1);
    QString info = PdfInfo(SpeichernGeprüft(pdf, dir, QStringLiteral("hoch.pdf")));
    EXPECT_TRUE(info.contains(QStringLiteral("596 x 842 pts (A4)"))) << info.toStdString();

    pdf.setOrientation(1); // after the pages were written: every page changes
    EXPECT_EQ(pdf.Width(), 842);
    EXPECT_EQ(pdf.Height(), 596);
    info = PdfInfo(SpeichernGeprüft(pdf, dir, QStringLiteral("quer.pdf")));
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 596 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3")));
    EXPECT_TRUE(Bytes(dir.filePath(QStringLiteral("quer.pdf"))).contains("/MediaBox [0 0 842 596]"));

    struct Fall { int code; float w, h; };
    // Each code turns the short side of the one before into its long side and halves the old long
    // side, dropping any fraction: 2384 x 3371 is followed by 1685 x 2384, since 3371 / 2 is
    // 1685.5.
    for (const Fall& f : {Fall{1, 2384, 3371}, Fall{2, 1685, 2384}, Fall{3, 1192, 1685}, Fall{4, 842, 1192},
                          Fall{5, 596, 842}, Fall{6, 421, 596}, Fall{7, 298, 421}, Fall{8, 210, 298}}) {
        clsPDF p;
        p.setPaperSize(f.code);
        EXPECT_EQ(p.Width(), f.w) << f.code;
        EXPECT_EQ(p.Height(), f.h) << f.code;
    }
    clsPDF p;
    // 9 lies outside the codes above and leaves the width of the fresh writer at 596.
    p.setPaperSize(9);
    EXPECT_EQ(p.Width(), 596);
    // A width set by hand no longer belongs to a paper code, so the code falls to 0, and the
    // fraction reaches the MediaBox.
    p.setWidth(595.28f);
    EXPECT_EQ(p.PaperSize(), 0);
    EXPECT_TRUE(p.value().contains("/MediaBox [0 0 595.28 842]"));
    p.setOrientation(1);
    p.setWidth(500); // the portrait side: in landscape it is the height
    EXPECT_EQ(p.Height(), 500);
}

TEST(PdfText, PrintTextSeparatorsAndPageBreaks)
{
    struct Fall { const char* text; std::vector<QByteArray> zeilen; };
    // One kind of separator is chosen for the whole text. CR LF goes first if it occurs at all, so
    // the "\n\r" in the third case stays inside its line; alone, as in the fourth, it separates.
    // "\r\r" counts as one break and gives no empty line, while a separator at the end does leave
    // an empty last line.
    const std::vector<Fall> fälle = {
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"", {""}},
        {"a\n\rb\r\nc", {"a\n\rb", "c"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
    };
    for (const Fall& f : fälle) {
        clsPDF pdf;
        pdf.PrintText(QString::fromLatin1(f.text));
        QByteArray erwartet;
        for (const QByteArray& z : f.zeilen)
            erwartet += "(" + z + ")'\r";
        const QByteArray inhalt = Inhalt(pdf.value(), 1);
        // "TL\r" is the last setting before the lines, so comparing from there up to "ET\r" also
        // shows up a line too many.
        EXPECT_EQ(inhalt.mid(inhalt.indexOf("TL\r") + 3), erwartet + "ET\r") << f.text;
    }

    for (bool weg : {true, false}) {
        clsPDF pdf;
        pdf.setDropBlankPages(weg);
        // Between the two form feeds stands only a line break, so the middle page is blank:
        // dropped it leaves two pages, kept it makes three.
        pdf.PrintText(QStringLiteral("a\r\n\f\r\n\f\r\nb"));
        EXPECT_EQ(pdf.PageNumber(), weg ? 2 : 3);
    }

    clsPDF pdf;
    pdf.PrintLine(U("a(b)\\c"));
    // Brackets delimit a string in PDF and the backslash escapes, so all three need a backslash in
    // front, or the string would end early or change.
    EXPECT_TRUE(pdf.value().contains("(a\\(b\\)\\\\c)'\r"));

    EXPECT_THROW(pdf.setLinesPerPage(0), std::invalid_argument);
    EXPECT_THROW(pdf.NewPage(0, -1), std::invalid_argument);
    // The rejected 0 has left the former value in place.
    EXPECT_EQ(pdf.LinesPerPage(), 72);
}

TEST(PdfText, PrintFileUmlautsAndPdftotext)
{
    Testordner dir;
    const QString datei = dir.filePath(QStringLiteral("text.txt"));
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows. The bytes F6, DF and 80 are ö, ß and € in Windows-1252.
    Anlegen(datei, QByteArray("Gr\xF6\xDF" "e 5 \x80\r\nzweite Zeile"));
    clsPDF pdf;
    pdf.PrintFile(datei);
    pdf.PrintFile(dir.filePath(QStringLiteral("fehlt.txt"))); // one empty line
    // Two lines come from the file and one from the missing file.
    EXPECT_EQ(pdf.LineNumber(), 3);
    const QString pfad = SpeichernGeprüft(pdf, dir);
    EXPECT_TRUE(Bytes(pfad).contains("(Gr\xF6\xDF" "e 5 \x80)'"));
    const QString text = PdfText(pfad);
    EXPECT_TRUE(text.contains(U("Größe 5 €"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("zweite Zeile")));
}

TEST(PdfText, ValueTwiceAndContinuedAfterValue)
{
    clsPDF pdf;
    pdf.PrintLine(QStringLiteral("eins"));
    pdf.DrawBox(1, 2, 3, 4, 0);
    // Asking for the value while the page is open must neither close the page nor write its
    // drawings for good, or the second call and the line printed later would come out differently.
    const QByteArray a = pdf.value();
    EXPECT_EQ(pdf.value(), a);
    EXPECT_EQ(pdf.LineNumber(), 1);
    pdf.PrintLine(QStringLiteral("zwei"));
    const QByteArray b = pdf.value();
    EXPECT_TRUE(b.contains("/Count 1\r"));
    const QByteArray inhalt = Inhalt(b, 1);
    EXPECT_EQ(inhalt.count("re\r"), 1);
    // The new line joins the text block already begun, and the box still follows that block once.
    // Its y is 842 - 2 - 4 = 836.
    EXPECT_TRUE(inhalt.contains("(eins)'\r(zwei)'\rET\r1 836 3 4 re\rS\r"));

    int fertig = 0;
    clsPDF p;
    p.PageFinished = [&] { ++fertig; p.value(); }; // a nested value() does no harm
    p.PrintLine(QStringLiteral("x"));
    p.value();
    // The hook runs once for the page, although value() is called again from inside it.
    EXPECT_EQ(fertig, 1);
}

TEST(PdfSave, FailureKeepsOldFileAndReports)
{
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("alt.pdf"));
    Anlegen(pfad, "alt");
    clsPDF pdf;
    QString fehler;
    EXPECT_FALSE(pdf.SavePDF(dir.filePath(QStringLiteral("fehlt/neu.pdf")), &fehler));
    EXPECT_TRUE(fehler.startsWith(QStringLiteral("Fehler: ["))) << fehler.toStdString();
    // An existing file is replaced, and the error text may be left out.
    EXPECT_TRUE(pdf.SavePDF(pfad));
    EXPECT_TRUE(Bytes(pfad).startsWith("%PDF-1.1"));
}

TEST(PdfDraw, OperatorLines)
{
    // The expected lines count y from the bottom of the page, the calls from the top: a box at y
    // 20 with height 40 gets 842 - 20 - 40 = 782.
    struct Fall { const char* name; std::function<void(clsPDF&)> zeichnen; QByteArray erwartet; };
    // The last argument picks the painting operator: 0 strokes (S), -1 fills (f), 1 closes, fills
    // and strokes (b), 2 closes and strokes (s). Shapes with the same choice share one path, and a
    // different choice paints the open path first. Colours hold red in the lowest byte, so 255 is
    // red; equal parts are written as grey, 128 / 255 = 0.502, and setting the same colour again
    // writes nothing. The circle consists of four curves whose control points lie 0.5523 of the
    // radius out: 100 + 5.523.
    const std::vector<Fall> fälle = {
        {"box", [](clsPDF& p) { p.DrawBox(10, 20, 30, 40, 0); }, "10 782 30 40 re\rS\r"},
        {"two boxes one path", [](clsPDF& p) { p.DrawBox(10, 20, 30, 40, 0); p.DrawBox(1, 2, 3, 4, 0); },
         "10 782 30 40 re\r1 836 3 4 re\rS\r"},
        {"fill after stroke", [](clsPDF& p) { p.DrawBox(10, 20, 30, 40, 0); p.DrawBox(1, 2, 3, 4, -1); },
         "10 782 30 40 re\rS\r1 836 3 4 re\rf\r"},
        {"line", [](clsPDF& p) { p.DrawLine(0, 0, 100, 0); }, "0 842 m 100 842 l\rS\r"},
        {"red stroke", [](clsPDF& p) { p.setDrawColor(255); p.DrawLine(0, 0, 1, 1); },
         "1 0 0 RG\r0 842 m 1 841 l\rS\r"},
        {"grey fill, same again", [](clsPDF& p) { p.setFillColor(0x808080); p.setFillColor(0x808080); p.DrawBox(0, 0, 1, 1, -1); },
         "0.502 g\r0 841 1 1 re\rf\r0 g\r"},
        {"width and rounding", [](clsPDF& p) { p.setDrawWidth(0.25f); p.DrawLine(12.5f, 0.0004f, -0.25f, 3); },
         "0.25 w\r12.5 842 m -0.25 839 l\rS\r"},
        {"path", [](clsPDF& p) { p.MoveTo(10, 10); p.DrawLineTo(20, 10); p.DrawCurveTo(1, 2, 3, 4, 5, 6); p.DrawShape(1); },
         "10 832 m\r20 832 l\r1 840 3 838 5 836 c\rb\r"},
        {"text", [](clsPDF& p) { p.DrawText(50, 100, U("Maß(1)"), 0); },
         "BT\r/F1 10 Tf\r50 742 Td\r(Ma\xDF\\(1\\))'\rET\r"},
        {"text quarter turn", [](clsPDF& p) { p.DrawText(50, 100, QStringLiteral("x"), static_cast<float>(M_PI / 2)); },
         "BT\r/F1 10 Tf\r0 1 -1 0 50 742 Tm\r(x)'\rET\r"},
        {"text half turn", [](clsPDF& p) { p.DrawText(50, 100, QStringLiteral("x"), static_cast<float>(M_PI)); },
         "BT\r/F1 10 Tf\r-1 0 -0 -1 50 742 Tm\r(x)'\rET\r"},
        {"circle", [](clsPDF& p) { p.DrawCircle(100, 100, 10, 2); },
         "100 732 m\r105.523 732 110 736.477 110 742 c\r110 747.523 105.523 752 100 752 c\r"
         "94.477 752 90 747.523 90 742 c\r90 736.477 94.477 732 100 732 c\rs\r"},
    };
    // Every case gets a fresh writer from Gezeichnet, so no colour, width or open path carries
    // over to the next.
    for (const Fall& f : fälle)
        EXPECT_EQ(Gezeichnet(f.zeichnen), f.erwartet) << f.name;
}

TEST(PdfDraw, DrawingsOnTheOpenPageGetTheirFillColourBackAfterTheBlackText)
{
    // The running text is set black with "0 g"; a filled box drawn after it must not turn
    // black with it.
    clsPDF pdf;
    pdf.PageStarted = [&] { pdf.setFillColor(255); };
    pdf.PrintLine(QStringLiteral("Text"));
    // The box is drawn after the line, so it must stand behind "ET", as PDF allows no path
    // operators inside a text block.
    pdf.DrawBox(10, 20, 30, 40, -1);
    const QByteArray inhalt = Inhalt(pdf.value(), 1);
    EXPECT_TRUE(inhalt.endsWith("0 g\rBT\r/F1 10 Tf\r80 782 Td\r10 TL\r(Text)'\rET\r1 0 0 rg\r10 782 30 40 re\rf\r"))
        << inhalt.toStdString();
}

TEST(PdfDraw, NumberTexts)
{
    struct Fall { double wert; const char* text; };
    // At most three decimals are kept, trailing zeros go, and a value that rounds to zero loses
    // its sign. Large values are written out in full because PDF numbers know no exponent.
    for (const Fall& f : {Fall{12.5, "12.5"}, Fall{3, "3"}, Fall{-0.25, "-0.25"}, Fall{0.0004, "0"},
                          Fall{-0.0004, "0"}, Fall{0.0005, "0.001"}, Fall{128 / 255.0, "0.502"}, Fall{1e7, "10000000"}})
        EXPECT_EQ(PDFZahl(f.wert), f.text) << f.wert;
    // The nearest float to 595.28 is about 595.28003, and this tail must not reach the text.
    EXPECT_EQ(PDFKurzzahl(595.28f), "595.28");
    EXPECT_EQ(PDFKurzzahl(842), "842");
    // 25.4 mm are one inch, which is 72 points.
    EXPECT_EQ(MMnachPunkt(25.4f), 72.0f);
}

TEST(PdfDraw, RunLengthVectors)
{
    struct Fall { const char* name; QByteArray ein, aus; };
    // A length byte up to 127 announces that many plus one literal bytes; one from 129 repeats the
    // next byte 257 minus itself times. So 100 equal bytes give 257 - 100 = 157, and 130 split
    // into a run of 128 (129) and one of 2 (255). A pair inside a literal stays there, as a run of
    // its own would save nothing, while a pair at the start becomes a run.
    const std::vector<Fall> fälle = {
        {"100 equal", QByteArray(100, 'x'), B({157, 'x'})},
        {"six distinct", B({1, 2, 3, 4, 5, 6}), B({5, 1, 2, 3, 4, 5, 6})},
        {"pair after literal", B({1, 2, 2}), B({2, 1, 2, 2})},
        {"pair at start", B({2, 2, 1}), B({255, 2, 0, 1})},
        {"130 equal", QByteArray(130, 'y'), B({129, 'y', 255, 'y'})},
        {"empty", QByteArray(), QByteArray()},
        {"one", B({9}), B({0, 9})},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(RLEEncodeBytes(f.ein), f.aus) << f.name;

    // 300 distinct bytes: literal runs of 128, 128 and 44.
    QByteArray lang;
    for (int i = 0; i < 300; ++i)
        lang += static_cast<char>(i % 251);
    const QByteArray k = RLEEncodeBytes(lang);
    // Each literal run takes its length byte plus its data, so the length bytes lie at 0, 129 and
    // 258, and the total is 300 + 3.
    EXPECT_EQ(static_cast<unsigned char>(k[0]), 127);
    EXPECT_EQ(static_cast<unsigned char>(k[129]), 127);
    EXPECT_EQ(static_cast<unsigned char>(k[258]), 43);
    EXPECT_EQ(k.size(), 303);
}

TEST(PdfDraw, PicturesInPlaceRenderedByPoppler)
{
    Testordner dir;
    QImage grau(10, 10, QImage::Format_RGB32);
    grau.fill(qRgb(200, 200, 200));
    QImage roh(2, 1, QImage::Format_RGB32); // holds the bytes 10 and 13: placed unfiltered
    roh.setPixel(0, 0, qRgb(10, 13, 200));
    roh.setPixel(1, 0, qRgb(13, 10, 100));
    QImage vier(2, 2, QImage::Format_RGB32);
    vier.setPixel(0, 0, qRgb(255, 0, 0));
    vier.setPixel(1, 0, qRgb(0, 255, 0));
    vier.setPixel(0, 1, qRgb(0, 0, 255));
    vier.setPixel(1, 1, qRgb(255, 255, 0));
    // The square's non-square twin: three columns, two rows, six colours.
    QImage sechs(3, 2, QImage::Format_RGB32);
    const QRgb sechsFarben[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    // Fills row by row: i = 4 goes to column 1, row 1. The colours carry no alpha, so that they
    // can be compared with the rendered page below.
    for (int i = 0; i < 6; ++i)
        sechs.setPixel(i % 3, i / 3, 0xFF000000u | sechsFarben[i]);

    std::vector<std::pair<int, int>> bereiche;
    clsPDF pdf;
    pdf.FortschrittBereich = [&](int u, int o) { bereiche.emplace_back(u, o); };
    pdf.PageStarted = [&] {
        pdf.setFillColor(255);
        pdf.DrawBox(100, 100, 50, 30, -1);
        pdf.DrawPicture(300, 100, 40, 40, Picture(grau), true);
        pdf.DrawPicture(300, 200, 40, 20, Picture(roh), false);
        pdf.DrawPicture(300, 300, -40, 40, Picture(vier), false); // mirrored left to right
        pdf.DrawPicture(300, 500, 60, 40, Picture(sechs), false);
        pdf.DrawPicture(300, 400, 40, 40, dir.filePath(QStringLiteral("fehlt.png")), false);
    };
    pdf.PrintLine(QStringLiteral("Text"));
    const QByteArray inhalt = Inhalt(pdf.value(), 1);
    // The lower edge is 842 - 100 - 40 = 702. A picture with equal colour parts is stored as one
    // grey byte per pixel, so 100 pixels of 200 become the run 157, 200, and 128 marks the end of
    // the data.
    EXPECT_TRUE(inhalt.contains("q\r40 0 0 40 300 702 cm\rBI\r/W 10\r/H 10\r/BPC 8\r/CS /G\r/F /RL\rID "
                                + B({157, 200, 128}) + "\rEI\rQ\r"));
    EXPECT_TRUE(inhalt.contains("/CS /RGB\rID " + B({10, 13, 200, 13, 10, 100}) + "\rEI\rQ\r"));
    // A negative width moves the origin to the right edge, 300 + 40 = 340, so the mirrored picture
    // still covers 300 to 340.
    EXPECT_TRUE(inhalt.contains("-40 0 0 40 340 502 cm\r"));
    EXPECT_TRUE(inhalt.contains("60 0 0 40 300 302 cm\rBI\r/W 3\r/H 2\r/BPC 8\r/CS /RGB\rID " +
                                B({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255}) + "\rEI\rQ\r"));
    EXPECT_EQ(inhalt.count("BI\r"), 4); // the missing file leaves nothing
    // Each placed picture reports one range from 0 to its height in pixels less one: 10, 1, 2 and
    // 2 rows. The missing file reports none.
    EXPECT_EQ(bereiche, (std::vector<std::pair<int, int>>{{0, 9}, {0, 0}, {0, 1}, {0, 1}}));

    const QString pfad = SpeichernGeprüft(pdf, dir);
    // At 72 dpi one pixel is one point, so the positions used for drawing can be read directly in
    // the picture. With -singlefile the name gets no page number.
    const PeerErgebnis r = Peer(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"),
                                QStringLiteral("-singlefile"), pfad, dir.filePath(QStringLiteral("bild"))});
    ASSERT_EQ(r.code, 0) << r.fehler.toStdString();
    const QImage seite(dir.filePath(QStringLiteral("bild.ppm")));
    ASSERT_EQ(seite.size(), QSize(596, 842));
    auto farbe = [&](int x, int y) { return seite.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(farbe(125, 115), 0xFF0000u);
    // One pixel left of the box, to show that its edge lies exactly at 100.
    EXPECT_EQ(farbe(99, 115), 0xFFFFFFu);
    EXPECT_EQ(farbe(320, 120), 0xC8C8C8u);
    // Two pixels stretched over 40 points are 20 wide each, so 310 and 330 lie in their middles.
    EXPECT_EQ(farbe(310, 210), 0x0A0DC8u);
    EXPECT_EQ(farbe(330, 210), 0x0D0A64u);
    EXPECT_EQ(farbe(310, 310), 0x00FF00u); // mirrored: green on the left
    EXPECT_EQ(farbe(330, 310), 0xFF0000u);
    EXPECT_EQ(farbe(310, 330), 0xFFFF00u);
    // The place of the missing picture stays white.
    EXPECT_EQ(farbe(320, 420), 0xFFFFFFu);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(farbe(310 + 20 * (i % 3), 510 + 20 * (i / 3)), sechsFarben[i]) << i;
}

TEST(PdfDraw, CoderOutOfMemoryShowsMessageOnceAndPlacesSamples)
{
    // The limit, the flag and the message list outlive the test, so the first two are put back and
    // the list is emptied before use.
    const qsizetype alt = RLEPufferHöchstens;
    RLEPufferHöchstens = 10;
    PDFFlag = false;
    Dienst().einträge.clear();
    QImage grau(20, 20, QImage::Format_RGB32);
    grau.fill(qRgb(0, 0, 0));
    clsPDF pdf;
    pdf.DrawPicture(0, 0, 10, 10, Picture(grau), true);
    pdf.DrawPicture(0, 0, 10, 10, Picture(grau), true);
    // Restored ahead of the ASSERT, which leaves the test on failure and would otherwise pass the
    // limit of 10 on to later tests.
    RLEPufferHöchstens = alt;
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Katavo: RLEEncodeBytes"));
    EXPECT_TRUE(Dienst().einträge[0].text.contains(U("Speicherüberlauf!\nBitte setzen Sie die Qualität der Grafik auf [1]!   ")));
    EXPECT_TRUE(PDFFlag);
    pdf.PrintLine(QString());
    const QByteArray inhalt = Inhalt(pdf.value(), 1);
    // Both pictures are placed without a filter as 20 x 20 = 400 zero bytes, so the failed coding
    // costs space but no picture.
    EXPECT_EQ(inhalt.count("/CS /G\rID " + QByteArray(400, '\0') + "\rEI\rQ\r"), 2);
    PDFFlag = false;
}

TEST(PdfDraw, PictureSizeInPixels)
{
    Testordner dir;
    const QString datei = dir.filePath(QStringLiteral("b.png"));
    QImage(123, 45, QImage::Format_RGB32).save(datei);
    // Starting from -1 shows that the call has really written both values.
    std::int32_t w = -1, h = -1;
    EXPECT_TRUE(BildGrößePixel(datei, w, h));
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
    // A missing file also returns true and is told apart only by the size 0 x 0, which replaces
    // the 123 x 45 from before.
    EXPECT_TRUE(BildGrößePixel(dir.filePath(QStringLiteral("fehlt.png")), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// Drawing on the page: paths, boxes, circles, texts and inline pictures.
#include <QImage>
#include <cmath>
#include <new>
#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "imaging/bild/bildladen.h"
#include "imaging/pdf/clspdf.h"
#include "imaging/pdf/rle.h"

namespace {
// Turns drawing calls into PDF operators collected in pageText, which StartPage and EndPage copy
// into the page's stream. Colour and line width are only flagged by their setters and written by
// WritePageLine before the next line. The painting operator is held back in pendingOp, so that
// consecutive path pieces with the same operator are painted together; whatever must not join that
// path flushes it first. Callers give y downwards from the top edge, and each method converts it
// with Seitenhöhe(). Pictures are built as a complete block before the page is changed.
constexpr char CR = '\r';

QByteArray Farbtext(std::uint32_t farbe, bool strich)
{
    // Red is in the lowest byte: 0x0000FF gives "1 0 0 rg". Equal parts take the shorter grey
    // form, 0x808080 gives "0.502 g".
    const unsigned r = farbe & 0xFF, g = (farbe >> 8) & 0xFF, b = (farbe >> 16) & 0xFF;
    QByteArray text;
    if (r == g && g == b)
        text = PDFZahl(r / 255.0) + " g";
    else
        text = PDFZahl(r / 255.0) + " " + PDFZahl(g / 255.0) + " " + PDFZahl(b / 255.0) + " rg";
    // The stroking operators are the same letters in upper case, G and RG; digits are not
    // affected.
    return strich ? text.toUpper() : text;
}

// The painting operator of a fill mode; null for a mode that has none.
QByteArray OperatorDesModus(std::int32_t modus)
{
    // f fills, S strokes the path as it is, b closes, fills and strokes, s closes and strokes.
    switch (modus) {
    case -1: return QByteArrayLiteral("f");
    case 0: return QByteArrayLiteral("S");
    case 1: return QByteArrayLiteral("b");
    case 2: return QByteArrayLiteral("s");
    default: return {};
    }
}

QByteArray Escaped(const QString& text)
{
    QString t = text;
    // The backslash must be doubled first; done later, it would also double those added before the
    // parentheses.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('('), QStringLiteral("\\("));
    t.replace(QLatin1Char(')'), QStringLiteral("\\)"));
    return NachAnsi(t);
}

QByteArray Z(float v) { return PDFZahl(v); }
}

// ---- pending state ----

void clsPDF::WritePageLine(const QByteArray& zeile)
{
    // Settings that are due go out before the line that needs them, and once only, until a setter
    // or StartPage flags them again.
    if (pendingStroke) {
        pageText += Farbtext(drawColor, true) + CR;
        pendingStroke = false;
    }
    if (pendingFill) {
        pageText += Farbtext(fillColor, false) + CR;
        pendingFill = false;
    }
    if (pendingWidth) {
        pageText += PDFZahl(drawWidth) + " w" + CR;
        pendingWidth = false;
    }
    pageText += zeile;
    pageText += CR;
    docComplete = false;
}

void clsPDF::SetPendingOperator(const QByteArray& op)
{
    // An unchanged operator stays pending: two DrawLine calls write two path pieces and share one
    // "S". A different one first paints the path collected so far.
    if (op != pendingOp) {
        FlushPendingOperator();
        pendingOp = op;
    }
}

void clsPDF::FlushPendingOperator()
{
    if (!pendingOp.isEmpty()) {
        // Appended directly and not through WritePageLine, which could put a colour operator
        // between a path and its painting operator.
        pageText += pendingOp + CR;
        pendingOp.clear();
        docComplete = false;
    }
}

void clsPDF::setColor(std::uint32_t farbe)
{
    setDrawColor(farbe);
    setFillColor(farbe);
}

void clsPDF::setDrawColor(std::uint32_t farbe)
{
    if (farbe == drawColor)
        return;
    // The path collected so far must be painted in the old colour before the new one takes effect.
    // The same holds for fill colour and line width.
    FlushPendingOperator();
    drawColor = farbe;
    pendingStroke = true;
}

void clsPDF::setFillColor(std::uint32_t farbe)
{
    if (farbe == fillColor)
        return;
    FlushPendingOperator();
    fillColor = farbe;
    pendingFill = true;
}

void clsPDF::setDrawWidth(float breite)
{
    if (breite == drawWidth)
        return;
    FlushPendingOperator();
    drawWidth = breite;
    pendingWidth = true;
}

void clsPDF::setFillMode(std::int32_t modus)
{
    fillMode = modus;
    FlushPendingOperator();
    // A mode without an operator leaves nothing pending after the flush above.
    const QByteArray op = OperatorDesModus(modus);
    if (!op.isNull())
        SetPendingOperator(op);
}

// ---- paths ----

void clsPDF::MoveTo(float x, float y)
{
    // PDF counts y upwards from the bottom edge: y = 60 on a page 842 high becomes 782.
    const float ys = Seitenhöhe() - y;
    if (x == curX && ys == curY)
        return;
    curX = x;
    curY = ys;
    FlushPendingOperator();
    WritePageLine(Z(x) + " " + Z(ys) + " m");
}

void clsPDF::DrawLine(float x1, float y1, float x2, float y2)
{
    const float h = Seitenhöhe();
    curX = x2;
    curY = h - y2;
    // Set before the path is written, so that an earlier path with another operator is painted
    // first and does not absorb this line.
    SetPendingOperator(QByteArrayLiteral("S"));
    WritePageLine(Z(x1) + " " + Z(h - y1) + " m " + Z(x2) + " " + Z(h - y2) + " l");
}

void clsPDF::DrawLineTo(float x, float y)
{
    curX = x;
    curY = Seitenhöhe() - y;
    WritePageLine(Z(x) + " " + Z(curY) + " l");
}

void clsPDF::DrawCurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float h = Seitenhöhe();
    WritePageLine(Z(x1) + " " + Z(h - y1) + " " + Z(x2) + " " + Z(h - y2) + " " + Z(x3) + " " + Z(h - y3) + " c");
}

void clsPDF::DrawBox(float x, float y, float w, float h, std::int32_t modus)
{
    const QByteArray op = OperatorDesModus(modus);
    if (!op.isNull())
        SetPendingOperator(op);
    // "re" expects the lower left corner, so the height is subtracted too: y = 100 and h = 50 on a
    // height of 842 give 692.
    WritePageLine(Z(x) + " " + Z(Seitenhöhe() - y - h) + " " + Z(w) + " " + Z(h) + " re");
}

void clsPDF::DrawCircle(float x, float y, float r, std::int32_t modus)
{
    // The usual factor for drawing a quarter circle as one Bézier curve: a radius of 100 puts the
    // control points 55.228 from the axis points.
    const float k = 0.5522847f * r;
    FlushPendingOperator();
    // The four arcs run from the lowest point through right, top and left back to the start.
    MoveTo(x, y + r);
    DrawCurveTo(x + k, y + r, x + r, y + k, x + r, y);
    DrawCurveTo(x + r, y - k, x + k, y - r, x, y - r);
    DrawCurveTo(x - k, y - r, x - r, y - k, x - r, y);
    DrawCurveTo(x - r, y + k, x - k, y + r, x, y + r);
    DrawShape(modus);
}

void clsPDF::DrawShape(std::int32_t modus)
{
    const QByteArray op = OperatorDesModus(modus);
    if (!op.isNull())
        SetPendingOperator(op);
    // Paints at once, so that later pieces do not join this shape. A mode without an operator uses
    // the one already pending.
    FlushPendingOperator();
}

void clsPDF::DrawText(float x, float y, const QString& text, float winkel)
{
    const QByteArray t = Escaped(text);
    // A text block may not begin inside an unpainted path.
    FlushPendingOperator();
    WritePageLine("BT");
    WritePageLine("/F1 " + QByteArray::number(fontSize) + " Tf");
    const float ys = Seitenhöhe() - y;
    if (winkel == 0) {
        WritePageLine(Z(x) + " " + Z(ys) + " Td");
    } else {
        // The angle is in radians and turns the text counter-clockwise. A quarter turn gives the
        // matrix "0 1 -1 0 x y".
        const QByteArray c = PDFZahl(std::cos(winkel));
        const QByteArray s = PDFZahl(std::sin(winkel));
        const QByteArray m = s.startsWith('-') ? s.mid(1) : "-" + s;
        WritePageLine(c + " " + s + " " + m + " " + c + " " + Z(x) + " " + Z(ys) + " Tm");
    }
    WritePageLine("(" + t + ")'");
    WritePageLine("ET");
}

// ---- pictures ----

// The inline picture from "BI" to "Q" (without the "q" and "cm" lines' pending state).
QByteArray clsPDF::Bildblock(float x, float y, float w, float h, const QImage& rgb, bool grau)
{
    const int breite = rgb.width(), höhe = rgb.height();
    // Widened before multiplying, so that large pictures do not overflow int. 100 by 50 pixels
    // need 5000 bytes in grey and 15000 in colour.
    const qsizetype anzahl = static_cast<qsizetype>(breite) * höhe * (grau ? 1 : 3);
    QByteArray proben(anzahl, Qt::Uninitialized);

    if (FortschrittBereich)
        FortschrittBereich(0, höhe - 1);
    DoEvents();
    char* ziel = proben.data();
    for (int zeile = 0; zeile < höhe; ++zeile) {
        if (FortschrittWert)
            FortschrittWert(zeile);
        if (zeile % 100 == 0)
            DoEvents();
        // The cast requires 32-bit pixels, which DrawPicture supplies through AlsRGB32().
        const auto* pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(zeile));
        for (int i = 0; i < breite; ++i) {
            const unsigned r = qRed(pixel[i]), g = qGreen(pixel[i]), b = qBlue(pixel[i]);
            // The grey weights add up to 256 and 127 rounds, so white gives (65280 + 127) / 256 =
            // 255 and the result fits in a byte.
            if (grau) {
                *ziel++ = static_cast<char>((77 * r + 151 * g + 28 * b + 127) / 256);
            } else {
                *ziel++ = static_cast<char>(r);
                *ziel++ = static_cast<char>(g);
                *ziel++ = static_cast<char>(b);
            }
        }
    }

    QByteArray kodiert;
    bool gepackt = false;
    try {
        kodiert = RLEEncodeBytes(proben);
        // Packing is used only when it gains enough: for 10000 raw bytes the coded form may have
        // at most 9993.
        gepackt = kodiert.size() + 6 < anzahl;
    } catch (const std::bad_alloc&) {
        // gepackt is still false here, so the picture goes out uncompressed. The message appears
        // once until PDFFlag is cleared.
        if (!PDFFlag) {
            Meldung(QStringLiteral("Fehler: [Nicht genügend Arbeitsspeicher]\nSpeicherüberlauf!\n"
                                   "Bitte setzen Sie die Qualität der Grafik auf [1]!   "),
                    QStringLiteral("Katavo: RLEEncodeBytes"), Symbol::Warnung);
            PDFFlag = true;
        }
    }

    QByteArray block;
    block.reserve((gepackt ? kodiert.size() : anzahl) + 160);
    // A PDF image fills the unit square; this matrix stretches it to w by h and moves its lower
    // left corner into place.
    block += Z(w) + " 0 0 " + Z(h) + " " + Z(x) + " " + Z(Seitenhöhe() - y - h) + " cm" + CR;
    block += "BI\r/W " + QByteArray::number(breite) + CR + "/H " + QByteArray::number(höhe) + CR + "/BPC 8" + CR;
    block += grau ? "/CS /G\r" : "/CS /RGB\r";
    if (gepackt) {
        block += "/F /RL\rID ";
        block += kodiert;
        // The end-of-data code of the run-length filter, which RLEEncodeBytes leaves out.
        block += '\x80';
    } else {
        block += "ID ";
        block += proben;
    }
    // Q undoes the matrix above and pairs with the "q" that DrawPicture writes.
    block += "\rEI\rQ";
    return block;
}

void clsPDF::DrawPicture(float x, float y, float w, float h, const Picture& bild, bool grau)
{
    // Shifts the origin so that a mirrored picture covers the same box: x = 50 and w = -100 start
    // at 150 and run back to 50.
    if (w < 0)
        x -= w;
    if (h < 0)
        y -= h;
    QByteArray block;
    try {
        const QImage rgb = bild.AlsRGB32();
        if (rgb.isNull() || rgb.width() <= 0 || rgb.height() <= 0)
            return;
        block = Bildblock(x, y, w, h, rgb, grau);
    } catch (const std::bad_alloc&) {
        return; // a picture too large for memory is left out, the page stays as it was
    }
    // Only a complete block reaches the page.
    FlushPendingOperator();
    // Pending colours and line width are written ahead of "q", so they lie outside the saved state
    // and survive the closing "Q".
    WritePageLine("q");
    pageText += block;
    pageText += CR;
}

void clsPDF::DrawPicture(float x, float y, float w, float h, const QString& datei, bool grau)
{
    QString fehler;
    // The loader's message is not passed on; a picture without pixels is skipped by the overload
    // above.
    DrawPicture(x, y, w, h, LoadPictureGDIPlus(datei, fehler), grau);
}

// ---- unit functions ----

float MMnachPunkt(float mm) { return static_cast<float>(static_cast<double>(mm) * 720.0 / 254.0); }

bool BildGrößePixel(const QString& datei, std::int32_t& breite, std::int32_t& höhe)
{
    try {
        QString fehler;
        const Picture bild = LoadPictureGDIPlus(datei, fehler);
        // The size comes in hundredths of a millimetre, and 26.46 of them make one pixel at 96 per
        // inch: 2646 gives 100.
        breite = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(bild.BreiteHimetric()) / 26.46));
        höhe = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(bild.HöheHimetric()) / 26.46));
        return true;
    } catch (...) {
        return false;
    }
}

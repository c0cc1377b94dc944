/*
 * Translates pen, fill and font fields into QPainter calls on the canvas of the picture box. The
 * drawing methods hand their work to Malen, which runs it on the painter of an open Malsitzung or
 * on a short-lived one of its own. Stift and Pinsel turn the fields into painter state just before
 * a shape is drawn, so a changed field takes effect with the next shape. Text goes through
 * AktuelleSchrift, which keeps font, metrics and shaped labels until a font field changes. Lines,
 * circles and text also move CurrentX and CurrentY, which LineTo, Print and Beschriften start
 * from.
 */
#include "map/zeichnen/zeichenbild.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

QString Schriftfamilie(const QString& name)
{
    // The old system fonts of stored settings and labels have no files here; their kind
    // (sans serif or serif) is kept.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 || name.isEmpty())
        return QStringLiteral("DejaVu Sans");
    if (name.compare(QLatin1String("MS Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Serif");
    // Any other name passes unchanged; Qt picks a substitute if no such font is installed.
    return name;
}

QColor Farbe(std::uint32_t farbe) { return QColor(PictureBox::AlsQRgb(farbe)); }

}  // namespace

Zeichenbild::Zeichenbild(int breitePixel, int höhePixel) : PictureBox(breitePixel, höhePixel) { ScaleMode = 3; }

Zeichenbild::Malsitzung::Malsitzung(Zeichenbild& b) : bild(b)
{
    // A session opened inside another one, or on a picture without a canvas, does nothing: gesetzt
    // stays false and the outer painter remains in use.
    if (bild.maler.p || bild.Leinwand().isNull())
        return;
    eigener = std::make_unique<QPainter>(&bild.Leinwand());
    bild.maler.p = eigener.get();
    gesetzt = true;
}

Zeichenbild::Malsitzung::Malsitzung(Zeichenbild& b, QPainter& p) : bild(b)
{
    // The given painter is only borrowed and must outlive the session. The canvas is not checked
    // here, because drawing goes to the painter's own device.
    if (bild.maler.p)
        return;
    bild.maler.p = &p;
    gesetzt = true;
}

Zeichenbild::Malsitzung::~Malsitzung()
{
    // Only the session that set the pointer clears it, so an inner one cannot end the outer. This
    // body runs before eigener is destroyed, so the pointer never refers to a dead painter.
    if (gesetzt)
        bild.maler.p = nullptr;
}

// Copies field by field, so a new field of the graphic state has to be added here too. Open
// painter, brush and font buffer stay behind; the result builds its own, and bands share no
// mutable buffer.
Zeichenbild Zeichenbild::Zeichenstand() const
{
    Zeichenbild k;
    k.AutoRedraw = AutoRedraw;
    k.Visible = Visible;
    k.BackColor = BackColor;
    k.ScaleMode = ScaleMode;
    k.ForeColor = ForeColor;
    k.DrawWidth = DrawWidth;
    k.DrawStyle = DrawStyle;
    k.FillStyle = FillStyle;
    k.FillColor = FillColor;
    k.FontName = FontName;
    k.FontSize = FontSize;
    k.FontBold = FontBold;
    k.FontItalic = FontItalic;
    k.FontUnderline = FontUnderline;
    k.FontStrikethru = FontStrikethru;
    k.FontTransparent = FontTransparent;
    k.CurrentX = CurrentX;
    k.CurrentY = CurrentY;
    return k;
}

template <class F> void Zeichenbild::Malen(F&& f)
{
    // Comes before the canvas test, so that a picture without a canvas can draw through a given
    // painter.
    if (maler.p) {
        // Every drawing sets the pen, brush and font it uses: no state to save between them.
        f(*maler.p);
        return;
    }
    QImage& bild = Leinwand();
    if (bild.isNull())
        return;
    QPainter p(&bild);
    f(p);
}

const Zeichenbild::Schriftpuffer& Zeichenbild::AktuelleSchrift() const
{
    // One bit per style: bold 1, italic 2, underline 4, strikethrough 8; bold and underlined gives
    // 5. Whatever Schrift() reads must be part of the comparison below, or a stale font would be
    // used.
    const int schnitt = int(FontBold) | int(FontItalic) << 1 | int(FontUnderline) << 2 | int(FontStrikethru) << 3;
    if (!schriftpuffer || schriftpuffer->name != FontName || schriftpuffer->größe != FontSize || schriftpuffer->schnitt != schnitt) {
        Schriftpuffer s;
        s.name = FontName;
        s.größe = FontSize;
        s.schnitt = schnitt;
        s.schrift = Schrift();
        s.maß.emplace(s.schrift);
        s.höhe = s.maß->height();
        s.oberlänge = s.maß->ascent();
        // Replaces the shaped texts as well, since glyphs belong to one font. References returned
        // earlier then show the new font.
        schriftpuffer = std::move(s);
    }
    return *schriftpuffer;
}

// 8.25 points give 8.25 * 96 / 72 = 11 pixels. The lower bound of 1 matters because QFont does not
// accept a pixel size of 0.
int Zeichenbild::PunkteZuPixel(double punkte) { return std::max(1, int(std::lround(punkte * 96.0 / 72.0))); }

QFont Zeichenbild::Schrift() const
{
    QFont f(Schriftfamilie(FontName));
    f.setPixelSize(PunkteZuPixel(FontSize > 0 ? FontSize : 8.25));
    f.setBold(FontBold);
    f.setItalic(FontItalic);
    f.setUnderline(FontUnderline);
    f.setStrikeOut(FontStrikethru);
    return f;
}

void Zeichenbild::Stift(QPainter& p) const
{
    // Without a pen only the fill of a shape appears; colour and width are not read.
    if (DrawStyle == 5) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen(Farbe(ForeColor));
    pen.setWidth(std::max(1, DrawWidth));
    // Square ends and mitred corners: the look of a wide pen on a polygon, without the arcs
    // that round ones cost on every vertex of a county of parcels.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (DrawStyle) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    p.setPen(pen);
}

void Zeichenbild::Pinsel(QPainter& p) const
{
    // Style 1 and unknown values keep NoBrush, which leaves the shape as an outline.
    Qt::BrushStyle s = Qt::NoBrush;
    switch (FillStyle) {
    case 0: s = Qt::SolidPattern; break;
    case 2: s = Qt::HorPattern; break;
    case 3: s = Qt::VerPattern; break;
    case 4: s = Qt::BDiagPattern; break;
    case 5: s = Qt::FDiagPattern; break;
    case 6: s = Qt::CrossPattern; break;
    case 7: s = Qt::DiagCrossPattern; break;
    default: break;
    }
    // The same brush object again when nothing changed: a painter takes a new brush (for a
    // pattern, a new tile) only when its object differs, and many shapes share one fill.
    if (!pinsel || pinsel->style() != s || (s != Qt::NoBrush && pinsel->color() != Farbe(FillColor)))
        pinsel = s == Qt::NoBrush ? QBrush() : QBrush(Farbe(FillColor), s);
    p.setBrush(*pinsel);
}

void Zeichenbild::Line(double x1, double y1, double x2, double y2)
{
    Malen([&](QPainter& p) {
        Stift(p);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    });
    // The position moves even when there was no canvas to draw on, so a chain of LineTo calls
    // stays consistent.
    CurrentX = x2;
    CurrentY = y2;
}

void Zeichenbild::LineTo(double x, double y) { Line(CurrentX, CurrentY, x, y); }

void Zeichenbild::Linienzug(const std::vector<QPointF>& punkte)
{
    if (punkte.empty())
        return;
    Malen([&](QPainter& p) {
        Stift(p);
        // A polyline of one point would draw nothing, so a single point is set as a dot.
        if (punkte.size() == 1)
            p.drawPoint(punkte.front());
        else
            p.drawPolyline(punkte.data(), int(punkte.size()));
    });
    CurrentX = punkte.back().x();
    CurrentY = punkte.back().y();
}

void Zeichenbild::Circle(double x, double y, double radius)
{
    if (Leinwand().isNull() || radius < 0)
        return;
    Malen([&](QPainter& p) {
        Stift(p);
        Pinsel(p);
        p.drawEllipse(QPointF(x, y), radius, radius);
    });
    CurrentX = x;
    CurrentY = y;
}

void Zeichenbild::Bogen(double x, double y, double radius, double start, double ende)
{
    if (Leinwand().isNull() || radius <= 0)
        return;
    // fmod keeps the sign: from 3π/2 to π/2 the difference is -π, which becomes a sweep of π.
    // Equal angles give 0 and thus a full circle. In Qt's units a quarter turn is 90 * 16 = 1440.
    double spanne = std::fmod(ende - start, 2 * M_PI);
    if (spanne <= 0)
        spanne += 2 * M_PI;
    // Qt counts sixteenths of a degree, anticlockwise on the screen.
    const int a = int(std::lround(start * 180 / M_PI * 16)), b = int(std::lround(spanne * 180 / M_PI * 16));
    Malen([&](QPainter& p) {
        Stift(p);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(x - radius, y - radius, 2 * radius, 2 * radius), a, b);
    });
}

void Zeichenbild::Polygon(const std::vector<QPoint>& punkte)
{
    if (punkte.empty())
        return;
    Malen([&](QPainter& p) {
        Stift(p);
        Pinsel(p);
        p.drawPolygon(punkte.data(), int(punkte.size()));
    });
}

void Zeichenbild::Print(const QString& text)
{
    const Schriftpuffer& s = AktuelleSchrift();
    Malen([&](QPainter& p) {
        p.setFont(s.schrift);
        if (!FontTransparent)
            p.fillRect(QRectF(CurrentX, CurrentY, s.maß->horizontalAdvance(text), s.höhe), Farbe(BackColor));
        p.setPen(Farbe(ForeColor));
        // drawText expects the baseline, while the text position is the top edge; the ascent
        // bridges the two.
        p.drawText(QPointF(CurrentX, CurrentY + s.oberlänge), text);
    });
    // Returns to the left edge of the picture, not to the column where the text began: from (50,
    // 20) with a line height of 13 to (0, 33).
    CurrentX = 0;
    CurrentY += s.höhe;
}

void Zeichenbild::Beschriften(const QString& text)
{
    // Lines and decorations are laid out by Print's own path.
    const bool einfach = !FontUnderline && !FontStrikethru &&
                         std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x590; });
    // Control characters and everything from U+0590 on, including surrogate pairs, also take this
    // way.
    if (!einfach) {
        Print(text);
        return;
    }
    const Schriftpuffer& s = AktuelleSchrift();
    Malen([&](QPainter& p) {
        auto form = s.formen.find(text);
        if (form == s.formen.end()) {
            // Bounds the memory: a full buffer is emptied as a whole and fills again with the
            // texts that follow.
            if (s.formen.size() >= 20000)
                s.formen.clear();
            Schriftpuffer::Form f;
            f.weite = s.maß->horizontalAdvance(text);
            QTextLayout satz(text, s.schrift);
            QTextOption o;
            // Without wrapping, the single createLine below takes the whole text.
            o.setWrapMode(QTextOption::NoWrap);
            satz.setTextOption(o);
            satz.beginLayout();
            QTextLine zeile = satz.createLine();
            satz.endLayout();
            if (zeile.isValid()) {
                // Positions relative to the start of the baseline.
                const qreal grundlinie = zeile.ascent();
                // The layout counts from the top of the line. Subtracting the ascent puts the
                // baseline at 0, so the stored glyphs can be drawn at any position. The changed
                // list must be set back, as positions() returns a copy.
                for (QGlyphRun lauf : zeile.glyphRuns()) {
                    QList<QPointF> lagen = lauf.positions();
                    for (QPointF& l : lagen)
                        l.ry() -= grundlinie;
                    lauf.setPositions(lagen);
                    f.glyphen.push_back(lauf);
                }
            }
            // Also renews the iterator, which clear() may have made invalid.
            form = s.formen.insert(text, std::move(f));
        }
        if (!FontTransparent)
            p.fillRect(QRectF(CurrentX, CurrentY, form->weite, s.höhe), Farbe(BackColor));
        p.setPen(Farbe(ForeColor));
        const QPointF grundlinie(CurrentX, CurrentY + s.oberlänge);
        for (const QGlyphRun& lauf : form->glyphen)
            p.drawGlyphRun(grundlinie, lauf);
    });
    CurrentX = 0;
    CurrentY += s.höhe;
}

double Zeichenbild::TextWidth(const QString& text) const { return AktuelleSchrift().maß->horizontalAdvance(text); }

// Line height of the font, the same for every text, even an empty one.
double Zeichenbild::TextHeight(const QString&) const { return AktuelleSchrift().höhe; }

#pragma once
// A map picture with the graphic state the drawing operations of the map set and read:
// pen, fill, font, text position. It draws persistently onto the canvas of its picture
// box; Cls() removes what was drawn and keeps the background picture. Positions are
// pixels (the map pictures work in pixels). Colours are 32-bit values with red in the
// lowest byte.
#include <QPointF>
#include <QString>
#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include "imaging/bild/picturebox.h"

class QPainter;

class Zeichenbild : public PictureBox
{
public:
    // Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none.
    // Fill styles: 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal,
    // 5 downward diagonal, 6 cross, 7 diagonal cross.
    enum : int { FüllungVoll = 0, FüllungTransparent = 1, FüllungDiagonalKreuz = 7 };

    Zeichenbild(int breitePixel = 0, int höhePixel = 0);

    std::uint32_t ForeColor = 0;
    int DrawWidth = 1;
    int DrawStyle = 0;
    int FillStyle = FüllungTransparent;
    std::uint32_t FillColor = 0;
    QString FontName = QStringLiteral("MS Sans Serif");
    double FontSize = 8.25;  // points
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    bool FontTransparent = true;
    double CurrentX = 0;
    double CurrentY = 0;

    // A straight line in the current pen; the text/drawing position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    // A line from the current drawing position.
    void LineTo(double x, double y);
    // Several joined lines through the points in one pass (the same pixels as single lines
    // between consecutive points).
    void Linienzug(const std::vector<QPointF>& punkte);
    // A full circle around (x, y), outlined in the pen, filled by fill style and colour.
    void Circle(double x, double y, double radius);
    // An arc of the circle around (x, y), anticlockwise on the picture from `start` to
    // `ende` (radians, counted from the positive x axis), in the pen, not filled.
    void Bogen(double x, double y, double radius, double start, double ende);
    // A closed polygon in the pen, filled by fill style and colour.
    void Polygon(const std::vector<QPoint>& punkte);
    // Prints the text with its top left corner at the text position (an opaque box in the
    // background colour behind it unless FontTransparent); the position moves to the next line.
    void Print(const QString& text);
    // Print for texts that recur, as labels of many shapes: each distinct text is shaped
    // once per font and drawn from its glyphs, with the same pixels as Print.
    void Beschriften(const QString& text);
    // Extent of a text in the current font, pixels.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // The pixel size of a font of `punkte` points on a 96 dpi picture.
    static int PunkteZuPixel(double punkte);
    // The font of the current state (the old system font names are mapped to fonts at hand).
    QFont Schrift() const;

    // A picture without a canvas that carries this one's graphic state (pen, fill, font,
    // text position, background colour): a drawing with a painter of its own (one band of
    // a picture) works on it.
    Zeichenbild Zeichenstand() const;

    // Keeps one painter open on the picture while it lives, for drawings of many shapes in
    // a row (opening a painter per shape costs more than a small polygon). Nothing else
    // may replace the picture's canvas meanwhile. With a painter given, the picture draws
    // through that one (a painter on another image) instead of its canvas.
    class Malsitzung
    {
    public:
        explicit Malsitzung(Zeichenbild& bild);
        Malsitzung(Zeichenbild& bild, QPainter& maler);
        ~Malsitzung();
        Malsitzung(const Malsitzung&) = delete;
        Malsitzung& operator=(const Malsitzung&) = delete;

    private:
        Zeichenbild& bild;
        std::unique_ptr<QPainter> eigener;
        bool gesetzt = false;
    };

private:
    template <class F> void Malen(F&& f);
    void Stift(QPainter& p) const;
    void Pinsel(QPainter& p) const;

    // The open painter of a Malsitzung; a copy of the picture does not share it.
    struct OffenerMaler
    {
        QPainter* p = nullptr;
        OffenerMaler() = default;
        OffenerMaler(const OffenerMaler&) {}
        OffenerMaler& operator=(const OffenerMaler&) { return *this; }
    };
    OffenerMaler maler;
    // The brush of the last fill, handed to the painter again while the fill is unchanged.
    mutable std::optional<QBrush> pinsel;
    // The font of the last text, kept while the font state is unchanged.
    struct Schriftpuffer
    {
        QString name;
        double größe = 0;
        int schnitt = -1;
        QFont schrift;
        std::optional<QFontMetricsF> maß;
        double höhe = 0, oberlänge = 0;
        // Texts shaped in this font: their glyphs with the baseline at 0, and their width.
        struct Form
        {
            QList<QGlyphRun> glyphen;
            double weite = 0;
        };
        mutable QHash<QString, Form> formen;
    };
    mutable std::optional<Schriftpuffer> schriftpuffer;
    const Schriftpuffer& AktuelleSchrift() const;
};

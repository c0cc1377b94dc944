// The paper formats and the plot box: the map restored from its backup, scale bar and
// source notice drawn, the part under the box copied into the print picture, the red frame
// with its label, the status texts.
#include "output/kartendruck.h"
#include "map/ausgabebild.h"
#include "map/druckzustand.h"

#include <QPainter>
#include <cmath>

#include "common/global.h"
#include "common/zahl.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/zeichnen/massstabsleiste.h"

// The table is built on the first call and lives until the program ends, so pointers into it, as
// PapierformatSuchen hands them out, stay valid. Width 0 in the first row marks the choice without
// a plot box; comboMapFormat_Click tests for exactly that.
const std::vector<Papierformat>& Papierformate()
{
    static const std::vector<Papierformat> t = {
        {QStringLiteral("frei"), 0, 0, QString(), QString(), QString()},
        {QStringLiteral("A4 hoch"), 463, 644, QStringLiteral("22.73 x 16.35"), QStringLiteral("5"), QStringLiteral("0")},
        {QStringLiteral("A4 quer"), 704, 430, QStringLiteral("15.16 x 24.82"), QStringLiteral("5"), QStringLiteral("1")},
        {QStringLiteral("A3 hoch"), 704, 1002, QStringLiteral("24.82 x 35.56"), QStringLiteral("4"), QStringLiteral("0")},
        {QStringLiteral("A3 quer"), 1064, 678, QStringLiteral("23.92 x 37.52"), QStringLiteral("4"), QStringLiteral("1")},
    };
    return t;
}

// Compares the whole name, case included. An unknown or empty name gives null, which
// comboMapFormat_Click treats like "frei".
const Papierformat* PapierformatSuchen(const QString& name)
{
    for (const Papierformat& p : Papierformate())
        if (p.name == name)
            return &p;
    return nullptr;
}

Kartendruck::Kartendruck(Kartenleinwand& l, KartenEingaben& eingaben) : leinwand(l), e(eingaben) {}
Kartendruck::~Kartendruck() = default;

Ausgabebild& Kartendruck::Ausgabe()
{
    // An output supplied in ausgabe takes precedence. Otherwise each call replaces eigenes, so a
    // reference from an earlier call must not be kept across the next one.
    if (ausgabe)
        return *ausgabe;
    // Made anew for every output: the hand-over grid may have changed meanwhile.
    eigenes = std::make_unique<EigenesAusgabebild>(e, übergabe);
    return *eigenes;
}

namespace {

void Textstil(Zeichenbild& b)
{
    b.DrawStyle = 0;
    b.FillStyle = Zeichenbild::FüllungVoll;
    b.FillColor = 16777215;
    b.ForeColor = 0;
    b.FontName = QStringLiteral("Arial");
    b.FontSize = 7;
    b.FontBold = true;
    b.FontItalic = b.FontStrikethru = b.FontUnderline = false;
}

void Drucken(Zeichenbild& b, double x, double y, const QString& text)
{
    b.CurrentX = x;
    b.CurrentY = y;
    b.Print(text);
}

}  // namespace

void Kartendruck::comboMapFormat_Click()
{
    Zeichenbild& karte = leinwand.Karte();
    const QString f = comboMapFormat;
    const Papierformat* format = PapierformatSuchen(f);
    const bool frei = !format || format->breite == 0;

    Statusfeld6.clear();
    // The move picture is hidden for every format first and comes back further down only for
    // "frei", and only while the zoom window is not pressed.
    if (MovePictureZeigen)
        MovePictureZeigen(false);
    lblPlotboxGröße.clear();
    // Must come before any drawing: without it the frame, label and scale bar of the previous
    // choice would remain on the map and be copied into the new print picture.
    leinwand.AusSicherungWiederherstellen();
    if (!frei && InfoLösen)
        InfoLösen();

    int w = 0, h = 0;
    if (frei) {
        if (MovePictureZeigen && !(ZoomFensterGedrückt && ZoomFensterGedrückt()))
            MovePictureZeigen(true);
        MapPlotboxDeltaX = MapPlotboxDeltaY = 0;
        MapPlotbox = false;
    } else {
        w = format->breite;
        h = format->höhe;
        // The difference between the box width in twips and 9075. At 15 twips per pixel "A4 hoch"
        // would give 463 * 15 - 9075 = -2130, so negative values are normal here.
        MapPlotboxDeltaX = w * double(PictureBox::TwipsJePixel) - 9075;
        MapPlotboxDeltaY = h * double(PictureBox::TwipsJePixel) - 9075;
        lblPlotboxGröße = format->label;
        MapPlotbox = true;
        PDFPapierGröße = format->papier;
        PDFAusrichtung = format->ausrichtung;
    }
    MapPlotboxBreite = w;
    MapPlotboxHöhe = h;

    // The print picture is w × h points: at the map's resolution (MapScreenDpi) that many
    // pixels times dpi / 72.
    const double dpi = Val(e.MapScreenDpi) > 0 ? Val(e.MapScreenDpi) : 96;
    // Example at 96 dpi, also the fallback when the resolution text holds no positive number: "A4
    // hoch" is 463 x 644 points, so 463 * 96 / 72 = 617 and 644 * 96 / 72 = 859 pixels.
    const int dw = frei ? 0 : int(std::lround(w * dpi / 72));
    const int dh = frei ? 0 : int(std::lround(h * dpi / 72));

    Textstil(karte);
    const int sw = leinwand.Breite(), sh = leinwand.Höhe();
    const int maßstab = int(std::lround(MapMeterJePunkt));
    if (!frei) {
        // The bar lies inside the box, so it reaches the print picture. On a map 1000 x 900 with a
        // box of 617 x 859 it starts at x 196, y 868, while the box begins at x 192 and ends at y
        // 880.
        LinieMaßstab(karte, int(std::lround(sw / 2.0 - dw / 2.0 + 4)), int(std::lround(sh / 2.0 + dh / 2.0 - 12)),
                     maßstab, true, QStringLiteral("0"));
        Textstil(karte);
        Drucken(karte, 7, sh - 14, MapQuellenangabe);
    } else {
        Drucken(karte, 7, sh - 14, MapQuellenangabe);
        LinieMaßstab(karte, 7, int(std::lround(sh - 25.0)), maßstab, true, QStringLiteral("0"));
    }

    // The box stands centred over the map; the print picture receives the map under it
    // with the scale bar, before the frame and its label are drawn.
    const int x1 = int(std::lround((sw - dw) / 2.0));
    const int y1 = int(std::lround((sh - dh) / 2.0));
    const int x2 = x1 + dw, y2 = y1 + dh;
    if (frei) {
        // The null image is the sign for "no box": MapAuszugWord tests it and then takes the whole
        // canvas instead.
        DruckPictureMap = QImage();
    } else {
        // Filled white first because a box larger than the map reaches past its edge, and those
        // parts receive no pixels from the copy.
        DruckPictureMap = QImage(dw, dh, QImage::Format_RGB32);
        DruckPictureMap.fill(Qt::white);
        QPainter p(&DruckPictureMap);
        p.drawImage(QPoint(0, 0), karte.Leinwand(), QRect(x1, y1, dw, dh));
    }

    if (!frei) {
        karte.FillStyle = Zeichenbild::FüllungTransparent;
        karte.DrawStyle = 0;
        karte.DrawWidth = 2;
        karte.ForeColor = 255;   // red
        karte.Line(x1 - 1, y1 - 1, x2 - 2, y1 - 1);
        karte.LineTo(x2 - 2, y2 - 3);
        karte.LineTo(x1 - 1, y2 - 3);
        karte.LineTo(x1 - 1, y1 - 1);
        Drucken(karte, x1 + 2, y1 + 2, QStringLiteral("Plotbox ") + f);
        // At 96 dpi "A4 quer" is 939 pixels wide; on a map 900 wide x1 becomes -20 and the warning
        // appears. A box that exactly fills the map gives 0 and warns as well.
        if (x1 <= 0 || y1 <= 0)
            Statusfeld6 = QStringLiteral("Die ausgewählte Plotbox \"") + f +
                          QStringLiteral("\" ist zu groß! Ansichts-Ausdrucke werden abgeschnitten!");
    }
    // Replaces the red pen of width 2, which would otherwise stay set on the map image for
    // whatever is drawn there next.
    karte.FontName = QStringLiteral("MS Sans Serif");
    karte.ForeColor = 16711680;   // blue
    karte.DrawWidth = 1;
    karte.DrawStyle = 0;

    Statusfeld4 = QStringLiteral("Maßstab: ") + e.MapAnzMaßstab + QStringLiteral("   ");
    Statusfeld5 = QStringLiteral("Plotbox: ") + f + QStringLiteral("   ");
    if (Aktualisieren)
        Aktualisieren();
}

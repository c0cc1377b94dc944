/*
 * Draws a scale bar whose length follows from the map's scale number. MaßstabsstreckeWählen picks
 * a round ground distance and the number of boxes, LinieMaßstab converts one box to picture units,
 * paints the boxes and puts the text of MaßstabsleisteText to their right.
 */
#include "map/zeichnen/massstabsleiste.h"

#include <cmath>

#include "common/zahl.h"
#include "geometry/bildkoord.h"

Maßstabsstrecke MaßstabsstreckeWählen(int s)
{
    auto ersteZiffer = [](double wert) { return GanzzahlAbgeschnittenInt(Val(ZahlText(wert).left(1))); };
    double a = s * 0.1;
    // Keeps one leading digit at about a hundredth of the scale number: 3000 gives 3 × 10 = 30
    // metres.
    a = ersteZiffer(a) * std::pow(10.0, double(ZahlText(s).size()) - 3);
    Maßstabsstrecke m;
    // The cases swap the first digit and keep the zeros: 30 becomes "5" + "0" = 50 metres in 5
    // boxes, 70 becomes "10" + "0" = 100 metres in 4.
    const QString rest = ZahlText(a).mid(1);
    switch (ersteZiffer(a)) {
    case 1:
    case 2: m.kästen = 4; break;
    case 3:
    case 4: a = Val(QStringLiteral("5") + rest); m.kästen = 5; break;
    case 6:
    case 7:
    case 8:
    case 9: a = Val(QStringLiteral("10") + rest); m.kästen = 4; break;
    default: m.kästen = 5; break;
    }
    m.meter = a;
    return m;
}

QString MaßstabsleisteText(double a)
{
    if (a >= 1000)
        return ZahlText(RundenGerade(a / 1000, 2)) + QStringLiteral("km");
    return ZahlText(RundenGerade(a, 0)) + QStringLiteral("m");
}

void LinieMaßstab(Zeichenbild& bild, int x, int y, int maßstabszahl, bool farbschalter, const QString& beschriftungsfarbe)
{
    const Maßstabsstrecke m = MaßstabsstreckeWählen(maßstabszahl);
    const int n = m.kästen;
    const double g = m.meter / n;
    // A scale number of 0 leaves no length: the boxes collapse onto the left edge.
    const double p = maßstabszahl != 0 ? MeterZuPunkt(g) / maßstabszahl : g;

    bild.AutoRedraw = true;
    bild.FillStyle = Zeichenbild::FüllungVoll;
    bild.DrawStyle = 0;
    bild.DrawWidth = 1;
    bild.ForeColor = 16777215;
    const double x0 = x, y0 = y + 2;
    auto umriss = [&](double xs) {
        bild.Line(xs, y0, xs, y0 + 4);
        bild.LineTo(xs + p, y0 + 4);
        bild.LineTo(xs + p, y0);
        bild.LineTo(xs, y0);
    };
    for (int k = 0; k < n; ++k) {
        // The pen colour is the switch itself; it starts white, so the first box comes out red.
        bild.ForeColor = bild.ForeColor == 255 ? 16777215 : 255;
        const double xs = x0 + k * p;
        umriss(xs);
        for (int j = 1; j <= 3; ++j)
            bild.Line(xs, y0 + j, xs + p, y0 + j);
    }
    // The outlines need a pass of their own: neighbouring boxes share an edge, which the next
    // box's colour would otherwise paint over.
    for (int k = 0; k < n; ++k) {
        bild.ForeColor = 0;
        umriss(x0 + k * p);
    }
    bild.ForeColor = farbschalter ? std::uint32_t(GanzzahlAbgeschnitten(Val(beschriftungsfarbe))) : 16711680;
    bild.DrawWidth = 1;
    bild.DrawStyle = 0;
    bild.AutoRedraw = true;
    bild.CurrentX = x0 + 5 + n * p;
    bild.CurrentY = y0 - 3;
    bild.Print(MaßstabsleisteText(m.meter));
}

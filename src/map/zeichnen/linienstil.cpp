/*
 * Turns neighbouring vertex rows of a grid into pen strokes on the map picture. LinieQGIS pairs
 * each row with the next, tests both ends against the extent, converts the cells to picture
 * positions and draws in the row's style, with EigeneStriche supplying the dashes of style 5.
 * Style, width and colour are carried from row to row in the picture's own state, so the rows have
 * to be taken in order.
 */
#include "map/zeichnen/linienstil.h"

#include <cmath>
#include <stdexcept>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"

std::vector<std::pair<QPointF, QPointF>> EigeneStriche(QPointF p1, QPointF p2, int w)
{
    std::vector<std::pair<QPointF, QPointF>> striche;
    if (w < 1)
        return striche;
    const double L = 2.0763 * w * std::pow(double(w), -0.631);
    const QPointF d = p2 - p1;
    const double strecke = std::hypot(d.x(), d.y());
    const double N = double(GanzzahlGerade(strecke / L));
    // Points that coincide, or lie too close for one dash length after rounding, give no dash; the
    // test also keeps the division below from a length of zero.
    if (strecke == 0 || N < 1)
        return striche;
    const QPointF v = d / strecke * L;
    QPointF S = p1, E = p1;
    // k counts in dash lengths: a dash and the gap beside it take 1 + (L − 1) = L of them, which
    // is the loop's step. For w = 1 and 100 units between the points, L is 2.0763 and N is 48, so
    // k runs 1, 3.08, 5.15, ... up to 46.68: 23 dashes.
    for (double k = 1; k <= N; k += L) {
        S = E;
        if (k > 1)
            S = E + (L - 1) * v;
        E = S + v;
        striche.emplace_back(S, E);
    }
    return striche;
}

namespace {

// An easting cell without its zone digits, as a number; NaN when it holds none.
double RechtswertZahl(const QString& zelle)
{
    const QString r = RechtswertOhneZone(zelle);
    double w = 0;
    // NaN fails the comparisons in `innen`, so an end with an unreadable easting counts as outside
    // the extent.
    if (r.isEmpty() || !ZahlLesen(r, &w))
        return std::nan("");
    return w;
}

}  // namespace

void LinieQGIS(const DataGrid& grid, Zeichenbild& bild, double minRechts, double minHoch, double maxRechts,
               double maxHoch, const std::vector<std::uint32_t>& farben, const Fortschrittsanzeige& fortschritt)
{
    Sanduhr sanduhr;
    bild.AutoRedraw = true;
    bild.FillStyle = Zeichenbild::FüllungVoll;
    const int zeilen = grid.ZeilenAnzahl();
    if (fortschritt.Maximum)
        fortschritt.Maximum(std::max(0, zeilen - 1));
    if (fortschritt.Wert)
        fortschritt.Wert(0);

    const int sY = grid.SpaltenNummer(QStringLiteral("Y"));
    const int sX = grid.SpaltenNummer(QStringLiteral("X"));
    const int sLinie = grid.SpaltenNummer(QStringLiteral("Linie"));
    const int sStyle = grid.SpaltenNummer(QStringLiteral("Style"));
    const int sBreite = grid.SpaltenNummer(QStringLiteral("Breite"));
    const int sFarbe = grid.SpaltenNummer(QStringLiteral("Farbe"));
    // A missing column reads as empty text; without "Linie" all rows therefore count as one line.
    auto zelle = [&](int z, int s) { return s > 0 ? grid.Zelle(z, s) : QString(); };
    auto innen = [&](double e, double n) { return minRechts < e && e < maxRechts && minHoch < n && n < maxHoch; };

    for (int i = 1; i < zeilen; ++i) {
        if (fortschritt.Wert)
            fortschritt.Wert(i);
        if (i % 1000 == 0)
            DoEvents();
        const QString y1 = zelle(i, sY), x1 = zelle(i, sX), y2 = zelle(i + 1, sY), x2 = zelle(i + 1, sX);
        // Rows skipped here do not touch the pen: their style, width and colour are not passed on
        // to later rows.
        if (!innen(RechtswertZahl(y1), Val(x1)) && !innen(RechtswertZahl(y2), Val(x2)))
            continue;
        QPointF p1, p2;
        try {
            p1 = QPointF(KoordinateZuBildX(y1), KoordinateZuBildY(x1));
            p2 = QPointF(KoordinateZuBildX(y2), KoordinateZuBildY(x2));
        } catch (const std::domain_error&) {
            continue;
        }
        // Where the line changes no segment is drawn, yet the row still sets the pen that later
        // rows may inherit.
        const bool gleicheLinie = zelle(i, sLinie) == zelle(i + 1, sLinie);
        // A style, width or colour that cannot be used keeps the previous row's.
        double wert = 0;
        if (ZahlLesen(zelle(i, sStyle), &wert))
            bild.DrawStyle = GanzzahlGeradeInt(wert);
        int breite = bild.DrawWidth;
        if (ZahlLesen(zelle(i, sBreite), &wert) && wert >= 1)
            breite = GanzzahlGeradeInt(wert);
        bild.DrawWidth = breite;
        if (ZahlLesen(zelle(i, sFarbe), &wert)) {
            const auto index = GanzzahlGerade(wert);
            if (index >= 0 && index < std::int64_t(farben.size()))
                bild.ForeColor = farben[std::size_t(index)];
        }
        const int stil = bild.DrawStyle;
        if (stil == 0) {
            if (gleicheLinie)
                bild.Line(p1.x(), p1.y(), p2.x(), p2.y());
        } else if (stil >= 1 && stil <= 4) {
            bild.DrawWidth = 1;
            if (gleicheLinie)
                bild.Line(p1.x(), p1.y(), p2.x(), p2.y());
        } else if (stil == 5) {
            // The dashes are separate solid strokes, so the surface's own pattern must be off.
            bild.DrawStyle = 0;
            bild.DrawWidth = breite;
            if (gleicheLinie)
                for (const auto& [s, e] : EigeneStriche(p1, p2, breite))
                    bild.Line(s.x(), s.y(), e.x(), e.y());
        }
    }
    bild.ForeColor = 16711680;
    bild.DrawWidth = 1;
    bild.DrawStyle = 0;
    bild.AutoRedraw = true;
    if (fortschritt.Wert)
        fortschritt.Wert(0);
    DoEvents();
}

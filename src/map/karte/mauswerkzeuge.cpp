/*
 * Turns presses, drags and releases on the map picture into a new centre, scale correction or zoom
 * window. A press stores the start point, moves only draw on the overlay or shift the picture, and
 * the release picks the tool: label first, then zoom window, then pan or click zoom.
 * MapStartMaßstab plus MapMaßstabKorrektur counts as the scale number, so zooming changes just the
 * correction before aufbau.MapLoad() rebuilds the map.
 */
#include "map/karte/mauswerkzeuge.h"

#include <QPainter>
#include <cmath>

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"

Kartenmauswerkzeuge::Kartenmauswerkzeuge(Kartenleinwand& l, Kartenaufbau& a, KartenEingaben& eingaben)
    : leinwand(l), aufbau(a), e(eingaben)
{
}

void Kartenmauswerkzeuge::Rechteck(double x1, double y1, double x2, double y2)
{
    leinwand.ÜberlagerungLeeren();
    QPainter p(&leinwand.Überlagerung());
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
}

void Kartenmauswerkzeuge::MouseDown(int knopf, double x, double y)
{
    if (MovePictureModus)
        return;
    // While this flag is set MouseMove returns early, so the label tool neither pans nor draws;
    // its release clears the flag.
    if (BeschriftungGedrückt && BeschriftungGedrückt())
        MapKurzinfoMausGedrückt = true;
    if (knopf == 1) {
        MapMausDownX = x;
        MapMausDownY = y;
        linksUnten = true;
        // A drag over a paper format starts from the finished map.
        if (MapPlotbox)
            leinwand.AusSicherungWiederherstellen();
    }
}

void Kartenmauswerkzeuge::MouseMove(int knopf, double x, double y)
{
    if (MapKurzinfoMausGedrückt || MovePictureModus)
        return;
    // Here knopf is tested as a bit mask. linksUnten also demands a press taken by MouseDown,
    // since the stored start point would otherwise be stale.
    if (!(knopf & 1) || !linksUnten)
        return;
    if (ZoomFensterGedrückt && ZoomFensterGedrückt()) {
        if (!MapZoomFensterGezogen) {
            Rechteck(MapMausDownX, MapMausDownY, x, y);
        } else {
            // The window keeps its size and is centred on the pointer: 100 to 300 across gives b =
            // 100, so a pointer at x = 400 draws 300 to 500.
            const double b = (MapFensterX2 - MapFensterX1) / 2, h = (MapFensterY2 - MapFensterY1) / 2;
            Rechteck(x - b, y - h, x + b, y + h);
        }
        return;
    }
    if (MapPlotbox && Druckrahmen) {
        // The paper frame follows the drag; the map itself stays.
        const QRectF r = Druckrahmen().translated(x - MapMausDownX, y - MapMausDownY);
        leinwand.ÜberlagerungLeeren();
        QPainter p(&leinwand.Überlagerung());
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(QPointF(r.left() - 1, r.top() - 1), QPointF(r.right() - 2, r.bottom() - 3)));
        p.drawText(QPointF(r.left() + 2, r.top() + 2 + p.fontMetrics().ascent()),
                   QStringLiteral("Plotbox ") + (Papierformat ? Papierformat() : QString()));
        return;
    }
    // The plain tool: the map follows the hand as a paint offset until the release.
    leinwand.Versatz = QPoint(int(x - MapMausDownX), int(y - MapMausDownY));
}

void Kartenmauswerkzeuge::MouseUp(int knopf, double x, double y)
{
    DoEvents();
    if (MovePictureModus)
        return;
    const bool beschriftung = BeschriftungGedrückt && BeschriftungGedrückt();
    if (beschriftung)
        MapKurzinfoMausGedrückt = false;
    MapMausUpX = x;
    MapMausUpY = y;
    const bool links = linksUnten;
    if (knopf == 1)
        linksUnten = false;
    // The drag offset must end before a rebuild, else the new map would be painted shifted.
    leinwand.Versatz = QPoint(0, 0);
    if (beschriftung) {
        if (knopf == 1 && Kurzinfo)
            Kurzinfo(x, y);
    } else if (ZoomFensterGedrückt && ZoomFensterGedrückt()) {
        if (knopf == 1 && links)
            ZoomFenster();
        else if (knopf == 2)
            ZoomZurück();
    } else if (knopf == 1 && links) {
        VerschiebenOderKlickzoom();
    } else if (knopf == 2) {
        MapMaßstabKorrektur += Val(e.MapMaßstabKorr);
        aufbau.MapLoad();
    }
}

void Kartenmauswerkzeuge::VerschiebenOderKlickzoom()
{
    const double M = MapMeterJePunkt;
    if (MapMausDownX - MapMausUpX == 0 && MapMausDownY - MapMausUpY == 0) {
        // The clicked point becomes the centre. On a canvas 800 wide, x = 600 gives 400 - 600 =
        // -200, and subtracting that moves the centre east; the northing is added because y grows
        // downwards.
        MapMitteRechtswert -= PunktZuMeter(leinwand.Breite() / 2.0 - MapMausUpX) * M;
        MapMitteHochwert += PunktZuMeter(leinwand.Höhe() / 2.0 - MapMausUpY) * M;
        MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
        // Below 150 the step is dropped and base plus correction equals M again: base 2250,
        // correction -2100 and step 50 would give 100.
        if (Val(e.MapStartMaßstab) + MapMaßstabKorrektur < 150)
            MapMaßstabKorrektur = M - Val(e.MapStartMaßstab);
    } else {
        // A plain drag pulls the map along, so the centre moves against the hand; a paper frame
        // moves over a standing map, so the centre goes with it.
        const double richtung = MapPlotbox ? 1 : -1;
        MapMitteRechtswert += richtung * PunktZuMeter(MapMausUpX - MapMausDownX) * M;
        MapMitteHochwert += richtung * PunktZuMeter(MapMausDownY - MapMausUpY) * M;
    }
    aufbau.MapLoad();
}

void Kartenmauswerkzeuge::ZoomFenster()
{
    // B and C are the state to return to, so C is read before the correction changes; they enter
    // the history only if the zoom goes ahead.
    const QString B = QString(MapBBoxVorher).replace(QLatin1Char(','), QLatin1Char(';'));
    const double C = MapMaßstabKorrektur;
    if (MapMausUpX < MapMausDownX)
        std::swap(MapMausUpX, MapMausDownX);
    if (MapMausUpY < MapMausDownY)
        std::swap(MapMausUpY, MapMausDownY);
    if (MapZoomFensterGezogen) {
        MapZoomFensterGezogen = false;
    } else {
        Rechteck(MapMausDownX, MapMausDownY, MapMausUpX, MapMausUpY);
        MapZoomFensterGezogen = true;
    }
    MapFensterX1 = MapMausDownX;
    MapFensterY1 = MapMausDownY;
    MapFensterX2 = MapMausUpX;
    MapFensterY2 = MapMausUpY;

    const double M = MapMeterJePunkt;
    const double f = Val(MapBitmapFaktor);
    if (f == 0 || M == 0 || MapBildBreite == 0 || leinwand.Breite() == 0) {
        // Without a picture size there is no ground rectangle: nothing to zoom to.
        leinwand.ÜberlagerungLeeren();
        MapZoomFensterGezogen = false;
        return;
    }
    // Dividing by the oversampling factor turns bitmap pixels into canvas units: 1600 pixels at
    // factor 2 are 800.
    const double W = PunktZuMeter(MapBildBreite / f) * M, H = PunktZuMeter(MapBildHöhe / f) * M;
    const double E1 = MapMitteRechtswert - W / 2 + PunktZuMeter(MapFensterX1) * M;
    const double N1 = MapMitteHochwert + H / 2 - PunktZuMeter(MapFensterY1) * M;
    const double E2 = MapMitteRechtswert - W / 2 + PunktZuMeter(MapFensterX2) * M;
    const double N2 = MapMitteHochwert + H / 2 - PunktZuMeter(MapFensterY2) * M;
    double dE = std::abs(E2 - E1), dN = std::abs(N1 - N2);
    if (dE == 0)
        dE = 1;
    if (dN == 0)
        dN = 1;
    // The rectangle takes the picture's proportions: its width stays, its height is reset about
    // its middle. N1 = 1000, N2 = 900 and H2 = 150 give 1025 and 875.
    const double H2 = dE * MapBildHöhe / MapBildBreite;
    const double oben = N1 - dN / 2 + H2 / 2, unten = N2 + dN / 2 - H2 / 2;
    MapInfoText = ZahlText(E1) + QLatin1Char(';') + ZahlText(unten) + QLatin1Char(';') + ZahlText(E2) +
                  QLatin1Char(';') + ZahlText(oben);
    if (std::abs(MapFensterX2 - MapFensterX1) < 20 || std::abs(MapFensterY2 - MapFensterY1) < 20)
        MapZoomFensterGezogen = false;
    const double s = dE / PunktZuMeter(leinwand.Breite());
    MapMaßstabKorrektur = s - Val(e.MapStartMaßstab);
    if (Val(e.MapStartMaßstab) + MapMaßstabKorrektur >= 150) {
        mapListLastZoom << B + QLatin1Char('/') + ZahlText(C);
        aufbau.MapLoad();
        return;
    }
    leinwand.ÜberlagerungLeeren();
    MapMaßstabKorrektur = M - Val(e.MapStartMaßstab);
    MapZoomFensterGezogen = false;
}

// Works the history as a stack: takes off the newest entry, restores its extent text and
// correction, and rebuilds. Without an entry nothing happens.
void Kartenmauswerkzeuge::ZoomZurück()
{
    if (mapListLastZoom.isEmpty())
        return;
    const QString eintrag = mapListLastZoom.takeLast();
    MapInfoText = eintrag.section(QLatin1Char('/'), 0, 0);
    MapMaßstabKorrektur = Val(eintrag.section(QLatin1Char('/'), 1));
    aufbau.MapLoad();
}

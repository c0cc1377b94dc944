#pragma once
// The mouse tools on the map picture: the zoom window (rubber band, zoom to the rectangle,
// back to the view before it), and the plain tool (pan by dragging, a click centres and
// zooms in one step, the right button zooms out one step). Rectangles and rubber bands are
// drawn on the canvas's overlay, never into the map.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include "map/karte/kartenaufbau.h"

class Kartenmauswerkzeuge
{
public:
    Kartenmauswerkzeuge(Kartenleinwand& leinwand, Kartenaufbau& aufbau, KartenEingaben& eingaben);

    // Pressed states of the toolbar's tool buttons.
    std::function<bool()> ZoomFensterGedrückt;
    std::function<bool()> BeschriftungGedrückt;   // "btnMapAlbAlkisBeschriftung"
    // The parcel short information at the release point (left button of the label tool).
    std::function<void(double x, double y)> Kurzinfo;
    // With a paper format: the print frame on the picture (picture units) and the format's
    // name; a drag then moves a red frame labelled "Plotbox " and the format.
    std::function<QRectF()> Druckrahmen;
    std::function<QString()> Papierformat;

    void MouseDown(int knopf, double x, double y);
    void MouseMove(int knopf, double x, double y);
    void MouseUp(int knopf, double x, double y);

    bool MovePictureModus = false;
    bool MapPlotbox = false;
    bool MapKurzinfoMausGedrückt = false;
    double MapMausDownX = 0, MapMausDownY = 0, MapMausUpX = 0, MapMausUpY = 0;
    double MapFensterX1 = 0, MapFensterY1 = 0, MapFensterX2 = 0, MapFensterY2 = 0;
    // The zoom history: "xmin;ymin;xmax;ymax/correction" per zoom-window zoom, newest last.
    QStringList mapListLastZoom;

private:
    void ZoomFenster();
    void ZoomZurück();
    void VerschiebenOderKlickzoom();
    void Rechteck(double x1, double y1, double x2, double y2);

    Kartenleinwand& leinwand;
    Kartenaufbau& aufbau;
    KartenEingaben& e;
    bool linksUnten = false;
};

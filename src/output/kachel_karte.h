#pragma once
// The map window as the tile window sees it: the level-1 service, the map build, the scale
// and reference boxes with the map's own handlers for them, the plot box, the wait display
// and the pan picture on which the tile marks are drawn. The program hands the real map
// window in (kachel_formmap.cpp); tests hand in a map of their own.
#include <QImage>
#include <QSizeF>
#include <QString>

class KachelKarte
{
public:
    virtual ~KachelKarte() = default;

    // Position (from 0) of the map's level-1 service in the service list; -1 for none.
    virtual int WMSEbene1Position() const = 0;
    // The level-1 service row as number text ("1" for the first row; "" for none).
    QString WMSEbene1Zeile() const
    {
        const int p = WMSEbene1Position();
        return p >= 0 ? QString::number(p + 1) : QString();
    }
    // Shows a service with one of its layers on level 1 and draws the map anew.
    virtual void WMSEbene1Wählen(int position, const QString& layer) = 0;
    virtual bool AutoZeichnen() const = 0;
    // Draws the map anew from its state (sets the extent and the request size).
    virtual void MapLoad() = 0;

    // A paper format is chosen; the print picture's inner size in points.
    virtual bool Plotbox() const = 0;
    virtual QSizeF DruckBildGröße() const = 0;
    virtual QString BitmapFaktor() const = 0;
    virtual QString ScreenDpi() const = 0;

    // The scale box and the reference box: their texts, and applying a text as the map's
    // own handlers do (the map is scaled or centred and drawn anew).
    virtual QString Maßstabsbox() const = 0;
    virtual void MaßstabsboxSetzen(const QString& text) = 0;
    virtual void MaßstabAnwenden(const QString& text) = 0;
    virtual QString Referenzbox() const = 0;
    virtual void ReferenzboxSetzen(const QString& text) = 0;
    virtual void ReferenzAnwenden(const QString& text) = 0;

    // The last selection rectangle of the map.
    virtual void FensterSetzen(double x1, double y1, double x2, double y2) = 0;

    // The map's wait display.
    virtual void BitteWarten(bool zeigen, const QString& text) = 0;

    // The pan picture: a transparent layer over the map in picture points. Clearing it
    // leaves the map picture as it is; `Zeigen` repaints the map.
    virtual QImage& Schwenkbild() = 0;
    virtual void SchwenkbildLeeren() = 0;
    virtual void SchwenkbildZeigen() = 0;
};

#pragma once
// The map canvas: the finished map picture, its backup copy, and an overlay for what the
// mouse tools draw for a moment (rubber band, plot frame, parcel outline, label). The
// overlay is cleared without touching the map; panning moves the map only as a paint
// offset. Sizes are logical pixels: the map's arithmetic counts one of them as one point,
// whatever the screen's device pixel ratio.
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <functional>
#include "map/zeichnen/zeichenbild.h"

class Kartenleinwand
{
public:
    Kartenleinwand(int breite = 0, int höhe = 0);

    void GrößeSetzen(int breite, int höhe);
    int Breite() const { return breite; }
    int Höhe() const { return höhe; }

    // `PictureMap`: the map the build draws on.
    Zeichenbild& Karte() { return karte; }
    const Zeichenbild& Karte() const { return karte; }
    // `SicherungPictureMap`: copy of the finished map.
    void SicherungAnlegen() { sicherung = karte.Image().Bild(); }
    void AusSicherungWiederherstellen();
    const QImage& Sicherung() const { return sicherung; }

    // The overlay: a transparent layer over the map.
    QImage& Überlagerung() { return überlagerung; }
    void ÜberlagerungLeeren();

    // `MovePicture`'s position: the offset the map is painted at while it is dragged.
    QPoint Versatz;

    // Map and overlay as the screen shows them (outside the moved map: white).
    QImage Zusammengesetzt() const;

    // While a build runs the screen keeps the picture it showed when the build began; the
    // build draws on the map meanwhile. Calls nest: the last release shows the map again.
    void StandFesthalten();
    void StandFreigeben();
    // What the screen shows of the map: the held picture during a build, else the map.
    QImage Angezeigt() const;

private:
    int breite = 0, höhe = 0;
    Zeichenbild karte;
    QImage sicherung;
    QImage überlagerung;
    QImage stand;
    int standTiefe = 0;
};

// The widget that shows a canvas and reports its logical size.
class KartenWidget : public QWidget
{
public:
    explicit KartenWidget(Kartenleinwand& leinwand, QWidget* eltern = nullptr);

    // Mouse handlers: button (1 left, 2 right, 4 middle), shift state, position in logical pixels.
    using Maushandler = std::function<void(int knopf, int umschalt, double x, double y)>;
    std::function<void(int breite, int höhe)> GrößeGeändert;
    Maushandler MausGedrückt, MausBewegt, MausLosgelassen;
    // Local files dropped on the map; a drop is accepted only while `DateienAnnehmen` agrees.
    std::function<bool()> DateienAnnehmen;
    std::function<void(const QStringList& dateien)> DateienAbgelegt;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    Kartenleinwand& leinwand;
};

// The default output picture: the map's own layers built on a canvas of the print size.
#include "map/ausgabebild.h"

#include <QImage>
#include <cmath>

#include "imaging/speichern/clssaveas.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"

// The map is built anew on a canvas of the requested size, taken over as an RGB32 picture, scaled
// by the bitmap factor and then encoded. Only the exact lower-case names png, jpeg and jpg are
// known; another format answers false.
bool AusgabebildSpeichern(const QImage& bild, const QString& format, const QString& datei)
{
    if (bild.isNull())
        return false;
    clsSaveAs s;
    if (format == QLatin1String("png"))
        return s.SaveAsPNG(Picture(bild), datei, 7);
    if (format == QLatin1String("jpeg") || format == QLatin1String("jpg"))
        return s.SaveAsJPEG(Picture(bild), datei, 90);
    return false;
}

bool EigenesAusgabebild::Erzeugen(QSize punkte, double bitmapFaktor, const QString& format, const QString& datei)
{
    if (punkte.width() < 1 || punkte.height() < 1)
        return false;
    Kartenleinwand leinwand(punkte.width(), punkte.height());
    KartenEingaben eingaben = e;
    eingaben.ZoomFensterGedrückt = false;   // the print extent lies around the centre
    Kartenaufbau aufbau(leinwand, eingaben);
    aufbau.Übergabe = übergabe;
    aufbau.MapLoad();
    if (aufbau.Aufbauten() < 1)
        return false;
    // A factor of zero or below counts as 1. A canvas of 800 × 601 at factor 1.5 gives 1200 × 902,
    // since 901.5 rounds up, and neither side falls below one pixel.
    const double f = bitmapFaktor > 0 ? bitmapFaktor : 1;
    const int bw = std::max(1, int(std::lround(punkte.width() * f)));
    const int bh = std::max(1, int(std::lround(punkte.height() * f)));
    QImage bild = leinwand.Karte().Image().Bild().convertToFormat(QImage::Format_RGB32);
    if (bild.width() != bw || bild.height() != bh)
        bild = bild.scaled(bw, bh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return AusgabebildSpeichern(bild, format, datei);
}

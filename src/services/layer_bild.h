#pragma once
// The composition of the layer request run on QImage: the layer file is drawn over the map's
// size, checked, corrected by the row's display settings and laid over what the rows below
// it drew. White is the transparent colour of the composition. Plain functions, so that the
// map's own layer corrections can share them where the logic is the same.
#include <QImage>
#include <QString>

struct EbenenKorrektur
{
    bool txt = false;       // keep the layer's own white (as 250,250,250), cut out its background
    bool sw = false;        // black and white (nearest of the two colours)
    bool invers = false;    // black and white, black lightened to 250,250,250
    bool grau = false;      // colourfulness -100
    int helligkeit = 0;     // -100 to 100 (below -90 counts as -90)
    int kontrast = 0;       // -100 to 100 (below -90 counts as -90)
    double transparenz = 0; // percent, 0 opaque to 100 invisible
};

enum class EbenenAntwort { Bild, Xml, Leer, KeinBild };

struct EbenenPrüfung
{
    EbenenAntwort art = EbenenAntwort::KeinBild;
    QString meldung;    // the ServiceException text of an XML answer; the reason otherwise
};

// What a downloaded answer file holds: 0 bytes, an XML document ("<?xml" at its start), or
// something to decode. Reads only the file's start (and an XML answer up to 1 MB).
EbenenPrüfung EbenenAntwortPrüfen(const QString& datei);

// Decodes the layer file and draws it stretched over a w × h picture on the back colour:
// white, or 240,240,240 with `txt`, whose white then becomes 250,250,250 and the back colour
// white. False with a reason for a file that does not decode or is larger than `maxPixel`.
bool EbeneLaden(const QString& datei, int w, int h, bool txt, QImage* bild, QString* fehler,
                qint64 maxPixel = qint64(16384) * 16384);

// True when every pixel is white (the answer of a service with nothing to show here). Stops
// at the first pixel of another colour.
bool EbeneNurWeiß(const QImage& bild);

// Applies black and white / invert, then contrast, brightness and grey, in place.
void EbeneKorrigieren(QImage& bild, const EbenenKorrektur& k);

// Lays the corrected layer over the composite in place: where the layer is white the
// composite shows through, everywhere else the layer; then the composite as it was is
// blended back over the result with the opacity `transparenzProzent` (held to 0..100).
// Both pictures must have the same size (Format_RGB32).
void EbeneAuflegen(QImage& ergebnis, const QImage& ebene, double transparenzProzent);

#pragma once
// The print and export picture of the map: every used level asked once more at the size
// of the build's request times the print factor, each with its own service's access data,
// corrected and laid together as on the screen, and saved as
// "#MapSpeichernAsBitmap#_<process id>.png" (or ".jpg") in the working folder for the map
// print, the Word extract and the picture save.
#include <QImage>
#include <QString>
#include <functional>
#include "map/web/ebenenbild.h"

struct DruckbildAuftrag
{
    QString epsg, bbox;               // MapBBox of the build
    double anfrageBreite = 0;         // MapAnfrageBreite
    double anfrageHöhe = 0;           // MapAnfrageHöhe
    double druckFaktor = 1;           // MapSpeichernWordFaktor
    QString arbeitsordner;            // with its trailing "/"
    QString bildFormat = QStringLiteral("png");   // MapBildFormat: "png" or "jpeg"
    EbenenBildOptionen optionen;
    HttpOptionen http;
    qint64 maxGröße = 512LL << 20;   // the largest answer of a level's print request
    // Draws the map's point file into the picture (MapPunktdateiZeichnen); may be unset.
    std::function<void(QImage& bild)> punktdateiZeichnen;
};

struct Druckbild
{
    QImage bild;        // the merged picture (24 bits)
    QString datei;      // the saved file; empty when nothing was saved
    bool vollständig = true;   // every used level answered with a picture
};

// Makes the print picture for the levels of a build (their services and access data as the
// build read them; the level files are removed at the end). A level whose print answer is
// no picture is white and shows message 4. `MapBildFormat` other than "png" or "jpeg"
// saves nothing.
Druckbild DruckbildErstellen(EbenenAnfragen& ebenen, const DruckbildAuftrag& auftrag);

/*
 * Turns the last place-search hit into a single unlabelled MapDrawPkt call whose options depend on
 * the kind of hit.
 */
#include "map/web/ortsmarke.h"

#include "common/text.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/punkte.h"

bool OrtssucheMarkeZeichnen(Zeichenbild& karte)
{
    if (!OrtssucheMarkierung)
        return false;
    PunktOptionen o;
    o.Größenfaktor = 2;
    o.Fett = false;
    o.Einrichtung = -1;
    o.Schriftname = QStringLiteral("Arial");
    o.Schriftgröße = 11;
    o.Füllfarbe = QStringLiteral("16777215");
    QString code;
    if (OrtssucheTreffer == QLatin1String("Hauskoordinaten")) {
        code = QStringLiteral("2");
        // Colours are decimal texts with red in the lowest byte: 255 is 0x0000FF, while the
        // parcel's 16711680 is 0xFF0000, blue.
        o.Stiftfarbe = QStringLiteral("255");
        o.TextTransparent = false;
        o.Füllstil = 0;
        o.Symbolradius = 0;
    } else if (OrtssucheTreffer == QStringLiteral("Flurstück")) {
        code = QStringLiteral("0");
        o.Stiftfarbe = QStringLiteral("16711680");
        o.TextTransparent = true;
        o.Füllstil = 1;
        o.Symbolradius = 50;
    } else {
        return false;
    }
    // The point goes in as easting, then northing, the order in which OrtssucheKoordinaten holds
    // them.
    MapDrawPkt(karte, QString(), code, TextFeld(OrtssucheKoordinaten, 1, QStringLiteral(";")),
               TextFeld(OrtssucheKoordinaten, 2, QStringLiteral(";")), o);
    return true;
}

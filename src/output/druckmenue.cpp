// The print menu of the map window ("drucken"): the plot-box question, the texts of the
// PDF sheet, the route (Word or PDF) and the picture variant; `MapPDFDruck` readies the
// picture and shows the PDF dialog.
#include "output/kartendruck.h"
#include "map/ausgabebild.h"
#include "map/druckzustand.h"
#include "output/kartenpdf.h"

#include <QFile>

#include "common/atomar.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/kartenzustand.h"

void Kartendruck::Druckmenü(const QString& k)
{
    MapDruckArt.clear();
    if (KnöpfeLösen)
        KnöpfeLösen();
    if (!MapPlotbox) {
        if (Meldungen().Zeigen(QStringLiteral("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   "), QStringLiteral("Katavo"),
                               Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) != Antwort::Ja)
            return;
        comboMapFormat = QStringLiteral("A4 hoch");
        comboMapFormat_Click();
    }
    PDFObjekt = MapTitel;
    PDFMaßstab = e.MapAnzMaßstab;
    // The sheet is the user's document and stays: its name is one no print has taken, also
    // of another instance or within the same second. The picture is this process's work file.
    PDFDatei = ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("Tessaro_") + ZeitStempel(), QStringLiteral(".pdf"),
                                  Namensart::Frei);
    PDFBildDatei = ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("#MapSpeichernAsBitmap#"), QStringLiteral(".png"));
    PDFLogoDatei = ProgrammOrdner + QStringLiteral("/config/logo.png");

    auto neuAufbauen = [this] {
        MapZoomFensterGezogen = false;
        if (MapLoad)
            MapLoad();
        MapNeuZeichnen = false;
    };
    if (k == QLatin1String("btnMapDruckenPNG")) {
        MapDruckArt = QStringLiteral("btnMapDruckenPNG");
        MapAuszugWord();
        neuAufbauen();
    } else if (k == QLatin1String("btnMapDruckenZA")) {
        MapDruckArt = QStringLiteral("btnMapDruckenZA");
        MapAuszugWord();
    } else if (k == QLatin1String("btnMapPDFDruckPNG")) {
        MapDruckArt = QStringLiteral("btnMapDruckenPNG");
        MapPDFDruck();
        neuAufbauen();
    } else if (k == QLatin1String("btnMapPDFDruckZA")) {
        MapDruckArt = QStringLiteral("btnMapDruckenZA");
        MapPDFDruck();
    }
}

void Kartendruck::MapPDFDruck()
{
    // A3 sheets with an oversampled map would need pictures too large for the services:
    // the general factor of the settings takes over, and the map is built with it.
    if (comboMapFormat.contains(QStringLiteral("A3")) && Val(MapBitmapFaktor) > 1) {
        try {
            MapBitmapFaktor = DateiWertLesen(KatavoDatPfad(), QStringLiteral("MapBitmapFaktor_allgemein"), QStringLiteral("="));
        } catch (const std::exception&) {
            return;   // an unreadable settings file ends the print without a message
        }
        if (MapLoad)
            MapLoad();
    }
    if (MapDruckArt == QLatin1String("btnMapDruckenZA")) {
        PDFPic = DruckPictureMap;
        comboMapFormat_Click();
    } else {
        MapBildFormat = QStringLiteral("png");
        MapDruckPNG = true;
        QFile::remove(PDFBildDatei);
        Ausgabe().Erzeugen(DruckPictureMap.isNull() ? QSize(leinwand.Breite(), leinwand.Höhe()) : DruckPictureMap.size(),
                           Val(MapBitmapFaktor), MapBildFormat, PDFBildDatei);
        MapDruckPNG = false;
    }
    if (FormPDFZeigen) {
        FormPDFZeigen(*this);
        return;
    }
    FormPDF dialog(*this);
    dialog.cmdGo_Click();
}

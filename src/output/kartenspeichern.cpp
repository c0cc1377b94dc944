// The georeferenced image export ("btnMapSpeichern"): the save dialog with four kinds, the
// image (services only from the output picture, or the screen without the plot box), the
// world file, the raster reference and, for JPEG, the georeference comment.
#include "output/kartendruck.h"
#include "common/zitat.h"
#include "map/ausgabebild.h"
#include "map/druckzustand.h"
#include "output/georeferenz.h"

#include <QFile>
#include <QImageReader>

#include "common/atomar.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/kartenzustand.h"

namespace {

// Cuts as many characters from the end of pfad as alt has, without comparing them, so alt must be
// the extension that is really there: "plan.PNG" with ".PNG" and ".pgw" gives "plan.pgw".
QString MitEndung(const QString& pfad, const QString& alt, const QString& neu)
{
    return pfad.left(pfad.size() - alt.size()) + neu;
}

}  // namespace

// Works in stages that build on each other: ask for name and kind, make the image, read its size
// back, write the world file, put the comment into a JPEG, write the raster reference. A cancelled
// or refused target leaves through `ende`, a failure after that through `abbrechen`; both set
// MapZoomFensterModus back to false, as the normal end does.
void Kartendruck::MapSpeichernAls()
{
    auto aktiv = [this](bool ja) {
        if (MovePictureAktiv)
            MovePictureAktiv(ja);
    };
    // For the exits before the image is made: the busy cursor is not yet set and the map needs no
    // reload.
    auto ende = [&] {
        aktiv(true);
        MapZoomFensterModus = false;
    };
    aktiv(false);
    MapZoomFensterModus = true;

    // The order carries meaning: the position, counted from 1, comes back in `art`. 1 and 2 are
    // services only, 3 and 4 the screen; the even ones are JPEG.
    const QStringList filter = {QStringLiteral("nur Dienste (*.png)"), QStringLiteral("nur Dienste mit GPS-GEO-Daten (*.jpg)"),
                                QStringLiteral("Bildschirmabzug (*.png)"),
                                QStringLiteral("Bildschirmabzug mit GPS-GEO-Daten (*.jpg)")};
    int art = 1;
    QString p = Meldungen().DateiSpeichernMitFilter(QStringLiteral("georeferenzierte Ausgabe"), DialogOrdner, filter, &art);
    if (p.isEmpty()) {
        ende();
        return;
    }
    if (art < 1 || art > 4)
        art = 1;
    const bool jpeg = art == 2 || art == 4;
    const QString endung = jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // World file and raster reference take the image's name with another extension: a
    // name without the kind's extension gets it, so that neither can overwrite the image.
    if (!p.endsWith(endung, Qt::CaseInsensitive))
        p += endung;
    // Taken from the path and not from `endung`, because the test above ignores case. Both
    // extensions have four characters. A JPEG named "karte.png" has become "karte.png.jpg" by now,
    // so its world file is "karte.png.jgw".
    const QString ext = p.right(4);

    DoEvents();
    // Asked only after the extension was added, so that the question names the file that would
    // really be replaced.
    if (DateiVorhanden(p)) {
        if (Meldungen().Zeigen(QStringLiteral("Datei ") + PfadText(p) + QStringLiteral(" ersetzen?   "),
                               QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage,
                               Antwort::Nein) != Antwort::Ja) {
            ende();
            return;
        }
        int code = 0;
        DateiStatus(p, &code);
        if (code == 5 || code == 32) {
            Meldungen().Zeigen(QStringLiteral("Eingabedatei ") + PfadText(p) +
                                   QStringLiteral(" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                               QStringLiteral("Datei in Bearbeitung!?"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            ende();
            return;
        }
    }
    if (Mauszeiger)
        Mauszeiger(true);
    aktiv(true);
    MapDruckPNG = false;

    bool bildOk = false;
    if (art == 1 || art == 2) {
        MapBildFormat = jpeg ? QStringLiteral("jpeg") : QStringLiteral("png");
        const QString zwischen = ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("#MapSpeichernAsBitmap#"), endung);
        // A leftover from an earlier run would otherwise pass the existence test below and be
        // taken for the new image.
        QFile::remove(zwischen);
        const QSize punkte = MapPlotbox && !DruckPictureMap.isNull() ? DruckPictureMap.size()
                                                                      : QSize(leinwand.Breite(), leinwand.Höhe());
        // Raised only while the output picture is built and lowered right after it.
        MapDruckPNG = true;
        DoEvents();
        const bool erzeugt = Ausgabe().Erzeugen(punkte, Val(MapBitmapFaktor), MapBildFormat, zwischen);
        DoEvents();
        MapDruckPNG = false;
        // Built in the working folder; the target may lie on another disk or a share.
        bildOk = erzeugt && DateiVorhanden(zwischen) && DateiEinsetzen(zwischen, p);
        QFile::remove(zwischen);
        if (jpeg)
            QFile::remove(
                ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("#MapSpeichernAsBitmap#"), QStringLiteral(".png")));
    } else {
        // The screen picture is taken while the format is "frei". The handler is called by hand
        // after each change of the variable, and the user's format comes back only once the image
        // has been saved.
        const QString vorher = comboMapFormat;
        comboMapFormat = QStringLiteral("frei");
        comboMapFormat_Click();
        MapBildFormat = jpeg ? QStringLiteral("jpeg") : QStringLiteral("png");
        bildOk = AusgabebildSpeichern(leinwand.Karte().Image().Bild().convertToFormat(QImage::Format_RGB32),
                                      MapBildFormat, p);
        comboMapFormat = vorher;
        comboMapFormat_Click();
    }

    // The exit for failures once work has begun. It need not call `aktiv`, which was already
    // switched back on before the image was made. Files written up to then stay on the disk.
    auto abbrechen = [&](const QString& text) {
        Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        MapZoomFensterModus = false;
        if (MapLoad)
            MapLoad();
        if (Mauszeiger)
            Mauszeiger(false);
    };
    // Without the image, a world file and a raster reference would describe nothing.
    const QSize größe = bildOk ? QImageReader(p).size() : QSize();
    // The size is read from the finished file, which also shows that it can be recognised as an
    // image; an unreadable one gives an invalid size.
    if (!bildOk || !größe.isValid()) {
        abbrechen(QStringLiteral("Fehler: Das Bild ") + p + QStringLiteral(" konnte nicht geschrieben werden!   "));
        return;
    }
    LetzteBilddatei = p;

    Bildlage lage;
    lage.xMin = MapXMin;
    lage.yMin = MapYMin;
    lage.xMax = MapXMax;
    lage.yMax = MapYMax;
    // Pixel counts of the file on disk, not the requested `punkte`, so that the extent is spread
    // over the pixels that are really there.
    lage.breite = größe.width();
    lage.höhe = größe.height();
    lage.epsg = EPSG;
    const QString welt = MitEndung(p, ext, jpeg ? QStringLiteral(".jgw") : QStringLiteral(".pgw"));
    QString fehler;
    // Has to come before the JPEG step, which takes the world file as input.
    if (!TextdateiSchreiben(welt, WeltdateiText(lage), &fehler)) {
        abbrechen(QStringLiteral("Fehler: Die Datei ") + welt + QStringLiteral(" konnte nicht geschrieben werden: ") + fehler);
        return;
    }
    if (jpeg) {
        // The copy with the comment is built in the working folder, never under a fixed name
        // beside the image.
        const QString kopie = ArbeitsDateiAnlegen(QStringLiteral(".jpg"));
        if (DateiVorhanden(welt)) {
            // When the copy cannot be made, `p` keeps the image without the comment and the export
            // goes on to the raster reference.
            if (!kopie.isEmpty() && JPEGGeoKommentar(welt, p, kopie, EPSG, &txtResult) && DateiVorhanden(kopie))
                DateiEinsetzen(kopie, p);
            if (!kopie.isEmpty())
                QFile::remove(kopie);
            if (txtResultZeigen)
                txtResultZeigen();
        } else {
            Meldungen().Zeigen(QStringLiteral("Die zugehörige Datei \"") + PfadText(p) + QStringLiteral("\" fehlt!"),
                               QStringLiteral("JPEG-File"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
        }
    }
    const QString out = MitEndung(p, ext, QStringLiteral(".out"));
    if (!TextdateiSchreiben(out, RasterbezugText(lage, p, WMSEbene1Zeile == QLatin1String("1")), &fehler)) {
        abbrechen(QStringLiteral("Fehler: Die Datei ") + out + QStringLiteral(" konnte nicht geschrieben werden: ") + fehler);
        return;
    }
    MapZoomFensterModus = false;
    if (MapLoad)
        MapLoad();
    if (Mauszeiger)
        Mauszeiger(false);
}

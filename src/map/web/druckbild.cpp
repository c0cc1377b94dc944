/*
 * Produces one merged print-size picture from the map levels and stores it in the working folder.
 * The level requests are gathered and downloaded as one batch; afterwards each active level's
 * answer is judged, loaded into a box and corrected. Level 1 sets the size and is the base onto
 * which active levels 2 and 3 are blended in that order, with an optional callback drawing into
 * the result after each blend. The level files must outlast the loading, so they are removed at
 * the end.
 */
#include "map/web/druckbild.h"

#include <QFile>
#include <cmath>

#include "common/atomar.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "imaging/bild/bildladen.h"
#include "imaging/farbe/bitmap.h"
#include "imaging/farbe/farbanpassung.h"

using namespace web_intern;

namespace {

// Loads a print answer into a box of its own size, or of the given size; a missing or
// broken answer leaves a white box of the fallback size.
PictureBox Laden2(const QString& datei, bool gültig, int breite, int höhe, int ersatzBreite, int ersatzHöhe)
{
    if (gültig) {
        QImage bild(datei);
        if (!bild.isNull()) {
            // A given size counts only when both values are positive; otherwise the box takes the
            // picture's own width and height.
            const int w = breite > 0 && höhe > 0 ? breite : bild.width();
            const int h = breite > 0 && höhe > 0 ? höhe : bild.height();
            PictureBox box = NeueBox(w, h);
            Laden(datei, box, std::nullopt);
            return box;
        }
    }
    return NeueBox(breite > 0 ? breite : ersatzBreite, höhe > 0 ? höhe : ersatzHöhe);
}

bool Speichern(const QImage& bild, const QString& datei, const char* format, int qualität)
{
    AtomarDatei f(datei);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // RGB888 carries no alpha channel. A failed encoding returns before commit().
    if (!bild.convertToFormat(QImage::Format_RGB888).save(&f, format, qualität))
        return false;
    return f.commit();
}

}  // namespace

Druckbild DruckbildErstellen(EbenenAnfragen& ebenen, const DruckbildAuftrag& a)
{
    Druckbild ergebnis;
    const EbenenBildOptionen& o = a.optionen;
    // For example, a width of 800 with factor 2.5 gives 2000. This size is used only for the white
    // box when level 1 has no picture; the request gets the unscaled size and the factor.
    const int zielB = GanzzahlGeradeInt(a.anfrageBreite * a.druckFaktor);
    const int zielH = GanzzahlGeradeInt(a.anfrageHöhe * a.druckFaktor);

    // All print requests first, side by side; each level with its own service's login.
    std::vector<std::array<QString, 4>> aufträge;
    std::vector<EbenenAnfrage*> zu;
    for (EbenenAnfrage& e : ebenen) {
        // Clearing before the Aktiv() test keeps a level that is now off from carrying the file
        // name of an earlier run.
        e.druckAnfrage.clear();
        e.druckDatei.clear();
        if (!e.Aktiv())
            continue;
        const QString style = e.ebene == 3 ? QString() : e.dienst.style;
        e.druckAnfrage = DruckAnfrage(e.dienst, a.epsg, a.bbox, a.anfrageBreite, a.anfrageHöhe, a.druckFaktor, style);
        e.druckDatei = ProzessArbeitsname(a.arbeitsordner, QStringLiteral("#MapSpeichernAsBitmap%1#").arg(e.ebene),
                                          QStringLiteral(".png"));
        aufträge.push_back({e.druckAnfrage, e.druckDatei, e.benutzer, e.passwort});
        zu.push_back(&e);
    }
    // The results are ignored: a failed request leaves no file, so the content check in gültig
    // catches it too.
    ParallelLaden(aufträge, a.http, nullptr, a.maxGröße);

    // A level that is off gives false without a message and leaves vollständig alone; only an
    // active level with an unusable answer clears it.
    auto gültig = [&](const EbenenAnfrage& e) {
        if (!e.Aktiv())
            return false;
        if (AntwortIstBild(e.druckDatei))
            return true;
        ergebnis.vollständig = false;
        const QString n = QString::number(e.ebene);
        Meldungen().Zeigen(QStringLiteral("Download Kartendienst ") + n + QStringLiteral(".Ebene ") + SatzText(e.dienst.name) +
                               QStringLiteral(" fehlgeschlagen!   \nBitte prüfen Sie Ihre WMS-Anfrage!   "),
                           QStringLiteral("Ebene: ") + n + QStringLiteral(", Fehler beim Download"), Knöpfe::Ok,
                           Symbol::Keins, Antwort::Ok);
        return false;
    };

    const QString ziel = ProzessArbeitsname(a.arbeitsordner, QStringLiteral("#MapSpeichernAsBitmap#"), QStringLiteral(".png"));
    // The zeros let level 1 keep the size the service delivered, and w and h below are taken from
    // it.
    PictureBox eins = Laden2(ebenen[0].druckDatei, gültig(ebenen[0]), 0, 0, zielB, zielH);
    Fixieren(eins);
    BildAnpassen(eins, std::int16_t(o.kontrast[0]), std::int16_t(o.helligkeit[0]), o.grau[0]);
    if (o.sw1)
        Tiefe(eins, 0);
    if (o.weiß1)
        Ersetzen(eins, 0xFFFFFF, 0xFAFAFA);

    const int w = int(eins.ScaleWidth()), h = int(eins.ScaleHeight());
    QImage bild = eins.Image().Bild();
    // Reads the picture after the blend and puts the drawn result back into eins, so that the next
    // blend and the final picture both contain the points.
    auto punktdatei = [&] {
        bild = eins.Image().Bild();
        if (a.punktdateiZeichnen) {
            a.punktdateiZeichnen(bild);
            eins.setPicture(Picture(bild));
        }
    };
    if (ebenen[1].Aktiv()) {
        // Level 2 is forced to two pixels more each way than level 1, e.g. 1002 x 802 over 1000 x
        // 800, whether loaded or white.
        PictureBox zwei = Laden2(ebenen[1].druckDatei, gültig(ebenen[1]), w + 2, h + 2, w + 2, h + 2);
        Fixieren(zwei);
        BildAnpassen(zwei, std::int16_t(o.kontrast[1]), std::int16_t(o.helligkeit[1]), o.grau[1]);
        if (o.sw2)
            Tiefe(zwei, 0);
        if (o.weiß1)
            Ersetzen(zwei, 0xFFFFFF, 0xFAFAFA);
        Durchsicht(eins, zwei);
        Mischen(eins, zwei, o.transp1);
        punktdatei();
    }
    if (ebenen[2].Aktiv()) {
        PictureBox drei = Laden2(ebenen[2].druckDatei, gültig(ebenen[2]), 0, 0, w, h);
        Fixieren(drei);
        BildAnpassen(drei, std::int16_t(o.kontrast[2]), std::int16_t(o.helligkeit[2]), o.grau[2]);
        Durchsicht(eins, drei);
        Mischen(eins, drei, o.transp2);
        punktdatei();
    }
    ergebnis.bild = eins.Image().Bild().convertToFormat(QImage::Format_RGB888);

    // The final file in the caller's format; the level files are not kept.
    if (a.bildFormat == QLatin1String("png")) {
        // A failed save leaves datei empty, but the picture itself is still returned. The quality
        // -1 selects Qt's default.
        if (Speichern(ergebnis.bild, ziel, "PNG", -1))
            ergebnis.datei = ziel;
    } else if (a.bildFormat == QLatin1String("jpeg")) {
        const QString jpg = ProzessArbeitsname(a.arbeitsordner, QStringLiteral("#MapSpeichernAsBitmap#"), QStringLiteral(".jpg"));
        if (Speichern(ergebnis.bild, jpg, "JPEG", 90))
            ergebnis.datei = jpg;
    }
    // The pointers lead into the caller's fixed array and stay valid. This also runs when nothing
    // was saved.
    for (EbenenAnfrage* e : zu)
        if (!e->druckDatei.isEmpty())
            QFile::remove(e->druckDatei);
    return ergebnis;
}

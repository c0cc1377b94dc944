// The map extract as a Word document: a new .docx from the layout template of the paper
// format, the four placeholders filled, the page set up, the map picture with a thin
// frame in place of the first "Bitmap".
#include "output/kartendruck.h"
#include "common/zitat.h"
#include "map/ausgabebild.h"
#include "output/docx.h"
#include "map/druckzustand.h"

#include <QFile>
#include <QImageReader>

#include "common/atomar.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "imaging/speichern/clssaveas.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/kartenzustand.h"

namespace {

struct Vorlage
{
    // Compared with the text of comboMapFormat, so it has to match a name from Papierformate
    // letter for letter.
    const char* format;
    const char* datei;
    Seiteneinrichtung seite;
};

// The first row doubles as the fallback: "frei" has no row of its own and therefore gets the
// template and page set-up of "A4 hoch".
const Vorlage Vorlagen[] = {
    {"A4 hoch", "Auszug_LayoutA4_hoch.docx", {0, 1.2, 1.2, 2.5, 2, 0, 1, 0.8, 21, 29.7}},
    {"A4 quer", "Auszug_LayoutA4_quer.docx", {1, 1, 1, 3, 2, 0, 0.8, 0.5, 29.7, 21}},
    {"A3 hoch", "Auszug_LayoutA3_hoch.docx", {0, 1.1, 1.1, 2.5, 2.2, 0, 1.1, 1.1, 29.7, 42}},
    {"A3 quer", "Auszug_LayoutA3_quer.docx", {1, 0.9, 1, 2.2, 2.2, 0, 0.8, 0.8, 42, 29.7}},
};

// A failed step: its number and description, as the error box shows them.
struct Schrittfehler
{
    int nummer;
    QString beschreibung;
};

}  // namespace

// Runs as a chain of steps in which a failure throws Schrittfehler. The catch block turns it into
// one message, and the caller sees the failure in ergebnis.fehler with an empty ergebnis.datei.
// The variable schritt is set before a step starts, so that the message can name it.
WordErgebnis Kartendruck::MapAuszugWord()
{
    WordErgebnis ergebnis;
    QString schritt;
    const QString bildName = QStringLiteral("#MapSpeichernAsBitmap#");
    const QString bmp = ProzessArbeitsname(tempArbeitsverzeichnis, bildName, QStringLiteral(".bmp"));
    const QString png = ProzessArbeitsname(tempArbeitsverzeichnis, bildName, QStringLiteral(".png"));
    // Decides the picture's route: the view is taken from the screen and goes through a BMP, any
    // other print kind is rendered anew into a PNG.
    const bool ansicht = MapDruckArt == QLatin1String("btnMapDruckenZA");
    try {
        const QString maßstab = e.MapAnzMaßstab;
        QImage ansichtsbild;
        if (ansicht) {
            // The print picture was copied before the red frame was drawn, so with a plot box the
            // extract shows neither frame nor label. Without one the whole canvas is used.
            ansichtsbild = MapPlotbox && !DruckPictureMap.isNull() ? DruckPictureMap : leinwand.Karte().Image().Bild();
        } else {
            MapBildFormat = QStringLiteral("png");
            // Raised only around the rendering below and lowered again straight after it.
            MapDruckPNG = true;
            const QSize punkte = MapPlotbox && !DruckPictureMap.isNull() ? DruckPictureMap.size()
                                                                          : QSize(leinwand.Breite(), leinwand.Höhe());
            // A picture left from an earlier run must go first. Otherwise a rendering that writes
            // nothing would go unnoticed, and the old map would be read back further down.
            QFile::remove(png);
            Ausgabe().Erzeugen(punkte, Val(MapBitmapFaktor), MapBildFormat, png);
            MapDruckPNG = false;
        }

        // Stays null when the chosen format has no template row; both uses of v then fall back to
        // Vorlagen[0].
        const Vorlage* v = nullptr;
        for (const Vorlage& k : Vorlagen)
            if (comboMapFormat == QLatin1String(k.format))
                v = &k;
        const QString pfad = ProgrammOrdner + QStringLiteral("/config/") +
                             QString::fromLatin1(v ? v->datei : Vorlagen[0].datei);
        if (!DateiVorhanden(pfad))
            throw Schrittfehler{53, QStringLiteral("Die Vorlage ") + PfadText(pfad) + QStringLiteral(" wurde nicht gefunden.")};
        DocxDokument doc;
        QString grund;
        if (!doc.Laden(pfad, &grund))
            throw Schrittfehler{5, grund};

        // The text of a place search wins over the map title and fills the parcel placeholder.
        const QString flst = OrtssucheErgebnisText.isEmpty() ? MapTitel : OrtssucheErgebnisText;
        const std::pair<QString, QString> ersetzungen[] = {
            {QStringLiteral("amtlicherMaßstab#"), maßstab},
            {QStringLiteral("Liegenschaftskarte#"), MapQuellenangabe},
            {QStringLiteral("AzgVom#"), Datum().toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("FlstBez#"), flst},
        };
        // The placeholder goes into schritt before the replacement, so the step text always names
        // the one being worked on.
        for (const auto& [platzhalter, wert] : ersetzungen) {
            schritt = QStringLiteral("ersetze ") + platzhalter;
            doc.Ersetzen(platzhalter, wert);
        }

        schritt = QStringLiteral("PageSetup");
        doc.SeiteEinrichten(v ? v->seite : Vorlagen[0].seite);

        schritt = QStringLiteral("PageSetup SavePicture");
        if (ansicht) {
            QFile::remove(bmp);
            if (!clsSaveAs().SaveAsBMP(Picture(ansichtsbild), bmp, 7))
                throw Schrittfehler{75, QStringLiteral("Das Bild ") + PfadText(bmp) + QStringLiteral(" konnte nicht geschrieben werden.")};
        }
        schritt = QStringLiteral("Selection.InlineShapes.AddPicture");
        const QString bilddatei = ansicht ? bmp : png;
        // Both routes read the picture back from disk. A file that is absent or cannot be decoded
        // gives a null image here and ends the extract before the document is written.
        const QImage bild = QImageReader(bilddatei).read();
        if (bild.isNull())
            throw Schrittfehler{53, QStringLiteral("Das Bild ") + PfadText(bilddatei) + QStringLiteral(" wurde nicht gefunden.")};
        // The picture takes the map field of the paper format (its own size in points
        // without a plot box).
        const double breite = MapPlotboxBreite > 0 ? MapPlotboxBreite : leinwand.Breite();
        // Width and height come from comboMapFormat_Click, which sets both to 0 for "frei". "A4
        // quer" gives 704 x 430 whatever the pixel size of the picture, so a finer rendering
        // raises the resolution and not the size on paper.
        const double höhe = MapPlotboxHöhe > 0 ? MapPlotboxHöhe : leinwand.Höhe();
        schritt = QStringLiteral("Borders");
        if (!doc.BildEinfügen(QStringLiteral("Bitmap"), bild, breite, höhe, 0.5))
            throw Schrittfehler{481, QStringLiteral("Das Bild konnte nicht eingefügt werden.")};

        schritt = QStringLiteral("Dokument speichern");
        // The user's document, kept: a name no extract has taken, also within the same second.
        ergebnis.datei = ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("Tessaro_") + ZeitStempel(),
                                            QStringLiteral(".docx"), Namensart::Frei);
        // The document is written only after text, page and picture are complete, so an earlier
        // failure leaves no half-filled file under this name.
        if (!doc.Speichern(ergebnis.datei, &grund))
            throw Schrittfehler{75, grund};
        // Set only once saving has succeeded; on the failure paths above it keeps its initial
        // value.
        ergebnis.geschrieben = true;
        // The callback is optional. Without it the document is just saved and its name returned.
        if (öffnen)
            öffnen(ergebnis.datei);
    } catch (const Schrittfehler& f) {
        // A missing template gives "Error-Nr: 53" followed by the description on the next line.
        ergebnis.fehler = QStringLiteral("Fehler: ") + schritt + QStringLiteral("\r\nError-Nr: ") +
                          QString::number(f.nummer) + QStringLiteral("\r\n") + f.beschreibung;
        Meldungen().Zeigen(ergebnis.fehler, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        DoEvents();
        // Either file may be absent, since a run writes only one of the two kinds and may stop
        // before that.
        for (const QString& d : {png, bmp})
            if (DateiVorhanden(d))
                QFile::remove(d);
        // The name may already be set when saving fails; it is emptied so that the caller does not
        // take it for a finished document.
        ergebnis.datei.clear();
    }
    return ergebnis;
}

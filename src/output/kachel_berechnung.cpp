// "Anzahl berechnen": the tiles over the map's extent (or its plot box) at the chosen scale,
// into the tile list and the tile table, outlined on the map.
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "common/anzeigetext.h"
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/prozesssperre.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_geometrie.h"
#include "output/kachel_tabelle.h"
#include "map/kachel_zustand.h"

namespace {

void Hinweis(const QString& text)
{
    Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

void ListeLeeren(DataGrid& g)
{
    g.AllesLeeren();
    g.SetzeBeschriftung(QStringLiteral("Map-Anfrage"));
}

}  // namespace

// Checks service and scale, then hands over to KachelnBerechnen, which reads the scale again from
// the same box.
void FormMapsLoad::cmdMapBerechne_Click()
{
    if (comboDienst->currentIndex() < 0 || comboDienst->currentText().isEmpty()) {
        Hinweis(QStringLiteral("Kein Dienst definiert!   "));
        return;
    }
    Timer2->stop();
    if (Val(txtMaßstabMapFrei->text()) == 0) {
        ListeLeeren(*GridMapsLoad);
        cmdMapAnfrage->setEnabled(false);
        KachelAbbruch = false;
        Hinweis(QStringLiteral("Bitte wählen Sie einen korrekten Maßstab!   "));
    } else {
        // The calculation processes events while it runs; with the button disabled a second click
        // cannot start it again from inside itself.
        cmdMapBerechne->setEnabled(false);
        KachelnBerechnen();
    }
    // This has to come after KachelnBerechnen, which sets PngSW by the chosen format. A list of 11
    // rows or more then switches it off, while 10 rows leave it as it was set.
    if (GridMapsLoad->ZeilenAnzahl() > 10) {
        PngSW->setChecked(false);
        PngSW->setEnabled(false);
    }
}

// Works in stages: reset the job, create the tile table, settle the area, fill the list, then draw
// the outlines. DoEvents lets the user act in between, so KachelListeBereit is cleared first and
// set again only when the list is complete.
void FormMapsLoad::KachelnBerechnen()
{
    const double M = Val(txtMaßstabMapFrei->text());
    KachelListeBereit = false;
    KachelAnzahl = 0;
    KachelAbbruch = false;
    if (M == 0) {
        DoEvents();
        Hinweis(QStringLiteral("Wählen Sie einen korrekten Maßstab!   "));
        return;
    }
    gespeichert.clear();

    // The tile table; every other database of the program stays open.
    if (KachelDatenbank.IstOffen())
        KachelDatenbank.Schließen();
    if (!KachelDatenbankDatei.isEmpty())
        QFile::remove(tempArbeitsverzeichnis + KachelDatenbankDatei);
    // The process in the name: two instances never share a tile table, and a later start
    // removes the table of a process that ended.
    KachelDatenbankDatei = QStringLiteral("_tmp_DAO_Kachel") + ZeitStempel() + QLatin1Char('_') +
                           QString::number(ProzessKennung()) + QStringLiteral(".sqlite");
    // Without the table the list is still built in full; only the records and their transaction
    // are left out.
    bool tabelleDa = true;
    try {
        KachelTabelleAnlegen(KachelDatenbank, tempArbeitsverzeichnis + KachelDatenbankDatei);
    } catch (const DBFehler& f) {
        tabelleDa = false;
        Hinweis(QStringLiteral("Fehler: [") + f.beschreibung +
                QStringLiteral("] Die Kacheltabelle konnte nicht angelegt werden; die Auswahl in der Karte ist "
                               "nicht möglich.   "));
    }

    Sanduhr sanduhr;
    WarteRahmenZeigen(true, QStringLiteral("Anzahl MAP-Anfragen wird berechnet..."));
    RahmenAktiv(false);
    // The cancel button is enabled after RahmenAktiv(false), so that it can be used whatever that
    // call switched off. The DoEvents behind it brings the new state to the screen before the long
    // work starts.
    cmdAbbruch->setEnabled(true);
    DoEvents();

    // With a paper format the area is the print picture around the map centre.
    auto plotboxFläche = [this] {
        // Without a plot box the area set by the map build stays untouched, so the function can be
        // called at any time.
        if (!karte.Plotbox())
            return;
        const QSizeF d = karte.DruckBildGröße();
        // The print picture is measured in points, 72 to the inch: 720 points at factor 1 and 96
        // dpi give a request width of 960 pixels.
        MapAnfrageBreite = ZahlText(d.width() * Val(karte.BitmapFaktor()) * Val(karte.ScreenDpi()) / 72);
        MapAnfrageHöhe = ZahlText(d.height() * Val(karte.BitmapFaktor()) * Val(karte.ScreenDpi()) / 72);
        MapBreiteMeter = PunktZuMeter(d.width());
        MapHöheMeter = PunktZuMeter(d.height());
        // The area is laid out evenly around the map centre and rounded to three places. A centre
        // of 400000 with a width of 500 and a MapMeterJePunkt of 1 runs from 399750 to 400250.
        MapXMin = ZahlText(RundenGerade(MapMitteRechtswert - MapBreiteMeter / 2 * MapMeterJePunkt, 3));
        MapYMin = ZahlText(RundenGerade(MapMitteHochwert - MapHöheMeter / 2 * MapMeterJePunkt, 3));
        MapXMax = ZahlText(RundenGerade(MapMitteRechtswert + MapBreiteMeter / 2 * MapMeterJePunkt, 3));
        MapYMax = ZahlText(RundenGerade(MapMitteHochwert + MapHöheMeter / 2 * MapMeterJePunkt, 3));
    };
    plotboxFläche();

    // The tile size from the box is only the starting value; a restore below replaces it, so
    // nothing may be derived from P before that.
    double P = Val(txtMapBreiteHöhePix->text());
    bool ausSicherung = false;
    if (KachelSicherungAktiv) {
        const bool ja = Meldungen().Zeigen(QStringLiteral("Kachelanzahl mit Sicherung berechnen? Ansonsten wird die "
                                                          "Sicherung nicht mehr berücksichtigt!   "),
                                           QStringLiteral("Map-Kacheln"), Knöpfe::JaNein, Symbol::Frage,
                                           Antwort::Ja) == Antwort::Ja;
        if (ja) {
            // The restore takes over the whole job: request size, area, tile size, and the texts
            // of the map's scale and reference boxes. Those two calls only set the texts; the map
            // itself is not loaded again here.
            const KachelSicherungDaten& s = KachelSicherung;
            MapAnfrageBreite = ZahlText(s.AnfrageBreite);
            MapAnfrageHöhe = ZahlText(s.AnfrageHöhe);
            MapBreiteMeter = s.BildBreiteMeter;
            MapHöheMeter = s.BildHöheMeter;
            MapXMin = ZahlText(s.XMin);
            MapYMin = ZahlText(s.YMin);
            MapXMax = ZahlText(s.XMax);
            MapYMax = ZahlText(s.YMax);
            P = s.KachelGröße;
            ausSicherung = true;
            karte.MaßstabsboxSetzen(ZahlText(s.MapMaßstab));
            karte.ReferenzboxSetzen(s.Referenzkoordinaten);
        } else {
            // Answering no builds the map anew from its own settings and clears the flag, so the
            // question does not come back until a backup is activated again.
            karte.MapLoad();
            KachelSicherungAktiv = false;
            // The new build sets the visible extent; a plot box still limits the area.
            plotboxFläche();
        }
    }
    // After a restore the scale of the job is the saved one.
    const double maßstab = ausSicherung ? KachelSicherung.Maßstabszahl : M;

    GridMapsLoad->SetzeSperre(true);
    GridMapsLoad->AllesLeeren();
    struct S
    {
        const char* schlüssel;
        int breite;
        SpaltenArt art;
    };
    // The order fixes the column numbers used below, counted from 1: "cb" is 1, "Ylu" 7, "URL" 11
    // and "Bitmap-Faktor" 13. A column put in between would shift each later number, here and
    // wherever the list is read.
    for (const S& s : {S{"cb", 100, SpaltenArt::Häkchen}, S{"Web-Service", 1500, SpaltenArt::Text},
                       S{"Status", 1500, SpaltenArt::Text}, S{"Maßstab", 1000, SpaltenArt::Text},
                       S{"Pfad", 1000, SpaltenArt::Text}, S{"Name", 5000, SpaltenArt::Text},
                       S{"Ylu", 1200, SpaltenArt::Text}, S{"Xlu", 1200, SpaltenArt::Text},
                       S{"Yro", 1200, SpaltenArt::Text}, S{"Xro", 1200, SpaltenArt::Text},
                       S{"URL", 3000, SpaltenArt::Text}, S{"Layer", 3000, SpaltenArt::Text},
                       S{"Bitmap-Faktor", 3000, SpaltenArt::Text}}) {
        // The keys hold an umlaut-like letter ("Maßstab"), so they are read as UTF-8 and not as
        // Latin-1.
        const QString k = QString::fromUtf8(s.schlüssel);
        GridMapsLoad->SpalteHinzufügen(k, k == QLatin1String("cb") ? QString() : k, s.breite, 0, true, s.art);
    }

    // The texts are turned into numbers only now, after plot box and restore had their chance to
    // change them. The same four values go to the map, the backup and the grid, which keeps these
    // in step.
    const double x1 = Val(MapXMin), y1 = Val(MapYMin), x2 = Val(MapXMax), y2 = Val(MapYMax);
    karte.FensterSetzen(x1, y1, x2, y2);
    const double T = KachelKanteMeter(P, maßstab);
    KachelPixel = P;
    // A tile size of 0 gives 0 metres per pixel instead of a division by zero; the edge T is 0 as
    // well then, and the grid below comes out empty.
    KachelMeterJePixel = P > 0 ? T / P : 0;
    KachelBreiteMeter = T;
    KachelHöheMeter = KachelMeterJePixel * P;
    const QString dienst = comboDienst->currentText();
    // the box shows the service's name escaped already
    TitelSetzen(this, QStringLiteral("Map-Kacheln ") + dienst + QStringLiteral(" - M 1:") + ZahlText(maßstab) +
                   QStringLiteral(" - ") + ZahlText(P) + QStringLiteral("pix x ") + ZahlText(P) + QStringLiteral("pix"));

    // The backup is refilled with the values this run really uses, including the box texts a
    // restore may have set. It therefore has to stand after the choice of area and scale.
    KachelSicherung.AnfrageBreite = Val(MapAnfrageBreite);
    KachelSicherung.AnfrageHöhe = Val(MapAnfrageHöhe);
    KachelSicherung.BildBreiteMeter = MapBreiteMeter;
    KachelSicherung.BildHöheMeter = MapHöheMeter;
    KachelSicherung.XMin = x1;
    KachelSicherung.YMin = y1;
    KachelSicherung.XMax = x2;
    KachelSicherung.YMax = y2;
    KachelSicherung.KachelGröße = P;
    KachelSicherung.Maßstabszahl = maßstab;
    KachelSicherung.MapMaßstab = Val(karte.Maßstabsbox());
    KachelSicherung.Referenzkoordinaten = karte.Referenzbox();

    const KachelRaster raster = KachelRasterBerechnen(x1, y1, x2, y2, T);
    bool zeichnen = false;
    // An nx of 0 is the sign of KachelRasterBerechnen for "no grid", for instance when the extent
    // is narrower than one tile.
    if (raster.nx == 0) {
        Hinweis(QStringLiteral("Bitte wählen Sie einen kleineren Maßstab oder ändern Sie die Breite/Höhe der Kachel! "
                               "Kachelanzahl = 0! "));
    } else {
        zeichnen = true;
        // The counts are long long but the bar takes an int, so the value is capped before the
        // conversion; setValue below uses the same cap.
        ProgressBar->setMaximum(int(std::min<long long>(raster.ny, 1 << 30)));
        DoEvents();
        bool weiter = true;
        // 25 rows of 40 tiles make exactly 1000 and pass without a question; 26 rows make 1040 and
        // ask. A no leaves the list empty and the run goes on to its normal end.
        if (raster.nx * raster.ny > 1000)
            weiter = Meldungen().Zeigen(QStringLiteral("Es wurden ") + QString::number(raster.nx * raster.ny) +
                                            QStringLiteral(" Anfragen berechnet! Wirklich weiter?   "),
                                        QStringLiteral("Map-Kacheln"), Knöpfe::JaNein, Symbol::Frage,
                                        Antwort::Ja) == Antwort::Ja;
        if (weiter) {
            // These texts are the same for each tile, so they are built once before the loops.
            const QString start = KachelAnfrageStart(KachelDienstURL, EPSG);
            const QString layer = QStringLiteral("&LAYERS=") + KachelLayerListe;
            const QString faktor = KachelBitmapFaktorText(txtBitmapFaktor->text());
            const QString m = ZahlText(maßstab);
            const int cb = 1;
            // One transaction spans all rows, since SQLite would otherwise commit each insert on
            // its own. It stays empty when there is no table, and the test after the loops relies
            // on that.
            std::optional<Transaktion> t;
            if (tabelleDa)
                t.emplace(KachelDatenbank);
            // Rows run from the southern edge upwards and tiles from west to east, so the list
            // starts at the lower left corner.
            for (long long j = 0; j < raster.ny && !KachelAbbruch; ++j) {
                DoEvents();
                for (long long i = 0; i < raster.nx; ++i) {
                    const KachelZeile k = KachelZeileBerechnen(x1, y1, T, i, j, dienst, maßstab);
                    const int z = GridMapsLoad->ZeileHinzufügen();
                    GridMapsLoad->SetzeHäkchen(z, cb, true);
                    GridMapsLoad->SetzeZelle(z, 2, dienst);
                    GridMapsLoad->SetzeZelle(z, 4, m);
                    GridMapsLoad->SetzeZelle(z, 3, QStringLiteral("ohne"));
                    GridMapsLoad->SetzeZelle(z, 7, k.Ylu);
                    GridMapsLoad->SetzeZelle(z, 9, k.Yro);
                    GridMapsLoad->SetzeZelle(z, 8, k.Xlu);
                    GridMapsLoad->SetzeZelle(z, 10, k.Xro);
                    GridMapsLoad->SetzeZelle(z, 5, KachelZielOrdner);
                    GridMapsLoad->SetzeZelle(z, 6, k.Name);
                    if (tabelleDa) {
                        try {
                            // The row number z goes into the record, which ties it to its row in
                            // the list.
                            KachelSatzAnfügen(KachelDatenbank, {z, k.Ylu, k.Xlu, k.Yro, k.Xro, true});
                        } catch (const DBFehler&) {
                            // The list is filled on; the table stays incomplete.
                        }
                    }
                    ++KachelAnzahl;
                    GridMapsLoad->SetzeZelle(z, 13, faktor);
                    GridMapsLoad->SetzeZelle(z, 11, start);
                    GridMapsLoad->SetzeZelle(z, 12, layer);
                    // A cancel that arrives in the DoEvents at the start of a row still lets one
                    // tile through; this test then ends the row and the loop head ends the rest.
                    if (KachelAbbruch)
                        break;
                }
                ProgressBar->setValue(int(std::min<long long>(j, 1 << 30)));
                if (j % 10 == 0)
                    DoEvents();
            }
            if (t) {
                try {
                    // A failed commit is passed over like a failed insert: the list does not
                    // depend on the table.
                    t->Bestätigen();
                } catch (const DBFehler&) {
                }
            }
        }
        ProgressBar->setValue(ProgressBar->maximum());
    }
    if (zeichnen) {
        // Older marks are cleared first, then the outlines are drawn from the texts in columns 7
        // to 10, so the map shows the same numbers as the list.
        karte.SchwenkbildLeeren();
        for (int z = 1; z <= GridMapsLoad->ZeilenAnzahl(); ++z)
            MarkeZeichnen(GridMapsLoad->Zelle(z, 7), GridMapsLoad->Zelle(z, 8), GridMapsLoad->Zelle(z, 9),
                          GridMapsLoad->Zelle(z, 10), QColor(0, 255, 0), false);
        karte.SchwenkbildZeigen();
    }
    // Rows count from 1, hence one entry more than there are rows: the row number can be the index
    // and entry 0 stays unused.
    gespeichert.assign(size_t(GridMapsLoad->ZeilenAnzahl()) + 1, QString());

    GridMapsLoad->SetzeBeschriftung(QString::number(GridMapsLoad->ZeilenAnzahl()) + QStringLiteral(" Map-Anfragen"));
    ProgressBar->setValue(0);
    RahmenAktiv(true);
    // Set after RahmenAktiv(true), so that the chosen format has the last word on PngSW within
    // this function.
    PngSW->setEnabled(sevFormat1->isChecked());
    WarteRahmenZeigen(false, QString());
    if (KachelAbbruch) {
        GridMapsLoad->SetzeBeschriftung(QStringLiteral("Map-Anfrage"));
        cmdMapAnfrage->setEnabled(false);
        KachelAbbruch = false;
        GridMapsLoad->AllesLeeren();
        gespeichert.assign(1, QString());
    }
    cmdMapAnfrage->setEnabled(true);
    cmdMapAnfrage->setText(QString::number(GridMapsLoad->ZeilenAnzahl()) + QStringLiteral(" Anfragen speichern"));
    GridMapsLoad->SetzeSperre(false);
    GridMapsLoad->Aktualisieren();
    KachelListeBereit = true;
    DoEvents();
}

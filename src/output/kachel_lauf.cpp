// "Anfragen speichern": the download run over the ticked tiles in four passes (prepare,
// start, wait, save), with world files, the raster list and the restore file.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTime>
#include <QTimer>

#include <cmath>
#include <stdexcept>

#include "common/atomar.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"
#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "imaging/bild/bildladen.h"
#include "imaging/speichern/clssaveas.h"
#include "common/dienste/dienstliste.h"
#include "map/kartenzustand.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_geometrie.h"
#include "output/kachel_tabelle.h"
#include "map/kachel_zustand.h"

namespace {

// Serves as display text and as state: the wait pass writes it into the status column, and the
// save pass and the closing loop compare against it to find the failed rows.
const QString Fehlgeschlagen = QStringLiteral("Anfrage fehlgeschlagen!");

void Hinweis(const QString& text, const QString& titel = QStringLiteral("Katavo"))
{
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

// Writes text lines (Windows-1252, CR LF) through a temporary file that replaces the target
// only when complete. Throws with the reason.
void ZeilenSchreiben(const QString& pfad, const QStringList& zeilen)
{
    AtomarDatei f(pfad);
    QByteArray b;
    for (const QString& z : zeilen) {
        NachAnsiAnhängen(z, b);
        b.append("\r\n");
    }
    // The chain reaches commit only after a successful open and a complete write, so any failure
    // ends in the throw. The reason travels as UTF-8, which the handler in cmdMapAnfrage_Click
    // decodes again.
    if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size() || !f.commit())
        throw std::runtime_error((QStringLiteral("Die Datei ") + PfadText(pfad) + QStringLiteral(" kann nicht geschrieben werden: ") +
                                  f.errorString())
                                     .toStdString());
}

// Tests the folder by really creating a file in it; QTemporaryFile deletes it again when the
// function returns. The name is appended directly, so the folder text must end with its separator,
// or the probe would land in the parent folder.
bool OrdnerBeschreibbar(const QString& ordner)
{
    QTemporaryFile probe(ordner + QStringLiteral("_tmp_kachelprobe_XXXXXX"));
    return probe.open();
}

QString Jetzt() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
                         QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

// The time stamp is put directly in front of the text, which is why the callers begin theirs with
// a comma.
void FormMapsLoad::ProtokollZeile(const QString& text)
{
    ProtokollAnhängen(tempArbeitsverzeichnis + QStringLiteral("_MAP-Anfrage.prn"), Jetzt() + text);
}

// Checks everything that can stop the run before it locks the window, then takes the grid through
// the four passes. The status column carries each row's state from pass to pass, and pfade,
// laderNummer and gespeichert hold its path, download number and saved image. The user interface
// stays alive through DoEvents, so KachelAbbruch can change at each round and is tested after the
// loops as well as inside them. Errors thrown in the passes end in the handler at the bottom,
// which unlocks the window.
void FormMapsLoad::cmdMapAnfrage_Click()
{
    KachelSicherungAktiv = false;
    cmbBatchWMSAnfrage.clear();
    DoEvents();
    cmdMapBerechne->setEnabled(true);
    DataGrid& g = *GridMapsLoad;
    const int n = g.ZeilenAnzahl();
    if (n == 0) {
        Hinweis(QStringLiteral("Keine Anfragen vorhanden!   "));
        return;
    }
    // Row 1 stands for the whole list here: its service supplies the access data and later the
    // name of the raster list. The test for an empty grid must therefore come first.
    if (g.Zelle(1, QStringLiteral("Web-Service")).isEmpty()) {
        Hinweis(QStringLiteral("Kein Dienst definiert!   "));
        return;
    }
    // The three members belong together: jpeg goes into the request, .jpg into the image path and
    // .jgw into the world file path. A new format needs all three, as the world file path is
    // formed by replacing the image extension.
    if (sevFormat0->isChecked()) {
        KachelBildFormat = QStringLiteral("jpeg");
        KachelBildEndung = QStringLiteral(".jpg");
        KachelWeltEndung = QStringLiteral(".jgw");
    } else if (sevFormat1->isChecked()) {
        KachelBildFormat = QStringLiteral("png");
        KachelBildEndung = QStringLiteral(".png");
        KachelWeltEndung = QStringLiteral(".pgw");
    } else {
        Hinweis(QStringLiteral("Formatfehler! Abbruch! Bitte kontaktieren Sie den Programmautor!   "),
                QStringLiteral("Tessaro"));
        return;
    }
    if (Meldungen().Zeigen(QStringLiteral("Möchten Sie ") + QString::number(KachelAnzahl) +
                               QStringLiteral(" Map-Anfragen starten?   "),
                           QStringLiteral("Map-Kacheln"), Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) != Antwort::Ja)
        return;
    // Deleted only after the question is answered with yes, so declining keeps the protocol of the
    // previous run.
    QFile::remove(tempArbeitsverzeichnis + QStringLiteral("_MAP-Anfrage.prn"));

    // Every row names the same folder; one that cannot take files ends the run before
    // anything is fetched or written.
    QStringList ordner;
    for (int i = 1; i <= n; ++i)
        if (!ordner.contains(g.Zelle(i, QStringLiteral("Pfad"))))
            ordner << g.Zelle(i, QStringLiteral("Pfad"));
    for (const QString& o : ordner)
        if (!OrdnerBeschreibbar(o)) {
            Hinweis(QStringLiteral("Fehler: [Im Zielordner \"") + PfadText(o) +
                    QStringLiteral("\" können keine Dateien angelegt werden.] Es wurde nichts gespeichert. Bitte "
                                   "überprüfen Sie Ihre Eingaben!"));
            return;
        }
    // The service's access data (from the user's store, never from the list itself).
    WfsZugangDaten zugang;
    {
        QString fehler;
        // A service that is not found in the list does not stop the run; zugang then keeps its
        // initial state. Only a failed reading of existing access data ends it here.
        const int dienstZeile = DienstZeile(g.Zelle(1, QStringLiteral("Web-Service")));
        // Read for the service's own host; every tile is checked against it again.
        if (dienstZeile > 0 &&
            !DienstZugangFürAdresse(dienstZeile, DienstZelle(dienstZeile, QStringLiteral("URL")), &zugang, &fehler)) {
            Hinweis(QStringLiteral("Fehler: [") + fehler +
                    QStringLiteral("] Die Zugangsdaten des Dienstes können nicht gelesen werden.   "));
            return;
        }
    }

    // Must be reset before the abort button is enabled and events are processed, otherwise an
    // abort left from an earlier run would end this one in its first pass.
    KachelAbbruch = false;
    RahmenAktiv(false);
    cmdAbbruch->setEnabled(true);
    DoEvents();
    ProgressBar->setMinimum(0);
    // Each pass owns a quarter of the bar. With 25 rows, row 10 stands at 10 in pass 1, at 35 in
    // pass 2 and at 85 in pass 4; pass 3 counts the checked tiles from 50 upwards.
    ProgressBar->setMaximum(4 * n);
    Timer2->start();
    karte.BitteWarten(true, QStringLiteral("Vorbereitung WMS-Anfrage..."));
    const int cb = Spalte(QStringLiteral("cb"));
    const int status = Spalte(QStringLiteral("Status"));
    // Rows without a tick keep this text to the end, so the closing loop does not take them for
    // failed ones.
    for (int i = 1; i <= n; ++i)
        g.SetzeZelle(i, status, QStringLiteral("ohne"));
    const QColor vorbereitet(64, 128, 192), gestartet(255, 100, 0), gesichert(0, 255, 0);
    // Only grows and keeps its contents, because a run over the failed tiles still needs the paths
    // that earlier runs saved. Rows count from 1, so index 0 stays unused and n rows need n + 1
    // entries.
    if (gespeichert.size() < size_t(n) + 1)
        gespeichert.resize(size_t(n) + 1);
    // One turn of the event loop between steps, which is where a click on the abort button is
    // noticed. RundenHaken is called afterwards if one is set.
    auto runde = [this] {
        DoEvents();
        if (RundenHaken)
            RundenHaken();
    };

    try {
        // Pass 1: the requests.
        QStringList pfade;
        for (int i = 1; i <= n; ++i) {
            if (g.Häkchen(i, cb)) {
                Sanduhr sanduhr;
                ProgressBar->setValue(i);
                karte.BitteWarten(true, QStringLiteral("Vorbereitung ") + QString::number(i) +
                                            QStringLiteral(". WMS-Anfrage..."));
                DoEvents();
                ZeileMarkieren(i, vorbereitet);
                g.SetzeZelle(i, status, QStringLiteral("Vorbereitung..."));
                KachelAnfrageTeile t;
                t.url = g.Zelle(i, QStringLiteral("URL"));
                t.Ylu = g.Zelle(i, QStringLiteral("Ylu"));
                t.Xlu = g.Zelle(i, QStringLiteral("Xlu"));
                t.Yro = g.Zelle(i, QStringLiteral("Yro"));
                t.Xro = g.Zelle(i, QStringLiteral("Xro"));
                t.pixel = KachelPixel;
                t.bitmapFaktor = g.Zelle(i, QStringLiteral("Bitmap-Faktor"));
                t.layer = g.Zelle(i, QStringLiteral("Layer"));
                t.format = KachelBildFormat;
                MapBBox = KachelBBox(t);
                const QString anfrage = KachelAnfrage(t);
                const QString pfad =
                    KachelBildPfad(g.Zelle(i, QStringLiteral("Pfad")), g.Zelle(i, QStringLiteral("Name")), KachelBildEndung);
                // Request and path share one entry, joined by a semicolon; pass 2 separates them
                // again by the length of the path.
                cmbBatchWMSAnfrage << anfrage + QLatin1Char(';') + pfad;
                pfade << pfad;
                runde();
                if (chkProtokoll->isChecked()) {
                    ProtokollZeile(QStringLiteral(",Maps-Kacheln: URL: ") + KachelURLMaskieren(anfrage));
                    ProtokollZeile(QStringLiteral(",Maps-Kacheln: Name: ") + PfadText(pfad));
                }
            } else {
                // Rows without a tick get placeholders in both lists, so that index i - 1 belongs
                // to row i in the later passes.
                cmbBatchWMSAnfrage << QStringLiteral("ohne");
                pfade << QString();
            }
            if (KachelAbbruch)
                break;
            runde();
        }
        g.Aktualisieren();
        // Catches the break above as well as an abort that arrived in the round after the last
        // row.
        if (KachelAbbruch) {
            LaufEnde(true);
            return;
        }

        // Pass 2: the downloads, a few at a time in the background.
        karte.BitteWarten(true, QStringLiteral("WMS-Anfrage..."));
        // The settings are read anew for each run, and the loader of the previous run is released
        // here.
        lader = std::make_unique<KachelLader>(KachelLader::AusEinstellungen());
        // -1 marks a row without a download. The later loops must skip it, because Stand(-1)
        // answers Fehler and the row would count as failed.
        laderNummer.assign(size_t(n) + 1, -1);
        for (int i = 1; i <= n; ++i) {
            Sanduhr sanduhr;
            ProgressBar->setValue(n + i);
            runde();
            if (g.Häkchen(i, cb)) {
                g.SetzeZelle(i, status, QStringLiteral("Anfrage..."));
                karte.BitteWarten(true, QString::number(i) + QStringLiteral(". WMS-Anfrage..."));
                ZeileMarkieren(i, gestartet);
                const QString eintrag = cmbBatchWMSAnfrage[i - 1];
                KachelAuftrag a;
                a.datei = pfade[i - 1];
                // Cuts the path and one semicolon from the end, so semicolons inside the request
                // or the path do no harm. An entry of 241 characters with a path of 40 leaves a
                // request of 200.
                a.url = eintrag.left(eintrag.size() - a.datei.size() - 1);
                // Taken from the same KachelPixelText as the request's WIDTH and HEIGHT, since the
                // loader refuses an image of any other size. A pixel value of 512 with factor 2
                // expects 1024 for both sides.
                const int px = GanzzahlKaufmännischInt(Val(KachelPixelText(KachelPixel, g.Zelle(i, QStringLiteral("Bitmap-Faktor")))));
                a.breite = a.höhe = px;
                const WfsZugangDaten fürKachel = ZugangFürAdresse(zugang, a.url);
                a.login = fürKachel.benutzer;
                a.passwort = fürKachel.passwort;
                laderNummer[size_t(i)] = lader->Hinzufügen(a);
                // Gives the loader a round without waiting, so the first transfers can already run
                // while further rows are queued.
                lader->Pumpen(0);
            }
            if (KachelAbbruch)
                break;
        }
        runde();
        g.Aktualisieren();
        if (KachelAbbruch) {
            LaufEnde(true);
            return;
        }

        // Pass 3: until every transfer has ended (saved, failed or timed out).
        karte.BitteWarten(true, QStringLiteral("Bitte warten, prüfe WMS-Anfrage..."));
        int k = 1;
        for (;;) {
            Sanduhr sanduhr;
            // Read before the rows are scanned and tested after it, so the round that finds
            // everything finished still shows the final states. Testing directly after Pumpen
            // would leave the last tiles without their mark. With no row ticked the loop ends in
            // its first round.
            const bool alleFertig = lader->Fertig();
            for (int i = 1; i <= n; ++i) {
                const int nr = laderNummer[size_t(i)];
                if (nr < 0 || !g.Häkchen(i, cb))
                    continue;
                const KachelLadeStand s = lader->Stand(nr);
                if (s == KachelLadeStand::Fertig) {
                    // The status text makes sure that a finished tile is counted once. Without the
                    // test, k and the progress bar would grow again in each round.
                    if (g.Zelle(i, status) != QStringLiteral("geprüft...")) {
                        ZeileMarkieren(i, vorbereitet);
                        g.SetzeZelle(i, status, QStringLiteral("geprüft..."));
                        ProgressBar->setValue(2 * n + k);
                        karte.BitteWarten(true, QString::number(k) + QStringLiteral(" WMS-Anfragen geprüft..."));
                        ++k;
                    }
                } else if (s != KachelLadeStand::Fehler && g.Zelle(i, status) != QStringLiteral("prüfe...")) {
                    g.SetzeZelle(i, status, QStringLiteral("prüfe..."));
                }
            }
            if (alleFertig)
                break;
            // Waits at most 20 ms for the network, so the abort button and the display get their
            // turn even when a server is silent.
            lader->Pumpen(20);
            runde();
            if (KachelAbbruch)
                break;
        }
        runde();
        // The last point at which an abort ends the run. In the save pass the flag has one effect
        // only: the restore file is not written.
        if (KachelAbbruch) {
            LaufEnde(true);
            return;
        }
        // A failed tile that an earlier run of this list had saved leaves the raster list.
        bool listeGeändert = false;
        for (int i = 1; i <= n; ++i) {
            const int nr = laderNummer[size_t(i)];
            if (nr < 0 || lader->Stand(nr) != KachelLadeStand::Fehler)
                continue;
            // Must be set before the save pass, which recognises failed rows by this text alone.
            g.SetzeZelle(i, status, Fehlgeschlagen);
            if (chkProtokoll->isChecked())
                ProtokollZeile(QStringLiteral(",Maps-Kacheln: Fehler: ") + lader->Fehler(nr) +
                               QStringLiteral(" Name: ") + PfadText(pfade[i - 1]));
            // Only the tile's own image and world file go; other files of the folder stay.
            QFile::remove(pfade[i - 1]);
            QFile::remove(KachelWeltPfad(pfade[i - 1], KachelBildEndung, KachelWeltEndung));
            // Looks at the old entry before the next line clears it: only a tile that was listed
            // until now makes a new raster list necessary. A first run in which all tiles fail
            // leaves this false.
            listeGeändert = listeGeändert || !gespeichert[size_t(i)].isEmpty();
            gespeichert[size_t(i)].clear();
        }
        runde();
        g.Aktualisieren();

        // Pass 4: saving.
        karte.BitteWarten(true, QStringLiteral("speichere WMS-Antwort..."));
        int fehlgeschlagen = 0;
        bool neueKachel = false;
        const bool meridian = chkMeridianKZ->isChecked();
        for (int i = 1; i <= n; ++i) {
            ProgressBar->setValue(3 * n + i);
            Sanduhr sanduhr;
            runde();
            if (!g.Häkchen(i, cb))
                continue;
            karte.BitteWarten(true, QStringLiteral("speichere ") + QString::number(i) + QStringLiteral(". WMS-Anfrage..."));
            if (g.Zelle(i, status) == Fehlgeschlagen) {
                ++fehlgeschlagen;
                continue;
            }
            const QString pfad = pfade[i - 1];
            // The conversion reads the image and writes it back to the same path. The format test
            // keeps a box that is still ticked from turning a .jpg file into PNG data.
            if (PngSW->isChecked() && KachelBildFormat == QLatin1String("png")) {
                g.SetzeZelle(i, status, QStringLiteral("SW-Umwandlung..."));
                QString fehler;
                const Picture bild = BitmapAusDatei(pfad, fehler);
                // A failed conversion leaves the downloaded image as it is.
                if (!bild.Leer())
                    clsSaveAs().SaveAsPNG(bild, pfad, 0);
            }
            g.SetzeZelle(i, status, QStringLiteral("erledigt"));
            // The loader reported success earlier, but the file can have disappeared since; the
            // row is then put back to failed and gets no world file.
            if (!DateiVorhanden(pfad)) {
                g.SetzeZelle(i, status, Fehlgeschlagen);
                ++fehlgeschlagen;
                runde();
                continue;
            }
            ZeileMarkieren(i, gesichert);
            runde();
            ZeilenSchreiben(KachelWeltPfad(pfad, KachelBildEndung, KachelWeltEndung),
                            KachelWeltdateiZeilen(KachelMeterJePixel, g.Zelle(i, QStringLiteral("Bitmap-Faktor")),
                                                  g.Zelle(i, QStringLiteral("Ylu")), g.Zelle(i, QStringLiteral("Xro")),
                                                  meridian, EPSG));
            // Recorded after the world file is written, so a tile enters the raster list only once
            // both of its files have been saved.
            gespeichert[size_t(i)] = pfad;
            neueKachel = true;
        }
        // The raster list holds every tile of this list saved since its computation, so a
        // run that fetches only the failed tiles completes it instead of replacing it, and
        // a tile whose files a failed run removed is no longer listed.
        if (neueKachel || listeGeändert)
            Rasterliste(1);

        // Closing.
        g.SetzeSperre(true);
        if (fehlgeschlagen > 0) {
            Meldungen().Zeigen(QStringLiteral("Es sind ") + QString::number(fehlgeschlagen) +
                                   QStringLiteral(" WMS-Anfragen fehlgeschlagen! Alle Fehlanfragen werden markiert und "
                                                  "können erneut angefragt werden!   "),
                               QStringLiteral("Map-Kacheln"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
            KachelAnzahl = 0;
            // Bundles the tick updates of all rows when the database is open. If it cannot be
            // started, the loop below still runs and t simply stays empty.
            std::optional<Transaktion> t;
            try {
                if (KachelDatenbank.IstOffen())
                    t.emplace(KachelDatenbank);
            } catch (const DBFehler&) {
            }
            // Moves the ticks to exactly the failed rows, so the next click fetches only those. If
            // 3 of 100 tiles failed, KachelAnzahl becomes 3 and the button reads "3 Anfragen
            // speichern".
            for (int i = 1; i <= n; ++i) {
                const bool an = g.Zelle(i, status) == Fehlgeschlagen;
                g.SetzeHäkchen(i, cb, an);
                KachelAnzahl += an ? 1 : 0;
                // A database error for one row is passed over, so the ticks in the grid are set
                // for the remaining rows all the same.
                try {
                    if (KachelDatenbank.IstOffen())
                        KachelCheckSetzen(KachelDatenbank, i, an);
                } catch (const DBFehler&) {
                }
            }
            if (t)
                t->Bestätigen();
            cmdMapAnfrage->setText(QString::number(KachelAnzahl) + QStringLiteral(" Anfragen speichern"));
        } else {
            Meldungen().Zeigen(QStringLiteral("Alle WMS-Anfragen wurden korrekt abgespeichert!   "),
                               QStringLiteral("Map-Kacheln"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
        }
        g.SetzeSperre(false);
        g.Aktualisieren();
        if (!KachelAbbruch) {
            // The restore file is named after the last requested path, whether or not that tile
            // succeeded. Without a ticked row there is no path and no file is written.
            QString letzter;
            for (const QString& p : pfade)
                if (!p.isEmpty())
                    letzter = p;
            if (!letzter.isEmpty())
                ZeilenSchreiben(KachelSicherungPfad(letzter), KachelSicherungZeilen(KachelSicherung));
        }
        LaufEnde(false);
    } catch (const std::exception& fehler) {
        // The loader is still empty if the first run fails in pass 1. One whose transfers have all
        // ended keeps its results, because Abbrechen changes only waiting and running entries.
        if (lader)
            lader->Abbrechen();
        // Releases the lock in case the error came between the two SetzeSperre calls of the
        // closing part. The window is made usable again before the message appears.
        g.SetzeSperre(false);
        g.Aktualisieren();
        DoEvents();
        karte.BitteWarten(false, QString());
        RahmenAktiv(true);
        Timer2->stop();
        ProgressBar->setValue(0);
        Hinweis(QStringLiteral("ERR cmdMapAnfrage: ") + QString::fromUtf8(fehler.what()) +
                QStringLiteral("! Bei Problemen kontaktieren Sie bitte den Programmautor!   "));
    }
}

// Common end of aborted and completed runs; the result is true only for a completed one. On an
// abort the transfers are stopped first, before DoEvents lets other events in.
bool FormMapsLoad::LaufEnde(bool abgebrochen)
{
    if (abgebrochen && lader)
        lader->Abbrechen();
    DoEvents();
    karte.BitteWarten(false, QString());
    RahmenAktiv(true);
    // Set after the frames are enabled again, because this box has a condition of its own: PNG
    // must be chosen and the grid may have at most 10 rows. With 11 rows it stays disabled.
    PngSW->setEnabled(sevFormat1->isChecked() && GridMapsLoad->ZeilenAnzahl() <= 10);
    Timer2->stop();
    ProgressBar->setValue(0);
    if (abgebrochen)
        cmdMapAnfrage->setText(QString::number(GridMapsLoad->ZeilenAnzahl()) + QStringLiteral(" Anfragen speichern"));
    return !abgebrochen;
}

// Builds the whole list anew from the paths in gespeichert, from ersteZeile to the end of the
// grid, and replaces the file in one step. Tiles from earlier runs therefore appear beside those
// just saved.
void FormMapsLoad::Rasterliste(int ersteZeile)
{
    DataGrid& g = *GridMapsLoad;
    const int n = g.ZeilenAnzahl();
    if (n < ersteZeile)
        return;
    QStringList zeilen = KachelRasterlisteKopf(txtMapsEbene->text());
    // The size text comes from the last row and is used for each record, which relies on all rows
    // having the same Bitmap-Faktor.
    const QString pixel = KachelPixelText(KachelPixel, g.Zelle(n, QStringLiteral("Bitmap-Faktor")));
    const bool erster = karte.WMSEbene1Zeile() == QLatin1String("1");
    for (int i = ersteZeile; i <= n; ++i) {
        // Rows without a saved image are left out, but the others keep their grid number: if row 3
        // of 5 is missing, the records carry 1, 2, 4 and 5.
        if (size_t(i) >= gespeichert.size() || gespeichert[size_t(i)].isEmpty())
            continue;
        KachelRasterSatz s;
        s.zeile = i;
        // Taken from the saved path and not from the format now chosen, so a tile saved as .jpg
        // keeps that name after a later run in PNG.
        s.dateiname = DateinameAusPfad(gespeichert[size_t(i)]);
        s.ersterDienst = erster;
        s.Ylu = g.Zelle(i, QStringLiteral("Ylu"));
        s.Xlu = g.Zelle(i, QStringLiteral("Xlu"));
        s.Yro = g.Zelle(i, QStringLiteral("Yro"));
        s.Xro = g.Zelle(i, QStringLiteral("Xro"));
        s.pixelText = pixel;
        zeilen << KachelRasterSatzText(s, chkMeridianKZ->isChecked(), EPSG);
    }
    // Folder, service and scale come from row 1 even if the records start later, so repeated runs
    // over the same list write to the same file.
    ZeilenSchreiben(KachelRasterlistePfad(g.Zelle(1, QStringLiteral("Pfad")), g.Zelle(1, QStringLiteral("Web-Service")),
                                          g.Zelle(1, QStringLiteral("Maßstab"))),
                    zeilen);
}

/*
 * Carries a layer request through event-loop steps: Starten builds address, login and file name
 * for each switched-on row, Anfragen starts the downloads no file answers yet, Geladen takes their
 * reports, WarteEnde closes the waiting, Zusammensetzen lays the pictures over each other and
 * Abschluss frees the surroundings. The map zeilen, keyed by grid row, holds the requests, and
 * that row number is also the id given to the downloader. Between the steps the grid carries the
 * path (DateiWMS), the state (DateiLoad) and the switch (EbeneEinAus). The timer frist and the
 * counter offen decide when the waiting ends.
 */
#include "services/layer_lauf.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/dienste/adresse.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "map/kartenzustand.h"
#include "services/ebenen_raster.h"
#include "services/layer_bild.h"
#include "services/layer_texte.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

qint64 JetztSekunden() { return QDateTime::currentMSecsSinceEpoch() / 1000; }

QString Anfang(const QString& t, int n) { return t.left(n) + QStringLiteral("..."); }

QString ZeitText()
{
    const QDateTime j = QDateTime::currentDateTime();
    return j.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + j.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

EbenenLauf::EbenenLauf(EbenenLaufUmgebung umgebung, std::unique_ptr<LayerLader> l, QObject* eltern)
    : QObject(eltern), u(std::move(umgebung)), lader(l ? std::move(l) : std::make_unique<CurlLayerLader>())
{
    connect(lader.get(), &LayerLader::Fertig, this, &EbenenLauf::Geladen);
    sekunde.setInterval(1000);
    connect(&sekunde, &QTimer::timeout, this, &EbenenLauf::Sekunde);
    frist.setSingleShot(true);
    connect(&frist, &QTimer::timeout, this, &EbenenLauf::WarteEnde);
}

EbenenLauf::~EbenenLauf()
{
    if (lader)
        lader->AlleAbbrechen();
}

QString EbenenLauf::Zelle(int z, const QString& k) const { return u.auswahl->Zelle(z, k); }
void EbenenLauf::Zelle(int z, const QString& k, const QString& t) { u.auswahl->SetzeZelle(z, k, t); }

void EbenenLauf::Meldung(const QString& text, const QString& titel)
{
    // The slide show runs unattended: its messages go to the map's request log box.
    if (u.demo && u.demo()) {
        if (u.protokoll)
            u.protokoll(QStringLiteral("\r\n") + titel + QStringLiteral(": ") + text);
        return;
    }
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
}

void EbenenLauf::Starten()
{
    // The wish is a flag and not a counter: three starts during one run still lead to a single
    // further run, which Abschluss begins.
    if (läuft) {
        nochEinmal = true;
        return;
    }
    // Checked before läuft is set: a run that stopped here with läuft true would not reach
    // Abschluss, and later starts would only be queued.
    if (!u.auswahl)
        return;
    läuft = true;
    hostGemeldet = false;
    zeilen.clear();
    if (u.kartenwerte)
        u.kartenwerte();
    DataGrid& g = *u.auswahl;
    // Remembered so that Abschluss can put the grid back on this row when no layer was drawn.
    startZeile = g.AnzahlAusgewählt() > 0 ? g.AusgewählteZeile(0) : g.AktuelleZeile();
    if (u.bedienungFrei)
        u.bedienungFrei(false);
    n = g.ZeilenAnzahl();
    // The bar has four parts of n steps: preparing, requesting, receiving, composing. With n = 5
    // the maximum is 20; requesting row 2 reports 5 + 2 = 7, the third finished row 10 + 3 = 13,
    // and composing row 4 reports 15 + (5 - 4) = 16.
    if (u.fortschritt)
        u.fortschritt(0, 4 * n);
    quellen.clear();
    if (u.quellenangabe)
        u.quellenangabe(quellen);
    if (u.beschäftigt)
        u.beschäftigt(true);
    if (u.layerLeeren)
        u.layerLeeren();
    zeitlimit = GanzzahlGeradeInt(Val(u.zeitlimitText ? u.zeitlimitText() : QStringLiteral("10")));
    const bool demo = u.demo && u.demo();
    const QString maßstab = u.maßstabText ? u.maßstabText() : QString();

    g.SetzeSperre(true);
    for (int r = 1; r <= n; ++r) {
        Zelle(r, QStringLiteral("DateiLoad"), QString());
        // Zusammensetzen switches rows off that are blank or have no file. At the same scale they
        // stay off; at another scale each row is tried again, including those the user switched
        // off.
        if (LayerlaufMaßstab != maßstab) {
            Zelle(r, QStringLiteral("EbeneEinAus"), QStringLiteral("True"));
            SetzeZeileTextfarbe(g, r, 0);
        }
    }
    // The comma separates the four values, so a decimal comma inside one of them would split it in
    // two. The order is x min, y min, x max, y max, as GetMap 1.1.1 expects.
    bbox = KommaZuPunkt(u.mapXMin) + QLatin1Char(',') + KommaZuPunkt(u.mapYMin) + QLatin1Char(',') +
           KommaZuPunkt(u.mapXMax) + QLatin1Char(',') + KommaZuPunkt(u.mapYMax);
    ::MapBBox = bbox;
    const QSize größe = u.bildGröße ? u.bildGröße() : QSize(0, 0);
    const QString faktor = u.bitmapFaktor ? u.bitmapFaktor() : QStringLiteral("1.0");
    const QString breite = BildMaß(größe.width(), faktor), höhe = BildMaß(größe.height(), faktor);
    QStringList log, liste;
    for (int r = 1; r <= n; ++r) {
        if (SchalterWahr(Zelle(r, QStringLiteral("EbeneEinAus")))) {
            const QString name = Zelle(r, QStringLiteral("Web-Service"));
            if (!demo && u.bitteWarten)
                u.bitteWarten(true, QStringLiteral("generiere WMS-Dienst: ") + Anfang(name, 35));
            if (u.beschriftung)
                u.beschriftung(QStringLiteral("generiere WMS-Dienst: ") + Anfang(name, 40));
            Zelle(r, QStringLiteral("DateiLoad"), QStringLiteral("?"));
            SetzeZeileTextfarbe(g, r, 0);
            Zeile z;
            z.name = name;
            GetMapDaten d;
            d.url = Zelle(r, QStringLiteral("URL"));
            d.getCapabilities = Zelle(r, QStringLiteral("GetCapabilities"));
            d.epsg = u.epsg;
            d.bbox = bbox;
            d.breite = breite;
            d.höhe = höhe;
            d.layer = WMSLayerAuswahl(Zelle(r, QStringLiteral("Layer")), Zelle(r, QStringLiteral("LayerAuswahl")));
            // With the switch off the STYLES value stays empty, which asks a WMS for its default
            // style.
            d.styles = SchalterWahr(Zelle(r, QStringLiteral("vStyle"))) ? Zelle(r, QStringLiteral("Style")) : QString();
            d.format = Zelle(r, QStringLiteral("Format"));
            d.transparent = Zelle(r, QStringLiteral("Transparenz")) == QLatin1String("True");
            z.url = GetMapUrl(d);
            // The login must be fetched before the file name is formed, since the user goes into
            // the name's hash; two users with the same request thus get separate files.
            if (Zelle(r, QStringLiteral("Zugang")) == QLatin1String("True") && u.zugang)
                u.zugang(Zelle(r, QStringLiteral("ZugangKey")), d.url, z.url, &z.benutzer, &z.passwort);
            z.datei = u.arbeitsordner +
                      EbenenDateiname(Zelle(r, QStringLiteral("Ebene")), z.url, z.benutzer, d.format);
            z.angefragt = true;
            // Zusammensetzen reads the path from this cell and not from zeilen.
            Zelle(r, QStringLiteral("DateiWMS"), z.datei);
            // The address and the layer's file name hold words of the service list: escaped,
            // so that a line feed in them forges no line of the protocol.
            log << ZeitText() + QStringLiteral(", Ebene: URL: ") + SatzText(AdresseMaskieren(z.url), kNamensLänge)
                << ZeitText() + QStringLiteral(", Ebene: Name: ") + PfadText(z.datei);
            zeilen[r] = z;
            liste << z.url;
        } else {
            liste << QStringLiteral("ohne");
        }
        if (u.fortschritt)
            u.fortschritt(r, 4 * n);
    }
    if (u.anfrageListe)
        u.anfrageListe(liste);
    ::MapAnfrageBreite = breite;
    ::MapAnfrageHöhe = höhe;
    g.SetzeSperre(false);
    if (!log.isEmpty() && !u.arbeitsordner.isEmpty())
        AnfrageProtokollVoranstellen(u.arbeitsordner + QStringLiteral("_MAP-Anfrage.prn"), log);
    Anfragen();
}

void EbenenLauf::Anfragen()
{
    DataGrid& g = *u.auswahl;
    const bool demo = u.demo && u.demo();
    offen = 0;
    for (int r = 1; r <= n; ++r)
        Zelle(r, QStringLiteral("DateiLoad"), QStringLiteral("warte"));
    warteStart = JetztSekunden();
    // A downloader may report from inside its Starten. While this flag is set, Geladen counts such
    // a report but does not end the waiting, which would otherwise happen in the middle of this
    // loop, before the later rows were requested.
    imStart = true;
    sekunde.start();
    // A limit of 0 or below still waits one second; 10 gives 10000 ms.
    frist.start(std::max(zeitlimit, 1) * 1000);
    int nr = 0;
    for (auto& [r, z] : zeilen) {
        ++nr;
        if (!demo && u.bitteWarten)
            u.bitteWarten(true, QStringLiteral("Anfrage WMS-Dienst: ") + Anfang(z.name, 40));
        if (u.beschriftung)
            u.beschriftung(QStringLiteral("Anfrage WMS-Dienst: ") + Anfang(z.name, 40));
        if (u.protokoll)
            u.protokoll(QStringLiteral("\r\n----------Mehrfachauswahl----------") + ZeitText() +
                        QStringLiteral("----------\r\n") + AdresseMaskieren(z.url) + QStringLiteral("\r\n") + PfadText(z.datei) +
                        QLatin1Char(' '));
        // The name holds a hash of the full address, so a moved map, another picture size or
        // another layer choice leads to another file and a new download.
        if (DateiVorhanden(z.datei)) {
            // An equal request of the same user answered before: its picture serves.
            z.fertig = true;
            Zelle(r, QStringLiteral("DateiLoad"), QStringLiteral("ok"));
            SetzeZeileTextfarbe(g, r, 0);
        } else {
            ++offen;
            lader->Starten(r, z.url, z.datei, z.benutzer, z.passwort);
        }
        if (u.fortschritt)
            u.fortschritt(n + r, 4 * n);
    }
    imStart = false;
    if (offen <= 0) {
        // Reached when files answered each row or no row is switched on. Going through the event
        // loop lets Starten return to its caller before Beendet is sent.
        QTimer::singleShot(0, this, &EbenenLauf::WarteEnde);
        return;
    }
    // Shows the waiting text at once instead of after the first second.
    Sekunde();
}

// Shows the wait for one row only, the lowest-numbered one still without an answer; when that row
// is done, the next tick moves on to the following one. With a limit of 10 and 3 seconds gone the
// text says 7.
void EbenenLauf::Sekunde()
{
    for (auto& [r, z] : zeilen)
        if (z.angefragt && !z.fertig) {
            const qint64 rest = zeitlimit - (JetztSekunden() - warteStart);
            if (u.beschriftung)
                u.beschriftung(QStringLiteral("warte ") + QString::number(rest) +
                               QStringLiteral(" sec auf WMS-Dienst: ") + Anfang(z.name, 40));
            if (!(u.demo && u.demo()) && u.bitteWarten)
                u.bitteWarten(true, QStringLiteral("warte auf WMS-Dienst: ") + Anfang(z.name, 35));
            if (u.aktuelleZeile)
                u.aktuelleZeile(r);
            return;
        }
}

void EbenenLauf::Geladen(const LayerLadeErgebnis& e)
{
    // Once the deadline timer is stopped, WarteEnde has settled the rows, and a late report must
    // not change their cells again.
    if (!läuft || !frist.isActive())
        return;
    auto it = zeilen.find(e.kennung);
    // A second report for the same row is ignored, or offen would be lowered twice and the waiting
    // would end too early.
    if (it == zeilen.end() || it->second.fertig)
        return;
    Zeile& z = it->second;
    z.fertig = true;
    DataGrid& g = *u.auswahl;
    if (e.hostUnbekannt) {
        // Only noted here: without a network many rows fail this way, and WarteEnde shows one
        // message for all of them.
        hostGemeldet = true;
        Zelle(e.kennung, QStringLiteral("DateiLoad"), QStringLiteral("err"));
        SetzeZeileTextfarbe(g, e.kennung, 255);
    } else if (e.erfolg && DateiVorhanden(z.datei)) {
        Zelle(e.kennung, QStringLiteral("DateiLoad"), QStringLiteral("ok"));
        SetzeZeileTextfarbe(g, e.kennung, 0);
    } else {
        Zelle(e.kennung, QStringLiteral("DateiLoad"), QStringLiteral("?"));
        SetzeZeileTextfarbe(g, e.kennung, 255);
        if (u.protokoll)
            u.protokoll(QStringLiteral("\r\n") + SatzText(z.name) + QStringLiteral(": ") + e.fehler);
    }
    // Counted anew from the rows, so those answered by an existing file are included.
    int fertig = 0;
    for (const auto& [r, x] : zeilen)
        fertig += x.fertig ? 1 : 0;
    if (u.fortschritt)
        u.fortschritt(2 * n + fertig, 4 * n);
    if (u.neuZeichnen)
        u.neuZeichnen();
    if (--offen <= 0 && !imStart)
        WarteEnde();
}

// The common end of the waiting, reached by the last report, by the deadline, or directly from
// Anfragen when nothing had to be loaded. Rows still open are settled by whether their file
// exists.
void EbenenLauf::WarteEnde()
{
    if (!läuft)
        return;
    // Both timers have to be asked: a single-shot timer is already inactive when its own timeout
    // arrives, so after the deadline only sekunde still shows that the waiting is on.
    if (!frist.isActive() && !sekunde.isActive())
        return;   // already ended
    frist.stop();
    sekunde.stop();
    offen = 0;
    // Comes before the rows are settled, so no transfer is still running while the files are
    // looked up and composed.
    lader->AlleAbbrechen();
    DataGrid& g = *u.auswahl;
    for (auto& [r, z] : zeilen) {
        if (z.fertig)
            continue;
        z.fertig = true;
        const bool da = DateiVorhanden(z.datei);
        Zelle(r, QStringLiteral("DateiLoad"), da ? QStringLiteral("ok") : QStringLiteral("?"));
        SetzeZeileTextfarbe(g, r, da ? 0 : 255);
    }
    if (hostGemeldet)
        Meldung(QStringLiteral("HOST nicht gefunden! Kein INTERNET?   "), QStringLiteral("Fehler HTTP"));
    Zusammensetzen();
}

void EbenenLauf::Zusammensetzen()
{
    DataGrid& g = *u.auswahl;
    const bool demo = u.demo && u.demo();
    const QSize größe = u.bildGröße ? u.bildGröße() : QSize(0, 0);
    // A QImage of width or height 0 is null and could not be painted on, so an unknown size of 0 x
    // 0 becomes 1 x 1.
    const int w = std::max(1, größe.width()), h = std::max(1, größe.height());
    QImage bild(w, h, QImage::Format_RGB32);
    bild.fill(Qt::white);
    bool zusammengesetzt = false;
    int notiert = 0;
    // From the last row up to the first: each layer covers those drawn before it, so row 1 ends on
    // top.
    for (int i = n; i >= 1; --i) {
        g.SetzeSperre(true);
        const QString datei = Zelle(i, QStringLiteral("DateiWMS"));
        // Three cases follow: switched on with a file, the layer is checked and drawn; no file,
        // the row is switched off and marked err; switched off with a file, the picture is left
        // out.
        const bool da = !datei.isEmpty() && DateiVorhanden(datei);
        if (SchalterWahr(Zelle(i, QStringLiteral("EbeneEinAus"))) && da) {
            notiert = i;
            if (u.aktuelleZeile)
                u.aktuelleZeile(i);
            if (u.fortschritt)
                u.fortschritt(3 * n + (n - i), 4 * n);
            const QString name = Zelle(i, QStringLiteral("Web-Service"));
            const QString t = QStringLiteral("lese WMS-Dienst: ") + Anfang(name, 40);
            if (!demo && u.bitteWarten)
                u.bitteWarten(true, t);
            if (u.beschriftung)
                u.beschriftung(t);
            const EbenenPrüfung p = EbenenAntwortPrüfen(datei);
            if (p.art == EbenenAntwort::Xml) {
                // A service exception is no layer: the composite below stays as it is.
                SetzeZeileTextfarbe(g, i, 255);
                Zelle(i, QStringLiteral("DateiLoad"), QStringLiteral("xml"));
                // Released before the message, so the grid is not locked while a box waits for its
                // answer.
                g.SetzeSperre(false);
                Meldung(QStringLiteral("Meldung Dienst: ") + SatzText(name) + QStringLiteral("   \n") + SatzText(p.meldung, kNamensLänge),
                        QStringLiteral("Err: \"XML-Rückantwort\""));
            } else if (p.art == EbenenAntwort::Leer) {
                SetzeZeileTextfarbe(g, i, 255);
                Zelle(i, QStringLiteral("DateiLoad"), QStringLiteral("null"));
            } else {
                EbenenKorrektur k;
                k.txt = SchalterWahr(Zelle(i, QStringLiteral("vTxt")));
                k.sw = SchalterWahr(Zelle(i, QStringLiteral("vSW")));
                k.invers = SchalterWahr(Zelle(i, QStringLiteral("vInvers")));
                k.grau = SchalterWahr(Zelle(i, QStringLiteral("vGrau")));
                k.helligkeit = GanzzahlGeradeInt(Val(Zelle(i, QStringLiteral("vHelligkeit"))));
                k.kontrast = GanzzahlGeradeInt(Val(Zelle(i, QStringLiteral("vKontrast"))));
                k.transparenz = Val(Zelle(i, QStringLiteral("vTransparenz")));
                QImage ebene;
                QString fehler;
                if (!EbeneLaden(datei, w, h, k.txt, &ebene, &fehler)) {
                    SetzeZeileTextfarbe(g, i, 255);
                    Zelle(i, QStringLiteral("DateiLoad"), QStringLiteral("err"));
                    if (u.protokoll)
                        u.protokoll(QStringLiteral("\r\n") + SatzText(name) + QStringLiteral(": ") + fehler);
                } else {
                    Zelle(i, QStringLiteral("DateiLoad"), QStringLiteral("ok"));
                    // Tested before the corrections, which may change the colours and hide that
                    // the service sent an empty picture.
                    const bool leer = EbeneNurWeiß(ebene);
                    SetzeZeileTextfarbe(g, i, leer ? 255 : 0);
                    // A wholly white layer is switched off and not requested by the next run at
                    // this scale, though in this run it is still laid on and its source is named.
                    Zelle(i, QStringLiteral("EbeneEinAus"), WahrText(!leer));
                    EbeneKorrigieren(ebene, k);
                    EbeneAuflegen(bild, ebene, k.transparenz);
                    zusammengesetzt = true;
                    // Rows are drawn from the bottom up, so the notice of the lowest layer stands
                    // first.
                    quellen = QuelleAnfügen(quellen, Zelle(i, QStringLiteral("MapLizenz")), QDate::currentDate());
                }
            }
        } else if (!da) {
            Zelle(i, QStringLiteral("EbeneEinAus"), QStringLiteral("False"));
            SetzeZeileTextfarbe(g, i, 255);
            Zelle(i, QStringLiteral("DateiLoad"), QStringLiteral("err"));
        } else {
            Zelle(i, QStringLiteral("EbeneEinAus"), QStringLiteral("False"));
            SetzeZeileTextfarbe(g, i, 255);
        }
        if (n >= 1)
            SetzeZeileTextfarbe(g, 1, 0);
        g.SetzeSperre(false);
    }
    if (u.quellenangabe)
        u.quellenangabe(quellen);
    if (u.bildFertig)
        u.bildFertig(zusammengesetzt ? bild : QImage());
    // A service's helper files beside its answer go; the answers stay for equal requests.
    // Only files of the working directory, whatever a list file put into DateiWMS.
    for (int i = 1; i <= n; ++i) {
        const QString p = Zelle(i, QStringLiteral("DateiWMS"));
        for (const QString& rest : {QStringLiteral(".log"), QStringLiteral("_tmp_key.key")})
            if (!p.isEmpty() && IstEbenenDatei(p + rest, u.arbeitsordner) && DateiVorhanden(p + rest))
                QFile::remove(p + rest);
    }
    // The loop ran downwards, so notiert holds the topmost switched-on row that had a file, even
    // if its content was refused. After rows 5, 3 and 2 it is 2. With none, the row from the start
    // is kept.
    startZeile = notiert > 0 ? notiert : startZeile;
    Abschluss();
}

// Undoes what Starten did to the surroundings: the controls disabled there are enabled again here,
// and the busy state and wait frame end. A new way out of a run must therefore pass through here.
void EbenenLauf::Abschluss()
{
    if (u.aktuelleZeile)
        u.aktuelleZeile(startZeile > 0 ? startZeile : 1);
    if (u.beschäftigt)
        u.beschäftigt(false);
    if (u.fortschritt)
        u.fortschritt(0, 4 * n);
    if (u.bedienungFrei)
        u.bedienungFrei(true);
    // The next Starten compares against this text to see whether the scale has changed.
    LayerlaufMaßstab = u.maßstabText ? u.maßstabText() : QString();
    if (!(u.demo && u.demo()) && u.bitteWarten)
        u.bitteWarten(false, QStringLiteral("lade Web-Dienste..."));
    zeilen.clear();
    // Reset before the signal, so a slot of Beendet sees the run as ended and may start a new one
    // directly.
    läuft = false;
    emit Beendet();
    // The queued run starts from the event loop and not from here, so runs do not nest inside each
    // other's calls.
    if (nochEinmal) {
        nochEinmal = false;
        QTimer::singleShot(0, this, &EbenenLauf::Starten);
    }
}

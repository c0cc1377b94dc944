#include "map/karte/kartenaufbau.h"

#include <QPainter>

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zitat.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/geograf.h"
#include "map/zeichnen/punkte.h"
#include "map/web/ebenenbild.h"
#include "map/web/kartenstand.h"
#include "map/web/ortsmarke.h"

Kartenaufbau::Kartenaufbau(Kartenleinwand& l, KartenEingaben& eingaben) : leinwand(l), e(eingaben) {}

double Kartenaufbau::AnzeigeMaßstab() const
{
    return (Val(e.MapStartMaßstab) + MapMaßstabKorrektur) * Val(e.MapScreenDpi) / 72;
}

bool Kartenaufbau::MaßstabGrenzePrüfen(double grenze)
{
    if (AnzeigeMaßstab() <= grenze)
        return true;
    Meldungen().Zeigen(QStringLiteral("Anfrage im Maßstab > 1:") + ZahlText(grenze) +
                           QStringLiteral(" wird nicht unterstützt!\nUnter Kartenreiter \"Ebene 1\" kann der "
                                          "maximale Maßstab geändert werden! "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    return false;
}

void Kartenaufbau::MapLoad()
{
    if (läuft) {
        nochmal = true;
        return;
    }
    // Nothing to show, the window closed or minimised, or one of the two calls the window's
    // load makes before its start timer: the build ends silently. No control has been
    // locked yet, so none stays locked.
    if (MapFensterTitel.isEmpty() || !MapGeöffnet)
        return;
    if (Minimiert && Minimiert())
        return;
    if (MapErsterStart1) {
        MapErsterStart1 = false;
        return;
    }
    if (MapErsterStart2) {
        MapErsterStart2 = false;
        return;
    }
    läuft = true;
    // The old picture stays on the screen until the new one is ready, also while the
    // levels load and the events of the wait let the map repaint.
    struct Festhalten
    {
        Kartenleinwand& l;
        explicit Festhalten(Kartenleinwand& leinwand) : l(leinwand) { l.StandFesthalten(); }
        ~Festhalten() { l.StandFreigeben(); }
    } festhalten(leinwand);
    do {
        nochmal = false;
        if (VorDemAufbau)
            VorDemAufbau();
        if (EbenenVorbereiten)
            EbenenVorbereiten();
        try {
            Schritt = QStringLiteral("A");
            Aufbauen();
        } catch (const std::exception& fehler) {
            // One report for the whole build, naming the step that failed.
            const auto* datei = dynamic_cast<const DateiFehler*>(&fehler);
            if (BitteWarten)
                BitteWarten(false, QString());
            KlickAbwarten();
            Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::number(datei ? datei->Code() : 0) +
                                   QStringLiteral(", ") + QString::fromUtf8(fehler.what()) + QStringLiteral("] Zeile: ") +
                                   Schritt + QStringLiteral(", bei weiteren Problemen kontaktieren Sie bitte den "
                                                            "Programmautor!   "),
                               QStringLiteral("Katavo: MAP-Load"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        }
        if (EbenenFertig)
            EbenenFertig();
        if (NachDemAufbau)
            NachDemAufbau();
    } while (nochmal);
    läuft = false;
    // Every build ends alike, whichever command started it: plot box, scale bar, source
    // notice and status bar over the finished picture.
    if (Abschluss)
        Abschluss();
}

bool Kartenaufbau::MaßstabUndAusdehnung()
{
    KartenstandEingabe k;
    k.MapStartMaßstab = e.MapStartMaßstab;
    k.MapMaßstabKorrektur = MapMaßstabKorrektur;
    k.MapMaßstabKorr = e.MapMaßstabKorr;
    k.MapScreenDpi = e.MapScreenDpi;
    k.MapBitmapFaktor = Val(MapBitmapFaktor) > 0 ? MapBitmapFaktor : QStringLiteral("1");
    k.bildBreite = leinwand.Breite();
    k.bildHöhe = leinwand.Höhe();
    k.druckBreite = e.DruckBreite;
    k.druckHöhe = e.DruckHöhe;
    k.MapDruckPNG = e.MapDruckPNG;
    k.MapPlotbox = e.MapPlotbox;
    k.zoomFenster = e.ZoomFensterGedrückt && AnzahlVorkommen(MapInfoText, QStringLiteral(";")) >= 3;
    k.MapInfoText = MapInfoText;
    k.MapMitteRechtswert = MapMitteRechtswert;
    k.MapMitteHochwert = MapMitteHochwert;
    k.txtEPSG = e.txtEPSG;
    k.EPSGNeu = EPSGNeu;
    k.EPSG = EPSG;
    k.WMSEbene1 = e.WMSEbene1;
    k.mitWebEbenen = Ebenen != nullptr;
    k.MapMaßstabMax = MapMaßstabMax;
    k.schritt = &Schritt;
    const Kartenstand s = KartenstandBerechnen(k);
    for (const KartenstandMeldung& m : s.meldungen) {
        KlickAbwarten();
        Meldungen().Zeigen(m.text, m.titel, Knöpfe::Ok, m.symbol, Antwort::Ok);
    }
    e.txtEPSG = s.txtEPSG;
    EPSGNeu = s.EPSGNeu;
    MapMaßstabKorrektur = s.MapMaßstabKorrektur;
    if (s.ende == Kartenstand::Ende::MaßstabZuGroß || s.ende == Kartenstand::Ende::OhneDienst)
        return false;
    MapBildBreite = s.MapBildBreite;
    MapBildHöhe = s.MapBildHöhe;
    if (s.ende == Kartenstand::Ende::MaßstabZuKlein) {
        leinwand.Karte().Cls();
        return false;
    }
    AusdehnungÜbernehmen(s);
    e.MapAnzMaßstab = s.MapAnzMaßstab;
    e.comboMapMaßstabManu = s.comboMapMaßstabManu;
    MapAnfrageBreite = s.MapAnfrageBreite;
    MapAnfrageHöhe = s.MapAnfrageHöhe;
    MapMitteRechtswert = s.MapMitteRechtswert;
    MapMitteHochwert = s.MapMitteHochwert;
    e.txtMapReferenzkoordinaten = s.txtMapReferenzkoordinaten;
    MapBBoxVorher = MapBBox;
    if (s.ende == Kartenstand::Ende::ZoomFensterZuKlein)
        return false;
    EPSG = s.EPSG;
    return true;
}

void Kartenaufbau::Warten(const QString& text)
{
    // The zoom animation runs without the wait frame.
    if (BitteWarten && !(Demo && Demo()))
        BitteWarten(true, text);
}

bool Kartenaufbau::Aufbauen()
{
    // Step "A" (set by the caller): the caption names what the map shows.
    if (MapTitel.trimmed().isEmpty())
        MapTitel = QStringLiteral("Tessaro");
    else if (TitelSetzen)
        TitelSetzen(QStringLiteral("WMS-GetMap ") + SatzText(MapTitel, kNamensLänge));   // a delivery's names
    DoEvents();
    if (Ebenen)
        Ebenen->QuellenangabeSetzen();
    // Step "B" checks the number format, which the project's own number code always writes
    // with a point: only its name is left.
    Schritt = QStringLiteral("B");
    Schritt = QStringLiteral("C");
    Warten(QStringLiteral("WMS-Anfrage..."));
    DoEvents();
    if (!MaßstabUndAusdehnung()) {
        // An abort of the scale checks leaves no wait text standing.
        if (BitteWarten && !(Demo && Demo()))
            BitteWarten(false, QString());
        return false;
    }
    PictureMapBreite = leinwand.Breite();
    PictureMapHöhe = leinwand.Höhe();

    Zeichenbild& karte = leinwand.Karte();
    karte.BackColor = 16777215;
    karte.setPicture(Picture());
    if (Ebenen) {
        Schritt = QStringLiteral("L1 Zusammenstellung Anfrage");
        Warten(QStringLiteral("WMS-Anfragen..."));
        const QImage ebenen = Ebenen->Ebenenbild(GanzzahlGeradeInt(MapBildBreite), GanzzahlGeradeInt(MapBildHöhe));
        if (!ebenen.isNull()) {
            // An oversampled level picture is shown at the picture's size.
            karte.setPicture(Picture(ebenen.scaled(leinwand.Breite(), leinwand.Höhe(), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation)));
        }
    }
    Schritt = QStringLiteral("speichern Bitmap");
    Warten(QStringLiteral("starte Visualisierung..."));
    DoEvents();
    Überlagerungen();
    leinwand.SicherungAnlegen();
    leinwand.ÜberlagerungLeeren();
    leinwand.Versatz = QPoint(0, 0);
    Schritt = QStringLiteral("J");
    if (!OrtssucheAusArchiv)
        mapListLastOrtssuche << ZahlText(MapMitteRechtswert) + QLatin1Char(';') + ZahlText(MapMitteHochwert);
    if (mapListLastOrtssuche.size() > 1 && OrtsarchivFreigeben)
        OrtsarchivFreigeben();
    ++aufbauten;
    return true;
}

void Kartenaufbau::Überlagerungen()
{
    Zeichenbild& karte = leinwand.Karte();
    if (e.GeografAn && !e.GeografStaging.isEmpty() && DateiVorhanden(e.GeografStaging)) {
        Warten(QStringLiteral("Visualisierung OUT-Daten..."));
        DoEvents();
        GeografOptionen g;
        g.MapAnzMaßstab = e.MapAnzMaßstab;
        g.MitPunkten = e.GeografMitPunkten;
        GeografZeichnen(karte, e.GeografStaging, 1, 0, 0, GGVisMitText, g);
    }
    if (Vermessungspunkte)
        Vermessungspunkte(karte);
    if (e.PunktdateiAn && !GGVisDatei.isEmpty() && DateiVorhanden(GGVisDatei))
        MapDrawLoad(GGVisDatei, karte);
    OrtssucheMarkeZeichnen(karte);
    if (Übergabe && Übergabe->ZeilenAnzahl() > 0) {
        FlurstückZeichenOptionen o;
        o.WMSEbene1 = e.WMSEbene1;
        o.WMSEbene2 = e.WMSEbene2;
        o.WMSEbene3 = e.WMSEbene3;
        o.MapAnzMaßstab = e.MapAnzMaßstab;
        if (BitteWarten)
            o.BitteWarten = [this](const QString& t) { BitteWarten(true, t); };
        if (MapMitFüllung) {
            // Filled parcels are drawn on a cleared layer of their own and laid over the map
            // at 35 %, so that no level picture is blended in a second time.
            Zeichenbild schicht(karte.Leinwand().width(), karte.Leinwand().height());
            schicht.BackColor = 16777215;
            schicht.Cls();
            UmringFlstAusGrid(*Übergabe, schicht, true, o);
            QImage bild = karte.Image().Bild();
            SchichtÜberlagern(bild, schicht.Image().Bild(), 35);
            karte.setPicture(Picture(bild));
        } else {
            UmringFlstAusGrid(*Übergabe, karte, false, o);
        }
    }
    if (Vermessungslinien)
        Vermessungslinien(karte);
    if (BitteWarten)
        BitteWarten(false, QString());
}

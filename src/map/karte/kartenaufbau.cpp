#include "map/karte/kartenaufbau.h"

#include <QPainter>

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/geograf.h"
#include "map/zeichnen/punkte.h"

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
    do {
        nochmal = false;
        if (VorDemAufbau)
            VorDemAufbau();
        Aufbauen();
        if (NachDemAufbau)
            NachDemAufbau();
    } while (nochmal);
    läuft = false;
}

bool Kartenaufbau::MaßstabUndAusdehnung()
{
    if (const double neu = Val(EPSGNeu); neu > 0 && !EPSGNeu.isEmpty() && EPSGNeu != EPSG) {
        e.txtEPSG = EPSGNeu;
        EPSGNeu.clear();
    }
    if (TextFeld(e.WMSEbene1, 1, QStringLiteral(",")).contains(QStringLiteral("ALK")) &&
        !MaßstabGrenzePrüfen(MapMaßstabMax)) {
        MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
        return false;
    }
    const double faktor = Val(MapBitmapFaktor) > 0 ? Val(MapBitmapFaktor) : 1;
    MapBildBreite = leinwand.Breite() * faktor;
    MapBildHöhe = leinwand.Höhe() * faktor;
    // Below 1:100 (a scale of 0 or less among them) there is no map to draw.
    if (AnzeigeMaßstab() < 100) {
        leinwand.Karte().Cls();
        return false;
    }
    MapMeterJePunkt = Val(e.MapStartMaßstab) + MapMaßstabKorrektur;
    const QString d = ZahlText(RundenKaufmännisch(MapMeterJePunkt * Val(e.MapScreenDpi) / 72, 0));
    e.MapAnzMaßstab = QStringLiteral("1:") + d;
    e.comboMapMaßstabManu = d;

    MapBreiteMeter = leinwand.Breite() * 2.54 / 7200;
    MapHöheMeter = leinwand.Höhe() * 2.54 / 7200;
    MapAnfrageBreite = ZahlText(RundenGerade(MapBildBreite, 0));
    MapAnfrageHöhe = ZahlText(RundenGerade(MapBildHöhe, 0));
    const double halbB = MapBreiteMeter / 2 * MapMeterJePunkt, halbH = MapHöheMeter / 2 * MapMeterJePunkt;
    if (e.ZoomFensterGedrückt && AnzahlVorkommen(MapInfoText, QStringLiteral(";")) >= 3) {
        MapXMin = TextFeld(MapInfoText, 1, QStringLiteral(";"));
        MapYMin = TextFeld(MapInfoText, 2, QStringLiteral(";"));
        MapXMax = TextFeld(MapInfoText, 3, QStringLiteral(";"));
        MapYMax = TextFeld(MapInfoText, 4, QStringLiteral(";"));
        MapMitteRechtswert = Val(MapXMin) + halbB;
        MapMitteHochwert = Val(MapYMin) + halbH;
    } else {
        MapXMin = ZahlText(MapMitteRechtswert - halbB);
        MapXMax = ZahlText(MapMitteRechtswert + halbB);
        MapYMin = ZahlText(MapMitteHochwert - halbH);
        MapYMax = ZahlText(MapMitteHochwert + halbH);
    }
    MapMitteRechtswert = RundenGerade(MapMitteRechtswert, 3);
    MapMitteHochwert = RundenGerade(MapMitteHochwert, 3);
    for (QString* t : {&MapXMin, &MapYMin, &MapXMax, &MapYMax})
        *t = ZahlText(RundenGerade(Val(KommaZuPunkt(*t)), 3));
    e.txtMapReferenzkoordinaten = ZahlText(MapMitteRechtswert) + QLatin1Char(';') + ZahlText(MapMitteHochwert);
    MapBBox = MapXMin + QLatin1Char(',') + MapYMin + QLatin1Char(',') + MapXMax + QLatin1Char(',') + MapYMax;
    MapBBoxVorher = MapBBox;

    if (MapXMin == MapXMax && MapYMin == MapYMax) {
        Meldungen().Zeigen(QStringLiteral("Zoom-Fenster zu klein! Bitte Bereich neu auswählen!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
        return false;
    }
    EPSG = e.txtEPSG;
    if (Val(EPSG) == 0)
        Meldungen().Zeigen(QStringLiteral("EPSG-Code: ") + EPSG +
                               QStringLiteral(" ist falsch! Bitte wiederholen Sie Ihre Aktion!   "),
                           QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    if (e.WMSEbene1 == QLatin1String("BW-TOP")) {
        EPSG = QStringLiteral("31467");
        e.txtEPSG = EPSG;
    }
    return true;
}

bool Kartenaufbau::Aufbauen()
{
    if (!MaßstabUndAusdehnung())
        return false;
    PictureMapBreite = leinwand.Breite();
    PictureMapHöhe = leinwand.Höhe();

    Zeichenbild& karte = leinwand.Karte();
    karte.BackColor = 16777215;
    karte.setPicture(Picture());
    if (Ebenen) {
        const QImage ebenen = Ebenen->Ebenenbild(int(RundenGerade(MapBildBreite, 0)), int(RundenGerade(MapBildHöhe, 0)));
        if (!ebenen.isNull()) {
            // An oversampled level picture is shown at the picture's size.
            karte.setPicture(Picture(ebenen.scaled(leinwand.Breite(), leinwand.Höhe(), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation)));
        }
    }
    Überlagerungen();
    leinwand.SicherungAnlegen();
    leinwand.ÜberlagerungLeeren();
    leinwand.Versatz = QPoint(0, 0);
    if (!OrtssucheAusArchiv)
        mapListLastOrtssuche << ZahlText(MapMitteRechtswert) + QLatin1Char(';') + ZahlText(MapMitteHochwert);
    ++aufbauten;
    return true;
}

void Kartenaufbau::Überlagerungen()
{
    Zeichenbild& karte = leinwand.Karte();
    if (e.GeografAn && !e.GeografStaging.isEmpty() && DateiVorhanden(e.GeografStaging)) {
        GeografOptionen g;
        g.MapAnzMaßstab = e.MapAnzMaßstab;
        g.MitPunkten = e.GeografMitPunkten;
        GeografZeichnen(karte, e.GeografStaging, 1, 0, 0, GGVisMitText, g);
    }
    if (e.PunktdateiAn && !GGVisDatei.isEmpty() && DateiVorhanden(GGVisDatei))
        MapDrawLoad(GGVisDatei, karte);
    if (Übergabe && Übergabe->ZeilenAnzahl() > 0) {
        FlurstückZeichenOptionen o;
        o.WMSEbene1 = e.WMSEbene1;
        o.WMSEbene2 = e.WMSEbene2;
        o.WMSEbene3 = e.WMSEbene3;
        o.MapAnzMaßstab = e.MapAnzMaßstab;
        if (BitteWarten)
            o.BitteWarten = [this](const QString& t) { BitteWarten(true, t); };
        UmringFlstAusGrid(*Übergabe, karte, MapMitFüllung, o);
    }
    if (BitteWarten)
        BitteWarten(false, QString());
}

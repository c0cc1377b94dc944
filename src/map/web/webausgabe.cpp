#include "map/web/webausgabe.h"

#include <QFile>

#include "common/atomar.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "map/web/kartenebenen.h"
#include "map/web/kartenstand.h"

bool WebAusgabebild::Erzeugen(QSize punkte, double bitmapFaktor, const QString& format, const QString& datei)
{
    if (punkte.width() < 1 || punkte.height() < 1)
        return false;
    const double f = bitmapFaktor > 0 ? bitmapFaktor : 1;
    KartenEingaben& e = ebenen.Karte().Eingaben();
    ebenen.VorDemAufbau();
    KartenstandEingabe k;
    k.MapStartMaßstab = e.MapStartMaßstab;
    k.MapMaßstabKorrektur = MapMaßstabKorrektur;
    k.MapMaßstabKorr = e.MapMaßstabKorr;
    k.MapScreenDpi = e.MapScreenDpi;
    k.MapBitmapFaktor = ZahlText(f);
    k.bildBreite = punkte.width();
    k.bildHöhe = punkte.height();
    k.MapMitteRechtswert = MapMitteRechtswert;
    k.MapMitteHochwert = MapMitteHochwert;
    k.txtEPSG = e.txtEPSG;
    k.EPSG = EPSG;
    k.WMSEbene1 = e.WMSEbene1;
    k.MapMaßstabMax = MapMaßstabMax;
    const Kartenstand s = KartenstandBerechnen(k);
    for (const KartenstandMeldung& m : s.meldungen)
        Meldungen().Zeigen(m.text, m.titel, Knöpfe::Ok, m.symbol, Antwort::Ok);
    ebenen.sevTabStripDienstFreigeben();
    if (s.ende != Kartenstand::Ende::Fertig)
        return false;
    // The state of this picture stays behind for the world file and the raster reference.
    AusdehnungÜbernehmen(s);
    EPSG = s.EPSG;
    const Druckbild d = ebenen.web.NurDruckbild(EPSG, MapBBox, s.MapBildBreite, s.MapBildHöhe, format);
    if (d.datei.isEmpty())
        return false;
    if (d.datei == datei)
        return true;
    // The picture of the working folder is the user's alone; the copy gets the mode the user
    // expects and replaces the target's name, never a link's target.
    return DateiKopieren(d.datei, datei);
}

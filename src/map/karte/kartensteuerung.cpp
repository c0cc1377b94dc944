/*
 * Turns the map window's commands for scale, centre and EPSG code into changes of the shared map
 * state, then has Kartenaufbau build the map. Scale commands express the wanted scale as a
 * correction to the start scale, and centre commands set or shift the map centre. A change of EPSG
 * code converts the reference coordinates first and then takes the same path as coordinates typed
 * by hand. The state must be set before MapLoad is called, because the build reads it there.
 */
#include "map/karte/kartensteuerung.h"

#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "geometry/transformation.h"
#include "map/kartenzustand.h"

namespace {

const QString BeispielReferenz = QStringLiteral("Bsp.: EPSG=25833 Y=457000 X=5754000");

void Hinweis(const QString& text)
{
    Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

}  // namespace

Kartensteuerung::Kartensteuerung(Kartenaufbau& a, KartenEingaben& eingaben) : aufbau(a), e(eingaben) {}

double Kartensteuerung::MaßstabAusText(const QString& text)
{
    QString t = TrimZeichen(text);
    // "1:5000" names the scale 1:5000; the part before the colon is the "1" of the ratio.
    if (t.contains(QLatin1Char(':')))
        t = t.mid(t.indexOf(QLatin1Char(':')) + 1);
    // Points are thousands separators here and have to go before Val reads the number: "1:5.000"
    // becomes 5000.
    return Val(t.remove(QLatin1Char('.')));
}

void Kartensteuerung::MaßstabSetzen(double s)
{
    // This is AnzeigeMaßstab solved for the correction. With start scale 750 and 96 dpi, a wanted
    // 5000 gives 5000 / 96 * 72 - 750 = 3000, and the build shows (750 + 3000) * 96 / 72 = 5000
    // again.
    MapMaßstabKorrektur = s / Val(e.MapScreenDpi) * 72 - Val(e.MapStartMaßstab);
    aufbau.MapLoad();
    if (Timer4Starten)
        Timer4Starten();
}

void Kartensteuerung::comboMapMaßstabManu_Click(const QString& eintrag)
{
    Zoomaus();
    MapLayerControlAktualisieren = true;
    // The first two characters, the "1:" of a list entry, are cut off by position.
    const double s = Val(eintrag.mid(2).remove(QLatin1Char('.')));
    if (s <= 0)
        return;
    e.comboMapMaßstabManu = ZahlText(s);
    MaßstabSetzen(s);
}

void Kartensteuerung::comboMapMaßstabManu_Enter()
{
    Zoomaus();
    const double s = MaßstabAusText(e.comboMapMaßstabManu);
    // The negated comparison also turns away a NaN, and the dpi value is checked because
    // MaßstabSetzen divides by it.
    if (!(s > 0) || Val(e.MapScreenDpi) <= 0) {
        Hinweis(QStringLiteral("Fehler: [Der Maßstab \"") + e.comboMapMaßstabManu +
                QStringLiteral("\" ist keine Zahl größer 0.] Bsp.: 1000 oder 1:1000"));
        return;
    }
    MaßstabSetzen(s);
}

void Kartensteuerung::cmdMapMKorr_MouseUp(int knopf, bool zoomDoppelt)
{
    Zoomaus();
    if (zoomDoppelt) {
        const double d = Val(TextFeld(e.MapAnzMaßstab, 2, QStringLiteral(":")));
        // From "1:1000" the right button goes to 2000 and any other to 500. The value passes
        // through the text field so that comboMapMaßstabManu_Enter applies its checks to it as
        // well.
        e.comboMapMaßstabManu = knopf == 2 ? ZahlText(2 * d) : ZahlText(GanzzahlGerade(d / 2));
        comboMapMaßstabManu_Enter();
        return;
    }
    const double schritt = Val(e.MapMaßstabKorr);
    MapMaßstabKorrektur += knopf == 2 ? schritt : -schritt;
    const double start = Val(e.MapStartMaßstab);
    // When start scale plus correction falls below 150, the correction is replaced so that the sum
    // equals MapMeterJePunkt.
    if (start + MapMaßstabKorrektur < 150)
        MapMaßstabKorrektur = Val(ZahlText(MapMeterJePunkt)) - start;
    aufbau.MapLoad();
}

void Kartensteuerung::Verschieben(int ost, int nord)
{
    Zoomaus();
    const double d = Val(e.MapVerschiebung);
    // The arguments are factors of the step: -1 for `ost` with a step of 200 moves the centre 200
    // to the west.
    MapMitteRechtswert += ost * d;
    MapMitteHochwert += nord * d;
    aufbau.MapLoad();
}

bool Kartensteuerung::cmdNeueReferenz_Click()
{
    Zoomaus();
    MapTitel.clear();
    e.txtMapReferenzkoordinaten = KoordinatenpaarNormalisieren(e.txtMapReferenzkoordinaten);
    const QStringList teile = e.txtMapReferenzkoordinaten.split(QLatin1Char(';'));
    // An easting the normalisation emptied (fewer than six integer digits) is no centre.
    if (e.txtMapReferenzkoordinaten.isEmpty() || teile.size() < 2 || TrimZeichen(teile[0]).isEmpty() ||
        TrimZeichen(teile[1]).isEmpty()) {
        Hinweis(QStringLiteral("Die Referenzkoordinaten sind falsch vorgegebenen!\n") + BeispielReferenz);
        return false;
    }
    const double r = Val(teile[0]);
    if (r < 0 || r > 900000) {
        Hinweis(QStringLiteral("Die Referenzkoordinaten befinden sich nicht im EPSG:32583 2-3\n") + BeispielReferenz);
        return false;
    }
    // The centre changes only after both checks, so rejected input leaves the old one in force.
    // The result true means that the coordinates were accepted, not that a build was completed.
    MapMitteRechtswert = r;
    MapMitteHochwert = Val(teile[1]);
    aufbau.MapLoad();
    return true;
}

void Kartensteuerung::ComboEPSG_Click(const QString& comboText)
{
    if (e.txtEPSG == comboText)
        return;
    const QString neu = TrimZeichen(comboText).isEmpty() ? QStringLiteral("25833") : comboText;
    // The new code must be in place before the build started at the end, which reads it from here.
    e.txtEPSG = neu;
    double r = Val(TextFeld(e.txtMapReferenzkoordinaten, 1, QStringLiteral(";")));
    double h = Val(TextFeld(e.txtMapReferenzkoordinaten, 2, QStringLiteral(";")));
    auto umrechnen = [&](int von, int nach) {
        ProjKoordinate p;
        p.Rechtswert = r;
        p.Hochwert = h;
        const GeoKoordinate g = GeographischAusUTM(p, von);
        const ProjKoordinate q = UTMAusGeographisch(g, nach);
        r = q.Rechtswert;
        h = q.Hochwert;
    };
    // The numbers are the central meridians of the UTM zones, 9 degrees for zone 32 and 15 for
    // zone 33. Other codes leave the coordinates as they are.
    if (neu == QLatin1String("25832"))
        umrechnen(15, 9);
    else if (neu == QLatin1String("25833"))
        umrechnen(9, 15);
    QString paar = ZahlText(r) + QLatin1Char(';') + ZahlText(h);
    e.txtMapReferenzkoordinaten = KoordinatenpaarNormalisieren(paar);
    cmdNeueReferenz_Click();
}

void Kartensteuerung::cmdNeuZeichnen_Click()
{
    MapTitel.clear();
    Zoomaus();
    // With no file name left, the build skips the point file even if its tool is still switched
    // on.
    GGVisDatei.clear();
    OrtssucheTreffer.clear();
    MapZoomFensterGezogen = false;
    // The flag is set only for the duration of this call.
    MapNeuZeichnen = true;
    aufbau.MapLoad();
    MapNeuZeichnen = false;
}

void Kartensteuerung::cmdRefresh_Click() { aufbau.MapLoad(); }

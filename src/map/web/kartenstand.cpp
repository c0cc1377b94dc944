/*
 * Turns the scale inputs, picture sizes and centre of one build into a Kartenstand.
 * KartenstandBerechnen works in a fixed order: scale checks first, then sizes, then the ground
 * extent, then rounding and the bounding box, because each step reads what the one before it
 * stored. An early end returns the state as far as it was filled, with the reason in `ende`.
 * Messages are collected, not shown. Shared map values are written in AusdehnungÜbernehmen alone.
 */
#include "map/web/kartenstand.h"

#include "common/text.h"
#include "common/zahl.h"
#include "common/global.h"
#include "common/zitat.h"
#include "map/kartenzustand.h"

double AnzeigeMaßstabAus(const QString& startMaßstab, double korrektur, const QString& dpi)
{
    // Start 750, correction 0 and 96 dpi give 750 × 96 / 72 = 1000, displayed as 1:1000.
    return (Val(startMaßstab) + korrektur) * Val(dpi) / 72;
}

std::vector<KartenstandMeldung> MaßstabGrenzeMeldung(double anzeige, double grenze)
{
    // A scale exactly at the limit still passes.
    if (anzeige <= grenze)
        return {};
    return {{QStringLiteral("Anfrage im Maßstab > 1:") + ZahlText(grenze) +
                 QStringLiteral(" wird nicht unterstützt!\nUnter Kartenreiter \"Ebene 1\" kann der maximale "
                                "Maßstab geändert werden! "),
             QStringLiteral("Katavo"), Symbol::Warnung}};
}

QString StrText(double wert)
{
    const QString t = KommaZuPunkt(ZahlText(wert));
    return wert < 0 ? t : QLatin1Char(' ') + t;
}

namespace {

const KartenstandMeldung GroßeAnfrage{
    QStringLiteral("Der Maßstab ist sehr groß! Die Anfrage kann eventuell nicht bearbeitet werden!   "),
    QStringLiteral("Katavo"), Symbol::Fehler};

void AusdehnungAusMitte(Kartenstand& s)
{
    // Needs MapBreiteMeter, MapHöheMeter, MapMeterJePunkt and the centre set beforehand. A picture
    // 720 pixels wide is 0.254 m at 72 pixels per inch; at scale number 750 that is 190.5 m of
    // ground, so the bounds lie 95.25 m either side of the centre.
    const double halbB = s.MapBreiteMeter / 2 * s.MapMeterJePunkt;
    const double halbH = s.MapHöheMeter / 2 * s.MapMeterJePunkt;
    s.MapXMin = ZahlText(s.MapMitteRechtswert - halbB);
    s.MapXMax = ZahlText(s.MapMitteRechtswert + halbB);
    s.MapYMin = ZahlText(s.MapMitteHochwert - halbH);
    s.MapYMax = ZahlText(s.MapMitteHochwert + halbH);
}

}  // namespace

Kartenstand KartenstandBerechnen(const KartenstandEingabe& e)
{
    auto schritt = [&e](const char* name) {
        if (e.schritt)
            *e.schritt = QString::fromLatin1(name);
    };
    Kartenstand s;
    s.MapMaßstabKorrektur = e.MapMaßstabKorrektur;
    s.txtEPSG = e.txtEPSG;
    s.EPSGNeu = e.EPSGNeu;
    s.EPSG = e.EPSG;
    s.MapMitteRechtswert = e.MapMitteRechtswert;
    s.MapMitteHochwert = e.MapMitteHochwert;

    // A new EPSG code handed over by another window.
    if (Val(s.EPSGNeu) > 0 && !s.EPSGNeu.isEmpty() && s.EPSGNeu != s.EPSG) {
        // The code is used up here: EPSGNeu is emptied, while `EPSG` keeps the previous build's
        // code until step K, so an early end leaves it unchanged.
        s.txtEPSG = s.EPSGNeu;
        s.EPSGNeu.clear();
    }

    schritt("D");
    const double anzeige = AnzeigeMaßstabAus(e.MapStartMaßstab, e.MapMaßstabKorrektur, e.MapScreenDpi);
    // Only a level 1 whose first comma-separated part contains "ALK" is held to the scale limit.
    if (TextFeld(e.WMSEbene1, 1, QStringLiteral(",")).contains(QStringLiteral("ALK"))) {
        auto m = MaßstabGrenzeMeldung(anzeige, e.MapMaßstabMax);
        if (!m.empty()) {
            s.meldungen = m;
            // Takes back the zoom step that led here: correction 250 after a step of 250 returns
            // to 0.
            s.MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
            s.ende = Kartenstand::Ende::MaßstabZuGroß;
            return s;
        }
    }
    // A level 1 without a service name has nothing to ask for: the build ends, and the zoom
    // step that led here is taken back.
    if (e.mitWebEbenen && TrimZeichen(e.WMSEbene1).isEmpty()) {
        s.meldungen.push_back({QStringLiteral("URL fehlt!   "), QStringLiteral("Katavo"), Symbol::Warnung});
        s.MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
        s.ende = Kartenstand::Ende::OhneDienst;
        return s;
    }

    schritt("F");
    const double faktor = Val(e.MapBitmapFaktor);
    // The bitmap factor raises the pixels asked for, not the ground covered: factor 2 turns 800 ×
    // 600 into 1600 × 1200 for the same extent.
    s.MapBildBreite = e.bildBreite * faktor;
    s.MapBildHöhe = e.bildHöhe * faktor;
    // Unlike the other early ends, this one adds no message and leaves the correction as it was.
    if (anzeige < 100) {
        s.ende = Kartenstand::Ende::MaßstabZuKlein;
        return s;
    }
    // The scale number without the dpi share; the metres below are taken at 72 pixels per inch to
    // match, so the dpi cancels out of the ground extent.
    s.MapMeterJePunkt = Val(e.MapStartMaßstab) + e.MapMaßstabKorrektur;
    const QString d = ZahlText(RundenKaufmännisch(s.MapMeterJePunkt * Val(e.MapScreenDpi) / 72, 0));
    s.MapAnzMaßstab = QStringLiteral("1:") + d;
    s.comboMapMaßstabManu = d;

    schritt("G");
    s.MapBreiteMeter = e.bildBreite * 2.54 / 7200;
    s.MapHöheMeter = e.bildHöhe * 2.54 / 7200;
    s.MapAnfrageBreite = ZahlText(RundenGerade(s.MapBildBreite, 0));
    s.MapAnfrageHöhe = ZahlText(RundenGerade(s.MapBildHöhe, 0));
    if (e.zoomFenster) {
        s.MapXMin = TextFeld(e.MapInfoText, 1, QStringLiteral(";"));
        s.MapYMin = TextFeld(e.MapInfoText, 2, QStringLiteral(";"));
        s.MapXMax = TextFeld(e.MapInfoText, 3, QStringLiteral(";"));
        s.MapYMax = TextFeld(e.MapInfoText, 4, QStringLiteral(";"));
        // The centre is the lower left corner plus half the picture's extent at the current scale,
        // not the middle of the four bounds.
        s.MapMitteRechtswert = Val(s.MapXMin) + s.MapBreiteMeter / 2 * s.MapMeterJePunkt;
        s.MapMitteHochwert = Val(s.MapYMin) + s.MapHöheMeter / 2 * s.MapMeterJePunkt;
    } else {
        AusdehnungAusMitte(s);
    }

    if (e.MapDruckPNG) {
        schritt("H");
        if (e.MapPlotbox) {
            // The print picture's pixels are brought from 72 to the screen dpi: 800 pixels at
            // factor 1 and 96 dpi become 1067.
            const double dpiFaktor = faktor * Val(e.MapScreenDpi) / 72;
            s.MapAnfrageBreite = ZahlText(RundenGerade(e.druckBreite * dpiFaktor, 0));
            s.MapAnfrageHöhe = ZahlText(RundenGerade(e.druckHöhe * dpiFaktor, 0));
            // More than 4000 pixels on either side only adds a message; the build goes on.
            if (Val(s.MapAnfrageBreite) > 4000 || Val(s.MapAnfrageHöhe) > 4000)
                s.meldungen.push_back(GroßeAnfrage);
            s.MapBreiteMeter = e.druckBreite * 2.54 / 7200;
            s.MapHöheMeter = e.druckHöhe * 2.54 / 7200;
            // Replaces the bounds set in step G, those of a zoom window too, by the print
            // picture's extent around the same centre.
            AusdehnungAusMitte(s);
        } else {
            s.MapAnfrageBreite = ZahlText(RundenGerade(s.MapBildBreite, 0));
            s.MapAnfrageHöhe = ZahlText(RundenGerade(s.MapBildHöhe, 0));
            if (Val(s.MapAnfrageBreite) > 4000 || Val(s.MapAnfrageHöhe) > 4000)
                s.meldungen.push_back(GroßeAnfrage);
        }
    }

    schritt("I");
    s.MapMitteRechtswert = RundenGerade(s.MapMitteRechtswert, 3);
    s.MapMitteHochwert = RundenGerade(s.MapMitteHochwert, 3);
    // A decimal comma has to become a point before the texts are joined, since the bounding box
    // separates its four numbers by commas.
    for (QString* t : {&s.MapXMin, &s.MapYMin, &s.MapXMax, &s.MapYMax})
        *t = KommaZuPunkt(ZahlText(RundenGerade(Val(KommaZuPunkt(*t)), 3)));
    s.MitteRechtswertText = StrText(s.MapMitteRechtswert);
    s.MitteHochwertText = StrText(s.MapMitteHochwert);
    s.txtMapReferenzkoordinaten = s.MitteRechtswertText.trimmed() + QLatin1Char(';') + s.MitteHochwertText.trimmed();
    s.MapBBox = s.MapXMin + QLatin1Char(',') + s.MapYMin + QLatin1Char(',') + s.MapXMax + QLatin1Char(',') + s.MapYMax;

    schritt("K");
    // Compares the rounded texts, and both directions must have collapsed before the build ends.
    if (s.MapXMin == s.MapXMax && s.MapYMin == s.MapYMax) {
        s.meldungen.push_back({QStringLiteral("Zoom-Fenster zu klein! Bitte Bereich neu auswählen!   "),
                               QStringLiteral("Katavo"), Symbol::Warnung});
        s.MapMaßstabKorrektur -= Val(e.MapMaßstabKorr);
        s.ende = Kartenstand::Ende::ZoomFensterZuKlein;
        return s;
    }
    s.EPSG = s.txtEPSG;
    // An empty or non-numeric code adds a message but does not end the computation.
    if (Val(s.EPSG) == 0)
        s.meldungen.push_back({QStringLiteral("EPSG-Code: ") + SatzText(s.EPSG) +
                                   QStringLiteral(" ist falsch! Bitte wiederholen Sie Ihre Aktion!   "),
                               QStringLiteral("Tessaro"), Symbol::Fehler});
    if (e.WMSEbene1 == QLatin1String("BW-TOP")) {
        s.EPSG = QStringLiteral("31467");
        s.txtEPSG = s.EPSG;
    }
    return s;
}

void AusdehnungÜbernehmen(const Kartenstand& s)
{
    // A state that ended before step G has empty bounds and a zero scale; copying it would wipe
    // the extent held so far.
    MapMeterJePunkt = s.MapMeterJePunkt;
    MapBreiteMeter = s.MapBreiteMeter;
    MapHöheMeter = s.MapHöheMeter;
    MapXMin = s.MapXMin;
    MapYMin = s.MapYMin;
    MapXMax = s.MapXMax;
    MapYMax = s.MapYMax;
    MapBBox = s.MapBBox;
}

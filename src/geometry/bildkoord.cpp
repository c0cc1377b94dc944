/*
 * Places ground coordinates in the map picture and brings coordinate texts into a common form. A
 * position is found by dividing the distance from the map centre by the scale, turning these paper
 * metres into points and offsetting them from half the picture size. Map centre, scale, picture
 * size and EPSG code are shared values read at each call, so they must be set beforehand.
 */
#include "geometry/bildkoord.h"

#include <cmath>
#include <stdexcept>

#include "common/global.h"
#include "common/zahl.h"
#include "common/text.h"

// A point is 1/72 inch and an inch 0.0254 m, hence 2.54 / 7200; 72 points give 0.0254 m.
double PunktZuMeter(double punkte) { return punkte * 2.54 / 7200; }

double MeterZuPunkt(double meter) { return RundenGerade(meter / 2.54 * 7200, 0); }

QString ZahlAlsText(double wert) { return TrimZeichen(ZahlText(wert).replace(QLatin1Char(','), QLatin1Char('.'))); }

namespace {

// Number of integer digits: the position of the decimal point minus 1 ("," read as ".",
// blanks trimmed, a point assumed at the end when there is none).
qsizetype Ganzzahlstellen(const QString& s)
{
    QString t = TrimZeichen(QString(s).replace(QLatin1Char(','), QLatin1Char('.')));
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    return p < 0 ? t.size() : p;
}

double Maßstab()
{
    if (MapMeterJePunkt == 0)
        throw std::domain_error("Kartenmaßstab 0");
    return MapMeterJePunkt;
}

double BildX(double e)
{
    // The difference is centre minus point, so a point to the east gives a negative p and
    // subtracting it moves right. With scale 1000 and width 601, a point 25.4 m east gives p = -72
    // and 300.5 + 72 = 372.5, cut to 372.
    const double p = MeterZuPunkt((MapMitteRechtswert - e) / Maßstab());
    return std::trunc(PictureMapBreite / 2 - p);
}

double BildY(double n)
{
    const double p = MeterZuPunkt((MapMitteHochwert - n) / Maßstab());
    // Here p is added: a point north of the centre has a negative p and moves up, towards smaller
    // y.
    return std::trunc(PictureMapHöhe / 2 + p);
}

// An easting whose rounded value has more than six digits loses the digits in front of its
// last six integer digits.
double OhneVorderziffern(double wert, const QString& text)
{
    const qsizetype l = ZahlText(RundenGerade(wert, 0)).size();
    if (l > 6)
        return Val(text.mid(l - 6));
    return wert;
}

}  // namespace

QString KoordinatenpaarNormalisieren(QString& s)
{
    s = TrimZeichen(s);
    // The semicolon is tested before the blank, so "E; N" is not split at its blank.
    if (s.contains(QLatin1Char(';')))
        return RechtswertOhneZone(TextFeld(s, 1, QStringLiteral(";"))) + QLatin1Char(';') +
               TextFeld(s, 2, QStringLiteral(";"));
    if (s.contains(QLatin1Char(' '))) {
        s = MehrfachLeerzeichenEntfernen(s);
        const QStringList teile = s.split(QLatin1Char(' '));
        if (teile.size() < 2)
            return {};
        return RechtswertOhneZone(teile[0]) + QLatin1Char(';') + teile[1];
    }
    return {};
}

QString RechtswertMitStreifen(const QString& rechtswert)
{
    switch (Ganzzahlstellen(rechtswert)) {
    case 6:
        // With the code "25833_33", the easting "500000.12" becomes "3500000.12", because the last
        // character of the code is put in front.
        return EPSG.right(1) + rechtswert;
    case 7:
        return rechtswert;
    default:
        return {};
    }
}

QString RechtswertOhneZone(const QString& rechtswert)
{
    QString t = TrimZeichen(QString(rechtswert).replace(QLatin1Char(','), QLatin1Char('.')));
    if (!t.contains(QLatin1Char('.')))
        t += QLatin1Char('.');
    // The point appended above guarantees a hit, so p is the number of integer digits plus one.
    // For "33500000.5" p is 9, and cutting two characters leaves "500000.5".
    const qsizetype p = t.indexOf(QLatin1Char('.')) + 1;
    QString r;
    if (p == 7)
        r = t;
    else if (p > 7)
        r = t.mid(p - 7);
    else
        return {};
    // Removes the appended point again from whole numbers.
    if (r.endsWith(QLatin1Char('.')))
        r.chop(1);
    return r;
}

double KoordinateZuBildX(double rechtswert) { return BildX(OhneVorderziffern(rechtswert, ZahlText(rechtswert))); }

double KoordinateZuBildX(const QString& rechtswert)
{
    // The zone digits are cut by character position, so a leading blank would shift the cut.
    const QString t = TrimZeichen(rechtswert);
    return BildX(OhneVorderziffern(Val(t), t));
}

double KoordinateZuBildY(double hochwert) { return BildY(hochwert); }

double KoordinateZuBildY(const QString& hochwert) { return BildY(Val(hochwert)); }

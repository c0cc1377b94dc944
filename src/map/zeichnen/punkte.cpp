/*
 * Places survey points on the map picture and draws their numbers and circles. MapDrawLoad splits
 * a point file into fields and hands each usable line to MapDrawPkt, which sets up the pen,
 * computes the position from the shared map state, prints the number, draws the circles given by
 * Symbolcode and Symbolradien, and resets the picture. The map's scale, centre and extent must
 * therefore be set before a point is drawn.
 */
#include "map/zeichnen/punkte.h"

#include <QFile>
#include <cmath>

#include "common/codepage.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"

namespace {

// Colour numbers carry blue in the highest of three bytes: 255 × 65536 = 16711680.
constexpr std::uint32_t Blau = 16711680;
constexpr std::uint32_t Weiß = 16777215;

// Serves both as the set-up for Einrichtung 0 and as the reset after a point; `fett` outlives that
// reset.
void FesteEinrichtung(Zeichenbild& bild, bool fett)
{
    bild.FontName = QStringLiteral("MS Sans Serif");
    bild.DrawStyle = 0;
    bild.FillStyle = Zeichenbild::FüllungVoll;
    bild.FillColor = Weiß;
    bild.ForeColor = Blau;
    bild.FontTransparent = false;
    bild.FontBold = fett;
    bild.FontItalic = bild.FontStrikethru = bild.FontUnderline = false;
    bild.FontSize = 11;
    bild.DrawWidth = 1;
}

void Einrichten(Zeichenbild& bild, const PunktOptionen& o)
{
    const QString name = o.Schriftname.isEmpty() ? QStringLiteral("MS Sans Serif") : o.Schriftname;
    const int größe = o.Schriftgröße == 0 ? 11 : o.Schriftgröße;
    const std::uint32_t füllung = o.Füllfarbe.isEmpty() ? Weiß : std::uint32_t(GanzzahlAbgeschnitten(Val(o.Füllfarbe)));
    const std::uint32_t stift = o.Stiftfarbe.isEmpty() ? Blau : std::uint32_t(GanzzahlAbgeschnitten(Val(o.Stiftfarbe)));
    bild.FontName = name;
    bild.DrawStyle = 0;
    bild.FillStyle = o.Füllstil;
    bild.FillColor = füllung;
    bild.ForeColor = stift;
    // A fill pattern only holds together with transparent text. With opaque text, Füllstil and
    // Füllfarbe both give way to solid white.
    if (bild.FillStyle != Zeichenbild::FüllungVoll && !o.TextTransparent) {
        bild.FillStyle = Zeichenbild::FüllungVoll;
        bild.FillColor = Weiß;
    }
    bild.FontTransparent = o.TextTransparent;
    bild.FontBold = o.Fett;
    bild.FontItalic = bild.FontStrikethru = bild.FontUnderline = false;
    bild.FontSize = größe;
    bild.DrawWidth = 1;
}

// Radii of the symbol by its code; `klein`, `mittel`, `groß` are the three sizes.
std::vector<double> Radien(int c, double r, double klein, double mittel, double groß, bool ohneSymbol99)
{
    if (c == 1 || c == 7 || c == 123)
        return {r + groß, r + klein};
    if (c == 2 || c == 118)
        return {r + groß, r + mittel};
    if (c == 5)
        return {r + groß};
    if (c == 99 && ohneSymbol99)
        return {};
    return {r + klein};
}

}  // namespace

std::vector<double> Symbolradien(int code, double s, int r)
{
    if (s == 0)
        return Radien(code, r, 1, 2, 4, true);
    // Each size is rounded by itself: a factor of 1.3 gives 1, 3 and 5, so code 2 with r = 1 gets
    // the radii 6 and 4.
    return Radien(code, r, double(GanzzahlGerade(s)), double(GanzzahlGerade(2 * s)), double(GanzzahlGerade(4 * s)), false);
}

// "1.123" gives 123, while "1.07" leaves ".07", which is cut to 0 and gets the plain small circle.
int Symbolcode(const QString& code) { return GanzzahlAbgeschnittenInt(Val(TrimZeichen(code).right(3))); }

void MapDrawPkt(Zeichenbild& bild, const QString& nummer, const QString& code, const QString& rechtswert,
                const QString& hochwert, const PunktOptionen& o)
{
    // Leaves before the set-up and the reset, so the picture's state stays as it was.
    if (o.Überspringen)
        return;
    if (o.Einrichtung == -1)
        Einrichten(bild, o);
    else if (o.Einrichtung == 0)
        FesteEinrichtung(bild, o.Fett);

    const double e = Val(rechtswert);
    const double n = Val(hochwert);
    const double M = MapMeterJePunkt;
    const int c = Symbolcode(code);
    // Read after the set-up, because the pen in force decides: black suppresses the number but not
    // the circles.
    const bool mitNummer = !o.OhneBeschriftung && bild.ForeColor != 0;
    // Without a scale (or an oversampling factor) the point has no place on the picture.
    if (M != 0) {
        if (o.Größenfaktor == 0) {
            const double f = Val(MapBitmapFaktor);
            if (f != 0) {
                // Half the picture's size, expressed in ground metres, moves the origin from the
                // map centre to the upper left corner. The northing is subtracted the other way
                // round since y grows downwards.
                const double x = MeterZuPunkt(((e - MapMitteRechtswert) + PunktZuMeter(MapBildBreite / f) * M / 2) / M);
                const double y = MeterZuPunkt(((MapMitteHochwert - n) + PunktZuMeter(MapBildHöhe / f) * M / 2) / M);
                // The number comes before the circles, so they lie on top of an opaque text
                // background.
                bild.CurrentX = x + 5 + o.BeschriftungRechts;
                bild.CurrentY = y - 10 + o.BeschriftungUnten;
                if (mitNummer)
                    bild.Print(nummer);
                for (double radius : Symbolradien(c, 0, o.Symbolradius))
                    bild.Circle(x - 1, y - 1, radius);
            }
        } else {
            const double s = o.Größenfaktor;
            const double rs = double(GanzzahlGerade(s));
            // Replaces the font size of the set-up: a factor of 2 gives 22 − 3 = 19.
            bild.FontSize = double(GanzzahlGerade(11 * s) - 3);
            bild.DrawWidth = int(rs);
            // Scales the position only; label offsets and radii are added unscaled. A point at 100
            // with q = 3 moves to 300, its label to 305.
            const double q = o.Lagemaßstab;
            const double x = MeterZuPunkt((e - Val(MapXMin)) / M) * q;
            const double y = MeterZuPunkt((Val(MapYMax) - n) / M) * q;
            bild.CurrentX = x + 5 + o.BeschriftungRechts;
            bild.CurrentY = y - 10 + o.BeschriftungUnten;
            if (mitNummer)
                bild.Print(nummer);
            for (double radius : Symbolradien(c, s, o.Symbolradius))
                bild.Circle(x - rs, y - rs, radius);
        }
    }
    // Runs for every value of Einrichtung, so a pen or font the caller set beforehand lasts for
    // one point.
    FesteEinrichtung(bild, o.Fett);
}

int MapDrawLoad(const QString& datei, Zeichenbild& bild, const PunktOptionen& o)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int anzahl = 0;
    while (!f.atEnd()) {
        QByteArray roh = f.readLine();
        while (roh.endsWith('\n') || roh.endsWith('\r'))
            roh.chop(1);
        const QString zeile = TrimZeichen(MehrfachLeerzeichenEntfernen(VonAnsi(roh)));
        const QStringList felder = zeile.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (felder.size() < 4)
            continue;
        // MapDrawPkt takes the easting as it is, so the zone digits have to go here to match the
        // map's centre and extent.
        MapDrawPkt(bild, felder[0], felder[1], RechtswertOhneZone(felder[2]), felder[3], o);
        // Counts lines handed on, including those for which Überspringen is set.
        ++anzahl;
    }
    return anzahl;
}

/*
 * Converts between slider steps, scale numbers and the texts shown for them, with 72 points to the
 * inch and the screen resolution as the ratio.
 */
#include "map/karte/regler.h"

#include <QComboBox>

#include "common/text.h"
#include "common/zahl.h"
#include <cmath>

namespace {

Reglerwerte Werte(double v, double faktor, const QString& screenDpi)
{
    const double s = Val(screenDpi);
    Reglerwerte r;
    if (s == 0)
        return r;  // no resolution, no step
    // Slider 2 with factor 50 at 96 dpi gives 75; the display is computed back from that text, 75
    // * 96 / 72 = 100.
    r.wert = ZahlText(v * faktor / s * 72);
    r.anzeige = ZahlText(Val(r.wert) * s / 72);
    return r;
}

}  // namespace

Reglerwerte slidMapMaßstabWerte(int v, const QString& screenDpi) { return Werte(v, MaßstabSchrittFaktor, screenDpi); }

Reglerwerte slidMapVerschiebungWerte(int v, const QString& screenDpi) { return Werte(v, 100, screenDpi); }

int ListenIndexSuchen(const QComboBox& liste, const QString& text)
{
    for (int i = 0; i < liste.count(); ++i)
        if (liste.itemText(i).contains(text, Qt::CaseSensitive))
            return i;
    // A miss looks the same as a hit on the first entry, even for an empty list.
    return 0;
}

QString Timer4Maßstabstext(double meterJePunkt, const QString& screenDpi)
{
    const long long n = GanzzahlKaufmännisch(meterJePunkt * Val(screenDpi) / 72);
    return n == 0 ? QString() : QString::number(n);
}

QString DemoSchritt(const QString& anzeigeMaßstab, bool& kleiner)
{
    const double n = Val(TextFeld(anzeigeMaßstab, 2, QStringLiteral(":")));
    if (n > 100000)
        kleiner = false;
    if (n < 1000)
        kleiner = true;
    // Between the two limits the direction is kept, so 150000 becomes 75000 and 800 becomes 1600.
    return kleiner ? ZahlText(2 * n) : ZahlText(GanzzahlGerade(n / 2));
}

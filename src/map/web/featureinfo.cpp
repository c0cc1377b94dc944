#include "map/web/featureinfo.h"

#include <QRegularExpression>

#include "common/dienste/adresse.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"

bool AchsenNordZuerst(const QString& epsg)
{
    const int c = GanzzahlAbgeschnittenInt(Val(epsg));
    return (c >= 31466 && c <= 31469) || (c >= 4000 && c < 5000);
}

namespace {

QString Zahl5(double w) { return ZahlText(RundenGerade(w, 5)); }

}  // namespace

FeatureInfoAnfrage FeatureInfoAnfrageBilden(const FeatureInfoEingabe& e)
{
    FeatureInfoAnfrage a;
    const double faktor = Val(e.bitmapFaktor) > 0 ? Val(e.bitmapFaktor) : 1;
    auto kasten = [&](double s, double* x0, double* y0, double* x1, double* y1) {
        const double hb = (e.bildBreite / faktor) * 2.54 / 7200 / 2 * s;
        const double hh = (e.bildHöhe / faktor) * 2.54 / 7200 / 2 * s;
        *x0 = e.mitteRechts - hb;
        *y0 = e.mitteHoch - hh;
        *x1 = e.mitteRechts + hb;
        *y1 = e.mitteHoch + hh;
    };
    double x0, y0, x1, y1;
    kasten(e.meterJePunkt, &x0, &y0, &x1, &y1);
    const QString m = e.dienst.maßstab;
    if (m.contains(QStringLiteral("bis"))) {
        const double von = Val(TextFeld(TextFeld(m, 1, QStringLiteral("bis")), 2, QStringLiteral(":")));
        const double bis = Val(TextFeld(TextFeld(m, 2, QStringLiteral("bis")), 2, QStringLiteral(":")));
        const double q = e.meterJePunkt / 0.75;
        if (!(von <= q && q <= bis)) {
            double s = e.meterJePunkt;
            if (q <= von)
                s = (von + 1000) * 0.75;
            if (q >= bis)
                s = (bis - 1000) * 0.75;
            kasten(s, &x0, &y0, &x1, &y1);
        }
    } else if (m.contains(QStringLiteral("min"))) {
        a.maßstabHinweis = true;
    }
    const QString bbox = AchsenNordZuerst(e.epsg)
                             ? Zahl5(y0) + QLatin1Char(',') + Zahl5(x0) + QLatin1Char(',') + Zahl5(y1) + QLatin1Char(',') + Zahl5(x1)
                             : Zahl5(x0) + QLatin1Char(',') + Zahl5(y0) + QLatin1Char(',') + Zahl5(x1) + QLatin1Char(',') + Zahl5(y1);
    // The picture point in the pixels of the requested bitmap.
    const QString i = ZahlText(GanzzahlGerade(e.x * faktor));
    const QString j = ZahlText(GanzzahlGerade(e.y * faktor));
    const QString layer = ListeKodieren(DienstLayer(e.dienst));
    auto mit = [&](const QString& basis, const QString& pw) {
        return basis + AnfrageTrenner(e.dienst.url) +
               QStringLiteral("language=ger&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetFeatureInfo&BBOX=") + bbox +
               QStringLiteral("&CRS=EPSG:") + UrlWertKodieren(e.epsg) + QStringLiteral("&WIDTH=") +
               ZahlText(GanzzahlGerade(e.bildBreite)) + QStringLiteral("&HEIGHT=") + ZahlText(GanzzahlGerade(e.bildHöhe)) +
               QStringLiteral("&LAYERS=") + layer + QStringLiteral("&STYLES=&FORMAT=image/png&QUERY_LAYERS=") + layer +
               QStringLiteral("&INFO_FORMAT=text/html&I=") + i + QStringLiteral("&J=") + j +
               QStringLiteral("&FEATURE_COUNT=10&USERNAME=") + UrlWertKodieren(e.benutzer) + QStringLiteral("&PASSWORD=") + pw;
    };
    a.anfrage = mit(e.dienst.url, UrlWertKodieren(e.passwort));
    // Shown and logged: neither the password nor a login written into the address.
    const QString basis = AdresseMaskieren(e.dienst.url);
    a.anzeige = e.passwort.isEmpty() && basis == e.dienst.url
                    ? a.anfrage
                    : mit(basis, e.passwort.isEmpty() ? QString() : QStringLiteral("*****"));
    return a;
}

QString FeatureInfoFragment(const QString& name, bool erfolg, const QString& antwort)
{
    const QString trenner = QStringLiteral("<table > <td>") + QString(81, QLatin1Char('-')) + QStringLiteral("</td> </table>");
    // The name comes from the service list: it shows as written, never as markup.
    return trenner + QStringLiteral("<table > <td># Anfrage [ ") + name.toHtmlEscaped() + QStringLiteral(" ]</td> </table>") + trenner +
           (erfolg ? antwort : QStringLiteral("<table > <td>Anfrage ohne Antwort...</td> </table>"));
}

QString PasswortMaskieren(const QString& anfrage)
{
    static const QRegularExpression pw(QStringLiteral("([?&]PASSWORD=)[^&]+"), QRegularExpression::CaseInsensitiveOption);
    QString t = anfrage;
    t.replace(pw, QStringLiteral("\\1*****"));
    return t;
}

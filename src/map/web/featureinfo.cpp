/*
 * Builds the GetFeatureInfo address for a clicked point on the map picture, and writes and reads
 * back the piece of page that carries a service's answer. The address starts from a ground box
 * around the map centre, resized to a substitute scale when the map's own lies outside a usable
 * range, and is put together for sending and for showing. On the page side, writer and reader
 * share the same row texts, so a fragment is recognised by comparing characters, not by parsing
 * HTML. A text whose heading does not match exactly counts as answer from its first character.
 */
#include "map/web/featureinfo.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "common/datei.h"
#include "common/dienste/adresse.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"
#include "map/info/infodokument.h"

bool AchsenNordZuerst(const QString& epsg)
{
    const int c = GanzzahlAbgeschnittenInt(Val(epsg));
    // The number alone decides: 4326 and 31467 give true, while 25832 gives false and keeps the
    // east value first.
    return (c >= 31466 && c <= 31469) || (c >= 4000 && c < 5000);
}

namespace {

QString Zahl5(double w) { return ZahlText(RundenGerade(w, 5)); }

// The range "von 1:X bis 1:Y": two numbers, X not above Y, each held between 1 and
// MaßstabHöchstzahl. A range turned round ("von 1:100 bis 1:1") is none.
bool Bereich(const QString& m, double* von, double* bis)
{
    double x = 0, y = 0;
    // "von 1:500 bis 1:5000" is cut at "bis", then each half at its colon, which leaves 500 and
    // 5000. Order and finiteness are tested on the raw numbers, before the clamp could make a
    // reversed or infinite range look usable.
    if (!ZahlLesen(TextFeld(TextFeld(m, 1, QStringLiteral("bis")), 2, QStringLiteral(":")), &x) ||
        !ZahlLesen(TextFeld(TextFeld(m, 2, QStringLiteral("bis")), 2, QStringLiteral(":")), &y) ||
        !std::isfinite(x) || !std::isfinite(y) || x > y)
        return false;
    *von = std::clamp(x, 1.0, double(MaßstabHöchstzahl));
    *bis = std::clamp(y, 1.0, double(MaßstabHöchstzahl));
    return true;
}

}  // namespace

FeatureInfoAnfrage FeatureInfoAnfrageBilden(const FeatureInfoEingabe& e)
{
    FeatureInfoAnfrage a;
    const double faktor = Val(e.bitmapFaktor) > 0 ? Val(e.bitmapFaktor) : 1;
    // Dividing by the factor shrinks the ground covered while WIDTH and HEIGHT stay: with factor
    // 2, a picture 1000 wide asks for the ground of 500 points, and a click at x 100 becomes I
    // 200. A factor of zero or less was replaced by 1 above, so the division holds.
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
        double von = 0, bis = 0;
        const double q = e.meterJePunkt / 0.75;
        // With a range of 500 to 5000, a q of 10000 becomes 4000 and a q of 100 becomes 1500. The
        // factor 0.75 turns the substitute back into the unit of meterJePunkt before the box is
        // computed again.
        if (Bereich(m, &von, &bis) && !(von <= q && q <= bis)) {
            double ersatz = q;
            if (q <= von)
                ersatz = von + 1000;
            if (q >= bis)
                ersatz = bis - 1000;
            // A range that ends below 1:1001 would give a scale below zero, a box turned inside out.
            ersatz = std::clamp(ersatz, 1.0, double(MaßstabHöchstzahl));
            kasten(ersatz * 0.75, &x0, &y0, &x1, &y1);
        }
    } else if (m.contains(QStringLiteral("min"))) {
        // No limit is read from such a text: the box keeps the map's scale and only the hint is
        // set.
        a.maßstabHinweis = true;
    }
    const QString bbox = AchsenNordZuerst(e.epsg)
                             ? Zahl5(y0) + QLatin1Char(',') + Zahl5(x0) + QLatin1Char(',') + Zahl5(y1) + QLatin1Char(',') + Zahl5(x1)
                             : Zahl5(x0) + QLatin1Char(',') + Zahl5(y0) + QLatin1Char(',') + Zahl5(x1) + QLatin1Char(',') + Zahl5(y1);
    // The picture point in the pixels of the requested bitmap.
    const QString i = ZahlText(GanzzahlGerade(e.x * faktor));
    const QString j = ZahlText(GanzzahlGerade(e.y * faktor));
    const QString layer = ListeKodieren(DienstLayer(e.dienst));
    // One template serves both addresses, so they differ only in base and password. The password
    // must arrive already encoded, since it is appended as it is.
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

namespace {

// The fragment's pieces: FeatureInfoFragment writes them, FeatureInfoZerlegen finds them.
const QString& Trennzeile()
{
    static const QString t = QString(81, QLatin1Char('-'));
    return t;
}
// The odd spacing matters: FeatureInfoZerlegen repeats these tags in its own literals, so a change
// here must be made there too.
QString Zeilentabelle(const QString& text) { return QStringLiteral("<table > <td>") + text + QStringLiteral("</td> </table>"); }
const QString namensAnfang = QStringLiteral("# Anfrage [ ");
const QString namensEnde = QStringLiteral(" ]");
const QString ohneAntwort = QStringLiteral("Anfrage ohne Antwort...");

// The text toHtmlEscaped wrote back as it was.
QString Unescaped(QString t)
{
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand comes last: "&amp;lt;" must become "&lt;", and replacing it first would turn
    // it into "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

}  // namespace

QString FeatureInfoFragment(const QString& name, bool erfolg, const QString& antwort)
{
    const QString trenner = Zeilentabelle(Trennzeile());
    // The name comes from the service list: it shows as written, never as markup.
    return trenner + Zeilentabelle(namensAnfang + name.toHtmlEscaped() + namensEnde) + trenner +
           (erfolg ? antwort : Zeilentabelle(ohneAntwort));
}

FeatureInfoTeil FeatureInfoZerlegen(QStringView text, bool beantwortet)
{
    FeatureInfoTeil teil;
    const QString trenner = Zeilentabelle(Trennzeile());
    const QString anfang = trenner + QStringLiteral("<table > <td>") + namensAnfang;
    InfoSeitenArbeit& arbeit = InfoSeitenZähler();
    arbeit.zerlegt += std::min(text.size(), anfang.size());
    if (!text.startsWith(anfang))
        return teil;
    // The escaped name holds no markup: the heading's own end tag is the first after it. It
    // is looked for no further than a service list's name reaches.
    const qsizetype von = anfang.size();
    const QStringView bereich = text.left(von + FeatureInfoNameHöchstZeichen);
    const qsizetype tag = bereich.indexOf(QLatin1Char('<'), von);
    arbeit.zerlegt += (tag < 0 ? bereich.size() : tag) - von;
    const QString schluss = namensEnde + QStringLiteral("</td> </table>") + trenner;
    // Without a tag in reach, tag is -1 and fails the first test, which also keeps the closing
    // bracket from overlapping the heading's start.
    if (tag < von + namensEnde.size() || text.mid(tag - namensEnde.size(), schluss.size()) != schluss)
        return teil;
    arbeit.zerlegt += schluss.size();
    const QStringView name = text.mid(von, tag - namensEnde.size() - von);
    // Escaping replaces both characters, so a raw one means FeatureInfoFragment did not write this
    // heading.
    if (name.contains(QLatin1Char('>')) || name.contains(QLatin1Char('"')))
        return teil;
    teil.dienst = Unescaped(name.toString());
    teil.köpfe = {Trennzeile(), namensAnfang + teil.dienst + namensEnde, Trennzeile()};
    teil.antwortAb = tag - namensEnde.size() + schluss.size();
    const QString zeile = Zeilentabelle(ohneAntwort);
    // Lengths are compared first, so a long answer is never read just to rule out the no-answer
    // row.
    if (!beantwortet && text.size() - teil.antwortAb == zeile.size()) {
        arbeit.zerlegt += zeile.size();
        if (text.mid(teil.antwortAb) == zeile) {
            teil.köpfe << ohneAntwort;
            teil.ohneAntwort = true;
        }
    }
    return teil;
}

QString PasswortMaskieren(const QString& anfrage)
{
    // An empty value does not match and stays empty; "&password=abc&b=2" becomes
    // "&password=*****&b=2", with the parameter's spelling kept.
    static const QRegularExpression pw(QStringLiteral("([?&]PASSWORD=)[^&]+"), QRegularExpression::CaseInsensitiveOption);
    QString t = anfrage;
    t.replace(pw, QStringLiteral("\\1*****"));
    return t;
}


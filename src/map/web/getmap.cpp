/*
 * Turns one service row into request addresses and into the name of the disk file that caches an
 * answer. The request builders share the same pieces: the separator after the base address, the
 * ticked layers, the format word and the transparency word, with values encoded at the point where
 * they are put in. CacheDatei takes the finished request text as input, so the address has to be
 * built before its file name. The source notice functions at the end do not depend on the requests
 * and join licence texts with a year.
 */
#include "map/web/getmap.h"

#include <QCryptographicHash>
#include <QStringList>

#include "common/dienste/adresse.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"

QString ListeKodieren(const QString& liste)
{
    if (liste.isEmpty())
        return liste;
    // Empty items survive the split: "a,,b" comes back with both commas, so the items keep their
    // positions.
    QStringList teile = liste.split(QLatin1Char(','));
    for (QString& t : teile)
        t = UrlWertKodieren(t);
    return teile.join(QLatin1Char(','));
}

QString AnfrageTrenner(const QString& basis)
{
    // What counts is whether a "?" occurs, not where: a base that ends in "?" gets "&" behind it.
    return basis.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
}

QString DienstLayer(const WebDienst& d) { return WMSLayerAuswahl(d.layer, d.layerAuswahl); }

QString DienstFormat(const WebDienst& d) { return d.format.isEmpty() ? QStringLiteral("png") : d.format; }

namespace {

QString Knotenteil(const WebDienst& d)
{
    // The result is expected with its key and closing "&": for "nodeid=12&" (10 characters) mid(7,
    // 2) leaves "12", which is encoded and framed again. An empty result adds nothing to the
    // request.
    const QString n = NodeIdAusURL(d.getCapabilities);
    if (n.isEmpty())
        return n;
    // "nodeid=" value "&": only the value is encoded.
    return QStringLiteral("nodeid=") + UrlWertKodieren(n.mid(7, n.size() - 8)) + QLatin1Char('&');
}

QString Transparenz(const WebDienst& d) { return d.transparenz ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

}  // namespace

QString GetMapAnfrage(const WebDienst& d, const QString& epsg, const QString& bbox, const QString& breite,
                      const QString& höhe)
{
    // BBOX, LAYERS and STYLES are lists whose commas separate the items for the service, so they
    // go through ListeKodieren; the single values are encoded whole.
    return d.url + AnfrageTrenner(d.url) + Knotenteil(d) + QStringLiteral("VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:") +
           UrlWertKodieren(epsg) + QStringLiteral("&BBOX=") + ListeKodieren(bbox) + QStringLiteral("&WIDTH=") +
           UrlWertKodieren(breite) + QStringLiteral("&HEIGHT=") + UrlWertKodieren(höhe) + QStringLiteral("&LAYERS=") +
           ListeKodieren(DienstLayer(d)) + QStringLiteral("&STYLES=") + ListeKodieren(d.style) +
           QStringLiteral("&FORMAT=image/") + UrlWertKodieren(DienstFormat(d)) +
           QStringLiteral("&BGCOLOR=0xFFFFFF&TRANSPARENT=") + Transparenz(d);
}

QString DruckAnfrage(const WebDienst& d, const QString& epsg, const QString& bbox, double breite, double höhe,
                     double druckFaktor, const QString& style)
{
    // A width of 101 with a factor of 0.5 gives 50.5 and is asked for as 50. The view in BBOX is
    // not scaled, so the factor changes the resolution and not the area.
    const QString b = ZahlText(RundenGerade(breite * druckFaktor, 0));
    const QString h = ZahlText(RundenGerade(höhe * druckFaktor, 0));
    return d.url + AnfrageTrenner(d.url) + QStringLiteral("SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:") +
           UrlWertKodieren(epsg) + QStringLiteral("&BBOX=") + ListeKodieren(bbox) + QStringLiteral("&WIDTH=") + b +
           QStringLiteral("&HEIGHT=") + h + QStringLiteral("&LAYERS=") + ListeKodieren(DienstLayer(d)) +
           QStringLiteral("&STYLES=") + ListeKodieren(style) + QStringLiteral("&FORMAT=image/") +
           UrlWertKodieren(DienstFormat(d)) + QStringLiteral("&BGCOLOR=0xFFFFFF&TRANSPARENT=") + Transparenz(d);
}

QString CapabilitiesAnfrage(const WebDienst& d)
{
    return d.url + AnfrageTrenner(d.url) + Knotenteil(d) + QStringLiteral("REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS");
}

QString CacheDatei(int ebene, const WebDienst& d, const QString& arbeitsordner, const QString& txtEPSG,
                   const QString& bbox, const QString& breite, const QString& höhe,
                   const QString& bitmapFaktor, const QString& anfrage)
{
    const QString layer = DienstLayer(d);
    // The readable part never holds a login or key of the address (the name is logged).
    QString name = QStringLiteral("#tmp_wms") + QString::number(ebene) + QLatin1Char('_') + AdresseMaskieren(d.url) +
                   QLatin1Char('_') +
                   txtEPSG + QLatin1Char('_') + bbox + QLatin1Char('_') + breite + QLatin1Char('_') + höhe +
                   QLatin1Char('_') + layer + QLatin1Char('_') + d.style + QLatin1Char('_') + bitmapFaktor;
    name = ErsetzeListe(name, {QStringLiteral("?"), QStringLiteral("/"), QStringLiteral(":"), QStringLiteral("."),
                               QStringLiteral(","), QString()});
    name.remove(QStringLiteral("adv_alkis"));
    // Only plain characters in the readable part: no path separators, no control bytes.
    for (QChar& c : name)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    // The hash covers everything the file depends on, the parts of the name included.
    const QByteArray schlüssel = (anfrage + QChar(0) + txtEPSG + QChar(0) + bitmapFaktor + QChar(0) + d.style +
                                  QChar(0) + QString::number(ebene))
                                     .toUtf8();
    // The zero characters between the parts of the key keep "1" + "23" apart from "12" + "3". 32
    // hex digits are the first 128 bits of the SHA-256 value.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(schlüssel, QCryptographicHash::Sha256).toHex().left(32));
    const QString endung = QLatin1Char('.') + DienstFormat(d);
    // name + "_" + hash + extension within 255 bytes (the readable part is ASCII now).
    const qsizetype frei = 255 - 1 - hash.size() - endung.toUtf8().size();
    // For "png" 255 - 1 - 32 - 4 = 218 characters remain for the readable part. A very long format
    // word would make the room negative, hence the lower bound of 0.
    if (name.size() > frei)
        name.truncate(qMax<qsizetype>(0, frei));
    // A format such as "svg/xml" would otherwise open a subfolder that does not exist. Each
    // replacement is one byte for one byte, so the length worked out above still holds.
    QString endungSicher = endung;
    for (QChar& c : endungSicher)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return arbeitsordner + name.trimmed() + QLatin1Char('_') + hash + endungSicher;
}

QString QuellenangabeForm(const QString& lizenz, const QString& jahr)
{
    if (!lizenz.contains(QLatin1Char(';')))
        return TextFeld(lizenz, 1, QStringLiteral(";")) + QStringLiteral(" (") + jahr + QLatin1Char(')');
    return TextFeld(lizenz, 1, QStringLiteral(";")) + QStringLiteral(" (") + jahr + QStringLiteral("), ") +
           TextFeld(lizenz, 2, QStringLiteral(";"));
}

QString Quellenangabe(const QString& liz1, const QString& liz2, const QString& liz3, const QString& jahr)
{
    const QString n1 = TrimZeichen(liz1), n2 = TrimZeichen(liz2), n3 = TrimZeichen(liz3);
    // For "A;B", an empty second text and "C" the notice becomes "A (year), B | C (year)".
    QString q = QuellenangabeForm(n1, jahr);
    if (!n2.isEmpty() && n2 != n1)
        q += QStringLiteral(" | ") + QuellenangabeForm(n2, jahr);
    if (!n3.isEmpty() && n3 != n1)
        q += QStringLiteral(" | ") + QuellenangabeForm(n3, jahr);
    return q;
}

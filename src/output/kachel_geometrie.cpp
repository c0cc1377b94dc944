/*
 * Holds the arithmetic and the texts of a tile job, without windows, file access or network. A
 * scale and a pixel size become a tile edge, the edge and the extent become a grid, and each grid
 * cell becomes a record of corner texts and a name. From these records the other functions build
 * the request address, the image and world file paths, the world file lines and the GEOgraf raster
 * list. The job's backup is written and read here as lines of text, and both directions must keep
 * the same line order.
 */
#include "output/kachel_geometrie.h"

#include <cmath>

#include "common/dienste/adresse.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"

namespace {

// A name from the service list as part of a file name: a separator of folders would lead
// the file out of the target folder.
QString OhneOrdnerTrenner(QString s)
{
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

qsizetype Ganzzahlstellen(const QString& s)
{
    // Counts the characters before the decimal mark, whether comma or point: "400000,25" gives 6.
    // A minus sign would count as well.
    const QString t = TrimZeichen(KommaZuPunkt(s));
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    return p < 0 ? t.size() : p;
}

// The number with a leading blank when it is not negative.
QString MitVorzeichenstelle(double w)
{
    // Zero counts as not negative: 5 becomes " 5", 0 becomes " 0" and -5 stays "-5".
    return (w >= 0 ? QStringLiteral(" ") : QString()) + ZahlText(w);
}

}  // namespace

// An inch is 0.0254 m and holds 96 pixels here: 500 pixels at 1:1000 cover about 132.29 m.
double KachelKanteMeter(double pixel, double maßstab) { return pixel * 0.0254 / 96 * maßstab; }

KachelRaster KachelRasterBerechnen(double x1, double y1, double x2, double y2, double kante)
{
    KachelRaster r;
    // Written as a negated comparison so that NaN is caught too. The result is then the untouched
    // raster, which the caller recognises by nx == 0.
    if (!(kante > 0) || !std::isfinite(kante))
        return r;
    // The count is cut to a whole number and one is added below: a width of 1000 with an edge of
    // 300 gives 3, so 4 columns. A width below one edge gives 0 and no grid at all. The absolute
    // value makes the order of the corners irrelevant.
    const double spalten = std::fabs(std::trunc((x1 - x2) / kante));
    if (!std::isfinite(spalten) || spalten == 0)
        return r;
    // Unlike the columns, a 0 is accepted here: an extent lower than one tile still gets one row.
    const double zeilen = std::fabs(std::trunc((y1 - y2) / kante));
    if (!std::isfinite(zeilen))
        return r;
    r.nx = static_cast<long long>(spalten) + 1;
    r.ny = static_cast<long long>(zeilen) + 1;
    return r;
}

// Eight decimals and a point as decimal mark, whatever mark ZahlFormat writes.
QString KachelKoordText(double wert) { return KommaZuPunkt(ZahlFormat(wert, QStringLiteral("0.00000000"))); }

KachelZeile KachelZeileBerechnen(double x1, double y1, double kante, long long i, long long j, const QString& dienst,
                                 double maßstab)
{
    // Each edge is computed from the origin and not from the neighbouring tile, so rounding does
    // not add up and the right edge of tile i equals the left edge of tile i + 1. With x1 =
    // 400000, an edge of 250 and i = 2 the tile runs from 400500 to 400750.
    const double links = x1 + double(i) * kante, rechts = x1 + double(i + 1) * kante;
    const double unten = y1 + double(j) * kante, oben = y1 + double(j + 1) * kante;
    KachelZeile z;
    z.Ylu = KachelKoordText(links);
    z.Xlu = KachelKoordText(unten);
    z.Yro = KachelKoordText(rechts);
    z.Xro = KachelKoordText(oben);
    // The name ends in a placeholder instead of an extension, because the image format is settled
    // later; KachelBildPfad replaces it.
    z.Name = OhneOrdnerTrenner(QString(dienst).replace(QLatin1Char(' '), QLatin1Char('_'))) + QLatin1Char('_') +
             ZahlText(maßstab) + QLatin1Char('_') + KommaZuPunkt(ZahlFormat(links, QStringLiteral("0.000"))) +
             QLatin1Char('_') + KommaZuPunkt(ZahlFormat(unten, QStringLiteral("0.000"))) +
             QStringLiteral("#MapFormat#");
    return z;
}

QString KachelAnfrageStart(const QString& dienstURL, const QString& epsg)
{
    const QString basis = TrimZeichen(dienstURL);
    // An address that already has a "?" is continued with "&". The closing "&" is needed because
    // KachelAnfrage appends "BBOX=" directly. WMS 1.1.1 calls the coordinate system SRS; version
    // 1.3.0 would need CRS instead.
    return basis + (basis.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:") + epsg + QLatin1Char('&');
}

QString KachelBitmapFaktorText(const QString& box)
{
    // A factor of 0 or below becomes "1", which keeps a zero out of the division in
    // KachelWeltdateiZeilen.
    const double f = Val(box);
    return f > 0 ? ZahlText(f) : QStringLiteral("1");
}

QString KachelBBox(const KachelAnfrageTeile& t)
{
    // Ylu and Yro are the eastings here, so the order is west, south, east, north, as WMS 1.1.1
    // expects.
    return KommaZuPunkt(t.Ylu) + QLatin1Char(',') + KommaZuPunkt(t.Xlu) + QLatin1Char(',') + KommaZuPunkt(t.Yro) +
           QLatin1Char(',') + KommaZuPunkt(t.Xro);
}

QString KachelPixelText(double pixel, const QString& bitmapFaktor)
{
    // The request carries the enlarged size: 500 pixels at factor 2 ask for 1000. Comma and blanks
    // would spoil the parameter and are taken out.
    return LeerzeichenEntfernen(KommaZuPunkt(ZahlText(pixel * Val(bitmapFaktor))));
}

QString KachelAnfrage(const KachelAnfrageTeile& t)
{
    // Layer names come from a service's capabilities: each is encoded, so that a name cannot
    // add parameters of its own to the request.
    QString layer = t.layer;
    const QString präfix = QStringLiteral("&LAYERS=");
    if (layer.startsWith(präfix)) {
        // The list is split before encoding, so the commas between the names stay separators while
        // a special character inside a name is encoded. A text without the prefix is passed on
        // unchanged.
        QStringList namen = layer.mid(präfix.size()).split(QLatin1Char(','));
        for (QString& n : namen)
            n = UrlWertKodieren(n);
        layer = präfix + namen.join(QLatin1Char(','));
    }
    // One value serves as width and height, since the tiles are square.
    const QString px = KachelPixelText(t.pixel, t.bitmapFaktor);
    return t.url + QStringLiteral("BBOX=") + KachelBBox(t) + QStringLiteral("&WIDTH=") + px +
           QStringLiteral("&HEIGHT=") + px + layer + QStringLiteral("&STYLES=&FORMAT=image/") + t.format +
           QStringLiteral("&BGCOLOR=0xFFFFFF&TRANSPARENT=FALSE");
}

QString KachelBildPfad(const QString& ordner, const QString& name, const QString& endung)
{
    // Folder and name are joined without a separator, so `ordner` has to end in one.
    return ordner + QString(name).replace(QStringLiteral("#MapFormat#"), endung);
}

QString KachelWeltPfad(const QString& bildPfad, const QString& bildEndung, const QString& weltEndung)
{
    // Only the extension changes; a folder whose name holds the extension stays as it is.
    if (!bildEndung.isEmpty() && bildPfad.endsWith(bildEndung))
        return bildPfad.left(bildPfad.size() - bildEndung.size()) + weltEndung;
    // A path that does not end in the image extension keeps its full name and gets the world
    // file's extension appended.
    return bildPfad + weltEndung;
}

QString KachelRechtswertMitZone(const QString& rechtswert, bool meridianKZ, const QString& epsg)
{
    // With EPSG code 25832, "400000" becomes "32400000" when meridianKZ is set and "2400000" when
    // it is not. Seven digits count as already complete; another length gives an empty text, and
    // the field in the output stays empty.
    switch (Ganzzahlstellen(rechtswert)) {
    case 6:
        return (meridianKZ ? epsg.right(2) : epsg.right(1)) + rechtswert;
    case 7:
        return rechtswert;
    default:
        return {};
    }
}

QStringList KachelWeltdateiZeilen(double meterJePixel, const QString& bitmapFaktor, const QString& Ylu,
                                  const QString& Xro, bool meridianKZ, const QString& epsg)
{
    const QString zwanzig = QStringLiteral("0.00000000000000000000");
    const QString zehn = QStringLiteral("0.0000000000");
    // A larger bitmap factor puts more pixels on the same ground: 0.25 m per pixel at factor 2
    // gives 0.125.
    const double a = meterJePixel / Val(bitmapFaktor);
    // Adding half a pixel can carry over into a seventh digit: 999999.99 with a = 0.25 gives
    // 1000000.115. Such a value would pass for an easting that has its zone already, so the
    // unshifted edge is used then.
    const QString links = KommaZuPunkt(ZahlFormat(Val(KommaZuPunkt(Ylu)) + a / 2, zehn));
    // The pixel centre keeps the edge's count of integer digits, so the zone rule sees the
    // same easting.
    return {KommaZuPunkt(ZahlFormat(a, zwanzig)),
            QStringLiteral("0"),
            QStringLiteral("0"),
            KommaZuPunkt(ZahlFormat(-a, zwanzig)),
            KachelRechtswertMitZone(Ganzzahlstellen(Ylu) == Ganzzahlstellen(links) ? links : Ylu, meridianKZ, epsg),
            KommaZuPunkt(ZahlFormat(Val(KommaZuPunkt(Xro)) - a / 2, zehn))};
}

QStringList KachelRasterlisteKopf(const QString& ebene)
{
    return {QStringLiteral("*"),
            QStringLiteral("* GRAFBAT - D A T E n  GEOgraf"),
            QStringLiteral("*"),
            QStringLiteral("* erstellt mit Katavo"),
            QStringLiteral("Typ: GRAFBAT V2"),
            QStringLiteral("EB:") + MitVorzeichenstelle(Val(ebene)),
            QStringLiteral("BLATT: \"GEOGRAF\",\"zvautneu.art\",\"zvautal.sym\",\"plotter.ins\",\"ZVAUTneu.mde\",1000,4,"
                           "\"\",\"\",0,\"g_color.ins\"")};
}

QString KachelRasterSatzText(const KachelRasterSatz& s, bool meridianKZ, const QString& epsg)
{
    const QString f3 = s.ersterDienst ? QStringLiteral("1") : QStringLiteral("0");
    const QString f12 = s.ersterDienst ? QStringLiteral("10") : QStringLiteral("0");
    const QString k = QStringLiteral(", ");
    // The pixel text appears twice because height and width are equal. The record number comes
    // from the caller, and this function does not check that it is unique.
    return QStringLiteral("RA") + QString::number(s.zeile) + QStringLiteral(": \"") + s.dateiname +
           QStringLiteral("\", 0, ") + f3 + k + KachelRechtswertMitZone(s.Ylu, meridianKZ, epsg) + k + s.Xlu + k +
           KachelRechtswertMitZone(s.Yro, meridianKZ, epsg) + k + s.Xro + QStringLiteral(", 0.0,") + s.pixelText +
           QLatin1Char(',') + s.pixelText + QStringLiteral(",0.0,") + f12 + QStringLiteral(",0,0,0");
}

QString KachelRasterlistePfad(const QString& ordner, const QString& dienst, const QString& maßstab)
{
    // The scale is a free text as well, so its slashes are replaced like those of the service;
    // "1/500" becomes "1_500".
    return ordner + OhneOrdnerTrenner(dienst) + QLatin1Char('_') + OhneOrdnerTrenner(maßstab) +
           QStringLiteral("_Map-Anfrage.out");
}

QStringList KachelSicherungZeilen(const KachelSicherungDaten& d)
{
    QStringList z{KachelSicherungKopf};
    // These eleven numbers follow the heading and stand before the reference text, 13 lines in
    // all. KachelSicherungLesen assigns them by position, so a change of order has to be made in
    // both lists.
    for (double w : {d.AnfrageBreite, d.AnfrageHöhe, d.BildBreiteMeter, d.BildHöheMeter, d.XMin, d.YMin, d.XMax,
                     d.YMax, d.KachelGröße, d.Maßstabszahl, d.MapMaßstab})
        z << MitVorzeichenstelle(w);
    z << d.Referenzkoordinaten;
    return z;
}

QString KachelSicherungPfad(const QString& bildPfad)
{
    // Without a slash the position is -1: the folder is empty and the whole text counts as the
    // name. A name starting "Dienst_1000_" leads to "Dienst_1000_Sicherung.sic".
    const qsizetype schnitt = bildPfad.lastIndexOf(QLatin1Char('/'));
    const QString ordner = bildPfad.left(schnitt + 1);
    const QString name = bildPfad.mid(schnitt + 1);
    return ordner + TextFeld(name, 1, QStringLiteral("_")) + QLatin1Char('_') + TextFeld(name, 2, QStringLiteral("_")) +
           QStringLiteral("_Sicherung.sic");
}

bool KachelSicherungLesen(const QStringList& eingelesen, KachelSicherungDaten* d, QString* fehler)
{
    QStringList zeilen = eingelesen;
    // Files with Windows line ends leave a carriage return on each line; it would otherwise end up
    // in the reference text.
    for (QString& z : zeilen)
        if (z.endsWith(QLatin1Char('\r')))
            z.chop(1);
    // Empty lines at the end are dropped only down to 13, because the thirteenth is the reference
    // text and may itself be empty.
    while (!zeilen.isEmpty() && zeilen.back().isEmpty() && zeilen.size() > 13)
        zeilen.removeLast();
    if (zeilen.isEmpty() || TrimZeichen(zeilen[0]) != KachelSicherungKopf) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ist keine Wiederherstellungsdatei (Zeile 1 muss \"") +
                      KachelSicherungKopf + QStringLiteral("\" lauten).");
        return false;
    }
    if (zeilen.size() < 13) {
        if (fehler)
            *fehler = QStringLiteral("Die Wiederherstellungsdatei ist unvollständig (") +
                      QString::number(zeilen.size()) + QStringLiteral(" von 13 Zeilen).");
        return false;
    }
    // The values are gathered in a local copy, and *d is assigned only after all tests, so a
    // rejected file leaves the caller's data as it was. `fehler` may be null, but `d` may not.
    KachelSicherungDaten n;
    double* felder[] = {&n.AnfrageBreite, &n.AnfrageHöhe, &n.BildBreiteMeter, &n.BildHöheMeter, &n.XMin, &n.YMin,
                        &n.XMax, &n.YMax, &n.KachelGröße, &n.Maßstabszahl, &n.MapMaßstab};
    for (int i = 0; i < 11; ++i)
        *felder[i] = Val(zeilen[i + 1]);
    n.Referenzkoordinaten = zeilen[12];
    *d = n;
    return true;
}

QString KachelURLMaskieren(const QString& url) { return AdresseMaskieren(url); }

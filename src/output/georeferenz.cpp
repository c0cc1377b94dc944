// World file, GRAFBAT V2 raster reference and the JPEG georeference comment.
#include "output/georeferenz.h"

#include <QFile>
#include <cmath>

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "geometry/transformation.h"
#include "imaging/jpeg/clsjpegasm.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The easting with the zone digit of `epsg` in front when it has six integer digits, as it
// stands with seven, empty for any other length.
QString MitZone(const QString& x, const QString& epsg)
{
    // RechtswertMitStreifen gets no EPSG code as an argument, so the global EPSG carries `epsg`
    // for this one call and is put back at once. Nothing that needs the program's own code may run
    // between the two assignments.
    const QString alt = EPSG;
    EPSG = epsg;
    const QString mit = RechtswertMitStreifen(x);
    EPSG = alt;
    return mit;
}

}  // namespace

QString WeltdateiText(const Bildlage& l)
{
    const double breite = Val(l.xMax) - Val(l.xMin);
    const double höhe = Val(l.yMax) - Val(l.yMin);
    // A picture without pixels gives a pixel size of 0 instead of a division by zero. An extent
    // 500 wide over 1000 pixels gives 0.5.
    const double ax = l.breite > 0 ? breite / l.breite : 0;
    const double ay = l.höhe > 0 ? höhe / l.höhe : 0;
    const QString links = MitZone(l.xMin, l.epsg);
    const QString zeile5 = links.isEmpty() ? QString() : ZahlText(Val(QString(links).replace(u',', u'.')) + ax / 2);
    // Northings fall from the top row downwards, so the centre lies half a pixel below yMax; for
    // the same reason the fourth line carries the pixel height as a negative number.
    const QString zeile6 = ZahlText(Val(l.yMax) - ay / 2);
    return ZahlText(ax) + CRLF + QStringLiteral("0") + CRLF + QStringLiteral("0") + CRLF + ZahlText(-ay) + CRLF +
           zeile5 + CRLF + zeile6 + CRLF;
}

QString RasterbezugText(const Bildlage& l, const QString& bilddatei, bool ersterDienst)
{
    const QString x1 = MitZone(l.xMin, l.epsg), x2 = MitZone(l.xMax, l.epsg);
    const QString y1 = l.yMin, y2 = l.yMax;
    const QString h = ZahlText(RundenGerade(Val(y2) - Val(y1), 3));
    QString name = bilddatei;
    // Without a slash lastIndexOf gives -1, the cut starts at 0 and the whole name is kept.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const QString g = ersterDienst ? QStringLiteral("1") : QStringLiteral("0");
    const QString t = ersterDienst ? QStringLiteral("10") : QStringLiteral("0");
    // Both points take y1, since the record runs along the bottom edge; the height follows as a
    // number of its own. Northings 5700000 and 5700250.5 give 250.5.
    const QString pb1 = QStringLiteral("PB1: 1,99,") + x1 + u',' + y1 + u',' + x2 + u',' + y1 + u',' + h +
                        QStringLiteral(",99");
    // The pixel height comes before the width: an image 1000 wide and 800 high ends in "798,998".
    const QString ra1 = QStringLiteral("RA1: \"") + name + QStringLiteral("\", 0, ") + g + QStringLiteral(", ") + x1 +
                        QStringLiteral(", ") + y1 + QStringLiteral(", ") + x2 + QStringLiteral(", ") + y2 +
                        QStringLiteral(", 0.0,") + ZahlText(l.höhe - 2) + u',' + ZahlText(l.breite - 2) +
                        QStringLiteral(",0.0,") + t + QStringLiteral(",0,0,0");
    const QStringList zeilen = {QStringLiteral("*"), QStringLiteral("* GRAFBAT - D A T E I  GEOgraf"),
                                QStringLiteral("*"), QStringLiteral("* erstellt mit Katavo"),
                                QStringLiteral("Typ: GRAFBAT V2"), QStringLiteral("EB: 0"), pb1, ra1};
    return zeilen.join(CRLF) + CRLF;
}

bool TextdateiSchreiben(const QString& datei, const QString& text, QString* fehler)
{
    AtomarDatei f(datei);
    // The tests run in this order and stop at the first failure, so commit is reached only after
    // the whole text was accepted. `fehler` may be null.
    if (!f.open(QIODevice::WriteOnly) || f.write(NachAnsi(text)) < 0 || !f.commit()) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    return true;
}

QString GeoKommentarText(double a, double c, double f, int w, int h, const QString& epsg)
{
    // A central meridian of 0 stands for a code without conversion, so no corner is tried.
    // JPEGGeoKommentar takes the empty text as its sign not to write a copy.
    if (MittelmeridianAusEPSG(epsg) == 0)
        return QString();
    // The world file names the centre of the upper-left pixel; the corners are the
    // picture's outer edges, half a pixel further out.
    const double links = c - a / 2, oben = f + a / 2;
    // The corners run upper right, upper left, lower right, lower left. The one pixel size `a`
    // serves both directions, so the pixels are taken as square: 1000 columns at 0.5 put the right
    // edge 500 east of `links`.
    const double ecken[4][2] = {{links + w * a, oben}, {links, oben}, {links + w * a, oben - h * a}, {links, oben - h * a}};
    QString text = QStringLiteral("GEO-Information,");
    for (int i = 0; i < 4; ++i) {
        ProjKoordinate p;
        p.Rechtswert = ecken[i][0];
        p.Hochwert = ecken[i][1];
        const GeoKoordinate g = GeographischAusEPSG(p, epsg);
        // Latitude and longitude both 0 count as a failed conversion; one such corner drops the
        // whole comment, so a partial list is never returned.
        if (g.Breite == 0 && g.Laenge == 0)
            return QString();
        text += ZahlText(g.Breite) + u':' + ZahlText(g.Laenge) + u',';
    }
    return text + QStringLiteral("0.000000");
}

bool JPEGGeoKommentar(const QString& weltdatei, const QString& quelle, const QString& ziel, const QString& epsg,
                      QString* bericht)
{
    QString dummy;
    // The caller may pass no report. Clearing it first means that a return on an unreadable world
    // file leaves an empty report, not the text of an earlier run.
    QString& r = bericht ? *bericht : dummy;
    r.clear();
    QString text = DateiLesen(weltdatei);
    text.replace(CRLF, QStringLiteral("\n"));
    const QStringList zeilen = text.split(u'\n');
    // Lines are counted from 1 as in the world file. The length test comes first and keeps a short
    // file from being read past its end.
    auto zahl = [&](int zeile, double* wert) {
        return zeile <= zeilen.size() && ZahlLesen(zeilen[zeile - 1].trimmed().remove(u'\t'), wert);
    };
    double a = 0, rot = 0, c = 0, f = 0;
    // A missing world file or a line that is no number ends here, without a message.
    if (!zahl(1, &a) || !zahl(2, &rot) || !zahl(5, &c) || !zahl(6, &f))
        return false;
    // The message does not stop the run: the corners are worked out from pixel size and position
    // alone, as for an unrotated picture.
    if (rot != 0)
        Meldungen().Zeigen(QStringLiteral("Das Bitmap ist mit einer Drehung von ") + ZahlText(rot) +
                               QStringLiteral(" georeferenziert!\nDie Drehung wird auf NULL gesetzt!"),
                           QStringLiteral("World-File"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    clsJPEGasm jpeg;
    if (!jpeg.ReadInJPEGfile(quelle)) {
        r = CRLF + QStringLiteral("Error parsing this file: ") + CRLF + CRLF + u' ' + jpeg.ErrorMsg() + CRLF + CRLF +
            QString(52, u'=') + CRLF + QStringLiteral(" ---> Report until error occurs:") + CRLF + CRLF +
            jpeg.FullReport() + CRLF;
        return false;
    }
    r = jpeg.FullReport() + CRLF;
    const QString kommentar = GeoKommentarText(a, c, f, jpeg.XsizePicture(), jpeg.YsizePicture(), epsg);
    r += QStringLiteral("---Comments in this file---") + CRLF;
    for (int i = 1; i <= jpeg.HowManyComments(); ++i)
        r += QString::number(i) + QStringLiteral(" -   ") + jpeg.Comment(i) + CRLF;
    r += CRLF + CRLF;
    // The search covers the comments listed just above, so it has to follow that loop.
    const bool vorhanden = r.contains(QStringLiteral("GEO-Information,"));
    if (kommentar.isEmpty()) {
        r += QStringLiteral("Keine Umrechnung für EPSG:") + epsg +
             QStringLiteral(" vorhanden: das Bild bleibt ohne GEO-Kommentar.") + CRLF;
        return false;
    }
    r += QStringLiteral("Building new JPEG file:") + CRLF + CRLF + QStringLiteral("Some comments are added.") + CRLF + CRLF;
    // This happens before the test for an existing comment, but the refusal below returns before
    // WriteOutJPEGfile, so `ziel` is not written in that case.
    jpeg.AddComment(kommentar);
    if (vorhanden) {
        Meldungen().Zeigen(QStringLiteral("GEO-Informationen im Bitmap schon vorhanden! Abbruch der Ausgabe!   "),
                           QStringLiteral("World-File"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return false;
    }
    if (!jpeg.WriteOutJPEGfile(ziel)) {
        r += jpeg.ErrorMsg() + CRLF;
        QFile::remove(ziel);   // an incomplete copy must never replace the image
        return false;
    }
    r += QStringLiteral("New JPEG file is written!") + CRLF + CRLF;
    return true;
}

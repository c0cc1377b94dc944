/*
 * Text helpers for the layer window and the request run, without state of their own. They read
 * switches and layer lists out of grid cells, build the GetMap address, derive from it the name
 * under which an answer is kept, and write the request protocol. The address and the file name
 * belong together: the name is a hash over the finished address and the user, so any change in how
 * GetMapUrl writes an address makes stored answers unfindable.
 */
#include "services/layer_texte.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cmath>

// Accepts the words in any case and also numbers: "True" and "-1" are on, "0", an empty cell and
// unreadable text are off.
bool SchalterWahr(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double wert = 0;
    if (ZahlLesen(t, &wert))
        return wert != 0;
    return false;
}

// Reduces a scale limit to a short mark: min="5000" gives "!", min="0" gives "frei", and "von
// 1:25000 bis" gives "25000". A lower end of 1:1 is no limit and counts as "frei".
QString MaßstabAnzeige(const QString& t)
{
    if (t.contains(QLatin1String("min="))) {
        const QString teil = TextFeld(TextFeld(t, 2, QStringLiteral(" min=\"")), 1, QStringLiteral("\""));
        return Val(teil) > 0 ? QStringLiteral("!") : QStringLiteral("frei");
    }
    if (t.contains(QLatin1String("von 1:"))) {
        const QString wort = TextFeld(TextFeld(t, 2, QStringLiteral("von 1:")), 1, QStringLiteral(" "));
        if (wort == QLatin1String("1") || wort.isEmpty())
            return QStringLiteral("frei");
        return wort;
    }
    return QStringLiteral("frei");
}

QString ZeitlimitNormalisieren(const QString& text)
{
    return QString::number(GanzzahlGerade(std::fabs(Val(text))));
}

std::vector<LayerEintrag> LayerEinträge(const QString& layer, const QString& layerAuswahl)
{
    std::vector<LayerEintrag> aus;
    if (layerAuswahl.isEmpty())
        return aus;
    // The flags set the number of entries, not the layer list: "a~A}{b~B" with "true,false" gives
    // a (title A) on and b (title B) off.
    const int n = layerAuswahl.count(QLatin1Char(',')) + 1;
    for (int i = 1; i <= n; ++i) {
        LayerEintrag e;
        e.id = i;
        const QString eintrag = TextFeld(layer, i, QStringLiteral("}{"));
        e.titel = TextFeld(eintrag, 2, QStringLiteral("~"));
        e.wms = TextFeld(eintrag, 1, QStringLiteral("~"));
        e.flag = TextFeld(layerAuswahl, i, QStringLiteral(","));
        e.an = e.flag == QLatin1String("true");
        aus.push_back(e);
    }
    return aus;
}

QString LayerAuswahlText(const std::vector<bool>& an)
{
    QStringList teile;
    for (bool b : an)
        teile << (b ? QStringLiteral("true") : QStringLiteral("false"));
    return teile.join(QLatin1Char(','));
}

std::vector<bool> LayerKlick(std::vector<bool> an, int zeile)
{
    if (zeile < 1 || zeile > int(an.size()))
        return an;
    an[std::size_t(zeile - 1)] = !an[std::size_t(zeile - 1)];
    bool eine = false;
    for (bool b : an)
        eine = eine || b;
    // At least one layer stays on: a click on the only active one, row 1 of {true, false}, is
    // taken back, while a click on row 2 gives {true, true}.
    if (!eine)
        an[std::size_t(zeile - 1)] = true;
    return an;
}

QString StilListe(const QString& webService, const QString& layerAuswahl)
{
    return ListeWiederholen(layerAuswahl, QStringLiteral("true"), LetzterTeil(webService, QStringLiteral(" ")));
}

// Encodes each name by itself, because the commas between them must stay readable as separators
// while an & inside a name must not begin a new parameter.
QString NamenlisteKodieren(const QString& liste)
{
    if (liste.isEmpty())
        return QString();
    QStringList teile = liste.split(QLatin1Char(','));
    for (QString& t : teile)
        t = UrlWertKodieren(t);
    return teile.join(QLatin1Char(','));
}

QString GetMapUrl(const GetMapDaten& d)
{
    QString knoten = NodeIdAusURL(d.getCapabilities);
    if (!knoten.isEmpty()) {
        // "nodeid=" + value + "&": only the value comes from the list.
        const QString wert = knoten.mid(7, knoten.size() - 8);
        knoten = QStringLiteral("nodeid=") + UrlWertKodieren(wert) + QLatin1Char('&');
    }
    QString u = d.url;
    u += d.url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    u += knoten;
    // Version 1.1.1 names the reference system SRS. Version 1.3.0 calls it CRS and turns the axis
    // order of BBOX for some systems, so the number cannot be raised alone.
    u += QStringLiteral("SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:") + UrlWertKodieren(d.epsg);
    u += QStringLiteral("&BBOX=") + NamenlisteKodieren(d.bbox);
    u += QStringLiteral("&WIDTH=") + UrlWertKodieren(d.breite);
    u += QStringLiteral("&HEIGHT=") + UrlWertKodieren(d.höhe);
    u += QStringLiteral("&LAYERS=") + NamenlisteKodieren(d.layer);
    u += QStringLiteral("&STYLES=") + NamenlisteKodieren(d.styles);
    u += QStringLiteral("&FORMAT=image/") + UrlWertKodieren(d.format);
    // The white background fits the white canvas of the run and its test for blank layers.
    u += QStringLiteral("&BGCOLOR=0xFFFFFF&TRANSPARENT=") + (d.transparent ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return u;
}

QString FormatEndung(const QString& format)
{
    QString e;
    // Keeps only letters and digits, so nothing in the format can act as a path: "png; mode=24bit"
    // becomes "pngmode24b" after the cut to 10.
    for (QChar c : format.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            e += c;
    return e.isEmpty() ? QStringLiteral("png") : e.left(10);
}

// "3" becomes "03" and "123" stays. Other text, negative numbers included, keeps only letters,
// digits, "-" and "_", at most 20 characters.
QString EbeneZweistellig(const QString& ebene)
{
    bool ok = false;
    const int n = ebene.trimmed().toInt(&ok);
    if (ok && n >= 0)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    QString e;
    for (QChar c : ebene)
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            e += c;
    return e.left(20);
}

QString EbenenDateiname(const QString& ebene, const QString& url, const QString& benutzer, const QString& format)
{
    // The line feed keeps address and user apart in the hashed text. The result looks like
    // "#e03#", 40 hex digits and ".png".
    const QByteArray h = QCryptographicHash::hash((url + QLatin1Char('\n') + benutzer).toUtf8(),
                                                  QCryptographicHash::Sha1)
                             .toHex();
    return QStringLiteral("#e") + EbeneZweistellig(ebene) + QLatin1Char('#') + QString::fromLatin1(h) +
           QLatin1Char('.') + FormatEndung(format);
}

bool IstEbenenDatei(const QString& pfad, const QString& arbeitsordner)
{
    if (pfad.isEmpty() || arbeitsordner.isEmpty())
        return false;
    const QFileInfo f(pfad);
    if (!f.fileName().startsWith(QLatin1String("#e"), Qt::CaseInsensitive))
        return false;
    // Both sides are cleaned because the working directory ends in "/" and absolutePath() does
    // not. Files in subfolders do not match.
    return QDir::cleanPath(f.absolutePath()) == QDir::cleanPath(QFileInfo(arbeitsordner).absoluteFilePath()) &&
           !f.isSymLink();
}

QString BildMaß(double innen, const QString& faktorText)
{
    return QString::number(GanzzahlGerade(innen * Val(faktorText)));
}

void AnfrageProtokollVoranstellen(const QString& datei, const QStringList& zeilen, qint64 maxBytes)
{
    QByteArray neu;
    // Runs backwards, so the newest line stands on top: {a, b} is written as b, a and then the old
    // content.
    for (int i = zeilen.size() - 1; i >= 0; --i) {
        NachAnsiMitReferenzenAnhängen(AusgabeText(zeilen[i]), neu);
        neu += "\r\n";
    }
    QByteArray alt;
    {
        // The inner block closes the file before it is replaced below.
        QFile f(datei);
        if (f.open(QIODevice::ReadOnly))
            alt = f.read(std::max<qint64>(0, maxBytes));
    }
    QByteArray alles = neu + alt;
    if (alles.size() > maxBytes) {
        // Cuts after the last whole line that fits: with a limit of 100 and a line break at 90, 92
        // bytes stay. Without a usable break the cut falls at the limit itself.
        const qsizetype schnitt = alles.lastIndexOf("\r\n", maxBytes - 2);
        alles.truncate(schnitt > 0 ? schnitt + 2 : maxBytes);
    }
    AtomarDatei aus(datei);
    if (!aus.open(QIODevice::WriteOnly))
        return;
    aus.write(alles);
    aus.commit();
}

QString QuelleAnfügen(const QString& quellen, const QString& lizenz, const QDate& datum)
{
    QString q = quellen;
    // A notice already in the text is not repeated, and an empty one adds nothing, since every
    // string contains the empty string.
    if (!q.contains(lizenz))
        q += QStringLiteral(" | ") + lizenz + QStringLiteral(" (") + QString::number(datum.year()) + QLatin1Char(')');
    if (q.startsWith(QLatin1String(" | ")))
        q.remove(0, 3);
    return q;
}

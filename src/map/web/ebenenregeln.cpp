/*
 * Holds the rules behind the map window's level choices and external map links, separate from any
 * drawing or downloading. One group turns a service row's layer text into check boxes and writes
 * the ticks back to the service list; another splits a template name into three levels and picks
 * the options that suit it. The rest maps a scale value to zoom steps, assembles map addresses
 * from them and tests whether an address may be opened. Apart from the service list and the tick
 * vectors passed in, nothing is changed.
 */
#include "map/web/ebenenregeln.h"

#include <QRegularExpression>
#include <QUrl>

#include "common/text.h"
#include "common/zahl.h"
#include "map/web/webkarte.h"

LayerListe LayerListeFüllen(const WebDienst& d, int ebene)
{
    LayerListe l;
    if (d.layer.isEmpty())
        return l;
    // Layers are separated by "}{" and the fields inside a layer by "~". Level 1 shows a single
    // field; the other levels show them all, so "a~b" becomes "a; b".
    const QStringList teile = d.layer.split(QStringLiteral("}{"));
    const QStringList flags = d.layerAuswahl.isEmpty() ? QStringList() : d.layerAuswahl.split(QLatin1Char(','));
    for (int i = 0; i < teile.size(); ++i) {
        const QString& t = teile[i];
        l.einträge << (ebene == 1 ? TextFeld(t, 2, QStringLiteral("~")) : QString(t).replace(QLatin1Char('~'), QStringLiteral("; ")));
        // A missing flag counts as ticked: three layers with "true,false" give on, off, on. With
        // an empty selection every layer is on.
        l.häkchen.push_back(i >= flags.size() || flags[i] == QLatin1String("true"));
    }
    return l;
}

// Keeps at least one layer on and changes the caller's vector to match: {false, false} becomes
// {true, false} and yields "true,false". An empty vector gives an empty text.
QString LayerFlags(std::vector<bool>& häkchen)
{
    bool eins = false;
    for (bool h : häkchen)
        eins = eins || h;
    if (!eins && !häkchen.empty())
        häkchen[0] = true;
    QStringList f;
    for (bool h : häkchen)
        f << (h ? QStringLiteral("true") : QStringLiteral("false"));
    return f.join(QLatin1Char(','));
}

// Services without vStyle get an empty style; for the others it is derived from the flags and the
// last part of the service name.
QString StyleRegel(const WebDienst& d, const QString& flags)
{
    if (!d.vStyle)
        return QString();
    return ListeWiederholen(flags, QStringLiteral("true"), LetzterTeil(d.name, QStringLiteral(" ")));
}

bool LayerRückschreiben(WebDienstliste& liste, int zeile, std::vector<bool>& häkchen, QString* fehler)
{
    // Rows count from 1. An invalid row returns before the ticks are touched and leaves *fehler
    // unset.
    if (zeile < 1 || zeile > liste.Anzahl())
        return false;
    const QString flags = LayerFlags(häkchen);
    const WebDienst d = liste.Dienst(zeile);
    // Both cells are set before the list is saved once. d is a copy taken beforehand, and
    // StyleRegel gets the new flags directly instead of reading them from it.
    liste.ZelleSetzen(zeile, QStringLiteral("LayerAuswahl"), flags);
    liste.ZelleSetzen(zeile, QStringLiteral("Style"), StyleRegel(d, flags));
    return liste.Speichern(fehler);
}

bool LayerAlleAuswählen(WebDienstliste& liste, int zeile, std::vector<bool>& häkchen, bool alle, QString* fehler)
{
    // Switching everything off still leaves the first layer ticked. This happens before the row
    // check, so the ticks change even if the row is invalid.
    for (size_t i = 0; i < häkchen.size(); ++i)
        häkchen[i] = alle || i == 0;
    if (zeile < 1 || zeile > liste.Anzahl())
        return false;
    QStringList f;
    for (bool h : häkchen)
        f << (h ? QStringLiteral("true") : QStringLiteral("false"));
    liste.ZelleSetzen(zeile, QStringLiteral("LayerAuswahl"), f.join(QLatin1Char(',')));
    return liste.Speichern(fehler);
}

// Gives exactly three parts: "A" becomes A, ohne, ohne; "A/-/C" becomes A, ohne, C; from "A/B/C/D"
// the last part is dropped.
QStringList VorlageTeile(const QString& vorlage)
{
    QString t = vorlage;
    t.replace(QStringLiteral("/-"), QStringLiteral("/ohne"));
    const int n = AnzahlVorkommen(t, QStringLiteral("/"));
    if (n <= 0)
        t += QStringLiteral("/ohne/ohne");
    else if (n == 1)
        t += QStringLiteral("/ohne");
    QStringList teile = t.split(QLatin1Char('/'));
    while (teile.size() > 3)
        teile.removeLast();
    return teile;
}

// The first matching rule wins, and a text that fits none keeps the defaults of VorlageRegel. The
// comparisons expect a switched-off level as "ohne", the spelling VorlageTeile produces.
VorlageRegel VorlageRegelFinden(const QString& t)
{
    VorlageRegel r;
    // Anchored at both ends, so it takes one name with any four digits, such as "BB-BRW
    // 2020/BB-ALKIS/BB-TOP", and nothing longer.
    static const QRegularExpression brw(QStringLiteral("^BB-BRW \\d{4}/BB-ALKIS/BB-TOP$"));
    if (t == QLatin1String("BB-ALKIS/ohne/BB-TOP") || t == QLatin1String("BB-ALKIS/SN-Kataster/BB-Basemap")) {
        r.transp2 = r.kontr3 = r.alkisFaktor = true;
    } else if (t == QLatin1String("BB-ALKIS/ohne/BB-DOP20c")) {
        r.transp2 = r.hell3 = r.kontr3 = r.alkisFaktor = true;
    } else if (brw.match(t).hasMatch() || t == QLatin1String("BB-BOV/BB-ALKIS/BB-TOP")) {
        r.transp2 = r.kontr3 = true;
    } else if (t.contains(QStringLiteral("BB-Flur/BB-ALKIS"))) {
        r.transp1 = r.transp2 = r.hell2 = r.kontr2 = r.kontr3 = true;
        r.freistellung = true;
    }
    return r;
}

QString BitmapFaktorFormatieren(const QString& text)
{
    const QString t = KommaZuPunkt(text);
    double w = 0;
    // Text that is not a number comes back unformatted but with its commas already changed: "a,b"
    // gives "a.b".
    if (!ZahlLesen(t, &w))
        return t;
    return ZahlFormat(w, QStringLiteral("0.0"));
}

namespace {

struct ZoomZeile { double grenze; int welt, land; };
// The limits must stay in descending order, because the searches stop at the first one that m
// reaches. For m = 12000 the row 15000 is passed over and 10000 matches, giving 15 and 7. The last
// row with limit 0 takes everything from 0 up to below 500.
constexpr ZoomZeile Zoomtabelle[] = {{2000000, 8, 0}, {800000, 9, 1}, {400000, 10, 2}, {100000, 11, 3},
                                     {50000, 13, 4},  {25000, 14, 5}, {15000, 14, 6}, {10000, 15, 7},
                                     {7500, 16, 8},   {5000, 16, 9},  {3000, 17, 10}, {2000, 18, 11},
                                     {1000, 18, 12},  {500, 20, 13},  {0, 20, 15}};

}  // namespace

int ZoomWeltkarte(double m)
{
    for (const ZoomZeile& z : Zoomtabelle)
        if (m >= z.grenze)
            return z.welt;
    // Reached only when m is negative or not a number.
    return 0;
}

int ZoomLandesportal(double m)
{
    for (const ZoomZeile& z : Zoomtabelle)
        if (m >= z.grenze)
            return z.land;
    return 0;
}

QString WeltkarteAdresse(const QString& basis, double breite, double länge, double m)
{
    // Latitude comes before longitude, and the zoom step ends in "z": m = 1000 gives "18z".
    // Nothing is put between basis and the first number, so basis must bring its own separator.
    return basis + ZahlFormat(breite, QStringLiteral("0.0000000")) + QLatin1Char(',') +
           ZahlFormat(länge, QStringLiteral("0.0000000")) + QLatin1Char(',') + QString::number(ZoomWeltkarte(m)) +
           QLatin1Char('z');
}

// The tests are not exclusive: a later match overwrites an earlier one, so BRW beats the rest. An
// ALK level paired with neither TOP nor DOP20 keeps what was set before, possibly nothing.
// Matching is case-sensitive. In each text the three lists have equal length, four or seven
// entries, and must be extended together.
QString LandesportalEbenen(const QString& e1, const QString& e3)
{
    QString l;
    if (e1.contains(QStringLiteral("Top")) || e1.contains(QStringLiteral("Basemap")))
        l = QStringLiteral("layerIDs=237,9001,9000,159&visibility=true,true,true,true&transparency=0,0,0,0");
    if (e1.contains(QStringLiteral("DOP20")))
        l = QStringLiteral("layerIDs=291-bg,9001,9000,159&visibility=true,true,true,true&transparency=0,0,0,0");
    if (e1.contains(QStringLiteral("ALK"))) {
        if (e3.contains(QStringLiteral("TOP")))
            l = QStringLiteral("layerIDs=237,9001,9000,159,148,73,74&visibility=true,true,true,true,true,true,true&"
                               "transparency=0,0,0,0,0,0,0");
        if (e3.contains(QStringLiteral("DOP20")))
            l = QStringLiteral("layerIDs=291-bg,9001,9000,159,148,73,74&visibility=true,true,true,true,true,true,true&"
                               "transparency=0,0,0,0,0,0,0");
    }
    if (e1.contains(QStringLiteral("BRW")))
        l = QStringLiteral("layerIDs=237,9001,9000,585,587,586,159&visibility=true,true,true,true,true,true,true&"
                           "transparency=0,0,0,0,0,0,0");
    return l;
}

QString LandesportalAdresse(const QString& basis, const QString& e1, const QString& e3, double rechts, double hoch,
                            double m)
{
    // The level text already opens the parameters, so the centre is joined with "&"; it is added
    // even if no level matched.
    return basis + LandesportalEbenen(e1, e3) + QStringLiteral("&center=") + ZahlText(rechts) + QLatin1Char(',') +
           ZahlText(hoch) + QStringLiteral("&zoomlevel=") + QString::number(ZoomLandesportal(m));
}

bool AdresseOeffenbar(const QString& adresse)
{
    const QUrl u(adresse.trimmed(), QUrl::StrictMode);
    const QString s = u.scheme().toLower();
    return u.isValid() && (s == QLatin1String("http") || s == QLatin1String("https")) && !u.host().isEmpty();
}

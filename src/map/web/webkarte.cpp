/*
 * Turns up to three chosen levels into a background or print picture. Ebenenbild takes extent and
 * size from the shared map state, builds the requests, fetches, checks and finally blends them;
 * NurDruckbild gets its own extent and hands the levels straight to the print picture. Both begin
 * each level with EbeneVorbereiten and work in the same `ebenen`, so a call replaces the entries
 * of the one before. Level choices hold list indexes from 0, the service lists count rows from 1,
 * hence the + 1 at every lookup.
 */
#include "map/web/webkarte.h"

#include <QDate>

#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "map/kartenzustand.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "common/zitat.h"

WebDienst WebDienstlisteSpeicher::Dienst(int zeile) const
{
    // Row 1 is dienste[0]. A choice index of -1 arrives here as row 0 and gives the empty service.
    if (zeile < 1 || zeile > int(dienste.size()))
        return WebDienst();
    WebDienst d = dienste[zeile - 1];
    // The row number is stamped on the copy only; it is what the login lookup later goes by.
    d.zeile = zeile;
    return d;
}

int GridDienstliste::Anzahl() const { return DienstAnzahl(); }

WebDienst GridDienstliste::Dienst(int zeile) const
{
    WebDienst d;
    if (zeile < 1 || zeile > DienstAnzahl())
        return d;
    d.zeile = zeile;
    d.name = DienstZelle(zeile, QStringLiteral("Web-Service"));
    d.url = DienstZelle(zeile, QStringLiteral("URL"));
    d.getCapabilities = DienstZelle(zeile, QStringLiteral("GetCapabilities"));
    d.layer = DienstZelle(zeile, QStringLiteral("Layer"));
    d.layerAuswahl = DienstZelle(zeile, QStringLiteral("LayerAuswahl"));
    d.style = DienstZelle(zeile, QStringLiteral("Style"));
    d.vStyle = DienstWahr(zeile, QStringLiteral("vStyle"));
    d.format = DienstZelle(zeile, QStringLiteral("Format"));
    d.transparenz = DienstWahr(zeile, QStringLiteral("Transparenz"));
    d.mapLizenz = DienstZelle(zeile, QStringLiteral("MapLizenz"));
    d.urlLegende = DienstZelle(zeile, QStringLiteral("URL-Legende"));
    d.maßstab = DienstZelle(zeile, QStringLiteral("Maßstab"));
    d.zugang = DienstWahr(zeile, QStringLiteral("Zugang"));
    d.zugangKey = DienstZelle(zeile, QStringLiteral("ZugangKey"));
    return d;
}

bool GridDienstliste::ZelleSetzen(int zeile, const QString& schlüssel, const QString& wert)
{
    return DienstZelleSetzen(zeile, schlüssel, wert);
}

bool GridDienstliste::Speichern(QString* fehler) { return DienstListeSpeichern(QString(), fehler); }

bool GridZugangLesen(const WebDienst& dienst, QString* benutzer, QString* passwort)
{
    return GridZugangFürAdresse(dienst, dienst.url, benutzer, passwort);
}

bool GridZugangFürAdresse(const WebDienst& dienst, const QString& url, QString* benutzer, QString* passwort)
{
    // Cleared first, so every early return, failed or not, leaves the caller with empty values.
    benutzer->clear();
    passwort->clear();
    // An address off the service's host goes without the login: no error, nothing to check.
    if (!GleicherUrsprung(dienst.url, url))
        return true;
    WfsZugangDaten daten;
    // The lookup goes by row number, so `dienst` must come from Dienst(), which fills it in.
    if (!DienstZugangFürAdresse(dienst.zeile, url, &daten))
        return false;
    // A service marked as needing a login fails only when both values are empty; a user name alone
    // passes. Without the mark, empty values are a success.
    if (dienst.zugang && daten.benutzer.isEmpty() && daten.passwort.isEmpty())
        return false;
    *benutzer = daten.benutzer;
    *passwort = daten.passwort;
    daten.passwort.fill(QLatin1Char(' '));
    return true;
}

bool WebDienstlisteSpeicher::ZelleSetzen(int zeile, const QString& schlüssel, const QString& wert)
{
    if (zeile < 1 || zeile > int(dienste.size()))
        return false;
    // A reference, unlike the copy Dienst() returns: the new value stays in the list.
    WebDienst& d = dienste[zeile - 1];
    // Only these two columns can be written in memory; another key gives false even when the row
    // exists.
    if (schlüssel == QLatin1String("LayerAuswahl"))
        d.layerAuswahl = wert;
    else if (schlüssel == QLatin1String("Style"))
        d.style = wert;
    else
        return false;
    return true;
}

QString WebKarte::QuellenangabeBilden() const
{
    const QString j = jahr ? jahr() : QString::number(QDate::currentDate().year());
    QString l[3];
    // Level 1 is looked up even with index -1, which yields an empty licence for row 0. Levels 2
    // and 3 need an index above -1 and a name other than "ohne".
    for (int i = 0; i < 3; ++i) {
        if (schritt)
            *schritt = QStringLiteral("AAA") + QString::number(i + 1);
        if (dienste && (i == 0 || (wahl.index[i] > -1 && wahl.name[i] != QLatin1String("ohne"))))
            l[i] = dienste->Dienst(wahl.index[i] + 1).mapLizenz;
    }
    return Quellenangabe(l[0], l[1], l[2], j);
}

void WebKarte::QuellenangabeSetzen() { MapQuellenangabe = QuellenangabeBilden(); }

bool WebKarte::EbeneVorbereiten(int i)
{
    EbenenAnfrage& e = ebenen[i];
    // A fresh entry drops the request, login and results of the last build, also for a level that
    // is now switched off.
    e = EbenenAnfrage();
    e.ebene = i + 1;
    e.dienstName = wahl.name[i];
    e.dienstZeile = wahl.index[i];
    if (!e.Aktiv() || !dienste)
        return false;
    e.dienst = dienste->Dienst(e.dienstZeile + 1);
    return true;
}

void WebKarte::AnfragenBilden()
{
    for (int i = 0; i < 3; ++i) {
        EbenenAnfrage& e = ebenen[i];
        if (!EbeneVorbereiten(i))
            continue;
        e.transparenz = e.dienst.transparenz ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        e.anfrage = GetMapAnfrage(e.dienst, EPSG, MapBBox, MapAnfrageBreite, MapAnfrageHöhe);
        e.cacheDatei = CacheDatei(e.ebene, e.dienst, arbeitsordner, EPSG, MapBBox, MapAnfrageBreite,
                                  MapAnfrageHöhe, MapBitmapFaktor, e.anfrage);
        // Overwritten by each active level, so the text box ends up with the capabilities request
        // of the last one.
        txtMapRequest = CapabilitiesAnfrage(e.dienst);
    }
}

QImage WebKarte::Ebenenbild(int breite, int höhe)
{
    // Cleared for all three, because below only active levels write their address again.
    for (QString& t : txtMapURLEb)
        t.clear();
    txtMapRequest.clear();
    AnfragenBilden();

    EbenenLadeUmgebung u;
    u.zugang = zugang;
    u.http = http;
    u.maxGröße = maxAntwort;
    u.neuZeichnen = MapNeuZeichnen;
    u.protokoll = protokoll;
    u.protokollDatei = arbeitsordner + QStringLiteral("_MAP-Anfrage.prn");
    u.fehlerLog = &txtErrorTextBox;
    u.schritt = schritt;
    EbenenHolen(ebenen, u);
    abrufe = 0;
    // An entry still at -1 after fetching made no download and is not counted.
    for (const EbenenAnfrage& e : ebenen) {
        if (e.downloadErgebnis != -1)
            ++abrufe;
        if (e.Aktiv())
            txtMapURLEb[e.ebene - 1] = e.anfrage;
    }
    if (schritt)
        *schritt = QStringLiteral("Prüfung HTTP-Anfrage");
    if (warten)
        warten(QStringLiteral("Prüfung HTTP-Anfrage..."));
    // Needs the answers EbenenHolen has stored, and must come before either picture is made from
    // them.
    EbenenPrüfen(ebenen, u);
    // Set before the branch because the print order copies `optionen` and the blending reads them.
    // NurDruckbild does not set this flag and takes the options as they stand.
    chkTransEb1 = ebenen[0].Aktiv() && ebenen[0].dienst.transparenz;
    optionen.trans1 = chkTransEb1;

    if (druck) {
        DruckbildAuftrag a;
        a.epsg = EPSG;
        a.bbox = MapBBox;
        // The shared map state keeps the request size as text; the print order wants numbers.
        a.anfrageBreite = Val(MapAnfrageBreite);
        a.anfrageHöhe = Val(MapAnfrageHöhe);
        a.druckFaktor = druckFaktor;
        a.arbeitsordner = arbeitsordner;
        a.bildFormat = bildFormat;
        a.optionen = optionen;
        a.http = http;
        a.maxGröße = maxAntwort;
        a.punktdateiZeichnen = punktdateiZeichnen;
        if (schritt)
            *schritt = QStringLiteral("speichern Bitmap");
        if (warten)
            warten(QStringLiteral("Bitmap speichern..."));
        letztesDruckbild = DruckbildErstellen(ebenen, a);
        // The print picture stands in place of the screen corrections.
        return EbenenMischen(ebenen, optionen, breite, höhe);
    }
    return EbenenMischen(ebenen, optionen, breite, höhe, schritt, warten);
}

Druckbild WebKarte::NurDruckbild(const QString& epsg, const QString& bbox, double breite, double höhe,
                                 const QString& format)
{
    // No request text or cache file is composed here: the entries carry just the service and its
    // login. Levels that are off are still reset, so nothing of an earlier build gets into the
    // picture.
    for (int i = 0; i < 3; ++i) {
        EbenenAnfrage& e = ebenen[i];
        if (!EbeneVorbereiten(i))
            continue;
        // A missing reader counts as a failed login. The user gets a message and the level stays
        // in the order with empty access data, so the other levels are still printed.
        if (e.dienst.zugang && (!zugang || !zugang(e.dienst, &e.benutzer, &e.passwort))) {
            e.benutzer.clear();
            e.passwort.clear();
            Meldungen().Zeigen(QStringLiteral("Prüfen Sie bitte Ihre Zugangsdaten für WMS-Service: ") + SatzText(e.dienst.name),
                               QStringLiteral("WMS-Service"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        }
    }
    DruckbildAuftrag a;
    a.epsg = epsg;
    a.bbox = bbox;
    a.anfrageBreite = breite;
    a.anfrageHöhe = höhe;
    a.druckFaktor = 1;
    a.arbeitsordner = arbeitsordner;
    a.bildFormat = format;
    a.optionen = optionen;
    a.http = http;
    a.maxGröße = maxAntwort;
    letztesDruckbild = DruckbildErstellen(ebenen, a);
    return letztesDruckbild;
}

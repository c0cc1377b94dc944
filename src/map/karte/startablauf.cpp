#include "map/karte/startablauf.h"

#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/karte/kartenaufbau.h"
#include "map/kartenzustand.h"
#include "nasimport/nasstatus.h"

namespace {

struct Lauf
{
    Startumgebung& u;
    KartenEingaben& e;
    QString StartWebService, StartWebServiceKoo;
    double StartWebServiceMaßstab = 0;

    QString Wert(const char* schlüssel) const
    {
        return u.Einstellung ? u.Einstellung(QString::fromUtf8(schlüssel)) : QString();
    }

    // The first entry equal to the name; a name not in the list leaves the level as it is.
    bool Wählen(int ebene, const QString& name)
    {
        if (!u.Ebenenliste || !u.EbeneWählen)
            return false;
        const int i = u.Ebenenliste(ebene).indexOf(name);
        if (i < 0)
            return false;
        u.EbeneWählen(ebene, i);
        if (ebene == 1)
            e.WMSEbene1 = name;
        else if (ebene == 2)
            e.WMSEbene2 = name;
        else
            e.WMSEbene3 = name;
        return true;
    }

    // The centre from a coordinate text ("E;N" or "E N", zone digits allowed); false when empty.
    bool MitteAus(QString t)
    {
        if (t.trimmed().isEmpty())
            return false;
        const QString n = KoordinatenpaarNormalisieren(t);
        MapMitteRechtswert = Val(n.section(QLatin1Char(';'), 0, 0));
        MapMitteHochwert = Val(n.section(QLatin1Char(';'), 1, 1));
        return true;
    }

    // The correction that makes the next build show the start scale. Without a start scale
    // (a missing or unreadable setting) the scale stays as it is: a scale number of 0 would
    // leave the map without a size.
    void Korrektur()
    {
        const double s = Val(e.MapScreenDpi);
        if (StartWebServiceMaßstab <= 0 || s == 0)
            return;
        MapMaßstabKorrektur = StartWebServiceMaßstab / s * 72 - Val(e.MapStartMaßstab);
    }

    // The oversampling factor of a setting; an empty setting keeps the present factor.
    void Bitmapfaktor(const char* schlüssel)
    {
        const QString f = Wert(schlüssel);
        if (!f.trimmed().isEmpty())
            MapBitmapFaktor = f;
    }

    char PfadA()
    {
        QString t;
        if (Befehlszeile.contains(QLatin1String("/map"))) {
            t = QString(Befehlszeile).remove(QStringLiteral("/map"));
            if (t.trimmed().isEmpty()) {
                t = StartWebServiceKoo;
                if (e.txtEPSG.isEmpty())
                    e.txtEPSG = QStringLiteral("25833");
            }
        }
        if (t.trimmed().isEmpty())
            t = StartWebServiceKoo;
        // Without a centre in the text the one set before the opening stays; without any
        // the map is not built at an undefined place.
        if (!MitteAus(t) && MapMitteRechtswert == 0 && MapMitteHochwert == 0)
            return '-';
        MapFensterTitel = QStringLiteral("manuell");
        Korrektur();
        Bitmapfaktor("MapBitmapFaktor_allgemein");
        if (!Wählen(1, StartWebService) && u.Ebenenliste && u.EbeneWählen && !u.Ebenenliste(1).isEmpty()) {
            u.EbeneWählen(1, 0);
            e.WMSEbene1 = u.Ebenenliste(1).first();
        }
        MapAutoZeichnen = true;
        MapErsterStart1 = MapErsterStart2 = false;
        if (u.MapLoad)
            u.MapLoad();
        return 'A';
    }

    void PfadB()
    {
        MapAutoZeichnen = false;
        const bool bb = StartWebService.isEmpty() || StartWebService == QLatin1String("BB-TOP") ||
                        StartWebService == QLatin1String("BB-Basemap");
        QString d1 = bb ? QStringLiteral("BB-ALKIS") : StartWebService;
        QString d3 = bb ? QStringLiteral("BB-Basemap") : QStringLiteral("ohne");
        if (u.Land && u.Land() == QLatin1String("Brandenburg")) {
            if (u.Ebenenliste && u.Ebenenliste(1).contains(QStringLiteral("BB-ALKIS"))) {
                Wählen(1, QStringLiteral("BB-ALKIS"));
                d1 = QStringLiteral("BB-ALKIS");
                d3 = QStringLiteral("BB-Basemap");
            } else {
                d1 = StartWebService;
                d3 = QStringLiteral("ohne");
                if (u.FüllungUndNummer)
                    u.FüllungUndNummer();
            }
            e.MapStartMaßstab = QStringLiteral("2250");
        } else {
            d1 = StartWebService;
            d3 = QStringLiteral("ohne");
        }
        const double E = MapMitteRechtswert;
        const bool außerhalb = E < 0 || E > 900000;
        if (außerhalb) {
            d1 = (StartWebService == QLatin1String("BB-TOP") || StartWebService == QLatin1String("BB-Basemap"))
                     ? QStringLiteral("BB-Basemap")
                     : StartWebService;
            d3 = QStringLiteral("ohne");
        }
        Wählen(1, d1);
        Wählen(2, QStringLiteral("ohne"));
        if (u.AutoZeichnenAn)
            u.AutoZeichnenAn();
        Wählen(3, d3);
        if (u.AutoZeichnenAn)
            u.AutoZeichnenAn();
        MapAutoZeichnen = true;
        MapErsterStart1 = MapErsterStart2 = false;
    }

    void PfadC()
    {
        if (u.BitteWarten)
            u.BitteWarten(true, QStringLiteral("Bitte warten..."));
        MitteAus(StartWebServiceKoo);
        Korrektur();
        Bitmapfaktor("MapBitmapFaktor_allgemein");
        Wählen(1, StartWebService);
        if (u.MapLoad)
            u.MapLoad();
        if (u.FlurstückSuchen) {
            if (u.BitteWarten)
                u.BitteWarten(true, QStringLiteral("Suche nach FKZ ") + MapStartSucheFKZ +
                                        QStringLiteral(" gestartet! Bitte warten..."));
            // One search per start: the key is used up.
            const QString kennzeichen = MapStartSucheFKZ;
            MapStartSucheFKZ.clear();
            u.FlurstückSuchen(kennzeichen);
        }
    }

    // A parcel key left for the start outside a start from data (a search window that set
    // it itself) is still searched once.
    void RestSuche()
    {
        if (MapStartSucheFKZ.isEmpty() || !u.FlurstückSuchen)
            return;
        const QString kennzeichen = MapStartSucheFKZ;
        MapStartSucheFKZ.clear();
        u.FlurstückSuchen(kennzeichen);
    }

    char Ablauf()
    {
        StartWebService = Wert("StartMapWebService");
        StartWebServiceKoo = Wert("StartMapWebServiceKoo");
        if (EPSG.isEmpty())
            EPSG = Wert("StartMapWebServiceEPSG");
        if (!EPSG.isEmpty())
            e.txtEPSG = EPSG;
        EPSGZone = EPSG.right(2);
        StartWebServiceMaßstab = Val(Wert("StartMapWebServiceMaßstab"));
        if (MapFensterTitel.isEmpty()) {
            const char pfad = PfadA();
            RestSuche();
            return pfad;
        }
        if (!MapStartAusDaten) {
            // The rebuild is the window's first picture when it was loaded anew (a map
            // reopened after its close box keeps its title): the start flags would swallow it.
            MapErsterStart1 = MapErsterStart2 = false;
            if (u.MapLoad)
                u.MapLoad();
            RestSuche();
            return 'D';
        }
        Bitmapfaktor("MapBitmapFaktor_nur_ALKIS");
        MapStartAusDaten = false;
        const char pfad = MapStartSucheFKZ.isEmpty() ? 'B' : 'C';
        if (pfad == 'B')
            PfadB();
        else
            PfadC();
        if (u.MapLoad)
            u.MapLoad();
        return pfad;
    }
};

}  // namespace

QString StartOhneMitteText()
{
    return QStringLiteral("Für die Karte ist kein Startpunkt festgelegt!   \n"
                          "Bitte tragen Sie in der Systemdatei Katavo.dat unter StartMapWebServiceKoo den Rechtswert "
                          "und den Hochwert (getrennt durch \";\") ein\n"
                          "oder starten Sie Tessaro mit einem ausgewählten Flurstück!   ");
}

char Timer1Ablauf(Startumgebung& u)
{
    if (!u.eingaben)
        return '-';
    BildschirmMauszeiger(11);
    if (u.BitteWarten)
        u.BitteWarten(true, QStringLiteral("Bitte warten..."));
    Lauf l{u, *u.eingaben, {}, {}};
    char pfad;
    try {
        pfad = l.Ablauf();
    } catch (const std::exception&) {
        // Whatever fails, the manual start is the way out.
        pfad = l.PfadA();
    }
    BildschirmMauszeiger(0);
    if (u.BitteWarten)
        u.BitteWarten(false, QString());
    return pfad;
}

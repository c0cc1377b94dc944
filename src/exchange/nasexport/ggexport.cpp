#include "ggexport.h"

#include "ggarbeitsdb.h"
#include "ggcode.h"
#include "gglinien.h"
#include "ggobjekte.h"
#include "ggpunkte.h"
#include "ggschraffur.h"
#include "ggtexte.h"
#include "ggvorbereitung.h"

#include "common/katalog.h"
#include "common/prozesssperre.h"
#include "common/text.h"
#include "database/dao.h"
#include "exchange/grafbat_datei.h"
#include "exchange/grafbat_zeilen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString DateiText(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());   // Windows-1252 catalogues: codes and names are ASCII
}

QString Code(const QString& art, int nummer, const QString& tabelle, const QString& text)
{
    return GGCode(art, nummer, tabelle, text);
}

struct Lauf
{
    qint64 punktNr = 1, linienNr = 1, schraffurNr = 1;
    GGObjektZustand obj;
    QString schritt, tabelle, id, letzterStatus;
    QString punktkennung;      // of the point location the point step met last
    bool tabellenpass = false;
    QString Zusammenfassung() const
    {
        return QStringLiteral("GG-Export: %1 Punkte, %2 Linien, %3 Texte, %4 Schraffuren, %5 Objekte exportiert...")
            .arg(punktNr - 1).arg(linienNr - 1).arg(obj.textNr - 1).arg(schraffurNr - 1).arg(obj.objektNr - 1);
    }
};

}  // namespace

GGExportErgebnis PositionNachGG(Datenbank& nas, const GGExportOptionen& o)
{
    GGExportErgebnis erg;
    Lauf l;
    auto status = [&](const QString& t) {
        l.letzterStatus = t;
        if (o.status)
            o.status(t);
    };
    auto protokoll = [&](const QString& t) {
        if (o.protokoll)
            o.protokoll(t);
    };
    status(QStringLiteral("Datenbank vorbereiten..."));
    protokoll(QStringLiteral(", Datenbank nach Geograf exportieren..."));

    const QString ggText = DateiText(QDir(o.configOrdner).filePath(QStringLiteral("ALKIS_GG.dat")));
    const QString werteart = DateiText(QDir(o.configOrdner).filePath(QStringLiteral("ALKIS_Werteart.dat")));
    const int zone = o.zone.isEmpty() ? 0 : (o.vollerMeridian ? o.zone.right(2) : o.zone.right(1)).toInt();
    l.obj.ggText = ggText;
    l.obj.zone = zone;
    l.obj.datum = o.datum;

    GGArbeitsdatenbank aus;
    GrafbatDatei datei;
    try {
        VorbereitungRückmeldung vr;
        vr.status = status;
        vr.protokoll = protokoll;
        vr.fehler = [&](int anzahl, const QString& erste) {
            protokoll(QStringLiteral(", ") + QString::number(anzahl) + QStringLiteral(" Fehler: ") +
                      QString(erste).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            if (o.vorbereitungsFehler)
                o.vorbereitungsFehler(anzahl, erste);
        };
        vr.fortschritt = o.fortschritt;
        VorbereitungGGOUT(nas, vr);

        status(QStringLiteral("Datenbank umstrukturieren..."));
        aus.Erstellen(QDir(o.arbeitsordner).filePath(QStringLiteral("_tmp_DAO_ALKISout_") +
                                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                                                     QLatin1Char('_') + QString::number(ProzessKennung()) +
                                                     QStringLiteral(".sqlite")));
        for (const auto& [tabelle, feld] : {std::pair{"AP_LPO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
                                            std::pair{"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
                                            std::pair{"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt", "AX_Aufnahmepunkt"}}) {
            const QString t = QString::fromUtf8(tabelle), f = QString::fromUtf8(feld);
            if (DAO_TableExists(nas, t) && !DAO_IndexExists(nas, t, f))
                DAO_CreateIndex(nas, t, f, false, false, QString());
        }
        GGBezugssystem system{o.epsg, o.zone, o.höhensystem, o.epsgFrage};
        l.schritt.clear();
        aus.KoordinatenSammeln(nas, system, status, o.fortschritt);

        l.schritt = QStringLiteral("Datenbank neu aufbauen, Punkte");
        if (aus.EpsgFehlerZahl() > 0)
            protokoll(QStringLiteral(", ") + QString::number(aus.EpsgFehlerZahl()) + QStringLiteral(" EPSG-Fehler, siehe OUT-Datei") +
                      (o.epsgFehlerliste.isEmpty() ? QString()
                                                   : QStringLiteral(" \"") + QFileInfo(o.epsgFehlerliste).fileName() + QLatin1Char('"')) +
                      QStringLiteral("..."));
        GGPunkteAufbauen(aus, nas, {ggText, o.grenzeStufe, o.grenzeWert, zone, o.datum}, status, o.fortschritt,
                         &l.punktkennung);

        // The table pass lists its tables now: bar 1 counts them from the header on.
        const QStringList tabellen = GGTabellen(nas);

        // Header.
        status(QStringLiteral("Datenbank neu aufbauen, Grafik ...."));
        l.schritt = QStringLiteral("Datenbank neu aufbauen, Grafik");
        GGBalken(o.fortschritt, 1, tabellen.size(), -1);
        GGBalken(o.fortschritt, 2, -1, 4);
        if (!datei.Öffnen(o.ziel))
            throw DBFehler(75, datei.Fehler());
        auto zeile = [&](const QString& z) {
            if (!datei.Zeile(z))
                throw DBFehler(75, datei.Fehler());
        };
        for (const QString& z : GrafbatKopfNAS(o.titel, o.datum, o.zeit))
            zeile(z);
        zeile(GrafbatBLATT(QStringLiteral("zvautneu.art"), QStringLiteral("zvautal.sym"), QStringLiteral("plotter.ins"),
                           QStringLiteral("ZVAUTneu.mde"), 500, true, QStringLiteral("g_color.ins")));
        const QString auswahl = o.epsg + QLatin1Char('_') + o.zone;
        if (auswahl == QLatin1String("25833_33") || auswahl == QLatin1String("25832_32"))
            zeile(GrafbatSYSTEM(QStringLiteral("BB:ETRS89_UTM") + o.zone + QStringLiteral(",proj=utm,zone=") + o.zone +
                                QStringLiteral(",ellps=GRS80,units=m,towgs84=0;0;0;0;0;0;0,no_defs")));
        zeile(GrafbatDDEFPunkt());
        zeile(GrafbatDARTPunkt());
        if (aus.EpsgFehlerZahl() > 0) {
            QString block = aus.EpsgFehlerText();
            if (block.endsWith(QLatin1String("\r\n")))
                block.chop(2);
            for (const QString& z : block.split(QStringLiteral("\r\n")))
                zeile(z);
        }

        Datenbank& db = aus.Db();
        Anweisung log = db.Vorbereiten(QStringLiteral(
            "INSERT INTO GgOutDaten (GgOutTblName, GgOutZeile, GgOutId, GgOutIdBezug, GgOutKey, GgOutKeyId, GgOutFlst, GgOutEbArt) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        Transaktion t(db);
        auto punkteSchreiben = [&] {
            l.schritt = QStringLiteral("Punkt");
            // The label counts the point records; the window repaints every hundredth.
            auto punkte = [&](qint64 n) { status(QString::number(n) + QStringLiteral(" Punkte exportiert...")); };
            if (!aus.PunktzeilenSchreiben(datei, punkte))
                throw DBFehler(75, datei.Fehler());
            const qint64 anzahl = aus.Punkte().Anzahl();
            if (anzahl % 100 != 0)
                punkte(anzahl);
            l.punktNr += anzahl;
        };

        // The table pass: tables in ascending name order, so the labels of AP_PTO are
        // written before the parcels that refer to them.
        bool punkteOffen = true;
        GGLinienSchritt linien(aus.Punkte());
        linien.RohAusgabe([&](const char* daten, std::size_t länge) {
            if (!datei.ZeileRoh(daten, qsizetype(länge)))
                throw DBFehler(75, datei.Fehler());
        });
        GGSchraffurSchritt schraffur(ggText, werteart, o.dxf, zone);
        std::unique_ptr<GGTextSchritt> texte;
        l.tabellenpass = true;
        std::vector<QString> linienobjektTabellen;   // tables holding records without a ring drawn from their position
        qint64 tabellenZähler = 1;
        for (const QString& tabelle : tabellen) {
            GGBalken(o.fortschritt, 1, -1, tabellenZähler++);
            if (tabelle == QLatin1String("Alkis"))
                continue;
            l.tabelle = tabelle;
            l.id.clear();
            Datensatz rs = Datensatz::TabelleLesen(nas, tabelle);
            if (rs.AmEnde())
                continue;
            const bool mitPosition = rs.FeldVorhanden(QStringLiteral("position"));
            QString linienCode;
            qint64 zähler = 0;
            for (; !rs.AmEnde(); rs.Nächster()) {
                ++zähler;
                l.schritt = QStringLiteral("PA/Ebene Zuordnung");
                l.id = rs.FeldVorhanden(QStringLiteral("id")) ? rs.Feld(QStringLiteral("id")).Text() : QString();
                if (punkteOffen) {
                    punkteSchreiben();
                    punkteOffen = false;
                }
                // A record without position (a link table's) goes straight to its end,
                // which shows the progress every tenth record.
                if (mitPosition) {
                    if (zähler == 1) {
                        l.obj.textCode = Code(QStringLiteral("TE"), 0, tabelle, ggText);
                        linienCode = Code(QStringLiteral("LI"), 0, tabelle, ggText);
                        if (o.schraffur && tabelle != QLatin1String("AX_Gebaeude"))
                            schraffur.ParameterTabelle(tabelle, protokoll);
                        if (tabelle == QLatin1String("AP_PTO"))
                            texte = std::make_unique<GGTextSchritt>(nas, zone, l.obj.textCode);
                    }
                    if (o.schraffur && tabelle == QLatin1String("AX_Gebaeude"))
                        schraffur.ParameterGebaeude(rs, protokoll);
                    QString code = linienCode;
                    if (tabelle == QLatin1String("AX_BesondereFlurstuecksgrenze"))
                        code = Code(QStringLiteral("LI"), GGGrenzart(rs.FeldVorhanden(QStringLiteral("artDerFlurstuecksgrenze"))
                                                                         ? rs.Feld(QStringLiteral("artDerFlurstuecksgrenze")).Text()
                                                                         : QString()),
                                    tabelle, ggText);
                    const GGLinienErgebnis li =
                        linien.Datensatz(tabelle, rs, code, &l.linienNr, zeile, &l.schritt, GGLinienTeil::OhneLinienobjekt);
                    if (li.linienobjekt && (linienobjektTabellen.empty() || linienobjektTabellen.back() != tabelle))
                        linienobjektTabellen.push_back(tabelle);
                    GGObjektSchreiben(tabelle, rs, li.linien, nas, db, l.obj, zeile, &l.schritt);
                    schraffur.Nutzungsobjekt(tabelle, rs, li.linien, l.obj, zeile, &l.schritt);
                    if (o.schraffur)
                        schraffur.Schraffur(tabelle, li.umriss, &l.schraffurNr, zeile, &l.schritt);
                    if (texte) {
                        l.schritt = QStringLiteral("Text");
                        texte->Datensatz(rs, zeile, &l.obj.textNr, [&](const GGTextZeile& tz) {
                            log.Zurücksetzen();
                            log.Binden(1, QStringLiteral("AP_PTO")).Binden(2, tz.zeile).Binden(3, tz.id).Binden(4, tz.idBezug)
                                .Binden(5, QStringLiteral("TE")).Binden(6, QString::number(tz.te))
                                .Binden(7, tz.flst.isNull() ? Wert() : Wert(tz.flst)).Binden(8, tz.code).Ausführen();
                        });
                    }
                }
                if (zähler % 10 == 0)
                    status(l.Zusammenfassung());
            }
            texte.reset();
        }
        // The lines of the records without a ring come after every other line record, so that
        // all other records keep the numbers they had before these lines were written.
        for (const QString& tabelle : linienobjektTabellen) {
            l.tabelle = tabelle;
            const QString code = Code(QStringLiteral("LI"), 0, tabelle, ggText);
            qint64 zähler = 0;
            for (Datensatz rs = Datensatz::TabelleLesen(nas, tabelle); !rs.AmEnde(); rs.Nächster()) {
                l.id = rs.FeldVorhanden(QStringLiteral("id")) ? rs.Feld(QStringLiteral("id")).Text() : QString();
                if (linien.Datensatz(tabelle, rs, code, &l.linienNr, zeile, &l.schritt, GGLinienTeil::NurLinienobjekt)
                        .linienobjekt &&
                    ++zähler % 10 == 0)
                    status(l.Zusammenfassung());
            }
        }
        t.Bestätigen();

        const QString summe = l.Zusammenfassung();
        zeile(QStringLiteral("*"));
        zeile(QStringLiteral("* ") + summe);
        if (aus.EpsgFehlerZahl() > 0)
            zeile(QStringLiteral("* GG-Export Error: ") + QString::number(aus.EpsgFehlerZahl()) + QStringLiteral(" EPSG-Fehler"));
        if (!datei.Abschließen())
            throw DBFehler(75, datei.Fehler());
        status(summe);
        erg.ok = true;
        erg.meldung = QStringLiteral("GG exportiert nach \"") + QFileInfo(o.ziel).fileName() + QStringLiteral("\"...");
        protokoll(QStringLiteral(", GG-Export komplett..."));
        QString ende = summe;
        ende.remove(QStringLiteral(" exportiert..."));
        status(ende + QStringLiteral(" nach ") + o.ziel.right(60) + QStringLiteral(" exportiert..."));
        erg.zusammenfassung = summe;
    } catch (const DBFehler& e) {
        datei.Verwerfen();
        // Until the table pass begins, the table and record are those the coordinate pass
        // visited last.
        if (!l.tabellenpass) {
            l.tabelle = aus.LetzteTabelle();
            l.id = aus.LetzteId();
        }
        if (e.nummer == 3265)
            erg.fehler = QStringLiteral("PositionNachGG: ") + e.beschreibung +
                         QStringLiteral(", Export eventuell unvollständig!\n"
                                        "Bitte importieren und exportieren Sie im Orbisan die Daten erneut!  ");
        else if (e.nummer == 75)
            erg.fehler = QStringLiteral("PositionNachGG: ") + e.beschreibung + QStringLiteral(", Pfad/Dateiname zu lang...");
        else
            erg.fehler = QStringLiteral("PositionNachGG: Err: ") + QString::number(e.nummer) + QLatin1Char(' ') + e.beschreibung +
                         QStringLiteral(", ") + l.tabelle + QStringLiteral(", ") + l.schritt + QStringLiteral(", ID: ") + l.id +
                         QStringLiteral(", ... und Abbruch...");
        if (e.nummer == 3265)   // what the file would have shown as its last lines
            protokoll(QStringLiteral(", * ") + l.letzterStatus);
        status(l.letzterStatus + QStringLiteral(", Datenbankexport abgebrochen..."));
        protokoll(QStringLiteral(", ERR: ") + e.beschreibung + QStringLiteral(", ") + l.tabelle + QStringLiteral(", yx") +
                  l.punktkennung + QStringLiteral(", GG-Export..."));
        protokoll(QStringLiteral(", Datenbankexport abgebrochen..., ") + l.schritt);
    }
    aus.Entfernen();
    GGBalken(o.fortschritt, 1, -1, 0);
    GGBalken(o.fortschritt, 2, -1, 0);
    erg.punkte = l.punktNr - 1;
    erg.linien = l.linienNr - 1;
    erg.texte = l.obj.textNr - 1;
    erg.schraffuren = l.schraffurNr - 1;
    erg.objekte = l.obj.objektNr - 1;
    erg.epsgFehler = aus.EpsgFehlerZahl();
    return erg;
}

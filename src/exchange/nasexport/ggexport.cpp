/*
 * Runs the whole export of a NAS database into one GRAFBAT file: preparation, indexes, coordinate
 * pass, header, points, table pass and closing lines. The order matters, since the header lists
 * the EPSG errors of the coordinate pass and the lines of the table pass refer to points numbered
 * before. `GGLauf` carries the running numbers, the current step and the current record through
 * the steps. A DBFehler from any of them ends in one handler, which discards the output and builds
 * the messages from that state. The working files are removed after success and after such an
 * error alike.
 */
#include "ggexport.h"

#include "ggarbeitsdb.h"
#include "gglauf.h"
#include "exchange/nasexport/tabellenpass/ggtabellenpass.h"
#include "ggpunkte.h"
#include "ggvorbereitung.h"

#include "common/atomar.h"
#include "common/katalog.h"
#include "common/prozesssperre.h"
#include "common/text.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "exchange/grafbat_datei.h"
#include "exchange/grafbat_zeilen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <chrono>

namespace {

// A file that cannot be opened gives an empty text and no error, so a missing catalogue does not
// stop the run here.
QString DateiText(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());   // Windows-1252 catalogues: codes and names are ASCII
}

using Uhr = std::chrono::steady_clock;

double Sekunden(Uhr::time_point von, Uhr::time_point bis) { return std::chrono::duration<double>(bis - von).count(); }

// The phases of a run, one after the other: each ends where the next begins.
class Phasenuhr
{
public:
    // Keeps a reference to the list, which must outlive the clock. The steady clock is not moved
    // by a change of the system time.
    explicit Phasenuhr(std::vector<GGPhase>& ziel) : ziel_(ziel), marke_(Uhr::now()) {}
    void Ende(const char* name)
    {
        // One reading is both the end of this phase and the start of the next, so no time is lost
        // between them.
        const Uhr::time_point jetzt = Uhr::now();
        ziel_.push_back({QString::fromUtf8(name), Sekunden(marke_, jetzt)});
        marke_ = jetzt;
    }

private:
    std::vector<GGPhase>& ziel_;
    Uhr::time_point marke_;
};

}  // namespace

QString GGLieferungsId(const QString& id)
{
    // The reader writes "'" after every lower-case letter (identifiers that differ only in
    // case stay apart); an identifier of the delivery holds no "'" of its own (an NCName).
    QString r;
    r.reserve(id.size());
    for (qsizetype i = 0; i < id.size(); ++i) {
        r += id[i];
        // A character that differs from its upper case is a lower-case letter, and only the "'"
        // right after it is dropped: "DEa'b'" becomes "DEab". A "'" after a digit or a capital
        // stays.
        if (id[i].toUpper() != id[i] && i + 1 < id.size() && id[i + 1] == QLatin1Char('\''))
            ++i;
    }
    return r;
}

// A DBFehler does not leave this function: it becomes the error texts of the result. The counts
// are filled in either way, so after a failure they tell how far the run came.
GGExportErgebnis PositionNachGG(Datenbank& nas, const GGExportOptionen& o)
{
    GGExportErgebnis erg;
    GGLauf l;
    auto status = [&](const QString& t) {
        // Kept even without a callback, because the error handler builds its last messages from
        // it.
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
    // Zone "33" gives 33 with the full meridian and 3 without; an empty zone or one that is no
    // number gives 0.
    const int zone = o.zone.isEmpty() ? 0 : (o.vollerMeridian ? o.zone.right(2) : o.zone.right(1)).toInt();
    l.obj.ggText = ggText;
    l.obj.zone = zone;
    l.obj.datum = o.datum;

    GGArbeitsdatenbank aus;
    GrafbatDatei datei;
    Phasenuhr phase(erg.phasen);
    bool sammeln = false;   // the coordinate pass runs
    try {
        VorbereitungRückmeldung vr;
        vr.status = status;
        vr.protokoll = protokoll;
        vr.fehler = [&](int anzahl, const QString& erste) {
            // The protocol entry stays on one line, so line feeds become blanks. The replacement
            // works on a copy, and the callback below gets the text unchanged.
            protokoll(QStringLiteral(", ") + QString::number(anzahl) + QStringLiteral(" Fehler: ") +
                      QString(erste).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            if (o.vorbereitungsFehler)
                o.vorbereitungsFehler(anzahl, erste);
        };
        vr.fortschritt = o.fortschritt;
        VorbereitungGGOUT(nas, vr);
        phase.Ende("Vorbereitung");

        status(QStringLiteral("Datenbank umstrukturieren..."));
        // Time and process id keep runs that share a working folder apart. `Erstellen` deletes a
        // file of the same name, and the spill file takes its name from this one.
        aus.Erstellen(QDir(o.arbeitsordner).filePath(QStringLiteral("_tmp_DAO_ALKISout_") +
                                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                                                     QLatin1Char('_') + QString::number(ProzessKennung()) +
                                                     QStringLiteral(".sqlite")));
        Transaktion indizes(nas);
        for (const auto& [tabelle, feld] : {std::pair{"AP_LPO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
                                            std::pair{"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
                                            std::pair{"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt", "AX_Aufnahmepunkt"}}) {
            const QString t = QString::fromUtf8(tabelle), f = QString::fromUtf8(feld);
            // A delivery need not have these link tables, and an index left by an earlier export
            // of the same database is kept.
            if (DAO_TableExists(nas, t) && !DAO_IndexExists(nas, t, f))
                DAO_CreateIndex(nas, t, f, false, false, QString());
        }
        indizes.Bestätigen();
        phase.Ende("Arbeitsdaten und Indizes");
        GGBezugssystem system{o.epsg, o.zone, o.höhensystem, o.epsgFrage};
        // The pass has a step of its own: a position it refuses is named with it.
        l.schritt = QStringLiteral("Datenbank umstrukturieren (Koordinaten)");
        // Stays true when the pass throws, which tells the handler that the point identifier comes
        // from `aus`.
        sammeln = true;
        aus.KoordinatenSammeln(nas, system, status, o.fortschritt);
        sammeln = false;
        phase.Ende("Koordinaten sammeln");

        // The file and its header, then the point records straight into it; the label shows
        // the header step after the points, as the steps run.
        const QStringList tabellen = GGTabellen(nas);
        l.schritt = QStringLiteral("Datenbank neu aufbauen, Grafik");
        // The target is opened only after the coordinate pass, so a refused position ends the run
        // before the output is begun.
        if (!datei.Öffnen(o.ziel))
            throw DBFehler(datei.FehlerNummer(), datei.Fehlerbeschreibung());
        // Turns a failed write into a DBFehler, so the lines below need no check of their own.
        auto zeile = [&](const QString& z) {
            if (!datei.Zeile(z))
                throw DBFehler(datei.FehlerNummer(), datei.Fehlerbeschreibung());
        };
        for (const QString& z : GrafbatKopfNAS(o.titel, o.datum, o.zeit))
            zeile(z);
        zeile(GrafbatBLATT(QStringLiteral("zvautneu.art"), QStringLiteral("zvautal.sym"), QStringLiteral("plotter.ins"),
                           QStringLiteral("ZVAUTneu.mde"), 500, true, QStringLiteral("g_color.ins")));
        const QString auswahl = o.epsg + QLatin1Char('_') + o.zone;
        // Only these two pairs get a SYSTEM line: EPSG 25833 with zone 33 names "BB:ETRS89_UTM33"
        // and "zone=33". Other systems go without one.
        if (auswahl == QLatin1String("25833_33") || auswahl == QLatin1String("25832_32"))
            zeile(GrafbatSYSTEM(QStringLiteral("BB:ETRS89_UTM") + o.zone + QStringLiteral(",proj=utm,zone=") + o.zone +
                                QStringLiteral(",ellps=GRS80,units=m,towgs84=0;0;0;0;0;0;0,no_defs")));
        zeile(GrafbatDDEFPunkt());
        zeile(GrafbatDARTPunkt());
        // The count decides, not the text: the error block holds its heading even when no error
        // was found.
        if (aus.EpsgFehlerZahl() > 0) {
            QString block = aus.EpsgFehlerText();
            // Without the chop, `split` would give an empty last line, and that would be written
            // to the file.
            if (block.endsWith(QLatin1String("\r\n")))
                block.chop(2);
            for (const QString& z : block.split(QStringLiteral("\r\n")))
                zeile(z);
        }
        phase.Ende("Kopf");

        l.schritt = QStringLiteral("Datenbank neu aufbauen, Punkte");
        if (aus.EpsgFehlerZahl() > 0)
            protokoll(QStringLiteral(", ") + QString::number(aus.EpsgFehlerZahl()) + QStringLiteral(" EPSG-Fehler, siehe OUT-Datei") +
                      (o.epsgFehlerliste.isEmpty() ? QString()
                                                   : QStringLiteral(" \"") + PfadText(QFileInfo(o.epsgFehlerliste).fileName()) + QLatin1Char('"')) +
                      QStringLiteral("..."));
        // The points are written once the table pass visits a record; with none, there are none.
        GGPunkteAufbauen(aus, nas, {ggText, o.grenzeStufe, o.grenzeWert, zone, o.datum}, status, o.fortschritt,
                         &l.punktkennung, GGTabellenMitSätzen(nas, tabellen) ? &datei : nullptr);
        aus.Punkte().TabellenFreigeben();   // the table pass finds points, it needs no bookings
        phase.Ende("Punkte nummerieren und schreiben");

        status(QStringLiteral("Datenbank neu aufbauen, Grafik ...."));
        l.schritt = QStringLiteral("Datenbank neu aufbauen, Grafik");
        GGBalken(o.fortschritt, 1, tabellen.size(), -1);
        GGBalken(o.fortschritt, 2, -1, 4);

        // Handed to the table pass as a callback. The point number moves on only here, so
        // `erg.punkte` stays 0 when the pass does not call it.
        auto punkteSchreiben = [&] {
            l.schritt = QStringLiteral("Punkt");
            // The label counts the point records; the window repaints every hundredth.
            auto punkte = [&](qint64 n) { status(QString::number(n) + QStringLiteral(" Punkte exportiert...")); };
            if (!aus.PunktzeilenSchreiben(datei, punkte))
                throw DBFehler(datei.FehlerNummer(), datei.Fehlerbeschreibung());
            const qint64 anzahl = aus.Punkte().Anzahl();
            // With 250 points the callback has shown 100 and 200, and 250 follows here. With 300
            // the last hundred has been shown already.
            if (anzahl % 100 != 0)
                punkte(anzahl);
            l.punktNr += anzahl;
        };

        // The table pass: tables in ascending name order, so the labels of AP_PTO are
        // written before the parcels that refer to them.
        GGTabellenpassOptionen to;
        to.ggText = ggText;
        to.werteart = werteart;
        to.zone = zone;
        to.schraffur = o.schraffur;
        to.dxf = o.dxf;
        to.schritteMessen = o.schritteMessen;
        to.nebeneinander = o.nebeneinander;
        to.status = status;
        to.auslassung = [&](const QString& t) {
            // An omission goes to its own callback or, without one, to the protocol, but not to
            // both from here.
            if (o.auslassung)
                o.auslassung(t);
            else
                protokoll(t);
        };
        to.fortschritt = o.fortschritt;
        to.punkteSchreiben = punkteSchreiben;
        // Set right before the call: from now on the handler takes the table and record from `l`
        // and no longer from the coordinate pass.
        l.tabellenpass = true;
        GGTabellenpassZeiten zeiten;
        GGTabellenpass(nas, tabellen, aus.Punkte(), to, l, datei, &zeiten);
        phase.Ende("Tabellendurchgang");
        // These times are parts of the table pass, and some run alongside others, so they must not
        // be added to the total.
        if (o.schritteMessen)
            for (const auto& [name, sekunden] :
                 {std::pair{"  Linien", zeiten.linien}, {"  Objekte", zeiten.objekte}, {"  Nutzung und Schraffur", zeiten.nutzung},
                  {"  Texte", zeiten.texte}, {"  Linienobjekte (Schlussdurchgang)", zeiten.linienobjekte},
                  {"  Lesen, drei von sieben vorbereiten (nebenher)", zeiten.lesen},
                  {"  Die anderen vorbereiten (nebenher)", zeiten.vorbereiten},
                  {"  Warten auf das Lesen", zeiten.warten}})
                erg.phasen.push_back({QString::fromUtf8(name), sekunden});

        // Taken after the table pass, when the running numbers are final; the file, the status and
        // the result all use this one text.
        const QString summe = l.Zusammenfassung();
        zeile(QStringLiteral("*"));
        zeile(QStringLiteral("* ") + summe);
        if (aus.EpsgFehlerZahl() > 0)
            zeile(QStringLiteral("* GG-Export Error: ") + QString::number(aus.EpsgFehlerZahl()) + QStringLiteral(" EPSG-Fehler"));
        // With `zurückhalten` the file is only completed here and then handed over, so whoever
        // holds it decides what becomes of it.
        if (!(o.zurückhalten ? datei.Fertigstellen() : datei.Abschließen()))
            throw DBFehler(datei.FehlerNummer(), datei.Fehlerbeschreibung());
        if (o.zurückhalten) {
            std::unique_ptr<AtomarDatei> fertig = datei.Abgeben();
            // The size must be read before the move below, which leaves `fertig` empty.
            if (QFile inhalt; fertig && fertig->InhaltÖffnen(inhalt))
                erg.größe = inhalt.size();
            o.zurückhalten->Halten(std::move(fertig));
        }
        status(summe);
        erg.ok = true;
        erg.meldung = QStringLiteral("GG exportiert nach \"") + PfadText(QFileInfo(o.ziel).fileName()) + QStringLiteral("\"...");
        protokoll(QStringLiteral(", GG-Export komplett..."));
        QString ende = summe;
        // The closing word is taken off and put back after the path, so that the target stands
        // inside the sentence. Of a long path only the last 60 characters are shown.
        ende.remove(QStringLiteral(" exportiert..."));
        status(ende + QStringLiteral(" nach ") + PfadText(o.ziel.right(60)) + QStringLiteral(" exportiert..."));
        erg.zusammenfassung = summe;
        phase.Ende("Abschluss");
    } catch (const DBFehler& e) {
        // Read before `Verwerfen` gives the file up. The text is empty when the data and not the
        // file caused the error, and `dateiFehler` is then left unset.
        if (!datei.Fehler().isEmpty())
            erg.dateiFehler = QStringLiteral("Fehler: [") + PfadText(o.ziel) +
                              QStringLiteral(" kann nicht geschrieben werden: ") + datei.Fehler() + QLatin1Char(']');
        datei.Verwerfen();
        // Until the table pass begins, the table and record are those the coordinate pass
        // visited last; a point location that pass refused names its point.
        if (!l.tabellenpass) {
            l.tabelle = aus.LetzteTabelle();
            l.id = aus.LetzteId();
        }
        if (sammeln)
            l.punktkennung = aus.LetztePunktkennung();
        // The record as the delivery names it, and the delivery's texts as a protocol shows
        // them (a line at most, no control characters).
        const QString id = ProtokollText(GGLieferungsId(l.id));
        const QString kennung = ProtokollText(l.punktkennung);
        // Called twice, with the full description and with a reference to the ERR line, so both
        // messages agree in everything else. Table, step and id appear only for numbers other than
        // 3265 and 75.
        auto meldung = [&](const QString& beschreibung) {
            if (e.nummer == 3265)
                return QStringLiteral("PositionNachGG: ") + beschreibung +
                       QStringLiteral(", Export eventuell unvollständig!\n"
                                      "Bitte importieren und exportieren Sie im Orbisan die Daten erneut!  ");
            if (e.nummer == 75)
                return QStringLiteral("PositionNachGG: ") + beschreibung + QStringLiteral(", Pfad/Dateiname zu lang...");
            return QStringLiteral("PositionNachGG: Err: ") + QString::number(e.nummer) + QLatin1Char(' ') + beschreibung +
                   QStringLiteral(", ") + l.tabelle + QStringLiteral(", ") + l.schritt + QStringLiteral(", ID: ") + id +
                   QStringLiteral(", ... und Abbruch...");
        };
        erg.fehler = meldung(e.beschreibung);
        // The protocol's ERR line already holds the description (with a refused value).
        erg.fehlerProtokoll = meldung(QStringLiteral("(siehe ERR)"));
        // Must come before the next `status` call, which overwrites `letzterStatus` with the text
        // about the abort.
        if (e.nummer == 3265)   // what the file would have shown as its last lines
            protokoll(QStringLiteral(", * ") + l.letzterStatus);
        status(l.letzterStatus + QStringLiteral(", Datenbankexport abgebrochen..."));
        protokoll(QStringLiteral(", ERR: ") + e.beschreibung + QStringLiteral(", ") + l.tabelle + QStringLiteral(", yx") +
                  kennung + QStringLiteral(", GG-Export..."));
        protokoll(QStringLiteral(", Datenbankexport abgebrochen..., ") + l.schritt);
    }
    // Removes the working database and the spill file on both ways out; the EPSG error count read
    // below survives it.
    aus.Entfernen();
    GGBalken(o.fortschritt, 1, -1, 0);
    GGBalken(o.fortschritt, 2, -1, 0);
    // Each running number is the next free one, so the count is one less: after 250 points it
    // stands at 251.
    erg.punkte = l.punktNr - 1;
    erg.linien = l.linienNr - 1;
    erg.texte = l.obj.textNr - 1;
    erg.schraffuren = l.schraffurNr - 1;
    erg.objekte = l.obj.objektNr - 1;
    erg.epsgFehler = aus.EpsgFehlerZahl();
    return erg;
}

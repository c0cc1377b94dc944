#include "ggexport_registrieren.h"
#include "common/anzeigetext.h"
#include "common/zitat.h"

#include "ggexport.h"
#include "ggfehlerliste.h"

#include "common/atomar.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/katalog.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "exchange/txtschraff.h"
#include "mainwindow/FormDatenbank.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTime>
#include <algorithm>
#include <limits>

namespace {

double Grenze(const QString& schlüssel, double vorgabe)
{
    double w = 0;
    try {
        if (ZahlLesen(DateiWertLesen(PfadNormalisieren(KatavoDatPfad()), schlüssel), &w) && w != 0)
            return w;
    } catch (...) {
    }
    return vorgabe;
}

bool Exportieren(const QString& datei, Datenbank& db, bool fürDxf)
{
    FormALKIS* f = FormALKISInstanz();
    GGExportOptionen o;
    o.ziel = datei;
    o.configOrdner = QFileInfo(KatalogPfad(QStringLiteral("ALKIS_GG.dat"))).absolutePath();
    o.arbeitsordner = tempArbeitsverzeichnis.isEmpty() ? QFileInfo(datei).absolutePath() : tempArbeitsverzeichnis;
    o.epsg = EPSG;
    o.zone = EPSGZone;
    o.höhensystem = KoordinatenreferenzsystemHöhe;
    o.vollerMeridian = f && f->chkSQLMeridianKZ->checkState() == Qt::Checked;
    // An unattended run always hatches; a greyed box counts as off.
    o.schraffur = BatchStill || (f && f->chkSQLGGmitSchraffur->checkState() == Qt::Checked);
    o.dxf = fürDxf;
    // The refused coordinates of a DXF job are listed beside its drawing (the GRAFBAT file is
    // only its intermediate, in the working folder).
    if (fürDxf && f && !f->exportZiel.isEmpty())
        o.epsgFehlerliste = GGFehlerlisteDatei(f->exportZiel);
    if (FormDatenbank* h = Hauptfenster())
        o.titel = h->windowTitle();
    if (o.titel.isEmpty())
        o.titel = QStringLiteral("Katavo");
    o.datum = SystemDatum(QDate::currentDate());
    o.zeit = SystemUhrzeit(QTime::currentTime());
    o.grenzeStufe = Grenze(QStringLiteral("PAT_ALKISGG_LST"), 2300);
    o.grenzeWert = Grenze(QStringLiteral("PAT_ALKISGG_SP"), 0.06);
    o.protokoll = [f](const QString& t) {
        if (f)
            f->Log(t);
    };
    // An unattended run that succeeds leaves no log: what it left out of the file goes to its
    // error output as well (and with the log into the ".err" file of a run that fails).
    o.auslassung = [f](const QString& t) {
        if (f)
            f->AusgabeFehler(t.startsWith(QLatin1String(", ")) ? t.mid(2) : t);
    };
    o.status = [f](const QString& t) {
        if (f)
            AnzeigeSetzen(f->Label1, t);
        DoEvents();
    };
    o.fortschritt = [f](int balken, qint64 maximum, qint64 wert) {
        if (!f)
            return;
        QProgressBar* b = balken == 1 ? f->sevProgressBar1 : f->sevProgressBar2;
        if (maximum >= 0)
            b->setMaximum(int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
        // A value beyond the maximum would be ignored by the bar: it shows it full.
        if (wert >= 0)
            b->setValue(int(std::min<qint64>(wert, b->maximum())));
    };
    // One box per pass of the preparation, in an interactive run only; the protocol has them
    // either way.
    o.vorbereitungsFehler = [](int anzahl, const QString& erste) {
        if (BatchStill)
            return;
        const QString text = erste + QStringLiteral("\n(%1 Fehler in diesem Durchgang)").arg(anzahl);
        Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    };
    o.epsgFrage = [f] {
        const QString system = EPSG + QLatin1Char('_') + EPSGZone;
        if (BatchStill) {
            // Nobody can answer. Data without a known system of their own get the run's
            // (code 0000) system; where the file's system is known, a position in another
            // one (a local system) is not taken for it: it is refused and listed.
            const bool zuordnen = EPSG.isEmpty() || EPSG == QLatin1String("0000");
            if (f)
                f->Log(QStringLiteral(", EPSG-Code unbekannt: ") + SatzText(system) +
                       (zuordnen ? QStringLiteral(" allen folgenden unbekannten Daten zugeordnet (unbeaufsichtigt: Ja)")
                                 : QStringLiteral(" keinen Daten eines anderen Systems zugeordnet (unbeaufsichtigt: Nein)")));
            return zuordnen;
        }
        return Meldungen().Zeigen(QStringLiteral("EPSG-Code unbekannt! Soll der EPSG-Code ") + SatzText(system) +
                                      QStringLiteral(" allen folgenden unbekannten Daten zugeordnet werden?   "),
                                  QStringLiteral("EPSG-Code zuordnen?"), Knöpfe::JaNein, Symbol::Frage,
                                  Antwort::Ja) == Antwort::Ja;
    };
    // An unattended run decides its success only after the export (nothing drawn of a file
    // with objects is a failure): its GRAFBAT file, and the text extract made from it, join
    // the run's held-back outputs, the GRAFBAT file first, which stand only with that success;
    // a failed run leaves outputs of an earlier run as they were. The DXF job's file is an
    // intermediate of its own.
    ZurückgehalteneAusgaben* halten = BatchStill && !fürDxf ? &LaufAusgaben() : nullptr;
    o.zurückhalten = halten;
    const GGExportErgebnis e = PositionNachGG(db, o);
    if (!e.ok) {
        if (!BatchStill)
            Meldungen().Zeigen(e.fehler, QStringLiteral("ALKIS-Export"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        else if (f)
            f->Log(QStringLiteral(", ") + QString(e.fehlerProtokoll).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (BatchStill && f && !e.dateiFehler.isEmpty())
            f->AusgabeFehler(e.dateiFehler);
        return false;
    }
    ALKISExportMeldung = e.meldung;
    NASExportSätze = e.punkte + e.linien + e.texte + e.schraffuren + e.objekte;
    if (halten && BatchGGTextSchraffur) {
        // The extract is read from the GRAFBAT file that waits for its place. One that cannot
        // be written, or a GRAFBAT file that cannot be read back in full (it cannot be opened
        // again, its reading breaks off, it is shorter than it was written), fails the run as an
        // output that cannot take its place does: the error output and the protocol name it and
        // the reason, and nothing of the run is placed.
        QFile ein;
        QString grund;
        if (!halten->InhaltÖffnen(datei, ein))
            grund = QStringLiteral("Fehler: [") + PfadText(datei) + QStringLiteral(" kann nicht gelesen werden]");
        else if (!DefAusgabeGGout(datei, QStringLiteral("te;sch"), halten, &ein, &grund))
            grund = QStringLiteral("Fehler: [") + grund + QLatin1Char(']');
        else if (ein.pos() != e.größe)
            grund = QStringLiteral("Fehler: [") + PfadText(datei) + QStringLiteral(" kann nicht gelesen werden: sie endet nach ") +
                    QString::number(ein.pos()) + QStringLiteral(" von ") + QString::number(e.größe) +
                    QStringLiteral(" Bytes]");
        if (!grund.isEmpty()) {
            if (f)
                f->AusgabeFehler(grund);
            ALKISExportMeldung.clear();
            return false;
        }
    }
    return true;
}

}  // namespace

void NasExportRegistrieren()
{
    NasExporte().grafbat = Exportieren;
}

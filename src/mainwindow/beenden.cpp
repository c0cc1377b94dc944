#include "mainwindow/beenden.h"

#include "common/atomar.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/mausrad.h"
#include "common/meldung.h"
#include "common/zahlenformat.h"
#include "database/dao.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/start.h"
#include "nasimport/nasstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

void EigeneDateiLöschen(const QString& ordner, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    for (const char* zusatz : {"", "-journal", "-wal", "-shm"}) {
        const QString pfad = ordner + name + QString::fromLatin1(zusatz);
        if (DateiVorhanden(pfad))
            QFile::remove(pfad);
    }
}

}  // namespace

void TemporäreDateienBeimBeenden(const QString& ordner)
{
    if (ordner.isEmpty())
        return;
    EigeneDateiLöschen(ordner, ALKISDatenbankDatei);
    EigeneDateiLöschen(ordner, KachelDatenbankDatei);
    EigeneDateiLöschen(ordner, ALKISCsvDatei);
    TemporäreDateienLöschen(ordner,
                            {QStringLiteral("tmp_dao_GGVis.mdb"), QStringLiteral("tmp_dao_GGVis.sqlite"),
                             QStringLiteral("tmp_dao_GGVis.out"), QStringLiteral("tmp_dao_GGVis.out.prn")},
                            {QStringLiteral("_tmpDAOdbFile*"), QStringLiteral("_tmp_DAODB_QGIS_*"),
                             QStringLiteral("_tmp_katavo_*"), QStringLiteral("tmp_dao_GGVis_*"),
                             QStringLiteral("#katavo_*"), QStringLiteral(".#katavo_*")});
    // What this takes back of killed runs, in however many folders, is said in one message.
    RückwegMeldungen zurückgenommen;
    ProzessDateienLöschen(ordner, true);
}

void EigeneDateienUndSperreFreigeben()
{
    // Without the lock the process's number may be another running instance's: its files
    // are then not this one's to remove.
    LaufAusgaben().Verwerfen();
    if (!InstanzSperre().Genommen())
        return;
    TemporäreDateienBeimBeenden(tempArbeitsverzeichnis);
    InstanzSperre().Freigeben();
}

bool Beenden_Click(const BeendenUmgebung& u)
{
    if (ProgrammBeendet)
        return true;
    // 1
    if (BeendenNachfrage && !BatchStill &&
        Meldungen().Zeigen(BeendenFrage, QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) !=
            Antwort::Ja)
        return false;
    ProgrammBeendet = true;

    // 2: the process's number conversion back as the start found it.
    if (DezimalpunktGeändert) {
        ZahlenformatSetzen(QStringLiteral(","), QStringLiteral("."), true);
        DezimalpunktGeändert = false;
        if (Einstellung(QStringLiteral("PrüfeNummerFormatMitMeldung")) == QLatin1String("ja"))
            Meldungen().Zeigen(QStringLiteral("Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!   "),
                               QStringLiteral("Ländereinstellung - Dezimaltrennzeichen"), Knöpfe::Ok, Symbol::Warnung,
                               Antwort::Ok);
    }
    // 3-4: each step on its own; a failure skips only that step.
    try {
        if (u.demoTimerAus)
            u.demoTimerAus();
    } catch (...) {
    }
    try {
        if (u.spaltenbreitenSpeichern)
            u.spaltenbreitenSpeichern();
    } catch (...) {
    }
    // 5-6
    try {
        DAO_CloseAll(true);
    } catch (...) {
    }
    // What an unattended run still holds back was not placed at its successful end: it goes.
    LaufAusgaben().Verwerfen();
    TemporäreDateienBeimBeenden(tempArbeitsverzeichnis);
    // 7-8
    MouseWheelUnhookAll();
    InstanzSperre().Freigeben();
    // 9
    if (u.prozessEnde)
        u.prozessEnde(ProgrammExitCode);
    else
        QCoreApplication::exit(ProgrammExitCode);
    return true;
}

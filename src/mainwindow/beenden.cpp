#include "mainwindow/beenden.h"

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

#include <vector>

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

std::vector<std::function<void(bool)>>& Zurückgehalten()
{
    static std::vector<std::function<void(bool)>> l;
    return l;
}

// Places or drops what an unattended run held back; each only once.
void ZurückgehalteneAbschließen(bool erfolg)
{
    std::vector<std::function<void(bool)>> l;
    l.swap(Zurückgehalten());
    for (const auto& abschluss : l)
        try {
            abschluss(erfolg);
        } catch (...) {
        }
}

}  // namespace

void BeimBeendenEinsetzen(std::function<void(bool erfolg)> abschluss)
{
    if (abschluss)
        Zurückgehalten().push_back(std::move(abschluss));
}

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
    ProzessDateienLöschen(ordner, true);
}

void EigeneDateienUndSperreFreigeben()
{
    // Without the lock the process's number may be another running instance's: its files
    // are then not this one's to remove.
    ZurückgehalteneAbschließen(false);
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
    // What an unattended run held back appears only with its success.
    ZurückgehalteneAbschließen(ProgrammExitCode == 0);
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

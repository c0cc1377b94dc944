// The program's entry: the locale of its dates, the message service (interactive, or the
// recording one for unattended "/still" runs, which logs every message to the standard error
// stream), then the main window and its start-up sequence.
#include "albimport/alb_registrieren.h"
#include "common/ausgabekanal.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/programmname.h"
#include "exchange/geograf_registrieren.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/beenden.h"
#include "mainwindow/befehlszeile.h"
#include "mainwindow/datenladen.h"
#include "gridtools/hauptfenster.h"
#include "mainwindow/hauptzustand.h"
#include "map/fenster/karte_anbindung.h"
#include "services/FormMapLayerControl.h"
#include "nasimport/window/naszustand.h"
#include "output/kachel_formmap.h"
#include "output/kartendruck_anbinden.h"
#include "output/nachweis_anbinden.h"
#include "services/ortssuche_anbindung.h"
#include "services/FormWebService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Qt's messages, and those of the program's own that go through Qt, pass the last guard
    // of the error output as well.
    QtMeldungenSchützen();
    // An unattended run shows no window: without a display it runs offscreen.
    bool still = false;
    for (int i = 1; i < argc; ++i)
        still = still || QByteArray(argv[i]).toLower() == "/still";
    if (still && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Dates as the offices' systems write them where the machine names no locale.
    DeutschesGebietsschemaVorgeben();
    QApplication app(argc, argv);
    // the user's settings outside config/ go to the program's own folder (~/.config/Katavo)
    ProgrammNamenSetzen();
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(KatavoVersionHaupt).arg(KatavoVersionNeben).arg(KatavoVersionRevision));
    const QStringList argumente = QCoreApplication::arguments().mid(1);
    // The arguments as the system passed them (the application object took its own options
    // out of argv, as out of arguments()): Qt's text of a path holds U+FFFD for each byte
    // that is no UTF-8, and only the bytes name such a file.
    QList<QByteArray> argumentBytes;
    for (int i = 1; i < argc; ++i)
        argumentBytes << QByteArray(argv[i]);
    // Escape cancels the long job that is running, in every window.
    AbbruchTasteÜberwachen();

    // Qt's own dialog texts (file dialogs, overwrite questions) in German, like the program.
    QTranslator qtDeutsch;
    if (qtDeutsch.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtDeutsch);

    if (BefehlszeileStill(argumente)) {
        auto dienst = std::make_unique<AufzeichnenderMeldungsDienst>();
        dienst->protokoll = [](const QString& zeile) { FehlerausgabeZeile(zeile); };
        MeldungsDienstSetzen(std::move(dienst));
        ModalerDialogAusführer = [](QDialog&) { return int(QDialog::Rejected); };
        NASDialogAusführer = [](QDialog&) { return int(QDialog::Rejected); };
    } else {
        MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
        // A document the desktop cannot open is named in a message.
        DesktopStarterEinrichten();
    }
    // On every way out of main, before the application object takes the launcher down.
    struct StarterAbmelden
    {
        ~StarterAbmelden() { DesktopStarterEntfernen(); }
    } starterAbmelden;

    // On every way out of main (a refused start too): this instance's work files and its lock go.
    struct SperreFreigeben
    {
        ~SperreFreigeben() { EigeneDateienUndSperreFreigeben(); }
    } sperreFreigeben;

    AlbLeserRegistrieren();
    GeografRegistrieren();
    OrtssucheAnbinden();

    StartUmgebung u;
    u.programmOrdner = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
    u.argumente = argumente;
    u.argumentBytes = argumentBytes;
    // A current folder that cannot be named (removed meanwhile, or deeper than a path can
    // be) stays empty: the command line then refuses names relative to it.
    u.arbeitsordner = QDir::currentPath();
    if (char* ordner = ::getcwd(nullptr, 0)) {
        u.arbeitsordnerBytes = ordner;
        std::free(ordner);
    }
    if (u.arbeitsordner.isEmpty() || u.arbeitsordnerBytes.isEmpty()) {
        u.arbeitsordner.clear();
        u.arbeitsordnerBytes.clear();
    }
    u.wfs = WfsStandardOrt();

    DatenLadenAnbinden();
    GridWerkzeugeAnbinden();
    FlurstücksnachweisAnbinden();
    KartendruckAnbinden();
    KarteAnbinden();
    LayerControlAnbinden();
    KachelnAnbinden();
    WebServiceKatalogAnbinden();
    FormDatenbank fenster;
    KarteMitHauptfensterVerbinden(fenster);
    const StartErgebnis start = fenster.Form_Load(u);
    if (!start.ok)
        return start.exitCode;
    if (ProgrammBeendet)
        return ProgrammExitCode;
    if (!fenster.isVisible())
        fenster.show();
    const int code = app.exec();
    return ProgrammExitCode != 0 ? ProgrammExitCode : code;
}

/*
 * Lets the user open single configuration files in an external editor and save or restore the
 * whole configuration folder as a zip file. FormOptionenSystemZeigen first calls Form_Load, which
 * tests whether the folder can be written, and shows the dialog only if it can. The three actions
 * work on the same folder path, config, and report through Meldungen(). Each one stops at the
 * first refusal or failure, and its return value tells the caller whether it went through.
 */
#include "mainwindow/FormSystemoptionen.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/textdatei.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/konfigsicherung.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString TitelSicherung = QStringLiteral("Katavo Systemsicherung");
const QString ZipFilter = QStringLiteral("Zip-Datei (*.zip)");

// Shows text and title as the backup functions supplied them; used for a failed backup and a
// failed restore alike.
void Fehlermeldung(const SicherungsErgebnis& e)
{
    Meldungen().Zeigen(e.text, e.titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
}

}  // namespace

// Without a folder given, the config folder below ProgrammOrdner is used. The constructor neither
// tests write access nor calls Form_Load; that is left to the caller.
FormOptionenSystem::FormOptionenSystem(QWidget* eltern, const QString& configOrdner) : QDialog(eltern)
{
    setObjectName(QStringLiteral("FormOptionenSystem"));
    setWindowTitle(QStringLiteral("Systemeinstellungen Katavo/Orbisan"));
    config = configOrdner.isEmpty() ? ProgrammOrdner + QStringLiteral("/config/") : configOrdner;
    // File names are joined to config without a separator, so it must end in a slash: "D:/k"
    // becomes "D:/k/", and "D:/k/" stays as it is.
    if (!config.endsWith(QLatin1Char('/')))
        config += QLatin1Char('/');

    auto* sevFrame1 = new QGroupBox(this);
    Label5 = KlartextLabelNeu(QStringLiteral("ACHTUNG! "), sevFrame1);
    Label6 = KlartextLabelNeu(QStringLiteral("Folgende Konfigurationsdateien können händisch ergänzt oder korrigiert werden. "
                                             "Fehlvorgaben können zu Instabilitäten und falschen Ergebnissen des Systems "
                                             "führen! Eventuell muss ein Neustart des Programms durchgeführt werden."),
                              sevFrame1);
    Label6->setWordWrap(true);
    auto* fl = new QVBoxLayout(sevFrame1);
    fl->addWidget(Label5);
    fl->addWidget(Label6);

    ComboOptAlkisEditDat = new QLineEdit(QStringLiteral("Katavo.dat"), this);
    ComboOptAlkisEditDat->setObjectName(QStringLiteral("ComboOptAlkisEditDat"));
    ComboOptAlkisEditDatListe = new QListWidget(this);
    ComboOptAlkisEditDatListe->setObjectName(QStringLiteral("ComboOptAlkisEditDatListe"));
    ComboOptAlkisEditDatListe->addItems(
        {QStringLiteral("Katavo.dat"), QStringLiteral("ALB_DatenbankSpalten.dat"), QStringLiteral("ALKIS_EPSG.dat"),
         QStringLiteral("ALKIS_Gemarkungen.dat"), QStringLiteral("ALKIS_GG.dat"), QStringLiteral("ALKIS_Knoten.dat"),
         QStringLiteral("ALKIS_Nutzungsart.dat"), QStringLiteral("ALKIS_ObjektartKennung.dat"),
         QStringLiteral("ALKIS_Objektreduzierung.dat"), QStringLiteral("ALKIS_WebMapDienst.dat"),
         QStringLiteral("ALKIS_Werteart.dat"), QStringLiteral("ALKIS_Zuordnung.dat")});
    // The link runs one way: a selected entry is copied into the edit field, while typing there
    // leaves the list alone. The edit button reads only the field, so a file that is not listed
    // can be named too.
    connect(ComboOptAlkisEditDatListe, &QListWidget::currentTextChanged, ComboOptAlkisEditDat, &QLineEdit::setText);

    auto* Label1 = KlartextLabelNeu(QStringLiteral("Sicherung:"), this);
    cmdSicherung = new QPushButton(QStringLiteral("erstellen"), this);
    cmdSicherung->setObjectName(QStringLiteral("cmdSicherung"));
    cmdSicherung->setToolTip(QStringLiteral("Sicherung aller Systemdateien in eine ZIP-Datei"));
    smdZurück = new QPushButton(QStringLiteral("zurücklesen"), this);
    smdZurück->setObjectName(QStringLiteral("smdZurück"));
    smdZurück->setToolTip(QStringLiteral("Sicherung aller Systemdateien in eine ZIP-Datei"));
    auto* Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setStyleSheet(QStringLiteral("color: #C0C0C0"));
    btnOptAlkisEditDat = new QPushButton(QStringLiteral("edit"), this);
    btnOptAlkisEditDat->setObjectName(QStringLiteral("btnOptAlkisEditDat"));
    Command1 = new QPushButton(QStringLiteral("weiter"), this);
    Command1->setObjectName(QStringLiteral("Command1"));

    auto* l = new QGridLayout(this);
    l->addWidget(sevFrame1, 0, 0, 1, 2);
    auto* links = new QVBoxLayout;
    links->addWidget(ComboOptAlkisEditDat);
    links->addWidget(ComboOptAlkisEditDatListe);
    l->addLayout(links, 1, 0);
    auto* rechts = new QVBoxLayout;
    rechts->addWidget(Label1);
    rechts->addWidget(cmdSicherung);
    rechts->addWidget(smdZurück);
    rechts->addStretch(1);
    rechts->addWidget(Line1);
    rechts->addWidget(btnOptAlkisEditDat);
    rechts->addWidget(Command1);
    l->addLayout(rechts, 1, 1);
    resize(314, 322);

    connect(btnOptAlkisEditDat, &QPushButton::clicked, this, [this] { btnOptAlkisEditDat_Click(); });
    connect(cmdSicherung, &QPushButton::clicked, this, [this] { cmdSicherung_Click(); });
    connect(smdZurück, &QPushButton::clicked, this, [this] { smdZurück_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Tests write access by really creating a small file, looking for it and removing it again.
// Answers true only if the file was there after writing; otherwise a message is shown and the
// answer is false.
bool FormOptionenSystem::Form_Load()
{
    // The test file is this process's own: a start or this dialog of another instance never
    // removes it between the write and the check.
    const QString test = ProzessArbeitsname(config, QStringLiteral("#prüfe_schreibrecht#"), QStringLiteral(".dat"));
    QString fehler;
    bool gut = false;
    try {
        DateiSchreiben(test, ZeitStempel());
        gut = DateiVorhanden(test);
        if (gut)
            QFile::remove(test);
    } catch (const DateiFehler& f) {
        // Put in front of the general message below. If writing raises no error but the file is
        // not found, this stays empty and the message appears without a cause.
        fehler = QStringLiteral("Fehler: ") + f.Beschreibung() + QLatin1Char('\n');
    }
    if (gut)
        return true;
    Meldungen().Zeigen(fehler +
                           QStringLiteral("Es liegen keine Schreibrechte für Änderungen an den Systemdateien im "
                                          "Programmverzeichnis     \n") +
                           PfadText(config) + QStringLiteral("... vor!   \n\nBitte informieren Sie bei Bedarf Ihren "
                                                   "Systemadministrator!   "),
                       QStringLiteral("Änderungen an den Systemdateien nicht möglich!"), Knöpfe::Ok, Symbol::Fehler,
                       Antwort::Ok);
    return false;
}

// Returns what DateiSicherungAnlegen gave for the backup copy, or an empty string when no file was
// opened. A wrong or unknown name ends without a message; only a failed backup is reported.
QString FormOptionenSystem::btnOptAlkisEditDat_Click()
{
    const QString name = ComboOptAlkisEditDat->text().trimmed();
    // Only files of the configuration folder itself can be edited here.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    const QString pfad = config + name;
    if (!DateiVorhanden(pfad))
        return QString();
    // The copy has to exist before the editor opens, since the user may change the file from then
    // on. Without a copy the file is not opened.
    const QString kopie = DateiSicherungAnlegen(pfad);
    if (kopie.isEmpty()) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [Die Sicherungskopie von ") + PfadText(pfad) +
                               QStringLiteral(" konnte nicht angelegt werden] Die Datei wird nicht geöffnet!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return QString();
    }
    // When öffnen is set, it takes the place of the external program and gets the full path.
    if (öffnen)
        öffnen(pfad);
    else
        DateiExternÖffnen(pfad);
    return kopie;
}

// Answers true only after the zip file was written; a cancelled file dialog, a declined overwrite
// and an error all give false.
bool FormOptionenSystem::cmdSicherung_Click()
{
    // Starts in DialogOrdner, or in the home folder as long as that is empty.
    const QString datei = Meldungen().DateiSpeichern(QStringLiteral("Systemsicherung erstellen"),
                                                     DialogOrdner.isEmpty() ? QDir::homePath() : DialogOrdner, ZipFilter);
    if (datei.isEmpty())
        return false;
    if (DateiVorhanden(datei)) {
        // Compared with Ja and not with Nein, so any other answer also keeps the existing file.
        if (Meldungen().Zeigen(QStringLiteral("Datei schon vorhanden! Überschreiben?   "), TitelSicherung, Knöpfe::JaNein,
                               Symbol::Frage, Antwort::Nein) != Antwort::Ja)
            return false;
        DoEvents();
    }
    BildschirmMauszeiger(11);
    const SicherungsErgebnis e = KonfigurationSichern(config, datei);
    // Reset before the result is tested, so that the pointer is back to 0 for the error message as
    // well as for the success message.
    BildschirmMauszeiger(0);
    if (!e.ok) {
        Fehlermeldung(e);
        return false;
    }
    Meldungen().Zeigen(QStringLiteral("Zip-Systemsicherung    \n") + PfadText(datei) + QStringLiteral("   \nerfolgreich erstellt!   "),
                       TitelSicherung + QStringLiteral("   "), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    return true;
}

// Overwrites the configuration with the contents of a zip file, and answers true only if that
// succeeded.
bool FormOptionenSystem::smdZurück_Click()
{
    const QString datei = Meldungen().DateiÖffnen(QStringLiteral("Systemsicherung einlesen"),
                                                  DialogOrdner.isEmpty() ? QDir::homePath() : DialogOrdner, ZipFilter);
    if (datei.isEmpty())
        return false;
    if (DateiVorhanden(datei)) {
        // Both questions must be answered with Ja, one after the other; the first other answer
        // leaves before anything is overwritten.
        for (const QString& frage : {QStringLiteral("Systemsicherung einlesen? Alle Daten werden überschrieben!   "),
                                     QStringLiteral("Sollen die Systemdateien wirklich überschrieben werden?   ")}) {
            if (Meldungen().Zeigen(frage, TitelSicherung, Knöpfe::JaNein, Symbol::Fehler, Antwort::Nein) != Antwort::Ja)
                return false;
            DoEvents();
        }
    }
    BildschirmMauszeiger(11);
    // Source first, target second: here the zip file comes before the folder, the reverse of the
    // call that makes the backup.
    const SicherungsErgebnis e = KonfigurationZurücklesen(datei, config);
    BildschirmMauszeiger(0);
    if (!e.ok) {
        Fehlermeldung(e);
        return false;
    }
    // Settings held in memory may come from the files just replaced, so they are dropped. This is
    // done only after a successful restore; the error path above returns before it.
    EinstellungenCacheLeeren();
    Meldungen().Zeigen(QStringLiteral("Zip-Systemsicherung    \n") + PfadText(datei) + QStringLiteral("   \nerfolgreich nach \n") +
                           PfadText(config) + QStringLiteral("   \nentpackt!   "),
                       TitelSicherung + QStringLiteral("   "), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    return true;
}

void FormOptionenSystem::Command1_Click()
{
    accept();
}

// Uses the default configuration folder. If the write test fails, the user sees only its message
// and the dialog never appears.
void FormOptionenSystemZeigen(QWidget* eltern)
{
    FormOptionenSystem f(eltern);
    if (f.Form_Load())
        ModalAusführen(f);
}

// Save-as and export of the NAS data: a copy of the working database, the table view as
// ";"-separated text, the shown table as an Excel workbook, and the GRAFBAT and DXF targets
// (through the export services once they are there). Every output is written beside its
// target and renamed over it when complete, so a failed run leaves an older file intact.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/rohname.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "common/zahlenformat.h"
#include "common/zahlenformatwache.h"
#include "database/export.h"
#include "nasimport/window/eigene_dateien.h"
#include "nasimport/window/FormALKIS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

namespace {

// The targets in the order of their types 1 to 6; a target whose writer is not plugged in
// yet says so in its entry (a file dialog cannot disable one entry of its list).
QStringList SpeichernFilter()
{
    const bool gg = bool(NasExporte().grafbat), dxf = bool(NasExporte().dxf);
    const auto eintrag = [](const char* name, const char* muster, bool da) {
        return QString::fromUtf8(name) + (da ? QString() : QStringLiteral(" - noch nicht verfügbar")) +
               QStringLiteral(" (") + QString::fromUtf8(muster) + QLatin1Char(')');
    };
    return {eintrag("SQLite", "*.sqlite", true), eintrag("Excel", "*.csv", true),   eintrag("Excel", "*.xlsx", true),
            eintrag("Geograf", "*.out", gg),     eintrag("ACAD", "*.dxf", gg && dxf), eintrag("ACAD-out", "*.dxf", dxf)};
}

bool Frage2(const QString& text)
{
    return Frage(text, QStringLiteral("Orbisan"), true);
}

// Whether the file at the target's name (`name` as the question shows it) is to be replaced:
// Return keeps it. An unattended run replaces the output of an earlier run, which it puts in
// place only with its own success.
bool Ersetzen(const QString& name)
{
    return Meldungen().Zeigen(QStringLiteral("Datei ") + name + QStringLiteral(" ersetzen?   "),
                              QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage,
                              BatchStill ? Antwort::Ja : Antwort::Nein) == Antwort::Ja;
}

// A file that is locked or refuses access cannot be replaced, nor can a folder; *grund says
// why, as the writers say it.
bool Beschreibbar(const QString& datei, QString* grund)
{
    if (QFileInfo(datei).isDir()) {
        *grund = PfadText(datei) + QStringLiteral(" ist ein Ordner");
        return false;
    }
    QFile probe(datei);
    if (probe.open(QIODevice::ReadWrite))
        return true;
    *grund = probe.errorString();
    return false;
}

bool NichtVerfügbar(FormALKIS* f, const QString& was)
{
    f->Log(QStringLiteral(", Fehler: der ") + was + QStringLiteral(" ist noch nicht verfügbar"));
    Meldungen().Zeigen(QStringLiteral("Fehler: [Der ") + was + QStringLiteral(" ist noch nicht verfügbar] Abbruch!   "),
                       QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    return false;
}

}  // namespace

void FormALKIS::ALKISspeichernUnter()
{
    // An export's file, a DXF job's intermediate among them, is an output of the data file:
    // the data file stays the one the user opened (the marks list, the status bar and the
    // open dialogs go by it), whatever is written here.
    // An export chosen in the import options (not the save-as of this window) ends in the
    // main window, as the transfer into the grid does: the user goes on there, with the data
    // file back in place (this guard runs after the one below). This window stays open behind.
    const bool direkt = NASDirektExport;
    const auto hauptfenster = qScopeGuard([this, direkt] {
        if (direkt && !BatchStill)
            MainAktivieren();
    });
    int typ = 4;
    BildschirmMauszeiger(0);
    xpFrameBitteWarten->hide();
    sevTabStripAlkis->setCurrentIndex(0);
    double p = 0;
    if (ZahlLesen(DateiWertLesen(PfadNormalisieren(KatavoDatPfad()), QStringLiteral("PfeilhöheKreisZuLinie")), &p))
        PfeilhöheKreisZuLinie = p == 0 ? 0.01 : p;
    // The process's own decimal separator back to the point where the settings allow, as at
    // the start: the check at the export's end then tells a change during the export.
    ZahlenformatPrüfen();

    QString ziel;
    if (NASDirektExport) {
        typ = NASDirektExportDXF ? 5 : 4;
        ziel = BatchZielDatei(ImportDatei, NASDirektExportDXF);
        // A delivery read through its descriptor (its name is no text) has no name an output
        // can be given beside it: said as the question before its loading said it.
        if (const QString grund = NachEingabeBenanntFehler(
                ImportDatei, NASDirektExportDXF ? QStringLiteral("die DXF-Zeichnung") : QStringLiteral("die GRAFBAT-Datei"));
            !grund.isEmpty()) {
            Log(QStringLiteral(", ") + grund);
            Meldungen().Zeigen(grund + QStringLiteral(" Nichts wurde exportiert!   "), QStringLiteral("Orbisan"), Knöpfe::Ok,
                               Symbol::Warnung, Antwort::Ok);
            return;
        }
        // A NAS file named like its own target ("plan.out") is never written over.
        if (QFileInfo(ziel) == QFileInfo(ImportDatei)) {
            Log(QStringLiteral(", Fehler: die Ausgabedatei wäre die NAS-Datei selbst: ") + PfadText(ziel));
            Meldungen().Zeigen(QStringLiteral("Fehler: [Die Ausgabedatei \"") + PfadText(LetzterTeil(ziel, QStringLiteral("/"))) +
                                   QStringLiteral("\" ist die NAS-Datei selbst] Abbruch!   "),
                               QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            exportZiel = ziel;
            return;
        }
    } else {
        NASDirektExportDXF = false;
        ziel = Meldungen().DateiSpeichernMitFilter(QStringLiteral("Auswahl Ausgabe-Datei"), DialogOrdner, SpeichernFilter(),
                                                  &typ);
        if (ziel.isEmpty())
            return;
        ziel = PfadNormalisieren(ziel);
        Setzen01(chkSQLGGmitSchraffur, 1);
        DXFmitSachdaten = 0;
        DXFmitPunktnummer = 0;
    }
    exportZiel = ziel;
    if (QFile::exists(ziel)) {
        if (!Ersetzen(PfadZitat(LetzterTeil(ziel, QStringLiteral("/")))))
            return;
        if (QString grund; !Beschreibbar(ziel, &grund)) {
            AusgabeFehler(QStringLiteral("Fehler: [") + PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden: ") + grund +
                          QLatin1Char(']'));
            Meldungen().Zeigen(QStringLiteral("Eingabedatei \"") + PfadText(LetzterTeil(ziel, QStringLiteral("/"))) +
                                   QStringLiteral("\" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                               QStringLiteral("Datei in Bearbeitung!?"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            BildschirmMauszeiger(0);
            return;
        }
    }
    Speichern(typ, ziel);
    sevProgressBar1->setValue(0);
    sevProgressBar2->setValue(0);
    xpFrameBitteWarten->hide();
    BildschirmMauszeiger(0);
    if (!BatchStill)
        show();
}

bool FormALKIS::Speichern(int typ, const QString& ziel)
{
    switch (typ) {
    case 1: {
        Beschäftigt(true, QStringLiteral("Bitte warten, Datenbank wird kopiert..."));
        Timer3->start();
        Label1->setText(QStringLiteral("Datenbank ") + PfadText(ziel) + QStringLiteral(" speichern..."));
        DoEvents();
        bool ok = false;
        try {
            // A consistent copy through the open connection into a work file of this user's
            // own (created exclusively, 0600 until it is in place), which then replaces the
            // target in one step with the mode the user expects; until then the old file stays whole.
            QString grund;
            const QString arbeit = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &grund);
            if (arbeit.isEmpty())
                throw DBFehler(3051, grund);
            try {
                ALKISDatenbank.Ausführen(QStringLiteral("VACUUM INTO ?"), {Wert(arbeit)});
            } catch (const DBFehler&) {
                QFile::remove(arbeit);
                throw;
            }
            ok = DateiEinsetzen(arbeit, ziel, &grund);
            if (!ok)
                Log(QStringLiteral(", Fehler: ") + grund);
        } catch (const DBFehler& f) {
            Log(QStringLiteral(", Fehler: ") + f.beschreibung);
        }
        Beschäftigt(false);
        Label1->setText(QStringLiteral("Datenbank ") + PfadText(ziel) + QStringLiteral(" gespeichert..."));
        LabelBitteWarten->setText(QStringLiteral("Datenbank erstellen..."));
        Timer3->stop();
        DoEvents();
        return ok;
    }
    case 2:
    case 3: {
        if (!Frage2(QStringLiteral("Es werden alle sichtbaren Datenspalten exportiert! Weiter?   ")))
            return false;
        if (GridDAO->AnzahlAusgewählt() > 0 &&
            !Frage2(QStringLiteral("Es werden ") + QString::number(GridDAO->AnzahlAusgewählt()) +
                    QStringLiteral(" selektierte Datenzeilen ausgegeben! Weiter?   ")))
            return false;
        Sanduhr sanduhr;
        xpFrameBitteWarten->setVisible(true);
        Label1->setText(QStringLiteral("Datenbank ") + PfadText(ziel) + QStringLiteral(" speichern..."));
        DoEvents();
        bool ok = false;
        QString fehler;
        if (typ == 2)
            ok = GridDAO->TextExportieren(ziel, QStringLiteral(";"), true, &fehler);
        else
            ok = DAO_ExportExcel(ALKISDatenbank.Pfad(), ComboTbl->currentText(), ziel, QStringLiteral("WorkSheet1"),
                                 QString(), QStringLiteral("8.0"), true);
        if (!ok && !fehler.isEmpty())
            Log(QStringLiteral(", Fehler: ") + fehler);
        Label1->setText(QStringLiteral("Datenbank ") + PfadText(ziel) + QStringLiteral(" gespeichert..."));
        Log(QStringLiteral(", Datei ") + PfadText(ziel) + (typ == 2 ? QStringLiteral(".csv erzeugt   ...") : QStringLiteral(".xlsx erzeugt   ...")));
        return ok;
    }
    case 4: {
        if (!NasExporte().grafbat)
            return NichtVerfügbar(this, QStringLiteral("GRAFBAT-Export"));
        if (!BatchStill) {
            sevTabStripAlkis->setCurrentIndex(3);
            const bool ja = Frage2(QStringLiteral("Export-Optionen ausgewählt? GG-Export ausführen?   "));
            sevTabStripAlkis->setCurrentIndex(0);
            if (!ja)
                return false;
        }
        NASDirektExport = false;
        xpFrameBitteWarten->setVisible(true);
        const ZahlenformatWache wache;
        const bool ok = NasExporte().grafbat(ziel, ALKISDatenbank, false);
        wache.Prüfen();
        return ok;
    }
    case 5: {
        if (!NasExporte().grafbat || !NasExporte().dxf)
            return NichtVerfügbar(this, QStringLiteral("DXF-Export"));
        if (!BatchStill) {
            sevTabStripAlkis->setCurrentIndex(3);
            const bool ja = Frage2(QStringLiteral("Export-Optionen ausgewählt? DXF-Export ausführen?   "));
            sevTabStripAlkis->setCurrentIndex(0);
            if (!ja)
                return false;
        }
        NASDirektExport = false;
        NASDirektExportDXF = true;
        BildschirmMauszeiger(11);
        xpFrameBitteWarten->setVisible(true);
        // A drawing named like the GRAFBAT file of an unattended DXF job is written as ".dxf".
        QString dxf = ziel;
        if (dxf.endsWith(QStringLiteral("_dxf.out")))
            dxf = dxf.chopped(8) + QStringLiteral(".dxf");
        // The protocols under the drawing's stem ("plan.dxf": "plan.out.prn", "plan.xml.prn")
        // go with the job, those the window made itself; one of the user's stays.
        const QString stamm = dxf.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive) ? dxf.chopped(4) : dxf;
        const auto protokolleEntfernen = [this, &stamm] {
            eigeneDateien.Entfernen(stamm + QStringLiteral(".out.prn"));
            eigeneDateien.Entfernen(stamm + QStringLiteral(".xml.prn"));
        };
        // The intermediate GRAFBAT file is built in the working folder, a folder of the user's
        // own: under a fixed name beside the drawing a co-user could have planted a link. The
        // end of an unattended run finds its target by the drawing's name.
        exportZiel = dxf;
        QString grund;
        const QString tmp = ArbeitsDateiAnlegen(QStringLiteral("#ggdxf.tmp"), &grund);
        if (tmp.isEmpty()) {
            Log(QStringLiteral(", Fehler: ") + grund);
            BildschirmMauszeiger(0);
            return false;
        }
        // The protocol of an earlier failed unattended job is outdated by this one, which tells
        // its own outcome in the window, whatever it is; an unattended run removes it at its
        // end, once its outputs stand.
        const auto fehlerprotokollEntfernen = [&dxf] {
            if (!BatchStill)
                FehlerprotokollEntfernen(dxf);
        };
        // One watch over both steps: the separator may turn while the GRAFBAT file is written.
        const ZahlenformatWache wache;
        if (!NasExporte().grafbat(tmp, ALKISDatenbank, true)) {
            QFile::remove(tmp);
            fehlerprotokollEntfernen();
            return false;
        }
        // The target asked about before is this one unless the name was turned into ".dxf".
        if (dxf != ziel && QFile::exists(dxf)) {
            if (!Ersetzen(PfadText(dxf))) {
                QFile::remove(tmp);
                protokolleEntfernen();
                BildschirmMauszeiger(0);
                return false;
            }
            if (QString grund; !Beschreibbar(dxf, &grund)) {
                AusgabeFehler(QStringLiteral("Fehler: [") + PfadText(dxf) + QStringLiteral(" kann nicht geschrieben werden: ") + grund +
                              QLatin1Char(']'));
                Meldungen().Zeigen(QStringLiteral("Eingabedatei ") + PfadText(dxf) +
                                       QStringLiteral(" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                                   QStringLiteral("Datei in Bearbeitung!?"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
                BildschirmMauszeiger(0);
                return false;
            }
        }
        const bool ok = NasExporte().dxf(tmp, dxf);
        QFile::remove(tmp);
        DoEvents();
        fehlerprotokollEntfernen();
        protokolleEntfernen();
        wache.Prüfen();
        return ok;
    }
    case 6: {
        if (!NasExporte().dxf)
            return NichtVerfügbar(this, QStringLiteral("DXF-Export"));
        const QString quelle = Meldungen().DateiÖffnen(QStringLiteral("Auswahl Eingabe-Datei "), DialogOrdner,
                                                       QStringLiteral("ACAD-out (*.out)"));
        if (quelle.isEmpty())
            return false;
        xpFrameBitteWarten->setVisible(true);
        const ZahlenformatWache wache;
        const bool ok = NasExporte().dxf(quelle, ziel);
        wache.Prüfen();
        return ok;
    }
    default:
        return false;
    }
}

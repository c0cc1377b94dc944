// The NAS window's toolbar commands and its job driver: the import at the timer's tick,
// then the compilation and transfer or the direct export, and for an unattended run the
// result message, the clean-up of what the run made and the end of the program.
#include "common/atomar.h"
#include "common/anzeigetext.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "nasimport/kopftexte.h"
#include "nasimport/naseinlesen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/tools/werkzeugdialoge.h"
#include "nasimport/window/eigene_dateien.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

const QString KeineDaten = QStringLiteral("Keine Daten für den Export vorhanden! Abbruch!   ");

void Hinweis(const QString& text)
{
    BildschirmMauszeiger(0);
    Meldungen().Zeigen(text, QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

}  // namespace

QString BatchZielDatei(const QString& nasDatei, bool dxf)
{
    const QFileInfo i(nasDatei);
    QString name = i.fileName();
    if (const int punkt = int(name.indexOf(QLatin1Char('.'))); punkt >= 0)
        name.truncate(punkt);
    const QString ordner = i.path() == QLatin1String(".") && !nasDatei.contains(QLatin1Char('/'))
                               ? QString()
                               : i.path() + QLatin1Char('/');
    return ordner + name + (dxf ? QStringLiteral(".dxf") : QStringLiteral(".out"));
}

bool FormALKIS::OptionenZeigen()
{
    FormNasDarstellung dialog(this);
    dialog.Ausführen();
    return !NASImportAbbruch;
}

void FormALKIS::Coolbar2_ButtonClick(const QString& schlüssel)
{
    Beschäftigt(true, QStringLiteral("Bitte warten..."));
    sevTabStripAlkis->setCurrentIndex(0);
    try {
        if (schlüssel == QStringLiteral("btnDbÖffnen")) {
            Beschäftigt(false);
            int index = 1;
            const QStringList filter{QStringLiteral("NAS (*.xml)"), QStringLiteral("NAS (*.sqlite *.mdb)")};
            const QStringList wahl = Meldungen().DateienÖffnenMitFilter(QStringLiteral("Auswahl Eingabe-Datei "),
                                                                       DialogOrdner, filter, &index, false);
            if (!wahl.isEmpty() && !wahl.first().isEmpty()) {
                ImportDatei = wahl.first();
                DialogOrdner = QFileInfo(ImportDatei).path();
                if (index == 1) {
                    bool weiter = true;
                    if (GridDAO->ZeilenAnzahl() > 0) {
                        BildschirmMauszeiger(0);
                        DoEvents();
                        weiter = Frage(QStringLiteral("Soll die vorhandene NAS-Datenbank überschrieben werden?   "),
                                       QStringLiteral("Katavo"), true);
                        if (weiter) {
                            GridDAO->SpaltenbreitenSpeichern(QStringLiteral("GridDAO"),
                                                             QStringLiteral("ColWidths"));
                            GridDAO->AllesLeeren();
                            GridDAO->Aktualisieren();
                        }
                    }
                    if (weiter) {
                        NASDateiGültig = true;
                        LabelBitteWarten->setText(QStringLiteral("Datenbank wird geladen, bitte warten..."));
                        DoEvents();
                        NASDateiPrüfen(QStringLiteral("NAS/Orbisan Coolbar2_ButtonClick"));
                        bool gestartet = false;
                        if (NASDateiGültig ||
                            Frage(QStringLiteral("Daten eventuell unvollständig! Daten trotzdem einlesen?   "),
                                  QStringLiteral("NAS/Orbisan"), true))
                            gestartet = OptionenZeigen();
                        ALKISZusammenstellungLäuft = false;
                        txtALKISErr->clear();
                        if (gestartet)
                            Timer1->start();
                    }
                } else {
                    Beschäftigt(true, QStringLiteral("Datenbank wird geladen, bitte warten..."));
                    NASDatenbankÖffnen(true);
                    xpFrameBitteWarten->hide();
                    Label1->setText(QStringLiteral("Datenbank ") + PfadText(ImportDatei) + QStringLiteral(" geladen..."));
                    ComboTbl->setCurrentText(QStringLiteral("AX_Flurstueck"));
                    ComboTbl_Click();
                }
            }
        } else if (schlüssel == QLatin1String("btnDbSpeichernUnter")) {
            if (NASDatenbankOffen())
                ALKISspeichernUnter();
            else
                Hinweis(QStringLiteral("Keine Daten zum Speichern vorhanden! Abbruch!   "));
        } else if (schlüssel == QLatin1String("btnSQLAbfrage")) {
            if (NASDatenbankOffen()) {
                ALKISZusammenstellungLäuft = false;
                ALKISZusammenstellungAuto = false;
                ALKISZusammenstellung();
                Knopf(QStringLiteral("btnNachKatavo"))->setEnabled(false);
            } else {
                Hinweis(KeineDaten);
            }
        } else if (schlüssel == QLatin1String("btnSQLZuordnung")) {
            if (NASDatenbankOffen()) {
                ALKISZusammenstellungLäuft = false;
                ALKISZusammenstellungAuto = true;
                AuswahlNaBerechnung();
                ALKISZusammenstellung();
                ComboTbl_Click();
                Knopf(QStringLiteral("btnNachKatavo"))->setEnabled(true);
            } else {
                Hinweis(KeineDaten);
            }
        } else if (schlüssel == QLatin1String("btnDirektNachKatavo")) {
            if (NASDatenbankOffen()) {
                ALKISZusammenstellungLäuft = false;
                ALKISZusammenstellungAuto = true;
                AuswahlNaBerechnung();
                ALKISZusammenstellung();
                ALKISnachKatavo();
            } else {
                Hinweis(KeineDaten);
            }
        } else if (schlüssel == QStringLiteral("btnDatenansicht ")) {
            SpaltenansichtVereinfachen();
        } else if (schlüssel == QLatin1String("btnNachKatavo")) {
            if (NASDatenbankOffen())
                ALKISnachKatavo();
            else
                Hinweis(KeineDaten);
        } else if (schlüssel == QLatin1String("btnEnde")) {
            if (!Form_QueryUnload(0)) {
                if (zugang.grid && zugang.grid->ZeilenAnzahl() > 0) {
                    // Confirmed: the working files of the window go with it.
                    for (const QString& n : {ALKISDatenbankDatei, KachelDatenbankDatei,
                                             QStringLiteral("_tmp_DAO_ALKISout.sqlite"), ALKISCsvDatei})
                        if (!n.isEmpty())
                            QFile::remove(tempArbeitsverzeichnis + n);
                }
                Beschäftigt(false);
                Entladen();
                return;
            }
        } else if (schlüssel == QLatin1String("btnALKISausblenden")) {
            hide();
            MainAktivieren();
        }
    } catch (const std::exception& f) {
        Log(QStringLiteral(", Fehler: ") + QString::fromUtf8(f.what()));
    }
    sevProgressBar1->setValue(0);
    sevProgressBar2->setValue(0);
    Beschäftigt(false);
}

void FormALKIS::Coolbar2_ButtonMenuClick(const QString& menüSchlüssel)
{
    // The NAS file tools: plain functions over paths, the window lends them its log, status
    // label and wait frame.
    naswerkzeuge::Fenster f;
    f.log = [this](const QString& t) { Log(t); };
    f.label1 = [this](const QString& t) { AnzeigeSetzen(Label1, t); };
    f.warten = [this](bool an, const QString& t) { Beschäftigt(an, t); };
    if (menüSchlüssel == QLatin1String("btnXMLMerge"))
        naswerkzeuge::XMLMergeAusführen(f);
    else if (menüSchlüssel == QStringLiteral("btnXMLAusdünnen"))
        naswerkzeuge::XMLAusdünnenAusführen(f);
    else if (menüSchlüssel == QStringLiteral("btnXMLIDPrüfung"))
        naswerkzeuge::XMLIDPrüfungAusführen(f);
    else if (menüSchlüssel == QLatin1String("btnXMLUTF8"))
        naswerkzeuge::XMLUTF8nachANSIAusführen(f);
    else if (menüSchlüssel == QLatin1String("btnGGOUT"))
        naswerkzeuge::GGOutBatchAusführen(f);
}

// ---- the job driver ------------------------------------------------------------------------------

void FormALKIS::AusgabeFehler(const QString& text)
{
    Log(QStringLiteral(", ") + text);
    if (BatchStill)
        FehlerausgabeZeile(text);
}

void FormALKIS::Timer1_Timer()
{
    Beschäftigt(true);
    xpFrameBitteWarten->hide();
    if (BatchStill) {
        Label2->setText(QStringLiteral("Einlesen ALKIS/NAS-Daten..."));
        xpFrameAlkisGg->setVisible(true);
        Timer2->start();
    }
    DoEvents();
    Timer1->stop();

    const QString nasDatei = ImportDatei;
    NasImportOptionen o;
    o.nasDatei = nasDatei;
    o.arbeitsverzeichnis = tempArbeitsverzeichnis;
    o.datenbankDatei = ALKISDatenbankDatei;
    o.protokollNichtSchreiben = Wert01(chkWriteAlkisProtokolldatei) == 1;
    o.anzeige.label1 = [this](const QString& t) { AnzeigeSetzen(Label1, t); };
    o.anzeige.labelBitteWarten = [this](const QString& t) { AnzeigeSetzen(LabelBitteWarten, t); };
    o.anzeige.balken1 = [this](int w, int m) {
        sevProgressBar1->setMaximum(std::max(1, m));
        sevProgressBar1->setValue(std::min(w, std::max(1, m)));
    };
    o.anzeige.balken2 = [this](int w, int m) {
        sevProgressBar2->setMaximum(std::max(1, m));
        sevProgressBar2->setValue(std::min(w, std::max(1, m)));
    };
    o.anzeige.protokoll = [this](const QString& zeile) {
        QString z = zeile;
        while (z.endsWith(QLatin1Char('\n')) || z.endsWith(QLatin1Char('\r')))
            z.chop(1);
        LogZeileAnfügen(z);
    };
    o.anzeige.kopf = [this](const QString& antragsnr, const QString& system) {
        AnzeigeSetzen(txtAntragsnr, antragsnr);
        AnzeigeSetzen(txtAlkisSystem, system);
    };
    o.anzeige.tabellen = [this](const QStringList& tabellen) {
        ComboTbl->clear();
        ComboTbl->addItems(tabellen);
    };
    // The protocol beside the NAS file is the window's own only when the window makes it:
    // one that stood there, or that the user's own import writes meanwhile, stays.
    const QString prn = nasDatei + QStringLiteral(".prn");
    if (!o.protokollNichtSchreiben)
        eigeneDateien.Anlegen(prn);
    NasImportErgebnis e;
    bool ok = false;
    try {
        ok = DAO_ALKISEinlesen(o, &e);
    } catch (const std::exception& f) {
        Log(QStringLiteral(", Fehler: ") + QString::fromUtf8(f.what()));
    }
    if (!ok && !e.fehler.isEmpty())
        Log(QStringLiteral(", Fehler: ") + e.fehler);
    importErgebnis = e;
    // What the reader's end said of a stop stays the window's last word after the job.
    const QString stopp = e.abgebrochen ? Label1->text() : QString();
    NASDatenUnvollständig = e.abgebrochen ? QStringLiteral("Daten unvollständig: Import von \"") +
                                                PfadText(QFileInfo(nasDatei).fileName()) + QStringLiteral("\" bei ") +
                                                QString::number(e.prozentGelesen) + QStringLiteral("% abgebrochen")
                                          : QString();
    if (ok) {
        AnzeigeSetzen(txtAlkisSystem, SystemKopfText(KoordinatenreferenzsystemLage, EPSG, EPSGZone));
        AnzeigeSetzen(txtAntragsnr, AntragKopfText(Antragsnummer));
        if (ComboTbl->findText(QStringLiteral("AX_Flurstueck")) >= 0) {
            ComboTbl->setCurrentText(QStringLiteral("AX_Flurstueck"));
            if (!BatchStill)
                ComboTbl_Click();
        }
    }

    if (!ok) {
        Beschäftigt(false);
        if (BatchStill)
            BatchAbschluss(false);
        return;
    }
    if (NASDirektNachKatavo && !BatchStill) {
        ALKISZusammenstellungLäuft = false;
        ALKISZusammenstellungAuto = true;
        xpFrameBitteWarten->show();
        ALKISZusammenstellung();
        xpFrameBitteWarten->show();
        // A compilation that gave no row has said so (an import stopped before its first
        // parcel): the transfer would only say it again.
        if (AlkisTabelleGefüllt())
            ALKISnachKatavo();
    }
    if (NASDirektExport) {
        if (BatchStill) {
            Label2->setText(NASDirektExportDXF ? QStringLiteral("Export ALKIS/NAS nach DXF...")
                                               : QStringLiteral("Export ALKIS/NAS nach Geograf..."));
            xpFrameAlkisGg->setVisible(true);
            Timer2->start();
        }
        xpFrameBitteWarten->show();
        NASExportSätze = -1;
        exportZiel.clear();
        try {
            ALKISspeichernUnter();
        } catch (const std::exception& f) {
            Log(QStringLiteral(", Fehler: ") + QString::fromUtf8(f.what()));
        }
        // An empty drawing of a file that held objects is no result of an unattended run.
        if (BatchStill && NASExportSätze == 0 && e.gefundeneObjekte > 0) {
            Log(QStringLiteral(", Fehler: Nichts exportiert, die NAS-Datei enthält ") + QString::number(e.gefundeneObjekte) +
                QStringLiteral(" Objekte (") + QString::number(e.objekte) + QStringLiteral(" eingelesen)..."));
            ALKISExportMeldung.clear();
        }
    }
    Beschäftigt(false);
    if (!stopp.isEmpty())
        AnzeigeSetzen(Label1, stopp);
    if (BatchStill) {
        eigeneDateien.Entfernen(prn);
        BatchAbschluss(true);
    }
}

// The end of an unattended run: its held-back outputs placed, the result message (it closes
// itself), on failure the ".err" file with the log beside the target, on success the removal
// of the ".err" file an earlier failure left there, the removal of this run's working files,
// and the end of the program with its exit code. A failed run has placed nothing, so it
// removes nothing beside the NAS file: what stands at its target's name then is an earlier
// run's, another run's or the user's.
void FormALKIS::BatchAbschluss(bool importOk)
{
    hide();
    const QString ziel = importOk && !exportZiel.isEmpty() ? exportZiel : BatchZielDatei(ImportDatei, NASDirektExportDXF);
    Label2->setText(NASDirektExportDXF ? QStringLiteral("Konvertierung ALKIS nach DXF...")
                                       : QStringLiteral("Konvertierung ALKIS nach Geograf..."));
    xpFrameAlkisGg->setVisible(false);
    Timer2->stop();
    DAO_CloseAll(true);
    ALKISDatenbank = Datenbank();
    MainAktivieren();
    const QString titel = QStringLiteral("Info ALKIS Export - ") + PfadText(LetzterTeil(ziel, QStringLiteral("/")));
    bool erfolg = importOk && !ALKISExportMeldung.trimmed().isEmpty();
    // The outputs held back stand before the run says that it succeeded: one that cannot take
    // its place fails the run like any other failure, and what follows it goes.
    if (erfolg) {
        QString grund;
        if (!LaufAusgaben().Einsetzen(&grund)) {
            Log(QStringLiteral(", ") + grund);
            FehlerausgabeZeile(grund);
            erfolg = false;
        }
    } else {
        LaufAusgaben().Verwerfen();
    }
    batchFehlgeschlagen = !erfolg;
    // What the start took back of a run killed before, or kept under a visible name, belongs
    // to this run's protocol and its message as well.
    QString zurückgenommen;
    for (const QString& bericht : RückwegBerichteNehmen()) {
        Log(QStringLiteral(", ") + bericht);
        zurückgenommen += QStringLiteral("\r\n") + bericht;
    }
    if (erfolg) {
        FehlerprotokollEntfernen(ziel);
        Meldungen().SelbstschließendeMeldung(QStringLiteral("ALKIS Export erfolgreich...\r\n") + ALKISExportMeldung +
                                                 zurückgenommen +
                                                 QStringLiteral("   \r\nDieses Fenster wird automatisch geschlossen!   "),
                                             titel, 5);
    } else {
        Meldungen().SelbstschließendeMeldung(QStringLiteral("Der ALKIS Export wurde abgebrochen!   \r\nBitte prüfen Sie "
                                                            "Ihre Daten!   \r\nDieses Fenster wird automatisch geschlossen!   "),
                                             titel, 5);
        // A folder that refuses the ".err" file must not abort the end of the run: the
        // failure code still goes out, and the log then goes to the error output.
        try {
            LogDateiSchreiben(ziel + QStringLiteral(".err"), AusgabeText(LogText()));
        } catch (const DateiFehler& e) {
            qWarning("%s\n%s", qUtf8Printable(e.Beschreibung()), qUtf8Printable(LogText()));
        }
    }
    for (const QString& n : {ALKISDatenbankDatei, KachelDatenbankDatei, ALKISCsvDatei})
        if (!n.isEmpty())
            QFile::remove(tempArbeitsverzeichnis + n);
    ImportDatei.clear();
    FormALKISNurInitialisieren = true;
    if (batchFehlgeschlagen && zugang.exitCode)
        zugang.exitCode(1);
    Entladen();
    if (zugang.beenden)
        zugang.beenden();
}

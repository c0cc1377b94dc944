/*
 * Decides which kind of file is to be read, puts its path into the shared ImportDatei and passes
 * it to the code that reads that kind. ALBDatenLaden_Click takes the path from the command line,
 * from a drop or from the dialog, in this order. The kind travels as the dialog's 1-based filter
 * index, which Laden, LeserAufrufen and the NAS window depend on. ImportDatei,
 * DateiDialogFilterIndex and the list from ÖffnenDateiliste are shared state, so they must be set
 * before a reader or the NAS window is started.
 */
#include "mainwindow/datenladen.h"
#include "common/zitat.h"

#include "mainwindow/oeffnen.h"
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/rohname.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/beenden.h"
#include "mainwindow/gemflurliste.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/suche.h"
#include "mainwindow/werkzeuge.h"
#include "nasimport/window/FormALKIS.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>

namespace {

// The command-line file kept for the Web-XML list.
QString befehlszeilenDatei;

// The position is the meaning: row i - 1 belongs to filter index i, and the numbers 1 to 6 are
// written out across this code. Rows 3 and 4 share the ending .xml, so for those two the content
// has to decide (NASInhalt).
const char* const Einträge[6][2] = {{"WLDGE-Format", "*.wldge"}, {"Katavo", "*.fil"},
                                    {"Web-XML-Datei", "*.xml"},  {"NAS", "*.xml"},
                                    {"NAS", "*.sqlite *.mdb"},   {"FKZ", "*.fkz"}};

void Hinweis(const QString& text, const QString& titel = QStringLiteral("Katavo"), Symbol s = Symbol::Information)
{
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, s, Antwort::Ok);
}

// Tells NAS from Web-XML by looking for the listed element names in the beginning of the file
// only, so a large file is not read whole for this test.
bool NASInhalt(const QString& datei)
{
    return EnthältListenelement(DateiAnfangLesen(datei, 500), QStringLiteral("AX_Bestandsdatenauszug,AX_Person"));
}

// The overwrite question of the dialog path; false when the user keeps the grid.
bool ÜberschreibenFragen(FormDatenbank& f)
{
    // An empty grid has nothing to lose, so the import goes on without a question.
    if (f.GridKatavo->ZeilenAnzahl() == 0)
        return true;
    BildschirmMauszeiger(0);
    DoEvents();
    if (!Frage(QStringLiteral("Soll die vorhandene Datenbank überschrieben werden?   "))) {
        f.Statustext(3, QStringLiteral("  "));
        return false;
    }
    // The column widths are saved while the grid still stands as the user left it, before its rows
    // are removed.
    f.GridKatavo->SpaltenbreitenSpeichern(QStringLiteral("GridKatavo"),
                                          QStringLiteral("ColWidths"));
    f.GridKatavo->ZeilenLeeren();
    f.GridKatavo->Aktualisieren();
    return true;
}

// Replaces the grid's content with the file ImportDatei. The grid stays locked from before the
// emptying until the choice list is filled, and the "please wait" frame is shown for the whole
// time. A read error is reported but does not end the method: the steps after it still run, so
// that the lock is released and the frame hidden again.
void GridDateiLaden(FormDatenbank& f)
{
    f.xpFrameBitteWarten->show();
    Sanduhr sanduhr;
    DoEvents();
    f.FrameAlbSuchen->KatavoSuchbegriffGemarkung->clear();
    f.GridKatavo->SetzeSperre(true);
    f.GridKatavo->AllesLeeren();
    if (!f.GridKatavo->DateiLaden(ImportDatei))
        Hinweis(QStringLiteral("Während des Lesens der Daten aus der Datei ") + PfadAnzeige(ImportDatei) +
                    QStringLiteral(" ist ein Fehler aufgetreten!"),
                QStringLiteral("Katavo"), Symbol::Fehler);
    // A grid file does not say which reader made its rows; the search pads to what they hold.
    f.FrameAlbSuchen->stellen = SuchStellenAusGrid(*f.GridKatavo);
    f.Statustext(3, QStringLiteral("für [Begriff suchen] Gemarkung/Flur zuordnen  "));
    DoEvents();
    // With an open NAS database that has the table Gemarkung, the choice list comes from there or,
    // when NASSuchbegriffGemarkung is not 1, stays empty; the grid is then not used instead.
    if (ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("Gemarkung"))) {
        // Without such a database the pairs are collected from the grid rows, but only below 5000
        // of them: 4999 rows fill the box, 5000 leave it empty as cleared above.
        if (NASSuchbegriffGemarkung == 1)
            BoxGemFlurNASFüllen(ALKISDatenbank.Handle(), *f.GridKatavo, f.FrameAlbSuchen->KatavoSuchbegriffGemarkung);
    } else if (f.GridKatavo->ZeilenAnzahl() < 5000) {
        BoxGemFlurFüllen(*f.GridKatavo, f.FrameAlbSuchen->KatavoSuchbegriffGemarkung);
    }
    if (f.GridKatavo->ZeilenAnzahl() > 0)
        f.GridKatavo->SetzeAusgewählt(1, false);
    // Needed after both ways of filling the box: BoxGemFlurFüllen returns with the lock still on.
    f.GridKatavo->SetzeSperre(false);
    f.GridKatavo->Aktualisieren();
    f.Statustext(5, QString::number(f.GridKatavo->ZeilenAnzahl()) + QStringLiteral(" Zeilen eingelesen  "));
    f.FramesSperren(true);
    // Filling the choice list may have sorted the grid by Gemarkungsschlüssel and Flur, so the
    // order meant for the user is set last.
    f.GridKatavo->Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"), 1);
    f.xpFrameBitteWarten->hide();
}

// A registered reader of the ALB side; a kind without one says so.
void LeserAufrufen(FormDatenbank& f, int index)
{
    // The index must lie between 1 and 6, because the message for a missing reader takes the
    // kind's name from Einträge[index - 1].
    const ÖffnenLeser* leser = ÖffnenLeserFür(index);
    if (!leser) {
        Hinweis(QStringLiteral("Fehler: [Das Einlesen von ") + QString::fromUtf8(Einträge[index - 1][0]) +
                    QStringLiteral("-Dateien ist ") + NichtVerfügbarHinweis + QStringLiteral("] Die Datei \"") +
                    ImportDatei + QStringLiteral("\" wurde nicht eingelesen!   "),
                QStringLiteral("Katavo"), Symbol::Fehler);
        return;
    }
    if (index == 1)
        f.FramesSperren(false);
    (*leser)(ImportDatei);
    f.FramesSperren(true);
}

// The loading steps after the kind is known (grid file, Web-XML, WLDGE).
void Laden(FormDatenbank& f, int index)
{
    f.Statustext(2, PfadAnzeige(ImportDatei).trimmed() + QStringLiteral("  "));
    // Web-XML is the one kind that works on a list of files; the others read ImportDatei alone.
    if (index == 3) {
        QStringList& liste = ÖffnenDateiliste();
        // befehlszeilenDatei is emptied at the start of each round of the open command, so it is
        // only filled here when the file came from the command line. Files chosen in the dialog
        // are already in the list.
        if (StartDateiLaden && !befehlszeilenDatei.isEmpty())
            liste << befehlszeilenDatei;
        // A blank last entry would otherwise count as a file: one path and one blank would bring
        // up the question about 2 files.
        if (!liste.isEmpty() && liste.last().trimmed().isEmpty())
            liste.removeLast();
        // A single file is read without asking. A No leaves before ImportFormat is changed and
        // before the load is announced.
        if (liste.size() > 1 &&
            !Frage(QStringLiteral("Es werden ") + QString::number(liste.size()) +
                       QStringLiteral(" ausgewählte XML-Dateien eingelesen! Weiter?   "),
                   QStringLiteral("Katavo - XML-Import"), true)) {
            f.Statustext(3, QStringLiteral("  "));
            return;
        }
        ImportXMLFormat = false;
        ImportFormat = QStringLiteral("XML");
        f.LadungBeginnt(ImportDatei);
        LeserAufrufen(f, 3);
        return;
    }
    // The window is told of the load before the reader starts, as in the Web-XML branch above.
    f.LadungBeginnt(ImportDatei);
    if (index == 2)
        GridDateiLaden(f);
    else
        LeserAufrufen(f, index);
}

}  // namespace

// An entry without a reader stays in the list and only changes its text, for example from "FKZ
// (*.fkz)" to "FKZ - ", the note and " (*.fkz)". Leaving it out would shift the indexes of the
// entries after it.
QStringList ÖffnenFilter()
{
    QStringList l;
    for (int i = 1; i <= 6; ++i) {
        QString t = QString::fromUtf8(Einträge[i - 1][0]) + QStringLiteral(" (") + QString::fromUtf8(Einträge[i - 1][1]) +
                    QLatin1Char(')');
        if (!ÖffnenVerfügbar(i))
            t = QString::fromUtf8(Einträge[i - 1][0]) + QStringLiteral(" - ") + NichtVerfügbarHinweis + QStringLiteral(" (") +
                QString::fromUtf8(Einträge[i - 1][1]) + QLatin1Char(')');
        l << t;
    }
    return l;
}

bool ÖffnenVerfügbar(int filterIndex)
{
    // These kinds need no registered reader: 2 is loaded by GridDateiLaden, 4 and 5 go to the NAS
    // window.
    if (filterIndex == 2 || filterIndex == 4 || filterIndex == 5)
        return true;
    return ÖffnenLeserFür(filterIndex) != nullptr;
}

// ImportDatei and DateiDialogFilterIndex must be set before the call. An existing NAS window is
// unloaded first, so that the new one does not meet its state. If no NAS window is registered with
// the bindings, the old one is still closed and nothing is shown.
void NASFensterNeuZeigen()
{
    FormALKISNurInitialisieren = false;
    if (FormALKIS* alt = FormALKISInstanz())
        alt->Entladen();
    ALKISZusammenstellungLäuft = false;
    const Anbindungen& a = HauptfensterAnbindungen();
    if (a.NAS)
        a.NAS()->Zeigen();
}

// Each way through the loop body ends in a return, except for a NAS file chosen as Web-XML, which
// starts the next round. StartDatei is tested first; since it is cleared by either answer, a
// command-line file is offered once and later calls reach the dropped file or the dialog.
void ALBDatenLaden_Click(FormDatenbank& f)
{
    for (int runde = 0; runde < 100; ++runde) {   // a refused Web-XML file opens the dialog again
        f.FrameAlbSuchen->KatavoSuchbegriff->clear();
        f.FrameAlbSuchen->KatavoSuchbegriffFlur->clear();
        befehlszeilenDatei.clear();
        const QString start = StartDatei.toLower();
        if (start == QLatin1String("wldge") || start == QLatin1String("xml") || start == QLatin1String("fil") ||
            start == QLatin1String("mdb") || start == QLatin1String("sqlite") || start == QLatin1String("fkz")) {
            const QString name = DateinamenAnzeige(::Befehlszeile);
            // A file held by its descriptor (its name is no text) is read, and what would be
            // named after it is not written: the question says so before it asks.
            const QByteArray gehalten = GehaltenerPfad(::Befehlszeile);
            const QString vorab =
                gehalten.isEmpty()
                    ? QString()
                    : EingabeKeinText(gehalten) +
                          QStringLiteral(": Katavo liest die Datei, legt aber neben ihr keine Datei an, die nach ihr "
                                         "benannt wird (Protokoll, Liste, Ausgabe). ") +
                          UmbenennenHinweis(gehalten) + QStringLiteral("\n\n");
            // After a No the timer is stopped and both variables are emptied, so the same file is
            // not offered again.
            if (!Frage(vorab + QStringLiteral("Soll die Eingabedatei \"") + name + QStringLiteral("\" eingelesen werden?   "))) {
                f.Timer1->stop();
                StartDatei.clear();
                ::Befehlszeile.clear();
                return;
            }
            DoEvents();
            f.Timer1->stop();
            // The path is copied twice before Befehlszeile is cleared: ImportDatei serves the
            // readers, befehlszeilenDatei the Web-XML list in Laden.
            ImportDatei = ::Befehlszeile;
            befehlszeilenDatei = ::Befehlszeile;
            ::Befehlszeile.clear();
            StartDatei.clear();
            if (start == QLatin1String("fkz")) {
                DateiDialogFilterIndex = 6;
                LeserAufrufen(f, 6);
            } else if (start == QLatin1String("mdb") || start == QLatin1String("sqlite")) {
                DateiDialogFilterIndex = 5;
                NASFensterNeuZeigen();
            } else if (start == QLatin1String("wldge")) {
                // Panel 2 names the file as on the dialog's way; the other panels and the
                // overwrite question are not this way's.
                DateiDialogFilterIndex = 1;
                f.DatendateiZeigen();
                LeserAufrufen(f, 1);
            } else if (start == QLatin1String("fil")) {
                DateiDialogFilterIndex = 2;
                // No overwrite question is asked on this way; GridDateiLaden empties the grid at
                // once.
                Laden(f, 2);
            } else if (NASInhalt(ImportDatei)) {
                // The NAS window tells a database from a file by the index: a NAS file sets 4.
                DateiDialogFilterIndex = 4;
                NASFensterNeuZeigen();
            } else {
                // The loading step adds the command-line file to the list (once).
                DateiDialogFilterIndex = 3;
                // Paths from an earlier selection would otherwise be imported along with this
                // file.
                ÖffnenDateiliste().clear();
                Laden(f, 3);
            }
            return;
        }

        DoEvents();
        // NAS is the preset kind; the dialog changes it through the pointer when the user picks
        // another entry.
        DateiDialogFilterIndex = 4;
        ÖffnenDateiliste().clear();
        QStringList dateien;
        if (!f.CommonDialog1DateiName.isEmpty()) {
            // A dropped file: the dialog takes it as its file name, the kind by its ending.
            dateien << f.CommonDialog1DateiName;
            // The ending is compared in lower case, so "A.FIL" gives 2. Any ending not named here,
            // .xml included, is decided by the content: 4 for NAS, otherwise 3.
            const QString e = QFileInfo(f.CommonDialog1DateiName).suffix().toLower();
            DateiDialogFilterIndex = e == QLatin1String("wldge") ? 1
                                   : e == QLatin1String("fil")   ? 2
                                   : e == QLatin1String("sqlite") || e == QLatin1String("mdb") ? 5
                                   : e == QLatin1String("fkz")   ? 6
                                   : NASInhalt(f.CommonDialog1DateiName) ? 4 : 3;
            // Cleared once it is taken, so that the next call opens the dialog instead of loading
            // the dropped file again.
            f.CommonDialog1DateiName.clear();
        } else {
            dateien = Meldungen().DateienÖffnenMitFilter(QStringLiteral("Öffnen"), DialogOrdner, ÖffnenFilter(),
                                                        &DateiDialogFilterIndex, true);
        }
        if (dateien.isEmpty())
            return;
        // Paths are kept with forward slashes: "C:\daten\a.xml" becomes "C:/daten/a.xml", and
        // DialogOrdner below becomes "C:/daten".
        for (const QString& d : dateien)
            ÖffnenDateiliste() << QString(d).replace(QLatin1Char('\\'), QLatin1Char('/'));
        DoEvents();
        ImportDatei = ÖffnenDateiliste().first();
        DialogOrdner = QFileInfo(ImportDatei).path();
        if (ImportDatei.isEmpty())
            return;
        const int index = DateiDialogFilterIndex;
        // The dialog allows several files for every kind, so the limit is checked here, before
        // anything is loaded.
        if (index != 3 && ÖffnenDateiliste().size() > 1) {
            Hinweis(QStringLiteral("Die Datei-Mehrfachauswahl ist nur für Web-XML-Dateien zulässig! Bitte wählen Sie "
                                   "erneut aus!   "),
                    QStringLiteral("Katavo"), Symbol::Fehler);
            return;
        }
        // Only the first file of the selection is examined. The dialog then opens again through
        // the loop.
        if (index == 3 && NASInhalt(ImportDatei)) {
            Hinweis(QStringLiteral("Keine ALB-WFS Datei!\nALKIS-Formatierungen vorgefunden! Bitte wählen Sie die Datei "
                                   "neu aus!   "),
                    QStringLiteral("Format Fehler"));
            DateiDialogFilterIndex = 4;
            continue;
        }
        // The NAS window takes over from here, so this window's grid is neither emptied nor asked
        // about.
        if (index == 4 || index == 5) {
            DoEvents();
            NASFensterNeuZeigen();
            return;
        }
        // LeserAufrufen is called just for its "not available" message. This must come before the
        // overwrite question, which would empty the grid for a file that cannot be read.
        if (!ÖffnenVerfügbar(index)) {
            LeserAufrufen(f, index);
            return;
        }
        if (index == 6) {
            LeserAufrufen(f, 6);
            return;
        }
        // Only the kinds 1, 2 and 3 get this far. A No keeps the grid and ends the command.
        if (!ÜberschreibenFragen(f))
            return;
        Laden(f, index);
        return;
    }
}

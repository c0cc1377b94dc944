// The dialogue around the NAS file tools.
#include "nasimport/tools/werkzeugdialoge.h"
#include "common/zitat.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/datei.h"
#include "common/meldung.h"
#include "common/text.h"
#include "nasimport/nasstatus.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace naswerkzeuge {

namespace {

// Runs the five NAS tools from the window: each public function asks for its files, confirms,
// shows the wait frame, calls the tool and reports the result. Questions and refusals come before
// the wait frame goes up, so an early return leaves the window as it was. The tool sees the window
// only through the callbacks bundled by Melder(), and a failed result of the four file tools ends
// in Fehlschlag(), which takes the frame down again. The folder last used travels between the
// dialogues in the global DialogOrdner.
const QString Geduld = QStringLiteral("Bitte haben Sie einen Augenblick Geduld...");
const QString GeduldBlank = QStringLiteral("Bitte haben Sie einen Augenblick Geduld ...");
const QString Autor = QStringLiteral("Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   ");

void Info(const QString& text, const QString& titel, Symbol s = Symbol::Information)
{
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, s, Antwort::Ok);
}

// An answer other than Antwort::Ja counts as a refusal, so callers need only the one test and
// return without having started anything.
bool Ja(const QString& text, const QString& titel, Symbol s = Symbol::Frage)
{
    return Meldungen().Zeigen(text, titel, Knöpfe::JaNein, s, Antwort::Ja) == Antwort::Ja;
}

// Copies the window's log and label callbacks into the form the tools take. `ereignisse` lets a
// long run process events, and `abbrechen` is the query by which the tool learns of a cancel
// request made meanwhile.
Rückmeldung Melder(const Fenster& f)
{
    Rückmeldung r;
    r.log = f.log;
    r.label = f.label1;
    r.ereignisse = [] { DoEvents(); };
    r.abbrechen = [] { return AbbruchAngefordert(); };
    return r;
}

// Both this and Warten() accept a window that has left the callback unset; an empty std::function
// would throw when called.
void Label(const Fenster& f, const QString& t)
{
    if (f.label1)
        f.label1(t);
}

void Warten(const Fenster& f, bool an, const QString& t = QString())
{
    if (f.warten)
        f.warten(an, t);
}

// A failed run: the box names file and cause, the log keeps it.
void Fehlschlag(const Fenster& f, const Ergebnis& e, const QString& titel)
{
    // The frame goes first, so that neither the message box nor the return after a cancel leaves
    // the window in its waiting state.
    Warten(f, false);
    // A cancelled run carries no error text: it gets a log line but no box. The request is
    // withdrawn here because this run has already obeyed it.
    if (e.abgebrochen) {
        // the request is answered by the stop
        AbbruchAnfordern(false);
        if (f.log)
            f.log(QStringLiteral(", Abbruch: ") + titel);
        return;
    }
    if (f.log)
        f.log(QStringLiteral(", Fehler: ") + e.fehler);
    Info(QStringLiteral("Fehler: [") + e.fehler + QStringLiteral("]\n") + Autor, titel,
         Symbol::Warnung);
}

// The files of the folder left out of the script, the first few by name.
QString NichtAufgenommen(const QStringList& namen)
{
    // Only this many names are handed over for the text; the number in front of it still counts
    // the whole list, so 12 files give "12 XML-Datei(en)" with the limit of 5 applying to the
    // names.
    constexpr qsizetype genannt = 5;
    return QString::number(namen.size()) +
           QStringLiteral(" XML-Datei(en) des Ordners werden nicht aufgenommen, ihr Name ist kein UTF-8-Text: ") +
           ErsteNamen(namen, genannt) +
           QStringLiteral(".\nDer Stapellauf legt Ausgaben nach dem Namen seiner Datei an und lehnt sie ab. Bitte "
                          "benennen Sie die Dateien um.   ");
}

// An empty path leaves the remembered folder alone. Otherwise the next file dialogue, of whichever
// tool, opens where this file lies.
void OrdnerMerken(const QString& datei)
{
    if (!datei.isEmpty())
        DialogOrdner = QFileInfo(datei).absolutePath();
}

}  // namespace

void XMLMergeAusführen(const Fenster& f)
{
    const QString titel = QStringLiteral("VIRAV-ERU-Ziver");
    Info(QStringLiteral("Es können nur ALKIS-XML-Dateien OHNE identische Objekte zusammengefügt werden! Alle vorgefundenen "
                        "identischen Objekte werden in den folgenden Dateien überlesen! Die Kopfdaten der neuen ALKIS-XML-Datei "
                        "werden von der ersten Datei übernommen und werden nicht angepaßt!   "),
         titel);
    DoEvents();
    const QStringList dateien = Meldungen().DateienÖffnen(QString(), DialogOrdner, QStringLiteral("XML-Dateien (*.xml)"));
    DoEvents();
    // Covers the cancelled dialogue too, which yields an empty list. The order of the list matters
    // later: the header of the merged file comes from the first one.
    if (dateien.size() < 2) {
        Info(QStringLiteral("Bitte wählen Sie mindestens zwei XML-Dateien aus!   "), titel);
        return;
    }
    OrdnerMerken(dateien.first());
    if (!Ja(QStringLiteral("Wollen Sie ") + QString::number(dateien.size()) + QStringLiteral(" Dateien zusammenführen?   "), titel))
        return;
    Warten(f, true, GeduldBlank);
    Label(f, titel);
    // A request left over from earlier would otherwise stop the new run at its first query of
    // `abbrechen`.
    AbbruchAnfordern(false);
    const Ergebnis e = XMLMerge(dateien, tempArbeitsverzeichnis, Melder(f));
    // Taken over before the success test, so that a run that found the element and failed later
    // still passes it on. An empty result keeps the value known so far.
    if (!e.objektElement.isEmpty())
        XMLObjektElement = e.objektElement;
    if (!e.ok)
        return Fehlschlag(f, e, titel);
    DoEvents();
    Info(QStringLiteral("XML-Dateien nach ") + PfadText(e.ausgabe) + QStringLiteral(" zusammengefügt"), titel, Symbol::Keins);
    Warten(f, false, Geduld);
    Label(f, QStringLiteral("VIRAV-ERU-Ziver beendet"));
    DoEvents();
}

void XMLIDPrüfungAusführen(const Fenster& f)
{
    const QString titel = QStringLiteral("ALKIS-ID-Prüfung");
    const QString datei = Meldungen().DateiÖffnen(QString(), DialogOrdner, QStringLiteral("NAS (*.xml)"));
    // a cancelled dialog ends the run
    if (datei.isEmpty()) {
        Info(QStringLiteral("Bitte wählen Sie eine XML-Datei aus!   "), titel);
        return;
    }
    // Set before the questions below: declining to replace the output ends the run, but the chosen
    // file stays the current import file.
    ImportDatei = datei;
    OrdnerMerken(datei);
    // The name is worked out here only to ask about an existing output; the tool itself receives
    // just the input and the working folder.
    const QString ausgabe = PrüfungAusgabe(datei);
    if (QFileInfo::exists(ausgabe) &&
        !Ja(QStringLiteral("Datei \"") + PfadText(QFileInfo(ausgabe).fileName()) + QStringLiteral("\" ersetzen?   "),
            QStringLiteral("Datei schon vorhanden!")))
        return;
    // Asked after the consent to replace: an output that refuses access or is in use is reported
    // now, before the whole input is read for nothing. Other status values let the run go on.
    if (QFileInfo::exists(ausgabe)) {
        const QString status = DateiStatus(ausgabe);
        if (status == QStringLiteral("ER:Zugriff verweigert") || status == QStringLiteral("ER:In Bearbeitung")) {
            Info(QStringLiteral("Eingabedatei \"") + PfadText(QFileInfo(ausgabe).fileName()) +
                     QStringLiteral("\" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                 QStringLiteral("Datei in Bearbeitung!?"), Symbol::Warnung);
            return;
        }
    }
    Warten(f, true, GeduldBlank);
    Label(f, QStringLiteral("ALKIS-XML Prüfung auf ID-Fehler"));
    AbbruchAnfordern(false);
    const Ergebnis e = XMLIDPrüfung(datei, tempArbeitsverzeichnis, Melder(f));
    if (!e.objektElement.isEmpty())
        XMLObjektElement = e.objektElement;
    if (!e.ok)
        return Fehlschlag(f, e, QStringLiteral("VIRAV-ERU-Ziver"));
    // With no repeated id the message names no output file; only a count above 0 speaks of an
    // export.
    if (e.wiederholungen > 0)
        Info(QStringLiteral("XML-Datei geprüft und nach ") + PfadText(e.ausgabe) + QStringLiteral(" exportiert!   "), titel);
    else
        Info(QStringLiteral("XML-Datei auf ID-Fehler geprüft und keine Fehler gefunden!  "), titel);
    Warten(f, false, Geduld);
    Label(f, QStringLiteral("VIRAV-ERU-Ziver beendet"));
    DoEvents();
}

void XMLAusdünnenAusführen(const Fenster& f)
{
    const QString titel = QStringLiteral("ALKIS-XML-Ausdünnen");
    const QString datei = Meldungen().DateiÖffnen(QStringLiteral("Auswahl XML-Datei"), DialogOrdner,
                                                  QStringLiteral("XML-Dateien (*.xml);;alle Daten (*)"));
    if (datei.isEmpty()) {
        Info(QStringLiteral("Bitte wählen Sie eine XML-Datei aus!   "), titel);
        return;
    }
    OrdnerMerken(datei);
    if (!Ja(QStringLiteral("Objektreduzierung ausführen?\nVoreinstellungen unter 'Katavo' 'Optionen'/'Voreinstellungen System' "
                           "\"ALKIS_Objektreduzierung.dat\"   "),
            QStringLiteral("XML-Ausdünnen")))
        return;
    Warten(f, true, GeduldBlank);
    Label(f, QStringLiteral("ALKIS-XML-Ausdünnen"));
    AbbruchAnfordern(false);
    // Read afresh for each run, after the confirmation, so a change to the list takes effect the
    // next time without a restart.
    const QStringList typen = ReduktionslisteLesen(ProgrammOrdner + QStringLiteral("/config/ALKIS_Objektreduzierung.dat"));
    const Ergebnis e = XMLAusdünnen(datei, typen, Melder(f));
    if (!e.objektElement.isEmpty())
        XMLObjektElement = e.objektElement;
    if (!e.ok)
        return Fehlschlag(f, e, QStringLiteral("VIRAV-ERU-Ziver"));
    DoEvents();
    Info(QStringLiteral("XML-Datei nach ") + PfadText(e.ausgabe) + QStringLiteral(" erzeugt"), titel, Symbol::Keins);
    Warten(f, false, Geduld);
    Label(f, QStringLiteral("VIRAV-ERU-Ziver Ausdünnen"));
    DoEvents();
}

void XMLUTF8nachANSIAusführen(const Fenster& f)
{
    const QString titel = QStringLiteral("UTF8 nach ANSI");
    const QString datei = Meldungen().DateiÖffnen(QStringLiteral("Auswahl XML-Datei"), DialogOrdner,
                                                  QStringLiteral("XML-Dateien (*.xml);;alle Daten (*)"));
    if (datei.isEmpty()) {
        Info(QStringLiteral("Bitte wählen Sie eine XML-Datei aus!   "), titel);
        return;
    }
    OrdnerMerken(datei);
    // The same path is used for the question and then handed to the tool, so the file the user
    // agreed to overwrite is the one written.
    const QString ausgabe = AnsiAusgabe(datei);
    // an older output is replaced only when the new one is complete
    if (QFileInfo::exists(ausgabe) &&
        Meldungen().Zeigen(QStringLiteral("Soll die Datei ") + PfadText(ausgabe) + QStringLiteral(" überschrieben werden?   "), titel,
                           Knöpfe::OkAbbrechen, Symbol::Keins, Antwort::Ok) != Antwort::Ok)
        return;
    Info(QStringLiteral("Es kann für diese Applikation kein Fortschritt angezeigt werden! Bitte brechen Sie diese Aktion trotz "
                        "unklarer Wartezeit nicht ab!   "),
         titel);
    Warten(f, true, Geduld);
    Label(f, QStringLiteral("UTF8-ANSI Konvertierung"));
    AbbruchAnfordern(false);
    const Ergebnis e = XMLUTF8nachANSI(datei, ausgabe, Melder(f));
    // Unlike the other three file tools, this one takes no object element from the result;
    // XMLObjektElement stays as it was.
    if (!e.ok)
        return Fehlschlag(f, e, QStringLiteral("UTF8-ANSI"));
    DoEvents();
    Info(QStringLiteral("ANSI-Datei ") + PfadText(e.ausgabe) + QStringLiteral(" erzeugt"), QStringLiteral("UTF8-ANSI"), Symbol::Keins);
    Warten(f, false, Geduld);
    Label(f, QString());
    DoEvents();
}

void GGOutBatchAusführen(const Fenster& f, const QString& programm)
{
    const QString titel = QStringLiteral("GG-Out Batch");
    DoEvents();
    QStringList dateien = Meldungen().DateienÖffnen(QString(), DialogOrdner, QStringLiteral("XML-Dateien (*.xml)"));
    DoEvents();
    QString ordner;
    // Three cases: nothing chosen offers the whole folder last used, one file is refused, two or
    // more are taken as chosen. With the whole folder, files whose names cannot go into the script
    // are named in a warning and the rest is used.
    if (dateien.isEmpty()) {
        if (!Ja(QStringLiteral("Möchten Sie alle XML-Daten verwenden?   "), titel, Symbol::Keins))
            return;
        ordner = DialogOrdner;
        QStringList übergangen;
        dateien = XMLDateienImOrdner(ordner, &übergangen);
        if (!übergangen.isEmpty())
            Info(NichtAufgenommen(übergangen), titel, Symbol::Warnung);
    } else if (dateien.size() == 1) {
        Info(QStringLiteral("Bitte wählen Sie mindestens zwei XML-Dateien aus!   "), titel);
        return;
    } else {
        // The files come from one dialogue, so the folder of the first stands for them all.
        ordner = QFileInfo(dateien.first()).absolutePath();
        DialogOrdner = ordner;
    }
    if (!Ja(QStringLiteral("Wollen Sie für ") + QString::number(dateien.size()) +
                QStringLiteral(" Dateien eine Batch-Datei erstellen?   "),
            titel))
        return;
    Warten(f, true, QStringLiteral("GG-Out Batch..."));
    Label(f, titel);
    // No callbacks are passed, hence no progress and no cancel here. That is why the failure is
    // reported below directly rather than through Fehlschlag(), which also deals with cancelled
    // runs.
    const Ergebnis e =
        GGOutBatchErstellen(ordner, dateien, programm.isEmpty() ? QCoreApplication::applicationFilePath() : programm);
    Warten(f, false);
    if (!e.ok) {
        if (f.log)
            f.log(QStringLiteral(", Fehler: ") + e.fehler);
        Info(QStringLiteral("Err: ") + e.fehler, titel, Symbol::Fehler);
        return;
    }
    Info(QString::number(dateien.size()) + QStringLiteral(" Dateien gelesen, Batchdatei erstellt!   "), titel);
}

}  // namespace naswerkzeuge

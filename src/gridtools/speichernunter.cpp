/*
 * Runs the save-as command: choose file and kind, confirm replacing, ask the questions of the
 * kind, then call the matching writer. The number of the kind ties the dialog's filter list, the
 * enum and the table of extensions together, so all three must keep the same order. Writers report
 * failure by a return value and a text, which most branches turn into an exception for one common
 * error box. However the command ends, the closing lambda hides the wait frame and enables the
 * panels again.
 */
#include "gridtools/speichernunter.h"
#include "common/zitat.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "gridtools/export.h"
#include "gridtools/markierung.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString Titel = QStringLiteral("Katavo");

bool Weiter(const QString& text, const QString& titel = Titel)
{
    return Meldungen().Zeigen(text, titel, Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) == Antwort::Ja;
}

// The count is passed in by the caller; the flag only selects the wording.
QString Anzahl(int n, bool ausgewählt)
{
    return QStringLiteral("Es werden alle (") + QString::number(n) +
           (ausgewählt ? QStringLiteral(") selektierten Datenzeilen ausgegeben! Weiter?   ")
                       : QStringLiteral(") Datenzeilen ausgegeben! Weiter?   "));
}

// A failure of a writer, as the command's error box says it.
struct Schreibfehler : std::runtime_error
{
    // The text travels as UTF-8 and is read back with fromStdString in the handler, so umlauts
    // survive.
    explicit Schreibfehler(const QString& t) : std::runtime_error(t.toStdString()) {}
};

// Indexed by the value of SpeichernArt, which starts at 1; entry 0 only fills the gap. Both
// delimited kinds share ".txt", so for one base name they write the same file.
const QString Endungen[] = {QString(), QStringLiteral(".out"), QStringLiteral(".txt"), QStringLiteral(".txt"),
                            QStringLiteral(".xlsx"), QStringLiteral(".xml"), QStringLiteral(".fil"),
                            QStringLiteral(".sqlite")};

}  // namespace

GeografAnbindung& GeografExport()
{
    // One instance for the whole program. Its functions are empty until they are assigned, which
    // the command checks before using them.
    static GeografAnbindung g;
    return g;
}

const QStringList& SpeichernArten()
{
    static const QStringList a = {QStringLiteral("Geograf (*.out)"), QStringLiteral("Excel-TAB (*.txt)"),
                                  QStringLiteral("Excel-$ (*.txt)"), QStringLiteral("Excel (*.xlsx)"),
                                  QStringLiteral("XML (*.xml)"),     QStringLiteral("Katavo (*.fil)"),
                                  QStringLiteral("Datenbank (*.sqlite)")};
    return a;
}

QString SpeichernBasis(const QString& name)
{
    // A dot counts only after the last slash: "/a.b/list" stays whole, while "/d/x.tar.gz" becomes
    // "/d/x.tar". With neither character both indexes are -1 and the name is returned unchanged.
    const int schrägstrich = name.lastIndexOf(QLatin1Char('/'));
    const int punkt = name.lastIndexOf(QLatin1Char('.'));
    return punkt > schrägstrich ? name.left(punkt) : name;
}

QString SpeichernZiel(const QString& name, SpeichernArt art)
{
    return SpeichernBasis(name) + Endungen[int(art)];
}

void StempelVorbereiten(DataGrid& g, int ausgabeArt)
{
    g.SetzeSperre(true);
    // Sorting comes first because the loop below selects by row number. Preset 3 sorts with mode
    // 1, any other with mode 2.
    g.Sortieren(QStringLiteral("ID_GG,Flurstück,BVNR,Anteil_Grundstück,Name"), ausgabeArt == 3 ? 1 : 2);
    const int m = MarkerSpalte(g);
    // The ticks replace the former selection. With no tick, or no marker column, nothing is
    // selected, and the command then counts and announces all rows.
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        g.SetzeAusgewählt(z, m > 0 && g.Häkchen(z, m));
    g.SetzeSperre(false);
    g.Aktualisieren();
}

void ALBDatenSpeichernUnter_Click(const GridUmgebung& u)
{
    DataGrid& g = *u.grid;
    u.Panels(false);
    std::unique_ptr<Sanduhr> sanduhr;
    // Must run on every way out, including the early returns, or the panels stay disabled. Calling
    // it when neither wait frame nor hourglass was shown only hides what is not there.
    auto schluss = [&] {
        u.Warten(false);
        sanduhr.reset();
        u.Panels(true);
    };
    try {
        if (g.ZeilenAnzahl() == 0) {
            Meldungen().Zeigen(QStringLiteral("In der ALB-Datei wurden keine Flurstücke vorgefunden!   "), Titel,
                               Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            schluss();
            return;
        }
        // Goes in as the preselected kind and comes back as the chosen one.
        int art = int(SpeichernArt::Xml);
        const QString name =
            Meldungen().DateiSpeichernMitFilter(QStringLiteral("ALB-Daten speichern unter"), DialogOrdner, SpeichernArten(), &art);
        // An empty name ends the command without a message. The range check also protects the
        // table of extensions, which is indexed with this number.
        if (name.isEmpty() || art < 1 || art > 7) {
            schluss();
            return;
        }
        // Remembered as soon as a file is chosen, so the next dialog starts there even if a later
        // question is declined.
        DialogOrdner = QFileInfo(name).absolutePath();
        const SpeichernArt kind = SpeichernArt(art);
        const QString basis = SpeichernBasis(name);
        const QString ziel = SpeichernZiel(name, kind);
        // The question and the access test are about the file the kind writes, whatever
        // extension was typed.
        if (QFileInfo::exists(ziel)) {
            if (Meldungen().Zeigen(QStringLiteral("Datei ") + PfadText(ziel) + QStringLiteral(" ersetzen?   "),
                                   QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, Symbol::Frage,
                                   Antwort::Nein) != Antwort::Ja) {
                schluss();
                return;
            }
            // Reached only for an existing file that may be replaced. Either of the two status
            // codes, or Qt finding the file not writable, stops the command before a writer is
            // started.
            int code = 0;
            DateiStatus(ziel, &code);
            if (code == 5 || code == 32 || !QFileInfo(ziel).isWritable()) {
                Meldungen().Zeigen(QStringLiteral("Eingabedatei ") + PfadText(ziel) +
                                       QStringLiteral(" hat den Zugriff verweigert oder ist in Bearbeitung!?   "),
                                   QStringLiteral("Datei in Bearbeitung!?"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
                schluss();
                return;
            }
        }
        const bool ausgewählt = g.AnzahlAusgewählt() > 0;
        // With no selection this is true without asking, since the question about visible columns
        // is then enough.
        auto zeilenFrage = [&] { return !ausgewählt || Weiter(Anzahl(g.AnzahlAusgewählt(), true)); };
        // Called only after the questions are answered, so that no hourglass stands over them.
        auto warten = [&] {
            u.Warten(true);
            sanduhr = std::make_unique<Sanduhr>();
            DoEvents();
        };
        auto fortschritt = [&](long long erledigt, long long gesamt) {
            // A total of 0 counts as finished and avoids dividing by zero; 50 of 200 shows 25%.
            u.Status(2, QString::number(gesamt > 0 ? GanzzahlGerade(double(erledigt) * 100.0 / double(gesamt)) : 100) +
                            QStringLiteral("% exportiert  "));
            DoEvents();
        };
        QString fehler;
        const QString sichtbar = QStringLiteral("Es werden alle sichtbaren Datenspalten exportiert! Weiter?   ");
        switch (kind) {
        case SpeichernArt::Geograf: {
            const GeografAnbindung& gg = GeografExport();
            // Both functions are needed: the dialog supplies the preset and the other does the
            // writing.
            if (!gg.optionen || !gg.ausgabe) {
                Meldungen().Zeigen(QStringLiteral("Fehler: [Die GEOgraf-Ausgabe ist noch nicht verfügbar] Die Datei ") +
                                       PfadText(ziel) + QStringLiteral(" wurde nicht geschrieben!   "),
                                   Titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
                break;
            }
            int ausgabeArt = 0;
            const bool ok = gg.optionen(&ausgabeArt);
            DoEvents();
            if (!ok)
                break;
            // These two presets reorder the grid and change its selection before the user is asked
            // to confirm; declining afterwards does not undo that.
            if (ausgabeArt == 3 || ausgabeArt == 4)
                StempelVorbereiten(g, ausgabeArt);
            // Counted again because the stamp preparation may have changed the selection since
            // `ausgewählt` was set.
            const bool mitAuswahl = g.AnzahlAusgewählt() > 0;
            if (!Weiter(Anzahl(mitAuswahl ? g.AnzahlAusgewählt() : g.ZeilenAnzahl(), mitAuswahl)))
                break;
            // Receives the name without extension, unlike the other writers, which get the full
            // target.
            gg.ausgabe(g, basis);
            break;
        }
        case SpeichernArt::Tab:
        case SpeichernArt::Dollar:
        case SpeichernArt::Excel:
        case SpeichernArt::Xml:
        case SpeichernArt::Datenbank: {
            const QString titel = kind == SpeichernArt::Tab      ? QStringLiteral("Export-Spaltentrenner: TAB")
                                  : kind == SpeichernArt::Dollar ? QStringLiteral("Export-Spaltentrenner: $")
                                                                 : Titel;
            // The question about the rows comes second and is skipped when the first is declined.
            if (!Weiter(sichtbar, titel) || !zeilenFrage())
                break;
            warten();
            bool ok = false;
            if (kind == SpeichernArt::Tab || kind == SpeichernArt::Dollar)
                ok = TextExport(g, ziel, kind == SpeichernArt::Tab ? QStringLiteral("\t") : QStringLiteral("$"), &fehler,
                                fortschritt);
            else if (kind == SpeichernArt::Excel)
                ok = XlsxExport(g, ziel, &fehler, fortschritt);
            else if (kind == SpeichernArt::Xml)
                ok = XmlExport(g, ziel, &fehler, fortschritt);
            else {
                ok = GridNachAccessExportieren(g, ziel, &fehler, fortschritt);
                // The database export shows its failure in a box of its own and leaves the switch,
                // so the common error text does not appear as well.
                if (!ok) {
                    // The export's own box, as its failures are said.
                    u.Warten(false);
                    sanduhr.reset();
                    Meldungen().Zeigen(fehler, Titel, Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
                    break;
                }
            }
            // Leaves the switch for the handler below, so the success text is not set after a
            // failure.
            if (!ok)
                throw Schreibfehler(fehler);
            u.Status(2, QStringLiteral("Datei ") + PfadText(basis + Endungen[art]) + QStringLiteral(" erzeugt   "));
            break;
        }
        case SpeichernArt::Katavo:
            if (!Weiter(QStringLiteral("Es werden alle Daten exportiert! Weiter?   ")))
                break;
            warten();
            // The grid writes its own format, so neither the visible-columns question nor the
            // progress callback is used here.
            if (!g.DateiSpeichern(ziel, &fehler))
                throw Schreibfehler(fehler);
            u.Status(2, QStringLiteral("Datei ") + PfadText(basis + QStringLiteral(".fil")) + QStringLiteral(" erzeugt   "));
            break;
        }
    } catch (const std::exception& e) {
        // Taken down before the box opens, so that it does not stand behind a wait frame; the
        // closing lambda repeats this harmlessly.
        u.Warten(false);
        sanduhr.reset();
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::fromStdString(e.what()) +
                               QStringLiteral("]Bitte überprüfen Sie Ihre Eingaben!\n"
                                              "Eventuelle Vorgaben wurden nicht eingehalten!\n"
                                              "Bei weiteren Problemen wenden Sie sich bitte an den Programmautor!   "),
                           QStringLiteral("Katavo: ALB speichern"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
    // Reached after success, after a declined question and after a handled error alike.
    schluss();
}

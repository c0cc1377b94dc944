/*
 * Enters the grid commands into the main window's registry under the names of their buttons. Each
 * entry is a wrapper that fetches the current context when it runs and passes it to a plain
 * function. The context source is kept in one place shared by all the wrappers, so registering
 * again with another source also redirects entries handed out earlier. Clipboard commands build a
 * text from the grid and store it through one common helper.
 */
#include "gridtools/registrieren.h"

#include "common/meldung.h"
#include "common/textdatei.h"
#include "gridtools/export.h"
#include "gridtools/fkzliste.h"
#include "gridtools/markierung.h"
#include "gridtools/speichernunter.h"
#include "gridtools/zwischenablage.h"
#include "mainwindow/anbindung.h"

namespace {

// A static inside the function exists from its first use, independent of the order in which other
// files set up their globals.
std::function<GridUmgebung()>& Quelle()
{
    static std::function<GridUmgebung()> q;
    return q;
}

// Runs a command with the context of the moment.
std::function<void()> Befehl(void (*f)(const GridUmgebung&))
{
    return [f] {
        // The local copy lives until the command returns, which the commands rely on because they
        // keep references to it. With no source set the context is empty, its grid is null and
        // nothing runs.
        const GridUmgebung u = Quelle() ? Quelle()() : GridUmgebung();
        if (u.grid)
            f(u);
    };
}

// The program's own copy of the text is set even when the context has no clipboard service.
void Ablegen(const GridUmgebung& u, const QString& text)
{
    ZwischenablageText = text;
    if (u.zwischenablage)
        u.zwischenablage(text);
}

}  // namespace

void GridWerkzeugeRegistrieren(std::function<GridUmgebung()> umgebung)
{
    Quelle() = std::move(umgebung);
    Anbindungen& a = HauptfensterAnbindungen();

    a.Markierung[QStringLiteral("btnDbFlurstückMarkieren")] = Befehl(FlurstückeMarkieren);
    a.Markierung[QStringLiteral("btnDbMarkierungAlle")] = Befehl(AlleZeilenMarkieren);
    a.Markierung[QStringLiteral("btnDbMarkerErzeugen")] = Befehl(MarkerAusMarkierungErzeugen);
    a.Markierung[QStringLiteral("btnDbMarkierungErzeugen")] = Befehl(MarkierungAusMarkerErzeugen);
    // The lambda is needed because the function has a second, defaulted parameter and does not fit
    // the pointer type that Befehl takes.
    a.Markierung[QStringLiteral("btnDbMarkierungSpeichern")] = Befehl([](const GridUmgebung& u) {
        MarkierungenSpeichern(u);
    });
    a.Markierung[QStringLiteral("btnDbMarkierungLaden")] = Befehl(FKZListeSuchen_Click);
    a.Markierung[QStringLiteral("btnDbMarkierungLöschen")] = Befehl(MarkierungenLöschen);

    a.ALBDatenSpeichernUnter_Click = Befehl(ALBDatenSpeichernUnter_Click);
    a.GridHtmlBericht = Befehl([](const GridUmgebung& u) {
        // A report that cannot be written is not shown, and nothing is said.
        const QString bericht = GridReportErstellen(*u.grid, PfadNormalisieren(u.programmOrdner));
        if (!bericht.isEmpty() && u.öffnen)
            u.öffnen(bericht);
    });

    a.Zwischenablage[QStringLiteral("Zwischenablage")] = Befehl([](const GridUmgebung& u) {
        // Emptied before the text is built, here and in the commands below, so that the previous
        // content does not remain if building the new text fails.
        Ablegen(u, QString());
        Ablegen(u, KafPlotText(*u.grid, u.ohneNutzungsart));
    });
    a.Zwischenablage[QStringLiteral("ZwischenablageEigentümer")] = Befehl([](const GridUmgebung& u) {
        Ablegen(u, QString());
        Ablegen(u, EigentümerAdresse(*u.grid));
    });
    a.Zwischenablage[QStringLiteral("ZwischenablageEigentümerGN")] = Befehl([](const GridUmgebung& u) {
        Ablegen(u, QString());
        Ablegen(u, EigentümerListe(*u.grid, u.eigentümerJeFlurstück, false));
    });
    // Differs from the entry above only in the last argument.
    a.Zwischenablage[QStringLiteral("ZwischenablageEigentümerGRBL")] = Befehl([](const GridUmgebung& u) {
        Ablegen(u, QString());
        Ablegen(u, EigentümerListe(*u.grid, u.eigentümerJeFlurstück, true));
    });
    a.Zwischenablage[QStringLiteral("ZwischenablageGeoBüro")] = Befehl([](const GridUmgebung& u) {
        Ablegen(u, QString());
        QString fehler;
        const QString text = GeoBüroAdresse(*u.grid, &fehler);
        // The message does not end the command: whatever text came back is still stored.
        if (!fehler.isEmpty())
            Meldungen().Zeigen(fehler, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        Ablegen(u, text);
    });
}

// The choice of parcels for the next intersection run, asked before the compilation.
#include "nasimport/areas/flaechen.h"
#include "nasimport/zusammenstellung.h"

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/steuerelemente.h"
#include "database/dao.h"

// Asks, while its check box is ticked, which parcels the next run intersects, and leaves the
// answer in globals: MsgBoxAntwort as the text 6 or 7, ALKISNaBerechnen as the scope. With the
// AX_Flurstueck table shown and a key list filled, the question is about the listed keys,
// otherwise about all parcels.
void AuswahlNaBerechnung(long long gridZeilen)
{
    auto& f = ZusammenstellungFenster();
    if (f.chkMitNaBerechnung != 1)
        return;
    BildschirmMauszeiger(0);
    DoEvents();
    const QString titel = QStringLiteral("Flächenverschneidung");
    if (f.GridDAOTabelle == QLatin1String("AX_Flurstueck") && !f.LstAuswFkzKatavo.isEmpty()) {
        Antwort a = Antwort::Ja;
        // With ALKISOhneNachfrage set, the preset Ja stands and neither the count nor the dialog
        // runs.
        if (!ALKISOhneNachfrage) {
            if (gridZeilen < 0) {
                try {
                    gridZeilen = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
                } catch (const DBFehler&) {
                    // The count only feeds the question text, so a failed query shows 0 and the
                    // question still appears.
                    gridZeilen = 0;
                }
            }
            a = Meldungen().Zeigen(QStringLiteral("Sollen für ") + QString::number(gridZeilen) +
                                       QStringLiteral(" Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   "),
                                   titel, Knöpfe::JaNein, Symbol::Frage, Antwort::Ja);
        }
        MsgBoxAntwort = a == Antwort::Ja ? QStringLiteral("6") : QStringLiteral("7");
        // Nein leaves ALKISNaBerechnen as it was.
        if (a == Antwort::Ja)
            ALKISNaBerechnen = false;
    } else {
        const Antwort a = Meldungen().Zeigen(
            QStringLiteral("Sollen für alle Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   "), titel,
            Knöpfe::JaNein, Symbol::Frage, Antwort::Ja);
        MsgBoxAntwort = a == Antwort::Ja ? QStringLiteral("6") : QStringLiteral("7");
        ALKISNaBerechnen = a == Antwort::Ja;
    }
    // The hourglass stays for the compilation that follows.
    BildschirmMauszeiger(11);
    DoEvents();
}

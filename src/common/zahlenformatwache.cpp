/*
 * Compares how 1.1 is written when the object is made with how it is written at the check, and
 * shows a message if the comma has appeared in between.
 */
#include "common/zahlenformatwache.h"

#include "common/meldung.h"
#include "common/programmname.h"
#include "common/zahlenformat.h"

namespace {

const QString Komma = QStringLiteral("1,1");

}  // namespace

ZahlenformatWache::ZahlenformatWache() : beginn(SystemZahltext()) {}

bool ZahlenformatWache::Prüfen() const
{
    // A comma at the start ends the check without asking the system again.
    if (beginn == Komma || SystemZahltext() != Komma)
        return false;
    Meldungen().Zeigen(QStringLiteral("Die Ländereinstellungen wurden während der Datenbearbeitung geändert!\r\n"
                                      "Die Ergebnisse sind wahrscheinlich nicht korrekt!\r\n"
                                      "Bitte führen Sie den Export der Daten erneut durch!"),
                       ProgrammName, Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
    return true;
}

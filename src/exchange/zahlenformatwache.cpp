/*
 * Notices when the system's number format changes to the decimal comma while data is being
 * processed. A guard notes how 1.1 is written at its start, Prüfen compares, and WeitergebenAn
 * carries the noted text over to the guard made for the intermediate file.
 */
#include "exchange/zahlenformatwache.h"

#include "common/meldung.h"
#include "common/programmname.h"
#include "common/zahlenformat.h"

namespace {

const QString Komma = QStringLiteral("1,1");

// The intermediate GRAFBAT file of the drawing being made, and how 1.1 was written when it
// was begun.
struct Übergabe
{
    QString grafbat, beginn;
};
Übergabe& Zwischendatei()
{
    static Übergabe ü;
    return ü;
}

}  // namespace

ZahlenformatWache::ZahlenformatWache() : beginn(SystemZahltext()) {}

ZahlenformatWache::ZahlenformatWache(const QString& grafbat) : beginn(SystemZahltext())
{
    Übergabe& ü = Zwischendatei();
    if (!grafbat.isEmpty() && ü.grafbat == grafbat)
        beginn = ü.beginn;
    // Cleared even without a match, so a handover serves one guard at most.
    ü = {};
}

void ZahlenformatWache::WeitergebenAn(const QString& grafbat) const
{
    Zwischendatei() = {grafbat, beginn};
}

bool ZahlenformatWache::Prüfen() const
{
    // A change from 1.1 to 1,1 warns; the way back does not.
    if (beginn == Komma || SystemZahltext() != Komma)
        return false;
    Meldungen().Zeigen(QStringLiteral("Die Ländereinstellungen wurden während der Datenbearbeitung geändert!\r\n"
                                      "Die Ergebnisse sind wahrscheinlich nicht korrekt!\r\n"
                                      "Bitte führen Sie den Export der Daten erneut durch!"),
                       ProgrammName, Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
    return true;
}

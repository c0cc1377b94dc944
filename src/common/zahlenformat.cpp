/*
 * Checks whether the C library writes 1.1 with a comma and, if so, switches the process's numeric
 * locale to the point. Settings decide whether the check runs, repeats and shows a message. An
 * installed ZahlenformatUmgebung takes the place of the C library in both the question and the
 * switch.
 */
#include "common/zahlenformat.h"
#include "common/einstellungen.h"
#include "common/meldung.h"
#include <clocale>
#include <cstdio>
#include <string>

namespace {
ZahlenformatUmgebung umgebung;
std::string benutzerNumerisch;  // the numeric locale in force before the first switch
bool gemerkt = false;
int beep = 1;

void MeldungZeigen()
{
    if (Einstellung(QStringLiteral("PrüfeNummerFormatMitMeldung")) == QStringLiteral("ja"))
        Meldung(QStringLiteral("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   "),
                QStringLiteral("Ländereinstellung - Dezimaltrennzeichen"), Symbol::Warnung);
}
}

QString SystemZahltext()
{
    if (umgebung.zahltext)
        return umgebung.zahltext();
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%.1f", 1.1);
    return QString::fromLocal8Bit(puffer);
}

void ZahlenformatUmgebungSetzen(ZahlenformatUmgebung neu) { umgebung = std::move(neu); }

bool ZahlenformatSetzen(const QString& dezimal, const QString& tausender, bool system)
{
    if (umgebung.setzen)
        return umgebung.setzen(dezimal);
    // Must happen before the first switch, since afterwards the query would answer "C" and the
    // user's locale could not be restored. The name is copied because a later setlocale may
    // overwrite the returned string.
    if (!gemerkt) {
        const char* jetzt = std::setlocale(LC_NUMERIC, nullptr);
        benutzerNumerisch = jetzt ? jetzt : "C";
        gemerkt = true;
    }
    const char* ziel = dezimal == QStringLiteral(".") ? "C" : benutzerNumerisch.c_str();
    return std::setlocale(LC_NUMERIC, ziel) != nullptr;
}

void ZahlenformatPrüfen()
{
    if (Einstellung(QStringLiteral("PrüfeNummerFormat")) == QStringLiteral("nein"))
        return;
    if (!DezimalpunktMeldung) {
        if (SystemZahltext() == QStringLiteral("1,1")) {
            ZahlenformatSetzen(QStringLiteral("."), QStringLiteral(" "), true);
            DezimalpunktGeändert = true;
            MeldungZeigen();
        }
        // Set even when no comma was found, so this block runs once until the flag is cleared.
        DezimalpunktMeldung = true;
    }
    // Also reached right after the first check; once that switch has worked, the text is no longer
    // "1,1" and no second message follows.
    if (Einstellung(QStringLiteral("PrüfeNummerFormatBeiBenutzung")) == QStringLiteral("ja") &&
        SystemZahltext() == QStringLiteral("1,1")) {
        ZahlenformatSetzen(QStringLiteral("."), QStringLiteral(" "), true);
        MeldungZeigen();
    }
}

void SetBeep(int ein) { beep = ein; }
int BeepEin() { return beep; }

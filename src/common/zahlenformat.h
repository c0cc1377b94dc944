#pragma once
// The decimal separator check and the warning beep.
//
// The program reads and writes numbers with "." through its own number code (zahl.h),
// which never depends on a locale, so nothing system-wide is ever changed. What is left
// is the process's own C library: Qt puts the user's locale into it at start, and on a
// comma locale every printf/strtod-style conversion of the process (in libraries too)
// would use ",". The check therefore switches the numeric category of this process's
// locale to the C locale when the user's locale writes 1.1 as "1,1"; switching back
// restores the user's numeric locale. Other programs never see any of this. The calls into
// libraries that print or read numbers do not depend on the switch: they run under
// ZahlenMitPunkt (zahlenmitpunkt.h), which gives their thread alone the C numeric locale,
// also when "PrüfeNummerFormat" is "nein".
//
// Callers keep their contract: the check is driven by the settings "PrüfeNummerFormat"
// ("nein" switches it off), "PrüfeNummerFormatMitMeldung" ("ja": message on every switch)
// and "PrüfeNummerFormatBeiBenutzung" ("ja": repeat the switch whenever needed);
// `DezimalpunktGeändert` tells the exit routine to switch back.
#include <QString>
#include <functional>

// The first check of the run has been made (start-up clears it before its call).
inline bool DezimalpunktMeldung = false;
// The first check found a comma and switched to the point; only then does the exit
// routine switch back.
inline bool DezimalpunktGeändert = false;

void ZahlenformatPrüfen();

// Sets the separators of the process's number conversion: "." gives the C numeric locale,
// any other decimal separator restores the user's numeric locale. `tausender` and
// `system` are kept for the callers; no thousands separator is used by the conversions.
// True when the switch succeeded.
bool ZahlenformatSetzen(const QString& dezimal, const QString& tausender, bool system);

// The warning beep: nothing is switched system-wide; the value is only remembered.
void SetBeep(int ein);
int BeepEin();

// How the process's C library writes 1.1 at the moment ("1.1" or "1,1").
QString SystemZahltext();

// The locale the check works on: how it writes 1.1 and how the decimal separator is set.
// Empty members mean the process's C library. Tests install a locale of their own.
struct ZahlenformatUmgebung
{
    std::function<QString()> zahltext;
    std::function<bool(const QString& dezimal)> setzen;
};
void ZahlenformatUmgebungSetzen(ZahlenformatUmgebung umgebung);

#pragma once
// The list of coordinate reference systems `config/ALKIS_EPSG.dat` (Windows-1252, CR LF):
// lines "system name=EPSG code_zone"; a line holding "*" is a comment, blank lines are
// ignored. The name is a text that occurs in the srsName of NAS data; "0000_0" stands for
// no known system.
#include <QString>
#include <QStringList>

// The system chosen in the EPSG dialog: EPSG code, "_", zone ("25833_33"); empty while the
// dialog is open and when it was closed without a choice.
inline QString EPSGAuswahl;

// The list file beside the program.
QString EPSGDateiPfad();

// The entries of the list file as the dialog shows them: every line that is not blank and
// holds no "*", trimmed, runs of blanks collapsed, in file order. A missing file gives an
// empty list.
QStringList EPSGListeLesen(const QString& pfad);

// The value of an entry: the text after its first "=" up to a second one, TABs removed and
// blanks trimmed; empty when the entry has no "=".
QString EPSGWertAusEintrag(const QString& eintrag);

// Whether a text read from a file or a table reads as an EPSG code: digits ("25833",
// "31467"), optionally "_" and the zone's digits ("25833_33", "25832_3"). Anything else is
// no code and is never taken as the map's: it would be shown and sent as it stands.
bool IstEPSGCode(const QString& text);

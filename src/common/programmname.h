#pragma once
// The program's own name, under which the user's settings outside config/ are kept
// (~/.config/Katavo/... on Linux).
#include <QString>

inline const QString ProgrammName = QStringLiteral("Katavo");

// Sets the organisation and application name of the running application; called once at
// start-up, right after the application object exists.
void ProgrammNamenSetzen();

// The organisation under which a setting of the program is stored: the one set at start-up,
// or the program's name where no start-up ran.
QString EinstellungsOrganisation();

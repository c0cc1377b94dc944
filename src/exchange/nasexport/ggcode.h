#pragma once
// The code-table lookups of the export, remembered per key: a county asks the same few
// keys hundreds of thousands of times.
#include <QString>

// `ALKISPAZuordnung` with separator "=", "0000.0000" when the table gives nothing.
QString GGCode(const QString& art, int nummer, const QString& name, const QString& ggText);

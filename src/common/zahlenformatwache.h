#pragma once
// The decimal separator over one export of NAS data (GRAFBAT, DXF, DXF from a GRAFBAT file).
// The program writes its numbers with "." through its own number code, whatever the locale,
// so its files are right either way. What can change while an export runs is the process's
// C library (zahlenformat.h): when 1.1 was written with "." as the export began and reads
// "1,1" at its end, something switched the numeric locale meanwhile, and the export's end
// says so. A locale that wrote "1,1" from the start ("PrüfeNummerFormat=nein" under a locale
// with decimal comma) changed nothing and gives no message. An export of more than one step
// (a drawing made through a GRAFBAT file) holds one watch over all of them.
#include <QString>

class ZahlenformatWache
{
public:
    // Notes how 1.1 is written now.
    ZahlenformatWache();

    // The export's end: the message when the separator turned into the comma since the start.
    // Answers true when it was shown.
    bool Prüfen() const;

private:
    QString beginn;
};

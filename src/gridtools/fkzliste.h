#pragma once
// The parcel-list search: a text file with one parcel per line, in several written forms,
// is turned into parcel keys; every grid row with such a key gets its marker and the
// marked rows are selected. Lines that found nothing go to the error file beside the list
// (the list's full path + ".err"). The list file itself is never changed.
#include "gridtools/umgebung.h"

#include <QString>
#include <QStringList>

class DataGrid;

// The 20-character parcel key of a cleaned list line, or the empty text for a line of no
// known form (a format error).
QString FKZAusZeile(const QString& zeile);

// The lines of a list file, blank runs collapsed and trimmed; blank lines are skipped.
// A line ends at CR LF, a lone CR or a lone LF. False when the file cannot be read.
bool FKZListeLesen(const QString& pfad, QStringList* zeilen);

struct FKZSuchergebnis
{
    bool formatfehler = false;   // the search stopped at a line of no known form
    int ausgewählt = 0;          // rows selected
    int fehlend = 0;             // lines that matched no row
    int zeilen = 0;              // lines read
};

// The search on the lines of the list file `liste`; shows the messages of the run.
FKZSuchergebnis FKZListeSuchen(const GridUmgebung& u, const QString& liste);

// The whole command: instruction box, open dialog, search.
void FKZListeSuchen_Click(const GridUmgebung& u);

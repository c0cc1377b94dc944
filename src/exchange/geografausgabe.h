#pragma once
// The export of grid rows to a GRAFBAT file for GEOgraf: one text per row at the parcel's
// reference coordinates (presets 0 to 2) or one line of a stamp per row (presets 3 and 4,
// exchange/stempel.h). The options are those of exchange/geograf_optionen.h.
#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// What the run needs of its window.
struct GeografUmgebung
{
    std::function<void(bool sichtbar)> bitteWarten;   // the please-wait frame
    std::function<void(const QString& text)> status;  // status panel 2
    std::function<void()> ereignisse;                 // let pending events run
    // Date and time of the header; unset: now, as "dd.MM.yyyy" and "HH:mm:ss".
    std::function<QString()> datum, zeit;
};

// Writes `importDatei` & ".out" from the rows of the grid (only the selected ones when there
// is a selection) and appends rows without coordinates to `importDatei` & ".out.err".
// The first failure to open or write stops the run with one "GeografAusgabe ErrNr: " box;
// the old target then stays as it was and no success is reported. Answers whether the file
// was written.
bool GeografAusgabe(DataGrid& grid, const QString& importDatei, const GeografUmgebung& u = {});

// The value of a single-text line as the preset shows it (key: the column key).
QString GeografWertFormatieren(const QString& schlüssel, const QString& wert);

// The path without the extension of its file name ("/home/j.doe/a.b.out" gives
// "/home/j.doe/a.b"; a name without "." stays).
QString OhneDateiendung(const QString& pfad);

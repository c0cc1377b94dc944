#pragma once
// The parcel-and-owner statement ("ALB-Ausgabe"): one PDF document for the parcel of the
// main grid's current row, drawn page by page from the grid's rows and written to the
// working directory as "ALB-<Gmkg>-<Flur>-<Flst>.pdf".
#include <QDate>
#include <QString>
#include <functional>

class DataGrid;

// What a run needs of its surroundings; the main window fills it, tests make their own.
struct NachweisUmgebung
{
    DataGrid* grid = nullptr;
    QString arbeitsordner;     // the working directory, with or without a closing "/"
    QString fenstertitel;      // the main window's title, quoted in the footer
    QDate datum;               // the date printed in the header; invalid: today
    // Hands the finished file to the desktop; empty: nothing is opened.
    std::function<void(const QString& pfad)> öffnen;
};

struct NachweisErgebnis
{
    bool geschrieben = false;  // the file was written
    QString pfad;              // the file's full path (empty when no run took place)
    int seiten = 0;            // pages of the document
    QString fehler;            // the message shown when the file could not be written
};

// The run: start row, pages until the owners are all drawn, the file, the opening. An
// empty grid or one without a current row gives no document and no message.
NachweisErgebnis ALBAusdruckPDF(const NachweisUmgebung& umgebung);

// The file name of the statement of row `zeile`: "ALB-" Gemarkungsschlüssel "-" Flur "-"
// Flurstück ".pdf", without "/" and blanks; any other character but ASCII letters,
// digits, "-" and "_" becomes "_", so that a cell can never name another folder.
QString NachweisDateiname(const DataGrid& grid, int zeile);

// Two rows belong to the same parcel when Gemarkungsschlüssel, Flur and Flurstück agree:
// the parcel number alone repeats in neighbouring districts.
bool GleichesFlurstück(const DataGrid& grid, int zeileA, int zeileB);

// The name number text: places 1-4, 5-6 and 7-8 of `Namensnummer`, each as a number
// without leading zeros, joined by "." ("00010203" gives "1.2.3").
QString NamensnummerText(const QString& namensnummer);

// An area in the statement's form: a number rounded to a whole number (halves away from
// zero) with at least ten digits; any other text as it stands; blanks trimmed.
QString FlächenText(const QString& fläche);

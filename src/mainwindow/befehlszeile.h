#pragma once
// The command line of the program, parsed from its argument list:
//   katavo <data file>                      a .wldge, .xml, .fil, .mdb, .sqlite or .fkz file is
//                                           offered for loading after start;
//   katavo <nas.xml> /ggout /still [/txt-sch] | <nas.xml> /dxfout /still
//                                           unattended export to GRAFBAT or DXF, then end;
//                                           any other command line with "/still" (a wrong
//                                           type, a path that is no regular file) ends at once
//                                           with its message and the failure code;
//   katavo /map E;N   (or  /map E N)        only the map window, centred on ETRS89 E, N.
// "/map" must be an argument of its own: a path that merely contains "/map" is a file.
// Switches and extensions are compared without regard to case; the path keeps its case.
// The arguments are taken as the system passes them: a path keeps every character, double
// quotation marks included; only one pair of quotation marks around a whole argument that
// names no existing file is dropped.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct BefehlszeilenMeldung
{
    QString text;
    QString titel;
};

struct Befehlszeilenergebnis
{
    // The data file's path; in map mode the easting and northing joined by ";".
    QString Befehlszeile;
    // The data file's path as the system names it, when those bytes are no text (Befehlszeile
    // then holds a U+FFFD for each byte that is no UTF-8 and names no file); empty otherwise.
    QByteArray BefehlszeileBytes;
    // Batch runs: the NAS file's path; data-file runs: the file type ("wldge", "xml", ...).
    QString StartDatei;
    bool StartDateiLaden = false;
    bool NurMapModus = false;
    bool BatchStill = false;
    bool NASDirektExport = false;
    bool NASDirektExportDXF = false;
    bool BatchGGTextSchraffur = false;
    QString DialogOrdner;           // folder of the file, ending in "/"
    bool MapTitelSetzen = false;    // the map titles below are to be set
    QString MapFensterTitel;
    QString MapTitel;
    double MapMitteRechtswert = 0;
    double MapMitteHochwert = 0;
    bool MapStartAusDaten = false;
    bool Timer1 = false;            // open the data file
    bool Timer2 = false;            // batch job
    bool Abbruch = false;           // the program ends at once (after the messages)
    std::vector<BefehlszeilenMeldung> meldungen;  // critical messages, in order
};

// Parses the arguments after the program name. A relative file path is taken relative
// to `arbeitsordner`. `bytes`, when given, are the same arguments as the system passed them,
// and `ordnerBytes` the folder's own bytes: a path that is no text (bytes that are no UTF-8,
// see common/rohname.h) is judged by its bytes. An unattended export of such a file is
// refused with its reason before anything is written (its outputs would carry its name).
Befehlszeilenergebnis BefehlszeileAuswerten(const QStringList& argumente, const QString& arbeitsordner,
                                           const QList<QByteArray>& bytes = {}, const QByteArray& ordnerBytes = {});

// A data file to be offered for loading that is not there, or is no regular file, is named
// at once with the path looked for, and nothing is offered or asked about it. A file whose
// path is no text is opened and held here: Befehlszeile becomes the path of its descriptor,
// which the readers take. A database or parcel list under such a name is refused with the
// reason (a database is opened by its name, the list's output is named after it).
void EingabedateiPrüfen(Befehlszeilenergebnis& e);

// Writes the switches into the shared variables (the timers are the caller's).
void BefehlszeileÜbernehmen(const Befehlszeilenergebnis& e);

// True when the arguments ask for an unattended run ("/still" among them).
bool BefehlszeileStill(const QStringList& argumente);

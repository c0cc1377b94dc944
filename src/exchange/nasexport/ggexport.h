#pragma once
// The NAS export to GEOgraf (`PositionNachGG`): prepares the NAS working database, collects
// the coordinates into the export's own working database, numbers the points and writes
// one GRAFBAT V4 file: header, points, then per NAS table and record its lines, objects,
// hatches and texts. It runs headless: progress and protocol lines go to the caller.
// The file is written to a temporary file beside the target and renamed only when it is
// complete; a failed run leaves the target as it was.
#include "ggfortschritt.h"

#include <QString>
#include <functional>
#include <vector>

class Datenbank;
class ZurückgehalteneAusgaben;

struct GGExportOptionen
{
    QString ziel;                 // the GRAFBAT file to write
    QString configOrdner;         // ALKIS_GG.dat and ALKIS_Werteart.dat
    QString arbeitsordner;        // where the export's working database lives
    QString epsg, zone;           // the delivery's system ("25833", "33")
    QString höhensystem;          // the delivery's height system text
    bool vollerMeridian = false;  // zone prefix of two digits ("33") instead of one ("3")
    bool schraffur = true;
    bool dxf = false;             // intermediate file of a DXF export
    // A DXF run: the list beside the drawing that gets the refused coordinates, which the
    // protocol then names (the intermediate GRAFBAT file goes after the conversion).
    QString epsgFehlerliste;
    QString titel;                // "* erstellt mit: "
    QString datum, zeit;          // header and object dates
    double grenzeStufe = 2300, grenzeWert = 0.06;
    std::function<bool()> epsgFrage;   // unknown reference system: assign ours?
    std::function<void(const QString&)> status;
    std::function<void(const QString&)> protokoll;   // texts begin with ", "
    // A protocol line that says what the run leaves out of the file (a hatch row without
    // values), which a user has to learn of also when the run succeeds; without it the line
    // goes to `protokoll`.
    std::function<void(const QString&)> auslassung;
    // The two bars: bar 2 the step (1 preparation, 2 coordinates, 3 points, 4 from the
    // header on), bar 1 the records of the step or, in the table pass, the table; both 0 at
    // the end.
    GGFortschritt fortschritt;
    // Record failures of the preparation, once per pass: their count and the first message
    // (they are also in the protocol).
    std::function<void(int anzahl, const QString& ersteMeldung)> vorbereitungsFehler;
    // Times the steps of the table pass as well (a clock read per step of every record);
    // the phases themselves are always timed.
    bool schritteMessen = false;
    // The reading of the table pass beside its writing (where the machine has the cores);
    // off, every stage runs on the calling thread, one batch after the other.
    bool nebeneinander = true;
    // The file is written in full but not placed (an unattended run, whose success is
    // decided later): a complete run hands it to these outputs, and the target stays as it
    // was until they are placed.
    ZurückgehalteneAusgaben* zurückhalten = nullptr;
};

// Where the time of a run went: one phase, its wall-clock seconds. The steps of the table
// pass (names beginning with two blanks) are parts of the phase before them.
struct GGPhase
{
    QString name;
    double sekunden = 0;
};

struct GGExportErgebnis
{
    bool ok = false;
    QString meldung;      // "GG exportiert nach "<file>"..." (only a complete run)
    QString fehler;       // the error message of an aborted run
    // The same message as a protocol line that follows the run's ERR line (an unattended
    // run has no box): the description, a refused value with it, is given there once.
    QString fehlerProtokoll;
    QString dateiFehler;  // when the GRAFBAT file could not be made or written: "Fehler: [<file> kann nicht
                          // geschrieben werden: <the system's reason>]"
    QString zusammenfassung;
    // A file held back: its length as it was finished, which whoever reads it back before it
    // stands can hold what was read against.
    qint64 größe = -1;
    qint64 punkte = 0, linien = 0, texte = 0, schraffuren = 0, objekte = 0;
    int epsgFehler = 0;
    std::vector<GGPhase> phasen;
};

GGExportErgebnis PositionNachGG(Datenbank& nas, const GGExportOptionen& o);

// A record's `id` as the delivery writes its gml:id: without the mark the NAS reader puts
// after each lower-case letter ("DEa'b'C" gives "DEabC").
QString GGLieferungsId(const QString& id);

#pragma once
// The DXF export run: a GRAFBAT file becomes an ASCII DXF drawing. Every record of the
// GRAFBAT file is first staged in a temporary SQLite database of the run's own; then the
// drawing is written front to back (header, tables, blocks, one ENTITIES section with the
// lines and arcs, texts, points, polylines and hatches, EOF). The drawing and its attribute
// list replace their targets only when both are complete; a failed run leaves older files
// as they were and removes its staging database.
#include <QString>

class ZurückgehalteneAusgaben;

// What the run reports while it works. The window maps it onto its status text, its two
// bars and its log; tests record it. Every call is optional.
class DXFFortschritt
{
public:
    virtual ~DXFFortschritt() = default;
    virtual void Text(const QString&) {}           // the status text (`Label1`)
    virtual void Balken1Maximum(int) {}            // rows of the running pass
    virtual void Balken1(int) {}
    virtual void Balken2(int) {}                   // the entity group (1 to 5)
    virtual void Protokoll(const QString&) {}      // one log line, without time of day
    // A notice about the input ("TX-Fehler: ..."); given once per kind and run, all
    // occurrences go to the log.
    virtual void Hinweis(const QString&) {}
    virtual void Ereignisse() {}                   // yield to the event loop (time-budgeted)
};

struct DXFOptionen
{
    bool mitSachdaten = false;     // attribute labels and the ".dat" attribute list
    bool mitPunktnummer = false;   // point-number labels
    double pfeilhöhe = 0.01;       // largest distance of an arc from its chords (metres)
    // The four entity groups (lines, texts, points, outlines with hatches) side by side,
    // each on its own read-only connection and spill file, joined in group order; the
    // drawing is byte for byte that of the groups one after the other (false), which a
    // machine with one core gets anyway.
    bool nebeneinander = true;
};

// Runs the export of `grafbat` into `dxf` (the attribute list goes to `dxf` + ".dat").
// `meldung` (the completion text of the last export) is emptied at the start and set to
// "DXF exportiert nach ..." only when the drawing is complete. On failure the text
// "Error DXF-Export: ..." goes to *fehler and the log, and, unless the run is unattended
// (`BatchStill`), to a message box. Answers whether the drawing was written.
// With `zurückhalten` the drawing and its attribute list are written in full but not placed
// (an unattended run, whose success is decided later): they join those outputs, the attribute
// list first, which place them or drop them, the targets staying as they were meanwhile.
bool DXFExport(const QString& grafbat, const QString& dxf, const DXFOptionen& optionen,
               DXFFortschritt* fortschritt = nullptr, QString* meldung = nullptr, QString* fehler = nullptr,
               ZurückgehalteneAusgaben* zurückhalten = nullptr);

// The staging database of a run: a new unique path in the working folder.
QString DXFStagingPfad();

#pragma once
// Shared state of one DXF export run, between the read pass and the entity groups.
#include "database/dao.h"
#include "exchange/dxf/dxfexport.h"
#include "exchange/dxf/dxfbytes.h"
#include "exchange/dxf/dxfzeilen.h"

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <stdexcept>

// A failure of the input, named by its record ("Zeile 12 (PK17: ...): ...").
class DXFEingabeFehler : public std::runtime_error
{
public:
    explicit DXFEingabeFehler(const QString& text) : std::runtime_error(text.toStdString()), meldung(text) {}
    QString meldung;
};

struct DXFLauf
{
    DXFOptionen optionen;
    DXFFortschritt leer;
    DXFFortschritt* f = &leer;
    Datenbank db;
    DXFDatei dxf{true};
    DXFDatei dat{false};
    // The entity records of the groups, in the file's bytes, on their way into `dxf`.
    DXFBytes aus{[this](const char* b, qsizetype n) { dxf.Anhängen(b, n); }};

    QString variante = QStringLiteral("Standard");
    bool ausdehnungGesetzt = false;
    double yMin = 0, xMin = 0, yMax = 0, xMax = 0;

    // Counted by the groups, read by the statistics line (also while groups run beside it).
    std::atomic<int> punkte = 0, linien = 0, texte = 0, polylinien = 0, schraffuren = 0;
    QElapsedTimer uhr;

    // Yields at most every 50 ms, so that the run does not spend its time repainting.
    void Ereignisse()
    {
        if (!uhr.isValid() || uhr.elapsed() >= 50) {
            f->Ereignisse();
            uhr.restart();
        }
    }
    QString Statistik() const;
    static QString Statistik(qint64 punkte, qint64 linien, qint64 texte, qint64 polylinien, qint64 schraffuren);
    // A piece of the collecting buffer goes to the drawing after the records before it.
    void Schreiben(const DXFPuffer& p)
    {
        aus.Leeren();
        DXFListeSchreiben(dxf, p);
    }
};

// How far a part of a group running beside the window has come, in row numbers of its whole
// table: the window shows from it what the groups one after the other would show.
struct DXFTeilStand
{
    // The last row at which the walk one after the other updates the display (0: none yet).
    std::atomic<qint64> gezeigt = 0;
    // The group's counter as the walk one after the other leaves it after this part's rows.
    std::atomic<qint64> zähler = 0;
    std::atomic<bool> fertig = false;
};

// Where an entity group reads and writes: its connection to the staging database, the
// bytes of its records and, for the point group, the attribute list. Only a group with
// `mitFenster` reports its progress to the window (it runs on the window's thread).
struct DXFGruppenZiel
{
    Datenbank& db;
    DXFBytes& aus;
    DXFDatei* dat = nullptr;
    bool mitFenster = true;
    // The rows (rowid) of GGLI or GGSCH that the line or outline group walks: a part of the
    // table, when several parts run side by side; a part of GGSCH starts with an outline.
    qint64 von = 1, bis = std::numeric_limits<qint64>::max();
    // The rows of the table before the part, and where a part beside the window reports.
    qint64 vorher = 0;
    DXFTeilStand* stand = nullptr;
    // Where the outline group leaves a hatch that cannot be computed (null: it throws at
    // the end of its walk).
    std::exception_ptr* schraffurFehler = nullptr;
};

// Called, when set, on a part's own thread as a part of group `schritt` (1 lines, 2 texts,
// 3 points, 4 outlines with their hatches) running side by side ends: part `teil` of
// `teile`. Lets a test hold a part back; unset in the program.
extern std::function<void(int schritt, size_t teil, size_t teile)> DXFTeilEndeHaken;

// The five staging tables, every field text.
void DXFStagingAnlegen(Datenbank& db);
// Read pass: every record of the GRAFBAT file into the staging tables.
void DXFLesen(DXFLauf& lauf, const QString& grafbat);
// Entity groups, in the order of the drawing.
void DXFLinienGruppe(DXFLauf& lauf, const DXFGruppenZiel& ziel);
void DXFTextGruppe(DXFLauf& lauf, const DXFGruppenZiel& ziel);
void DXFPunktGruppe(DXFLauf& lauf, const DXFGruppenZiel& ziel);
// Polylines and hatches in one walk over GGSCH: the outlines go to the group's bytes, the
// hatch lines to `schraffur`, which the drawing takes after them.
void DXFUmringGruppe(DXFLauf& lauf, const DXFGruppenZiel& ziel, DXFBytes& schraffur);

// A staged field as a number: the whole text must be one; otherwise the record is named.
double DXFZahl(const QString& text, const QString& feld, const QString& satz);
// Ebene and Art of an object code by the leading-number rule (0 for a missing part).
void DXFEbeneArt(const QString& code, int& ebene, int& art);

#pragma once
// Shared state of one DXF export run, between the read pass and the entity groups.
#include "database/dao.h"
#include "exchange/dxf/dxfexport.h"
#include "exchange/dxf/dxfzeilen.h"

#include <QElapsedTimer>
#include <QString>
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

    QString variante = QStringLiteral("Standard");
    bool ausdehnungGesetzt = false;
    double yMin = 0, xMin = 0, yMax = 0, xMax = 0;

    int punkte = 0, linien = 0, texte = 0, polylinien = 0, schraffuren = 0;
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
    void Schreiben(const DXFPuffer& p) { DXFListeSchreiben(dxf, p); }
};

// The five staging tables, every field text.
void DXFStagingAnlegen(Datenbank& db);
// Read pass: every record of the GRAFBAT file into the staging tables.
void DXFLesen(DXFLauf& lauf, const QString& grafbat);
// Entity groups, in the order of the drawing.
void DXFLinienGruppe(DXFLauf& lauf);
void DXFTextGruppe(DXFLauf& lauf);
void DXFPunktGruppe(DXFLauf& lauf);
void DXFPolylinienAusGGSCH(DXFLauf& lauf);
void DXFSchraffurAusGGSCH(DXFLauf& lauf);

// A staged field as a number: the whole text must be one; otherwise the record is named.
double DXFZahl(const QString& text, const QString& feld, const QString& satz);
// Ebene and Art of an object code by the leading-number rule (0 for a missing part).
void DXFEbeneArt(const QString& code, int& ebene, int& art);

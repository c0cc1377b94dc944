#pragma once
// The page drawing of the statement, shared by the files that draw its blocks.
#include "imaging/pdf/clspdf.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DataGrid;

// Texts of one cell list: split at every ";" with nothing removed; an empty cell is an
// empty list.
QStringList NachweisListe(const QString& zelle);

// One statement being written: the writer, the grid and what carries from page to page.
class NachweisSeiten
{
public:
    NachweisSeiten(clsPDF& pdf, const DataGrid& grid, int startZeile, const QString& fenstertitel, const QDate& datum);

    // The handler of the writer's page start.
    void pdf_PageStarted();

    std::int32_t PDFSeite = 1;
    bool PDFWeitereSeite = false;

private:
    // Layout
    float Y(int zeile, float d = 4) const;
    float Spalte(float versatzMM) const;
    float LabelSpalte() const;
    QString Z(const QString& schlüssel) const;          // cell of the start row
    QString Z(int zeile, const QString& schlüssel) const;
    void Text(float x, int zeile, const QString& text, float d = 4);

    // Blocks
    void Rahmen();
    void Kopf();
    void Amtsblock();
    void Flurstücksblock();
    void Nutzung();
    void Vorgänger();
    void GrundbuchZeilen();
    bool EigentümerErsteSeite();     // false when the page ended at a room test
    bool EigentümerFolgeseite();
    bool BestandKopf(int zeile, int k, const QString& beschriftung);
    void Eigentümerzusatz(int zeile);

    QString GbblText(int zeile) const;
    QString Buchungsschlüssel(int zeile) const;
    // Draws the owner of row `zeile` with its name number on line `k`; `ortZuerst` puts
    // `Ort` above `Straße` (the first page's order).
    void Eigentümer(int zeile, int k, bool ortZuerst);

    clsPDF& pdf;
    const DataGrid& grid;
    int start;
    QString titel;
    QDate datum;

    float RandLinks = 20, RandOben = 11, Einzug = 5, Zeilenabstand = 13;
    int Zeilenversatz = 0;
    int j = 0;                       // owner index from the start row, kept across pages
    std::int32_t PDFStartPosition = 0;
    QString seitenBuchung;           // booking key of the owner handled last on this page
};

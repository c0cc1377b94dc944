#pragma once
// Survey lines: the line table (one vertex per row), its file, ring closing and saving.
#include <QString>
#include <vector>

struct LinienZeile
{
    QString linie, farbe, y, x, breite, style;
    bool operator==(const LinienZeile& o) const
    {
        return linie == o.linie && farbe == o.farbe && y == o.y && x == o.x && breite == o.breite && style == o.style;
    }
};

struct LinienErgebnis
{
    bool ok = true;
    QString titel;
    QString meldung;
};

// Reads a line file (LF, CR LF or CR; never changed) into `zeilen`, replacing them. A record
// without a sixth field is a point: "1 0 Y X 1 0". Blank lines are skipped. A record whose
// easting is not a number (a header line) or breaks the zone rule stops the reading; the rows
// before it stay.
LinienErgebnis LinienLesen(const QString& datei, std::vector<LinienZeile>* zeilen);
// First and last row hold the same Y and X texts.
bool LinienGeschlossen(const std::vector<LinienZeile>& zeilen);
// The click on the ring box (already toggled to `angehakt`): adds a copy of row 1 when the
// table is open and the box is ticked. Answers the box's new state.
bool RingSchließen(std::vector<LinienZeile>& zeilen, bool angehakt);
QString RingBeschriftung(bool geschlossen);
// The width assigned from the text box: its leading number as a plain number ("2,5" gives 2).
QString LinienBreite(const QString& text);
// The line file beside the chosen file: its name up to the first "." plus ".linie"; empty
// when no file is chosen (the window then asks for a name).
QString LinienDateiName(const QString& qgisDatei);
// Writes all rows, six cells separated by one blank, CR LF, no header.
LinienErgebnis LinienSpeichern(const QString& ziel, const std::vector<LinienZeile>& zeilen);

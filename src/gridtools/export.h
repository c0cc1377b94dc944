#pragma once
// The grid's exports: delimited text, XML, Excel workbook, SQLite table `ACCESS` and the
// HTML report. Each writes the visible columns in display order, of the selected rows or,
// when none is selected, of all rows (the `ACCESS` table and the report alike). Every file
// is written to a temporary file beside the target and renamed over it when complete, so
// a failed export leaves an existing target as it was.
//
// A check column's cell is written "True" or "False".
//
// Delimited text (Windows-1252, CR LF): the first line holds the column keys, then one
// line per row, fields joined by the separator. A cell holding the separator, CR, LF or a
// double quote is written in double quotes with its inner quotes doubled.
//
// XML (UTF-8):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <DataGrid>
//     <Zeile>
//       <Feld Schluessel="column key">cell text</Feld>   one per visible column
//     </Zeile>                                           one per exported row
//   </DataGrid>
// "&", "<", ">" and '"' are written as entities, CR as "&#13;" so that it survives a
// reader's line-end normalisation; the control characters XML 1.0 cannot hold (all below
// U+0020 but TAB, LF and CR) become U+FFFD.
//
// Excel workbook (.xlsx, written by libxlsxwriter in constant-memory mode): row 1 of each
// sheet holds the keys, every cell is text (keys keep their leading zeros); rows beyond a
// sheet's limit go on the next sheet ("Daten", "Daten 2", ...), again under a key row. A
// cell longer than Excel's limit of 32,767 characters is cut there.
#include <QString>
#include <functional>
#include <vector>

class DataGrid;

// What an export writes: the column numbers and whether only the selected rows.
struct ExportUmfang
{
    std::vector<int> spalten;   // visible columns in display order
    std::vector<char> häkchen;  // per entry of `spalten`: a check column ("True"/"False")
    bool nurAusgewählte = false;
    static ExportUmfang Von(const DataGrid& grid);
};

// Progress: rows done and the total.
using ExportFortschritt = std::function<void(long long erledigt, long long gesamt)>;

bool TextExport(const DataGrid& grid, const QString& datei, const QString& trenner, QString* fehler,
                const ExportFortschritt& fortschritt = {});
bool XmlExport(const DataGrid& grid, const QString& datei, QString* fehler, const ExportFortschritt& fortschritt = {});
// `zeilenJeBlatt` counts the data rows per sheet (the key row comes on top); 0: Excel's limit.
bool XlsxExport(const DataGrid& grid, const QString& datei, QString* fehler, const ExportFortschritt& fortschritt = {},
                long long zeilenJeBlatt = 0);

// The export into table `ACCESS` of a new database `datei`, in one transaction from the
// grid's rows (texts whole, whatever their length). It is built beside the target and
// renamed over it when complete; on failure the target stays as it
// was and `fehler` holds the box text (row, column and its name included).
bool GridNachAccessExportieren(const DataGrid& grid, const QString& datei, QString* fehler,
                               const ExportFortschritt& fortschritt = {});

// The HTML report `report.htm` in the folder "report" of `programmOrdner` (created when
// missing); answers the path written, or the empty text when it could not be written.
QString GridReportErstellen(const DataGrid& grid, const QString& programmOrdner);

#pragma once
// The web map service list as the catalogue window keeps it: one grid row per service,
// the columns addressed by key. These operations work on any grid, so the window only
// wires its controls to them.
//
// The list file is the grid's own file. Its text form (".dat") is Windows-1252, CR LF, a
// header line of the column keys in display order joined by ";", then one line per service.
// The header is the line with a field equal to "Web-Service"; the fields of the lines after
// it go into the columns its keys name, whatever order the grid has. Lines before any
// header fill the columns in the grid's own order.
#include <QString>
#include <QStringList>

class DataGrid;

// The Boolean texts of the check-box cells.
inline const QString WahrText = QStringLiteral("True");
inline const QString FalschText = QStringLiteral("False");

// The request text of a new row.
inline const QString NeueZeileGetCapabilities = QStringLiteral("?REQUEST=GetCapabilities&SERVICE=WMS&version=1.1.1");

// Loading at window start: when the file exists the grid is loaded from it (on a load
// failure `fehler` gets the reason and the grid stays as it was); then the missing columns
// are added, `id` is renumbered 1..n and the second group of columns is added. Answers
// whether the file existed.
bool WebServiceListeLaden(DataGrid& grid, const QString& listenDatei, QString* fehler = nullptr);
// Adds every column the program uses that the grid lacks (first and second group).
void WebServiceSpaltenErgänzen(DataGrid& grid);
// The column settings of the window start (check boxes, hidden key columns, `id` first).
void WebServiceSpaltenEinstellen(DataGrid& grid);

// `id` := 1..n in row order.
void IdsNeuNummerieren(DataGrid& grid);

struct DatLeseErgebnis
{
    int zeilen = 0;            // rows added
    int abweichend = 0;        // lines whose field count differed from their header
    QStringList unbekannt;     // header keys the grid had no column for (added as text columns)
    bool ok = false;           // false: the file could not be read
};
// Reads the text form and appends its services (the check-box columns get their kind,
// `id` is renumbered). Blank lines are skipped. The rows come without a login
// (ZugängeEntfernen).
DatLeseErgebnis DatZeilenEinlesen(DataGrid& grid, const QString& datei);
// The text form of the grid: header and rows in display order, lines joined by CR LF
// (without the last one). Cells holding ";", line breaks or characters outside
// Windows-1252 are listed in `unsicher` ("Zeile r, Spalte k"): the text form cannot keep them.
QString DatText(const DataGrid& grid, QStringList* unsicher = nullptr);

// The base name of a chosen save path: the extension cut off the file name (not off a
// folder), so "a.b/liste" gives "a.b/liste" and "x/WebService.fil" gives "x/WebService".
QString SpeicherBasis(const QString& gewählt);
// Saves the grid as base + ".fil" and base + ".dat" (each through a temporary file that
// replaces the target when complete); `id` is renumbered first. False with the reason.
bool WebServiceSpeichernUnter(DataGrid& grid, const QString& basis, QString* fehler, QStringList* unsicher = nullptr);
// Saves the grid to the list file (renumbering `id` first). False with the reason.
bool WebServiceListeSpeichern(DataGrid& grid, const QString& listenDatei, QString* fehler);

// A new service row with the defaults; `mitId` sets `id` to the new row count. Answers
// the row number.
int NeueDienstZeile(DataGrid& grid, bool mitId);
// Empty display settings become "0"; "/" in a service name becomes "-".
void WebServiceWerteBereinigen(DataGrid& grid);

// Moves a row: "first", "vor", "zurück", "last" move row `zeile`; "Position" moves the
// current row to exactly position `zeile` (1..n). The ids are renumbered 1..n in the new
// order and the grid sorted by them. Any other direction, or a move that is not possible,
// changes nothing. Answers whether the order changed.
bool ZeileVerschieben(DataGrid& grid, int zeile, const QString& richtung);

// The login entry name of a service: the name with \ / : ? * ^ " < > | and blanks removed,
// followed by ".key".
QString ZugangKeyAusName(const QString& dienstName);

// Imported rows carry no login: `Zugang` unticked and `ZugangKey` empty from row `abZeile`
// on. A list from elsewhere could otherwise name any file of the config folder, or another
// service's login, as its key.
void ZugängeEntfernen(DataGrid& grid, int abZeile = 1);

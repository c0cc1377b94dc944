#pragma once
// The survey-point and height database: table QGIS in a point database (.sqlite), its
// import from GEOgraf point files and SQL files, appending, listing, the height history,
// deletion, the document links, saving and export. Everything here runs without a window;
// the point window calls it and shows the answers.
#include "database/dao.h"
#include "pointdb/linien.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The variables the point window shares with the map window's overlay.
struct PunktZustand
{
    QString QGISDatenbankDatei;          // the point database the window works on
    QString QGISDatei;                   // the file last chosen in the open/extend dialog
    bool QGISDatenGeladen = false;       // the map draws the points only while true
    bool QGISLinksLöschenModus = false;  // link check: false checks, true clears
    QString QGISBeschreibungPfad;        // documents folder
    bool PunktNurMitNachweis = false;    // map draws only points with a document
    bool beschäftigt = false;            // a command is running (its yields must not start another)
    QStringList eigeneArbeitskopien;     // working copies made by this instance

    // What the map's point overlay reads at every drawing; the point window keeps it current.
    QString QGISBBoxGezeichnet;          // extent of the last rendered overlay; empty renders anew
    QString QGISTextfarbe = QStringLiteral("16711680");   // colour of symbols and labels
    int QGISFontFüllungWert = 1;         // 0 filled, 1 outline
    int QGISPunktGröße = 0;              // 0 is the standard size
    int QGISVisualisierung = 0;          // 0 "alle ", 1 "markiert", 2 "einzel", 3 "ohne"
    QString ComboTabl;                   // the table shown in the point list
    QString comboBeschriftung = QStringLiteral("rev_pnr");   // the label field
    bool QGISFontBeschriftung = false;
    bool QGISVisualisierung6stellig = false;
    bool QGISFontTransparent = false;
    bool QGISTxtFreigestellt = false;
    bool QGISPunktvektorfarbe = false;
    bool QGISPunktvektorform = false;
    bool QGISDatenNeuzeichnenBeiMapÄnderung = true;
    bool QGISVektGrößer = false;
    bool QGISDatenKürzen = false;
    bool chkQGISLinienZeichnen = false;
    QString QGIStxtVektorAb = QStringLiteral("0.000");          // lower (green) threshold text
    QString QGIStxtPunktvektorfarbe = QStringLiteral("0.100");  // upper (red) threshold text
    int QGISTransparenzPunktvektorfarbe = 0;                    // percent
    int QGISBeschreibung = 2;            // 0 "Beschreibung nach Auswahl anzeigen", 2 "ohne Aktion"
    // The point list as the overlay needs it: column keys, row count, the selected rows and
    // the current row (cells in the order of the keys).
    QStringList listenFelder;
    int listenZeilen = 0;
    std::vector<QStringList> markierteZeilen;
    QStringList aktuelleZeile;
    // The line table, one vertex per row.
    std::vector<LinienZeile> linien;
    // The window's progress bar and status panel 2, for the map's line drawing and click, and
    // the bar for the point import and append (maximum the file's lines, value the points read).
    std::function<void(int maximum, int wert)> Fortschritt;
    std::function<void(const QString& text)> Statustext2;
};
PunktZustand& QGISZustand();

// Runs a command unless another one is running; answers false when it was refused.
bool PunktBefehl(PunktZustand& z, const std::function<void()>& befehl);

// The answer of an operation: ok, or a message with its title for the window's box.
struct PunktErgebnis
{
    bool ok = true;
    QString titel;
    QString meldung;
    int zeilen = 0;      // counted lines (import, append)
};

// The fields of table QGIS in their order (21 with link).
const QStringList& PunktFelder();

// rev_pnr right-aligned in 20 characters (longer numbers stay as they are).
QString NrDummy(const QString& nummer);
// ".000", "0.000" or "0.0000" on a number text; a non-number is kept, empty stays empty.
QString PunktZahlFormat(const QString& wert, const QString& muster);
// Splits an SQL value list at commas outside apostrophes; each value trimmed, tabs removed.
QStringList SqlWerteTeilen(const QString& liste);
// Zone check of a point-file easting: 0 passes, 1 zone number missing, 2 first digit 5,
// -1 empty or not a number.
int ZonenPrüfung(const QString& yUtm);
// The lines of a point, SQL or line file (Windows-1252; LF, CR LF or CR). The file is never
// changed. False with *fehler when it cannot be read.
bool TextdateiZeilen(const QString& pfad, QStringList* zeilen, QString* fehler);
// The same line by line, in blocks; `zeile` answers false to stop.
bool TextdateiLesen(const QString& pfad, const std::function<bool(const QString&)>& zeile, QString* fehler);

// Creates table QGIS (fields 1-20) and its three indexes.
void PunkttabelleAnlegen(Datenbank& db);
// A new working copy in the working directory (ending in "/"),
// "_tmp_DAODB_QGIS_<time stamp>_<process id>[_<n>].sqlite", reserved as an empty file of the
// user's alone and listed as this instance's own.
QString NeueArbeitskopie(PunktZustand& z, const QString& arbeitsverzeichnis);
// Deletes the working copies this instance made (never another instance's).
void ArbeitskopienAufräumen(PunktZustand& z);
// A database the toolbar opened leaves a copy of itself, as it stands once listed, under a
// new working-copy name; QGISDatenbankDatei keeps naming the database itself. Nothing reads
// the copy again; it goes with the window's working copies. A failed copy leaves no file
// and is not reported (the answer is then empty).
QString ArbeitskopieAblegen(PunktZustand& z, const QString& arbeitsverzeichnis);

// Import: a new working copy with table QGIS filled from the file; sets QGISDatenbankDatei.
// Drives z.Fortschritt line by line and empties the bar at the end, complete or stopped.
PunktErgebnis QGIS_einlesen(PunktZustand& z, const QString& datei, bool punktdatei,
                            const QString& arbeitsverzeichnis);
// Appends the points of a point file to table QGIS of the database.
PunktErgebnis QGIS_anhängen(PunktZustand& z, const QString& datei, const QString& datenbank);

// The list: the point tables of a database, and the rows of one (link added when missing).
struct PunktListe
{
    QStringList felder;
    std::vector<QStringList> zeilen;
};
QStringList PunktTabellen(const QString& datenbank);
PunktErgebnis QGIS_öffnen(const QString& datenbank, const QString& tabelle, bool nurEinmal,
                          PunktListe* liste);

// Search: the rows of table QGIS whose rev_pnr starts with the text (literal prefix).
PunktListe PunktSuchen(const QString& datenbank, const QString& prefix);
// History of one point, newest first (rev_pnr, jahr, dhhn92, diff_Hoehe, rw, hw); stores
// each measurement's height minus the newest as diff_Hoehe ("0.0000"), in one transaction.
PunktListe HöhenHistorie(const QString& datenbank, const QString& nummer);
// Deletes rows: all years of each point, or (alleZeilen) only the given (rev_pnr, jahr)
// rows. One transaction. Answers the number of deleted rows.
// `fortschritt` hears each selected row (from 0) with the number of rows.
int PunkteLöschen(const QString& datenbank, const QString& tabelle,
                  const std::vector<std::pair<QString, QString>>& auswahl, bool nurDieseZeilen,
                  const std::function<void(int zeile, int anzahl)>& fortschritt = {});

// Documents: the file in the folder listing that is rev_pnr + ".pdf" (case-blind); empty
// when there is none or the number holds "/".
QString PunktDokument(const QStringList& listing, const QString& nummer);
QString PunktDokumentPfad(const QString& ordner, const QString& nummer);
// Opens the point's document through the desktop; false when there is none.
bool PunktDokumentÖffnen(const QString& ordner, const QString& nummer);
// Sets link for the points whose document lies in the folder (or clears all in clear
// mode); points flagged before keep their flag. Answers the count of rows without document.
// `fortschritt` hears every fifth point examined, with the number to examine.
PunktErgebnis QGIS_LinksPrüfen(PunktZustand& z, const QString& datenbank, const QString& tabelle,
                               const std::function<void(int zeile, int anzahl)>& fortschritt = {});
// The organisation sub-folder rule: replaces the other sub-folder, appends its own.
QString UnterordnerRegel(const QString& ordner, bool zorvak);

// Saving: a copy of the database, built in a new file of its own beside the target and
// renamed over it in one step, so a failed save leaves the target as it was (`umbenennen`
// replaces that last step for the tests); the table as .xlsx (sheet "WorkSheet1"); a
// GEOgraf .in file (rev_pnr vat y_utm x_utm dhhn92, no header).
PunktErgebnis DatenbankKopieren(const QString& datenbank, const QString& ziel,
                                const std::function<bool(const QString& von, const QString& nach)>& umbenennen = {});
PunktErgebnis ExcelExport(const QString& datenbank, const QString& tabelle, const QString& ziel);
PunktErgebnis InExport(const QString& datenbank, const QString& tabelle, const QString& ziel);
// The same file from rows as they stand (each row's five values in file order), one line
// per row in the given order. `fortschritt` hears every row written (from 1) with the count.
PunktErgebnis PunktdateiSchreiben(const QString& ziel, const std::vector<QStringList>& zeilen,
                                  const std::function<void(int zeile, int anzahl)>& fortschritt = {});
// The list columns (1-based) the GEOgraf point file takes, in file order.
const std::vector<int>& PunktdateiSpalten();
// ETRS89 fill from a GEOgraf point file (fields 1 point number, 3 easting, 4 northing):
// sets y_utm and x_utm of table QGIS in every row of that point number. A field that is
// missing or no number changes nothing; a point number repeated on the next line is taken
// only from its first line. Lines whose easting or northing could not be taken are counted
// in `zeilen` of the answer and named in its message (ok false then); the others stay set.
// `fortschritt` hears each line that sets coordinates (from 1) with the file's line count.
PunktErgebnis Etrs89Füllen(const QString& datenbank, const QString& datei,
                           const std::function<void(int zeile, int anzahl)>& fortschritt = {});

// The fit: centre and scale for a point extent on a picture of the given size in points.
struct Einpassung
{
    bool gültig = false;
    double rechts = 0, hoch = 0;   // centre
    long long maßstab = 0;
};
Einpassung EinpassungBerechnen(const std::vector<std::pair<double, double>>& punkte,
                               double bildBreitePunkte, double bildHöhePunkte);
// `fortschritt` hears the number of records with 0 before the scan and the count at every
// 10000th record.
Einpassung PunktwolkeEinpassen(const QString& datenbank, double bildBreitePunkte,
                               double bildHöhePunkte,
                               const std::function<void(int anzahl, int wert)>& fortschritt = {});
// With survey lines the map centres on the first vertex at 1:25000.
Einpassung LinienEinpassen(double rechts, double hoch);

// Loading a point database chosen in the toolbar: a legacy .mdb is copied into a working
// copy of this instance (the .mdb is never changed), a database of our own is compacted and
// used in place. Its first listed table (tables whose name begins with "MSYS" left out)
// gets NrDummy deleted and made anew, filled with rev_pnr right-aligned in 20 characters
// (left empty when the table has no rev_pnr). Sets QGISDatenbankDatei and QGISDatei and
// answers the table in *tabelle; a database without a table is refused.
PunktErgebnis PunktdatenbankLaden(PunktZustand& z, const QString& datei, const QString& arbeitsverzeichnis,
                                  QString* tabelle = nullptr);
// The name the open dialog's database filter takes: a name ending in ".sqlite" or ".mdb"
// stays, any other gets the ending ".sqlite" in place of its own.
QString PunktdatenbankName(const QString& gewählt);

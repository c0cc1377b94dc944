#pragma once
// The lines of a GRAFBAT file (the text exchange format of GEOgraf) as this system writes
// them. Every writer of the program builds its lines here and hands them to one
// `GrafbatDatei`, so that the fixed tails, the number forms and the protection of values
// exist once.
//
// Values that come from outside (grid cells, names, file names) pass `GrafbatWert` or
// `GrafbatText`: a CR or LF inside a value would otherwise start a record of its own and a
// double quote would end a quoted field early, so CR, LF and TAB become a blank and, inside
// quoted fields, '"' becomes "'".
#include <QString>
#include <QStringList>

// A value for an unquoted field or a text line: CR, LF and TAB become a blank.
QString GrafbatWert(const QString& wert);
// A quoted field: the value made safe as above, '"' replaced by "'", in double quotes.
QString GrafbatText(const QString& wert);

// The level-and-kind code of the grid-row export: the two whole numbers joined by "."
// (0 and 1 give "0.1").
QString GrafbatCode(int ebene, int art);

// ---- Headers -------------------------------------------------------------------------
// The eight header lines of the grid-row export: the V4 title block, "* Textausgabe für
// Geograf", "* erstellt am: <datum>, Uhrzeit: <zeit>", "*", "Typ: GRAFBAT V4" and the PAR
// line (stamp presets 3 and 4 name their own kind and symbol tables).
QStringList GrafbatKopfGridzeilen(const QString& datum, const QString& zeit, bool stempel);
// The V4 title block of the NAS export, up to and with "Typ: GRAFBAT V4":
// "* erstellt mit: <titel>" and "* Erstellung: Datum <datum>, Uhrzeit <zeit>".
QStringList GrafbatKopfNAS(const QString& titel, const QString& datum, const QString& zeit);
// The V2 header of a raster list: "*", the title comment ("* GRAFBAT - D A T E n  GEOgraf"
// for the tiles, `kachelTitel`, else "* GRAFBAT - D A T E I  GEOgraf"), "*",
// "* erstellt mit Katavo", "Typ: GRAFBAT V2" and "EB: <ebene>".
QStringList GrafbatKopfV2(int ebene, bool kachelTitel);
// "PAR: "<art>","<sym>","GEOGRAF", <zahl>".
QString GrafbatPAR(const QString& artDatei, const QString& symDatei, int zahl);
// "BLATT: "GEOGRAF","<art>","<sym>","<ins>","<mde>",<zahl>,4,"","",<feld9>,"<ins2>"";
// `feld9Leer` writes the quoted empty text, otherwise 0.
QString GrafbatBLATT(const QString& artDatei, const QString& symDatei, const QString& insDatei,
                     const QString& mdeDatei, int zahl, bool feld9Leer, const QString& ins2Datei);
QString GrafbatSYSTEM(const QString& definition);
// "DDEF: "Punkt",1,ABM[s],PA[s],GST[s],GWT[s],LZK[s],Bem[s]" and the matching DART line.
QString GrafbatDDEFPunkt();
QString GrafbatDARTPunkt();

// ---- Records ---------------------------------------------------------------------------
// A record line: kind, number, ": " and the fields joined by ",".
QString GrafbatSatz(const QString& art, qint64 nummer, const QStringList& felder);
// A continuation line: two blanks, sub-kind, number, ": " and the content.
QString GrafbatFolgezeile(const QString& art, qint64 nummer, const QString& inhalt);

// A line between two points of the same file ("PK=" form). Without radius a straight line;
// with one an arc, the radius without sign and at most four decimals, the turning side
// "1.000" (seite > 0) or "-1.000". A missing end point is written as -1.
QString GrafbatLinie(qint64 nummer, qint64 pk1, qint64 pk2, const QString& code, double radius = 0,
                     int seite = 0);
// A text line "  TX<n>: <text>" (the text made safe, not quoted).
QString GrafbatTX(qint64 nummer, const QString& text);
// A reference line "  OR<o>: <art>=<nummer>,<rolle>".
QString GrafbatOR(qint64 objekt, const QString& art, qint64 nummer, int rolle);
// The object record: name in quotes (the stamps put a blank after it), code, reference
// point, "0", date, empty fields 7 to 12, "T".
QString GrafbatObjekt(qint64 nummer, const QString& name, bool blankNachName, const QString& code,
                      const QString& y, const QString& x, const QString& datum);
// A hatch record: code, "0", spacing, angle, type, "000000".
QString GrafbatSchraffur(qint64 nummer, const QString& code, const QString& abstand, const QString& winkel,
                         const QString& typ);
// Its outline vertex "  POS<n>: <y>,<x>" and an arc entry "  POS<n>: 1e+<101|102>,<radius>".
QString GrafbatPOS(qint64 nummer, const QString& y, const QString& x);
QString GrafbatPOSBogen(qint64 nummer, int bogenCode, double radius);
// A raster record: the image name without folder in lower case and quoted, "0", "1" or "0",
// the corners with eight decimals (fields up to the eighth separated by ", "), "0.0",
// width and height in pixels, "0.0", "10" or "0" and three times "0".
QString GrafbatRaster(qint64 nummer, const QString& bildDatei, bool sichtbar, double links, double unten,
                      double rechts, double oben, int breite, int höhe, bool feld12Zehn);
// The plot box "PB1: 1,99,<yl>,<xl>,<yr>,<xr>,<höhe>,99" (height with three decimals).
QString GrafbatPlotbox(const QString& yLinks, const QString& xLinks, const QString& yRechts,
                       const QString& xRechts, double höhe);
// The attribute line "DA: <satz>," and one quoted value per attribute, joined by ",".
QString GrafbatDA(int satz, const QStringList& werte);

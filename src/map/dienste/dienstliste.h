#pragma once
// The map window's copy of the web map service list (`GridWebService`): a hidden grid, one
// service per row, in the order of the level boxes' entries (entry index = row − 1), loaded
// from and saved to the service list file in the grid's own file format. Cells are read and
// written as text by row number and column key.
//
// A service's access data never lie in the list: the row names its entry by `ZugangKey`,
// and the values are kept in the user's keyring store (see mainwindow/wfszugang.h).
#include "mainwindow/wfszugang.h"

#include <QString>
#include <QStringList>

class DataGrid;

// The one grid of the program (created on first use; needs the application object).
DataGrid& GridWebService();

// The file the list is read from: the user's own list when one is set up
// (`WebServiceBenutzerDatei`), else config/WebService.fil beside the program.
QString DienstListeStandardDatei();
// The file of the last successful load (empty before).
QString DienstListeDatei();

// Replaces the grid's rows and columns by those of `datei` (empty: the standard file). On a
// failure the grid keeps what it held and `fehler` says why.
bool DienstListeLaden(const QString& datei = QString(), QString* fehler = nullptr);
// Writes the grid to `datei` (empty: the file of the last load) through a temporary file
// that replaces the old one only when complete.
bool DienstListeSpeichern(const QString& datei = QString(), QString* fehler = nullptr);

int DienstAnzahl();
// The names ("Web-Service") in row order.
QStringList DienstNamen();
// The first row whose "Web-Service" equals `name` exactly; 0 when there is none.
int DienstZeile(const QString& name);
// A cell as text; empty for a row or column that does not exist.
QString DienstZelle(int zeile, const QString& schlüssel);
// False (and nothing written) for a row or column that does not exist.
bool DienstZelleSetzen(int zeile, const QString& schlüssel, const QString& text);
// A Boolean cell: "True", "Wahr", "-1", "1" (any case) are true; empty and anything else false.
bool DienstWahr(int zeile, const QString& schlüssel);
bool BoolText(const QString& text);

// Where the services' access data are kept. Tests point it at folders of their own; the
// program uses the standard place of mainwindow/wfszugang.h.
WfsSpeicherOrt& DienstZugangVorlage();
// The place of one row's access data, from its `ZugangKey`; false for a missing row or a key
// that is no plain file name.
bool DienstZugangOrtDerZeile(int zeile, WfsSpeicherOrt* ort);
// The row's access data. A row without "Zugang" answers true with empty values. False when
// the row needs access data and its key is unusable or its store cannot be read (`fehler`).
bool DienstZugangLesen(int zeile, WfsZugangDaten* daten, QString* fehler = nullptr);
// Stores the row's access data; false with `fehler` when they could not be stored.
bool DienstZugangSchreiben(int zeile, const WfsZugangDaten& daten, QString* fehler = nullptr);

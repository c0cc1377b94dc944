#pragma once
// The quick-selection file ALKIS_WMSDienstErweitert.dat: one quick selection per line, its
// name before the first ":" and its services joined by ";" between the first and the second
// ":". Windows-1252; read with CR LF or LF, also a last line without line end; written with
// CR LF through a temporary file that replaces the old one when complete.
#include <QString>
#include <QStringList>
#include <vector>

struct Schnellwahl
{
    QString name;
    QString liste;   // service names joined by ";"
};

// The entries of the file; `vorhanden` tells whether it exists. A blank line between others
// is an entry with an empty name and list.
std::vector<Schnellwahl> SchnellwahlLesen(const QString& datei, bool* vorhanden = nullptr);
// Writes all entries; false with the reason.
bool SchnellwahlSchreiben(const QString& datei, const std::vector<Schnellwahl>& einträge, QString* fehler = nullptr);
// Appends one entry (the file keeps its lines, a last line without line end included).
bool SchnellwahlAnhängen(const QString& datei, const Schnellwahl& eintrag, QString* fehler = nullptr);
// Removes blank lines and every line whose name (blanks cut) equals `name` (blanks cut);
// an empty name removes the entry at 0-based `index` instead.
bool SchnellwahlLöschen(const QString& datei, const QString& name, int index, QString* fehler = nullptr);
// Copies the file to <file>_<time stamp>.dat; answers the copy's path (empty on failure).
QString SchnellwahlSichern(const QString& datei);
// The service names of a list, in order (an empty list gives none).
QStringList SchnellwahlNamen(const QString& liste);

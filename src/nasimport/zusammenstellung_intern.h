#pragma once
// Internals shared by the files of the compilation (not for other folders).
#include "nasimport/zusammenstellung.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace zusammenstellung {

// The current time and date as the protocol writes them.
QString Uhrzeit();
QString Datum();

// A log line into the box: time, text, CR LF (newest first in the box).
void Log(const QString& text);
// Several log lines put into the box in one addition (the first one ends up on top).
void LogBlock(const QStringList& texte);
// A protocol line: time, blank, date, text; buffered and appended to ProtokollDatei unless
// "Protokolldatei nicht schreiben" is ticked. The buffer keeps the file's line order;
// every other writer of the file flushes it first.
void Protokoll(const QString& text);
void ProtokollLeeren();
// The first line of a run: replaces the file.
void ProtokollBeginnen(const QString& text);
// Appends LstProtokoll to the file and clears it.
void ProtokollListeSchreiben();

// The connection settings of the compilation's own connection.
void Zusammenstellungsmodus(Datenbank& db);

void Label(const QString& text);
void Balken1(int wert, int maximum = -1);
void Balken2(int wert, int maximum = -1);
void Ereignisse();

// The text and number of an exception as the error lines show them.
struct FehlerText
{
    int nummer = 0;
    QString beschreibung;
};
FehlerText FehlerAus(const std::exception_ptr& e);

// The run's error marks (read by its error handler).
struct Marken
{
    QString stufe;      // "1", "4", "41".."44", "5"
    QString schritt;    // hint
    QString fkz;        // current parcel key
    QString kontext;    // area class table in process
    long long zähler = 0;
};
Marken& LaufMarken();
// The compilation run's error handler: writes the lines for the current stage mark.
void LaufFehler(const std::exception_ptr& e);

// Runs one statement of the run; an error goes to the run's error handler.
template <class F>
void Versuch(F&& f)
{
    try {
        f();
    } catch (...) {
        LaufFehler(std::current_exception());
    }
}

// The ordering stage (display columns); answers false when there were no rows.
bool DatenOrdnen(Datenbank& db);
// Executes the mapping script text on the database.
void ZuordnungsSkriptAusführen(Datenbank& db, const QString& skript);
// The reorganisation leaves its rows in a temporary table `Alkis` for the script; when the
// script did not replace it, this moves it into the database file.
void RohtabelleBehalten(Datenbank& db);

// ASCII case folding as the database compares text (NOCASE).
QString Falten(const QString& s);

}  // namespace zusammenstellung

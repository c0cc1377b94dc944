#pragma once
// Key/value line files: the settings file Katavo.dat, the district list and the
// quick-selection files.
//
// Reading: every TAB of a line is removed, the line is split at the delimiter, key part
// (before the first delimiter) and value part (between the first and the second) are
// trimmed of blanks; the first line whose key part equals the asked key exactly wins.
// A file is read as UTF-8 when the whole file is valid UTF-8 (users edit it with UTF-8
// editors), else as Windows-1252. The parsed file is kept in memory and read again only
// when its modification time, size or identity change.
#include "common/datei.h"
#include <QList>
#include <QString>

// The value of the first line whose key part equals `schlüssel`; the empty text when no
// line matches or the file is missing. Throws DateiFehler when the file exists but cannot
// be read.
QString DateiWertLesen(const QString& pfad, const QString& schlüssel,
                       const QString& trenner = QStringLiteral("="));

// Rewrites the text file: every line containing `schlüsseltext` (exact substring) becomes
// `neueZeile`, other lines stay except blank ones, each line ends in CR LF and one empty
// line closes the file. A missing file is created holding one empty line. The new file
// replaces the old one only when completely written (Windows-1252; UTF-8 only when a
// character has no Windows-1252 code). Answers true when at least one line was replaced;
// false when no line held the key text (the setting stays missing, no line is added), for
// an empty key text (nothing is written) and after a read or write error (shown as a
// message, the file keeps its old content).
bool DateiZeileErsetzen(const QString& pfad, const QString& schlüsseltext, const QString& neueZeile);

// District lookup in ALKIS_Gemarkungen.dat (lines "upper.district=text" and "upper=text"):
// of the first line whose part before "=" has `schlüssel` as its second "."-field, the
// second "."-field of the whole line ("district=text"); the empty text when none or missing.
QString DateiUnterschlüsselLesen(const QString& pfad, const QString& schlüssel);

// The text of the upper line ("upper=text") of the district found as above; the empty
// text when the district or its upper line is missing.
QString DateiOberschlüsselWertLesen(const QString& pfad, const QString& schlüssel);

// Removes entries from a quick-selection file of "name:value" lines: with a non-blank name
// every line whose first ":"-field (TABs removed, trimmed) equals the trimmed name; with a
// blank name the line at `position` (from 0, blank lines counted). Blank lines are dropped
// in both cases. A missing file is created empty. Throws DateiFehler on write errors.
void DateiEintragLöschen(const QString& pfad, int position, const QString& name);

// Copies the file to its path followed by "_", ZeitStempel() and ".dat" (with "_2", "_3" ...
// before ".dat" while a file or link holds that name, never replacing one: NeueKopieAnlegen)
// and answers the copy's path; the empty text when the file is missing or the copy failed.
QString DateiSicherungAnlegen(const QString& pfad);

// A setting of the program's settings file (program folder + KatavoDat, delimiter "=").
QString Einstellung(const QString& schlüssel);
// The same, with the default of the settings template when the value is empty.
QString EinstellungOderVorgabe(const QString& schlüssel);

// The keys of the settings template with their default values, in template order.
struct EinstellungsVorgabe
{
    QString schlüssel;
    QString wert;
};
const QList<EinstellungsVorgabe>& EinstellungsVorgaben();

// Forgets every parsed file (the next read goes to the disk).
void EinstellungenCacheLeeren();

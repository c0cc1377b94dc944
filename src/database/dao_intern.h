#pragma once
// Internals shared by the files of the database layer (not for other folders).
#include "database/dao.h"

#include <QString>
#include <QStringList>

struct sqlite3_context;
struct sqlite3_value;

// The SQLite name of index `index` of table `tabelle` (index names are per table in the
// program, per database in SQLite).
QString SqliteIndexName(const QString& tabelle, const QString& index);
// The declared column type for a DAO type code and size; empty for an unknown code.
QString DeklarierterTyp(int typ, int größe);
// The DAO type code of a declared column type (0 when unknown).
int TypAusDeklaration(const QString& deklaration);
// The declared type for a Jet SQL type word (TEXT, MEMO, LONG ...); throws DBFehler.
QString DeklarationAusSqlTyp(const QString& wort, int größe);

struct SpaltenInfo
{
    QString name;
    QString deklaration;
};
// The columns of a table in their order; empty when the table does not exist.
std::vector<SpaltenInfo> TabellenSpalten(Datenbank& db, const QString& tabelle);
// The real (stored) name of a table, found case-blind; empty when missing.
QString TabellenNameGespeichert(Datenbank& db, const QString& tabelle);
// The field of a one-field index of the table; empty when there is no such index.
QString IndexFeldVon(Datenbank& db, const QString& tabelle, const QString& index);
// The index names (per-table names) of a table.
QStringList IndexNamen(Datenbank& db, const QString& tabelle);
// Shows the message box of a failing DAO helper: "Fehler " + number + ": " + description.
void DAOFehlerMelden(const QString& titel, const DBFehler& e);
// True when a connection of this program has the database file open.
bool DatenbankImProgrammOffen(const QString& pfad);

// SQL functions called by SQLite directly, without the conversion into Wert arguments.
using SqliteFunktion = void (*)(sqlite3_context*, int, sqlite3_value**);
// Registers a deterministic UTF-8 function on the connection; throws DBFehler.
void SqliteFunktionRegistrieren(Datenbank& db, const char* name, int argumente, SqliteFunktion funktion);
// An SQLite value as a Wert, and a Wert as the result of a function: the conversions of
// FunktionRegistrieren's functions, for direct functions that fall back on them.
Wert WertAusSqlite(sqlite3_value* v);
void SqliteErgebnis(sqlite3_context* c, const Wert& w);
// Ends a function call with an error message.
void SqliteFehler(sqlite3_context* c, const QString& text);

// The DAO_ helpers: tables, fields, indexes and new databases.
#include "database/dao.h"
#include "common/zitat.h"
#include "database/dao_intern.h"

#include "common/ereignisse.h"
#include "common/meldung.h"

#include <QFile>
#include <QFileInfo>

// Looks up and changes the schema of a database: tables, columns, indexes and whole files. The
// changing helpers for tables, columns and indexes first ask the lookup helpers, which ignore
// case, and then run one or more DDL statements whose names pass through Bezeichner. Those helpers
// catch DBFehler and turn it into false, 0 or a smaller count, so a false result can mean
// "refused" as well as "failed". DAO_DeleteTable and DAO_ChangeFieldType also report the error
// through DAOFehlerMelden. DAO_NeueDatenbank works on files instead and lets its DBFehler reach
// the caller.
bool DAO_TableExists(Datenbank& db, const QString& tabelle)
{
    try {
        return db.IstOffen() && !TabellenNameGespeichert(db, tabelle).isEmpty();
    } catch (const DBFehler&) {
        return false;
    }
}

bool DAO_CreatedNewTable(Datenbank& db, const QString& tabelle, const QString& feld, int typ)
{
    try {
        if (DAO_TableExists(db, tabelle))
            return false;
        // Only these three codes give the first field; a table without fields is refused.
        if (typ != dbLong && typ != dbDate && typ != dbText)
            return false;
        if (tabelle.isEmpty() || feld.isEmpty())
            return false;
        // SQLite needs at least one column in this form of CREATE TABLE, hence the first field.
        // The 0 passes no size, even for dbText.
        db.Ausführen(QStringLiteral("CREATE TABLE %1 (%2 %3)")
                         .arg(Bezeichner(tabelle), Bezeichner(feld), DeklarierterTyp(typ, 0)));
        return true;
    } catch (const DBFehler&) {
        return false;
    }
}

bool DAO_DeleteTable(Datenbank& db, const QString& tabelle)
{
    // A missing table gives false without a message; only a DROP that fails is reported.
    if (!DAO_TableExists(db, tabelle))
        return false;
    try {
        db.Ausführen(QStringLiteral("DROP TABLE %1").arg(Bezeichner(tabelle)));
        return true;
    } catch (const DBFehler& e) {
        DAOFehlerMelden(QStringLiteral("modKap02.DAO_DeleteTable"), e);
        return false;
    }
}

bool DAO_FieldExists(Datenbank& db, const QString& tabelle, const QString& feld)
{
    try {
        if (!db.IstOffen())
            return false;
        for (const auto& s : TabellenSpalten(db, tabelle))
            if (s.name.compare(feld, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const DBFehler&) {
    }
    // Reached for a closed database, a missing table, a missing field and a caught error alike, so
    // false does not prove that the table was readable.
    return false;
}

bool DAO_RsFieldExists(const Datensatz& rs, const QString& feld)
{
    try {
        return rs.IstOffen() && rs.FeldVorhanden(feld);
    } catch (const DBFehler&) {
        return false;
    }
}

int DAO_FieldType(Datenbank& db, const QString& tabelle, const QString& feld)
{
    try {
        if (!db.IstOffen())
            return 0;
        // The code is derived from the declaration stored in the schema, not from the values in
        // the column. A result of 0 covers a closed database, a missing table or field, an error
        // and an unknown declaration.
        for (const auto& s : TabellenSpalten(db, tabelle))
            if (s.name.compare(feld, Qt::CaseInsensitive) == 0)
                return TypAusDeklaration(s.deklaration);
    } catch (const DBFehler&) {
    }
    return 0;
}

bool DAO_CreateField(Datenbank& db, const QString& tabelle, const QString& feld, int typ, int größe)
{
    bool ok = false;
    try {
        // Only dbText carries the caller's size; for other types it is replaced by 0. An unknown
        // type code yields an empty declaration, which the next check refuses.
        QString dekl = DeklarierterTyp(typ, typ == dbText ? größe : 0);
        if (!dekl.isEmpty() && !feld.isEmpty() && DAO_TableExists(db, tabelle)) {
            db.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(Bezeichner(tabelle), Bezeichner(feld), dekl));
            ok = true;
        }
    } catch (const DBFehler&) {
        ok = false;
    }
    // Runs on success, refusal and error alike, which is why the result is kept in ok instead of
    // being returned early.
    DoEvents();
    return ok;
}

// Adds several fields by rebuilding an empty table once instead of altering it per field. Whenever
// the rebuild is not possible, it falls back to DAO_CreateField for each entry. Both ways count
// the fields added: of three entries with one empty name, at most 2 are reported.
int DAO_CreateFields(Datenbank& db, const QString& tabelle, const std::vector<std::pair<QString, int>>& felder)
{
    std::vector<QString> definitionen;
    for (const auto& [feld, typ] : felder) {
        const QString dekl = DeklarierterTyp(typ, 0);
        if (!dekl.isEmpty() && !feld.isEmpty())
            definitionen.push_back(Bezeichner(feld) + QLatin1Char(' ') + dekl);
    }
    // The fallback lets each field succeed or fail on its own, so one refused field does not keep
    // the others out.
    auto einzeln = [&] {
        int n = 0;
        for (const auto& [feld, typ] : felder)
            if (DAO_CreateField(db, tabelle, feld, typ, 0))
                ++n;
        return n;
    };
    if (definitionen.size() < 2 || !db.IstOffen())
        return einzeln();
    try {
        const QString gespeichert = TabellenNameGespeichert(db, tabelle);
        if (gespeichert.isEmpty())
            return einzeln();
        const QString sql = db.Einzelwert(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                                          {Wert(gespeichert)})
                                .Text();
        // Dropping the table would also drop its indexes and triggers, and the rebuild would not
        // bring them back. One such entry is enough to rule the rebuild out.
        const long long andere =
            db.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND type <> 'table'"),
                          {Wert(gespeichert)})
                .Ganzzahl();
        // The inner LIMIT 1 stops at the first row, so a large table is not counted through. Rows
        // would be lost by the DROP, so only an empty table qualifies.
        const bool leer = db.Einzelwert(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT 1)").arg(Bezeichner(gespeichert)))
                              .Ganzzahl() == 0;
        // A declaration with something after its parenthesis, such as WITHOUT ROWID, does not end
        // in ")", and cutting off its last character would damage it.
        if (andere > 0 || !leer || !sql.endsWith(QLatin1Char(')')))
            return einzeln();
        // The declaration as adding the fields one by one stores it: each one's definition
        // before the closing parenthesis.
        QString neu = sql.left(sql.size() - 1);
        // With "(a X)" stored and the definitions "b Y" and "c Z", the text becomes "(a X, b Y, c
        // Z)".
        for (const QString& d : definitionen)
            neu += QStringLiteral(", ") + d;
        neu += QLatin1Char(')');
        // The drop and the new CREATE belong to one transaction, confirmed only when both have
        // succeeded.
        Transaktion t(db);
        db.Ausführen(QStringLiteral("DROP TABLE ") + Bezeichner(gespeichert));
        db.Ausführen(neu);
        t.Bestätigen();
    } catch (const DBFehler&) {
        // A name that already exists or occurs twice makes the combined CREATE fail; the single
        // additions then take the fields that are possible.
        return einzeln();
    }
    DoEvents();
    return static_cast<int>(definitionen.size());
}

bool DAO_DeleteField(Datenbank& db, const QString& tabelle, const QString& feld)
{
    try {
        if (!DAO_FieldExists(db, tabelle, feld))
            return false;
        db.Ausführen(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Bezeichner(tabelle), Bezeichner(feld)));
        return true;
    } catch (const DBFehler&) {
        return false;
    }
}

bool DAO_RenameField(Datenbank& db, const QString& tabelle, const QString& alt, const QString& neu)
{
    try {
        if (!DAO_FieldExists(db, tabelle, alt) || neu.isEmpty())
            return false;
        db.Ausführen(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                         .arg(Bezeichner(tabelle), Bezeichner(alt), Bezeichner(neu)));
        return true;
    } catch (const DBFehler&) {
        return false;
    }
}

// SQLite cannot change a column's type in place, so the values move through a new column that
// takes over the old name. The field ends up last: changing B in A, B, C gives A, C, B. The copy
// has to come before the drop, and the rename after it, because only then is the name free.
bool DAO_ChangeFieldType(Datenbank& db, const QString& tabelle, const QString& feld, const QString& sqlTyp,
                         int größe)
{
    const QString temp = QStringLiteral("AlterTempField");
    try {
        // Thrown inside the try so that a closed database or missing table is reported the same
        // way as a failing statement.
        if (!db.IstOffen())
            throw DBFehler(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
        if (!DAO_TableExists(db, tabelle))
            throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
        db.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(Bezeichner(tabelle), temp, DeklarationAusSqlTyp(sqlTyp, größe)));
        // Jet's UPDATE DISTINCTROW is a plain UPDATE here.
        db.Ausführen(QStringLiteral("UPDATE %1 SET %2 = %3").arg(Bezeichner(tabelle), temp, Bezeichner(feld)));
        // Like Jet, SQLite refuses to drop a column that an index uses.
        db.Ausführen(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Bezeichner(tabelle), Bezeichner(feld)));
        db.Ausführen(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                         .arg(Bezeichner(tabelle), temp, Bezeichner(feld)));
        return true;
    } catch (const DBFehler& e) {
        DAOFehlerMelden(QStringLiteral("modKap02.DAO_ChangeFieldType"), e);
        return false;
    }
}

bool DAO_IndexExists(Datenbank& db, const QString& tabelle, const QString& index)
{
    try {
        if (!db.IstOffen())
            return false;
        for (const QString& n : IndexNamen(db, tabelle))
            if (n.compare(index, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const DBFehler&) {
    }
    return false;
}

bool DAO_CreateIndex(Datenbank& db, const QString& tabelle, const QString& feld, bool primär, bool eindeutig,
                     const QString& indexName)
{
    try {
        QString gespeichert = TabellenNameGespeichert(db, tabelle);
        if (gespeichert.isEmpty() || !DAO_FieldExists(db, tabelle, feld))
            return false;
        // Without a name of its own the index is called after its field. The name is per table;
        // SqliteIndexName turns it into the one SQLite stores.
        QString name = indexName.isEmpty() ? feld : indexName;
        if (DAO_IndexExists(db, tabelle, name))
            return false;
        // A primary index is unique, as in Jet.
        bool unique = eindeutig || primär;
        // The stored table name is used here, so the index name does not depend on how the caller
        // wrote the table. A unique index over existing duplicate values fails, and the result is
        // false.
        db.Ausführen(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                         .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                              Bezeichner(SqliteIndexName(gespeichert, name)), Bezeichner(gespeichert),
                              Bezeichner(feld)));
        return true;
    } catch (const DBFehler&) {
        return false;
    }
}

void DAO_NeueDatenbank(Datenbank& db, const QString& pfad, bool andereOffenLassen)
{
    // The old file must not be open when it is deleted, since Windows refuses that. When other
    // databases stay open, only db is closed, and only if it uses this file; QFileInfo compares
    // the files, so a different spelling of the path still matches.
    if (!andereOffenLassen)
        DAO_CloseAll(true);
    else if (db.IstOffen() && QFileInfo(db.Pfad()) == QFileInfo(pfad))
        db.Schließen();
    if (QFileInfo::exists(pfad)) {
        if (!QFile::remove(pfad))
            throw DBFehler(3045, QStringLiteral("Die Datei '%1' konnte nicht gelöscht werden.").arg(PfadText(pfad)));
    }
    // SQLite finds these side files by the database's name and could apply a leftover one to the
    // new file. They are often absent, so the result of the removal is not checked.
    for (const char* rest : {"-journal", "-wal", "-shm"})
        QFile::remove(pfad + QLatin1String(rest));
    db = Datenbank::Erstellen(pfad);
}

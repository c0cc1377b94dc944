/*
 * Copies the user tables of a Jet database, as mdbtools reads them, into an SQLite database with
 * their column types, rows and indexes. MdbInSqliteUmwandeln drives the work: it opens the source,
 * then the target, and takes one table after another through declaring columns, binding a buffer
 * per column, inserting rows and building indexes. DaoTyp picks a column's declared type, and
 * MdbWert turns the text in its buffer into the value to insert; both switch on the MDB type
 * number. One transaction spans all tables and is confirmed only at the end.
 */
#include "database/mdbumwandeln.h"
#include "database/dao_intern.h"

#include "common/zahlenmitpunkt.h"

#include <mdbtools.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
// A type without a case of its own becomes a memo, which fits MdbWert: its default branch hands
// such values on as text.
int DaoTyp(int mdbTyp)
{
    switch (mdbTyp) {
    case MDB_BOOL: return dbBoolean;
    case MDB_BYTE: return dbByte;
    case MDB_INT: return dbInteger;
    case MDB_LONGINT: return dbLong;
    case MDB_MONEY: return dbCurrency;
    case MDB_FLOAT: return dbSingle;
    case MDB_DOUBLE: return dbDouble;
    case MDB_DATETIME: return dbDate;
    case MDB_BINARY: return dbBinary;
    case MDB_TEXT: return dbText;
    case MDB_OLE: return dbLongBinary;
    case MDB_MEMO: return dbMemo;
    case MDB_REPID: return dbGUID;
    case MDB_NUMERIC: return dbDecimal;
    default: return dbMemo;
    }
}

// A value as mdbtools writes it, in the type of the column. Its numbers have "." as the
// decimal separator: mdbtools prints them with printf, and the import runs under
// ZahlenMitPunkt.
Wert MdbWert(int mdbTyp, const char* text, int länge)
{
    if (länge <= 0)
        return Wert();   // mdbtools gives Null and the empty text alike
    QString s = QString::fromUtf8(text, länge);
    switch (mdbTyp) {
    // DAO's True is -1, so "1" from mdbtools is stored as -1 and "0" as 0.
    case MDB_BOOL: return Wert(s != QLatin1String("0") ? std::int64_t(-1) : std::int64_t(0));
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: {
        bool ok = false;
        qlonglong v = s.toLongLong(&ok);
        // Text that does not parse as a number is kept as text instead of being lost.
        return ok ? Wert(static_cast<std::int64_t>(v)) : Wert(s);
    }
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: {
        bool ok = false;
        double v = s.toDouble(&ok);
        return ok ? Wert(v) : Wert(s);
    }
    default: return Wert(s);
    }
}

struct MdbZu
{
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TabelleZu
{
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
}  // namespace

// Throws DBFehler 3343 when the source cannot be opened or its catalog cannot be read. Both are
// tried before the target is opened, so an unrecognised file fails without touching `ziel`.
void MdbInSqliteUmwandeln(const QByteArray& quelle, const QString& ziel)
{
    const auto fremd = [] { return DBFehler(3343, QStringLiteral("Nicht erkanntes Datenbankformat.")); };
    // mdbtools formats the values it hands over with printf, under the thread's locale.
    const ZahlenMitPunkt punkt;
    // Read-only: the legacy file is never written.
    std::unique_ptr<MdbHandle, MdbZu> mdb(mdb_open(quelle.constData(), MDB_NOFLAGS));
    if (!mdb)
        throw fremd();
    // Dates have no case in MdbWert and are stored as this text, whose order as a string is also
    // their order in time.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb.get());
    // Memo fields of NAS databases hold long coordinate lists.
    constexpr size_t memoGröße = 4u << 20;
    constexpr size_t sonstGröße = 64u << 10;
    mdb_set_bind_size(mdb.get(), memoGröße);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw fremd();

    Datenbank db = Datenbank::Öffnen(ziel);
    // SQLite fixes the encoding once the database has content, so this has to precede the first
    // CREATE TABLE.
    db.Ausführen(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    db.Arbeitsmodus();
    // Without a transaction around the loop SQLite would commit after each inserted row.
    Transaktion t(db);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* eintrag = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (eintrag->object_type != MDB_TABLE || mdb_is_system_table(eintrag))
            continue;
        std::unique_ptr<MdbTableDef, TabelleZu> tab(mdb_read_table(eintrag));
        if (!tab)
            continue;
        mdb_read_columns(tab.get());
        mdb_read_indices(tab.get());
        const QString tabelle = QString::fromUtf8(tab->name);
        const int n = static_cast<int>(tab->num_cols);
        QStringList spalten;
        std::vector<int> typen;
        for (int c = 0; c < n; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(tab->columns, c));
            QString feld = QString::fromUtf8(col->name);
            int typ = DaoTyp(col->col_type);
            // Jet 3 stores one byte per character, later formats two: a col_size of 100 declares
            // 100 characters there and 50 here. Types other than text pass 0.
            int größe = typ == dbText ? col->col_size / (IS_JET3(mdb.get()) ? 1 : 2) : 0;
            spalten << Bezeichner(feld) + QLatin1Char(' ') + DeklarierterTyp(typ, größe);
            typen.push_back(col->col_type);
        }
        // SQLite cannot create a table without columns.
        if (n == 0)
            continue;
        db.Ausführen(QStringLiteral("CREATE TABLE %1 (%2)").arg(Bezeichner(tabelle), spalten.join(QLatin1String(", "))));

        // Allocated once per table and overwritten by each fetched row. A memo column takes 4 MB,
        // so ten of them need 40 MB. mdbtools keeps the addresses of the buffers and of the
        // elements of `längen`, so neither may be reallocated before the last fetch.
        std::vector<std::unique_ptr<char[]>> puffer(n);
        std::vector<int> längen(n, 0);
        for (int c = 0; c < n; ++c) {
            const bool lang = typen[c] == MDB_MEMO;
            puffer[c].reset(new char[lang ? memoGröße : sonstGröße]());
            mdb_bind_column(tab.get(), c + 1, puffer[c].get(), &längen[c]);
        }
        // Three columns give "?1, ?2, ?3". The INSERT names no columns and relies on the CREATE
        // TABLE having listed them in this same order.
        QStringList platz;
        for (int c = 1; c <= n; ++c)
            platz << QStringLiteral("?%1").arg(c);
        Anweisung einfügen =
            db.Vorbereiten(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Bezeichner(tabelle), platz.join(QLatin1String(", "))));
        mdb_rewind_table(tab.get());
        while (mdb_fetch_row(tab.get())) {
            for (int c = 0; c < n; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(tab->columns, c));
                // For an OLE column the bound buffer does not hold the content, only what is
                // needed to find it; the content is read separately while its row is the current
                // one. QByteArray makes its own copy, so the block from mdbtools can be freed
                // right after. An empty or unreadable field becomes Null.
                if (typen[c] == MDB_OLE) {
                    size_t größe = 0;
                    void* daten = längen[c] > 0 ? mdb_ole_read_full(mdb.get(), col, &größe) : nullptr;
                    if (daten) {
                        einfügen.Binden(c + 1, Wert::Binär(QByteArray(static_cast<const char*>(daten),
                                                                         static_cast<qsizetype>(größe))));
                        free(daten);
                    } else {
                        einfügen.BindenNull(c + 1);
                    }
                    continue;
                }
                einfügen.Binden(c + 1, MdbWert(typen[c], puffer[c].get(), längen[c]));
            }
            einfügen.Ausführen();
        }
        // The indexes of the table, under their own names.
        for (unsigned x = 0; tab->indices && x < tab->num_idxs; ++x) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(tab->indices, x));
            if (idx->index_type == 2 || idx->num_keys == 0)
                continue;   // relationship (foreign key) entries
            QStringList felder;
            for (unsigned k = 0; k < idx->num_keys; ++k) {
                // Key columns are numbered from 1: number 3 means tab->columns[2]. A number
                // outside the table is dropped, as it would read past the array.
                int nr = idx->key_col_num[k] - 1;
                if (nr >= 0 && nr < n)
                    felder << Bezeichner(QString::fromUtf8(
                        static_cast<MdbColumn*>(g_ptr_array_index(tab->columns, nr))->name));
            }
            if (felder.isEmpty())
                continue;
            // The CREATE TABLE above declares no keys, so uniqueness exists only through these
            // indexes.
            bool eindeutig = idx->index_type == 1 || (idx->flags & MDB_IDX_UNIQUE);
            // The rows are already in, so duplicates make the UNIQUE index fail here. SQLite
            // undoes just that statement and leaves the transaction open, which lets the handler
            // create the plain index.
            try {
                db.Ausführen(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                 .arg(eindeutig ? QStringLiteral("UNIQUE ") : QString(),
                                      Bezeichner(SqliteIndexName(tabelle, QString::fromUtf8(idx->name))),
                                      Bezeichner(tabelle), felder.join(QLatin1String(", "))));
            } catch (const DBFehler&) {
                // Values that Jet kept apart but that compare equal here: keep the data,
                // give the index up as a plain one.
                db.Ausführen(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                 .arg(Bezeichner(SqliteIndexName(tabelle, QString::fromUtf8(idx->name))),
                                      Bezeichner(tabelle), felder.join(QLatin1String(", "))));
            }
        }
    }
    t.Bestätigen();
    db.Schließen();
}

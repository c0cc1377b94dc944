// The connection layer and the DAO_ helpers for tables, fields and indexes.
#include "database/dao.h"
#include "hilfe.h"

#include <QFile>

// Inside a quoted SQL name a double quote is written twice. Without the doubling, the second input
// below would end the name after x and hand the rest to SQLite as statements.
TEST(Bezeichner, QuotesAndDoublesInnerQuotes)
{
    EXPECT_EQ(Bezeichner(QStringLiteral("a")), QStringLiteral("\"a\""));
    EXPECT_EQ(Bezeichner(QStringLiteral("x\"; DROP TABLE t; --")), QStringLiteral("\"x\"\"; DROP TABLE t; --\""));
    // A # needs no escape of its own: inside the quotes it is an ordinary character.
    EXPECT_EQ(Bezeichner(QStringLiteral("AX_Gebaeude_zeigtAuf#AX_Lage")), QStringLiteral("\"AX_Gebaeude_zeigtAuf#AX_Lage\""));
}

// The result is the highest index of the split parts, not their number. An empty text therefore
// gives -1, and a text without the separator gives 0.
TEST(SplitUBound, CountsParts)
{
    EXPECT_EQ(SplitUBound(QString(), QStringLiteral(",")), -1);
    EXPECT_EQ(SplitUBound(QStringLiteral("abc"), QStringLiteral(",")), 0);
    // Empty parts count too: a, b, an empty part and c are four parts, so the highest index is 3.
    EXPECT_EQ(SplitUBound(QStringLiteral("a,b,,c"), QStringLiteral(",")), 3);
    // A separator of two characters is matched as a whole. Taking each # by itself would give
    // three parts and the answer 2.
    EXPECT_EQ(SplitUBound(QStringLiteral("a##b"), QStringLiteral("##")), 1);
}

TEST_F(DbTest, TableAndFieldHelpers)
{
    Datenbank db = Neu();
    // True means that this call created the table; a table already there gives false, as the later
    // call for T shows.
    EXPECT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("T"), QStringLiteral("id"), dbText));
    EXPECT_TRUE(DAO_TableExists(db, QStringLiteral("T")));
    EXPECT_TRUE(DAO_TableExists(db, QStringLiteral("t")));   // names are case-blind
    // An existing table stays as it was; codes other than 4, 8, 10 create nothing.
    EXPECT_FALSE(DAO_CreatedNewTable(db, QStringLiteral("T"), QStringLiteral("x"), dbLong));
    // The refused call asked for a field x. Its absence shows that the existing table was not
    // extended either.
    EXPECT_FALSE(DAO_FieldExists(db, QStringLiteral("T"), QStringLiteral("x")));
    EXPECT_FALSE(DAO_CreatedNewTable(db, QStringLiteral("M"), QStringLiteral("x"), dbMemo));
    EXPECT_FALSE(DAO_CreatedNewTable(db, QStringLiteral("D"), QStringLiteral("x"), dbDouble));
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("M")));
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("D")));

    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("name"), dbText, 40));
    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("memo"), dbMemo, 40));
    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("zahl"), dbDouble, 0));
    EXPECT_FALSE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("name"), dbText, 0));    // present
    EXPECT_FALSE(DAO_CreateField(db, QStringLiteral("Fehlt"), QStringLiteral("a"), dbText, 0));
    // The type code 0 is refused, and 0 is also what DAO_FieldType answers for a field or table it
    // does not find.
    EXPECT_FALSE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("null"), 0, 0));

    struct Fall { const char* feld; int typ; };
    // The memo field was created with size 40 and still reads back as dbMemo, so the size does not
    // turn it into a Text field.
    for (Fall f : {Fall{"id", dbText}, Fall{"name", dbText}, Fall{"memo", dbMemo}, Fall{"zahl", dbDouble},
                   Fall{"fehlt", 0}})
        EXPECT_EQ(DAO_FieldType(db, QStringLiteral("T"), QString::fromUtf8(f.feld)), f.typ) << f.feld;
    EXPECT_EQ(DAO_FieldType(db, QStringLiteral("Fehlt"), QStringLiteral("id")), 0);

    // Stored form: a sized Text field, the Memo without size, both case-blind.
    QString schema = Sqlite3(db.Pfad(), QStringLiteral(".schema T"));
    // SQLite keeps the 40 as part of the declaration but does not cut or refuse longer texts.
    // NOCASE folds only the letters A to Z, so umlauts still compare by case.
    EXPECT_TRUE(schema.contains(QStringLiteral("\"name\" VARCHAR(40) COLLATE NOCASE"))) << schema.toStdString();
    EXPECT_TRUE(schema.contains(QStringLiteral("\"memo\" LONGTEXT COLLATE NOCASE"))) << schema.toStdString();
    // The table was created without a size for its first field; a Text field then gets 255.
    EXPECT_TRUE(schema.contains(QStringLiteral("\"id\" VARCHAR(255)"))) << schema.toStdString();
    // Empty texts are accepted.
    db.Ausführen(QStringLiteral("INSERT INTO T (id, name, memo) VALUES (?1, ?2, ?3)"),
                 {Wert(QString()), Wert(QStringLiteral("")), Wert(QString())});
    // The function quote() tells an empty text from a missing value: the empty text prints as two
    // single quotes, a NULL as the word NULL.
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT quote(name) FROM T")), QStringLiteral("''"));

    EXPECT_TRUE(DAO_RenameField(db, QStringLiteral("T"), QStringLiteral("zahl"), QStringLiteral("wert")));
    // After the rename the old name is gone, so the same source name fails the second time.
    EXPECT_FALSE(DAO_RenameField(db, QStringLiteral("T"), QStringLiteral("zahl"), QStringLiteral("w2")));
    EXPECT_TRUE(DAO_DeleteField(db, QStringLiteral("T"), QStringLiteral("wert")));
    EXPECT_FALSE(DAO_DeleteField(db, QStringLiteral("T"), QStringLiteral("wert")));

    EXPECT_FALSE(DAO_DeleteTable(db, QStringLiteral("Fehlt")));
    // None of the refusals above left an entry in Dienst(); the return value is the only sign of
    // them.
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_TRUE(DAO_DeleteTable(db, QStringLiteral("T")));
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("T")));
}

// A default-constructed handle has no database behind it. The helpers below answer false or 0 for
// it instead of throwing, so a caller cannot tell a closed database from a missing table by the
// result.
TEST_F(DbTest, ClosedHandleAnswersFalse)
{
    Datenbank db;
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("T")));
    EXPECT_FALSE(DAO_FieldExists(db, QStringLiteral("T"), QStringLiteral("a")));
    EXPECT_FALSE(DAO_IndexExists(db, QStringLiteral("T"), QStringLiteral("a")));
    EXPECT_EQ(DAO_FieldType(db, QStringLiteral("T"), QStringLiteral("a")), 0);
    EXPECT_FALSE(DAO_CreateIndex(db, QStringLiteral("T"), QStringLiteral("a"), false, false, QString()));
}

TEST_F(DbTest, IndexesArePerTableAndCaseBlind)
{
    Datenbank db = Neu();
    for (const char* t : {"A", "B"}) {
        ASSERT_TRUE(DAO_CreatedNewTable(db, QString::fromUtf8(t), QStringLiteral("id"), dbText));
        // Every table gets its own index named id (unique per database in SQLite).
        EXPECT_TRUE(DAO_CreateIndex(db, QString::fromUtf8(t), QStringLiteral("id"), true, true, QString())) << t;
    }
    EXPECT_TRUE(DAO_IndexExists(db, QStringLiteral("A"), QStringLiteral("id")));
    EXPECT_TRUE(DAO_IndexExists(db, QStringLiteral("B"), QStringLiteral("ID")));
    EXPECT_FALSE(DAO_IndexExists(db, QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_FALSE(DAO_CreateIndex(db, QStringLiteral("A"), QStringLiteral("id"), false, false, QString()));  // present
    EXPECT_FALSE(DAO_CreateIndex(db, QStringLiteral("Fehlt"), QStringLiteral("id"), false, false, QString()));
    // A name for the index does not help when the field itself is missing.
    EXPECT_FALSE(DAO_CreateIndex(db, QStringLiteral("A"), QStringLiteral("fehlt"), false, false, QStringLiteral("f")));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("A"), QStringLiteral("name"), dbText, 0));
    EXPECT_TRUE(DAO_CreateIndex(db, QStringLiteral("A"), QStringLiteral("name"), false, false, QStringLiteral("nx")));
    EXPECT_TRUE(DAO_IndexExists(db, QStringLiteral("A"), QStringLiteral("nx")));
    // The stored name is table, dot, index name, which keeps the two id indexes apart. A key
    // declared within the table itself would add an sqlite_autoindex entry to this list, so
    // uniqueness here comes from the created index alone.
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name")),
              QStringLiteral("A.id\nA.nx\nB.id"));

    // The unique index compares text without regard to case, as Jet does.
    db.Ausführen(QStringLiteral("INSERT INTO A (id) VALUES ('DENW1')"));
    // A statement run directly on the connection reports its failure as DBFehler, whereas the DAO_
    // helpers above report theirs as false.
    EXPECT_THROW(db.Ausführen(QStringLiteral("INSERT INTO A (id) VALUES ('denw1')")), DBFehler);
    // A non-unique index takes repeated keys.
    db.Ausführen(QStringLiteral("INSERT INTO A (id, name) VALUES ('x1', 'n'), ('x2', 'n')"));
}

TEST_F(DbTest, ChangeFieldTypeKeepsValues)
{
    Datenbank db = Neu();
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("T"), QStringLiteral("id"), dbText));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("m"), dbMemo, 0));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("k"), dbMemo, 0));
    // The leading zeros of 00123 make the later change to a number visible, because an integer
    // cannot hold them.
    db.Ausführen(QStringLiteral("INSERT INTO T VALUES ('1', 'Wert1', '00123')"));

    struct Fall { const char* wort; int größe; const char* feld; const char* deklaration; };
    // The cases build on each other: each change to m starts from the column the one before left.
    // The size counts only with the upper-case word: TEXT with 20 gives VARCHAR(20), text with 20
    // gives VARCHAR(255).
    for (Fall f : {Fall{"TEXT", 0, "m", "VARCHAR(255)"}, Fall{"TEXT", 20, "m", "VARCHAR(20)"},
                   Fall{"text", 20, "m", "VARCHAR(255)"}, Fall{"MEMO", 0, "m", "LONGTEXT"},
                   Fall{"LONG", 0, "k", "INTEGER"}}) {
        ASSERT_TRUE(DAO_ChangeFieldType(db, QStringLiteral("T"), QString::fromUtf8(f.feld), QString::fromUtf8(f.wort),
                                        f.größe))
            << f.wort;
        QString typ = Sqlite3(db.Pfad(), QStringLiteral("SELECT type FROM pragma_table_info('T') WHERE name='%1'")
                                             .arg(QString::fromUtf8(f.feld)));
        EXPECT_EQ(typ, QString::fromUtf8(f.deklaration)) << f.wort << f.größe;
    }
    // Field m keeps its value through four changes. For k, quote() prints 123 without quotes,
    // which shows an integer rather than a text. As each changed column goes to the end, the order
    // runs from id,m,k to id,k,m and, after the change to k, back to id,m,k.
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT m || '|' || quote(k) FROM T")), QStringLiteral("Wert1|123"));
    // The field moved to the end and kept its name; no temporary column is left.
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('T')")),
              QStringLiteral("id,m,k"));
    EXPECT_TRUE(Dienst().einträge.empty());

    // An indexed column cannot be dropped: the message comes and the temp column stays.
    ASSERT_TRUE(DAO_CreateIndex(db, QStringLiteral("T"), QStringLiteral("m"), false, false, QString()));
    // SQLite refuses to drop a column that an index uses. The drop comes after the temporary
    // column was added, and the steps already done are not undone.
    EXPECT_FALSE(DAO_ChangeFieldType(db, QStringLiteral("T"), QStringLiteral("m"), QStringLiteral("TEXT"), 0));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    // The entry's title names the module and routine that failed.
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("modKap02.DAO_ChangeFieldType"));
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("Fehler ")));
    EXPECT_TRUE(DAO_FieldExists(db, QStringLiteral("T"), QStringLiteral("AlterTempField")));
    // An unknown type word fails in the first step.
    EXPECT_FALSE(DAO_ChangeFieldType(db, QStringLiteral("T"), QStringLiteral("id"), QStringLiteral("WOLKE"), 0));
}

TEST_F(DbTest, NeueDatenbankReplacesFileAndClosesOthers)
{
    // This second database is only a witness: whether it is still open shows what the last
    // argument of DAO_NeueDatenbank does.
    Datenbank andere = Neu(QStringLiteral("andere.sqlite"));
    Datenbank db = Neu();
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("Alt"), QStringLiteral("id"), dbText));
    db.Schließen();
    // The path is that of the file which held the table Alt. A file merely reopened would still
    // have the table.
    DAO_NeueDatenbank(db, Pfad(QStringLiteral("t.sqlite")), true);
    EXPECT_TRUE(andere.IstOffen());   // kept open
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("Alt")));
    // Here db is still open on the very file being replaced. It is closed with the others and then
    // opened on the new file, so afterwards db is open and andere is not.
    DAO_NeueDatenbank(db, Pfad(QStringLiteral("t.sqlite")), false);
    EXPECT_FALSE(andere.IstOffen());  // every database of the program closed first
    EXPECT_TRUE(db.IstOffen());
    // A folder that does not exist reaches the caller.
    Datenbank x;
    // The failure to create a file is thrown, not returned, so callers must expect DBFehler here.
    EXPECT_THROW(DAO_NeueDatenbank(x, Pfad(QStringLiteral("fehlt/x.sqlite")), true), DBFehler);
}

TEST_F(DbTest, CloseAllInvalidatesStatementsAndRecordSets)
{
    Datenbank db = Neu();
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("T"), QStringLiteral("id"), dbText));
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("T"));
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT 1"));
    // A copy of the handle refers to the same connection: closing everything closes db and kopie
    // alike.
    Datenbank kopie = db;
    DAO_CloseAll(false);
    EXPECT_TRUE(kopie.IstOffen());
    DAO_CloseAll(true);
    EXPECT_FALSE(db.IstOffen());
    EXPECT_FALSE(kopie.IstOffen());
    EXPECT_FALSE(rs.IstOffen());
    // The statement object outlives its connection. Stepping it then must throw rather than reach
    // into a closed database.
    EXPECT_THROW(a.Schritt(), DBFehler);
    // A closed record set has no fields to look through, and the helper answers false instead of
    // throwing.
    EXPECT_FALSE(DAO_RsFieldExists(rs, QStringLiteral("id")));
}

TEST_F(DbTest, TransactionsRollBackUnlessConfirmed)
{
    Datenbank db = Neu();
    db.Ausführen(QStringLiteral("CREATE TABLE t (a)"));
    {
        // The object's lifetime is the transaction: leaving the block without Bestätigen undoes
        // what was done in it.
        Transaktion t(db);
        db.Ausführen(QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            // A transaction inside another one can be undone alone: row 2 goes, while row 1 stays
            // with the outer one.
            Transaktion innen(db);
            db.Ausführen(QStringLiteral("INSERT INTO t VALUES (2)"));
        }   // inner part rolled back
        t.Bestätigen();
    }
    {
        Transaktion t(db);
        db.Ausführen(QStringLiteral("INSERT INTO t VALUES (3)"));
    }
    // The depth must be back at zero, otherwise a later transaction would count as an inner one.
    EXPECT_EQ(db.TransaktionsTiefe(), 0);
    // Row 1 was confirmed, row 2 fell with the inner transaction and row 3 with the unconfirmed
    // second block.
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT group_concat(a) FROM t")), QStringLiteral("1"));
}

TEST_F(DbTest, BoundTextNeverBecomesSql)
{
    Datenbank db = Neu();
    db.Ausführen(QStringLiteral("CREATE TABLE t (a TEXT)"));
    // Pasted into the statement's text, the single quote would end the literal and the DROP would
    // run. Bound to ?1 it is only a value, stored character for character.
    const QString böse = QStringLiteral("x'); DROP TABLE t; --");
    db.Ausführen(QStringLiteral("INSERT INTO t VALUES (?1)"), {Wert(böse)});
    EXPECT_EQ(db.Einzelwert(QStringLiteral("SELECT a FROM t")).Text(), böse);
    // A cached statement in use is not handed out twice.
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT a FROM t"));
    // The statement a is still alive, so the same SQL text must yield a second handle.
    Anweisung b = db.Vorbereiten(QStringLiteral("SELECT a FROM t"));
    EXPECT_NE(a.Handle(), b.Handle());
    ASSERT_TRUE(a.Schritt());
    // The table has one row. If both objects shared a statement, this step would move past that
    // row and return false.
    ASSERT_TRUE(b.Schritt());
    EXPECT_EQ(b.Text(0), böse);
}

TEST_F(DbTest, JetFunctionsOnAConnectionTheConcatenationHelperAndTheHook)
{
    // The cases of each function are in the Jet function suite; here the layer's own part:
    // a new connection has them, the concatenation helper, and the hook for further ones.
    Datenbank db = Neu();
    EXPECT_EQ(db.Einzelwert(QStringLiteral("SELECT IIf(1 > 2, 'ja', 'nein')")).Text(), QStringLiteral("nein"));
    // SQLite's own || gives NULL as soon as one operand is NULL; the helper's expression treats
    // NULL as an empty text.
    EXPECT_EQ(db.Einzelwert(QStringLiteral("SELECT ") + JetVerkettung({QStringLiteral("NULL"), QStringLiteral("'z'")})).Text(),
              QStringLiteral("z"));
    // The registration takes the SQL name, the number of arguments and a function that gets them
    // as a list of values.
    db.FunktionRegistrieren(QStringLiteral("Doppelt"), 1, [](const std::vector<Wert>& a) { return Wert(a[0].Zahl() * 2); });
    EXPECT_EQ(db.Einzelwert(QStringLiteral("SELECT Doppelt(21)")).Text(), QStringLiteral("42"));
}

TEST_F(DbTest, RecordSetWalksEditsAndAdds)
{
    Datenbank db = Neu();
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("T"), QStringLiteral("id"), dbText));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("T"), QStringLiteral("n"), dbLong, 0));
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("T"));
    // A set over an empty table stands at its end from the start.
    EXPECT_TRUE(rs.AmEnde());
    for (int i = 1; i <= 3; ++i) {
        // A new record goes through Neu, then Setzen for its fields, then Speichern, which writes
        // it.
        rs.Neu();
        rs.Setzen(QStringLiteral("id"), Wert(QStringLiteral("k%1").arg(i)));
        rs.Setzen(QStringLiteral("n"), Wert(i));
        rs.Speichern();
    }
    rs.Letzter();
    EXPECT_EQ(rs.Feld(QStringLiteral("id")).Text(), QStringLiteral("k3"));
    // An edit begins with Bearbeiten on the current record. Saving leaves the set on that record,
    // so the following Nächster goes from k3 past the end.
    rs.Bearbeiten();
    rs.Setzen(QStringLiteral("n"), Wert(30));
    rs.Speichern();
    rs.Nächster();
    EXPECT_TRUE(rs.AmEnde());
    // Past the end there is no current record, and reading a field throws instead of giving an
    // empty value.
    EXPECT_THROW(rs.Feld(QStringLiteral("id")), DBFehler);
    QStringList gesehen;
    // Erster also leads back from the end, so the same set can be walked again. The names n and N
    // mean the same field.
    for (rs.Erster(); !rs.AmEnde(); rs.Nächster())
        gesehen << rs.Feld(QStringLiteral("id")).Text() + QLatin1Char('=') + rs.Feld(QStringLiteral("N")).Text();
    EXPECT_EQ(gesehen.join(QLatin1Char(',')), QStringLiteral("k1=1,k2=2,k3=30"));
    EXPECT_TRUE(DAO_RsFieldExists(rs, QStringLiteral("N")));
    EXPECT_FALSE(DAO_RsFieldExists(rs, QStringLiteral("x")));
    EXPECT_THROW(Datensatz::Tabelle(db, QStringLiteral("Fehlt")), DBFehler);

    // The condition leaves n = 2 and n = 30, and the descending order puts k3 first. The set
    // stands on its first record as soon as it is opened.
    Datensatz q = Datensatz::Abfrage(db, QStringLiteral("SELECT id FROM T WHERE n > ?1 ORDER BY n DESC"), {Wert(1)});
    EXPECT_EQ(q.Feld(0).Text(), QStringLiteral("k3"));
    // A set made from a query takes no new records, unlike one made from a table.
    EXPECT_THROW(q.Neu(), DBFehler);
}

// A read-only walk fetches fields as they are asked for: every field, asked in any order and
// by any spelling of its name, has the value of its own row; the last record and an edit
// carry the whole row.
TEST_F(DbTest, ReadOnlyWalkGivesEachRowsOwnFields)
{
    Datenbank db = Neu();
    // The colon in the third name makes the quotes necessary wherever it appears in SQL text.
    db.Ausführen(QStringLiteral("CREATE TABLE T (id TEXT, n INTEGER, \"gml:exterior\" TEXT)"));
    db.Ausführen(QStringLiteral("INSERT INTO T VALUES ('a', 1, 'x1'), ('b', NULL, 'x2'), ('c', 3, 'x3')"));
    Datensatz rs = Datensatz::TabelleLesen(db, QStringLiteral("t"));
    QStringList gesehen;
    for (int k = 0; !rs.AmEnde(); rs.Nächster(), ++k) {
        // the second row is read backwards and by another spelling
        if (k == 1)
            gesehen << rs.Feld(QStringLiteral("GML:Exterior")).Text() + QLatin1Char('|') +
                           (rs.Feld(QStringLiteral("N")).IstNull() ? QStringLiteral("null") : QStringLiteral("?")) +
                           QLatin1Char('|') + rs.Feld(0).Text();
        else
            gesehen << rs.Feld(QStringLiteral("id")).Text() + QLatin1Char('|') + rs.Feld(QStringLiteral("n")).Text() +
                           QLatin1Char('|') + rs.Feld(QStringLiteral("gml:exterior")).Text();
    }
    // The middle entry is in reverse order because the second row was read from its last field to
    // its first.
    EXPECT_EQ(gesehen, (QStringList{"a|1|x1", "x2|null|b", "c|3|x3"}));
    // Field numbers start at 0, and -1 stands for an unknown name.
    EXPECT_EQ(rs.FeldNummer(QStringLiteral("gml:exterior")), 2);
    EXPECT_EQ(rs.FeldNummer(QStringLiteral("fehlt")), -1);
    // Asking again for the same unknown name must not change the answer.
    EXPECT_EQ(rs.FeldNummer(QStringLiteral("fehlt")), -1);
    EXPECT_THROW(rs.Feld(QStringLiteral("id")), DBFehler);

    // Letzter works from past the end too. Its fields are read here out of column order, the third
    // before the first.
    rs.Letzter();
    EXPECT_EQ(rs.Feld(QStringLiteral("gml:exterior")).Text(), QStringLiteral("x3"));
    EXPECT_EQ(rs.Feld(QStringLiteral("id")).Text(), QStringLiteral("c"));
    rs.Erster();
    // The edit changes only n. The other two fields must still be there after saving, both in the
    // set and in the table.
    rs.Bearbeiten();
    rs.Setzen(QStringLiteral("n"), Wert(10));
    rs.Speichern();
    EXPECT_EQ(rs.Feld(QStringLiteral("id")).Text(), QStringLiteral("a"));
    EXPECT_EQ(rs.Feld(QStringLiteral("gml:exterior")).Text(), QStringLiteral("x1"));
    // Row b is missing from the result because its n is NULL: joining with NULL gives NULL, and
    // group_concat skips it. Row a shows the new 10.
    EXPECT_EQ(db.Einzelwert(QStringLiteral("SELECT group_concat(id || n || \"gml:exterior\", ',') FROM T")).Text(),
              QStringLiteral("a10x1,c3x3"));
}

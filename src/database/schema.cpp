// Field types, table and index information of the database layer.
#include "database/dao_intern.h"

#include "common/meldung.h"

#include <QRegularExpression>

// SQLite keeps index names unique across the whole database, while here many tables have an index
// called "id". The table name in front keeps them apart: "AX_Flurstueck.id".
QString SqliteIndexName(const QString& tabelle, const QString& index)
{
    return tabelle + QLatin1Char('.') + index;
}

// The size counts only for Text. An unknown code gives an empty string, which callers must check:
// Plan::Feld adds no column then. Text and Memo are declared NOCASE, so comparisons and indexes on
// them ignore the case of ASCII letters.
QString DeklarierterTyp(int typ, int größe)
{
    switch (typ) {
    case dbBoolean: return QStringLiteral("BOOLEAN");
    case dbByte: return QStringLiteral("BYTE");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("FLOAT");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbBinary: return QStringLiteral("BINARY");
    case dbText:
        // SQLite does not enforce the width; it is merely kept in the declaration. Size 50 gives
        // "VARCHAR(50) COLLATE NOCASE", 0 or less the default width.
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(größe > 0 ? größe : StandardTextBreite);
    case dbLongBinary: return QStringLiteral("BLOB");
    case dbMemo: return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case dbGUID: return QStringLiteral("GUID");
    case dbBigInt: return QStringLiteral("BIGINT");
    case dbDecimal: return QStringLiteral("DECIMAL");
    default: return QString();
    }
}

// The way back from DeklarierterTyp, with further synonyms. Only the first word counts:
// "VARCHAR(255) COLLATE NOCASE" is cut at the bracket to "VARCHAR", "LONGTEXT COLLATE NOCASE" at
// the blank to "LONGTEXT". The result 0 means an unknown word.
int TypAusDeklaration(const QString& deklaration)
{
    QString d = deklaration.trimmed().toUpper();
    int klammer = d.indexOf(QLatin1Char('('));
    QString wort = (klammer >= 0 ? d.left(klammer) : d.section(QLatin1Char(' '), 0, 0)).trimmed();
    static const QHash<QString, int> typen = {
        {QStringLiteral("BOOLEAN"), dbBoolean}, {QStringLiteral("BIT"), dbBoolean},
        {QStringLiteral("BYTE"), dbByte},       {QStringLiteral("TINYINT"), dbByte},
        {QStringLiteral("SMALLINT"), dbInteger}, {QStringLiteral("SHORT"), dbInteger},
        {QStringLiteral("INTEGER"), dbLong},     {QStringLiteral("INT"), dbLong},
        {QStringLiteral("LONG"), dbLong},        {QStringLiteral("CURRENCY"), dbCurrency},
        {QStringLiteral("MONEY"), dbCurrency},   {QStringLiteral("FLOAT"), dbSingle},
        {QStringLiteral("SINGLE"), dbSingle},    {QStringLiteral("REAL"), dbSingle},
        {QStringLiteral("DOUBLE"), dbDouble},    {QStringLiteral("DATETIME"), dbDate},
        {QStringLiteral("DATE"), dbDate},        {QStringLiteral("BINARY"), dbBinary},
        {QStringLiteral("VARCHAR"), dbText},     {QStringLiteral("CHAR"), dbText},
        {QStringLiteral("TEXT"), dbText},        {QStringLiteral("BLOB"), dbLongBinary},
        {QStringLiteral("LONGBINARY"), dbLongBinary}, {QStringLiteral("LONGTEXT"), dbMemo},
        {QStringLiteral("MEMO"), dbMemo},        {QStringLiteral("GUID"), dbGUID},
        {QStringLiteral("BIGINT"), dbBigInt},    {QStringLiteral("DECIMAL"), dbDecimal},
        {QStringLiteral("NUMERIC"), dbDecimal},
    };
    return typen.value(wort, 0);
}

QString DeklarationAusSqlTyp(const QString& wort, int größe)
{
    // The type words of Jet SQL; a bare TEXT is a Text field of the default width.
    QString w = wort.trimmed();
    QString gross = w.toUpper();
    int typ = 0;
    int breite = 0;
    // Matched against the trimmed upper-case text, so "text ( 30 )" is taken too and yields
    // "VARCHAR(30) COLLATE NOCASE". A width in brackets wins over `größe`.
    QRegularExpression mitGröße(QStringLiteral("^(TEXT|VARCHAR|CHAR)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    auto m = mitGröße.match(gross);
    if (m.hasMatch()) {
        typ = dbText;
        breite = m.captured(2).toInt();
    } else {
        typ = TypAusDeklaration(gross);
        if (typ == dbText && w == QLatin1String("TEXT") && größe >= 1)
            breite = größe;
    }
    // SQLite itself would accept any word as a type, so an unknown one has to be stopped here.
    if (typ == 0)
        throw DBFehler(3292, QStringLiteral("Syntaxfehler in Felddefinition."));
    return DeklarierterTyp(typ, breite);
}

std::vector<SpaltenInfo> TabellenSpalten(Datenbank& db, const QString& tabelle)
{
    std::vector<SpaltenInfo> spalten;
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    a.Binden(1, tabelle);
    while (a.Schritt())
        spalten.push_back({a.Text(0), a.Text(1)});
    return spalten;
}

// Returns the name in the spelling it was created with, or an empty string when there is no such
// table. The other lookups here need that spelling, because they compare tbl_name exactly.
QString TabellenNameGespeichert(Datenbank& db, const QString& tabelle)
{
    Anweisung a = db.Vorbereiten(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    a.Binden(1, tabelle);
    if (a.Schritt())
        return a.Text(0);
    return QString();
}

QString IndexFeldVon(Datenbank& db, const QString& tabelle, const QString& index)
{
    QString gespeichert = TabellenNameGespeichert(db, tabelle);
    if (gespeichert.isEmpty())
        return QString();
    // With several fields in the index, seqno puts the first one in front and only that one is
    // returned. An empty result stands for a missing table as well as a missing index.
    Anweisung a = db.Vorbereiten(QStringLiteral(
        "SELECT i.name FROM sqlite_master m, pragma_index_info(m.name) i "
        "WHERE m.type = 'index' AND m.tbl_name = ?1 AND m.name = ?2 COLLATE NOCASE ORDER BY i.seqno"));
    a.Binden(1, gespeichert);
    a.Binden(2, SqliteIndexName(gespeichert, index));
    if (a.Schritt())
        return a.Text(0);
    return QString();
}

QStringList IndexNamen(Datenbank& db, const QString& tabelle)
{
    QStringList namen;
    QString gespeichert = TabellenNameGespeichert(db, tabelle);
    if (gespeichert.isEmpty())
        return namen;
    Anweisung a = db.Vorbereiten(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 ORDER BY name"));
    a.Binden(1, gespeichert);
    QString präfix = gespeichert + QLatin1Char('.');
    while (a.Schritt()) {
        QString n = a.Text(0);
        // Only indexes named by SqliteIndexName are listed, without their prefix:
        // "AX_Flurstueck.id" gives "id". SQLite's own "sqlite_autoindex_..." entries normally fall
        // out here.
        if (n.startsWith(präfix, Qt::CaseInsensitive))
            namen << n.mid(präfix.size());
    }
    return namen;
}

void DAOFehlerMelden(const QString& titel, const DBFehler& e)
{
    Meldungen().Zeigen(QStringLiteral("Fehler ") + QString::number(e.nummer) + QStringLiteral(": ") + e.beschreibung,
                       titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
}

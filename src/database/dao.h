#pragma once
// The database layer: a small RAII layer over the SQLite C API and the DAO_ helpers that
// the rest of the program builds its tables and lookups with.
//
// Where the original engine (Jet) and SQLite differ, this layer decides once:
//  - Index names are unique per database in SQLite, per table in Jet (every NAS table has an
//    index `id`). The SQLite name of index N of table T is "T.N"; every function of this
//    layer takes and answers the per-table name N.
//  - Jet compares text without regard to case in `=`, seeks, sorting and unique indexes.
//    Every Text and Memo column is declared COLLATE NOCASE, so the column's comparisons,
//    its indexes and the seeks below follow that rule (SQLite folds ASCII letters only;
//    umlauts compare exactly, which the program's keys never need).
//  - Jet's `&` treats Null as the empty text; SQLite's `||` gives NULL. The SQL function
//    concat(a, b, ...) is registered on every connection with Jet's meaning, and
//    `JetVerkettung` writes such an expression.
//  - Jet text field sizes: a Text field keeps its size in its declared type (VARCHAR(n),
//    255 when created without a size); SQLite does not cut or refuse longer texts, so no
//    value is lost. Text and Memo fields always accept the empty text.
//  - `UPDATE DISTINCTROW` of Jet is a plain UPDATE here.
//  - Compaction is `VACUUM INTO` a work file, read through the database's own descriptor,
//    and an exchange of names (export.h).
//  - Jet's primary index is always unique; a primary index here is a UNIQUE index.
//  - Field type codes are the DAO numbers (1 Yes/No, 4 Long, 7 Double, 8 Date, 10 Text,
//    12 Memo ...); each is stored as a declared type from which the code is read back.
//
// Threads: a connection, its statements and record sets belong to one thread at a time
// (threads that read side by side open connections of their own). The registry of open
// connections, which `DAO_CloseAll` and `DatenbankImProgrammOffen` walk, is guarded by a
// mutex, so connections may be opened and closed on any thread. Everything else runs on
// the user-interface thread. Copies of a `Datenbank` share one connection;
// `DAO_CloseAll(true)` closes every connection of the program (it must not be called while
// another thread works on one of them).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// DAO field type codes.
enum DAOTyp : int {
    dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6,
    dbDouble = 7, dbDate = 8, dbBinary = 9, dbText = 10, dbLongBinary = 11, dbMemo = 12,
    dbGUID = 15, dbBigInt = 16, dbDecimal = 20,
};

// The width of a Text field created without a size of its own.
inline constexpr int StandardTextBreite = 255;

// An error of the engine: its number (the SQLite result code, or one of this layer's
// numbers from 3000 up) and its description.
class DBFehler : public std::runtime_error
{
public:
    DBFehler(int nummer, const QString& beschreibung);
    int nummer;
    QString beschreibung;
};

// One value of a field or of a bound parameter.
class Wert
{
public:
    enum class Art { Null, Ganzzahl, Zahl, Text, Binär };
    Wert() = default;
    Wert(std::nullptr_t) {}
    Wert(int w) : v_(static_cast<std::int64_t>(w)) {}
    Wert(std::int64_t w) : v_(w) {}
    Wert(long long w) : v_(static_cast<std::int64_t>(w)) {}   // qint64
    Wert(bool w) : v_(static_cast<std::int64_t>(w ? -1 : 0)) {}   // Jet's True is -1
    Wert(double w) : v_(w) {}
    Wert(const QString& w) : v_(w) {}
    Wert(const char* w) : v_(QString::fromUtf8(w)) {}
    static Wert Binär(const QByteArray& b) { Wert w; w.v_ = b; return w; }

    Art art() const { return static_cast<Art>(v_.index()); }
    bool IstNull() const { return v_.index() == 0; }
    // The engine's text form: Null gives the empty text, numbers are written with "."
    // and at most 15 significant digits.
    QString Text() const;
    double Zahl() const;               // texts by the leading-number rule, Null 0
    std::int64_t Ganzzahl() const;
    const QByteArray* BinärDaten() const { return std::get_if<QByteArray>(&v_); }
    bool operator==(const Wert& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, QByteArray> v_;
};

// A quoted identifier: the name in double quotes, inner quotes doubled. Outside names
// (tables, fields, XML element names) reach SQL only this way.
QString Bezeichner(const QString& name);
// A Jet `&` join of SQL expressions: Null parts count as the empty text.
QString JetVerkettung(const QStringList& ausdrücke);

struct DatenbankKern;
struct AnweisungsKern;
class Datenbank;

// A prepared statement. Statements made by `Datenbank::Vorbereiten` come from the
// connection's cache and go back to it (reset, bindings cleared) when the object ends.
class Anweisung
{
public:
    Anweisung() = default;
    ~Anweisung();
    Anweisung(Anweisung&& o) noexcept;
    Anweisung& operator=(Anweisung&& o) noexcept;
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    // Parameters count from 1.
    Anweisung& Binden(int nr, const Wert& w);
    Anweisung& Binden(int nr, const QString& text);
    Anweisung& Binden(int nr, std::int64_t zahl);
    Anweisung& Binden(int nr, int zahl) { return Binden(nr, static_cast<std::int64_t>(zahl)); }
    Anweisung& Binden(int nr, double zahl);
    Anweisung& BindenNull(int nr);
    // UTF-8 text that lives until the next step (no copy).
    Anweisung& BindenUtf8(int nr, const char* text, int länge);
    int Parameter() const;

    // One step: true when a row is there. Errors throw DBFehler.
    bool Schritt();
    // Steps to the end and resets (for statements without rows).
    void Ausführen();
    // Resets for the next run; bindings are kept.
    void Zurücksetzen();

    int Spalten() const;
    QString SpaltenName(int i) const;   // from 0
    Wert Spalte(int i) const;
    QString Text(int i) const;
    std::int64_t Ganzzahl(int i) const;
    double Zahl(int i) const;
    bool IstNull(int i) const;
    sqlite3_stmt* Handle() const;

private:
    friend class Datenbank;
    std::shared_ptr<DatenbankKern> db_;
    std::shared_ptr<AnweisungsKern> a_;
    sqlite3_stmt* Prüfen() const;
};

// An open SQLite database (the program's "database handle"). Default-constructed it is
// closed; copies share the connection.
class Datenbank
{
public:
    Datenbank() = default;
    // Opens an existing database file; `nurLesen` opens it read-only. Throws DBFehler.
    static Datenbank Öffnen(const QString& pfad, bool nurLesen = false);
    // Creates a new database file (an existing file of that name must be gone). Throws.
    static Datenbank Erstellen(const QString& pfad);

    bool IstOffen() const;
    QString Pfad() const;
    sqlite3* Handle() const;
    // Closes the connection for every copy; open statements and record sets become closed.
    void Schließen();

    // Runs SQL that carries no outside text (one or more statements). Throws DBFehler.
    void Ausführen(const QString& sql);
    // A prepared statement from the cache (or a new one while the cached one is in use).
    Anweisung Vorbereiten(const QString& sql);
    // Runs one statement with bound values; answers the number of changed rows.
    int Ausführen(const QString& sql, const std::vector<Wert>& werte);
    // The first column of the first row, or Null.
    Wert Einzelwert(const QString& sql, const std::vector<Wert>& werte = {});
    std::int64_t LetzteZeilenId() const;
    int Änderungen() const;

    // Explicit transactions (nesting uses save points).
    void TransaktionBeginnen();
    void TransaktionBestätigen();
    void TransaktionVerwerfen();
    int TransaktionsTiefe() const;

    // The settings for a working database that is rebuilt from its sources anyway:
    // no sync to disk, journal in memory.
    void Arbeitsmodus();

    // Registers an SQL function on this connection (argumente -1: any number).
    using SqlFunktion = std::function<Wert(const std::vector<Wert>& argumente)>;
    void FunktionRegistrieren(const QString& name, int argumente, SqlFunktion funktion,
                              bool deterministisch = true);

    bool operator==(const Datenbank& o) const { return kern_ == o.kern_; }
    const std::shared_ptr<DatenbankKern>& Kern() const { return kern_; }

private:
    explicit Datenbank(std::shared_ptr<DatenbankKern> k) : kern_(std::move(k)) {}
    std::shared_ptr<DatenbankKern> kern_;
};

// Commits on Bestätigen, rolls back when it ends without.
class Transaktion
{
public:
    explicit Transaktion(Datenbank& db) : db_(db) { db_.TransaktionBeginnen(); }
    ~Transaktion();
    void Bestätigen();
    Transaktion(const Transaktion&) = delete;
    Transaktion& operator=(const Transaktion&) = delete;

private:
    Datenbank& db_;
    bool offen_ = true;
};

// A record set: a table-type record set over one table (index choice, equality seek,
// walking in index order, adding and editing rows) or a read-only record set of a query.
class Datensatz
{
public:
    Datensatz() = default;
    // Throws DBFehler when the table does not exist.
    static Datensatz Tabelle(Datenbank& db, const QString& tabelle);
    // The same for a walk that only reads: each field is fetched from the current row the
    // first time it is asked for (a change made to the row meanwhile through another
    // statement may then show).
    static Datensatz TabelleLesen(Datenbank& db, const QString& tabelle);
    static Datensatz Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte = {});

    bool IstOffen() const;
    void Schließen();
    QString TabellenName() const;
    const QStringList& Felder() const;
    int FeldNummer(const QString& feld) const;   // -1 when missing (names are case-blind)
    bool FeldVorhanden(const QString& feld) const { return FeldNummer(feld) >= 0; }

    // Walking. A new record set stands on its first record.
    bool AmEnde() const;           // EOF
    void Erster();
    void Nächster();
    void Letzter();

    // Index choice for a table record set (throws for an unknown index); the empty name
    // walks in storage order.
    void IndexWählen(const QString& index);
    QString Index() const;
    QString IndexFeld() const;
    // Equality seek on the current index: stands on the first record in index order
    // whose key equals `schlüssel` (compared as the index compares); false (and AmEnde)
    // when there is none.
    bool Suchen(const Wert& schlüssel);
    bool KeinTreffer() const;

    // Values of the current record (throws when there is none or the field is missing).
    Wert Feld(const QString& feld) const;
    Wert Feld(int nr) const;

    // Editing a table record set: Neu() or Bearbeiten(), Setzen(...), Speichern().
    // After saving a new record the record set stays where it stood.
    void Neu();
    void Bearbeiten();
    void Setzen(const QString& feld, const Wert& w);
    void Speichern();
    void Verwerfen();
    void Löschen();

private:
    struct Daten;
    std::shared_ptr<Daten> d_;
    void Laden();
    static Datensatz TabelleÖffnen(Datenbank& db, const QString& tabelle, bool beiBedarf);
};

// The shared NAS working database.
inline Datenbank ALKISDatenbank;

// The protocol lines of the database layer (time of day, the text, CR LF) go to this sink;
// the NAS window shows them in its protocol box. `enthält` answers whether the box holds a
// text already (used to record a repeated failure once); without it the layer remembers
// what it wrote since the sink was set.
using DAOProtokollSenke = std::function<void(const QString& zeile)>;
void DAOProtokollSetzen(DAOProtokollSenke senke, std::function<bool(const QString&)> enthält = {});
// Writes time of day + text + CR LF to the sink.
void DAOProtokoll(const QString& text);
bool DAOProtokollEnthält(const QString& text);

// --- The DAO_ helpers ---------------------------------------------------------------

// With `schließen` set, closes every record set and database of the program, the last
// opened first. Without, it only walks them.
void DAO_CloseAll(bool schließen);
bool DAO_TableExists(Datenbank& db, const QString& tabelle);
// Creates the table with one field (4 Long, 8 Date, 10 Text); false when it exists, for any
// other type code and on any error.
bool DAO_CreatedNewTable(Datenbank& db, const QString& tabelle, const QString& feld, int typ);
// False (no message) when the table is missing; an engine error shows a message.
bool DAO_DeleteTable(Datenbank& db, const QString& tabelle);
bool DAO_FieldExists(Datenbank& db, const QString& tabelle, const QString& feld);
bool DAO_RsFieldExists(const Datensatz& rs, const QString& feld);
// The field's type code; 0 when table or field is missing.
int DAO_FieldType(Datenbank& db, const QString& tabelle, const QString& feld);
// Appends a field (12 Memo, size ignored; 10 Text of `größe` characters, 0 = default
// width; other codes as they are). Yields to the event loop once.
bool DAO_CreateField(Datenbank& db, const QString& tabelle, const QString& feld, int typ, int größe);
// Several fields (name, type code; texts of the default size) added as DAO_CreateField
// adds them, one after the other. On an empty table that nothing else refers to, the table
// is made anew with all of them in one step (each added field costs the database a new
// reading of its whole schema), with the same stored declaration. Answers the number added.
int DAO_CreateFields(Datenbank& db, const QString& tabelle, const std::vector<std::pair<QString, int>>& felder);
bool DAO_DeleteField(Datenbank& db, const QString& tabelle, const QString& feld);
bool DAO_RenameField(Datenbank& db, const QString& tabelle, const QString& alt, const QString& neu);
// Gives the field the type of the SQL type word (TEXT, MEMO, LONG, DOUBLE, DATETIME ...),
// keeping its values; it moves to the end of the field order. Shows a message on failure.
bool DAO_ChangeFieldType(Datenbank& db, const QString& tabelle, const QString& feld,
                         const QString& sqlTyp, int größe);
bool DAO_IndexExists(Datenbank& db, const QString& tabelle, const QString& index);
// A one-field index named `indexName`, or like the field when that is empty.
bool DAO_CreateIndex(Datenbank& db, const QString& tabelle, const QString& feld, bool primär,
                     bool eindeutig, const QString& indexName);
// Creates a new empty database at the path (an existing file is deleted) and opens it
// into `db`. Unless `andereOffenLassen`, every database of the program is closed first.
// Throws DBFehler on failure.
void DAO_NeueDatenbank(Datenbank& db, const QString& pfad, bool andereOffenLassen);

// Index seeks. A blank key (empty or blanks only) is answered at once.
// The field's value of the first record with the key; "-1" for a blank key or no match,
// the empty text (and one protocol line) on an error.
QString DAO_SeekWert(Datenbank& db, const QString& schlüssel, const QString& tabelle,
                     const QString& index, const QString& feld);
// Every record whose key field equals the key: values joined by "#" ("#" inside a value
// removed when several fields are asked), records by "}". Empty for blank key, no match, error.
QString DAO_SeekAlle(Datensatz& rs, const QString& schlüssel, const QString& schlüsselFeld,
                     const QString& felder);
// The first match's value(s) joined by "#"; empty for a blank key or an error, "-1" for no match.
QString DAO_Seek(Datensatz& rs, const QString& index, const QString& felder, const QString& schlüssel);
// The A value of the other record of the key's group in field B.
QString DAO_SeekAX_PunktortAU(Datensatz& rs, const QString& indexA, const QString& indexB,
                              const QString& schlüssel);
// Errors reach the caller (DBFehler).
bool DAO_SeekVorhanden(Datensatz& rs, const QString& index, const QString& schlüssel);

// The highest index of splitting `text` at `trenner`: parts - 1, -1 for the empty text.
int SplitUBound(const QString& text, const QString& trenner);

// The Jet functions on a connection (IIf, Nz, Mid, Left, Right, Len, Val, Format, UCase,
// LCase, InStr, CStr, CDbl, CLng, concat). Every connection of this layer has them.
// LEFT and RIGHT are keywords of SQLite: SQL calls them quoted, "Left"(text, n).
void JetFunktionenRegistrieren(Datenbank& db);

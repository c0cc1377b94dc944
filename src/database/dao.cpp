// The connection, statement and record-set layer over the SQLite C API.
#include "database/dao.h"
#include "common/zitat.h"
#include "database/dao_intern.h"

#include "common/datei.h"
#include "common/zahl.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// The text is kept twice: as UTF-8 in what(), for handlers that catch only std::exception, and as
// a QString for messages.
DBFehler::DBFehler(int n, const QString& b)
    : std::runtime_error(b.toStdString()), nummer(n), beschreibung(b)
{
}

QString Wert::Text() const
{
    switch (art()) {
    case Art::Null: return QString();
    case Art::Ganzzahl: return QString::number(std::get<std::int64_t>(v_));
    case Art::Zahl: return ZahlText(std::get<double>(v_));
    case Art::Text: return std::get<QString>(v_);
    // A blob is read byte for byte as Latin-1, so bytes that are no valid UTF-8 still give
    // characters.
    case Art::Binär: return QString::fromLatin1(std::get<QByteArray>(v_));
    }
    return QString();
}

double Wert::Zahl() const
{
    switch (art()) {
    case Art::Ganzzahl: return static_cast<double>(std::get<std::int64_t>(v_));
    case Art::Zahl: return std::get<double>(v_);
    case Art::Text: return Val(std::get<QString>(v_));
    // Null and blobs count as 0.
    default: return 0;
    }
}

std::int64_t Wert::Ganzzahl() const
{
    // A whole number is answered directly and not by way of Zahl(): a double holds whole numbers
    // exactly only up to 2^53, so 9007199254740993 would come back as 9007199254740992.
    if (art() == Art::Ganzzahl)
        return std::get<std::int64_t>(v_);
    return static_cast<std::int64_t>(GanzzahlGerade(Zahl()));
}

QString Bezeichner(const QString& name)
{
    QString s = name;
    // The name a"b becomes "a""b", so a quote inside it cannot end the identifier.
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString JetVerkettung(const QStringList& ausdrücke)
{
    QStringList teile;
    // The expressions a and b give (COALESCE(a, '') || COALESCE(b, '')). The parts go in as SQL
    // and are not quoted here, so a name must have passed Bezeichner before.
    for (const QString& a : ausdrücke)
        teile << QStringLiteral("COALESCE(%1, '')").arg(a);
    return QLatin1Char('(') + teile.join(QLatin1String(" || ")) + QLatin1Char(')');
}

// --- connection registry ----------------------------------------------------------------

namespace {
// Every access to the list holds this mutex: connections are opened and closed on several
// threads (the list itself is never handed out).
std::mutex& OffeneSperre()
{
    // A local static is made on first use and only once, even when two threads arrive together.
    static std::mutex m;
    return m;
}

std::vector<std::weak_ptr<DatenbankKern>>& Offene()
{
    // Weak references: the list keeps no connection open. A connection ends with its last
    // Datenbank or Anweisung, and its entry is then merely expired.
    static std::vector<std::weak_ptr<DatenbankKern>> liste;
    return liste;
}

// The open connections of the program, in the order they were opened.
std::vector<std::shared_ptr<DatenbankKern>> OffeneKerne()
{
    std::lock_guard<std::mutex> sperre(OffeneSperre());
    std::vector<std::shared_ptr<DatenbankKern>> kerne;
    // The strong references taken here keep each connection object alive while the caller walks
    // the result, after the lock is gone.
    for (auto& w : Offene())
        if (auto k = w.lock())
            kerne.push_back(std::move(k));
    return kerne;
}

[[noreturn]] void Werfen(sqlite3* db, int rc)
{
    // The message belongs to the connection's latest call, so this has to run before anything else
    // uses the connection. Without a connection only the general text of the code is left.
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DBFehler(rc, text);
}
}  // namespace

// The state of one statement, shared by the Anweisung using it and, with imCache set, by the
// connection's cache. A null stmt means that it was finalized and that its users must refuse to
// work.
struct AnweisungsKern
{
    sqlite3_stmt* stmt = nullptr;
    bool imCache = false;
    bool inBenutzung = false;
};

// The state behind all copies of a Datenbank. Each Anweisung made by Vorbereiten holds it too, so
// the connection outlives its statements unless it is closed explicitly.
struct DatenbankKern
{
    sqlite3* db = nullptr;
    QString pfad;
    QHash<QString, std::shared_ptr<AnweisungsKern>> cache;
    std::vector<std::weak_ptr<AnweisungsKern>> freie;    // statements outside the cache
    // The number of open save points, which are named t1 to tN after their depth.
    int tiefe = 0;

    // Finalizes every statement the connection knows of and sets its pointer to null, so that an
    // Anweisung still alive throws 3420 on its next use instead of touching freed memory. A second
    // call, such as the one from the destructor, returns at once.
    void Schließen()
    {
        if (!db)
            return;
        for (auto& a : cache) {
            sqlite3_finalize(a->stmt);
            a->stmt = nullptr;
        }
        cache.clear();
        for (auto& w : freie)
            if (auto a = w.lock()) {
                sqlite3_finalize(a->stmt);
                a->stmt = nullptr;
            }
        freie.clear();
        // Should a statement prepared past this layer through Handle() remain, close_v2 accepts
        // that and lets go of the connection when that statement is finalized.
        sqlite3_close_v2(db);
        db = nullptr;
        tiefe = 0;
    }
    ~DatenbankKern() { Schließen(); }
};

static std::shared_ptr<DatenbankKern> Verbinden(const QString& pfad, int flags)
{
    // SQLite counts every allocation under one global mutex unless told not to; nothing
    // here reads those counts. Only possible before SQLite is first set up (later it
    // refuses, and the counts stay on).
    static const bool ohneZählung = [] {
        // sqlite3_config must not run beside other SQLite calls; as the initializer of a static it
        // runs once, before the first connection of this layer is opened.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)ohneZählung;
    auto k = std::make_shared<DatenbankKern>();
    QByteArray p = pfad.toUtf8();
    // A connection belongs to one thread at a time (threads that read side by side open
    // their own), so it goes without the mutex SQLite would otherwise take on every call.
    int rc = sqlite3_open_v2(p.constData(), &k->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which carries the message and must be
        // closed. The text is copied first, as it goes with the handle; without a handle (no
        // memory) the code's general text serves.
        QString text = k->db ? QString::fromUtf8(sqlite3_errmsg(k->db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(k->db);
        k->db = nullptr;
        throw DBFehler(rc, text + QStringLiteral(" (") + PfadText(pfad) + QLatin1Char(')'));
    }
    // With extended codes off, DBFehler::nummer holds the primary code: a broken unique index
    // reports 19 and not 2067.
    sqlite3_extended_result_codes(k->db, 0);
    // A lock held by another connection is waited for up to 2000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(k->db, 2000);
    k->pfad = pfad;
    // A file that is no database fails here, not at the first later statement.
    rc = sqlite3_exec(k->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Copied before closing, because the message is read from the connection that Schließen
        // gives up.
        QString text = QString::fromUtf8(sqlite3_errmsg(k->db));
        k->Schließen();
        throw DBFehler(rc, text + QStringLiteral(" (") + PfadText(pfad) + QLatin1Char(')'));
    }
    {
        std::lock_guard<std::mutex> sperre(OffeneSperre());
        auto& liste = Offene();
        // Expired entries are swept at each opening, which keeps the list from growing with every
        // connection ever made. Only a connection that passed the test above is entered.
        liste.erase(std::remove_if(liste.begin(), liste.end(), [](auto& w) { return w.expired(); }), liste.end());
        liste.push_back(k);
    }
    return k;
}

Datenbank Datenbank::Öffnen(const QString& pfad, bool nurLesen)
{
    if (!QFile::exists(pfad))
        throw DBFehler(3024, QStringLiteral("Datei '%1' nicht gefunden.").arg(PfadText(pfad)));
    Datenbank d(Verbinden(pfad, nurLesen ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE));
    // SQL functions belong to one connection, so each new one needs them before any SQL that calls
    // them runs.
    JetFunktionenRegistrieren(d);
    return d;
}

Datenbank Datenbank::Erstellen(const QString& pfad)
{
    if (QFile::exists(pfad))
        throw DBFehler(3204, QStringLiteral("Datenbank '%1' existiert bereits.").arg(PfadText(pfad)));
    // Databases hold owner data: the file is made for the user alone before SQLite opens
    // it (its journals take the same mode).
    if (!pfad.isEmpty() && pfad != QLatin1String(":memory:")) {
        // The new file is empty, which SQLite takes for an empty database. The descriptor is
        // closed before SQLite opens the file: on POSIX systems, closing any descriptor of a file
        // drops the locks the process holds on it, SQLite's included.
        const int fd = NurBenutzerDateiAnlegen(pfad);
        if (fd < 0)
            throw DBFehler(3204, QStringLiteral("Datenbank '%1' kann nicht angelegt werden: %2")
                                     .arg(PfadText(pfad), QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
    }
    std::shared_ptr<DatenbankKern> kern;
    try {
        kern = Verbinden(pfad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (const DBFehler&) {
        // A file left behind would make the next attempt fail with 3204 because the name exists.
        QFile::remove(pfad);
        throw;
    }
    Datenbank d(kern);
    // Writes the header now, so that the file is a database from the start: setting the
    // user version writes the first page (a VACUUM of the empty file would copy it anew).
    d.Ausführen(QStringLiteral("PRAGMA encoding = 'UTF-8'; PRAGMA user_version = 0;"));
    JetFunktionenRegistrieren(d);
    return d;
}

bool Datenbank::IstOffen() const { return kern_ && kern_->db; }
QString Datenbank::Pfad() const { return kern_ ? kern_->pfad : QString(); }
sqlite3* Datenbank::Handle() const { return kern_ ? kern_->db : nullptr; }

void Datenbank::Schließen()
{
    // The shared state itself stays: every copy then sees a null handle, while Pfad() still
    // answers the old path.
    if (kern_)
        kern_->Schließen();
}

// The gate for calls that need a live connection: a default-constructed Datenbank and a closed one
// both end in 3420.
static sqlite3* Offen(const std::shared_ptr<DatenbankKern>& k)
{
    if (!k || !k->db)
        throw DBFehler(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
    return k->db;
}

void Datenbank::Ausführen(const QString& sql)
{
    sqlite3* db = Offen(kern_);
    QByteArray s = sql.toUtf8();
    char* fehler = nullptr;
    // Runs the statements one after the other and stops at the first error; what the earlier ones
    // did stays unless a transaction around them is rolled back.
    int rc = sqlite3_exec(db, s.constData(), nullptr, nullptr, &fehler);
    if (rc != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and then freed before the throw.
        QString text = fehler ? QString::fromUtf8(fehler) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(fehler);
        throw DBFehler(rc, text);
    }
}

Anweisung Datenbank::Vorbereiten(const QString& sql)
{
    sqlite3* db = Offen(kern_);
    Anweisung a;
    a.db_ = kern_;
    // The key is the exact SQL text, so a different blank or a value written into the text makes
    // another entry. Bound parameters keep the number of entries small.
    auto it = kern_->cache.find(sql);
    // A cached statement that is in use is not handed out twice: a loop that runs the same SQL
    // inside itself would otherwise reset the outer walk and overwrite its bindings. The inner one
    // gets a statement of its own.
    if (it != kern_->cache.end() && !(*it)->inBenutzung && (*it)->stmt) {
        a.a_ = *it;
        a.a_->inBenutzung = true;
        return a;
    }
    sqlite3_stmt* stmt = nullptr;
    QByteArray s = sql.toUtf8();
    // Only the first statement of the text is compiled and the rest is ignored; several at once
    // need Ausführen(sql). SQL with no statement in it, such as a bare comment, gives a null
    // statement without an error, and its first use throws 3420.
    int rc = sqlite3_prepare_v3(db, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK)
        Werfen(db, rc);
    auto k = std::make_shared<AnweisungsKern>();
    k->stmt = stmt;
    k->inBenutzung = true;
    // The cache takes 500 texts and drops none before closing. Later texts, and second copies of
    // one in use, live only as long as their Anweisung.
    if (it == kern_->cache.end() && kern_->cache.size() < 500) {
        k->imCache = true;
        kern_->cache.insert(sql, k);
    } else {
        // Held weakly: the statement ends with its Anweisung, yet Schließen can still reach it.
        // Expired entries are swept once the list passes 64; live ones stay, however many there
        // are.
        kern_->freie.push_back(k);
        if (kern_->freie.size() > 64)
            kern_->freie.erase(std::remove_if(kern_->freie.begin(), kern_->freie.end(),
                                              [](auto& w) { return w.expired(); }),
                               kern_->freie.end());
    }
    a.a_ = k;
    return a;
}

int Datenbank::Ausführen(const QString& sql, const std::vector<Wert>& werte)
{
    Anweisung a = Vorbereiten(sql);
    // Values count from 0 and SQL parameters from 1: werte[0] goes to parameter 1.
    for (size_t i = 0; i < werte.size(); ++i)
        a.Binden(static_cast<int>(i) + 1, werte[i]);
    a.Ausführen();
    // SQLite counts only INSERT, UPDATE and DELETE here; after any other statement the count of
    // the last of those is still answered.
    return Änderungen();
}

Wert Datenbank::Einzelwert(const QString& sql, const std::vector<Wert>& werte)
{
    Anweisung a = Vorbereiten(sql);
    for (size_t i = 0; i < werte.size(); ++i)
        a.Binden(static_cast<int>(i) + 1, werte[i]);
    // No row and a row holding NULL give the same answer. A value found is copied out before the
    // Anweisung ends and resets its statement.
    if (!a.Schritt())
        return Wert();
    return a.Spalte(0);
}

std::int64_t Datenbank::LetzteZeilenId() const { return sqlite3_last_insert_rowid(Offen(kern_)); }
int Datenbank::Änderungen() const { return sqlite3_changes(Offen(kern_)); }

void Datenbank::TransaktionBeginnen()
{
    Offen(kern_);
    // At depth 0 this opens t1, which starts a transaction as BEGIN would; a nested call opens t2
    // inside it. The depth grows only after the save point exists, so a failure leaves the count
    // right.
    Ausführen(QStringLiteral("SAVEPOINT t%1").arg(kern_->tiefe + 1));
    ++kern_->tiefe;
}

void Datenbank::TransaktionBestätigen()
{
    Offen(kern_);
    if (kern_->tiefe <= 0)
        throw DBFehler(3034, QStringLiteral("Sie haben versucht, eine Transaktion zu bestätigen, ohne sie zu beginnen."));
    // Releasing t2 only merges its changes into t1; releasing t1 commits. If that fails, the depth
    // is unchanged and the caller can still roll back.
    Ausführen(QStringLiteral("RELEASE t%1").arg(kern_->tiefe));
    --kern_->tiefe;
}

void Datenbank::TransaktionVerwerfen()
{
    Offen(kern_);
    // Unlike confirming, discarding without an open transaction is no error, so cleanup code may
    // call it in any case.
    if (kern_->tiefe <= 0)
        return;
    // ROLLBACK TO undoes the changes but leaves the save point open; the RELEASE removes it. Both
    // %1 take the same depth.
    Ausführen(QStringLiteral("ROLLBACK TO t%1; RELEASE t%1").arg(kern_->tiefe));
    --kern_->tiefe;
}

int Datenbank::TransaktionsTiefe() const { return kern_ ? kern_->tiefe : 0; }

void Datenbank::Arbeitsmodus()
{
    // A negative cache size counts in KiB: 65536 KiB are 64 MiB. SQLite refuses to change
    // synchronous inside a transaction, so this belongs before the first one. A crash in the
    // middle of a write can leave the file unusable.
    Ausführen(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; PRAGMA temp_store = MEMORY; "
                             "PRAGMA cache_size = -65536"));
}

Transaktion::~Transaktion()
{
    // Rolls back the deepest level, not one remembered by this object, so nested guards must end
    // in the reverse order of their making. A closed connection has already dropped its open
    // transaction. Errors are swallowed because an exception leaving a destructor would end the
    // program.
    if (offen_ && db_.IstOffen()) {
        try {
            db_.TransaktionVerwerfen();
        } catch (...) {
        }
    }
}

void Transaktion::Bestätigen()
{
    if (offen_) {
        // If this throws, offen_ is still set and the destructor rolls back. A second call after
        // success does nothing.
        db_.TransaktionBestätigen();
        offen_ = false;
    }
}

// --- SQL functions ------------------------------------------------------------------------

Wert WertAusSqlite(sqlite3_value* v)
{
    // Text and blob are copied with their byte length, because SQLite's memory is valid only
    // during the function call.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Wert(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Wert(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Wert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return Wert::Binär(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return Wert();
    }
}

void SqliteErgebnis(sqlite3_context* c, const Wert& w)
{
    switch (w.art()) {
    case Wert::Art::Null: sqlite3_result_null(c); break;
    case Wert::Art::Ganzzahl: sqlite3_result_int64(c, w.Ganzzahl()); break;
    case Wert::Art::Zahl: sqlite3_result_double(c, w.Zahl()); break;
    case Wert::Art::Text: {
        QByteArray u = w.Text().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; u is gone when this block ends.
        sqlite3_result_text(c, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case Wert::Art::Binär: {
        const QByteArray* b = w.BinärDaten();
        sqlite3_result_blob(c, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void SqliteFehler(sqlite3_context* c, const QString& text)
{
    QByteArray u = text.toUtf8();
    sqlite3_result_error(c, u.constData(), static_cast<int>(u.size()));
}

namespace {
// The bridge from SQLite's C callback to a registered SqlFunktion. No exception may pass through
// SQLite's C code, so it becomes an SQL error here and comes out of the running statement as a
// DBFehler again, with the text kept but not the original number.
void FunktionAufrufen(sqlite3_context* c, int n, sqlite3_value** werte)
{
    auto* f = static_cast<Datenbank::SqlFunktion*>(sqlite3_user_data(c));
    std::vector<Wert> args;
    args.reserve(n);
    for (int i = 0; i < n; ++i)
        args.push_back(WertAusSqlite(werte[i]));
    try {
        SqliteErgebnis(c, (*f)(args));
    } catch (const DBFehler& e) {
        SqliteFehler(c, e.beschreibung);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

// SQLite calls this when the connection closes, when the function is replaced by one of the same
// name and argument count, and when registering fails.
void FunktionFreigeben(void* p) { delete static_cast<Datenbank::SqlFunktion*>(p); }
}  // namespace

void Datenbank::FunktionRegistrieren(const QString& name, int argumente, SqlFunktion funktion, bool deterministisch)
{
    sqlite3* db = Offen(kern_);
    // From the call below on, SQLite owns the object, on failure too; deleting it in the error
    // branch would free it twice.
    auto* f = new SqlFunktion(std::move(funktion));
    QByteArray n = name.toUtf8();
    // Deterministic promises the same answer for the same arguments: SQLite may then call the
    // function once and reuse the result. A function that reads the time or changing data must be
    // registered without it.
    int flags = SQLITE_UTF8 | (deterministisch ? SQLITE_DETERMINISTIC : 0);
    int rc = sqlite3_create_function_v2(db, n.constData(), argumente, flags, f, &FunktionAufrufen, nullptr, nullptr,
                                        &FunktionFreigeben);
    if (rc != SQLITE_OK)
        Werfen(db, rc);
}

void SqliteFunktionRegistrieren(Datenbank& db, const char* name, int argumente, SqliteFunktion funktion)
{
    sqlite3* h = Offen(db.Kern());
    // The plain C route: the function gets SQLite's raw values with no conversion to Wert and no
    // catching of exceptions, so it must not throw. It has no user data and is registered as
    // deterministic.
    int rc = sqlite3_create_function_v2(h, name, argumente, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, funktion,
                                        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Werfen(h, rc);
}

// --- statements ---------------------------------------------------------------------------

Anweisung::~Anweisung()
{
    if (!a_)
        return;
    // A null statement means that the connection was closed meanwhile. The reset ends a walk left
    // halfway and the read lock it holds; clearing the bindings frees large values and keeps them
    // from the statement's next user.
    if (a_->stmt) {
        sqlite3_reset(a_->stmt);
        sqlite3_clear_bindings(a_->stmt);
    }
    a_->inBenutzung = false;
    // A statement outside the cache has no other strong owner, and AnweisungsKern has no
    // destructor that would finalize it. db_ still holds the connection at this point.
    if (!a_->imCache && a_->stmt && a_.use_count() == 1) {
        sqlite3_finalize(a_->stmt);
        a_->stmt = nullptr;
    }
}

// The source is left with empty pointers, so its destructor returns at once and the statement is
// given back only once.
Anweisung::Anweisung(Anweisung&& o) noexcept : db_(std::move(o.db_)), a_(std::move(o.a_)) {}

Anweisung& Anweisung::operator=(Anweisung&& o) noexcept
{
    if (this != &o) {
        // Gives back the statement held so far exactly as the destructor does, then builds the
        // object anew in the same place. Without the test above, assigning an object to itself
        // would destroy its own source.
        this->~Anweisung();
        new (this) Anweisung(std::move(o));
    }
    return *this;
}

sqlite3_stmt* Anweisung::Prüfen() const
{
    if (!a_ || !a_->stmt || !db_ || !db_->db)
        throw DBFehler(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
    return a_->stmt;
}

sqlite3_stmt* Anweisung::Handle() const { return a_ ? a_->stmt : nullptr; }

static void BindPrüfen(sqlite3_stmt* s, int rc)
{
    // Typical causes are a parameter number the SQL does not have, and binding to a statement that
    // was stepped and not yet reset.
    if (rc != SQLITE_OK)
        Werfen(sqlite3_db_handle(s), rc);
}

Anweisung& Anweisung::Binden(int nr, const Wert& w)
{
    switch (w.art()) {
    case Wert::Art::Null: return BindenNull(nr);
    case Wert::Art::Ganzzahl: return Binden(nr, w.Ganzzahl());
    case Wert::Art::Zahl: return Binden(nr, w.Zahl());
    case Wert::Art::Text: return Binden(nr, w.Text());
    case Wert::Art::Binär: {
        sqlite3_stmt* s = Prüfen();
        // An empty QByteArray still yields a pointer that is not null, so an empty blob stays an
        // empty blob and does not become NULL.
        const QByteArray* b = w.BinärDaten();
        BindPrüfen(s, sqlite3_bind_blob(s, nr, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT));
        return *this;
    }
    }
    return *this;
}

Anweisung& Anweisung::Binden(int nr, const QString& text)
{
    sqlite3_stmt* s = Prüfen();
    if (text.isNull()) {
        // A null QString is still a text (Jet's empty text), never SQL NULL.
        BindPrüfen(s, sqlite3_bind_text(s, nr, "", 0, SQLITE_STATIC));
        return *this;
    }
    // The length is in bytes, two per UTF-16 unit: "Haus" gives 8.
    BindPrüfen(s, sqlite3_bind_text16(s, nr, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT));
    return *this;
}

Anweisung& Anweisung::Binden(int nr, std::int64_t zahl)
{
    sqlite3_stmt* s = Prüfen();
    BindPrüfen(s, sqlite3_bind_int64(s, nr, zahl));
    return *this;
}

Anweisung& Anweisung::Binden(int nr, double zahl)
{
    sqlite3_stmt* s = Prüfen();
    // SQLite stores a NaN as NULL.
    BindPrüfen(s, sqlite3_bind_double(s, nr, zahl));
    return *this;
}

Anweisung& Anweisung::BindenNull(int nr)
{
    sqlite3_stmt* s = Prüfen();
    BindPrüfen(s, sqlite3_bind_null(s, nr));
    return *this;
}

Anweisung& Anweisung::BindenUtf8(int nr, const char* text, int länge)
{
    sqlite3_stmt* s = Prüfen();
    // SQLite keeps only the pointer, and Zurücksetzen keeps the binding: the bytes must stay valid
    // until the parameter is bound anew or this Anweisung ends, also over repeated runs. länge
    // counts bytes, not characters.
    BindPrüfen(s, sqlite3_bind_text(s, nr, text, länge, SQLITE_STATIC));
    return *this;
}

int Anweisung::Parameter() const { return sqlite3_bind_parameter_count(Prüfen()); }

bool Anweisung::Schritt()
{
    sqlite3_stmt* s = Prüfen();
    // After false the statement stands at its end; another call starts it from the beginning, so
    // an INSERT would run twice.
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset makes the statement usable again and leaves the error message on the connection,
    // where Werfen reads it.
    sqlite3_reset(s);
    Werfen(sqlite3_db_handle(s), rc);
}

void Anweisung::Ausführen()
{
    // Rows, if there are any, are passed over unread.
    while (Schritt()) {
    }
    sqlite3_reset(Prüfen());
}

// Needed before binding new values once Schritt() has run, even when it answered false.
void Anweisung::Zurücksetzen() { sqlite3_reset(Prüfen()); }

int Anweisung::Spalten() const { return sqlite3_column_count(Prüfen()); }

QString Anweisung::SpaltenName(int i) const { return QString::fromUtf8(sqlite3_column_name(Prüfen(), i)); }

Wert Anweisung::Spalte(int i) const
{
    sqlite3_stmt* s = Prüfen();
    // The type is asked before any value is read: reading can convert the value in place, and the
    // type is undefined afterwards.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return Wert(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return Wert(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return Wert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB:
        return Wert::Binär(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default: return Wert();
    }
}

// Goes by way of Wert, so a number gets the same form as in Wert::Text(). Ganzzahl and Zahl below
// use SQLite's own conversion instead: 2.7 read as a whole number gives 2, NULL gives 0.
QString Anweisung::Text(int i) const { return Spalte(i).Text(); }
std::int64_t Anweisung::Ganzzahl(int i) const { return sqlite3_column_int64(Prüfen(), i); }
double Anweisung::Zahl(int i) const { return sqlite3_column_double(Prüfen(), i); }
bool Anweisung::IstNull(int i) const { return sqlite3_column_type(Prüfen(), i) == SQLITE_NULL; }

// --- closing everything --------------------------------------------------------------------

void DAO_CloseAll(bool schließen)
{
    if (!schließen)
        return;
    // Closed outside the lock: closing may end statements of other record sets.
    const auto kerne = OffeneKerne();
    // Backwards through the order of opening. Datenbank and Anweisung objects that still exist
    // stay valid but closed, and their next use throws 3420.
    for (auto it = kerne.rbegin(); it != kerne.rend(); ++it)
        (*it)->Schließen();
    std::lock_guard<std::mutex> sperre(OffeneSperre());
    Offene().clear();
}

bool DatenbankImProgrammOffen(const QString& pfad)
{
    QFileInfo gesucht(pfad);
    for (const auto& k : OffeneKerne())
        if (k->db && QFileInfo(k->pfad) == gesucht)
            return true;
    return false;
}

// --- protocol -----------------------------------------------------------------------------

#include <QTime>

namespace {
struct Protokoll
{
    DAOProtokollSenke senke;
    std::function<bool(const QString&)> enthält;
    // Every line since the sink was last set, kept for DAOProtokollEnthält when no enthält was
    // given.
    QString geschrieben;
};
Protokoll& Prot()
{
    static Protokoll p;
    return p;
}
}  // namespace

void DAOProtokollSetzen(DAOProtokollSenke senke, std::function<bool(const QString&)> enthält)
{
    Prot().senke = std::move(senke);
    Prot().enthält = std::move(enthält);
    Prot().geschrieben.clear();
}

void DAOProtokoll(const QString& text)
{
    // Nothing separates time and text: "Fehler" at five past two gives "14:05:00Fehler", so the
    // caller brings its own blank. The line is remembered even when there is no sink.
    QString zeile = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + text + QStringLiteral("\r\n");
    Prot().geschrieben += zeile;
    if (Prot().senke)
        Prot().senke(zeile);
}

bool DAOProtokollEnthält(const QString& text)
{
    if (Prot().enthält)
        return Prot().enthält(text);
    // A search for a part of the text: "Fehler 1" is also found in a line with "Fehler 12".
    return Prot().geschrieben.contains(text);
}

int SplitUBound(const QString& text, const QString& trenner)
{
    if (text.isEmpty())
        return -1;
    // Without a separator the whole text is one part, with index 0.
    if (trenner.isEmpty())
        return 0;
    // One separator more is one part more: "a#b#c" at "#" gives 2, the index of the third part.
    return static_cast<int>(text.count(trenner));
}

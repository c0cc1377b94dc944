#include "nasimport/rohtabelle.h"
#include "common/zitat.h"

#include "common/ereignisse.h"

#include <QStringEncoder>
#include <sqlite3.h>
#include <cstdint>
#include <cstring>
#include <thread>

// --- compact cells ---------------------------------------------------------------------

namespace {

qsizetype KopfAnhängen(QByteArray& b, int spalte, Wert::Art art)
{
    const auto nr = static_cast<std::uint16_t>(spalte);
    const qsizetype kopf = b.size();
    b.resize(kopf + 7);
    char* p = b.data() + kopf;
    std::memcpy(p, &nr, sizeof nr);
    p[2] = static_cast<char>(static_cast<std::uint8_t>(art));
    std::memset(p + 3, 0, 4);   // the length, known once the data stand
    return b.size();
}

void LängeSetzen(QByteArray& b, qsizetype anfang)
{
    const auto länge = static_cast<std::uint32_t>(b.size() - anfang);
    std::memcpy(b.data() + anfang - 4, &länge, sizeof länge);
}

struct Zelle
{
    Wert::Art art = Wert::Art::Null;
    const char* daten = nullptr;
    std::uint32_t länge = 0;
};

// The cell whose header begins at `kopf`.
Zelle ZelleBei(const char* kopf)
{
    Zelle z;
    z.art = static_cast<Wert::Art>(static_cast<std::uint8_t>(kopf[2]));
    std::memcpy(&z.länge, kopf + 3, sizeof z.länge);
    z.daten = kopf + 7;
    return z;
}

// Calls f(column, header) for every cell of a row, without taking the cells apart.
template <class F>
void KöpfeDurchlaufen(const QByteArray& b, F&& f)
{
    const char* p = b.constData();
    const char* ende = p + b.size();
    while (p < ende) {
        std::uint16_t nr;
        std::uint32_t länge;
        std::memcpy(&nr, p, sizeof nr);
        std::memcpy(&länge, p + 3, sizeof länge);
        f(nr, p);
        p += 7 + länge;
    }
}

// Calls f(column, cell) for every cell of a row.
template <class F>
void ZellenDurchlaufen(const QByteArray& b, F&& f)
{
    KöpfeDurchlaufen(b, [&f](std::uint16_t nr, const char* kopf) { f(static_cast<int>(nr), ZelleBei(kopf)); });
}

}  // namespace

void ZelleAnhängen(QByteArray& b, int spalte, const Wert& w)
{
    switch (w.art()) {
    case Wert::Art::Null: return;
    case Wert::Art::Ganzzahl: {
        const qsizetype anfang = KopfAnhängen(b, spalte, w.art());
        const std::int64_t v = w.Ganzzahl();
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        LängeSetzen(b, anfang);
        return;
    }
    case Wert::Art::Zahl: {
        const qsizetype anfang = KopfAnhängen(b, spalte, w.art());
        const double v = w.Zahl();
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        LängeSetzen(b, anfang);
        return;
    }
    case Wert::Art::Text: {
        // Encoded straight into the row, without a text of its own.
        thread_local QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const QString t = w.Text();
        const qsizetype anfang = KopfAnhängen(b, spalte, w.art());
        b.resize(anfang + utf8.requiredSpace(t.size()));
        char* ende = utf8.appendToBuffer(b.data() + anfang, t);
        b.resize(ende - b.constData());
        LängeSetzen(b, anfang);
        return;
    }
    case Wert::Art::Binär: {
        const qsizetype anfang = KopfAnhängen(b, spalte, w.art());
        b.append(*w.BinärDaten());
        LängeSetzen(b, anfang);
        return;
    }
    }
}

void ZelleAnhängen(QByteArray& b, int spalte, Wert::Art art, const char* daten, qsizetype länge)
{
    if (art == Wert::Art::Null)
        return;
    const qsizetype anfang = KopfAnhängen(b, spalte, art);
    b.append(daten, länge);
    LängeSetzen(b, anfang);
}

// --- the table in memory ---------------------------------------------------------------

namespace {

const char* const kModul = "katavo_rohzeilen";

struct Stand
{
    sqlite3* db = nullptr;
    QString tabelle;
    QString schema;       // the CREATE TABLE statement of the table the rows belong to
    QStringList spalten;  // in the order the cells number them
    std::shared_ptr<const RohZeilen> zeilen;
    bool imSpeicher = false;
};
Stand& Aktuell()
{
    static Stand s;
    return s;
}

struct Tabelle : sqlite3_vtab
{
    std::shared_ptr<const RohZeilen> zeilen;
    int spalten = 0;
};

struct Cursor : sqlite3_vtab_cursor
{
    size_t zeile = 0;
    // Where the cells of the current row begin, by column: those of its booking row and
    // those of its owner row, which take precedence. A cell counts only when its stamp is
    // the current one of its layer, so that moving on does not clear them all; the booking
    // layer stays while the next rows share the booking row. A cell is taken apart only
    // when its column is asked for.
    struct Platz
    {
        const char* buchung = nullptr;
        const char* eigentümer = nullptr;
        std::uint32_t stempelBuchung = 0, stempelEigentümer = 0;
    };
    std::vector<Platz> zellen;
    std::uint32_t aktuellBuchung = 0, aktuellEigentümer = 0;
    size_t geladeneBuchung = kKeineBuchung;
    static constexpr size_t kKeineBuchung = static_cast<size_t>(-1);
};

const RohZeilen& ZeilenVon(sqlite3_vtab_cursor* c) { return *static_cast<Tabelle*>(c->pVtab)->zeilen; }

constexpr size_t kVorausZeilen = 4;

void Vorholen(const QByteArray& b)
{
    const char* p = b.constData();
    const char* ende = p + b.size();
    for (; p < ende; p += 64)
        __builtin_prefetch(p);
}

// The cells of row r: the booking row's, overridden by the owner cells.
void ZeileLesen(Cursor* c)
{
    const RohZeilen& z = ZeilenVon(c);
    if (++c->aktuellEigentümer == 0) {
        for (Cursor::Platz& p : c->zellen)
            p.stempelEigentümer = 0;
        c->aktuellEigentümer = 1;
    }
    if (c->zeile >= z.quelle.size())
        return;
    const size_t spalten = c->zellen.size();
    const auto buchung = static_cast<size_t>(z.quelle[c->zeile]);
    if (buchung != c->geladeneBuchung) {
        if (++c->aktuellBuchung == 0) {
            for (Cursor::Platz& p : c->zellen)
                p.stempelBuchung = 0;
            c->aktuellBuchung = 1;
        }
        const std::uint32_t stempel = c->aktuellBuchung;
        KöpfeDurchlaufen(z.buchungen[buchung], [c, spalten, stempel](std::uint16_t nr, const char* kopf) {
            if (nr < spalten) {
                c->zellen[nr].buchung = kopf;
                c->zellen[nr].stempelBuchung = stempel;
            }
        });
        c->geladeneBuchung = buchung;
    }
    if (c->zeile < z.eigentümer.size()) {
        const std::uint32_t stempel = c->aktuellEigentümer;
        KöpfeDurchlaufen(z.eigentümer[c->zeile], [c, spalten, stempel](std::uint16_t nr, const char* kopf) {
            if (nr < spalten) {
                c->zellen[nr].eigentümer = kopf;
                c->zellen[nr].stempelEigentümer = stempel;
            }
        });
    }
    // The rows lie scattered over the heap, and walking a row's cells waits on every cache
    // line of it: the rows a few ahead are fetched meanwhile.
    const size_t vor = c->zeile + kVorausZeilen;
    if (vor < z.quelle.size()) {
        Vorholen(z.buchungen[static_cast<size_t>(z.quelle[vor])]);
        if (vor < z.eigentümer.size())
            Vorholen(z.eigentümer[vor]);
    }
}

// The column part of a CREATE TABLE statement: from the "(" after the table's name on.
QString Spaltenteil(const QString& schema)
{
    qsizetype i = 12;   // behind "CREATE TABLE"
    while (i < schema.size() && schema[i].isSpace())
        ++i;
    if (i < schema.size()) {
        const QChar auf = schema[i];
        const QChar zu = auf == QLatin1Char('[') ? QLatin1Char(']') : auf;
        if (auf == QLatin1Char('"') || auf == QLatin1Char('`') || auf == QLatin1Char('[')) {
            for (++i; i < schema.size(); ++i)
                if (schema[i] == zu) {
                    if (zu != QLatin1Char(']') && i + 1 < schema.size() && schema[i + 1] == zu)
                        ++i;   // a doubled quote inside the name
                    else
                        break;
                }
            ++i;
        } else {
            while (i < schema.size() && schema[i] != QLatin1Char('(') && !schema[i].isSpace())
                ++i;
        }
    }
    const qsizetype auf = schema.indexOf(QLatin1Char('('), i);
    return auf < 0 ? QString() : schema.mid(auf);
}

int Verbinden(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab, char** fehler)
{
    const Stand& s = Aktuell();
    if (!s.zeilen) {
        *fehler = sqlite3_mprintf("%s", "keine Zeilen der Reorganisation vorhanden");
        return SQLITE_ERROR;
    }
    const QByteArray decl = (QStringLiteral("CREATE TABLE x") + Spaltenteil(s.schema)).toUtf8();
    const int rc = sqlite3_declare_vtab(db, decl.constData());
    if (rc != SQLITE_OK) {
        *fehler = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* t = new Tabelle();
    t->zeilen = s.zeilen;
    t->spalten = static_cast<int>(s.spalten.size());
    *vtab = t;
    return SQLITE_OK;
}

int Trennen(sqlite3_vtab* vtab)
{
    delete static_cast<Tabelle*>(vtab);
    return SQLITE_OK;
}

// Hundreds of thousands of rows take a while to free: a thread of its own does it while the
// run goes on (and is waited for before the next rows are made or the program ends).
struct Aufräumer
{
    std::thread faden;
    void Freigeben(std::shared_ptr<const RohZeilen> zeilen)
    {
        Warten();
        if (zeilen.use_count() == 1)
            faden = std::thread([z = std::move(zeilen)]() mutable { z.reset(); });
    }
    void Warten()
    {
        if (faden.joinable())
            faden.join();
    }
    ~Aufräumer() { Warten(); }
};
Aufräumer& Aufräumen()
{
    static Aufräumer a;
    return a;
}

int Entfernen(sqlite3_vtab* vtab)
{
    // DROP TABLE: the rows are not needed any more.
    auto* t = static_cast<Tabelle*>(vtab);
    Stand& s = Aktuell();
    if (s.zeilen == t->zeilen) {
        s.zeilen.reset();
        s.imSpeicher = false;
    }
    Aufräumen().Freigeben(std::move(t->zeilen));
    return Trennen(vtab);
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    const auto n = static_cast<double>(static_cast<Tabelle*>(vtab)->zeilen->quelle.size());
    info->estimatedCost = n;
    info->estimatedRows = static_cast<sqlite3_int64>(n);
    // The rows come in the order of their numbers.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int Öffnen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** cursor)
{
    auto* c = new Cursor();
    c->zellen.resize(static_cast<size_t>(static_cast<Tabelle*>(vtab)->spalten));
    *cursor = c;
    return SQLITE_OK;
}

int Schließen(sqlite3_vtab_cursor* c)
{
    delete static_cast<Cursor*>(c);
    return SQLITE_OK;
}

int Filtern(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    auto* c = static_cast<Cursor*>(cursor);
    c->zeile = 0;
    c->geladeneBuchung = Cursor::kKeineBuchung;
    ZeileLesen(c);
    return SQLITE_OK;
}

int Weiter(sqlite3_vtab_cursor* cursor)
{
    auto* c = static_cast<Cursor*>(cursor);
    ++c->zeile;
    ZeileLesen(c);
    return SQLITE_OK;
}

int Ende(sqlite3_vtab_cursor* cursor)
{
    auto* c = static_cast<Cursor*>(cursor);
    return c->zeile >= ZeilenVon(c).quelle.size() ? 1 : 0;
}

// The value of a cell as a column of text affinity holds it: numbers as the database writes
// them as text.
int Spalte(sqlite3_vtab_cursor* cursor, sqlite3_context* k, int i)
{
    auto* c = static_cast<Cursor*>(cursor);
    // A column left without a result reads as Null (most cells of a row are empty).
    if (i < 0 || static_cast<size_t>(i) >= c->zellen.size())
        return SQLITE_OK;
    const Cursor::Platz& p = c->zellen[static_cast<size_t>(i)];
    const char* kopf = p.stempelEigentümer == c->aktuellEigentümer ? p.eigentümer
                       : p.stempelBuchung == c->aktuellBuchung     ? p.buchung
                                                                   : nullptr;
    if (!kopf)
        return SQLITE_OK;
    const Zelle z = ZelleBei(kopf);
    switch (z.art) {
    case Wert::Art::Null: sqlite3_result_null(k); break;
    case Wert::Art::Text: sqlite3_result_text(k, z.daten, static_cast<int>(z.länge), SQLITE_STATIC); break;
    case Wert::Art::Binär: sqlite3_result_blob(k, z.daten, static_cast<int>(z.länge), SQLITE_STATIC); break;
    case Wert::Art::Ganzzahl: {
        std::int64_t v;
        std::memcpy(&v, z.daten, sizeof v);
        char text[32];
        sqlite3_snprintf(sizeof text, text, "%lld", static_cast<long long>(v));
        sqlite3_result_text(k, text, -1, SQLITE_TRANSIENT);
        break;
    }
    case Wert::Art::Zahl: {
        double v;
        std::memcpy(&v, z.daten, sizeof v);
        char text[64];
        sqlite3_snprintf(sizeof text, text, "%!.15g", v);
        sqlite3_result_text(k, text, -1, SQLITE_TRANSIENT);
        break;
    }
    }
    return SQLITE_OK;
}

int Zeilennummer(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(static_cast<Cursor*>(cursor)->zeile) + 1;
    return SQLITE_OK;
}

sqlite3_module Modul()
{
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = &Verbinden;
    m.xConnect = &Verbinden;
    m.xBestIndex = &BestIndex;
    m.xDisconnect = &Trennen;
    m.xDestroy = &Entfernen;
    m.xOpen = &Öffnen;
    m.xClose = &Schließen;
    m.xFilter = &Filtern;
    m.xNext = &Weiter;
    m.xEof = &Ende;
    m.xColumn = &Spalte;
    m.xRowid = &Zeilennummer;
    return m;
}

void ModulAnmelden(sqlite3* db)
{
    static const sqlite3_module modul = Modul();
    sqlite3_create_module_v2(db, kModul, &modul, nullptr, nullptr);
}

// Declared types the database stores text in unchanged (text affinity).
bool TextAffinität(const QString& typ)
{
    const QString t = typ.toUpper();
    if (t.contains(QLatin1String("INT")))
        return false;
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"));
}

// Binds the cells to the parameters column + 1; text data is bound without a copy, so the
// array must live until the statement has run.
void ZellenBinden(Anweisung& a, const QByteArray& b)
{
    ZellenDurchlaufen(b, [&](int nr, const Zelle& z) {
        const int par = nr + 1;
        switch (z.art) {
        case Wert::Art::Ganzzahl: {
            std::int64_t v;
            std::memcpy(&v, z.daten, sizeof v);
            a.Binden(par, v);
            break;
        }
        case Wert::Art::Zahl: {
            double v;
            std::memcpy(&v, z.daten, sizeof v);
            a.Binden(par, v);
            break;
        }
        case Wert::Art::Text: a.BindenUtf8(par, z.daten, static_cast<int>(z.länge)); break;
        case Wert::Art::Binär: a.Binden(par, Wert::Binär(QByteArray(z.daten, static_cast<qsizetype>(z.länge)))); break;
        case Wert::Art::Null: break;
        }
    });
}

// The rows into an ordinary temporary table (the table of that name must not exist).
void TabelleSchreiben(Datenbank& db, const Stand& s, const RohZeilen& zeilen)
{
    QStringList platz;
    QStringList namen;
    for (int i = 0; i < s.spalten.size(); ++i) {
        platz << QStringLiteral("?%1").arg(i + 1);
        namen << Bezeichner(s.spalten[i]);
    }
    Transaktion t(db);
    db.Ausführen(QStringLiteral("CREATE TEMP TABLE ") + s.schema.mid(13));
    Anweisung a = db.Vorbereiten(QStringLiteral("INSERT INTO temp.%1 (%2) VALUES (%3)")
                                     .arg(Bezeichner(s.tabelle), namen.join(QLatin1String(", ")),
                                          platz.join(QLatin1String(", "))));
    for (size_t r = 0; r < zeilen.quelle.size(); ++r) {
        if (r % 1000 == 999)
            DoEvents();
        sqlite3_clear_bindings(a.Handle());
        ZellenBinden(a, zeilen.buchungen[static_cast<size_t>(zeilen.quelle[r])]);
        // The owner cells take the place of the booking row's.
        if (r < zeilen.eigentümer.size())
            ZellenBinden(a, zeilen.eigentümer[r]);
        a.Ausführen();
    }
    a = Anweisung();
    t.Bestätigen();
}

}  // namespace

void RohtabelleAnlegen(Datenbank& db, const QString& tabelle, std::shared_ptr<const RohZeilen> zeilen)
{
    RohtabelleFreigeben(db);
    Aufräumen().Warten();
    Stand neu;
    neu.db = db.Handle();
    neu.tabelle = tabelle;
    neu.schema = db.Einzelwert(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                               {Wert(tabelle)})
                     .Text();
    if (!neu.schema.startsWith(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive))
        throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
    bool alleText = true;
    {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT name, type FROM pragma_table_info(?1, 'main')"));
        a.Binden(1, tabelle);
        while (a.Schritt()) {
            neu.spalten << a.Text(0);
            if (!TextAffinität(a.Text(1)))
                alleText = false;
        }
    }
    neu.zeilen = std::move(zeilen);
    Stand& s = Aktuell();
    s = neu;
    if (!alleText) {
        // A column that would turn text into numbers (or keep numbers as they are) stores
        // what it is given differently from how memory offers it: such rows are written.
        db.Ausführen(QStringLiteral("DROP TABLE main.") + Bezeichner(tabelle));
        const std::shared_ptr<const RohZeilen> z = s.zeilen;
        s.zeilen.reset();
        TabelleSchreiben(db, s, *z);
        return;
    }
    const QString anlegen = QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2").arg(Bezeichner(tabelle), QLatin1String(kModul));
    db.Ausführen(QStringLiteral("DROP TABLE main.") + Bezeichner(tabelle));
    try {
        db.Ausführen(anlegen);
    } catch (const DBFehler&) {
        // The module is announced once per connection.
        ModulAnmelden(db.Handle());
        db.Ausführen(anlegen);
    }
    s.imSpeicher = true;
}

bool RohtabelleImSpeicher(Datenbank& db)
{
    const Stand& s = Aktuell();
    return s.imSpeicher && s.zeilen && s.db == db.Handle();
}

void RohtabelleFestschreiben(Datenbank& db)
{
    if (!RohtabelleImSpeicher(db))
        return;
    Stand& s = Aktuell();
    const std::shared_ptr<const RohZeilen> z = s.zeilen;
    db.Ausführen(QStringLiteral("DROP TABLE temp.") + Bezeichner(s.tabelle));
    s.zeilen.reset();
    s.imSpeicher = false;
    TabelleSchreiben(db, s, *z);
}

namespace {

struct Prüfung
{
    QByteArray tabelle;
    bool schreibt = false;
    // Of the statement being looked at: dropping the table also deletes its rows.
    bool entfernt = false, löscht = false;
};

bool GleicherName(const char* a, const QByteArray& b) { return a && sqlite3_stricmp(a, b.constData()) == 0; }

int Wächter(void* p, int aktion, const char* a1, const char* a2, const char*, const char*)
{
    auto* prüfung = static_cast<Prüfung*>(p);
    switch (aktion) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        if (GleicherName(a1, prüfung->tabelle))
            prüfung->schreibt = true;
        break;
    case SQLITE_DELETE:
        if (GleicherName(a1, prüfung->tabelle))
            prüfung->löscht = true;
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VTABLE:
        if (GleicherName(a1, prüfung->tabelle))
            prüfung->entfernt = true;
        break;
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        if (GleicherName(a2, prüfung->tabelle))
            prüfung->schreibt = true;
        break;
    default: break;
    }
    return SQLITE_OK;
}

}  // namespace

bool RohtabelleBrauchtTabelle(Datenbank& db, const QString& sql)
{
    if (!RohtabelleImSpeicher(db))
        return false;
    sqlite3* h = db.Handle();
    Prüfung prüfung;
    prüfung.tabelle = Aktuell().tabelle.toUtf8();
    const QByteArray text = sql.toUtf8();
    sqlite3_set_authorizer(h, &Wächter, &prüfung);
    bool unklar = false;
    const char* rest = text.constData();
    const char* ende = rest + text.size();
    while (rest < ende && !prüfung.schreibt) {
        sqlite3_stmt* stmt = nullptr;
        const char* weiter = nullptr;
        prüfung.entfernt = prüfung.löscht = false;
        if (sqlite3_prepare_v2(h, rest, static_cast<int>(ende - rest), &stmt, &weiter) != SQLITE_OK) {
            // A statement that needs an earlier one to have run cannot be looked at now.
            unklar = true;
            break;
        }
        sqlite3_finalize(stmt);
        if (prüfung.löscht && !prüfung.entfernt)
            prüfung.schreibt = true;
        if (!weiter || weiter == rest)
            break;
        rest = weiter;
    }
    sqlite3_set_authorizer(h, nullptr, nullptr);
    return unklar || prüfung.schreibt;
}

void RohtabelleFreigeben(Datenbank& db)
{
    Stand& s = Aktuell();
    if (s.imSpeicher && s.zeilen && db.IstOffen() && s.db == db.Handle()) {
        try {
            db.Ausführen(QStringLiteral("DROP TABLE IF EXISTS temp.") + Bezeichner(s.tabelle));
        } catch (const DBFehler&) {
        }
    }
    s = Stand();
}

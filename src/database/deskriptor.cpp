#include "database/deskriptor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The main database's name under this VFS: no name of the file system (SQLite only passes it
// back to us), followed by the descriptor's number.
constexpr char Präfix[] = "katavo-deskriptor:";

std::mutex& Sperre()
{
    static std::mutex m;
    return m;
}

// The descriptors a connection is being opened on just now: no other number is ever read.
std::set<int>& Angemeldet()
{
    static std::set<int> s;
    return s;
}

sqlite3_vfs* Unterlage = nullptr;   // the system's own VFS, for every other file

bool Unser(const char* name) { return name && std::strncmp(name, Präfix, sizeof Präfix - 1) == 0; }

struct Datei
{
    sqlite3_file basis;
    int fd;
};

int Fd(sqlite3_file* f) { return reinterpret_cast<Datei*>(f)->fd; }

int Schließen(sqlite3_file*) { return SQLITE_OK; }   // the descriptor stays the caller's

int Lesen(sqlite3_file* f, void* puffer, int anzahl, sqlite3_int64 ab)
{
    auto* p = static_cast<unsigned char*>(puffer);
    int gelesen = 0;
    while (gelesen < anzahl) {
        const ssize_t n = ::pread(Fd(f), p + gelesen, size_t(anzahl - gelesen), off_t(ab + gelesen));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        gelesen += int(n);
    }
    // Bytes 18 and 19 of the header say WAL (2): read as a rollback database, as its file holds it.
    for (sqlite3_int64 i = 18; i <= 19; ++i)
        if (ab <= i && i < ab + gelesen && p[i - ab] == 2)
            p[i - ab] = 1;
    if (gelesen < anzahl) {
        std::memset(p + gelesen, 0, size_t(anzahl - gelesen));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int Schreiben(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int Kürzen(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int Synchronisieren(sqlite3_file*, int) { return SQLITE_OK; }

int Größe(sqlite3_file* f, sqlite3_int64* größe)
{
    struct stat st;
    if (::fstat(Fd(f), &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *größe = st.st_size;
    return SQLITE_OK;
}

// The caller holds the locks on the descriptor itself.
int Sperren(sqlite3_file*, int) { return SQLITE_OK; }
int Entsperren(sqlite3_file*, int) { return SQLITE_OK; }
int Reserviert(sqlite3_file*, int* ergebnis)
{
    *ergebnis = 0;
    return SQLITE_OK;
}
int Steuern(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int Sektor(sqlite3_file*) { return 4096; }
int Eigenschaften(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

const sqlite3_io_methods Methoden = {
    1, &Schließen, &Lesen, &Schreiben, &Kürzen, &Synchronisieren, &Größe, &Sperren, &Entsperren, &Reserviert,
    &Steuern, &Sektor, &Eigenschaften, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int Öffnen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* ausFlags)
{
    if (!Unser(name))
        return Unterlage->xOpen(Unterlage, name, f, flags, ausFlags);
    f->pMethods = nullptr;
    if (!(flags & SQLITE_OPEN_MAIN_DB) || (flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)))
        return SQLITE_CANTOPEN;
    char* ende = nullptr;
    const long fd = std::strtol(name + sizeof Präfix - 1, &ende, 10);
    {
        std::lock_guard<std::mutex> halten(Sperre());
        if (!ende || *ende || !Angemeldet().count(int(fd)))
            return SQLITE_CANTOPEN;
    }
    auto* d = reinterpret_cast<Datei*>(f);
    d->fd = int(fd);
    d->basis.pMethods = &Methoden;
    if (ausFlags)
        *ausFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int Löschen(sqlite3_vfs*, const char* name, int sync)
{
    return Unser(name) ? SQLITE_IOERR_DELETE : Unterlage->xDelete(Unterlage, name, sync);
}

int Zugriff(sqlite3_vfs*, const char* name, int flags, int* ergebnis)
{
    // Nothing beside the main database (journal, log) exists for SQLite.
    if (Unser(name)) {
        *ergebnis = 0;
        return SQLITE_OK;
    }
    return Unterlage->xAccess(Unterlage, name, flags, ergebnis);
}

int VollerName(sqlite3_vfs*, const char* name, int n, char* aus)
{
    if (!Unser(name))
        return Unterlage->xFullPathname(Unterlage, name, n, aus);
    const size_t länge = std::strlen(name);
    if (länge + 1 > size_t(n))
        return SQLITE_CANTOPEN;
    std::memcpy(aus, name, länge + 1);
    return SQLITE_OK;
}

void* DlÖffnen(sqlite3_vfs*, const char* name) { return Unterlage->xDlOpen(Unterlage, name); }
void DlFehler(sqlite3_vfs*, int n, char* text) { Unterlage->xDlError(Unterlage, n, text); }
void (*DlSymbol(sqlite3_vfs*, void* h, const char* name))(void) { return Unterlage->xDlSym(Unterlage, h, name); }
void DlSchließen(sqlite3_vfs*, void* h) { Unterlage->xDlClose(Unterlage, h); }
int Zufall(sqlite3_vfs*, int n, char* aus) { return Unterlage->xRandomness(Unterlage, n, aus); }
int Schlafen(sqlite3_vfs*, int mikro) { return Unterlage->xSleep(Unterlage, mikro); }
int Zeit(sqlite3_vfs*, double* t) { return Unterlage->xCurrentTime(Unterlage, t); }
int LetzterFehler(sqlite3_vfs*, int n, char* text) { return Unterlage->xGetLastError(Unterlage, n, text); }
int Zeit64(sqlite3_vfs*, sqlite3_int64* t)
{
    if (Unterlage->iVersion >= 2 && Unterlage->xCurrentTimeInt64)
        return Unterlage->xCurrentTimeInt64(Unterlage, t);
    double tage = 0;
    const int rc = Unterlage->xCurrentTime(Unterlage, &tage);
    *t = sqlite3_int64(tage * 86400000.0);
    return rc;
}

const char* VfsName()
{
    static const char name[] = "katavo-deskriptor";
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        // As every connection of the program is set up: no allocation counts (refused, and
        // without harm, when SQLite is set up already).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        Unterlage = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = std::max(int(sizeof(Datei)), Unterlage->szOsFile);
        vfs.mxPathname = Unterlage->mxPathname;
        vfs.zName = name;
        vfs.xOpen = &Öffnen;
        vfs.xDelete = &Löschen;
        vfs.xAccess = &Zugriff;
        vfs.xFullPathname = &VollerName;
        vfs.xDlOpen = &DlÖffnen;
        vfs.xDlError = &DlFehler;
        vfs.xDlSym = &DlSymbol;
        vfs.xDlClose = &DlSchließen;
        vfs.xRandomness = &Zufall;
        vfs.xSleep = &Schlafen;
        vfs.xCurrentTime = &Zeit;
        vfs.xGetLastError = &LetzterFehler;
        vfs.xCurrentTimeInt64 = &Zeit64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return name;
}

bool Setzen(int fd, short art, off_t ab, off_t länge)
{
    struct flock l {};
    l.l_type = art;
    l.l_whence = SEEK_SET;
    l.l_start = ab;
    l.l_len = länge;
    return ::fcntl(fd, F_SETLK, &l) == 0;
}

}  // namespace

sqlite3* DeskriptorVerbinden(int fd, int* nummer, QString* text)
{
    const char* vfs = VfsName();
    {
        std::lock_guard<std::mutex> halten(Sperre());
        Angemeldet().insert(fd);
    }
    const QByteArray name = QByteArray(Präfix) + QByteArray::number(fd);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs);
    {
        std::lock_guard<std::mutex> halten(Sperre());
        Angemeldet().erase(fd);
    }
    // A file that is no database fails here, not at the first later statement.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *nummer = rc;
        *text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool DeskriptorSperren(int fd, bool allein, int millisekunden)
{
    // The bytes of SQLite's locking protocol on this system (os_unix.c): a reader holds a
    // read lock on the shared range, taken while it holds one on the pending byte; a writer
    // first takes the reserved byte, then the pending byte and the whole shared range.
    constexpr off_t pending = 0x40000000, reserviert = pending + 1, geteiltAb = pending + 2, geteiltLänge = 510;
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisekunden);
    for (;;) {
        if (Setzen(fd, F_RDLCK, pending, 1)) {
            const bool geteilt = Setzen(fd, F_RDLCK, geteiltAb, geteiltLänge);
            Setzen(fd, F_UNLCK, pending, 1);
            if (geteilt && Setzen(fd, F_WRLCK, reserviert, 1)) {
                if (!allein)
                    return true;
                if (Setzen(fd, F_WRLCK, pending, 1) && Setzen(fd, F_WRLCK, geteiltAb, geteiltLänge))
                    return true;
                Setzen(fd, F_UNLCK, pending, 2);
            }
            if (geteilt)
                Setzen(fd, F_UNLCK, geteiltAb, geteiltLänge);
        }
        if (std::chrono::steady_clock::now() >= bis)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The tools' output files and their table of ids.
#include "nasimport/tools/werkzeug_intern.h"
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/datei.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace naswerkzeuge {

namespace {

// Has to stay a power of two, because FilterStellen masks with FilterBits - 1, and a multiple of
// 64, because the bits are kept in 64-bit words.
constexpr std::size_t FilterBits = std::size_t(1) << 26;   // 8 MB
// New ids wait in memory until this many have gathered; Nachtragen then writes them to the
// database together.
constexpr std::size_t Stapel = 65536;                      // ids per batch

// Three positions of an id in the filter (double hashing of one 64-bit hash).
template <typename F>
void FilterStellen(const std::string& id, F&& f)
{
    // The step h2 is the hash rotated by 31 bits with its lowest bit set. An odd step in a table
    // whose size is a power of two makes the three positions differ. Neu sets and Vorhanden tests
    // the same positions, so the filter never denies an id that was entered.
    const std::uint64_t h = std::hash<std::string>{}(id);
    const std::uint64_t h2 = (h >> 33) | (h << 31) | 1;
    for (std::uint64_t i = 0; i < 3; ++i)
        f((h + i * h2) & (FilterBits - 1));
}

}  // namespace

// A file that Übernehmen has not put in place is removed here, so a caller may simply return on an
// error.
Ausgabedatei::~Ausgabedatei() { Verwerfen(); }

// Writes go to a hidden temporary file in the target's own folder. It has to be there because
// rename works only within one file system; that way the target is replaced in one step and keeps
// its old content until then.
bool Ausgabedatei::Öffnen(const QString& ziel, QString* fehler)
{
    Verwerfen();
    ziel_ = ziel;
    const QFileInfo info(ziel);
    QByteArray muster = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                          QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(muster.data());
    if (fd < 0) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden (") +
                      Ursache(errno) + QLatin1Char(')');
        return false;
    }
    // mkstemp has put the real name into `muster` in place of the X's, so the name is read back
    // from there.
    temp_ = QFile::decodeName(muster);
    f_ = fdopen(fd, "wb");
    if (!f_) {
        ::close(fd);
        Verwerfen();
        return false;
    }
    // stdio takes a size only together with a buffer of that size
    puffer_.resize(std::size_t(1) << 20);
    // Must come before the first write to the stream, and puffer_ must stay unchanged in size
    // until fclose, since stdio works directly in it.
    std::setvbuf(f_, puffer_.data(), _IOFBF, puffer_.size());
    fehler_ = false;
    return true;
}

// The first failure sticks: later calls write nothing more and Übernehmen refuses the file. True
// may just mean that the text is in the buffer; a full disk can still show up at the flush in
// Übernehmen.
bool Ausgabedatei::Schreiben(std::string_view text)
{
    if (!f_ || fehler_)
        return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f_) != text.size())
        fehler_ = true;
    return !fehler_;
}

// Everything that can fail on the open file comes first (flush, error flag, mode); the rename
// follows only when all of it worked. On failure the temporary file is discarded and the target
// stays untouched.
bool Ausgabedatei::Übernehmen(QString* fehler)
{
    if (!f_)
        return false;
    // The temporary file is the user's alone; in place it gets the mode the user expects, and
    // a script made executable (Ausführbar) may be run by those who may read it.
    struct stat st {};
    mode_t modus = ZielRechte(ziel_);
    // Each read bit is shifted to the execute bit of the same group: 0644 gives 0111 in addition
    // and so 0755, while 0640 becomes 0750.
    if (::fstat(fileno(f_), &st) == 0 && (st.st_mode & 0111))
        modus |= (modus & 0444) >> 2;
    const bool ok = !fehler_ && std::fflush(f_) == 0 && !std::ferror(f_) && ::fchmod(fileno(f_), modus) == 0;
    // Saved because fclose may change errno before the message is built. When `ok` holds, the
    // failure is the rename's and the current errno applies.
    const int e = errno;
    std::fclose(f_);
    f_ = nullptr;
    if (!ok || std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(ziel_).constData()) != 0) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + PfadText(ziel_) + QStringLiteral(" kann nicht geschrieben werden (") +
                      Ursache(ok ? errno : e) + QLatin1Char(')');
        Verwerfen();
        return false;
    }
    // After the rename nothing of ours has this name any more; clearing it keeps Verwerfen from
    // deleting there.
    temp_.clear();
    return true;
}

// Has an effect only between Öffnen and Übernehmen. The mode set here is a mark on the temporary
// file: Übernehmen looks whether an execute bit is set and works out the final mode itself.
bool Ausgabedatei::Ausführbar() { return f_ && fchmod(fileno(f_), 0755) == 0; }

void Ausgabedatei::Verwerfen()
{
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    if (!temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
}

// The statements go first, since sqlite3_close refuses to close a connection that still has any.
// The file is deleted last, when nothing has it open.
IdTabelle::~IdTabelle()
{
    if (einfügen_)
        sqlite3_finalize(einfügen_);
    if (suchen_)
        sqlite3_finalize(suchen_);
    if (db_)
        sqlite3_close(db_);
    if (!pfad_.isEmpty())
        QFile::remove(pfad_);
}

// Creates the file, opens it, sets up the table and prepares the two statements. A failure on the
// way needs no cleaning up here: the destructor releases whatever already exists.
bool IdTabelle::Anlegen(const QString& arbeitsordner, const QString& tabelle, bool mitObjekt, QString* fehler)
{
    mitObjekt_ = mitObjekt;
    if (arbeitsordner.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Kein Arbeitsverzeichnis für die Arbeitsdatenbank");
        return false;
    }
    QString ordner = arbeitsordner;
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    // a fresh user-only file; a second run in the same second takes the next number
    const QString basis = ordner + QStringLiteral("tmp_dao_xml_merge_") + ZeitStempel();
    int fd = -1;
    // The first try has no number, the next ones end in "_1", "_2" and so on. Only a name already
    // taken leads to another try; any other error would come back with every name.
    for (int i = 0; i < 1000 && fd < 0; ++i) {
        pfad_ = basis + (i ? QLatin1Char('_') + QString::number(i) : QString()) + QStringLiteral(".sqlite");
        fd = NurBenutzerDateiAnlegen(pfad_);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (fehler)
            *fehler = QStringLiteral("Die Arbeitsdatenbank ") + PfadText(pfad_) + QStringLiteral(" kann nicht angelegt werden (") +
                      Ursache(errno) + QLatin1Char(')');
        // The destructor deletes the file named by pfad_. Here the name may belong to another
        // run's file, so it must be forgotten.
        pfad_.clear();
        return false;
    }
    ::close(fd);
    // Without the create flag SQLite uses just the file made above, which keeps its user-only
    // rights. NOMUTEX drops the connection's own locking, so the object must not be used by two
    // threads at once.
    if (sqlite3_open_v2(QFile::encodeName(pfad_).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        if (fehler)
            *fehler = QStringLiteral("Die Arbeitsdatenbank ") + PfadText(pfad_) + QStringLiteral(" kann nicht geöffnet werden");
        return false;
    }
    // The table is scratch: no journal, no syncing; a fixed page cache keeps memory flat.
    const QString t = QLatin1Char('"') + tabelle + QLatin1Char('"');
    // BEGIN opens one transaction for all later inserts, which spares a commit per row. WITHOUT
    // ROWID stores the rows in the key's own tree, so there is no second index to maintain.
    const QString sql = QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                                       "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-8192;"
                                       "CREATE TABLE ") + t +
                        (mitObjekt ? QStringLiteral("(id TEXT NOT NULL PRIMARY KEY, dummy TEXT, objekt TEXT) WITHOUT ROWID;")
                                   : QStringLiteral("(id TEXT NOT NULL PRIMARY KEY, dummy TEXT) WITHOUT ROWID;")) +
                        QStringLiteral("BEGIN;");
    char* meldung = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &meldung) != SQLITE_OK) {
        if (fehler)
            *fehler = QStringLiteral("Arbeitsdatenbank: ") + QString::fromUtf8(meldung ? meldung : "");
        sqlite3_free(meldung);
        return false;
    }
    const QString einf = QStringLiteral("INSERT OR IGNORE INTO ") + t +
                         (mitObjekt ? QStringLiteral("(id, objekt) VALUES (?1, ?2)") : QStringLiteral("(id) VALUES (?1)"));
    const QString such = QStringLiteral("SELECT 1 FROM ") + t + QStringLiteral(" WHERE id = ?1");
    if (sqlite3_prepare_v2(db_, einf.toUtf8().constData(), -1, &einfügen_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, such.toUtf8().constData(), -1, &suchen_, nullptr) != SQLITE_OK) {
        if (fehler)
            *fehler = QStringLiteral("Arbeitsdatenbank: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    // 1048576 words, all zero: no id is known yet.
    filter_.assign(FilterBits / 64, 0);
    return true;
}


// Asks the cheapest source first: the batch in memory, then the filter, then the database. The
// filter can wrongly say "perhaps" but not wrongly "no", so most new ids need no query as long as
// it is sparsely filled.
bool IdTabelle::Vorhanden(const std::string& id)
{
    if (neue_.count(id))
        return true;
    bool vielleicht = true;
    // The upper part of the position picks the word, the lower 6 bits the bit in it: position 130
    // is bit 2 of word 2.
    FilterStellen(id, [&](std::uint64_t b) { vielleicht = vielleicht && (filter_[b >> 6] >> (b & 63) & 1); });
    if (!vielleicht)
        return false;
    sqlite3_bind_text(suchen_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(suchen_);
    sqlite3_reset(suchen_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // A failed query returns false like an unknown id; Neu therefore looks at fehler_ again
        // before it reports an id as new.
        fehler_ = true;
        fehlerText_ = QStringLiteral("Arbeitsdatenbank: ") + QString::fromUtf8(sqlite3_errmsg(db_));
    }
    return rc == SQLITE_ROW;
}

// Moves the batch into the table in key order, so neighbouring rows land on the same pages and the
// small cache suffices for longer. The sort works on pointers into neue_ to avoid copying the
// strings; they hold until the clear at the end.
bool IdTabelle::Nachtragen()
{
    std::vector<const std::pair<const std::string, std::string>*> reihe;
    reihe.reserve(neue_.size());
    for (const auto& e : neue_)
        reihe.push_back(&e);
    std::sort(reihe.begin(), reihe.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* e : reihe) {
        sqlite3_bind_text(einfügen_, 1, e->first.data(), static_cast<int>(e->first.size()), SQLITE_STATIC);
        if (mitObjekt_)
            sqlite3_bind_text(einfügen_, 2, e->second.data(), static_cast<int>(e->second.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(einfügen_);
        sqlite3_reset(einfügen_);
        if (rc != SQLITE_DONE) {
            fehler_ = true;
            fehlerText_ = QStringLiteral("Arbeitsdatenbank: ") + QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
    }
    neue_.clear();
    return true;
}

// True means the id was seen for the first time and is now recorded. False stands for a known id
// and for an error alike; after an error every further call returns false.
bool IdTabelle::Neu(const std::string& id, std::string_view objekt)
{
    if (fehler_ || Vorhanden(id))
        return false;
    neue_.emplace(id, mitObjekt_ ? std::string(objekt) : std::string());
    // Entered at once, though the id still waits in neue_; when Nachtragen empties the batch, the
    // filter already covers it.
    FilterStellen(id, [&](std::uint64_t b) { filter_[b >> 6] |= std::uint64_t(1) << (b & 63); });
    if (neue_.size() >= Stapel)
        Nachtragen();
    return !fehler_;
}

// Device and inode number together identify a file, whatever path or link leads to it. If either
// cannot be examined, for instance an output that does not exist yet, the answer is false.
bool DieselbeDatei(const QString& a, const QString& b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace naswerkzeuge

// Names given only while no file holds them: the rescue of a file that is not the program's
// to remove from under a hidden name (where a later start would take it for a left-over), and
// the removal of a file by a name the user sees only while that name holds it.
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar/rueckwegbericht.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomar {

namespace {

// The file system makes no second names of a file (a FAT stick, some shares).
bool OhneZweitenNamen(int nummer) { return nummer == EPERM || nummer == ENOTSUP || nummer == ENOSYS; }

// How many numbered rescue names are tried before names with a unique part: a folder that
// holds that many, or a co-user who takes each as it comes, does not stop a rescue.
constexpr int kNummern = 1000;
constexpr int kEindeutige = 16;

}  // namespace

int NeuBenennen(const QByteArray& von, const QByteArray& nach)
{
    if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, nach.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!OhneTausch(errno))
        return errno;
    // A second name cannot replace anything; the first one then goes while it still names the file.
    if (::linkat(AT_FDCWD, von.constData(), AT_FDCWD, nach.constData(), 0) == 0) {
        struct stat st;
        if (::lstat(nach.constData(), &st) == 0 && IstDatei(von, st))
            ::unlink(von.constData());
        return 0;
    }
    if (!OhneZweitenNamen(errno))
        return errno;
    // Neither: the name is reserved by an empty file created there exclusively (with no
    // rights, by which a later taking back knows it), and the file is renamed over that
    // reservation while it still holds it.
    const int fd = ::open(nach.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    struct stat platz;
    const bool gesehen = ::fstat(fd, &platz) == 0;
    ::close(fd);
    if (!gesehen)
        return EIO;
    Moment(Einsetzmoment::NachDemReservieren);
    if (!IstDatei(nach, platz))
        return EEXIST;   // a co-user took the reserved name meanwhile: that file stays
    if (std::rename(von.constData(), nach.constData()) != 0) {
        const int nummer = errno;
        if (IstDatei(nach, platz))
            ::unlink(nach.constData());
        return nummer;
    }
    return 0;
}

bool IstReservierung(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == 0 && st.st_uid == ::geteuid();
}

int Verstecken(const QByteArray& von, const QByteArray& versteckt)
{
    if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, versteckt.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!OhneTausch(errno))
        return errno;
    return std::rename(von.constData(), versteckt.constData()) == 0 ? 0 : errno;
}

// Gives the file a visible name beside `ziel` that no file holds, by `geben` (0, EEXIST for a
// name that is taken, or the system's error number): "<name>.gerettet", else numbered, and past
// those with a unique part. Answers that name; empty with *nummer set when none could be given.
template <typename Geben>
QByteArray FreierRettungsname(const QByteArray& ziel, Geben geben, int* nummer)
{
    const qsizetype schnitt = ziel.lastIndexOf('/') + 1;
    const QByteArray stamm = ziel.left(schnitt) + RettungsStamm(ziel.mid(schnitt));
    int e = EEXIST;
    for (int n = 1; n <= kNummern + kEindeutige && e == EEXIST; ++n) {
        const QByteArray kandidat = n == 1 ? stamm
                                    : n <= kNummern ? stamm + '_' + QByteArray::number(n)
                                                    : stamm + '_' + Eindeutig().toLatin1();
        Moment(Einsetzmoment::VorDemBenennen);
        e = geben(kandidat);
        if (e == 0)
            return kandidat;
    }
    if (nummer)
        *nummer = e;
    return QByteArray();
}

QByteArray RettungsStamm(const QByteArray& name)
{
    return (name.size() > 200 ? QByteArray("katavo") : name) + ".gerettet";
}

QByteArray Retten(const QByteArray& versteckt, const QByteArray& ziel, int* nummer)
{
    return FreierRettungsname(ziel, [&](const QByteArray& kandidat) { return NeuBenennen(versteckt, kandidat); }, nummer);
}

QString Retten(const QByteArray& versteckt, const QString& ziel, int* nummer)
{
    return QFile::decodeName(Retten(versteckt, QFile::encodeName(QFileInfo(ziel).absoluteFilePath()), nummer));
}

namespace {

// The files a take-back of this process left at their targets as the user's, by target, with
// the second name each got.
struct Belassener
{
    std::pair<dev_t, ino_t> datei;
    std::shared_ptr<const ZweiterName> zweiter;
};

struct Belassene
{
    QMutex sperre;
    QHash<QString, Belassener> dateien;
};

Belassene& Belassen()
{
    static Belassene b;
    return b;
}

// One key for one path, however it is spelled.
QString Schlüssel(const QString& ziel) { return QDir::cleanPath(QFileInfo(ziel).absoluteFilePath()); }

// Gives the entry `st` at `ziel` a second visible name beside it ("<name>.gerettet", numbered
// when taken): a second name of the same file where the file system makes them (the file itself
// stays at its name), else a copy (of a link: a new link to the same place), which takes its
// name only once it is whole. Answers that name; empty with *grund when it gets none.
QByteArray ZweitenNamenGeben(const QString& ziel, const struct stat& st, QString* grund)
{
    const QByteArray z = QFile::encodeName(ziel);
    int nummer = 0;
    QByteArray g = FreierRettungsname(
        z, [&](const QByteArray& kandidat) { return ::linkat(AT_FDCWD, z.constData(), AT_FDCWD, kandidat.constData(), 0) == 0 ? 0 : errno; },
        &nummer);
    QString warum;
    if (g.isEmpty() && OhneZweitenNamen(nummer) && S_ISLNK(st.st_mode)) {
        QByteArray wohin(PATH_MAX, '\0');
        const ssize_t n = ::readlink(z.constData(), wohin.data(), size_t(wohin.size()));
        if (n >= 0 && n < wohin.size()) {
            wohin.truncate(n);
            g = FreierRettungsname(
                z, [&](const QByteArray& kandidat) { return ::symlink(wohin.constData(), kandidat.constData()) == 0 ? 0 : errno; },
                &nummer);
        }
    } else if (g.isEmpty() && OhneZweitenNamen(nummer) && S_ISREG(st.st_mode)) {
        QString kopie;
        if (KopieBeimZiel(ziel, ziel, &kopie, &warum)) {
            const QByteArray kb = QFile::encodeName(kopie);
            g = Retten(kb, z, &nummer);
            if (g.isEmpty())
                ::unlink(kb.constData());
        }
    }
    if (g.isEmpty() && grund)
        *grund = warum.isEmpty() ? Grund(nummer) : warum;
    return g;
}

std::shared_ptr<const ZweiterName> Zweiter(const QString& ziel, const QByteArray& name, const struct stat& datei)
{
    struct stat zweite {};
    ::lstat(name.constData(), &zweite);
    return ZweiterNameVon(ziel, name, datei, zweite);
}

}  // namespace

std::shared_ptr<const ZweiterName> BelassenVermerken(const QString& ziel, QString* grund)
{
    struct stat st;
    if (::lstat(QFile::encodeName(ziel).constData(), &st) != 0 || st.st_uid != ::geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return nullptr;
    // The second name at once: a later run, of this process or of another, may put its output
    // at the name, and only this process would know the file as the user's.
    const QByteArray g = ZweitenNamenGeben(ziel, st, grund);
    std::shared_ptr<const ZweiterName> z = g.isEmpty() ? nullptr : Zweiter(ziel, g, st);
    if (z)
        RückwegZweiterNameVermerken(z);
    Belassene& b = Belassen();
    QMutexLocker halten(&b.sperre);
    b.dateien.insert(Schlüssel(ziel), {{st.st_dev, st.st_ino}, z});
    return z;
}

bool BelasseneSichern(const QString& ziel, QString* grund)
{
    Belassener belassen;
    QString k;
    {
        // every placement asks: most runs left nothing, and then the path is not even spelled out
        Belassene& b = Belassen();
        QMutexLocker halten(&b.sperre);
        if (b.dateien.isEmpty())
            return true;
        k = Schlüssel(ziel);
        if (!b.dateien.contains(k))
            return true;
        belassen = b.dateien.take(k);
    }
    const QByteArray z = QFile::encodeName(ziel);
    struct stat st;
    if (::lstat(z.constData(), &st) != 0 || st.st_dev != belassen.datei.first || st.st_ino != belassen.datei.second)
        return true;   // the file the start left there is no longer at its name
    // Its second name still holds it: said again, now that this run takes its name.
    if (const ZweiterName* zw = belassen.zweiter.get()) {
        struct stat da;
        if (::lstat(zw->name.constData(), &da) == 0 && da.st_dev == zw->zweite.first && da.st_ino == zw->zweite.second) {
            RückwegZweiterName(ziel, zw->name, st, da);
            return true;
        }
    }
    QString warum;
    const QByteArray g = ZweitenNamenGeben(ziel, st, &warum);
    if (g.isEmpty()) {
        // Nothing is put at its name then: the file stays the user's, and a later try keeps it too.
        {
            Belassene& b = Belassen();
            QMutexLocker halten(&b.sperre);
            b.dateien.insert(k, belassen);
        }
        if (grund)
            *grund = QStringLiteral("Ihre Datei, die der Start dort ließ, bekommt keinen zweiten Namen: ") + warum;
        return false;
    }
    struct stat zweite {};
    ::lstat(g.constData(), &zweite);
    RückwegZweiterName(ziel, g, st, zweite);
    return true;
}

bool EntfernenWennDatei(const QString& pfad, const struct stat& st, QString* gerettet,
                        const schreibstand::Abdruck* abdruck)
{
    const QByteArray p = QFile::encodeName(pfad);
    struct stat vorher;
    if (::lstat(p.constData(), &vorher) != 0 || !Gleich(vorher, st) ||
        (abdruck && !schreibstand::WieAbgedruckt(*abdruck, vorher)))
        return true;
    const QByteArray beiseite = QFile::encodeName(TemporärerName(pfad));
    Moment(Einsetzmoment::VorDemVerstecken);
    const int e = Verstecken(p, beiseite);
    if (e == ENOENT)
        return true;
    if (e != 0)
        return false;
    struct stat da;
    if (::lstat(beiseite.constData(), &da) != 0)
        return true;
    if (Gleich(da, st) && (!abdruck || schreibstand::WieAbgedruckt(*abdruck, da))) {
        ::unlink(beiseite.constData());
        return true;
    }
    // Another file had come to the name: it goes back, or, where the name is taken again, to
    // a visible one.
    if (NeuBenennen(beiseite, p) == 0)
        return true;
    const QString g = Retten(beiseite, pfad);
    if (gerettet)
        *gerettet = g;
    return !g.isEmpty();
}

}  // namespace atomar

#include "common/prozesssperre.h"
#include "common/zitat.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Above the largest process id Linux hands out (PID_MAX_LIMIT).
constexpr qint64 KennungSchritt = qint64(1) << 22;
constexpr int KennungVersuche = 64;

std::atomic<qint64> gewählteKennung{0};

// The lock file of this instance as AusgabeordnerVermerken writes into it: after the line
// of the process and computer, each folder noted ends in a NUL byte (a folder's name may
// hold a line break, never a NUL).
struct Vermerk
{
    QMutex sperre;
    int fd = -1;
    QSet<QString> ordner;
};

Vermerk& EigenerVermerk()
{
    static Vermerk v;
    return v;
}

// A lock file is the program's own small file; what lies beyond this is no note of it.
constexpr qint64 VermerkGrenze = qint64(1) << 20;

// What the lock file open as `fd` holds, up to VermerkGrenze.
QByteArray DateiInhalt(int fd)
{
    QByteArray inhalt;
    char puffer[1 << 14];
    for (off_t stelle = 0; stelle < VermerkGrenze;) {
        const ssize_t n = ::pread(fd, puffer, sizeof puffer, stelle);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        inhalt.append(puffer, n);
        stelle += n;
    }
    return inhalt.left(VermerkGrenze);
}

// The folders noted in the lock file open as `fd`.
QStringList Vermerke(int fd)
{
    QStringList l;
    const QByteArray inhalt = DateiInhalt(fd);
    const qsizetype kopf = inhalt.indexOf('\n');
    if (kopf < 0)
        return l;
    // Only entries ended by their NUL: the last one may have been cut by the end of the process.
    qsizetype anfang = kopf + 1;
    for (qsizetype ende = inhalt.indexOf('\0', anfang); ende >= 0; ende = inhalt.indexOf('\0', anfang)) {
        if (ende > anfang)
            l << QFile::decodeName(inhalt.mid(anfang, ende - anfang));
        anfang = ende + 1;
    }
    l.removeDuplicates();
    return l;
}

QString MitSchrägstrich(QString pfad)
{
    if (!pfad.isEmpty() && !pfad.endsWith(QLatin1Char('/')))
        pfad += QLatin1Char('/');
    return pfad;
}

// Takes both kinds of lock the system has on the whole file: flock, and an open-file lock
// of the record kind (which some network file systems carry to the server where flock stays
// on one computer). Both belong to this open of the file, are freed when it closes, and
// conflict with another open also in the same process. Answers 0 when at least one was
// taken and none is held elsewhere, EWOULDBLOCK when one is held elsewhere, else the error.
int SperreVersuchen(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    const int fehlerFlock = r == 0 ? 0 : errno;
    if (fehlerFlock == EWOULDBLOCK)
        return EWOULDBLOCK;
    struct flock satz = {};
    satz.l_type = F_WRLCK;
    satz.l_whence = SEEK_SET;
    do
        r = ::fcntl(fd, F_OFD_SETLK, &satz);
    while (r != 0 && errno == EINTR);
    if (r != 0 && (errno == EAGAIN || errno == EACCES))
        return EWOULDBLOCK;
    return fehlerFlock == 0 || r == 0 ? 0 : fehlerFlock;
}

// The descriptor still names the file at `pfad` (no one removed or replaced it meanwhile).
bool DieselbeDatei(int fd, const QByteArray& pfad)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(pfad.constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino && a.st_nlink > 0;
}

bool EigeneGewöhnlicheDatei(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

QString Grund(int fehler)
{
    return QString::fromLocal8Bit(std::strerror(fehler));
}

}  // namespace

qint64 ProzessKennung()
{
    const qint64 k = gewählteKennung.load();
    return k > 0 ? k : qint64(::getpid());
}

QString SperrdateiName(qint64 kennung)
{
    return QStringLiteral("katavo-") + QString::number(kennung) + QStringLiteral(".lock");
}

qint64 SperrdateiKennung(const QString& name)
{
    static const QRegularExpression muster(QStringLiteral("^katavo-(\\d{1,18})\\.lock$"));
    const QRegularExpressionMatch m = muster.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// ---- the own lock ----------------------------------------------------------------------------

bool Prozesssperre::Nehmen(const QString& ordner, QString* fehler)
{
    Freigeben(false);
    const QString o = MitSchrägstrich(ordner);
    const qint64 pid = ::getpid();
    for (int n = 0; n < KennungVersuche; ++n) {
        const qint64 kennung = pid + n * KennungSchritt;
        const QString pfad = o + SperrdateiName(kennung);
        const QByteArray lokal = QFile::encodeName(pfad);
        // A judge may remove the file of an ended instance between our open and our lock:
        // then the lock sits on a file without a name, and the name is taken anew.
        for (int versuch = 0; versuch < 8; ++versuch) {
            const int d = ::open(lokal.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                 0600);
            if (d < 0) {
                if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                    break;   // something else lies at the name: the next number
                if (fehler)
                    *fehler = QStringLiteral("Die Sperrdatei ") + PfadText(pfad) + QStringLiteral(" kann nicht angelegt werden (") +
                              Grund(errno) + QLatin1Char(')');
                return false;
            }
            if (!EigeneGewöhnlicheDatei(d)) {
                ::close(d);
                break;
            }
            const int e = SperreVersuchen(d);
            if (e == EWOULDBLOCK) {
                // Another running instance has this number (or a judge holds it for a moment).
                ::close(d);
                break;
            }
            if (e == 0 && !DieselbeDatei(d, lokal)) {
                ::close(d);
                continue;
            }
            // Locked, or a file system without locks: the instance runs under this number.
            if (e == 0) {
                // The file of an ended instance of this number keeps its notes of folders: its
                // left-overs there still go once this instance has ended too.
                const QByteArray alt = DateiInhalt(d);
                const qsizetype kopf = alt.indexOf('\n');
                const QByteArray inhalt = QByteArray::number(pid) + ' ' + QSysInfo::machineHostName().toUtf8() + '\n' +
                                          (kopf >= 0 ? alt.mid(kopf + 1) : QByteArray());
                if (::ftruncate(d, 0) == 0 && ::pwrite(d, inhalt.constData(), size_t(inhalt.size()), 0) < 0) {
                    // only a note for a reader; the lock is what counts
                }
            }
            datei = pfad;
            fd = d;
            gewählteKennung.store(kennung);
            Vermerk& v = EigenerVermerk();
            QMutexLocker halten(&v.sperre);
            v.fd = e == 0 ? d : -1;
            v.ordner.clear();
            return true;
        }
    }
    if (fehler)
        *fehler = QStringLiteral("Keine freie Sperrdatei in ") + PfadText(o);
    return false;
}

void Prozesssperre::Freigeben(bool dateiLöschen)
{
    if (datei.isEmpty())
        return;
    const QByteArray lokal = QFile::encodeName(datei);
    {
        Vermerk& v = EigenerVermerk();
        QMutexLocker halten(&v.sperre);
        if (v.fd == fd) {
            v.fd = -1;
            v.ordner.clear();
        }
    }
    if (fd >= 0) {
        if (dateiLöschen && DieselbeDatei(fd, lokal))
            ::unlink(lokal.constData());
        ::close(fd);
    }
    fd = -1;
    datei.clear();
    // Without a lock the number is no longer this instance's.
    gewählteKennung.store(0);
}

void AusgabeordnerVermerken(const QString& ordner)
{
    Vermerk& v = EigenerVermerk();
    QMutexLocker halten(&v.sperre);
    if (v.fd < 0 || ordner.isEmpty() || v.ordner.contains(ordner))
        return;
    const QByteArray eintrag = QFile::encodeName(ordner) + '\0';
    const off_t ende = ::lseek(v.fd, 0, SEEK_END);
    if (ende < 0 || ende + eintrag.size() > VermerkGrenze || eintrag.indexOf('\0') < eintrag.size() - 1)
        return;
    if (::pwrite(v.fd, eintrag.constData(), size_t(eintrag.size()), ende) == eintrag.size())
        v.ordner.insert(ordner);
}

// ---- the judge of the others -----------------------------------------------------------------

Sperrprüfung::Sperrprüfung(const QString& o) : ordner(MitSchrägstrich(o)) {}

Sperrprüfung::~Sperrprüfung()
{
    for (const Urteil& u : std::as_const(urteile))
        if (u.fd >= 0)
            ::close(u.fd);
}

Prozessstand Sperrprüfung::Stand(qint64 kennung)
{
    if (kennung <= 0)
        return Prozessstand::Unbekannt;
    const auto it = urteile.constFind(kennung);
    if (it != urteile.constEnd())
        return it->stand;
    Urteil u;
    const QByteArray lokal = QFile::encodeName(ordner + SperrdateiName(kennung));
    // Opened for writing: over the network an exclusive lock needs it.
    const int d = ::open(lokal.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (d >= 0) {
        if (!EigeneGewöhnlicheDatei(d)) {
            ::close(d);
        } else {
            const int e = SperreVersuchen(d);
            if (e == 0 && DieselbeDatei(d, lokal)) {
                u.stand = Prozessstand::Beendet;
                u.fd = d;
            } else {
                u.stand = e == EWOULDBLOCK ? Prozessstand::Läuft : Prozessstand::Unbekannt;
                ::close(d);
            }
        }
    }
    urteile.insert(kennung, u);
    return u.stand;
}

bool Sperrprüfung::SperrdateiEntfernen(qint64 kennung)
{
    const auto it = urteile.constFind(kennung);
    if (it == urteile.constEnd() || it->stand != Prozessstand::Beendet || it->fd < 0)
        return false;
    const QByteArray lokal = QFile::encodeName(ordner + SperrdateiName(kennung));
    return DieselbeDatei(it->fd, lokal) && ::unlink(lokal.constData()) == 0;
}

QStringList Sperrprüfung::VermerkteOrdner(qint64 kennung)
{
    if (Stand(kennung) != Prozessstand::Beendet)
        return QStringList();
    const auto it = urteile.constFind(kennung);
    if (it == urteile.constEnd() || it->stand != Prozessstand::Beendet || it->fd < 0)
        return QStringList();
    return Vermerke(it->fd);
}

QStringList Prozesssperre::VermerkteOrdner() const { return fd >= 0 ? Vermerke(fd) : QStringList(); }

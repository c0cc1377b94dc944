// The plain ways of a finished file to its target: renamed from the working folder or copied
// from another file system through a temporary beside the target, and the mode it gets there.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/atomar/intern.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/prozesssperre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomar {

QString Grund(int fehlerNummer) { return QString::fromLocal8Bit(std::strerror(fehlerNummer)); }

QString Eindeutig() { return QUuid::createUuid().toString(QUuid::Id128).left(16); }

bool IstDatei(const QByteArray& pfad, const struct stat& st)
{
    struct stat jetzt;
    return ::lstat(pfad.constData(), &jetzt) == 0 && Gleich(jetzt, st);
}

int TempBeimZielAnlegen(const QString& ziel, QString* temp)
{
    const QString ordner = QFileInfo(ziel).absolutePath();
    AusgabeordnerVermerken(ordner);
    OrdnerAufräumen(ordner);
    int fd = -1;
    for (int versuch = 0; versuch < 16 && fd < 0; ++versuch) {
        *temp = TemporärerName(ziel);
        fd = NurBenutzerDateiAnlegen(*temp);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

int AllesSchreiben(int fd, const char* daten, std::size_t länge)
{
    for (std::size_t geschrieben = 0; geschrieben < länge;) {
        const ssize_t w = ::write(fd, daten + geschrieben, länge - geschrieben);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : ENOSPC;
        geschrieben += std::size_t(w);
    }
    return 0;
}

bool KopieBeimZiel(const QString& quelle, const QString& ziel, QString* temp, QString* grund, int modus)
{
    const int ein = ::open(QFile::encodeName(quelle).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (ein < 0) {
        *grund = Grund(errno);
        return false;
    }
    struct stat st;
    if (fstat(ein, &st) != 0 || !S_ISREG(st.st_mode)) {
        *grund = QStringLiteral("keine gewöhnliche Datei");
        ::close(ein);
        return false;
    }
    const int aus = TempBeimZielAnlegen(ziel, temp);
    if (aus < 0) {
        *grund = Grund(errno);
        ::close(ein);
        return false;
    }
    bool gut = true;
    char puffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(ein, puffer, sizeof puffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *grund = Grund(errno);
            gut = false;
            break;
        }
        if (const int e = AllesSchreiben(aus, puffer, std::size_t(n)); e != 0) {
            *grund = Grund(e);
            gut = false;
            break;
        }
    }
    ::close(ein);
    if (gut && (fchmod(aus, modus >= 0 ? mode_t(modus) : st.st_mode & 0777) != 0 || fsync(aus) != 0)) {
        *grund = Grund(errno);
        gut = false;
    }
    if (::close(aus) != 0 && gut) {
        *grund = Grund(errno);
        gut = false;
    }
    if (!gut)
        ::unlink(QFile::encodeName(*temp).constData());
    return gut;
}

}  // namespace atomar

using namespace atomar;

namespace {

// The process's umask. Linux shows it in /proc/self/status; setting it to read it would
// leave other threads a moment in which their new files get every right.
mode_t Umask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& zeile : status.readAll().split('\n'))
            if (zeile.startsWith("Umask:")) {
                bool ok = false;
                const uint wert = zeile.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(wert & 0777);
            }
    }
    static QMutex sperre;
    QMutexLocker halten(&sperre);
    const mode_t maske = ::umask(077);
    ::umask(maske);
    return maske;
}

bool ImArbeitsordner(const QString& ziel)
{
    if (tempArbeitsverzeichnis.isEmpty())
        return false;
    const QString ordner = QDir::cleanPath(QFileInfo(tempArbeitsverzeichnis).absoluteFilePath()) + QLatin1Char('/');
    return (QFileInfo(ziel).absolutePath() + QLatin1Char('/')).startsWith(ordner);
}

// Copies `quelle` into a file created exclusively beside `ziel` and renames it over `ziel`;
// the copy gets `modus`, or the mode of `quelle` when it is negative.
bool KopierenUndErsetzen(const QString& quelle, const QString& ziel, QString* grund, int modus = -1)
{
    QString temp;
    if (!KopieBeimZiel(quelle, ziel, &temp, grund, modus))
        return false;
    if (!BelasseneSichern(ziel, grund)) {
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ziel).constData()) == 0)
        return true;
    *grund = Grund(errno);
    ::unlink(QFile::encodeName(temp).constData());
    return false;
}

}  // namespace

mode_t atomar::NeueDateiRechte(const QString& ziel) { return ImArbeitsordner(ziel) ? 0600 : 0666 & ~Umask(); }

mode_t ZielRechte(const QString& ziel)
{
    if (ImArbeitsordner(ziel))
        return 0600;
    // Only the user's own file says which mode the user wants: a file another user planted
    // in a shared folder (0666, 0777) would otherwise hand its mode to the output.
    struct stat st;
    if (::lstat(QFile::encodeName(ziel).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        return st.st_mode & 0777;
    return NeueDateiRechte(ziel);
}

QString atomar::NichtErsetzbar(const QString& ziel, const QString& grund)
{
    return QStringLiteral("Die Datei ") + PfadText(ziel) + QStringLiteral(" kann nicht ersetzt werden (") + grund +
           QLatin1Char(')');
}

bool DateiEinsetzen(const QString& fertig, const QString& ziel, QString* fehler)
{
    const QByteArray von = QFile::encodeName(fertig);
    // The work file is the user's alone until it is in place; then it takes the target's mode.
    ::chmod(von.constData(), ZielRechte(ziel));
    OrdnerAufräumen(QFileInfo(ziel).absolutePath());
    QString grund;
    bool gut = false;
    if (!BelasseneSichern(ziel, &grund)) {
        ::unlink(von.constData());
        if (fehler)
            *fehler = NichtErsetzbar(ziel, grund);
        return false;
    }
    if (std::rename(von.constData(), QFile::encodeName(ziel).constData()) == 0)
        return true;
    const int nummer = errno;
    if (nummer == EXDEV)
        gut = KopierenUndErsetzen(fertig, ziel, &grund);
    else
        grund = Grund(nummer);
    ::unlink(von.constData());
    if (!gut && fehler)
        *fehler = NichtErsetzbar(ziel, grund);
    return gut;
}

bool DateiKopieren(const QString& quelle, const QString& ziel, QString* fehler)
{
    QString grund;
    if (KopierenUndErsetzen(quelle, ziel, &grund, int(ZielRechte(ziel))))
        return true;
    if (fehler)
        *fehler = QStringLiteral("Die Datei ") + PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden (") + grund +
                  QStringLiteral(")");
    return false;
}

#include "common/atomar.h"

#include "common/datei.h"
#include "common/global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Grund(int fehlerNummer) { return QString::fromLocal8Bit(std::strerror(fehlerNummer)); }

QString Eindeutig() { return QUuid::createUuid().toString(QUuid::Id128).left(16); }

// Copies `quelle` into a file created exclusively beside `ziel` and renames it over `ziel`.
bool KopierenUndErsetzen(const QString& quelle, const QString& ziel, QString* grund)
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
    const QFileInfo z(ziel);
    QString temp;
    int aus = -1;
    // A name that exists already (whatever it is) is never opened: the next one is tried.
    for (int versuch = 0; versuch < 16 && aus < 0; ++versuch) {
        temp = z.absolutePath() + QStringLiteral("/.") + z.fileName() + QLatin1Char('.') + Eindeutig() +
               QStringLiteral(".tmp");
        aus = NurBenutzerDateiAnlegen(temp);
        if (aus < 0 && errno != EEXIST)
            break;
    }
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
        for (ssize_t geschrieben = 0; gut && geschrieben < n;) {
            const ssize_t w = ::write(aus, puffer + geschrieben, size_t(n - geschrieben));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *grund = Grund(w < 0 ? errno : ENOSPC);
                gut = false;
                break;
            }
            geschrieben += w;
        }
        if (!gut)
            break;
    }
    ::close(ein);
    if (gut && (fchmod(aus, st.st_mode & 0777) != 0 || fsync(aus) != 0)) {
        *grund = Grund(errno);
        gut = false;
    }
    if (::close(aus) != 0 && gut) {
        *grund = Grund(errno);
        gut = false;
    }
    if (gut && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ziel).constData()) != 0) {
        *grund = Grund(errno);
        gut = false;
    }
    if (!gut)
        ::unlink(QFile::encodeName(temp).constData());
    return gut;
}

}  // namespace

QString ArbeitsDateiAnlegen(const QString& endung, QString* fehler)
{
    // Without a usable working folder the system's temporary folder serves: its names are
    // unique and created exclusively, so a shared /tmp is safe for them too.
    QString ordner = tempArbeitsverzeichnis;
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
        ordner = QDir::tempPath();
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    for (int versuch = 0; versuch < 16; ++versuch) {
        const QString pfad = ordner + QStringLiteral("#katavo_") + Eindeutig() + endung;
        const int fd = NurBenutzerDateiAnlegen(pfad);
        if (fd >= 0) {
            ::close(fd);
            return pfad;
        }
        if (errno != EEXIST)
            break;
    }
    if (fehler)
        *fehler = QStringLiteral("Die Arbeitsdatei in ") + ordner + QStringLiteral(" kann nicht angelegt werden (") +
                  Grund(errno) + QStringLiteral(")");
    return QString();
}

bool DateiEinsetzen(const QString& fertig, const QString& ziel, QString* fehler)
{
    const QByteArray von = QFile::encodeName(fertig);
    if (std::rename(von.constData(), QFile::encodeName(ziel).constData()) == 0)
        return true;
    const int nummer = errno;
    QString grund;
    bool gut = false;
    if (nummer == EXDEV)
        gut = KopierenUndErsetzen(fertig, ziel, &grund);
    else
        grund = Grund(nummer);
    ::unlink(von.constData());
    if (!gut && fehler)
        *fehler = QStringLiteral("Die Datei ") + ziel + QStringLiteral(" kann nicht ersetzt werden (") + grund +
                  QStringLiteral(")");
    return gut;
}

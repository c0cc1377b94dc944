#include "common/geteiltesprotokoll.h"
#include "common/offenedatei.h"
#include "common/textdatei.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray CrLf("\r\n");

QString Systemgrund(int nummer) { return QString::fromLocal8Bit(std::strerror(nummer)); }

// Why the name could not be opened for writing, judged without following a link.
QString ÖffnenGrund(int ordner, const QByteArray& name, int nummer)
{
    if (nummer == ELOOP)
        return QStringLiteral("ein Link, keine gewöhnliche Datei");
    if (nummer == EISDIR || nummer == ENXIO)
        return QStringLiteral("keine gewöhnliche Datei");
    struct stat st;
    if ((nummer == EACCES || nummer == EPERM) && ::fstatat(ordner, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_uid != geteuid())
        return QStringLiteral("die Datei eines anderen Benutzers darf nicht beschrieben werden: ") + Systemgrund(nummer);
    return Systemgrund(nummer);
}

bool AllesSchreiben(int fd, const char* bytes, qsizetype länge, off_t ab, int* nummer)
{
    for (qsizetype geschrieben = 0; geschrieben < länge;) {
        const ssize_t n = ::pwrite(fd, bytes + geschrieben, size_t(länge - geschrieben), ab + off_t(geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *nummer = n < 0 ? errno : ENOSPC;
            return false;
        }
        geschrieben += n;
    }
    return true;
}

// Writes the bytes over the file from its start, the last page first: a write cut short at any
// moment leaves the old bytes before the new ones, so that no old line is lost (a piece of one
// stands twice at the seam). One page a write: the kernel copies a page of a regular file whole
// before it heeds a kill, so that the seam lies between pages.
bool VonHintenSchreiben(int fd, const QByteArray& bytes, int* nummer)
{
    constexpr qsizetype Seite = 4096;
    for (qsizetype ende = bytes.size(); ende > 0;) {
        const qsizetype anfang = (ende - 1) / Seite * Seite;
        if (!AllesSchreiben(fd, bytes.constData() + anfang, ende - anfang, off_t(anfang), nummer))
            return false;
        ende = anfang;
    }
    return true;
}

}  // namespace

QString GeteiltVoranstellen(const QString& pfad, const QByteArray& zeile, bool* verändert, qint64 grenze, int warten)
{
    if (verändert)
        *verändert = false;
    const qsizetype schnitt = pfad.lastIndexOf(u'/');
    const QString ordnerPfad = schnitt < 0 ? QStringLiteral(".") : schnitt == 0 ? QStringLiteral("/") : pfad.left(schnitt);
    const QByteArray name = QFile::encodeName(pfad.mid(schnitt + 1));
    OffeneDatei ordner(::open(QFile::encodeName(ordnerPfad).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (ordner.fd < 0)
        return Systemgrund(errno);

    // Opened once, read and written through this descriptor alone. Without O_CREAT first: in a
    // sticky folder the kernel may refuse to create-open another user's existing file.
    constexpr int Art = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    OffeneDatei datei;
    bool neu = false;
    for (int versuch = 0; datei.fd < 0; ++versuch) {
        if (versuch == 4)
            return QStringLiteral("der Name wird fortwährend neu belegt");
        datei.fd = ::openat(ordner.fd, name.constData(), O_RDWR | Art);
        int nummer = errno;
        if (datei.fd < 0 && nummer == ENOENT) {
            datei.fd = ::openat(ordner.fd, name.constData(), O_RDWR | O_CREAT | O_EXCL | Art, 0666);
            nummer = errno;
            neu = datei.fd >= 0;
            if (datei.fd < 0 && nummer == EEXIST)
                continue;   // made meanwhile, by a start beside this one
        }
        if (datei.fd < 0)
            return ÖffnenGrund(ordner.fd, name, nummer);
    }
    struct stat st;
    if (::fstat(datei.fd, &st) != 0)
        return Systemgrund(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("keine gewöhnliche Datei");
    struct stat os;
    if (neu && ::fstat(ordner.fd, &os) == 0 && (os.st_mode & S_ISGID))
        ::fchmod(datei.fd, (st.st_mode & 07777) | (os.st_mode & (S_IRGRP | S_IWGRP)));

    // One start at a time reads and rewrites the file: else two starts at once would each
    // write the old lines with their own line, and one line would be lost.
    for (int gewartet = 0; ::flock(datei.fd, LOCK_EX | LOCK_NB) != 0;) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return QStringLiteral("die Datei lässt sich nicht sperren: ") + Systemgrund(errno);
        if (gewartet >= warten)
            return QStringLiteral("ein anderer Start schreibt die Datei noch");
        QThread::msleep(10);
        gewartet += 10;
    }
    if (::fstat(datei.fd, &st) != 0)
        return Systemgrund(errno);
    if (st.st_nlink != 1)
        return st.st_nlink == 0 ? QStringLiteral("die Datei wurde eben entfernt") : QStringLiteral("die Datei hat weitere Namen");
    const QString zuGroß = QStringLiteral("die Datei ist größer als %1 MB").arg(grenze >> 20);
    if (st.st_size > grenze)
        return zuGroß;

    QByteArray alt(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype gelesen = 0;
    for (;;) {
        if (gelesen == alt.size()) {
            if (gelesen > grenze)
                return zuGroß;
            alt.resize(qsizetype(std::min<qint64>(qint64(alt.size()) * 2, grenze + 1)));
        }
        const ssize_t n = ::pread(datei.fd, alt.data() + gelesen, size_t(alt.size() - gelesen), off_t(gelesen));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QStringLiteral("die Datei kann nicht gelesen werden: ") + Systemgrund(errno);
        if (n == 0)
            break;
        gelesen += n;
    }
    alt.truncate(gelesen);
    if (VoranstellenZwischenschritt)
        VoranstellenZwischenschritt(pfad);

    // A new file holds the line alone, as a file written with one text does.
    const QByteArray bytes = neu ? zeile + CrLf : zeile + CrLf + QByteArray(alt).replace("\r\n\r\n", "\r\n") + CrLf;
    int nummer = 0;
    if (!VonHintenSchreiben(datei.fd, bytes, &nummer)) {
        // The old lines back as they stood; what could not be put back is said.
        int zurück = 0;
        const bool wieder = AllesSchreiben(datei.fd, alt.constData(), alt.size(), 0, &zurück) &&
                            ::ftruncate(datei.fd, off_t(alt.size())) == 0;
        if (verändert)
            *verändert = !wieder;
        return QStringLiteral("die Zeile kann nicht geschrieben werden: ") + Systemgrund(nummer);
    }
    if (bytes.size() < alt.size() && ::ftruncate(datei.fd, off_t(bytes.size())) != 0) {
        if (verändert)
            *verändert = true;
        return QStringLiteral("die Datei kann nicht gekürzt werden: ") + Systemgrund(errno);
    }
    if (::fstat(datei.fd, &st) == 0 && st.st_nlink == 0)
        return QStringLiteral("die Datei wurde beim Schreiben entfernt");
    return QString();
}

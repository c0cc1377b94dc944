// One output written like a QSaveFile, without following a link: a temporary created
// exclusively beside the target, synced and renamed over the target's name.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/atomar/intern.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using atomar::Grund;

AtomarDatei::AtomarDatei(const QString& ziel) : ziel_(ziel) {}

qint64 AtomarDatei::writeData(const char* daten, qint64 länge)
{
    qint64 geschrieben = 0;
    bool nochmal = true;
    while (geschrieben < länge) {
        const qint64 n = QFile::writeData(daten + geschrieben, länge - geschrieben);
        if (n > 0) {
            geschrieben += n;
            nochmal = true;
            continue;
        }
        // Nothing went: the buffer in front was cut short (its flush names no reason), or the
        // write failed. Once the buffer has gone after all the bytes are tried again, which
        // either goes on or fails with the system's reason.
        if (n < 0 && nochmal && Leeren()) {
            nochmal = false;
            continue;
        }
        if (n == 0)
            setErrorString(Grund(ENOSPC));
        return geschrieben > 0 ? geschrieben : -1;
    }
    return geschrieben;
}

bool AtomarDatei::Leeren()
{
    for (;;) {
        const off_t vorher = ::lseek(handle(), 0, SEEK_CUR);
        if (flush())
            return true;
        // A flush cut short keeps the rest in the buffer and names no reason: the write of the
        // rest either goes on or fails with the system's reason.
        const off_t nachher = ::lseek(handle(), 0, SEEK_CUR);
        if (vorher < 0 || nachher <= vorher)
            return false;
    }
}

AtomarDatei::~AtomarDatei() { cancelWriting(); }

bool AtomarDatei::Scheitern(const QString& grund)
{
    cancelWriting();
    setErrorString(grund);
    return false;
}

bool AtomarDatei::open(OpenMode modus)
{
    if (isOpen() || !temp_.isEmpty()) {
        setErrorString(QStringLiteral("Die Datei ist schon geöffnet"));
        return false;
    }
    if (ziel_.isEmpty() || !(modus & WriteOnly)) {
        setErrorString(QStringLiteral("Keine Zieldatei zum Schreiben"));
        return false;
    }
    // A folder cannot be replaced by a file: said before anything is written.
    struct stat st;
    if (::lstat(QFile::encodeName(ziel_).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        setErrorString(PfadText(ziel_) + QStringLiteral(" ist ein Ordner"));
        return false;
    }
    const int fd = atomar::TempBeimZielAnlegen(ziel_, &temp_);
    if (fd < 0) {
        const QString grund = Grund(errno);
        temp_.clear();
        setErrorString(grund);
        return false;
    }
    fertig_ = false;
    if (!QFile::open(fd, modus & (ReadWrite | Text | Unbuffered), AutoCloseHandle)) {
        ::close(fd);
        return Scheitern(errorString());
    }
    return true;
}

bool AtomarDatei::Fertigstellen()
{
    if (fertig_)
        return true;
    if (!isOpen())
        return Scheitern(QStringLiteral("Die Datei ist nicht zum Schreiben geöffnet"));
    // A write that failed before (a full disk) must not become a short file at the target.
    if (error() != NoError)
        return Scheitern(errorString());
    if (!Leeren())
        return Scheitern(errorString());
    const int fd = handle();
    if (::fchmod(fd, nurBenutzer_ ? mode_t(0600) : ZielRechte(ziel_)) != 0 || ::fsync(fd) != 0)
        return Scheitern(Grund(errno));
    // Kept past the close, so that the file can still be read while it waits for its place.
    inhalt_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    QFile::close();
    if (error() != NoError)
        return Scheitern(errorString());
    fertig_ = true;
    return true;
}

bool AtomarDatei::InhaltÖffnen(QFile& ein) const
{
    if (!fertig_ || inhalt_ < 0)
        return false;
    const int fd = ::fcntl(inhalt_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The copy shares the descriptor's position: the reading starts at the beginning.
    if (!ein.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return ein.seek(0);
}

bool AtomarDatei::Kennzeichen(struct stat* st) const
{
    return fertig_ && inhalt_ >= 0 && ::fstat(inhalt_, st) == 0;
}

void AtomarDatei::InhaltSchließen()
{
    if (inhalt_ >= 0)
        ::close(inhalt_);
    inhalt_ = -1;
}

bool AtomarDatei::Einsetzen()
{
    if (!fertig_)
        return Scheitern(QStringLiteral("Die Datei ist nicht fertig geschrieben"));
    QString grund;
    if (!atomar::BelasseneSichern(ziel_, &grund))
        return Scheitern(grund);
    // rename() replaces the name itself: a link there is replaced, its target stays.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(ziel_).constData()) != 0)
        return Scheitern(Grund(errno));
    temp_.clear();
    fertig_ = false;
    InhaltSchließen();
    return true;
}

void AtomarDatei::cancelWriting()
{
    if (isOpen())
        QFile::close();
    if (!temp_.isEmpty())
        ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    fertig_ = false;
    InhaltSchließen();
}

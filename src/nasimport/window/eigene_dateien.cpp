#include "nasimport/window/eigene_dateien.h"

#include "common/textdatei.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name is removed only while it still holds the file `st` describes. (No call removes a
// file by its descriptor: a swap in the instant between the look and the removal stays possible.)
bool EntfernenWennDieselbe(const QString& pfad, const struct stat& st)
{
    const QByteArray name = QFile::encodeName(pfad);
    struct stat jetzt;
    if (::lstat(name.constData(), &jetzt) != 0 || !S_ISREG(jetzt.st_mode) || jetzt.st_dev != st.st_dev ||
        jetzt.st_ino != st.st_ino)
        return false;
    return ::unlink(name.constData()) == 0;
}

}  // namespace

bool EigeneDateien::Anlegen(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (ok)
        dateien.push_back({pfad, st.st_dev, st.st_ino});
    return ok;
}

bool EigeneDateien::Entfernen(const QString& pfad)
{
    for (auto i = dateien.begin(); i != dateien.end(); ++i) {
        if (i->pfad != pfad)
            continue;
        struct stat st{};
        st.st_dev = i->gerät;
        st.st_ino = i->knoten;
        dateien.erase(i);
        return EntfernenWennDieselbe(pfad, st);
    }
    return false;
}

bool FehlerprotokollEntfernen(const QString& ausgabe)
{
    const QString err = ausgabe + QStringLiteral(".err");
    QString grund;
    struct stat st;
    const int fd = EigeneDateiÖffnen(err, O_RDONLY, &grund, nullptr, &st);
    if (fd < 0)
        return false;
    ::close(fd);
    return EntfernenWennDieselbe(err, st);
}

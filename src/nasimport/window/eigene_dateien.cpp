#include "nasimport/window/eigene_dateien.h"

#include "common/schreibstand.h"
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

EigeneDateien::~EigeneDateien()
{
    for (const Datei& d : dateien)
        Loslassen(d);
}

void EigeneDateien::Loslassen(const Datei& d)
{
    schreibstand::Vergessen(d.gerät, d.knoten);
    ::close(d.fd);
}

bool EigeneDateien::Anlegen(const QString& pfad)
{
    const int fd =
        ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    // A file noted earlier under this name is gone from it, since the new one could be made.
    for (auto i = dateien.begin(); i != dateien.end(); ++i)
        if (i->pfad == pfad) {
            Loslassen(*i);
            dateien.erase(i);
            break;
        }
    schreibstand::Beobachten(st);
    dateien.push_back({pfad, fd, st.st_dev, st.st_ino});
    return true;
}

bool EigeneDateien::Entfernen(const QString& pfad)
{
    for (auto i = dateien.begin(); i != dateien.end(); ++i) {
        if (i->pfad != pfad)
            continue;
        const Datei d = *i;
        dateien.erase(i);
        bool entfernt = false;
        QString grund;
        struct stat st;
        const int fd = EigeneDateiÖffnen(pfad, O_RDONLY, &grund, nullptr, &st);
        if (fd >= 0) {
            if (st.st_dev == d.gerät && st.st_ino == d.knoten && schreibstand::Eigen(st))
                entfernt = EntfernenWennDieselbe(pfad, st);
            ::close(fd);
        }
        Loslassen(d);
        return entfernt;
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

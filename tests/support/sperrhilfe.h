#pragma once
// The lock file of another instance, as the program's lock leaves it: held by an open of
// its own while the object lives (an instance that runs, here or on another computer), or
// free (one that ended, however).
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class FremdeSperre
{
public:
    FremdeSperre(const QString& ordner, qint64 kennung, bool halten)
        : pfad(ordner + (ordner.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
               QStringLiteral("katavo-%1.lock").arg(kennung))
    {
        fd = ::open(QFile::encodeName(pfad).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        gehalten = fd >= 0 && halten && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!halten)
            Loslassen();
    }
    ~FremdeSperre() { Loslassen(); }
    FremdeSperre(const FremdeSperre&) = delete;
    FremdeSperre& operator=(const FremdeSperre&) = delete;
    // The instance ends: its lock is free, its file stays.
    void Loslassen()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        gehalten = false;
    }
    bool Gehalten() const { return gehalten; }
    const QString pfad;

private:
    int fd = -1;
    bool gehalten = false;
};

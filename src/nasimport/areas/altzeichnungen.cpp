#include "nasimport/areas/flaechen_intern.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace flaechen {

namespace {

bool IstZeichnung(const char* name)
{
    const std::size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".svg") == 0;
}

// Removes the drawings in the folder `pfad` (never through a link to it), counting them,
// and then the folder when it is empty.
void Entfernen(const std::string& pfad, bool ordnerMit, std::atomic<long long>& entfernt)
{
    if (NaAlteZeichnungenHaken)
        NaAlteZeichnungenHaken();
    const int d = ::open(pfad.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d < 0)
        return;
    DIR* inhalt = ::fdopendir(d);
    if (!inhalt) {
        ::close(d);
        return;
    }
    while (const dirent* e = ::readdir(inhalt)) {
        if (!IstZeichnung(e->d_name))
            continue;
        struct stat st;
        if (::fstatat(d, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
            ::unlinkat(d, e->d_name, 0) == 0)
            ++entfernt;
    }
    ::closedir(inhalt);
    if (ordnerMit)
        ::rmdir(pfad.c_str());
}

}  // namespace

AlteZeichnungen::AlteZeichnungen(const QString& zeichnungsOrdner)
{
    QString ordner = zeichnungsOrdner;
    while (ordner.endsWith(QLatin1Char('/')))
        ordner.chop(1);
    const QByteArray alt = QFile::encodeName(ordner);
    struct stat st;
    if (alt.isEmpty() || ::lstat(alt.constData(), &st) != 0)
        return;   // no earlier run
    // A name that is free: an aside folder of before that still holds something stays.
    std::string ziel;
    for (int n = 1; n <= 1000 && !beiseite; ++n) {
        ziel = alt.toStdString() + "-alt" + std::to_string(n);
        if (::rename(alt.constData(), ziel.c_str()) == 0)
            beiseite = true;
        else if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    faden = std::thread([this, pfad = beiseite ? ziel : alt.toStdString()] {
        Entfernen(pfad, beiseite, entfernt);
        fertig = true;
    });
}

AlteZeichnungen::~AlteZeichnungen()
{
    if (faden.joinable())
        faden.join();
}

void AlteZeichnungen::Abwarten(const std::function<void(long long)>& warten)
{
    if (!faden.joinable())
        return;
    // The thread ends by itself; the window is served while it works.
    while (!fertig) {
        if (warten)
            warten(entfernt.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    faden.join();
}

}  // namespace flaechen

#include "nasimport/areas/flaechen_intern.h"

#include "common/nebenlaeufig.h"

#include <QFile>

#include <atomic>
#include <cerrno>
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

// Removes the drawings in the folder `pfad` (never through a link to it, nor a folder named
// like one), counting them, and then the folder when `ordnerMit` and it is empty.
void Entfernen(const std::string& pfad, bool ordnerMit, std::atomic<long long>& entfernt)
{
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

void AlteZeichnungenEntfernen(const QString& zeichnungsOrdner, const std::function<void()>& lauf,
                              const std::function<void(long long)>& warten)
{
    QString ordner = zeichnungsOrdner;
    while (ordner.endsWith(QLatin1Char('/')))
        ordner.chop(1);
    const QByteArray alt = QFile::encodeName(ordner);
    struct stat st;
    if (alt.isEmpty() || ::lstat(alt.constData(), &st) != 0) {
        lauf();   // no earlier run
        return;
    }
    // A name that is free: an aside folder of before that still holds something stays.
    bool beiseite = false;
    std::string ziel;
    for (int n = 1; n <= 1000 && !beiseite; ++n) {
        ziel = alt.toStdString() + "-alt" + std::to_string(n);
        if (::rename(alt.constData(), ziel.c_str()) == 0)
            beiseite = true;
        else if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    std::atomic<long long> entfernt{0};
    const auto stand = [&] {
        if (warten)
            warten(entfernt.load());
    };
    const std::string pfad = beiseite ? ziel : alt.toStdString();
    const auto entfernen = [&](std::size_t) { Entfernen(pfad, beiseite, entfernt); };
    if (beiseite) {
        Nebenläufig(lauf, 1, entfernen, stand);
        return;
    }
    // The drawings are where the run writes its own: they go before it begins.
    Nebenläufig(1, entfernen, stand);
    lauf();
}

}  // namespace flaechen

// What processes that ended left beside the outputs they were writing: the outputs of a run
// killed while it placed them are taken back first, then its hidden temporaries go.
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar/rueckweg.h"

#include "common/global.h"
#include "common/prozesssperre.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders in which this process has looked for the left-overs of ended ones: once per
// folder is enough, a writer of many files in one folder must not read it each time.
bool ErstesMalImOrdner(const QString& ordner)
{
    static QMutex sperre;
    static QSet<QString> gesehen;
    QMutexLocker halten(&sperre);
    if (gesehen.contains(ordner))
        return false;
    gesehen.insert(ordner);
    return true;
}

// The clean-up of one folder, for the Kennungen `nur` (all with nullptr), in one pass.
int Aufräumen(const QString& ordner, Sperrprüfung& prüfung, const QSet<qint64>* nur, QSet<qint64>* übrig)
{
    const int d = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return 0;
    DIR* inhalt = ::fdopendir(d);
    if (!inhalt) {
        ::close(d);
        return 0;
    }
    // The names as the folder holds them: bytes, judged as bytes (a name that is no UTF-8,
    // decoded to a text, would name no file or another).
    QList<QByteArray> einträge;
    while (const dirent* e = ::readdir(inhalt))
        einträge << QByteArray(e->d_name);
    // First the runs killed while they placed their outputs get their earlier outputs back:
    // until then the hidden names their notes name hold them.
    QSet<QByteArray> behalten;
    RückwegeZurücklegen(ordner, einträge, prüfung, nur, &behalten, übrig);
    const qint64 selbst = ProzessKennung();
    const bool amEnde = nur && nur->contains(selbst);
    int n = 0;
    for (const QByteArray& b : einträge) {
        qint64 kennung = -1;
        if (!atomar::TemporärenNamenLesen(b, nullptr, &kennung) || kennung <= 0 || (nur && !nur->contains(kennung)) ||
            behalten.contains(b))
            continue;
        // Only the user's own regular file, judged where it lies (a link is never followed).
        struct stat st;
        if (::fstatat(d, b.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // This process's own only when asked for by its Kennung (its exit): one may be being written.
        if (kennung == selbst ? !amEnde : prüfung.Stand(kennung) != Prozessstand::Beendet)
            continue;
        if (::unlinkat(d, b.constData(), 0) == 0)
            ++n;
        else if (übrig)
            übrig->insert(kennung);
    }
    ::closedir(inhalt);
    return n;
}

}  // namespace

void atomar::OrdnerAufräumen(const QString& ordner)
{
    if (ErstesMalImOrdner(ordner))
        ZurückgelasseneTemporäreLöschen(ordner);
}

int ZurückgelasseneTemporäreLöschen(const QString& ordner, Sperrprüfung* prüfung, qint64 nur, bool* übrig)
{
    if (übrig)
        *übrig = false;
    // Without a working folder there is no lock to tell an ended process by.
    if (ordner.isEmpty() || tempArbeitsverzeichnis.isEmpty())
        return 0;
    std::unique_ptr<Sperrprüfung> eigene;
    if (!prüfung) {
        eigene = std::make_unique<Sperrprüfung>(tempArbeitsverzeichnis);
        prüfung = eigene.get();
    }
    const QSet<qint64> eine{nur};
    QSet<qint64> übrige;
    const int n = Aufräumen(ordner, *prüfung, nur >= 0 ? &eine : nullptr, &übrige);
    if (übrig)
        *übrig = !übrige.isEmpty();
    return n;
}

int ZurückgelasseneTemporäreLöschen(const QString& ordner, Sperrprüfung& prüfung, const QSet<qint64>& nur,
                                    QSet<qint64>* übrig)
{
    if (ordner.isEmpty() || tempArbeitsverzeichnis.isEmpty() || nur.isEmpty())
        return 0;
    return Aufräumen(ordner, prüfung, &nur, übrig);
}

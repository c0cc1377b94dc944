// The exchange of a file the caller judged for its finished replacement, while a co-user may
// swap the target's name with another file: each file is followed by what the name shows and
// what each exchange brings out, and whatever is not the program's keeps a visible name.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/atomar/intern.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <array>
#include <functional>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomar {

namespace {

std::function<void(Einsetzmoment)>& Beobachter()
{
    static std::function<void(Einsetzmoment)> f;
    return f;
}

}  // namespace

void Moment(Einsetzmoment m)
{
    if (Beobachter())
        Beobachter()(m);
}

}  // namespace atomar

void EinsetzenBeobachten(std::function<void(Einsetzmoment)> beobachter) { atomar::Beobachter() = std::move(beobachter); }

using namespace atomar;

namespace {

// A file known by device and inode, held open (O_PATH: a link is held itself, never
// followed), so that its inode cannot pass to another file while the program looks for it.
class Gehalten
{
public:
    explicit Gehalten(const QByteArray& pfad) { Halten(pfad); }
    ~Gehalten() { Lassen(); }
    Gehalten(const Gehalten&) = delete;
    Gehalten& operator=(const Gehalten&) = delete;
    bool Halten(const QByteArray& pfad)
    {
        Lassen();
        fd = ::open(pfad.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &st) != 0)
            Lassen();
        return fd >= 0;
    }
    bool Da() const { return fd >= 0; }
    struct stat st {};

private:
    void Lassen()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd = -1;
};

// The three files of an exchange that a co-user's swap of the target's name went between,
// and their three places: the target's name as the user knows it (where the co-user's swaps
// always bring it back), the co-user's other name, and the hidden temporary.
enum class Welche
{
    Alt,     // the file judged before
    Neu,     // the new one
    Fremd,   // the file the co-user swapped in
};
enum Platz
{
    Eigenname,
    Fremdname,
    Versteckt,
};
struct Lage
{
    Welche an[3];
};

// How long a file of the co-user's is being brought back: looks at the name, with a short
// rest between them, while a co-user swaps on (about half a second in all).
constexpr int kZurückBlicke = 2000;

// After an exchange that brought out neither the file judged before nor the new one: the
// co-user's file lies under the hidden name, the new one at the co-user's name. The target's
// name shows the file at one of the first two places, as the co-user's swaps go, and what an
// exchange there brings out says which it met: so the program knows at every step where each
// file lies (`lage`; `st`, by Welche, tells them apart). It exchanges on, each time the name
// shows the file it needs, until the co-user's file lies at the co-user's name again: true.
// False when that did not come about (the co-user stopped, or something else came out).
bool Zurücktauschen(const QByteArray& ziel, const QByteArray& temp, const std::array<struct stat, 3>& st, Lage* lage)
{
    const auto datei = [&](Welche w) -> const struct stat& { return st[size_t(w)]; };
    for (int blick = 0; blick < kZurückBlicke; ++blick) {
        if (lage->an[Fremdname] == Welche::Fremd)
            return true;
        // The co-user's file leaves the target's name for the hidden one, and from there it goes
        // to the co-user's name: when the target's name shows what lies there.
        const Welche gesucht = lage->an[Versteckt] == Welche::Fremd ? lage->an[Fremdname] : Welche::Fremd;
        Moment(Einsetzmoment::VorDemBlick);
        if (!IstDatei(ziel, datei(gesucht))) {
            ::usleep(250);
            continue;
        }
        Moment(Einsetzmoment::VorDemTausch);
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, ziel.constData(), RENAME_EXCHANGE) != 0)
            return false;
        Moment(Einsetzmoment::NachDemTausch);
        struct stat heraus;
        if (::lstat(temp.constData(), &heraus) != 0)
            return false;
        Platz von;
        if (Gleich(heraus, datei(lage->an[Eigenname])))
            von = Eigenname;
        else if (Gleich(heraus, datei(lage->an[Fremdname])))
            von = Fremdname;
        else
            return false;
        std::swap(lage->an[von], lage->an[Versteckt]);
    }
    return lage->an[Fremdname] == Welche::Fremd;
}

}  // namespace

bool DateiEinsetzenStatt(const QString& fertig, const QString& ziel, const struct stat& bisher, QString* fehler)
{
    const QByteArray von = QFile::encodeName(fertig), nach = QFile::encodeName(ziel);
    QString grund;
    bool ersetzt = false;   // the name held another file
    bool gut = false;
    QString gerettet;       // the visible name of a file kept from under the hidden one
    QString geblieben;      // the hidden name under which such a file stays when the folder gives none
    OrdnerAufräumen(QFileInfo(ziel).absolutePath());
    if (!BelasseneSichern(ziel, &grund)) {
        ::unlink(von.constData());
        if (fehler)
            *fehler = NichtErsetzbar(ziel, grund);
        return false;
    }
    // The new file comes beside the target first, under a name of its own: the file it is
    // exchanged with then stays in the target's folder, whatever it is.
    QString temp;
    ::chmod(von.constData(), bisher.st_mode & 0777);
    Gehalten neu(von);
    if (!neu.Da()) {
        grund = Grund(errno);
    } else {
        int nummer = EEXIST;
        for (int versuch = 0; versuch < 16 && temp.isEmpty() && nummer == EEXIST; ++versuch) {
            const QString name = TemporärerName(ziel);
            nummer = Verstecken(von, QFile::encodeName(name));
            if (nummer == 0)
                temp = name;
        }
        if (temp.isEmpty() && nummer == EXDEV) {
            if (KopieBeimZiel(fertig, ziel, &temp, &grund, int(bisher.st_mode & 0777)))
                neu.Halten(QFile::encodeName(temp));
            else
                temp.clear();
        } else if (temp.isEmpty()) {
            grund = Grund(nummer);
        }
    }
    if (!temp.isEmpty()) {
        const QByteArray t = QFile::encodeName(temp);
        // One step exchanges the two names; what came out says where each file lies (see
        // Zurücktauschen). Nothing is ever removed from beside the target but the file judged
        // before, once the new one has its place, or the new one; anything else that comes to
        // lie under the hidden name is kept under a visible one, so that no later start takes
        // it for the leftover of an ended writer.
        Moment(Einsetzmoment::VorDemBlick);
        const bool gleich = IstDatei(nach, bisher);
        if (gleich)
            Moment(Einsetzmoment::VorDemTausch);
        if (!gleich) {
            ersetzt = true;
        } else if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, nach.constData(), RENAME_EXCHANGE) == 0) {
            Moment(Einsetzmoment::NachDemTausch);
            Gehalten heraus(t);
            if (heraus.Da() && Gleich(heraus.st, bisher)) {
                gut = true;
            } else if (heraus.Da() && !Gleich(heraus.st, neu.st)) {
                // Another file of the folder came out: the co-user exchanged the target's name
                // with it between the look and the exchange.
                Lage lage{{Welche::Alt, Welche::Neu, Welche::Fremd}};
                gut = Zurücktauschen(nach, t, {bisher, neu.st, heraus.st}, &lage) && lage.an[Eigenname] == Welche::Neu;
            }
            ersetzt = !gut;
        } else if (OhneTausch(errno)) {
            // A file system that cannot exchange names: the last look and the rename are two steps.
            if (std::rename(t.constData(), nach.constData()) == 0)
                gut = true;
            else
                grund = Grund(errno);
        } else {
            if (errno == ENOENT)
                ersetzt = true;
            else
                grund = Grund(errno);
        }
        struct stat da;
        if (IstDatei(t, gut ? bisher : neu.st))
            ::unlink(t.constData());
        else if (::lstat(t.constData(), &da) == 0 && (gerettet = Retten(t, ziel)).isEmpty())
            geblieben = temp;
    }
    ::unlink(von.constData());
    if (ersetzt)
        grund = QStringLiteral("sie wurde inzwischen durch eine andere ersetzt");
    if (!gerettet.isEmpty())
        grund += QStringLiteral("; eine Datei, die an ihrem Namen stand, liegt jetzt unter ") + PfadText(gerettet);
    if (!geblieben.isEmpty())
        grund += QStringLiteral("; eine Datei, die an ihrem Namen stand, liegt noch unter ") + PfadText(geblieben);
    if (!gut && fehler)
        *fehler = NichtErsetzbar(ziel, grund);
    return gut;
}

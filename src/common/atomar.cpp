#include "common/atomar.h"
#include "common/atomar_beobachter.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/prozesssperre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <array>
#include <memory>
#include <utility>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Grund(int fehlerNummer) { return QString::fromLocal8Bit(std::strerror(fehlerNummer)); }

QString Eindeutig() { return QUuid::createUuid().toString(QUuid::Id128).left(16); }

// The process's umask. Linux shows it in /proc/self/status; setting it to read it would
// leave other threads a moment in which their new files get every right.
mode_t Umask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& zeile : status.readAll().split('\n'))
            if (zeile.startsWith("Umask:")) {
                bool ok = false;
                const uint wert = zeile.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(wert & 0777);
            }
    }
    static QMutex sperre;
    QMutexLocker halten(&sperre);
    const mode_t maske = ::umask(077);
    ::umask(maske);
    return maske;
}

bool ImArbeitsordner(const QString& ziel)
{
    if (tempArbeitsverzeichnis.isEmpty())
        return false;
    const QString ordner = QDir::cleanPath(QFileInfo(tempArbeitsverzeichnis).absoluteFilePath()) + QLatin1Char('/');
    return (QFileInfo(ziel).absolutePath() + QLatin1Char('/')).startsWith(ordner);
}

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

// After a file was placed at `ziel`: the left-overs of ended processes in its folder go.
void NachDemEinsetzen(const QString& ziel)
{
    const QString ordner = QFileInfo(ziel).absolutePath();
    if (ErstesMalImOrdner(ordner))
        ZurückgelasseneTemporäreLöschen(ordner);
}

// A new file created exclusively beside `ziel` under a unique hidden name (0600, never
// through a link: a name that exists already, whatever it is, is never opened; the next
// one is tried). Answers the descriptor and the name, or -1 with errno set. The folder is
// noted in the lock file first, so that a process killed while it writes there is found.
int TempBeimZielAnlegen(const QString& ziel, QString* temp)
{
    AusgabeordnerVermerken(QFileInfo(ziel).absolutePath());
    int fd = -1;
    for (int versuch = 0; versuch < 16 && fd < 0; ++versuch) {
        *temp = TemporärerName(ziel);
        fd = NurBenutzerDateiAnlegen(*temp);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Copies `quelle` into a file created exclusively beside `ziel` (its name goes to *temp),
// synced, with `modus`, or the mode of `quelle` when it is negative. False with *grund; then
// no temporary file is left.
bool KopieBeimZiel(const QString& quelle, const QString& ziel, QString* temp, QString* grund, int modus = -1)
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
    const int aus = TempBeimZielAnlegen(ziel, temp);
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
    if (gut && (fchmod(aus, modus >= 0 ? mode_t(modus) : st.st_mode & 0777) != 0 || fsync(aus) != 0)) {
        *grund = Grund(errno);
        gut = false;
    }
    if (::close(aus) != 0 && gut) {
        *grund = Grund(errno);
        gut = false;
    }
    if (!gut)
        ::unlink(QFile::encodeName(*temp).constData());
    return gut;
}

// Copies `quelle` into a file created exclusively beside `ziel` and renames it over `ziel`;
// the copy gets `modus`, or the mode of `quelle` when it is negative.
bool KopierenUndErsetzen(const QString& quelle, const QString& ziel, QString* grund, int modus = -1)
{
    QString temp;
    if (!KopieBeimZiel(quelle, ziel, &temp, grund, modus))
        return false;
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ziel).constData()) == 0) {
        NachDemEinsetzen(ziel);
        return true;
    }
    *grund = Grund(errno);
    ::unlink(QFile::encodeName(temp).constData());
    return false;
}

std::function<void(Einsetzmoment)>& Beobachter()
{
    static std::function<void(Einsetzmoment)> f;
    return f;
}

void Moment(Einsetzmoment m)
{
    if (Beobachter())
        Beobachter()(m);
}

// The file system cannot exchange names (or give a name only while it is free).
bool OhneTausch(int nummer) { return nummer == EINVAL || nummer == ENOSYS || nummer == ENOTSUP; }

bool Gleich(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The entry at `pfad` itself (a link is not followed) is the file `st`.
bool IstDatei(const QByteArray& pfad, const struct stat& st)
{
    struct stat jetzt;
    return ::lstat(pfad.constData(), &jetzt) == 0 && Gleich(jetzt, st);
}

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

// A file that is not the program's to remove and lies under a hidden temporary's name (where
// a later start would take it for the leftover of an ended writer) gets a visible name beside
// `ziel`: "<name>.gerettet", else "<name>.gerettet_2" and so on. Answers that name; empty when
// none could be given.
QString Retten(const QByteArray& temp, const QString& ziel)
{
    const QFileInfo z(ziel);
    const QString stamm = QFile::encodeName(z.fileName()).size() > 200 ? QStringLiteral("katavo") : z.fileName();
    for (int n = 1; n <= 100; ++n) {
        const QString name = z.absolutePath() + QLatin1Char('/') + stamm + QStringLiteral(".gerettet") +
                             (n > 1 ? QLatin1Char('_') + QString::number(n) : QString());
        const QByteArray b = QFile::encodeName(name);
        int r = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
        if (r != 0 && OhneTausch(errno)) {
            // Without RENAME_NOREPLACE: a second name that cannot replace anything, then the
            // hidden one goes.
            r = ::link(temp.constData(), b.constData());
            if (r == 0)
                ::unlink(temp.constData());
        }
        if (r == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

}  // namespace

QString TemporärerName(const QString& ziel)
{
    const QFileInfo z(ziel);
    // A long target name would make the temporary's name too long for the folder.
    const QString stamm = QFile::encodeName(z.fileName()).size() > 200 ? QStringLiteral("katavo") : z.fileName();
    return z.absolutePath() + QStringLiteral("/.") + stamm + QLatin1Char('.') + QString::number(ProzessKennung()) +
           QLatin1Char('.') + Eindeutig() + QStringLiteral(".tmp");
}

bool TemporärenNamenLesen(const QString& name, QString* datei, qint64* kennung)
{
    // The shortest file name that leaves a valid rest: a run of digits before the unique part
    // is the Kennung (earlier versions wrote none there).
    static const QRegularExpression muster(QStringLiteral("^\\.(.+?)\\.(?:(\\d{1,18})\\.)?[0-9a-f]{16}\\.tmp$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QRegularExpressionMatch m = muster.match(name);
    if (!m.hasMatch())
        return false;
    if (datei)
        *datei = m.captured(1);
    if (kennung)
        *kennung = m.capturedLength(2) > 0 ? m.captured(2).toLongLong() : 0;
    return true;
}

QString ProzessArbeitsname(const QString& ordner, const QString& anfang, const QString& endung, Namensart art,
                           QString* fehler)
{
    QString o = ordner;
    if (!o.isEmpty() && !o.endsWith(QLatin1Char('/')))
        o += QLatin1Char('/');
    const QString basis = o + anfang + QLatin1Char('_') + QString::number(ProzessKennung());
    if (art == Namensart::Fest)
        return basis + endung;
    int nummer = 0;
    for (int n = 0; n <= 10000; ++n) {
        const QString pfad = basis + (n ? QLatin1Char('_') + QString::number(n) : QString()) + endung;
        if (art == Namensart::Frei) {
            // Anything at the name counts as taken, a link that leads nowhere too.
            struct stat st;
            if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
                return pfad;
            continue;
        }
        const int fd = NurBenutzerDateiAnlegen(pfad);
        if (fd >= 0) {
            ::close(fd);
            return pfad;
        }
        nummer = errno;
        if (nummer != EEXIST)
            break;
    }
    if (fehler)
        *fehler = QStringLiteral("Die Arbeitsdatei ") + basis + endung + QStringLiteral(" kann nicht angelegt werden (") +
                  Grund(nummer ? nummer : EEXIST) + QLatin1Char(')');
    return QString();
}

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
        // The name carries the process: the start of a later run removes what a process
        // that ended (a killed one too) left here, and never a running one's file.
        const QString pfad = ProzessArbeitsname(ordner, QStringLiteral("#katavo"), QLatin1Char('_') + Eindeutig() + endung);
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

mode_t ZielRechte(const QString& ziel)
{
    if (ImArbeitsordner(ziel))
        return 0600;
    // Only the user's own file says which mode the user wants: a file another user planted
    // in a shared folder (0666, 0777) would otherwise hand its mode to the output.
    struct stat st;
    if (::lstat(QFile::encodeName(ziel).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        return st.st_mode & 0777;
    return 0666 & ~Umask();
}

bool DateiEinsetzen(const QString& fertig, const QString& ziel, QString* fehler)
{
    const QByteArray von = QFile::encodeName(fertig);
    // The work file is the user's alone until it is in place; then it takes the target's mode.
    ::chmod(von.constData(), ZielRechte(ziel));
    if (std::rename(von.constData(), QFile::encodeName(ziel).constData()) == 0) {
        NachDemEinsetzen(ziel);
        return true;
    }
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

bool DateiEinsetzenStatt(const QString& fertig, const QString& ziel, const struct stat& bisher, QString* fehler)
{
    const QByteArray von = QFile::encodeName(fertig), nach = QFile::encodeName(ziel);
    QString grund;
    bool ersetzt = false;   // the name held another file
    bool gut = false;
    QString gerettet;       // the visible name of a file kept from under the hidden one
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
            if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, QFile::encodeName(name).constData(), RENAME_NOREPLACE) == 0)
                temp = name;
            else
                nummer = errno;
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
        else if (::lstat(t.constData(), &da) == 0)
            gerettet = Retten(t, ziel);
    }
    ::unlink(von.constData());
    if (gut)
        NachDemEinsetzen(ziel);
    if (ersetzt)
        grund = QStringLiteral("sie wurde inzwischen durch eine andere ersetzt");
    if (!gerettet.isEmpty())
        grund += QStringLiteral("; eine Datei, die an ihrem Namen stand, liegt jetzt unter ") + gerettet;
    if (!gut && fehler)
        *fehler = QStringLiteral("Die Datei ") + ziel + QStringLiteral(" kann nicht ersetzt werden (") + grund +
                  QStringLiteral(")");
    return gut;
}

void EinsetzenBeobachten(std::function<void(Einsetzmoment)> beobachter) { Beobachter() = std::move(beobachter); }

bool DateiKopieren(const QString& quelle, const QString& ziel, QString* fehler)
{
    QString grund;
    if (KopierenUndErsetzen(quelle, ziel, &grund, int(ZielRechte(ziel))))
        return true;
    if (fehler)
        *fehler = QStringLiteral("Die Datei ") + ziel + QStringLiteral(" kann nicht geschrieben werden (") + grund +
                  QStringLiteral(")");
    return false;
}

int ZurückgelasseneTemporäreLöschen(const QString& ordner, Sperrprüfung* prüfung, qint64 nur, bool* übrig)
{
    if (übrig)
        *übrig = false;
    // Without a working folder there is no lock to tell an ended process by.
    if (ordner.isEmpty() || tempArbeitsverzeichnis.isEmpty())
        return 0;
    const int d = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return 0;
    DIR* inhalt = ::fdopendir(d);
    if (!inhalt) {
        ::close(d);
        return 0;
    }
    std::unique_ptr<Sperrprüfung> eigene;
    if (!prüfung) {
        eigene = std::make_unique<Sperrprüfung>(tempArbeitsverzeichnis);
        prüfung = eigene.get();
    }
    const qint64 selbst = ProzessKennung();
    int n = 0;
    while (const dirent* e = ::readdir(inhalt)) {
        const QByteArray name(e->d_name);
        qint64 kennung = -1;
        if (!TemporärenNamenLesen(QFile::decodeName(name), nullptr, &kennung) || kennung <= 0 ||
            (nur >= 0 && kennung != nur))
            continue;
        // Only the user's own regular file, judged where it lies (a link is never followed).
        struct stat st;
        if (::fstatat(d, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // This process's own only when asked for by its Kennung (its exit): one may be being written.
        if (kennung == selbst ? nur != selbst : prüfung->Stand(kennung) != Prozessstand::Beendet)
            continue;
        if (::unlinkat(d, name.constData(), 0) == 0)
            ++n;
        else if (übrig)
            *übrig = true;
    }
    ::closedir(inhalt);
    return n;
}

// ---- AtomarDatei ---------------------------------------------------------------------------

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
        setErrorString(ziel_ + QStringLiteral(" ist ein Ordner"));
        return false;
    }
    const int fd = TempBeimZielAnlegen(ziel_, &temp_);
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
    if (::fchmod(fd, ZielRechte(ziel_)) != 0 || ::fsync(fd) != 0)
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
    // rename() replaces the name itself: a link there is replaced, its target stays.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(ziel_).constData()) != 0)
        return Scheitern(Grund(errno));
    temp_.clear();
    fertig_ = false;
    InhaltSchließen();
    NachDemEinsetzen(ziel_);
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

// ---- ZurückgehalteneAusgaben ---------------------------------------------------------------

namespace {

// What one placed output, or one removal, changed until every output of the run stands: the
// file that stood at the target waits under a hidden name (TemporärerName, so that a run
// killed meanwhile leaves nothing a later start does not remove), to come back when a later
// output cannot take its place, and to go once all stand.
struct Rückweg
{
    QString ziel;
    QString alt;            // the hidden name of the earlier file; empty: none stood there
    struct stat altSt {};
    bool neu = false;       // a new file took the name (else the earlier one was only removed)
    struct stat neuSt {};
};

// For a file system that cannot exchange names: the entry at `ziel` (`st`, a link is not
// followed) is kept under a second, hidden name before it is replaced: a second name of the
// same file, else a copy (a link: a new link to the same place). False with *grund.
bool Behalten(const QString& ziel, const struct stat& st, QString* alt, QString* grund)
{
    AusgabeordnerVermerken(QFileInfo(ziel).absolutePath());
    const QByteArray z = QFile::encodeName(ziel);
    int nummer = 0;
    for (int versuch = 0; versuch < 16; ++versuch) {
        *alt = TemporärerName(ziel);
        const QByteArray a = QFile::encodeName(*alt);
        if (::linkat(AT_FDCWD, z.constData(), AT_FDCWD, a.constData(), 0) == 0)
            return true;
        nummer = errno;
        if (nummer == EEXIST)
            continue;
        if (!S_ISLNK(st.st_mode))
            break;
        QByteArray wohin(PATH_MAX, '\0');
        const ssize_t n = ::readlink(z.constData(), wohin.data(), size_t(wohin.size()));
        if (n < 0 || n >= wohin.size()) {
            nummer = n < 0 ? errno : ENAMETOOLONG;
            break;
        }
        wohin.truncate(n);
        if (::symlink(wohin.constData(), a.constData()) == 0)
            return true;
        nummer = errno;
        if (nummer != EEXIST)
            break;
    }
    if (S_ISREG(st.st_mode))
        return KopieBeimZiel(ziel, ziel, alt, grund);
    *grund = Grund(nummer ? nummer : EEXIST);
    return false;
}

// Puts the finished file `temp` in place of `ziel` so that what stood there can come back
// until the run's outputs all stand: the two names are exchanged in one step (the earlier
// file then lies under the temporary's name), or, where the file system cannot exchange
// names, the earlier file is kept under a second name first. A new name is taken only while it
// is free; a folder is never replaced. On failure `temp` still holds the new file.
bool Platzieren(const QString& temp, const QString& ziel, Rückweg* r, QString* grund)
{
    const QByteArray t = QFile::encodeName(temp), z = QFile::encodeName(ziel);
    r->ziel = ziel;
    if (::lstat(t.constData(), &r->neuSt) != 0) {
        *grund = Grund(errno);
        return false;
    }
    r->neu = true;
    for (int versuch = 0; versuch < 16; ++versuch) {
        struct stat da;
        if (::lstat(z.constData(), &da) != 0) {
            if (errno != ENOENT) {
                *grund = Grund(errno);
                return false;
            }
            if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, z.constData(), RENAME_NOREPLACE) == 0)
                return true;
            if (errno == EEXIST)
                continue;   // a file came meanwhile
            if (!OhneTausch(errno) || std::rename(t.constData(), z.constData()) != 0) {
                *grund = Grund(errno);
                return false;
            }
            return true;
        }
        if (S_ISDIR(da.st_mode)) {
            *grund = Grund(EISDIR);
            return false;
        }
        if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
            if (::lstat(t.constData(), &r->altSt) == 0 && !S_ISDIR(r->altSt.st_mode)) {
                r->alt = temp;
                return true;
            }
            // A folder took the name meanwhile: it gets it back.
            ::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE);
            *grund = Grund(EISDIR);
            return false;
        }
        if (errno == ENOENT)
            continue;   // the earlier file went meanwhile
        if (!OhneTausch(errno)) {
            *grund = Grund(errno);
            return false;
        }
        QString alt;
        if (!Behalten(ziel, da, &alt, grund))
            return false;
        const QByteArray a = QFile::encodeName(alt);
        if (std::rename(t.constData(), z.constData()) != 0) {
            *grund = Grund(errno);
            ::unlink(a.constData());
            return false;
        }
        r->alt = alt;
        ::lstat(a.constData(), &r->altSt);
        return true;
    }
    *grund = Grund(EEXIST);
    return false;
}

// A removal among the outputs: the earlier file is only moved aside under a hidden name, so
// that it can come back. False when it cannot be moved (it then stays, as a removal that
// failed always left it).
bool Beiseitelegen(const QString& ziel, Rückweg* r)
{
    AusgabeordnerVermerken(QFileInfo(ziel).absolutePath());
    const QByteArray z = QFile::encodeName(ziel);
    r->ziel = ziel;
    for (int versuch = 0; versuch < 16; ++versuch) {
        r->alt = TemporärerName(ziel);
        const QByteArray a = QFile::encodeName(r->alt);
        int ok = ::renameat2(AT_FDCWD, z.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE);
        if (ok != 0 && OhneTausch(errno))
            ok = std::rename(z.constData(), a.constData());   // a unique name no file has yet
        if (ok == 0)
            return ::lstat(a.constData(), &r->altSt) == 0;
        if (errno != EEXIST)
            break;
    }
    return false;
}

// Brings back what stood at the target before (a later output could not take its place): the
// new file goes while the name still holds it, a removed file comes back while its name is
// free. What cannot come back is never left under the hidden name: it gets a visible one.
void Zurücknehmen(const Rückweg& r)
{
    const QByteArray z = QFile::encodeName(r.ziel), a = QFile::encodeName(r.alt);
    const bool altDa = !r.alt.isEmpty() && IstDatei(a, r.altSt);
    if (!r.neu) {
        if (!altDa || ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, z.constData(), RENAME_NOREPLACE) == 0)
            return;
        struct stat st;
        if (OhneTausch(errno) && ::lstat(z.constData(), &st) != 0 && errno == ENOENT &&
            std::rename(a.constData(), z.constData()) == 0)
            return;
        Retten(a, r.ziel);
        return;
    }
    if (!IstDatei(z, r.neuSt)) {
        // Another file took the name meanwhile: it stays there.
        if (altDa)
            Retten(a, r.ziel);
        return;
    }
    if (r.alt.isEmpty()) {
        ::unlink(z.constData());
        return;
    }
    if (!altDa)
        return;
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
        if (IstDatei(a, r.neuSt))
            ::unlink(a.constData());
        else
            Retten(a, r.ziel);
        return;
    }
    if (!OhneTausch(errno) || std::rename(a.constData(), z.constData()) != 0)
        Retten(a, r.ziel);
}

// Every output stands: the earlier files kept meanwhile go.
void Abschließen(const Rückweg& r)
{
    const QByteArray a = QFile::encodeName(r.alt);
    if (!r.alt.isEmpty() && IstDatei(a, r.altSt))
        ::unlink(a.constData());
}

}  // namespace

ZurückgehalteneAusgaben::ZurückgehalteneAusgaben() = default;

ZurückgehalteneAusgaben::~ZurückgehalteneAusgaben() { Verwerfen(); }

void ZurückgehalteneAusgaben::Halten(std::unique_ptr<AtomarDatei> fertig)
{
    if (!fertig || !fertig->IstFertig())
        return;   // the destructor drops what never became whole
    const QString ziel = fertig->Ziel();
    ausgaben.push_back({ziel, std::move(fertig), nullptr});
}

void ZurückgehalteneAusgaben::EntfernenHalten(const QString& ziel, std::function<bool(const QString&)> veraltet)
{
    if (veraltet)
        ausgaben.push_back({ziel, nullptr, std::move(veraltet)});
}

bool ZurückgehalteneAusgaben::InhaltÖffnen(const QString& ziel, QFile& ein) const
{
    for (const Ausgabe& a : ausgaben)
        if (a.datei && a.ziel == ziel)
            return a.datei->InhaltÖffnen(ein);
    return false;
}

bool ZurückgehalteneAusgaben::Einsetzen(QString* fehler)
{
    // Taken out first: whatever happens below, nothing is placed twice.
    std::vector<Ausgabe> l;
    l.swap(ausgaben);
    std::vector<Rückweg> wege;
    for (Ausgabe& a : l) {
        Rückweg r;
        if (!a.datei) {
            if (a.veraltet(a.ziel) && Beiseitelegen(a.ziel, &r))
                wege.push_back(r);
            continue;
        }
        AtomarDatei& d = *a.datei;
        QString grund = QStringLiteral("Die Datei ist nicht fertig geschrieben");
        if (d.fertig_ && Platzieren(d.temp_, d.ziel_, &r, &grund)) {
            // The temporary's name now holds the earlier file, if any: it is no longer this file's.
            d.temp_.clear();
            d.fertig_ = false;
            d.InhaltSchließen();
            wege.push_back(r);
            continue;
        }
        d.Scheitern(grund);
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + a.ziel + QStringLiteral(" kann nicht ersetzt werden: ") + grund +
                      QLatin1Char(']');
        // All or none: what was placed before goes back. This one and those after it go with `l`.
        for (auto i = wege.rbegin(); i != wege.rend(); ++i)
            Zurücknehmen(*i);
        return false;
    }
    for (const Rückweg& r : wege)
        Abschließen(r);
    for (const Rückweg& r : wege)
        if (r.neu)
            NachDemEinsetzen(r.ziel);
    return true;
}

void ZurückgehalteneAusgaben::Verwerfen()
{
    std::vector<Ausgabe> l;
    l.swap(ausgaben);
}

ZurückgehalteneAusgaben& LaufAusgaben()
{
    static ZurückgehalteneAusgaben a;
    return a;
}

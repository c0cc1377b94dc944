// The taking back of one output or removal of a held run, and the judgement of what it left at
// the target's name.
#include "common/atomar/intern.h"
#include "common/atomar/rueckweg.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

namespace {

// The new file of `r` as it was complete: the same file, written by nobody since.
bool IstNeu(const struct stat& st, const Rückweg& r)
{
    return st.st_dev == r.neuGerät && st.st_ino == r.neuKnoten && schreibstand::WieAbgedruckt(r.neuStand, st);
}

bool IstNeu(const QByteArray& pfad, const Rückweg& r)
{
    struct stat st;
    return ::lstat(pfad.constData(), &st) == 0 && IstNeu(st, r);
}

// The new file at the target's name, the user's sees, provably as the run placed it: where its
// placement is noted and the times tell, by its change time as the placement left it, which a
// user's write moves even when it sets the modification time back; else by its content, which
// the note holds from before the placement (a run killed right after its output took the name,
// a file a later placement moved, times of whole seconds). A file the note cannot prove the
// run's is the user's.
bool AmZielNeu(const QByteArray& pfad, const Rückweg& r)
{
    struct stat st;
    if (::lstat(pfad.constData(), &st) != 0 || !IstNeu(st, r))
        return false;
    if (r.platz == Rückweg::Platz::Gesetzt && !GanzeSekunden(st))
        return st.st_ctim.tv_sec == r.platzVerändert.tv_sec && st.st_ctim.tv_nsec == r.platzVerändert.tv_nsec;
    if (!r.inhalt.isEmpty())
        return Inhaltssumme(pfad, st) == r.inhalt;
    // A note of an earlier version, which recorded neither: its size and times alone judge it.
    return r.platz == Rückweg::Platz::Ungeprüft;
}

// The earlier file as the note recorded it: the same file, written by nobody since.
bool IstVorher(const struct stat& st, const Rückweg& r)
{
    return r.vorher == Rückweg::Vorher::Datei && st.st_dev == r.vorherGerät && st.st_ino == r.vorherKnoten &&
           schreibstand::WieAbgedruckt(r.vorherStand, st);
}

// Where the earlier file lies beside the target under a rescue name ("<name>.gerettet…") that a
// take-back killed before its note went gave it.
QStringList GerettetFinden(const Rückweg& r)
{
    const QByteArray z = QFile::encodeName(QFileInfo(r.ziel).absoluteFilePath());
    const qsizetype schnitt = z.lastIndexOf('/') + 1;
    const QByteArray ordner = z.left(schnitt), stamm = RettungsStamm(z.mid(schnitt));
    QStringList gefunden;
    DIR* d = ::opendir(ordner.constData());
    if (!d)
        return gefunden;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        struct stat st;
        if (name.startsWith(stamm) && ::lstat((ordner + name).constData(), &st) == 0 && IstVorher(st, r))
            gefunden << QFile::decodeName(ordner + name);
    }
    ::closedir(d);
    return gefunden;
}

bool Frei(const QByteArray& pfad)
{
    struct stat st;
    return ::lstat(pfad.constData(), &st) != 0 && errno == ENOENT;
}

// The entry at `b` is a second name or a copy of the entry at `a`: the same file, two links
// that lead to the same place, or two regular files of the same bytes.
bool Abbild(const QByteArray& a, const QByteArray& b)
{
    struct stat sa, sb;
    if (::lstat(a.constData(), &sa) != 0 || ::lstat(b.constData(), &sb) != 0)
        return false;
    if (Gleich(sa, sb))
        return true;
    if (S_ISLNK(sa.st_mode) && S_ISLNK(sb.st_mode)) {
        char wa[4096], wb[4096];
        const ssize_t na = ::readlink(a.constData(), wa, sizeof wa), nb = ::readlink(b.constData(), wb, sizeof wb);
        return na >= 0 && na == nb && na < ssize_t(sizeof wa) && std::equal(wa, wa + na, wb);
    }
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    const int fa = ::open(a.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    const int fb = ::open(b.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    bool gleich = fa >= 0 && fb >= 0;
    char pa[1 << 15], pb[1 << 15];
    while (gleich) {
        const ssize_t na = ::read(fa, pa, sizeof pa);
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t n = ::read(fb, pb + nb, size_t(na - nb));
            if (n <= 0)
                break;
            nb += n;
        }
        if (na < 0 || nb != na || !std::equal(pa, pa + na, pb))
            gleich = false;
        else if (na == 0)
            break;
    }
    if (gleich) {
        char rest;
        gleich = ::read(fb, &rest, 1) == 0;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return gleich;
}

// What holds the name `pfad` now.
Belegung BelegungVon(const QByteArray& pfad)
{
    struct stat st;
    if (::lstat(pfad.constData(), &st) != 0)
        return Belegung::Frei;
    const bool eigen = st.st_uid == ::geteuid();
    if (S_ISLNK(st.st_mode))
        return eigen ? Belegung::Verknüpfung : Belegung::FremdeVerknüpfung;
    if (S_ISDIR(st.st_mode))
        return Belegung::Ordner;
    if (S_ISREG(st.st_mode))
        return eigen ? Belegung::EigeneDatei : Belegung::FremdeDatei;
    return Belegung::Anderes;
}

std::atomic<bool>& Vorgegeben()
{
    static std::atomic<bool> ja{false};
    return ja;
}

}  // namespace

void GanzeSekundenVorgeben(bool ja) { Vorgegeben() = ja; }

bool atomar::GanzeSekunden(const struct stat& st)
{
    return Vorgegeben() || (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0);
}

QByteArray atomar::Inhaltssumme(int fd)
{
    // The system's SHA-256, which uses the processor's own instructions: every output of a run
    // is summed before it is placed.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> summe(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ganz = summe && EVP_DigestInit_ex(summe.get(), EVP_sha256(), nullptr) == 1;
    char puffer[1 << 16];
    for (off_t stelle = 0; ganz;) {
        const ssize_t n = ::pread(fd, puffer, sizeof puffer, stelle);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ganz = n == 0;
            break;
        }
        ganz = EVP_DigestUpdate(summe.get(), puffer, size_t(n)) == 1;
        stelle += n;
    }
    QByteArray ergebnis(32, '\0');
    unsigned int länge = 0;
    if (!ganz || EVP_DigestFinal_ex(summe.get(), reinterpret_cast<unsigned char*>(ergebnis.data()), &länge) != 1 ||
        länge != 32)
        return QByteArray();
    return ergebnis;
}

QByteArray atomar::Inhaltssumme(const QByteArray& pfad, const struct stat& st)
{
    const int fd = ::open(pfad.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    struct stat da;
    const QByteArray summe = ::fstat(fd, &da) == 0 && S_ISREG(da.st_mode) && Gleich(da, st) ? Inhaltssumme(fd) : QByteArray();
    ::close(fd);
    return summe;
}

namespace {

// The ways of one group at one target: which new file of theirs a file is, and what each found
// there before it.
struct Gruppe
{
    const std::vector<Rückweg>& wege;

    // The new file of one of them as it was complete. (Not a copy found by its bytes: an earlier
    // output of the same delivery has them too.)
    const Rückweg* NeuVon(const struct stat& st) const
    {
        for (const Rückweg& r : wege)
            if (IstNeu(st, r))
                return &r;
        return nullptr;
    }
    // What `r` recorded at the target is an earlier file, not the new file of another of them
    // (which a run beside it placed before it).
    bool FrühereDatei(const Rückweg& r) const
    {
        if (r.vorher != Rückweg::Vorher::Datei)
            return false;
        for (const Rückweg& w : wege)
            if (w.neuGerät == r.vorherGerät && w.neuKnoten == r.vorherKnoten)
                return false;
        return true;
    }
};

}  // namespace

Rücknahme Zurücklegen(const Rückweg& r)
{
    if (r.Ausgabe())
        return Zurücklegen(std::vector<Rückweg>{r});
    const QByteArray z = QFile::encodeName(r.ziel), a = QFile::encodeName(r.alt);
    Rücknahme t;
    t.ziel = r.ziel;
    struct stat st;
    // A reservation of the target's name that a process killed in the middle of giving it left.
    if (::lstat(z.constData(), &st) == 0 && IstReservierung(st))
        ::unlink(z.constData());
    // A removed file comes back while its name is free; a file that took the name meanwhile
    // stays. Without the removed file under its hidden name the removal never happened.
    if (::lstat(a.constData(), &st) != 0) {
        t.NachherFesthalten();
        return t;
    }
    t.frühere = true;
    Moment(Einsetzmoment::VorDemBlick);
    const int e = NeuBenennen(a, z);
    if (e != 0 && e != ENOENT) {
        int nummer = 0;
        const QString g = Retten(a, r.ziel, &nummer);
        if (!g.isEmpty())
            t.früher << g;
        else if (nummer != ENOENT)
            t.art = Rücknahmeart::Offen;
        if (t.art != Rücknahmeart::Offen)
            t.art = Rücknahmeart::Behalten;
    }
    if (t.art == Rücknahmeart::Behalten)
        t.belegung = BelegungVon(z);
    t.NachherFesthalten();
    return t;
}

Rücknahme Zurücklegen(const std::vector<Rückweg>& wege)
{
    const Gruppe gruppe{wege};
    const QString& ziel = wege.front().ziel;
    const QByteArray z = QFile::encodeName(ziel);
    Rücknahme t;
    t.ziel = ziel;
    bool ganz = true;
    bool amNamen = false;   // the earlier file stands at the target's name again, or never left it
    // A file under a hidden name that cannot come back to the target gets a visible name.
    const auto retten = [&](const QByteArray& versteckt, QStringList* wohin) {
        int nummer = 0;
        const QString g = Retten(versteckt, ziel, &nummer);
        if (!g.isEmpty())
            *wohin << g;
        else if (nummer != ENOENT)
            ganz = false;
    };
    // The new file of one of them at the target, provably as its run placed it.
    const auto obenAuf = [&]() -> const Rückweg* {
        for (const Rückweg& r : wege)
            if (AmZielNeu(z, r))
                return &r;
        return nullptr;
    };
    struct stat st;
    // A reservation of the target's name that a process killed in the middle of giving it left.
    if (::lstat(z.constData(), &st) == 0 && IstReservierung(st))
        ::unlink(z.constData());
    // The hidden names of the group, each once: the new files' (which, once exchanged, hold
    // what each placement replaced) and the second places.
    std::vector<std::pair<QByteArray, bool>> versteckte;   // and whether it is a second place
    for (const Rückweg& r : wege)
        for (const auto& name : {std::pair{QFile::encodeName(r.neu), false}, std::pair{QFile::encodeName(r.alt), true}})
            if (std::none_of(versteckte.begin(), versteckte.end(), [&](const auto& v) { return v.first == name.first; }))
                versteckte.push_back(name);
    // No new file ever took its place: the target holds what it held before the runs.
    bool keinerGesetzt = true;
    for (const Rückweg& r : wege)
        keinerGesetzt = keinerGesetzt && IstNeu(QFile::encodeName(r.neu), r);
    amNamen = keinerGesetzt;
    Moment(Einsetzmoment::VorDemBlick);
    // Only a new file as it was complete goes from the target: one written since (in place, or a
    // new file that got the freed inode) is the user's and stays. Of runs beside each other on
    // one target, the last one's file stands there, and what the first replaced comes back in
    // one step; the files of the runs between lie under hidden names and go below.
    if (const Rückweg* oben = obenAuf()) {
        struct stat neuSt {};
        neuSt.st_dev = oben->neuGerät;
        neuSt.st_ino = oben->neuKnoten;
        // The earlier file: what waits under a hidden name and is no new file of theirs, nor a
        // second name or copy of what stands at the target; without one, none stood there. The
        // last run's own names first: what it replaced is the file to come back, also when that
        // is the output of a run beside it that has not ended.
        std::vector<std::pair<QByteArray, bool>> reihe{{QFile::encodeName(oben->neu), false},
                                                       {QFile::encodeName(oben->alt), true}};
        reihe.insert(reihe.end(), versteckte.begin(), versteckte.end());
        QByteArray früher;
        for (const auto& v : reihe)
            if (::lstat(v.first.constData(), &st) == 0 && !Gleich(st, neuSt) && !gruppe.NeuVon(st) &&
                !(v.second && Abbild(z, v.first))) {
                früher = v.first;
                break;
            }
        if (früher.isEmpty()) {
            QString g;
            if (!EntfernenWennDatei(ziel, neuSt, &g, &oben->neuStand))
                ganz = false;
            if (!g.isEmpty())
                t.andere << g;
        } else {
            t.frühere = true;
            Moment(Einsetzmoment::VorDemTausch);
            if (::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
                Moment(Einsetzmoment::NachDemTausch);
                // Another file had taken the target's name between the look and the exchange (or
                // the new file was written meanwhile): it gets it back, and the earlier file a
                // visible name below.
                if (::lstat(früher.constData(), &st) == 0 && !IstNeu(st, *oben))
                    ::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE);
                else
                    amNamen = true;
            } else if (OhneTausch(errno) && AmZielNeu(z, *oben)) {
                // A file system that cannot exchange names: the last look and the rename are two steps.
                amNamen = std::rename(früher.constData(), z.constData()) == 0;
            }
        }
    }
    // What is left under the hidden names: the new files go (killed runs' outputs, also one a
    // later run replaced), and a second name or copy of what stands at the target (made before a
    // replacement where names cannot be exchanged). Anything else is the earlier file: it comes
    // back to the target while that name is free (the user removed the placed output), else it
    // gets a visible name beside it.
    for (const auto& [h, zweiter] : versteckte) {
        if (::lstat(h.constData(), &st) != 0)
            continue;
        if (gruppe.NeuVon(st)) {
            ::unlink(h.constData());
            continue;
        }
        t.frühere = true;
        if (zweiter && Abbild(z, h)) {
            ::unlink(h.constData());
            amNamen = true;
        } else if (Frei(z) && NeuBenennen(h, z) == 0) {
            amNamen = true;
        } else {
            retten(h, &t.früher);
        }
    }
    // What the take-back left at the target: without an earlier file the name is as before the
    // runs while it is free. What the first of them found there is the earlier file: at the
    // name, as it was, it is back (also when a take-back killed before its note went had put it
    // there already); not back and not rescued now, a take-back before this one gave it a
    // visible name.
    for (const Rückweg& r : wege) {
        if (!gruppe.FrühereDatei(r))
            continue;
        t.frühere = true;
        amNamen = amNamen || (::lstat(z.constData(), &st) == 0 && IstVorher(st, r));
    }
    if (!amNamen && t.früher.isEmpty())
        for (const Rückweg& r : wege)
            if (gruppe.FrühereDatei(r))
                for (const QString& g : GerettetFinden(r))
                    if (!t.früher.contains(g))
                        t.früher << g;
    // A file that got a visible name is said, so the name is not said to be as before then.
    if (!ganz || obenAuf())
        t.art = Rücknahmeart::Offen;
    else if ((amNamen || (!t.frühere && Frei(z))) && t.früher.isEmpty() && t.andere.isEmpty())
        t.art = Rücknahmeart::WieVorher;
    else
        t.art = Rücknahmeart::Behalten;
    if (t.art == Rücknahmeart::Behalten)
        t.belegung = BelegungVon(z);
    t.NachherFesthalten();
    return t;
}

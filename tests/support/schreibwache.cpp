// schreibwache: runs one test (a program and its arguments) so that whatever its processes
// write outside TMPDIR is seen, and only that.
//
//     schreibwache [--quelle ORDNER] [--bau ORDNER] [--heim ORDNER]... [--name TEST] [--] PROGRAMM ARG...
//     schreibwache --pruefen [--quelle ORDNER] [--bau ORDNER]
//
// The test gets a mount namespace of its own (as root directly; for a user who is not root,
// when KATAVO_WACHE_ALS_BENUTZER=1 asks for it, in a user namespace where it is root for the
// mounts, and a nested one that maps it back to its own uid and gid, so that the test sees
// itself as the user it is; there root's folders show as another user's, so by default a user
// who is not root runs the tests unwatched). There each watched place is an overlay:
// its lower layer is the real folder, its upper layer lies on a tmpfs of this process and
// collects exactly what the test's processes wrote there; the real TMPDIR (and every mount
// below a watched place) is bound back over its own path, so the test's big data goes to the
// real disk and its TMPDIR is the real one. Watched are the user's real home (the password
// database's, each --heim, and $HOME when it lies outside TMPDIR), the folder that holds the
// checkout (the checkout and the build alone when that is / or /tmp), /tmp, /var/tmp and
// /dev/shm. Writes of any other process (the user's shell, a program the user started, ctest
// itself) go to the real folders and are never seen.
//
// The test runs in a PID namespace of its own with a fresh /proc: when its first process ends,
// every process it left goes with it, and so does everything when this process is killed (its
// ctest timeout), so that nothing of a test outlives it; the namespaces go with their last
// process, and with them the mounts.
//
// Then every entry of the upper layers is a finding: a new or changed file, a new folder, a
// removed entry. A folder that was only copied up to hold a finding is none itself, nor is one
// where a file was made and removed again; one whose rights or owner changed is one. The
// findings are printed to stderr, at most kGenannt, and the exit code is 1 when the test
// itself passed. The test's own exit code or signal is passed on otherwise.
//
// Where the system gives no such namespace (no user namespaces, no overlay), the test runs
// unwatched, silently; --pruefen says what is watched and what is not (exit 77 when something
// is not), which one test of the suite reports once per run.
#include "common/zitat.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <linux/mount.h>

namespace {

constexpr int kGenannt = 20;        // findings listed; the rest are counted
constexpr int kNichtBewacht = 77;   // --pruefen: something is not watched (ctest's skip code)
constexpr const char* kAlsBenutzer = "KATAVO_WACHE_ALS_BENUTZER";   // watch a user who is not root

int FsOpen(const char* fs) { return static_cast<int>(syscall(SYS_fsopen, fs, FSOPEN_CLOEXEC)); }
int FsConfig(int fd, unsigned cmd, const char* key, const void* wert, int aux)
{
    return static_cast<int>(syscall(SYS_fsconfig, fd, cmd, key, wert, aux));
}
int FsMount(int fd) { return static_cast<int>(syscall(SYS_fsmount, fd, FSMOUNT_CLOEXEC, 0)); }
int MoveMount(int von, const char* ziel)
{
    return static_cast<int>(syscall(SYS_move_mount, von, "", AT_FDCWD, ziel, MOVE_MOUNT_F_EMPTY_PATH));
}
int OpenTree(const char* pfad)
{
    return static_cast<int>(syscall(SYS_open_tree, AT_FDCWD, pfad, OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE));
}

std::string Name(const std::string& bytes)
{
    return NamensText(QByteArray::fromStdString(bytes)).toStdString();
}

std::string Echt(const std::string& pfad)
{
    char* r = realpath(pfad.c_str(), nullptr);
    if (!r)
        return {};
    std::string s(r);
    free(r);
    return s;
}

// `innen` is `ort` or lies below it.
bool Unter(const std::string& innen, const std::string& ort)
{
    if (ort == "/")
        return true;
    return innen == ort || (innen.size() > ort.size() && innen.compare(0, ort.size(), ort) == 0 && innen[ort.size()] == '/');
}

std::string Eltern(const std::string& pfad)
{
    const auto i = pfad.rfind('/');
    return i == 0 || i == std::string::npos ? std::string("/") : pfad.substr(0, i);
}

// Keeps of nested places only the outer one.
std::vector<std::string> Äußere(std::vector<std::string> orte)
{
    std::sort(orte.begin(), orte.end());
    orte.erase(std::unique(orte.begin(), orte.end()), orte.end());
    std::vector<std::string> aussen;
    for (const auto& o : orte)
        if (std::none_of(aussen.begin(), aussen.end(), [&](const std::string& a) { return Unter(o, a); }))
            aussen.push_back(o);
    return aussen;
}

// The mount points of this namespace (mountinfo spells blanks and the like as \ooo).
std::vector<std::string> Einhängepunkte()
{
    std::vector<std::string> punkte;
    FILE* f = fopen("/proc/self/mountinfo", "re");
    if (!f)
        return punkte;
    char* zeile = nullptr;
    size_t n = 0;
    while (getline(&zeile, &n, f) > 0) {
        char* feld = zeile;
        for (int i = 0; i < 4 && feld; ++i) {
            feld = strchr(feld, ' ');
            if (feld)
                ++feld;
        }
        if (!feld)
            continue;
        std::string p;
        for (const char* c = feld; *c && *c != ' '; ++c) {
            if (c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] && c[3]) {
                p += static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0'));
                c += 3;
            } else {
                p += *c;
            }
        }
        punkte.push_back(p);
    }
    free(zeile);
    fclose(f);
    return punkte;
}

bool Schreiben(const char* datei, const std::string& text)
{
    const int fd = open(datei, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool gut = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return gut;
}

// Maps `innen` of a user namespace just made to `aussen` of its parent, for uid and gid.
bool Abbilden(uid_t uidInnen, uid_t uidAussen, gid_t gidInnen, gid_t gidAussen)
{
    return Schreiben("/proc/self/setgroups", "deny")
        && Schreiben("/proc/self/uid_map", std::to_string(uidInnen) + " " + std::to_string(uidAussen) + " 1")
        && Schreiben("/proc/self/gid_map", std::to_string(gidInnen) + " " + std::to_string(gidAussen) + " 1");
}

struct Ort {
    std::string pfad;
    size_t nr = 0;    // its layers' folders in the upper tmpfs
    int unten = -1;   // the real folder, opened before the overlay covers it
    struct stat stand {};
    mode_t zugang = 0;   // what the user may do in the real folder (rwx as the owner's bits)
};

struct Wache {
    std::vector<Ort> orte;
    int oben = -1;                    // the tmpfs of the upper layers
    bool benutzer = false;            // in a user namespace mapped back for the test
    uid_t uid = 0;
    gid_t gid = 0;
    std::string fehlt;                // what is not watched, and why
    std::vector<std::string> hinweise;  // places that cannot be watched, and why
};

std::vector<std::string> Orte(const std::string& tmpdir, const std::string& quelle, const std::string& bau,
                              const std::vector<std::string>& heime)
{
    std::vector<std::string> roh = heime;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        roh.push_back(pw->pw_dir);
    if (const char* home = getenv("HOME"); home && *home)
        roh.push_back(home);
    if (!quelle.empty()) {
        const std::string q = Echt(quelle);
        const std::string eltern = Eltern(q);
        if (eltern == "/" || eltern == "/tmp") {
            roh.push_back(q);
            if (!bau.empty())
                roh.push_back(bau);
        } else {
            roh.push_back(eltern);
        }
    }
    for (const char* o : {"/tmp", "/var/tmp", "/dev/shm"})
        roh.push_back(o);
    std::vector<std::string> orte;
    for (const auto& r : roh) {
        const std::string e = Echt(r);
        if (e.empty() || e == "/" || (!tmpdir.empty() && Unter(e, tmpdir)))
            continue;
        struct stat s {};
        if (stat(e.c_str(), &s) == 0 && S_ISDIR(s.st_mode))
            orte.push_back(e);
    }
    return Äußere(orte);
}

// The overlay of one place, its layers in folder `nr` of the upper tmpfs.
bool Überlagern(Wache& w, const Ort& o, std::string* warum)
{
    const std::string u = "u" + std::to_string(o.nr), a = "a" + std::to_string(o.nr);
    if (mkdirat(w.oben, u.c_str(), 0700) != 0 || mkdirat(w.oben, a.c_str(), 0700) != 0) {
        *warum = "kein Ordner im tmpfs";
        return false;
    }
    // The overlay's root shows the upper root's rights and owner: those of the real folder.
    if (fchownat(w.oben, u.c_str(), o.stand.st_uid, o.stand.st_gid, 0) == 0)
        fchmodat(w.oben, u.c_str(), o.stand.st_mode & 07777, 0);
    else
        // a folder of an owner the user namespace does not know (root's /tmp, /work) shows
        // as its user's own: its owner's rights are what the user may do there, so that a
        // test meets the same refusal as outside
        fchmodat(w.oben, u.c_str(), (o.stand.st_mode & 07077) | o.zugang, 0);
    const int ov = FsOpen("overlay");
    if (ov < 0) {
        *warum = "kein overlay";
        return false;
    }
    const int ufd = openat(w.oben, u.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int afd = openat(w.oben, a.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string upath = "/proc/self/fd/" + std::to_string(ufd), apath = "/proc/self/fd/" + std::to_string(afd);
    bool gut = FsConfig(ov, FSCONFIG_SET_STRING, "source", "schreibwache", 0) == 0
        && FsConfig(ov, FSCONFIG_SET_STRING, "lowerdir+", o.pfad.c_str(), 0) == 0
        && FsConfig(ov, FSCONFIG_SET_STRING, "upperdir", upath.c_str(), 0) == 0
        && FsConfig(ov, FSCONFIG_SET_STRING, "workdir", apath.c_str(), 0) == 0
        && FsConfig(ov, FSCONFIG_SET_FLAG, "userxattr", nullptr, 0) == 0
        && FsConfig(ov, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) == 0;
    int m = -1;
    if (gut) {
        m = FsMount(ov);
        gut = m >= 0 && MoveMount(m, o.pfad.c_str()) == 0;
    }
    if (!gut)
        *warum = std::string("overlay: ") + strerror(errno);
    if (m >= 0)
        close(m);
    close(ov);
    close(ufd);
    close(afd);
    return gut;
}

// Sets up the namespace and its overlays; false (with w.fehlt) when the system gives none.
// Nothing is mounted outside this process's namespace whatever fails.
bool Einrichten(Wache& w, const std::string& tmpdir, const std::vector<std::string>& orte)
{
    std::vector<mode_t> zugänge;   // asked before the user namespace makes the user root
    for (const auto& o : orte)
        zugänge.push_back((access(o.c_str(), R_OK) == 0 ? S_IRUSR : 0) | (access(o.c_str(), W_OK) == 0 ? S_IWUSR : 0)
                          | (access(o.c_str(), X_OK) == 0 ? S_IXUSR : 0));
    w.uid = getuid();
    w.gid = getgid();
    w.benutzer = geteuid() != 0;
    if (w.benutzer && !getenv(kAlsBenutzer)) {
        // A user namespace knows only the user's own ids: root's folders ("/", /home, /tmp)
        // show there as another user's (nobody), and a test of the program's checks for
        // folders that no one else can change goes red for good code.
        w.fehlt = std::string("als Benutzer ohne root zeigt ein Benutzer-Namensraum die Ordner von root als die eines anderen; ") + kAlsBenutzer + "=1 bewacht trotzdem";
        return false;
    }
    if (unshare(CLONE_NEWNS | (w.benutzer ? CLONE_NEWUSER : 0)) != 0) {
        w.fehlt = w.benutzer ? "kein Benutzer-Namensraum" : "kein Mount-Namensraum";
        return false;
    }
    if (w.benutzer && !Abbilden(0, w.uid, 0, w.gid)) {
        w.fehlt = "Benutzer-Namensraum nicht abzubilden";
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        w.fehlt = "Einhängungen nicht privat zu machen";
        return false;
    }
    const int fs = FsOpen("tmpfs");
    if (fs < 0 || FsConfig(fs, FSCONFIG_SET_STRING, "mode", "0700", 0) != 0
        || FsConfig(fs, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) != 0 || (w.oben = FsMount(fs)) < 0) {
        w.fehlt = "kein tmpfs";
        return false;
    }
    close(fs);
    // What is bound back after the overlays: every mount below a place, and TMPDIR.
    std::vector<std::string> zurück;
    for (const auto& p : Einhängepunkte())
        for (const auto& o : orte)
            if (p != o && Unter(p, o))
                zurück.push_back(p);
    if (!tmpdir.empty())
        for (const auto& o : orte)
            if (Unter(tmpdir, o))
                zurück.push_back(tmpdir);
    zurück = Äußere(zurück);
    std::vector<std::pair<std::string, int>> bäume;
    for (const auto& z : zurück) {
        const int t = OpenTree(z.c_str());
        if (t < 0) {
            w.fehlt = "nicht zurückzubinden: " + Name(z);
            return false;
        }
        bäume.emplace_back(z, t);
    }
    for (size_t i = 0; i < orte.size(); ++i) {
        Ort o;
        o.pfad = orte[i];
        o.nr = i;
        o.zugang = zugänge[i];
        o.unten = open(o.pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (o.unten < 0 || fstat(o.unten, &o.stand) != 0)
            continue;
        std::string warum;
        if (!Überlagern(w, o, &warum)) {
            w.hinweise.push_back(Name(o.pfad) + " (" + warum + ")");
            close(o.unten);
            continue;
        }
        w.orte.push_back(o);
    }
    for (const auto& [z, t] : bäume) {
        if (MoveMount(t, z.c_str()) != 0) {
            w.fehlt = "nicht zurückzubinden: " + Name(z);
            return false;
        }
        close(t);
    }
    return true;
}

struct Befunde {
    std::vector<std::string> liste;
    long anzahl = 0;
    void add(const std::string& pfad, const char* art)
    {
        if (++anzahl <= kGenannt)
            liste.push_back(Name(pfad) + " (" + art + ")");
    }
};

bool Undurchsichtig(int dir)
{
    char wert[4] = {};
    return fgetxattr(dir, "user.overlay.opaque", wert, sizeof wert) > 0 && wert[0] == 'y';
}

// Walks the upper folder `oben` of `rel` (relative to the place), comparing with the real one.
// Returns whether it found something.
bool Durchgehen(const Ort& o, int oben, const std::string& rel, Befunde& b)
{
    DIR* d = fdopendir(oben);
    if (!d) {
        close(oben);
        return false;
    }
    bool gefunden = false;
    while (dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        const std::string r = rel.empty() ? std::string(e->d_name) : rel + "/" + e->d_name;
        const std::string pfad = (o.pfad == "/" ? "" : o.pfad) + "/" + r;
        struct stat s {}, alt {};
        if (fstatat(dirfd(d), e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool war = fstatat(o.unten, r.c_str(), &alt, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISCHR(s.st_mode) && s.st_rdev == 0) {   // a whiteout
            if (war) {
                b.add(pfad, "entfernt");
                gefunden = true;
            }
            continue;
        }
        gefunden = true;
        if (!war) {
            b.add(pfad, "neu");
            continue;
        }
        if (!S_ISDIR(s.st_mode) || !S_ISDIR(alt.st_mode)) {
            b.add(pfad, "geändert");
            continue;
        }
        const int unter = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (unter < 0)
            continue;
        if (Undurchsichtig(unter)) {
            close(unter);
            b.add(pfad, "geändert");
            continue;
        }
        if (!Durchgehen(o, unter, r, b)) {
            // copied up with nothing in it: its rights or owner changed, or something was
            // made and removed again there (a start's probe of its write access), which
            // leaves nothing and is none
            if (s.st_mode != alt.st_mode || s.st_uid != alt.st_uid || s.st_gid != alt.st_gid)
                b.add(pfad, "geändert");
            else
                gefunden = false;
        }
    }
    closedir(d);
    return gefunden;
}

Befunde Auswerten(const Wache& w)
{
    Befunde b;
    for (const auto& o : w.orte) {
        const int u = openat(w.oben, ("u" + std::to_string(o.nr)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (u >= 0)
            Durchgehen(o, u, {}, b);
    }
    return b;
}

int Entfernen(const char* pfad, const struct stat*, int, FTW*)
{
    remove(pfad);
    return 0;
}

// When TMPDIR is a watched place itself (not set: /tmp), the test gets a folder of its own
// there as its TMPDIR, so that what it writes beside it in /tmp is seen; it is removed at the
// end with whatever the test left in it.
std::string EigenesTmpdir(const std::string& tmpdir)
{
    for (const char* o : {"/tmp", "/var/tmp", "/dev/shm"})
        if (tmpdir == Echt(o)) {
            std::string muster = tmpdir + "/schreibwache-XXXXXX";
            struct stat s {};
            if (stat(tmpdir.c_str(), &s) != 0 || !mkdtemp(muster.data()))
                return {};
            // with the rights of the folder it stands for: other users pass it as they pass /tmp
            chmod(muster.c_str(), s.st_mode & 07777);
            if (setenv("TMPDIR", muster.c_str(), 1) == 0)
                return muster;
        }
    return {};
}

// Removes the test's own TMPDIR: its content by its path, the folder itself in the real folder
// that holds it (here it is a mount point, bound back over the overlay).
void TmpdirEntfernen(const Wache& w, const std::string& eigenes)
{
    nftw(eigenes.c_str(), Entfernen, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    for (const auto& o : w.orte)
        if (Unter(eigenes, o.pfad) && eigenes != o.pfad)
            unlinkat(o.unten, eigenes.c_str() + o.pfad.size() + 1, AT_REMOVEDIR);
    rmdir(eigenes.c_str());   // unwatched: no mount there
}

[[noreturn]] void Starten(char** argv)
{
    execvp(argv[0], argv);
    fprintf(stderr, "schreibwache: %s nicht zu starten: %s\n", Name(argv[0]).c_str(), strerror(errno));
    _exit(127);
}

// The first process of the PID namespace: a fresh /proc for it, then the test; it ends with
// the test (and so does everything the test left), its status written to `melder`.
[[noreturn]] void Anfang(const Wache& w, char** argv, int melder, bool eigenesProc, pid_t wächter)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (eigenesProc) {
        mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr);
        // The test's process ids go on from the watch's own: ids as small as a fresh
        // namespace gives would meet those of a namespace that a test makes itself (a start
        // "on another computer"), which a run outside never does.
        Schreiben("/proc/sys/kernel/ns_last_pid", std::to_string(wächter));
    }
    const pid_t test = fork();
    if (test < 0)
        _exit(127);
    if (test == 0) {
        close(melder);
        if (w.benutzer && (unshare(CLONE_NEWUSER) != 0 || !Abbilden(w.uid, 0, w.gid, 0))) {
            fprintf(stderr, "schreibwache: der Test ist nicht als sein Benutzer zu starten\n");
            _exit(127);
        }
        Starten(argv);
    }
    int status = 0;
    for (;;) {
        int s = 0;
        const pid_t p = wait(&s);
        if (p == test) {
            status = s;
            break;
        }
        if (p < 0 && errno != EINTR)
            break;
    }
    (void)!write(melder, &status, sizeof status);
    _exit(0);
}

int Weitergeben(int status)
{
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The first process of the test's PID namespace, ended when this watch is told to end (its
// starter was killed: the ctest timeout), so that the watch still removes what it made.
pid_t gAnfang = 0;
volatile sig_atomic_t gEnde = 0;
void Beenden(int)
{
    gEnde = 1;
    if (gAnfang > 0)
        kill(gAnfang, SIGKILL);
}

// The watched test: its PID namespace, its end, the findings. The test's exit code or signal
// is given back (a signal by dying of it), 1 for a passed test with findings.
int Bewachen(const Wache& w, char** programm, const std::string& testname, const std::string& eigenes)
{
    int melder[2];
    if (pipe2(melder, O_CLOEXEC) != 0)
        return 125;
    const bool eigeneProzesse = unshare(CLONE_NEWPID) == 0;
    const pid_t ich = getpid();   // as the namespace's first process sees its parent: 0
    const pid_t anfang = fork();
    if (anfang < 0) {
        perror("schreibwache: fork");
        return 125;
    }
    if (anfang == 0) {
        close(melder[0]);
        Anfang(w, programm, melder[1], eigeneProzesse, ich);
    }
    gAnfang = anfang;
    if (gEnde)
        kill(anfang, SIGKILL);
    close(melder[1]);
    int status = 0;
    while (waitpid(anfang, &status, 0) < 0 && errno == EINTR) {
    }
    int teststatus = 0;
    if (read(melder[0], &teststatus, sizeof teststatus) != sizeof teststatus)
        teststatus = status;
    const Befunde b = Auswerten(w);
    const std::string test = Name(testname);
    for (const auto& f : b.liste)
        fprintf(stderr, "Fehler: %s schrieb außerhalb von TMPDIR: %s\n", test.c_str(), f.c_str());
    if (b.anzahl > kGenannt)
        fprintf(stderr, "Fehler: %s schrieb außerhalb von TMPDIR: … und %ld weitere\n", test.c_str(), b.anzahl - kGenannt);
    if (!eigenes.empty())
        TmpdirEntfernen(w, eigenes);
    const int code = Weitergeben(teststatus);
    return code == 0 && b.anzahl > 0 ? 1 : code;
}

std::string TestName(char** argv, const std::string& name)
{
    if (!name.empty())
        return name;
    for (char** a = argv + 1; *a; ++a)
        if (!strncmp(*a, "--gtest_filter=", 15))
            return *a + 15;
    const char* s = strrchr(argv[0], '/');
    return s ? s + 1 : argv[0];
}

}  // namespace

int main(int argc, char** argv)
{
    std::string quelle, bau, name;
    std::vector<std::string> heime;
    bool prüfen = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--pruefen")
            prüfen = true;
        else if ((a == "--quelle" || a == "--bau" || a == "--heim" || a == "--name") && i + 1 < argc) {
            const std::string wert = argv[++i];
            (a == "--quelle" ? quelle : a == "--bau" ? bau : a == "--name" ? name : heime.emplace_back()) = wert;
        } else
            break;
    }
    if (!prüfen && i >= argc) {
        fprintf(stderr, "schreibwache [--quelle ORDNER] [--bau ORDNER] [--heim ORDNER]... [--name TEST] [--] PROGRAMM ARG...\n"
                        "schreibwache --pruefen [--quelle ORDNER] [--bau ORDNER]\n");
        return 64;
    }
    char** programm = argv + i;
    const char* t = getenv("TMPDIR");
    std::string tmpdir = Echt(t && *t ? t : "/tmp");
    const std::string eigenes = EigenesTmpdir(tmpdir);
    if (!eigenes.empty())
        tmpdir = eigenes;
    const std::vector<std::string> orte = Orte(tmpdir, quelle, bau, heime);

    // The watch is set up in a process of its own: where the system refuses a step, this
    // process is still in the namespaces it came with and starts the test there, unwatched.
    int bereit[2];
    if (pipe2(bereit, O_CLOEXEC) != 0)
        Starten(programm);
    const pid_t starter = getpid();
    const pid_t wächter = fork();
    if (wächter == 0) {
        close(bereit[0]);
        struct sigaction ende {};
        ende.sa_handler = Beenden;
        sigaction(SIGHUP, &ende, nullptr);
        sigaction(SIGTERM, &ende, nullptr);
        prctl(PR_SET_PDEATHSIG, SIGHUP);
        // A group of its own: what ends the starter's group (ctest at a test's timeout, Ctrl-C)
        // ends the starter, and the watch then ends the test and removes what it made.
        setpgid(0, 0);
        if (getppid() != starter)
            _exit(125);
        Wache w;
        const bool bewacht = Einrichten(w, tmpdir, orte);
        if (prüfen) {
            for (const auto& o : w.orte)
                printf("bewacht: %s\n", Name(o.pfad).c_str());
            printf("TMPDIR: %s\n", Name(eigenes.empty() ? tmpdir : Echt(t && *t ? t : "/tmp") + " (ein eigener Ordner darin für jeden Test)").c_str());
            for (const auto& h : w.hinweise)
                printf("nicht bewacht: %s\n", h.c_str());
            if (!bewacht)
                printf("nicht bewacht: was die Tests außerhalb von TMPDIR schreiben (%s); sie laufen ohne diese Prüfung\n", w.fehlt.c_str());
            fflush(stdout);
        }
        const char antwort = bewacht ? 'j' : 'n';
        (void)!write(bereit[1], &antwort, 1);
        if (!bewacht || prüfen) {
            if (bewacht && !eigenes.empty())
                TmpdirEntfernen(w, eigenes);
            _exit(bewacht && w.hinweise.empty() ? 0 : kNichtBewacht);
        }
        close(bereit[1]);
        _exit(Bewachen(w, programm, TestName(programm, name), eigenes));
    }
    close(bereit[1]);
    char antwort = 'n';
    if (wächter < 0 || read(bereit[0], &antwort, 1) != 1)
        antwort = 'n';
    int status = 0;
    if (antwort != 'j' || prüfen) {
        if (wächter > 0)
            while (waitpid(wächter, &status, 0) < 0 && errno == EINTR) {
            }
        if (prüfen)
            return WIFEXITED(status) ? WEXITSTATUS(status) : kNichtBewacht;
        // unwatched: the system gives no namespace (said once per run by the watch's own test)
        if (!eigenes.empty()) {
            rmdir(eigenes.c_str());
            t ? setenv("TMPDIR", t, 1) : unsetenv("TMPDIR");
        }
        Starten(programm);
    }
    while (waitpid(wächter, &status, 0) < 0 && errno == EINTR) {
    }
    return Weitergeben(status);
}

// schreibwache: runs one test (a program and its arguments) so that whatever its processes
// write outside TMPDIR is seen, and only that.
//
//     schreibwache [--heim ORDNER]... [--name TEST] [--] PROGRAMM ARG...
//     schreibwache --pruefen [--heim ORDNER]...   what is watched (exit 77 when nothing is)
//     schreibwache --hinweis                       one line when something is not watched, else nothing
//
// It does three things:
//  1. The test gets a mount and a PID namespace of its own. When its first process ends,
//     everything it left running ends with it; when this process is killed (a ctest timeout),
//     everything of the test ends too. The namespaces, their mounts and the tmpfs that holds
//     what the test wrote go with their last process: nothing of the watch can stay behind.
//  2. Each watched place is an overlay: its lower layer is the real folder, its upper layer on
//     a private tmpfs collects exactly what the test's processes wrote there. Watched are /,
//     the user's home (the password database's, $HOME and each --heim), the checkout, its build
//     and the folder that holds them, /tmp, /var/tmp and /dev/shm, and every writable mount of
//     files (a tmpfs, a /var or /run/user/UID of its own); a place on the same mount as one above
//     it is covered by that one. The kernel's mounts (proc, sysfs, devtmpfs...), read-only ones
//     and TMPDIR are bound back over their own paths, so that the test's TMPDIR is the real one;
//     where TMPDIR is not set or is a watched place itself, the test gets a tmpfs of its own below
//     it as TMPDIR. A place whose overlay the system refuses stays as it is, named by --hinweis.
//     Writes of any other process (the user's shell, a program the user started, ctest itself)
//     go to the real folders and are never seen.
//  3. After the test, the walk of the upper layers: each new entry, changed file or folder
//     (content, rights, owner) and removed entry is a finding. A file only opened for writing
//     or touched (the same content), a folder only copied up to hold a finding, or one where
//     something was made and removed again, is none. The findings are printed to stderr, at
//     most kGenannt, and the exit code is 1 when the test itself passed; otherwise the test's
//     own exit code or signal is passed on.
//
// Where the system refuses the namespaces (a user who is not root, root without CAP_SYS_ADMIN
// in a container), the test runs unwatched, as it is.
#include "common/zitat.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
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

// The watch stays in the PID namespace its children are born into; once the test's first
// process, that namespace's first, has ended, the watch can start no task there, and the leak
// check of a sanitizer build starts its tracer as one at the exit ("Failed spawning a tracer
// thread"). The watch keeps nothing across tests: its leaks are not checked.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

constexpr int kGenannt = 20;        // findings listed; the rest are counted
constexpr int kNichtBewacht = 77;   // --pruefen: nothing is watched (ctest's skip code)

int FsOpen(const char* fs) { return static_cast<int>(syscall(SYS_fsopen, fs, FSOPEN_CLOEXEC)); }
bool FsConfig(int fd, unsigned cmd, const char* key = nullptr, const char* wert = nullptr)
{
    return syscall(SYS_fsconfig, fd, cmd, key, wert, 0) == 0;
}
bool MoveMount(int von, const std::string& ziel)
{
    return syscall(SYS_move_mount, von, "", AT_FDCWD, ziel.c_str(), MOVE_MOUNT_F_EMPTY_PATH) == 0;
}
int OpenTree(const std::string& pfad)
{
    return static_cast<int>(syscall(SYS_open_tree, AT_FDCWD, pfad.c_str(), OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE));
}
// A detached file system made from `fs` with its options (pairs of key and value), or -1.
int Mounten(const char* fs, const std::vector<std::pair<const char*, std::string>>& optionen)
{
    const int f = FsOpen(fs);
    bool gut = f >= 0;
    for (const auto& [k, v] : optionen)
        gut = gut && FsConfig(f, v.empty() ? FSCONFIG_SET_FLAG : FSCONFIG_SET_STRING, k, v.empty() ? nullptr : v.c_str());
    const int m = gut && FsConfig(f, FSCONFIG_CMD_CREATE) ? static_cast<int>(syscall(SYS_fsmount, f, FSMOUNT_CLOEXEC, 0)) : -1;
    if (f >= 0)
        close(f);
    return m;
}

std::string Name(const std::string& bytes) { return NamensText(QByteArray::fromStdString(bytes)).toStdString(); }
std::string Fehler(const char* was) { return std::string(was) + ": " + strerror(errno); }

std::string Echt(const std::string& pfad)
{
    char* r = realpath(pfad.c_str(), nullptr);
    const std::string s = r ? r : "";
    free(r);
    return s;
}

// `innen` is `ort` or lies below it.
bool Unter(const std::string& innen, const std::string& ort)
{
    return ort == "/" || innen == ort || (innen.size() > ort.size() && innen.compare(0, ort.size(), ort) == 0 && innen[ort.size()] == '/');
}

std::string Eltern(const std::string& pfad)
{
    const auto i = pfad.rfind('/');
    return i == 0 || i == std::string::npos ? std::string("/") : pfad.substr(0, i);
}

// The mount points of this namespace, each with whether it is a place of files that can be
// written (the top mount of a path counts), decoded (mountinfo spells a blank as \040).
// The kernel's own (proc, sysfs, devtmpfs...) and what lies below /proc and /sys are not:
// nobody keeps files there.
std::map<std::string, bool> Einhängungen()
{
    static const std::set<std::string> kernel{"autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs",
                                              "devpts", "devtmpfs", "efivarfs", "fusectl", "hugetlbfs", "mqueue", "nsfs",
                                              "proc", "pstore", "rpc_pipefs", "securityfs", "selinuxfs", "sysfs", "tracefs"};
    const auto nurLesen = [](const std::string& o) { return o == "ro" || o.compare(0, 3, "ro,") == 0; };
    std::map<std::string, bool> punkte;
    std::vector<std::string> schnittstellen;   // /proc and /sys
    std::ifstream f("/proc/self/mountinfo");
    for (std::string zeile; std::getline(f, zeile);) {
        std::vector<std::string> feld;
        for (size_t i = 0, j; i <= zeile.size(); i = j + 1)
            feld.push_back(zeile.substr(i, (j = std::min(zeile.find(' ', i), zeile.size())) - i));
        const auto trenner = std::find(feld.begin() + std::min<size_t>(6, feld.size()), feld.end(), "-");
        if (feld.end() - trenner < 4)
            continue;
        const auto typ = trenner + 1;   // the type, its source, the file system's options
        std::string p;
        for (const char* c = feld[4].c_str(); *c; ++c) {
            const bool okt = c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] && c[3];
            p += okt ? static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0')) : *c;
            c += okt ? 3 : 0;
        }
        if (*typ == "proc" || *typ == "sysfs")
            schnittstellen.push_back(p);
        punkte[p] = !nurLesen(feld[5]) && !nurLesen(typ[2]) && !kernel.count(*typ);
    }
    for (auto& [p, dateien] : punkte)
        dateien = dateien && std::none_of(schnittstellen.begin(), schnittstellen.end(), [&](const std::string& k) { return Unter(p, k); });
    return punkte;
}

// The mount points strictly below `ort`, of nested ones only the outer.
std::vector<std::string> MountsDarunter(const std::string& ort)
{
    std::vector<std::string> aussen;
    for (const auto& [p, _] : Einhängungen())
        if (p != ort && Unter(p, ort) && std::none_of(aussen.begin(), aussen.end(), [&](const std::string& a) { return Unter(p, a); }))
            aussen.push_back(p);
    return aussen;
}

struct Ort {
    std::string pfad;
    int oben = -1;    // its upper layer
    int unten = -1;   // the real folder, opened before the overlay covers it
    struct stat stand {};
};

struct Wache {
    std::vector<Ort> orte;
    std::vector<dev_t> geräte;          // the overlays' own: a place on one of them is covered
    std::string fehlt;                  // why nothing is watched
    std::vector<std::string> hinweise;  // places that are not watched, and why
    std::string kaputt;                 // a step that failed after the first overlay stood
    std::string eigenes;                // the test's own TMPDIR, when it has one
};

// The overlay of one place, its layers in the tmpfs `tmpfs`; false with `warum` when the
// place stays unwatched (then nothing of it is mounted), with w.kaputt when half of it stands.
bool Überlagern(Wache& w, int tmpfs, const std::string& pfad, std::string* warum)
{
    static int nr = 0;
    Ort o{pfad};
    const std::string n = std::to_string(nr++), u = "u" + n, a = "a" + n;
    o.unten = open(pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (o.unten < 0 || fstat(o.unten, &o.stand) != 0)
        return *warum = Fehler("nicht zu öffnen"), false;
    // the overlay's root shows the upper root's owner and rights: those of the real folder
    if (mkdirat(tmpfs, u.c_str(), 0700) != 0 || mkdirat(tmpfs, a.c_str(), 0700) != 0
        || fchownat(tmpfs, u.c_str(), o.stand.st_uid, o.stand.st_gid, 0) != 0
        || fchmodat(tmpfs, u.c_str(), o.stand.st_mode & 07777, 0) != 0)
        return *warum = Fehler("Eigentümer und Rechte nicht nachzubilden"), false;
    o.oben = openat(tmpfs, u.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int arbeit = openat(tmpfs, a.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // the mounts below it, cloned before the overlay covers them, to be bound back
    std::vector<std::pair<std::string, int>> bäume;
    for (const auto& p : MountsDarunter(pfad))
        if (bäume.emplace_back(p, OpenTree(p)).second < 0)
            return *warum = Fehler(("nicht zurückzubinden: " + Name(p)).c_str()), false;
    const int m = Mounten("overlay", {{"source", "schreibwache"}, {"lowerdir+", pfad},
                                      {"upperdir", "/proc/self/fd/" + std::to_string(o.oben)},
                                      {"workdir", "/proc/self/fd/" + std::to_string(arbeit)}, {"userxattr", ""}});
    if (m < 0)
        return *warum = Fehler("overlay"), false;
    // Over / the overlay becomes the namespace's root: it is stacked on the old one, which
    // pivot_root(".", ".") then puts on top, where it is taken off.
    const bool steht = pfad == "/" ? MoveMount(m, "/") && fchdir(m) == 0 && syscall(SYS_pivot_root, ".", ".") == 0
                                         && umount2(".", MNT_DETACH) == 0
                                   : MoveMount(m, pfad);
    if (!steht)
        return *warum = Fehler("overlay nicht einzuhängen"), false;
    for (const auto& [p, t] : bäume)
        if (!MoveMount(t, p))
            return w.kaputt = Fehler(("nicht zurückzubinden: " + Name(p)).c_str()), false;
    struct stat s {};
    stat(pfad.c_str(), &s);
    w.geräte.push_back(s.st_dev);
    w.orte.push_back(o);
    return true;
}

// Sets up the overlays in this process's new mount namespace, outer places first.
void Einrichten(Wache& w, const std::vector<std::string>& orte, const std::string& tmpdir)
{
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        w.fehlt = Fehler("Einhängungen nicht privat zu machen");
        return;
    }
    const int tmpfs = Mounten("tmpfs", {{"mode", "0700"}});
    const int zurück = tmpdir.empty() ? -1 : OpenTree(tmpdir);
    if (tmpfs < 0) {
        w.fehlt = Fehler("kein eigener tmpfs");
        return;
    }
    // each mount of files below a place is a place of its own, but TMPDIR and what lies in it
    // (where TMPDIR is a place itself, the test's TMPDIR is a tmpfs of its own)
    const bool tmpdirBewacht = std::binary_search(orte.begin(), orte.end(), tmpdir);
    std::vector<std::string> alle = orte;
    for (const auto& [p, dateien] : Einhängungen())
        if (dateien && (tmpdir.empty() || tmpdirBewacht || !Unter(p, tmpdir)))
            alle.push_back(p);
    std::sort(alle.begin(), alle.end());
    alle.erase(std::unique(alle.begin(), alle.end()), alle.end());
    for (const auto& p : alle) {
        struct stat s {};
        if (stat(p.c_str(), &s) != 0 || std::count(w.geräte.begin(), w.geräte.end(), s.st_dev))
            continue;   // a mount another hides, or a place on an overlay that covers it
        std::string warum;
        if (!Überlagern(w, tmpfs, p, &warum)) {
            if (!w.kaputt.empty())
                return;
            w.hinweise.push_back(Name(p) + " (" + warum + ")");
        }
    }
    struct stat s {};
    if (w.orte.empty())
        w.fehlt = "kein Ort zu überlagern";
    else if (tmpdir.empty() || stat(tmpdir.c_str(), &s) != 0 || !std::count(w.geräte.begin(), w.geräte.end(), s.st_dev))
        ;   // TMPDIR lies on no overlay
    else if (!tmpdirBewacht) {
        if (!MoveMount(zurück, tmpdir))
            w.kaputt = Fehler(("TMPDIR nicht zurückzubinden: " + Name(tmpdir)).c_str());
    } else {
        // with the rights of the folder it stands for: other users pass it as they pass /tmp
        char modus[8];
        snprintf(modus, sizeof modus, "%o", s.st_mode & 07777);
        std::string eigenes = tmpdir + (tmpdir == "/" ? "" : "/") + "schreibwache-XXXXXX";
        const int t = Mounten("tmpfs", {{"mode", modus}});
        if (t < 0 || !mkdtemp(eigenes.data()) || !MoveMount(t, eigenes) || setenv("TMPDIR", eigenes.c_str(), 1) != 0)
            w.kaputt = Fehler("kein eigenes TMPDIR");
        w.eigenes = eigenes;
    }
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

bool GleicheRechte(const struct stat& s, const struct stat& alt)
{
    return s.st_mode == alt.st_mode && s.st_uid == alt.st_uid && s.st_gid == alt.st_gid;
}

bool GleicherInhalt(int a, int b)
{
    static char x[65536], y[65536];
    for (ssize_t n; (n = read(a, x, sizeof x)) > 0;)
        if (read(b, y, sizeof y) != n || memcmp(x, y, n) != 0)
            return false;
    return read(b, y, 1) == 0;
}

// A copied-up entry that is what it was: same kind, rights, owner and content (times aside).
bool Unverändert(int oben, int unten, const std::string& name, const std::string& rel, const struct stat& s, const struct stat& alt)
{
    if (!GleicheRechte(s, alt))
        return false;
    if (S_ISLNK(s.st_mode)) {
        char x[4096], y[4096];
        const ssize_t n = readlinkat(oben, name.c_str(), x, sizeof x), m = readlinkat(unten, rel.c_str(), y, sizeof y);
        return n == m && n >= 0 && memcmp(x, y, n) == 0;
    }
    if (!S_ISREG(s.st_mode))
        return s.st_rdev == alt.st_rdev;
    const int a = openat(oben, name.c_str(), O_RDONLY | O_CLOEXEC), b = openat(unten, rel.c_str(), O_RDONLY | O_CLOEXEC);
    const bool gleich = a >= 0 && b >= 0 && s.st_size == alt.st_size && GleicherInhalt(a, b);
    close(a);
    close(b);
    return gleich;
}

// Walks the upper folder `oben` of `rel` (relative to the place), comparing with the real one.
void Durchgehen(const Ort& o, int oben, const std::string& rel, const std::string& ausgenommen, Befunde& b)
{
    DIR* d = fdopendir(oben);
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        const std::string r = rel.empty() ? std::string(e->d_name) : rel + "/" + e->d_name;
        const std::string pfad = (o.pfad == "/" ? "" : o.pfad) + "/" + r;
        struct stat s {}, alt {};
        if (pfad == ausgenommen || fstatat(dirfd(d), e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool war = fstatat(o.unten, r.c_str(), &alt, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISCHR(s.st_mode) && s.st_rdev == 0) {   // a whiteout
            if (war)
                b.add(pfad, "entfernt");
        } else if (!war) {
            b.add(pfad, "neu");
        } else if (S_ISDIR(s.st_mode) && S_ISDIR(alt.st_mode)) {
            const int unter = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            char wert[2] = {};
            const bool neuGemacht = fgetxattr(unter, "user.overlay.opaque", wert, sizeof wert) > 0 && wert[0] == 'y';
            if (neuGemacht || !GleicheRechte(s, alt))
                b.add(pfad, "geändert");
            Durchgehen(o, unter, r, ausgenommen, b);
        } else if (!Unverändert(dirfd(d), o.unten, e->d_name, r, s, alt)) {
            b.add(pfad, "geändert");
        }
    }
    closedir(d);
}

[[noreturn]] void Starten(char** argv)
{
    execvp(argv[0], argv);
    fprintf(stderr, "schreibwache: %s nicht zu starten: %s\n", Name(argv[0]).c_str(), strerror(errno));
    _exit(127);
}

// The first process of the PID namespace: a fresh /proc for it, then the test; it ends with
// the test (and so does everything the test left), its status written to `melder`.
[[noreturn]] void Anfang(char** argv, int melder, pid_t wächter)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A watch that ended before it was asked for sends no signal; its end of the pipe is gone
    // then (the parent's id reads 0 in this namespace whether the watch lives or not).
    if (pollfd p{melder, 0, 0}; poll(&p, 1, 0) != 0)
        _exit(125);
    // The test's process ids go on from the watch's own: ids as small as a fresh namespace
    // gives would meet those of a namespace that a test makes itself (a start "on another
    // computer"), which a run outside never does.
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0)
        if (std::ofstream f("/proc/sys/kernel/ns_last_pid"); f)
            f << wächter;
    const pid_t test = fork();
    if (test == 0) {
        close(melder);
        Starten(argv);
    }
    int status = 127 << 8;
    for (int s = 0; test > 0;) {
        const pid_t p = wait(&s);
        if (p == test || (p < 0 && errno != EINTR)) {
            status = p == test ? s : status;
            break;
        }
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

// The watched test: its PID namespace, its end, the findings. The test's exit code or signal
// is given back (a signal by dying of it), 1 for a passed test with findings.
int Bewachen(const Wache& w, char** programm, const std::string& testname)
{
    int melder[2];
    if (pipe2(melder, O_CLOEXEC) != 0)
        return 125;
    const pid_t ich = getpid();
    const pid_t anfang = fork();
    if (anfang == 0) {
        close(melder[0]);
        Anfang(programm, melder[1], ich);
    }
    close(melder[1]);
    int status = 127 << 8;
    while (anfang > 0 && waitpid(anfang, &status, 0) < 0 && errno == EINTR) {
    }
    int teststatus = 0;
    if (read(melder[0], &teststatus, sizeof teststatus) != sizeof teststatus)
        teststatus = status;
    Befunde b;
    for (const auto& o : w.orte) {
        struct stat s {};
        if (fstat(o.oben, &s) == 0 && !GleicheRechte(s, o.stand))
            b.add(o.pfad, "geändert");
        Durchgehen(o, openat(o.oben, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, w.eigenes, b);
    }
    const std::string test = Name(testname);
    for (const auto& f : b.liste)
        fprintf(stderr, "Fehler: %s schrieb außerhalb von TMPDIR: %s\n", test.c_str(), f.c_str());
    if (b.anzahl > kGenannt)
        fprintf(stderr, "Fehler: %s schrieb außerhalb von TMPDIR: … und %ld weitere\n", test.c_str(), b.anzahl - kGenannt);
    const int code = Weitergeben(teststatus);
    return code == 0 && b.anzahl > 0 ? 1 : code;
}

std::vector<std::string> Orte(std::vector<std::string> roh, const std::string& tmpdir)
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        roh.push_back(pw->pw_dir);
    if (const char* home = getenv("HOME"); home && *home)
        roh.push_back(home);
    // the checkout as the build names it beside this program
    const std::string bin = Eltern(Echt("/proc/self/exe"));
    std::string quelle;
    std::getline(std::ifstream(bin + "/testquellen"), quelle);
    for (const std::string& o : {quelle, Eltern(Echt(quelle)), Eltern(bin), std::string("/"), std::string("/tmp"),
                                 std::string("/var/tmp"), std::string("/dev/shm")})
        roh.push_back(o);
    std::vector<std::string> orte;
    for (const auto& r : roh) {
        const std::string e = Echt(r);
        struct stat s {};
        if (!e.empty() && (tmpdir.empty() || e == tmpdir || !Unter(e, tmpdir)) && stat(e.c_str(), &s) == 0 && S_ISDIR(s.st_mode))
            orte.push_back(e);
    }
    std::sort(orte.begin(), orte.end());
    orte.erase(std::unique(orte.begin(), orte.end()), orte.end());
    return orte;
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
    std::string name, art;
    std::vector<std::string> heime;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pruefen" || a == "--hinweis")
            art = a;
        else if ((a == "--heim" || a == "--name") && i + 1 < argc)
            (a == "--name" ? name : heime.emplace_back()) = argv[++i];
        else {
            i += a == "--";
            break;
        }
    }
    if (art.empty() && i >= argc) {
        fprintf(stderr, "schreibwache [--heim ORDNER]... [--name TEST] [--] PROGRAMM ARG...\n"
                        "schreibwache --pruefen [--heim ORDNER]...\nschreibwache --hinweis\n");
        return 64;
    }
    const char* t = getenv("TMPDIR");
    const std::string tmpdir = Echt(t && *t ? t : "/tmp");
    const std::vector<std::string> orte = Orte(heime, tmpdir);
    char* hier = getcwd(nullptr, 0);

    Wache w;
    const bool namensraum = unshare(CLONE_NEWNS | CLONE_NEWPID) == 0;
    if (namensraum)
        Einrichten(w, orte, tmpdir);
    else
        w.fehlt = Fehler("kein Mount- und PID-Namensraum");
    if (!w.kaputt.empty()) {
        fprintf(stderr, "schreibwache: %s\n", w.kaputt.c_str());
        return 125;
    }
    // the working folder as the test's processes see it now (else it stays in the real one)
    if (hier && chdir(hier) != 0)
        perror("schreibwache: chdir");
    std::string nicht;
    if (!w.fehlt.empty())
        nicht = "was die Tests außerhalb von TMPDIR schreiben (" + w.fehlt + "); sie laufen ohne diese Prüfung";
    for (size_t k = 0; k < w.hinweise.size() && k <= kGenannt; ++k)
        nicht += (nicht.empty() ? "" : ", ")
                 + (k < kGenannt ? w.hinweise[k] : "… und " + std::to_string(w.hinweise.size() - kGenannt) + " weitere");
    if (art == "--hinweis") {
        if (!nicht.empty())
            printf("Schreibwache: nicht bewacht: %s\n", nicht.c_str());
        return 0;
    }
    if (art == "--pruefen") {
        for (const auto& o : w.orte)
            printf("bewacht: %s\n", Name(o.pfad).c_str());
        printf("TMPDIR: %s%s\n", Name(tmpdir).c_str(), w.eigenes.empty() ? "" : " (ein eigener tmpfs darin für jeden Test)");
        if (!nicht.empty())
            printf("nicht bewacht: %s\n", nicht.c_str());
        return w.orte.empty() ? kNichtBewacht : 0;
    }
    if (!namensraum)
        Starten(argv + i);
    return Bewachen(w, argv + i, TestName(argv + i, name));
}

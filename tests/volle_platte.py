#!/usr/bin/env python3
"""The test programs on a full disk: each runs whole with TMPDIR on a small file system that
is full (no byte and no inode left). Every test that needs a temporary folder must then fail
on its own, no program may crash or hang, and nothing may be written outside TMPDIR. Watched
are: the names in "/", in /tmp (when it is a fresh one) and in /dev/shm; every file of the
home folder and the working folder the programs are given, of the checkout (without .git)
and of the build; the names in the checkout's parent folder; and in the user's real home (the
password database's, not $HOME) its names, those of its .config, .cache, .local/share and
.local/state, and every file of the program's own folders there.

    volle_platte.py QUELLORDNER BAUORDNER TESTPROGRAMM...

As root (or as root of a user namespace where the system allows one) the check runs in a mount
namespace of its own: TMPDIR is a tmpfs there, filled up; /tmp and /dev/shm are fresh ones, so
that what is left in them is the run's. Elsewhere TMPDIR is a folder without write rights.
The run folder the test programs share (settings, caches) is made inside TMPDIR before it is
filled, so that the programs get past their start and each test meets the full disk itself.
Exit code 0 when all holds, 1 otherwise (the findings are listed).
"""
import os
import pathlib
import pwd
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

INNEN = "KATAVO_VOLLE_PLATTE_INNEN"
ECHTES_HEIM = "KATAVO_VOLLE_PLATTE_HEIM"   # found before a user namespace makes the user root
FRIST_S = 900   # per test program; a hang ends it there


def mounten(ziel, optionen):
    subprocess.run(["mount", "-t", "tmpfs", "-o", optionen, "tmpfs", ziel], check=True)


def füllen(ordner):
    """Fills the file system of `ordner`: first its bytes, then its inodes."""
    try:
        with open(os.path.join(ordner, "fuellung"), "wb") as f:
            block = b"\0" * 65536
            while True:
                f.write(block)
                f.flush()
    except OSError:
        pass
    i = 0
    while True:
        try:
            os.close(os.open(os.path.join(ordner, f"i{i}"), os.O_CREAT | os.O_WRONLY, 0o600))
            i += 1
        except OSError:
            break
    try:
        os.mkdir(os.path.join(ordner, "probe"))
    except OSError:
        return True
    os.rmdir(os.path.join(ordner, "probe"))
    return False


def baum(wurzel, auslassen=()):
    """Every entry below `wurzel` with its kind, size and modification time."""
    stand = {}
    wurzel = os.path.abspath(wurzel)
    for ordner, unter, dateien in os.walk(wurzel):
        unter[:] = [u for u in unter if os.path.join(ordner, u) not in auslassen]
        for n in unter + dateien:
            p = os.path.join(ordner, n)
            try:
                s = os.lstat(p)
            except OSError:
                continue
            stand[p] = (stat.S_IFMT(s.st_mode), s.st_size if not stat.S_ISDIR(s.st_mode) else 0,
                        s.st_mtime_ns if not stat.S_ISDIR(s.st_mode) else 0)
    return stand


def namen(ordner):
    try:
        return set(os.listdir(ordner))
    except OSError:
        return set()


def heim_orte(heim):
    """The real home's watched places: the folders whose names are compared, and the
    program's own folders below them, compared file by file (both kept small: a home's whole
    tree, caches and all, would cost more than the run)."""
    if not heim or not os.path.isdir(heim) or os.path.abspath(heim) == "/":
        return [], []
    namens_orte = [heim] + [os.path.join(heim, u) for u in (".config", ".cache", ".local/share", ".local/state")]
    eigene = [os.path.join(o, n) for o in namens_orte[1:] for n in namen(o) if n.lower() == "katavo"]
    return namens_orte, eigene


def von_ctest(pfad, bau):
    """Files that ctest itself writes into the build while it runs the suite (its logs, the
    lists of the discovered tests)."""
    rel = os.path.relpath(pfad, bau)
    return rel.startswith("Testing") or rel.endswith("_tests.cmake") or rel.endswith("_include.cmake")


def innen(quelle, bau, programme, art):
    findungen = []
    privat_tmp = not any(os.path.commonpath([os.path.abspath(p), "/tmp"]) == "/tmp" for p in (quelle, bau))
    if art != "ordner":
        mounten("/dev/shm", "size=256m,mode=1777")
        if privat_tmp:
            mounten("/tmp", "size=2g,mode=1777")
    arbeit = tempfile.mkdtemp(prefix="volle-platte-", dir="/tmp")
    voll, heim, start, protokolle = (os.path.join(arbeit, n) for n in ("voll", "heim", "start", "protokolle"))
    for o in (voll, heim, start, protokolle):
        os.mkdir(o)
    lauf = os.path.join(voll, "lauf")
    if art == "ordner":
        os.mkdir(lauf, 0o700)
        os.chmod(lauf, 0o500)
        os.chmod(voll, 0o555)
        print(f"TMPDIR={voll}: ein Ordner ohne Schreibrecht")
    else:
        mounten(voll, "size=512k,nr_inodes=64,mode=1777")
        os.mkdir(lauf, 0o700)
        if not füllen(voll):
            print("Fehler: [der tmpfs lässt sich nicht füllen]")
            return 1
        print(f"TMPDIR={voll}: ein tmpfs, voll" + (" (als root)" if os.geteuid() == 0 and art == "root" else ""))

    bau = os.path.abspath(bau)
    quelle = os.path.abspath(quelle)
    vorher_wurzel = namen("/")
    vorher_tmp = namen("/tmp")
    vorher_shm = namen("/dev/shm")
    vorher_quelle = baum(quelle, auslassen={bau, os.path.join(quelle, ".git")})
    vorher_bau = baum(bau)
    # The checkout's parent ("/" and a shared /tmp apart, which are watched as they are or not
    # at all), and the real home, by names; the program's own folders in that home in full.
    eltern = os.path.dirname(quelle)
    namens_orte = [eltern] if eltern not in ("/", "/tmp") else []
    heim_namen, heim_eigene = heim_orte(os.environ.get(ECHTES_HEIM))
    namens_orte += [o for o in heim_namen if o not in namens_orte]
    vorher_namen = {o: namen(o) for o in namens_orte}
    vorher_eigene = {o: baum(o) for o in heim_eigene}

    umgebung = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in (INNEN, ECHTES_HEIM)}
    umgebung.update(TMPDIR=voll, HOME=heim, KATAVO_TEST_EINSTELLUNGEN=lauf, XDG_CONFIG_HOME=lauf,
                    XDG_CACHE_HOME=lauf + "/cache", XDG_DATA_HOME=lauf + "/daten", XDG_RUNTIME_DIR=lauf,
                    QT_QPA_PLATFORM="offscreen")
    for programm in programme:
        name = os.path.basename(programm)
        protokoll = os.path.join(protokolle, name + ".txt")
        with open(protokoll, "wb") as aus:
            p = subprocess.Popen([programm], cwd=start, env=umgebung, stdout=aus, stderr=subprocess.STDOUT,
                                 start_new_session=True)
            try:
                code = p.wait(timeout=FRIST_S)
            except subprocess.TimeoutExpired:
                code = None
            # what it started and left running (a program of a test) goes with it
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()
        text = pathlib.Path(protokoll).read_text(errors="replace")
        zeilen = text.splitlines()
        # the program's own summary is the last (its children's come before it)
        gescheitert = next((z[13:].split(",")[0] for z in reversed(zeilen) if z.endswith(", listed below:")), "0 tests")
        bestanden = next((z[13:].rstrip(".") for z in reversed(zeilen) if z.startswith("[  PASSED  ] ")), "0 tests")
        if code is None or code < 0:
            findungen.append(f"{name}: " + (f"hängt (nach {FRIST_S} s beendet)" if code is None else f"abgestürzt (Signal {-code})"))
            print(text[-3000:])
        print(f"{name}: Exit-Code {code}, {gescheitert} gescheitert, {bestanden} bestanden")

    def neu(vorher, nachher, ort):
        for n in sorted(nachher - vorher):
            findungen.append(f"neu in {ort}: {n}")

    neu(vorher_wurzel, namen("/"), "/")
    if art != "ordner" and privat_tmp:
        neu(vorher_tmp, namen("/tmp"), "/tmp")
    if art != "ordner":
        neu(vorher_shm, namen("/dev/shm"), "/dev/shm")
    for o, vorher in vorher_namen.items():
        neu(vorher, namen(o), o)
    for o in (heim, start):
        for p in sorted(baum(o)):
            findungen.append(f"geschrieben: {p}")
    vergleiche = [(vorher_quelle, baum(quelle, auslassen={bau, os.path.join(quelle, ".git")}), None),
                  (vorher_bau, baum(bau), bau)]
    vergleiche += [(alt, baum(o), None) for o, alt in vorher_eigene.items()]
    for alt, jetzt, ausnahme in vergleiche:
        for p in sorted(set(alt) | set(jetzt)):
            if alt.get(p) != jetzt.get(p) and not (ausnahme and von_ctest(p, ausnahme)):
                was = "neu" if p not in alt else "entfernt" if p not in jetzt else "geändert"
                findungen.append(f"{was}: {p}")

    if art == "ordner":
        os.chmod(voll, 0o755)
        os.chmod(lauf, 0o700)
    else:
        subprocess.run(["umount", voll])
    shutil.rmtree(arbeit, ignore_errors=True)
    for f in findungen:
        print("Fehler: " + f)
    print("voller TMPDIR: " + ("nichts außerhalb geschrieben, kein Absturz" if not findungen else f"{len(findungen)} Befunde"))
    return 1 if findungen else 0


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 64
    quelle, bau, programme = sys.argv[1], sys.argv[2], [os.path.abspath(p) for p in sys.argv[3:]]
    art = os.environ.get(INNEN)
    if art:
        return innen(quelle, bau, programme, art)
    selbst = [sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    umgebung = dict(os.environ)
    try:
        umgebung[ECHTES_HEIM] = pwd.getpwuid(os.getuid()).pw_dir
    except KeyError:
        umgebung.pop(ECHTES_HEIM, None)
    if os.geteuid() == 0:
        umgebung[INNEN] = "root"
        return subprocess.run(["unshare", "--mount", "--propagation", "private"] + selbst, env=umgebung).returncode
    if subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "true"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        umgebung[INNEN] = "benutzer"
        return subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"] + selbst,
                              env=umgebung).returncode
    umgebung[INNEN] = "ordner"
    return subprocess.run(selbst, env=umgebung).returncode


if __name__ == "__main__":
    sys.exit(main())

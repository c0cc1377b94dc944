#!/usr/bin/env python3
"""The test programs on a full disk: each runs whole with TMPDIR on a small file system that
is full (no byte and no inode left). Every test that needs a temporary folder must then fail
on its own, no program may crash or hang, and nothing may be written outside TMPDIR. Watched
are: the names in "/", in /tmp (when it is a fresh one) and in /dev/shm; every file of the
home folder and the working folder the programs are given, of the checkout (without .git)
and of the build; the entries of the checkout's parent folder; and in the user's real home
(the password database's, not $HOME) its entries, those of its .config, .cache, .local/share
and .local/state, and every file of the program's own folders there.

    volle_platte.py QUELLORDNER BAUORDNER TESTPROGRAMM...

As root (or as root of a user namespace where the system allows one) the check runs in a mount
namespace of its own: TMPDIR is a tmpfs there, filled up; /tmp and /dev/shm are fresh ones, so
that what is left in them is the run's. Elsewhere TMPDIR is a folder without write rights.
The run folder the test programs share (settings, caches) is made inside TMPDIR before it is
filled, so that the programs get past their start and each test meets the full disk itself.
Exit code 0 when all holds, 1 otherwise (the findings are listed).

    volle_platte.py stand QUELLORDNER BAUORDNER
    volle_platte.py ende QUELLORDNER BAUORDNER

What lies outside the namespace (everything watched but the fresh /tmp and /dev/shm and the
given home and working folder) is compared with a record of names, kinds, sizes and
modification times, so a file that was there before and has changed counts as well as a new
one. "stand" makes that record before the first test of a ctest run (every test of the run
waits for it), so what an earlier test or a parallel one wrote is seen too, however often the
programs ran before; the record belongs to the process that started both (ctest), and the
check takes it only from there. Without one the check records at its own start. "ende" removes
the run's record, and those of runs that no longer exist.
"""
import glob
import json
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
STAND = "KATAVO_VOLLE_PLATTE_STAND"         # the record of the run, found before the namespace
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


def eintrag(pfad):
    """Kind, size and modification time of an entry (of a folder its kind alone: what it holds
    is compared on its own), or None when it cannot be read."""
    try:
        s = os.lstat(pfad)
    except OSError:
        return None
    if stat.S_ISDIR(s.st_mode):
        return (stat.S_IFMT(s.st_mode), 0, 0)
    return (stat.S_IFMT(s.st_mode), s.st_size, s.st_mtime_ns)


def baum(wurzel, auslassen=(), weglassen=lambda p: False):
    """Every entry below `wurzel` with its kind, size and modification time; `auslassen` are
    folders not entered, `weglassen` tells entries left out."""
    stand = {}
    wurzel = os.path.abspath(wurzel)
    for ordner, unter, dateien in os.walk(wurzel):
        unter[:] = [u for u in unter if os.path.join(ordner, u) not in auslassen]
        for n in unter + dateien:
            p = os.path.join(ordner, n)
            e = eintrag(p)
            if e is not None and not weglassen(p):
                stand[p] = e
    return stand


def namen(ordner):
    try:
        return set(os.listdir(ordner))
    except OSError:
        return set()


def stufe(ordner):
    """The entries of `ordner` itself, each with its kind, size and modification time."""
    stand = {}
    for n in namen(ordner):
        e = eintrag(os.path.join(ordner, n))
        if e is not None:
            stand[n] = e
    return stand


def heim_orte(heim):
    """The real home's watched places: the folders whose entries are compared, and the
    program's own folders below them, compared file by file (both kept small: a home's whole
    tree, caches and all, would cost more than the run)."""
    if not heim or not os.path.isdir(heim) or os.path.abspath(heim) == "/":
        return [], []
    namens_orte = [heim] + [os.path.join(heim, u) for u in (".config", ".cache", ".local/share", ".local/state")]
    eigene = [os.path.join(o, n) for o in namens_orte[1:] for n in namen(o) if n.lower() == "katavo"]
    return namens_orte, eigene


def von_ctest(pfad, bau):
    """Files that ctest itself writes into the build while it runs the suite (its logs, the
    lists of the discovered tests, the record of the run)."""
    rel = os.path.relpath(pfad, bau)
    return rel.startswith("Testing") or rel.endswith("_tests.cmake") or rel.endswith("_include.cmake")


def echtes_heim():
    try:
        return pwd.getpwuid(os.getuid()).pw_dir
    except KeyError:
        return None


def draußen(quelle, bau, heim):
    """The record of what is watched outside the namespace: the names in "/", the checkout
    (without the build and .git) and the build file by file, the entries of the checkout's
    parent ("/" and a shared /tmp apart, which are watched as they are or not at all) and of
    the real home's places, and the program's own folders in that home file by file."""
    eltern = os.path.dirname(quelle)
    namens_orte = [eltern] if eltern not in ("/", "/tmp") else []
    heim_namen, heim_eigene = heim_orte(heim)
    namens_orte += [o for o in heim_namen if o not in namens_orte]
    return {
        "wurzel": sorted(namen("/")),
        "quelle": baum(quelle, auslassen={bau, os.path.join(quelle, ".git")}),
        "bau": baum(bau, weglassen=lambda p: von_ctest(p, bau)),
        "orte": {o: stufe(o) for o in namens_orte},
        "eigene": {o: baum(o) for o in heim_eigene},
    }


def lauf_kennung(pid):
    """A process by its id and start time (an id alone may come back to another process)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f"{pid}-{f.read().rsplit(')', 1)[1].split()[19]}"
    except (OSError, IndexError):
        return None


def stand_datei(bau, kennung):
    return os.path.join(bau, "Testing", f"volle-platte-stand-{kennung}.json")


def stand_lesen(datei):
    with open(datei, encoding="utf-8") as f:
        roh = json.load(f)
    tupel = lambda d: {k: tuple(v) for k, v in d.items()}
    return {"wurzel": roh["wurzel"], "quelle": tupel(roh["quelle"]), "bau": tupel(roh["bau"]),
            "orte": {o: tupel(d) for o, d in roh["orte"].items()},
            "eigene": {o: tupel(d) for o, d in roh["eigene"].items()}}


def stand_erfassen(quelle, bau):
    """The record before the first test, for the check that the same ctest run starts."""
    kennung = lauf_kennung(os.getppid())
    if kennung is None:
        print("Fehler: [der startende Prozess ist nicht zu erkennen]")
        return 1
    stand = draußen(quelle, bau, echtes_heim())
    datei = stand_datei(bau, kennung)
    os.makedirs(os.path.dirname(datei), exist_ok=True)
    with open(datei, "w", encoding="utf-8") as f:
        json.dump(stand, f)
    zahl = len(stand["quelle"]) + len(stand["bau"]) + sum(len(d) for d in stand["orte"].values()) + \
        sum(len(d) for d in stand["eigene"].values())
    print(f"Stand vor den Tests: {zahl} Einträge in {datei}")
    return 0


def stand_entfernen(bau):
    """Removes the run's record and those whose run has ended (a run that was killed)."""
    eigen = lauf_kennung(os.getppid())
    for datei in glob.glob(stand_datei(bau, "*")):
        kennung = os.path.basename(datei)[len("volle-platte-stand-"):-len(".json")]
        if kennung == eigen or lauf_kennung(kennung.split("-")[0]) != kennung:
            os.remove(datei)
    return 0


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
    echtes = os.environ.get(ECHTES_HEIM)
    vorher_tmp = namen("/tmp")
    vorher_shm = namen("/dev/shm")
    if os.environ.get(STAND):
        vorher = stand_lesen(os.environ[STAND])
        print("verglichen mit dem Stand vor dem ersten Test")
    else:
        vorher = draußen(quelle, bau, echtes)
        print("verglichen mit dem Stand zu Beginn dieser Prüfung (kein Stand vor den Tests)")

    umgebung = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in (INNEN, ECHTES_HEIM, STAND)}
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

    def vergleichen(alt, jetzt, ort=None):
        for p in sorted(set(alt) | set(jetzt)):
            if alt.get(p) != jetzt.get(p):
                was = "neu" if p not in alt else "entfernt" if p not in jetzt else "geändert"
                findungen.append(f"{was} in {ort}: {p}" if ort else f"{was}: {p}")

    neu(set(vorher["wurzel"]), namen("/"), "/")
    if art != "ordner" and privat_tmp:
        neu(vorher_tmp, namen("/tmp"), "/tmp")
    if art != "ordner":
        neu(vorher_shm, namen("/dev/shm"), "/dev/shm")
    for o, alt in vorher["orte"].items():
        vergleichen(alt, stufe(o), o)
    for o in (heim, start):
        for p in sorted(baum(o)):
            findungen.append(f"geschrieben: {p}")
    vergleichen(vorher["quelle"], baum(quelle, auslassen={bau, os.path.join(quelle, ".git")}))
    vergleichen(vorher["bau"], baum(bau, weglassen=lambda p: von_ctest(p, bau)))
    # the program's own folders in the real home, those that came during the run as well
    _, eigene_jetzt = heim_orte(echtes)
    for o in sorted(set(vorher["eigene"]) | set(eigene_jetzt)):
        vergleichen(vorher["eigene"].get(o, {}), baum(o))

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
    if sys.argv[1] == "stand":
        return stand_erfassen(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    if sys.argv[1] == "ende":
        return stand_entfernen(os.path.abspath(sys.argv[3]))
    quelle, bau, programme = sys.argv[1], sys.argv[2], [os.path.abspath(p) for p in sys.argv[3:]]
    art = os.environ.get(INNEN)
    if art:
        return innen(quelle, bau, programme, art)
    selbst = [sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    umgebung = dict(os.environ)
    umgebung.pop(ECHTES_HEIM, None)
    umgebung.pop(STAND, None)
    heim = echtes_heim()
    if heim is not None:
        umgebung[ECHTES_HEIM] = heim
    kennung = lauf_kennung(os.getppid())
    if kennung is not None and os.path.isfile(stand_datei(os.path.abspath(bau), kennung)):
        umgebung[STAND] = stand_datei(os.path.abspath(bau), kennung)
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

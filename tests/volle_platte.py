#!/usr/bin/env python3
"""The test programs on a full disk: each runs whole with TMPDIR on a small file system that
is full (no byte and no inode left). Every test that needs a temporary folder must then fail
on its own, no program may crash or hang, and nothing may be written outside TMPDIR: each
program runs through the write watch that every test runs through (support/schreibwache.cpp),
which names what its processes wrote outside TMPDIR and nothing else, in the user's real home,
beside the checkout, in /tmp, /var/tmp and /dev/shm, and in the home and working folder the
programs are given.

    volle_platte.py SCHREIBWACHE TESTPROGRAMM...

Where the system gives a mount namespace (to root, or to the root of a user namespace where it
gives one of those), the check runs in one of its own: there its folders lie on a tmpfs of their
own, gone with the namespace, and TMPDIR is a tmpfs, filled up. Elsewhere TMPDIR is a folder
without write rights; where such a folder does not stop this user either (root without
CAP_SYS_ADMIN), the check is skipped with the reason (exit 77). The run folder the test programs
share (settings, caches) is made inside TMPDIR before it is filled, so that the programs get past
their start and each test meets the full disk itself. Exit code 0 when all holds, 1 otherwise
(the findings are listed).
"""
import os
import pathlib
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile

INNEN = "KATAVO_VOLLE_PLATTE_INNEN"
ECHTES_HEIM = "KATAVO_VOLLE_PLATTE_HEIM"   # found before a user namespace makes the user root
FRIST_S = 900   # per test program; a hang ends it there
ÜBERSPRUNGEN = 77
BEFUND = "schrieb außerhalb von TMPDIR: "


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


def echtes_heim():
    try:
        return pwd.getpwuid(os.getuid()).pw_dir
    except KeyError:
        return None


def unter(pfad, ordner):
    pfad = os.path.realpath(pfad)
    return pfad == ordner or pfad.startswith(ordner.rstrip("/") + "/")


def quellen(wache):
    """The checkout the test programs read, named by the file `testquellen` beside them."""
    try:
        return [pathlib.Path(os.path.dirname(wache), "testquellen").read_text().strip()]
    except OSError:
        return []


def innen(wache, programme, art):
    findungen = []
    # the check's own folders lie in its TMPDIR (in a namespace on a tmpfs of their own); the
    # programs' home and working folder too, watched as the user's home is (the write watch is
    # told of them)
    eigen = None
    if art != "ordner":
        # A tmpfs over TMPDIR would hide what lies below it: a checkout or a build in /tmp. Then
        # the check's own folder gets the tmpfs instead.
        tmp = os.path.realpath(tempfile.gettempdir())
        if any(unter(p, tmp) for p in [wache] + programme + quellen(wache)):
            eigen = tempfile.mkdtemp(prefix="volle-platte-ns-")
            mounten(eigen, "mode=1777")
            tempfile.tempdir = eigen
        else:
            mounten(tmp, "mode=1777")
    arbeit = tempfile.mkdtemp(prefix="volle-platte-")
    voll, heim, protokolle = (os.path.join(arbeit, n) for n in ("voll", "heim", "protokolle"))
    start = os.path.join(heim, "start")
    for o in (voll, heim, start, protokolle):
        os.mkdir(o)
    lauf = os.path.join(voll, "lauf")
    # The test's font cache folder is there before the disk is full: fontconfig writes a cache
    # into the first of its cache folders it may write, and one it cannot make would let it go
    # on to the system's (as root) or the home's.
    schriftcache = os.path.join(lauf, "cache", "fontconfig")
    if art == "ordner":
        os.mkdir(lauf, 0o700)
        os.makedirs(schriftcache, 0o700)
        os.chmod(lauf, 0o500)
        os.chmod(voll, 0o555)
        print(f"TMPDIR={voll}: ein Ordner ohne Schreibrecht")
    else:
        mounten(voll, "size=512k,nr_inodes=64,mode=1777")
        os.mkdir(lauf, 0o700)
        os.makedirs(schriftcache, 0o700)
        if not füllen(voll):
            print("Fehler: [der tmpfs lässt sich nicht füllen]")
            return 1
        print(f"TMPDIR={voll}: ein tmpfs, voll" + (" (in einem Benutzer-Namensraum)" if art == "benutzer" else ""))

    umgebung = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in (INNEN, ECHTES_HEIM)}
    umgebung.update(TMPDIR=voll, HOME=heim, KATAVO_TEST_EINSTELLUNGEN=lauf, XDG_CONFIG_HOME=lauf,
                    XDG_CACHE_HOME=lauf + "/cache", XDG_DATA_HOME=lauf + "/daten", XDG_RUNTIME_DIR=lauf,
                    QT_QPA_PLATFORM="offscreen")
    aufruf = [wache, "--heim", heim]
    if os.environ.get(ECHTES_HEIM):
        aufruf += ["--heim", os.environ[ECHTES_HEIM]]
    prüfung = subprocess.run(aufruf + ["--pruefen"], env=umgebung, capture_output=True, text=True)
    print("".join(z + "\n" for z in prüfung.stdout.splitlines() if z.startswith("nicht bewacht: ")), end="")
    for programm in programme:
        name = os.path.basename(programm)
        protokoll = os.path.join(protokolle, name + ".txt")
        with open(protokoll, "wb") as aus:
            p = subprocess.Popen(aufruf + ["--name", name, "--", programm], cwd=start, env=umgebung,
                                 stdout=aus, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                code = p.wait(timeout=FRIST_S)
            except subprocess.TimeoutExpired:
                code = None
            # the watch ends what the program left running; a hanging one ends here with it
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
        findungen += [z[len("Fehler: "):] for z in zeilen if z.startswith("Fehler: ") and BEFUND in z]
        print(f"{name}: Exit-Code {code}, {gescheitert} gescheitert, {bestanden} bestanden")

    if art == "ordner":
        os.chmod(voll, 0o755)
        os.chmod(lauf, 0o700)
    else:
        subprocess.run(["umount", voll])
    shutil.rmtree(arbeit, ignore_errors=True)
    if eigen:
        subprocess.run(["umount", eigen])
        os.rmdir(eigen)
    for f in findungen:
        print("Fehler: " + f)
    print("voller TMPDIR: " + ("nichts außerhalb geschrieben, kein Absturz" if not findungen else f"{len(findungen)} Befunde"))
    return 1 if findungen else 0


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 64
    wache = os.path.abspath(sys.argv[1])
    programme = [os.path.abspath(p) for p in sys.argv[2:]]
    art = os.environ.get(INNEN)
    if art:
        return innen(wache, programme, art)
    selbst = [sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    umgebung = dict(os.environ)
    umgebung.pop(ECHTES_HEIM, None)
    heim = echtes_heim()
    if heim is not None:
        umgebung[ECHTES_HEIM] = heim
    # decided by what the system gives, not by the user id
    for art, namensraum in (("namensraum", ["unshare", "--mount"]),
                            ("benutzer", ["unshare", "--user", "--map-root-user", "--mount"])):
        if subprocess.run(namensraum + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            umgebung[INNEN] = art
            return subprocess.run(namensraum + ["--propagation", "private"] + selbst, env=umgebung).returncode
    with tempfile.TemporaryDirectory(prefix="volle-platte-probe-") as probe:
        os.chmod(probe, 0o555)
        try:
            os.mkdir(os.path.join(probe, "x"))
            print("übersprungen: kein Mount-Namensraum für einen vollen tmpfs, und ein Ordner ohne Schreibrecht "
                  "hält diesen Benutzer nicht auf")
            return ÜBERSPRUNGEN
        except PermissionError:
            pass
        finally:
            os.chmod(probe, 0o700)
    umgebung[INNEN] = "ordner"
    return subprocess.run(selbst, env=umgebung).returncode


if __name__ == "__main__":
    sys.exit(main())

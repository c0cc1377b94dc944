#!/usr/bin/env python3
"""The write watch that every test runs through (support/schreibwache.cpp), on a tiny child.

The child, started through the watch, says that it stands; then this process writes beside it
into the same watched place, and only then opens the gate, behind which the child does each kind
of write of the table below. The watch must name exactly the table's findings (not what this
process wrote, not what the child wrote into TMPDIR), none of them may land in the real folder,
a process the child leaves running must end with it, the child's own exit code is passed on,
a test without TMPDIR gets a folder of its own that is gone afterwards, and past 20 findings the
rest are counted. In a mount namespace of this test, a tmpfs mounted below a watched place is
watched as a place of its own, a mount read-only by its own options or by its file system's is
not watched, and an overlay that no further overlay can stack on is named as not watched. Where
the system gives the watch no namespace this test says what is not watched and counts as skipped
(exit 77).

    schreibwache_test.py SCHREIBWACHE
"""
import os
import shutil
import subprocess
import sys
import tempfile

ÜBERSPRUNGEN = 77
BEFUND = "Fehler: Probe.Kind schrieb außerhalb von TMPDIR: "


class Verweis(str):
    """A symbolic link to the text it is."""


# What the child does, what was there before (files with their content, folders with None, links
# as Verweis), and what the watch must name for it ("" for nothing). $P is the child's working
# folder, a folder of this test in a watched place; $W the same folder as the watch names it.
FÄLLE = [
    ("eine neue Datei", {}, 'echo neu > "$P/neu"', "$W/neu (neu)"),
    ("eine geänderte Datei", {"alt": "alt\n"}, 'echo neu > "$P/alt"', "$W/alt (geändert)"),
    ("ein entfernter Eintrag", {"weg": "weg\n"}, 'rm "$P/weg"', "$W/weg (entfernt)"),
    ("die Rechte eines Ordners", {"ordner": None}, 'chmod 700 "$P/ordner"', "$W/ordner (geändert)"),
    ("ein entfernter und neu gemachter Ordner", {"anders": None}, 'rmdir "$P/anders"; mkdir -m 755 "$P/anders"',
     "$W/anders (geändert)"),
    ("gemacht und wieder entfernt", {"leer": None}, 'echo x > "$P/leer/f"; rm "$P/leer/f"', ""),
    ("eine nur berührte Datei", {"berührt": "b\n"}, 'touch "$P/berührt"', ""),
    ("eine nur zum Schreiben geöffnete Datei", {"offen": "o\n"}, ': 1<> "$P/offen"', ""),
    ("relativ zum Arbeitsordner", {}, "echo x > relativ", "$W/relativ (neu)"),
    ("ein Name mit einem Steuerzeichen", {}, 'echo x > "$P/$(printf "s\\033[31m")"', "$W/s&#x1B;[31m (neu)"),
    ("in TMPDIR", {}, 'echo x > "$TMPDIR/drinnen"', ""),
    ("in /", {}, 'echo x > "$WURZEL"', "$WURZEL (neu)"),
    ("ein anderer Eigentümer", {"eigner": "e\n"}, 'chown 1 "$P/eigner"', "$W/eigner (geändert)"),
    ("eine andere Gruppe", {"gruppe": "g\n"}, 'chgrp 1 "$P/gruppe"', "$W/gruppe (geändert)"),
    ("ein umgelenkter Verweis", {"verweis": Verweis("a")}, 'ln -sfn b "$P/verweis"', "$W/verweis (geändert)"),
]
EIGNER = ("ein anderer Eigentümer", "eine andere Gruppe")

# In a mount namespace of this test, below the folder $E: a tmpfs t, an overlay o1 (its layers in
# t), o2, an overlay on o1, on which the system stacks no third, a file system of the kernel's m,
# a read-only tmpfs r, a folder b bound over itself and read-only by that mount's options alone
# (its file system is writable), and s, a mount of r writable by its own options (its file
# system is not); what the watch must do with each ("bewacht", "genannt" in the console line as
# not watched, "" neither), and what it must name of the child's writes there.
EINHÄNGEN = ('mount -t tmpfs probe t && mkdir t/l t/u t/w t/u2 t/w2'
             ' && mount -t overlay probe -o lowerdir=t/l,upperdir=t/u,workdir=t/w o1'
             ' && mount -t overlay probe -o lowerdir=o1,upperdir=t/u2,workdir=t/w2 o2'
             ' && mount -t devpts probe m && mount -t tmpfs -o ro probe r'
             ' && mount --bind b b && mount -o remount,bind,ro b'
             ' && mount --bind r s && mount -o remount,bind,rw s')
EINGEHÄNGT = {"t": "bewacht", "o1": "bewacht", "o2": "genannt", "m": "", "r": "", "b": "", "s": ""}
IN_EINGEHÄNGTEN = 'echo x > t/f; chmod 700 t; echo x > o2/f'
IN_EINGEHÄNGTEN_GENANNT = {"$E/t/f (neu)", "$E/t (geändert)"}


def lauf(aufruf, umgebung, **weiter):
    return subprocess.run(aufruf, env=umgebung, capture_output=True, text=True, **weiter)


def stand(pfad):
    s = os.lstat(pfad)
    if os.path.islink(pfad):
        return s.st_mode, s.st_uid, s.st_gid, os.readlink(pfad)
    return s.st_mode, s.st_uid, s.st_gid, None if os.path.isdir(pfad) else open(pfad).read()


def main():
    wache = sys.argv[1]
    prüfung = lauf([wache, "--pruefen"], os.environ)
    print(prüfung.stdout, end="")
    if prüfung.returncode == ÜBERSPRUNGEN:
        return ÜBERSPRUNGEN
    orte = [z[len("bewacht: "):] for z in prüfung.stdout.splitlines() if z.startswith("bewacht: ")]
    kennung = f"schreibwache-probe-{os.getpid()}"
    tmpdir = os.path.realpath(tempfile.mkdtemp(prefix="schreibwache-test-"))
    ort = next(o for o in orte if o != "/" and os.access(o, os.W_OK))
    probe = os.path.join(ort, kennung)
    wurzel = "/" + kennung
    fehler = []
    # / only where the watch says why it cannot watch it (an overlay over / in a user namespace)
    fälle = [f for f in FÄLLE if f[0] != "in /" or "/" in orte]
    if len(fälle) < len(FÄLLE):
        print("übergangen: in / (/ ist nicht bewacht)")
        if not any(z.startswith("nicht bewacht: ") and "/ (" in z for z in prüfung.stdout.splitlines()):
            fehler.append("/ ist nicht bewacht, und die Wache sagt nicht, warum")
    try:
        versuch = os.path.join(tmpdir, "eigner")
        open(versuch, "w").close()
        os.chown(versuch, 1, 1)
    except OSError as e:
        print(f"übergangen: ein anderer Eigentümer, eine andere Gruppe (chown: {e.strerror})")
        fälle = [f for f in fälle if f[0] not in EIGNER]
    lebt_r, lebt_w = os.pipe()
    steht_r, steht_w = os.pipe()
    tor_r, tor_w = os.pipe()
    try:
        os.mkdir(probe)
        for _, vorher, _, _ in fälle:
            for name, inhalt in vorher.items():
                if inhalt is None:
                    os.mkdir(os.path.join(probe, name))
                    os.chmod(os.path.join(probe, name), 0o755)
                elif isinstance(inhalt, Verweis):
                    os.symlink(inhalt, os.path.join(probe, name))
                else:
                    with open(os.path.join(probe, name), "w") as f:
                        f.write(inhalt)
        vorher = {n: stand(os.path.join(probe, n)) for n in os.listdir(probe)}
        # The child says it stands, waits at the gate, does the table's writes and leaves a
        # process behind that holds `lebt_w`.
        kind = (f'echo steht >&{steht_w}; read x <&{tor_r}; '
                + "; ".join(f[2] for f in fälle) + "; sleep 100000 & exit 0")
        umgebung = dict(os.environ, TMPDIR=tmpdir, P=probe, WURZEL=wurzel)
        lauf_ = subprocess.Popen([wache, "--name", "Probe.Kind", "--", "sh", "-c", kind], env=umgebung, cwd=probe,
                                 stderr=subprocess.PIPE, text=True, pass_fds=(lebt_w, steht_w, tor_r))
        for fd in (lebt_w, steht_w, tor_r):
            os.close(fd)
        lebt_w = steht_w = tor_r = None
        with os.fdopen(steht_r) as steht:
            steht_r = None
            if steht.readline() != "steht\n":
                fehler.append("das Kind sagt nicht, dass es steht")
        # beside the child while its watch stands: never named, and in the real folder
        fremd = os.path.join(probe, "fremd")
        with open(fremd, "w") as f:
            f.write("fremd\n")
        with os.fdopen(tor_w, "w") as tor:
            tor_w = None
            tor.write("los\n")
        ausgabe = lauf_.stderr.read()
        code = lauf_.wait()
        print(ausgabe, end="")
        # ends (end of file) only when the child's background process is gone
        os.read(lebt_r, 1)
        if code != 1:
            fehler.append(f"Exit-Code {code} statt 1 für den Schreiber")
        genannt = {z[len(BEFUND):] for z in ausgabe.splitlines() if z.startswith(BEFUND)}
        for was, _, _, erwartet in fälle:
            soll = erwartet.replace("$WURZEL", wurzel).replace("$W", probe)
            if soll and soll not in genannt:
                fehler.append(f"{was}: nicht genannt ({soll})")
            genannt.discard(soll)
        for z in sorted(genannt):
            fehler.append(f"genannt, was der Test nicht außerhalb schrieb: {z}")
        if not os.path.isfile(fremd):
            fehler.append("was ein anderer Prozess schrieb, fehlt im echten Ordner")
        if not os.path.isfile(os.path.join(tmpdir, "drinnen")):
            fehler.append("was der Test in TMPDIR schrieb, fehlt dort")
        echt = sorted(os.listdir(probe))
        if echt != sorted(["fremd"] + [n for f in fälle for n in f[1]]) or os.path.lexists(wurzel):
            fehler.append(f"was der Test außerhalb schrieb, liegt im echten Ordner: {echt}")
        if any(stand(os.path.join(probe, n)) != vorher[n] for n in echt if n in vorher):
            fehler.append("eine Änderung des Tests liegt im echten Ordner")

        # without TMPDIR: a folder of its own, gone afterwards; the child's exit code passed on
        ohne = {k: v for k, v in os.environ.items() if k != "TMPDIR"}
        ruhig = lauf([wache, "--", "sh", "-c", 'echo x > "$TMPDIR/drinnen" && echo "$TMPDIR"; exit 3'], ohne)
        eigenes = ruhig.stdout.strip()
        if ruhig.returncode != 3 or "Fehler" in ruhig.stderr or not eigenes.startswith("/tmp/"):
            fehler.append(f"ein Test, der nur in TMPDIR schrieb: Exit-Code {ruhig.returncode}, TMPDIR {eigenes!r}, {ruhig.stderr!r}")
        elif os.path.lexists(eigenes):
            fehler.append(f"das eigene TMPDIR des Tests bleibt: {eigenes}")

        # 23 findings: 20 named, the rest counted
        viele = lauf([wache, "--name", "Probe.Viele", "--", "sh", "-c", 'for i in $(seq 23); do : > "$P/v$i"; done'],
                     umgebung)
        zeilen = [z for z in viele.stderr.splitlines() if z.startswith("Fehler: Probe.Viele schrieb außerhalb von TMPDIR: ")]
        if viele.returncode != 1 or len(zeilen) != 21 or not zeilen[-1].endswith(": … und 3 weitere"):
            fehler.append(f"23 Befunde: Exit-Code {viele.returncode}, {len(zeilen)} Zeilen, die letzte {zeilen[-1:]}")

        # mounts below a watched place
        e = os.path.join(probe, "e")
        for n in [""] + list(EINGEHÄNGT):
            os.mkdir(os.path.join(e, n))
        innen = (EINHÄNGEN + ' || exit 90; "$0" --pruefen; "$0" --hinweis; "$0" --name Probe.Einh -- sh -c "$1";'
                 ' echo "Exit-Code $?"')
        eingehängt = lauf(["unshare", "--mount", "--propagation", "private", "sh", "-c", innen, wache, IN_EINGEHÄNGTEN],
                          umgebung, cwd=e)
        print(eingehängt.stdout + eingehängt.stderr, end="")
        zeilen = eingehängt.stdout.splitlines()
        hinweis = next((z for z in zeilen if z.startswith("Schreibwache: nicht bewacht: ")), "")
        ist = {n: "bewacht" if f"bewacht: {e}/{n}" in zeilen else "genannt" if f"{e}/{n} (" in hinweis else ""
               for n in EINGEHÄNGT}
        genannt = {z[len("Fehler: Probe.Einh schrieb außerhalb von TMPDIR: "):] for z in eingehängt.stderr.splitlines()
                   if z.startswith("Fehler: Probe.Einh schrieb außerhalb von TMPDIR: ")}
        if "Exit-Code" not in eingehängt.stdout:
            print(f"übergangen: Einhängungen unter einem bewachten Ort (Exit-Code {eingehängt.returncode})")
        elif ist != EINGEHÄNGT or "Exit-Code 1" not in zeilen or genannt != {g.replace("$E", e) for g in IN_EINGEHÄNGTEN_GENANNT}:
            fehler.append(f"Einhängungen unter einem bewachten Ort: {ist}, genannt {sorted(genannt)}")
    finally:
        shutil.rmtree(probe, ignore_errors=True)
        shutil.rmtree(tmpdir, ignore_errors=True)
        for fd in (lebt_r, lebt_w, steht_r, steht_w, tor_r, tor_w):
            if fd is not None:
                os.close(fd)
    for f in fehler:
        print("Fehler: " + f)
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())

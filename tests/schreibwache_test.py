#!/usr/bin/env python3
"""The write watch that every test runs through (support/schreibwache.cpp), run on a tiny child:
it names what the child writes outside TMPDIR, and only that: not what the child writes into
TMPDIR, nor what another process writes into the same place meanwhile; what it names does not
land in the real folder; a process the child leaves running ends with it; the child's own exit
code is passed on. Where the system gives no namespace for the watch this test says what is not
watched and counts as skipped (exit 77), once for the whole run.

    schreibwache_test.py SCHREIBWACHE QUELLORDNER BAUORDNER
"""
import os
import shutil
import subprocess
import sys
import tempfile

ÜBERSPRUNGEN = 77


def main():
    wache, quelle, bau = sys.argv[1:4]
    aufruf = [wache, "--quelle", quelle, "--bau", bau]
    prüfung = subprocess.run(aufruf + ["--pruefen"], capture_output=True, text=True)
    print(prüfung.stdout, end="")
    if prüfung.returncode == ÜBERSPRUNGEN:
        return ÜBERSPRUNGEN
    orte = [z[len("bewacht: "):] for z in prüfung.stdout.splitlines() if z.startswith("bewacht: ")]
    # the child's TMPDIR: a folder of this test (a fifo there links both sides)
    tmpdir = os.path.realpath(tempfile.mkdtemp(prefix="schreibwache-test-"))
    # a place the user can write into (the user's home always is one)
    ort = next(o for o in orte if os.access(o, os.W_OK))
    kennung = f"schreibwache-probe-{os.getpid()}"
    gepflanzt = os.path.join(ort, kennung + "-kind")
    fremd = os.path.join(ort, kennung + "-fremd")
    drinnen = os.path.join(tmpdir, kennung + "-drinnen")
    tor = os.path.join(tmpdir, kennung + "-tor")
    os.mkfifo(tor, 0o600)
    lebt_r, lebt_w = os.pipe()
    fehler = []
    try:
        # The child waits at the gate until the other process has written, then writes inside
        # and outside TMPDIR and leaves a process behind that holds `lebt_w`.
        kind = ('read x < "$TOR"; echo kind > "$GEPFLANZT"; echo kind > "$DRINNEN"; '
                'sleep 100000 & exit 0')
        umgebung = dict(os.environ, TMPDIR=tmpdir, TOR=tor, GEPFLANZT=gepflanzt, DRINNEN=drinnen)
        lauf = subprocess.Popen(aufruf + ["--name", "Probe.Kind", "--", "sh", "-c", kind], env=umgebung,
                                stderr=subprocess.PIPE, text=True, pass_fds=(lebt_w,))
        with open(fremd, "w") as f:
            f.write("fremd\n")
        with open(tor, "w") as f:
            f.write("los\n")
        ausgabe = lauf.stderr.read()
        code = lauf.wait()
        os.close(lebt_w)
        lebt_w = None
        print(ausgabe, end="")
        if code != 1:
            fehler.append(f"Exit-Code {code} statt 1 für den Schreiber")
        if f"Fehler: Probe.Kind schrieb außerhalb von TMPDIR: {gepflanzt} (neu)" not in ausgabe:
            fehler.append("der Schreiber ist nicht genannt")
        if fremd in ausgabe or drinnen in ausgabe:
            fehler.append("genannt, was der Test nicht außerhalb schrieb")
        if os.path.lexists(gepflanzt):
            fehler.append("was der Test außerhalb schrieb, liegt im echten Ordner")
        if not os.path.isfile(drinnen):
            fehler.append("was der Test in TMPDIR schrieb, fehlt dort")
        # ends (end of file) only when the child's background process is gone
        os.read(lebt_r, 1)

        ruhig = subprocess.run(aufruf + ["--", "sh", "-c", 'echo x > "$DRINNEN"; exit 3'], env=umgebung,
                               stderr=subprocess.PIPE, text=True)
        if ruhig.returncode != 3 or "Fehler" in ruhig.stderr:
            fehler.append(f"ein Test, der nur in TMPDIR schrieb: Exit-Code {ruhig.returncode}, {ruhig.stderr!r}")
    finally:
        if os.path.lexists(fremd):
            os.remove(fremd)
        shutil.rmtree(tmpdir)
        os.close(lebt_r)
        if lebt_w is not None:
            os.close(lebt_w)
    for f in fehler:
        print("Fehler: " + f)
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())

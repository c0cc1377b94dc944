#!/usr/bin/env python3
"""What the build builds for whom and how, asked of make, ninja, the build's files and the
test programs (nothing is built or installed).

    bauziele.py run QUELLORDNER BAUORDNER
        `make run` builds what it runs: the program and its data folder and what they need, no
        test program, benchmark or fuzz target. Prints its steps against the whole build's.
    bauziele.py starter QUELLORDNER BAUORDNER
        Every test program whose sources include tests/support/katavoprogramm.h (directly or
        through a header of tests/support that does) builds the program first, so that building
        it alone never leaves a stale program for its tests to start.
    bauziele.py befehle QUELLORDNER BAUORDNER
        Every command of the checkout's CMake files is VERBATIM: its arguments reach the shell
        quoted, so that a checkout in a folder named "Projekte & Co" builds.
    bauziele.py listen QUELLORDNER BAUORDNER
        The build lists each test program's tests: ctest only reads the lists (two runs at once
        on a fresh build, one listing while the other read, ran part of the tests).
    bauziele.py namen QUELLORDNER BAUORDNER
        Each test program lists the same tests, named and printed alike, in two runs (a
        parameter's bytes hold pointers that differ from run to run).

Exit code 1 when that does not hold.
"""
import itertools
import os
import pathlib
import re
import shlex
import subprocess
import sys


def schritte(bau, ziele):
    r = subprocess.run(["ninja", "-C", bau, "-t", "commands"] + ziele, capture_output=True, text=True, check=True)
    return [z for z in r.stdout.splitlines() if z.strip()]


def run_prüfen(quelle, bau):
    r = subprocess.run(["make", "-n", "-C", quelle, "run", f"BUILD={bau}", "ARGS=--version"],
                       capture_output=True, text=True)
    bauen = [z for z in r.stdout.splitlines() if "cmake --build" in z]
    if r.returncode != 0 or len(bauen) != 1:
        print(f"Fehler: [make -n run nennt {len(bauen)} Bauschritte]\n{r.stdout}{r.stderr}")
        return 1
    teile = shlex.split(bauen[0])
    ziele = []
    for i, t in enumerate(teile):
        if t in ("--target", "-t"):
            ziele += itertools.takewhile(lambda z: not z.startswith("-"), teile[i + 1:])
    if not ziele:
        print(f"Fehler: [make run baut alles: {bauen[0].strip()}]")
        return 1
    run, alle = schritte(bau, ziele), schritte(bau, [])
    fremd = [z for z in run if any(t in z for t in ("tests/", "bench/", "fuzz/", "bin/test_", "bin/bench_", "bin/fuzz_"))]
    print(f"make run baut {' '.join(ziele)}: {len(run)} von {len(alle)} Schritten")
    for z in fremd[:20]:
        print("Fehler: [make run baut " + z[:300] + "]")
    return 1 if fremd else 0


def starter_prüfen(quelle, bau):
    tests = pathlib.Path(quelle) / "tests"
    starter = {"katavoprogramm.h"}
    while True:
        dazu = {h.name for h in (tests / "support").glob("*.h")
                if h.name not in starter and any(f'#include "support/{s}"' in h.read_text(errors="replace") for s in starter)}
        if not dazu:
            break
        starter |= dazu
    muster = re.compile(r'#include "support/(' + "|".join(re.escape(s) for s in sorted(starter)) + r')"')
    programme = sorted(o.name for o in tests.iterdir() if o.is_dir() and o.name not in ("support", "data")
                       and any(muster.search(f.read_text(errors="replace")) for f in list(o.glob("*.cpp")) + list(o.glob("*.h"))))
    if not programme:
        print("Fehler: [kein Testprogramm startet das Programm]")
        return 1
    fehler = 0
    for o in programme:
        katavo = [z for z in schritte(bau, [f"test_{o}"]) if re.search(r"-o bin/katavo(\s|$)", z)]
        print(f"test_{o}: " + ("baut katavo zuerst" if katavo else "baut katavo nicht"))
        fehler += not katavo
    return 1 if fehler else 0


def befehle_prüfen(quelle, bau):
    dateien = [p for p in pathlib.Path(quelle).rglob("*") if p.name == "CMakeLists.txt" or p.suffix == ".cmake"]
    dateien = [p for p in dateien if not any(t.startswith("build") or t.startswith(".") for t in p.relative_to(quelle).parts)]
    aufruf = re.compile(r"\badd_custom_(command|target)\s*\(", re.IGNORECASE)
    fehler = 0
    for datei in sorted(dateien):
        text = re.sub(r"#[^\n]*", "", datei.read_text(errors="replace"))
        for m in aufruf.finditer(text):
            tiefe, i = 1, m.end()
            while tiefe and i < len(text):
                tiefe += {"(": 1, ")": -1}.get(text[i], 0)
                i += 1
            teile = text[m.end():i - 1].split()
            if "COMMAND" in teile and "VERBATIM" not in teile:
                zeile = text.count("\n", 0, m.start()) + 1
                print(f"Fehler: [{datei.relative_to(quelle)}:{zeile}: {m.group(0)[:-1].strip()} ohne VERBATIM]")
                fehler += 1
    print(f"{len(dateien)} CMake-Dateien, {fehler} Befehle ohne VERBATIM")
    return 1 if fehler else 0


def testprogramme(bau):
    return sorted(p for p in (pathlib.Path(bau) / "bin").glob("test_*") if os.access(p, os.X_OK))


def listen_prüfen(quelle, bau):
    programme = testprogramme(bau)
    fehler = 0
    for p in programme:
        einbindung = pathlib.Path(bau) / "tests" / f"{p.name}[1]_include.cmake"
        liste = pathlib.Path(bau) / "tests" / f"{p.name}[1]_tests.cmake"
        if not einbindung.is_file() or "gtest_discover_tests_impl" in einbindung.read_text(errors="replace"):
            print(f"Fehler: [{p.name}: ctest listet die Tests beim Lauf]")
            fehler += 1
        elif not liste.is_file():
            print(f"Fehler: [{p.name}: der Bau schrieb keine Liste der Tests]")
            fehler += 1
    print(f"{len(programme)} Testprogramme, {fehler} ohne Liste aus dem Bau")
    return 1 if fehler or not programme else 0


def namen_prüfen(quelle, bau):
    programme = testprogramme(bau)
    fehler = 0
    for p in programme:
        läufe = [subprocess.run([str(p), "--gtest_list_tests"], capture_output=True, text=True, errors="replace")
                 for _ in range(2)]
        if any(l.returncode != 0 for l in läufe):
            print(f"Fehler: [{p.name} --gtest_list_tests: Exit-Code {[l.returncode for l in läufe]}]\n{läufe[0].stderr}")
            fehler += 1
            continue
        anders = [(a, b) for a, b in zip(läufe[0].stdout.splitlines(), läufe[1].stdout.splitlines()) if a != b]
        if anders or len(läufe[0].stdout) != len(läufe[1].stdout):
            print(f"Fehler: [{p.name} listet von Lauf zu Lauf anders: {anders[:1]}]")
            fehler += 1
    print(f"{len(programme)} Testprogramme, {fehler} mit Namen, die von Lauf zu Lauf wechseln")
    return 1 if fehler or not programme else 0


PRÜFUNGEN = {"run": run_prüfen, "starter": starter_prüfen, "befehle": befehle_prüfen, "listen": listen_prüfen,
             "namen": namen_prüfen}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in PRÜFUNGEN:
        print(__doc__)
        return 64
    art, quelle, bau = sys.argv[1:]
    return PRÜFUNGEN[art](quelle, bau)


if __name__ == "__main__":
    sys.exit(main())

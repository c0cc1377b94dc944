#!/usr/bin/env python3
"""What the build builds for whom, asked of make and ninja (nothing is built or installed).

    bauziele.py run QUELLORDNER BAUORDNER
        `make run` builds what it runs: the program and its data folder and what they need, no
        test program, benchmark or fuzz target. Prints its steps against the whole build's.
    bauziele.py starter QUELLORDNER BAUORDNER
        Every test program whose sources include tests/support/katavoprogramm.h (directly or
        through a header of tests/support that does) builds the program first, so that building
        it alone never leaves a stale program for its tests to start.

Exit code 1 when that does not hold.
"""
import itertools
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


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("run", "starter"):
        print(__doc__)
        return 64
    art, quelle, bau = sys.argv[1:]
    return (run_prüfen if art == "run" else starter_prüfen)(quelle, bau)


if __name__ == "__main__":
    sys.exit(main())

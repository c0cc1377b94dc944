#!/usr/bin/env python3
"""`make run` builds what it runs: the program and its data folder, and what they need; no
test program, benchmark or fuzz target. Asks make what `run` would do (nothing is built or
installed) and ninja which steps the targets it names take.

    make_run_ziele.py QUELLORDNER BAUORDNER

Prints the number of steps against those of the whole build; exit code 1 when `run` builds
something of the tests, the benchmarks or the fuzz targets, or builds everything.
"""
import shlex
import subprocess
import sys


def schritte(bau, ziele):
    r = subprocess.run(["ninja", "-C", bau, "-t", "commands"] + ziele, capture_output=True, text=True, check=True)
    return [z for z in r.stdout.splitlines() if z.strip()]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 64
    quelle, bau = sys.argv[1:]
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
            ziele += [z for z in teile[i + 1:] if not z.startswith("-")]
    if not ziele:
        print(f"Fehler: [make run baut alles: {bauen[0].strip()}]")
        return 1
    run, alle = schritte(bau, ziele), schritte(bau, [])
    fremd = [z for z in run if any(t in z for t in ("tests/", "bench/", "fuzz/", "bin/test_", "bin/bench_", "bin/fuzz_"))]
    print(f"make run baut {' '.join(ziele)}: {len(run)} von {len(alle)} Schritten")
    for z in fremd[:20]:
        print("Fehler: [make run baut " + z[:300] + "]")
    return 1 if fremd else 0


if __name__ == "__main__":
    sys.exit(main())

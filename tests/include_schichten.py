#!/usr/bin/env python3
"""The source folders stand in layers; a file includes only headers of its own folder or of a
lower layer, so no library needs one above it. Prints every include that climbs and fails."""
import os
import re
import sys

SCHICHTEN = [
    ["common"],
    ["geometry", "imaging"],
    ["database"],
    ["nasimport", "pointdb"],
    ["mainwindow"],
    ["albimport", "gridtools"],
    ["exchange"],
    ["map"],
    ["output", "services"],
    ["app"],
]
RANG = {ordner: i for i, schicht in enumerate(SCHICHTEN) for ordner in schicht}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def main():
    src = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ".", "src")
    fehler = []
    for ordner in sorted(os.listdir(src)):
        if ordner not in RANG:
            fehler.append(f"src/{ordner}: folder without a layer")
            continue
        for wurzel, _, dateien in os.walk(os.path.join(src, ordner)):
            for datei in sorted(dateien):
                if not datei.endswith((".h", ".cpp", ".c")):
                    continue
                pfad = os.path.join(wurzel, datei)
                with open(pfad, encoding="utf-8") as f:
                    for nummer, zeile in enumerate(f, 1):
                        m = INCLUDE.match(zeile)
                        if not m or m.group(1) == ordner:
                            continue
                        ziel = m.group(1)
                        if ziel not in RANG or RANG[ziel] >= RANG[ordner]:
                            fehler.append(f"{os.path.relpath(pfad, os.path.dirname(src))}:{nummer}: {ordner} includes {ziel}/")
    for f in fehler:
        print(f)
    print(f"{len(fehler)} includes climb")
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes config/ALKIS_Nutzungsart.dat (Windows-1252, CR LF) from the code lists in data/.

One line per land-use class of the area computation (class level) and one per code of the
class's "funktion" or "vegetationsmerkmal" list, fields separated by " = ":

  1 the word Nutzungsart, 2 the class, 3 the attribute name (empty on the class level),
  4 the code (empty on the class level), 5 the land-use key text, 6 the description,
  7 the code again, 8 the land-use name, 9 the bracket text of the grid's NA-2019 column.

Fields 7 to 9 serve the land-use names of the main grid, which look a key text up as
"= key =" and read the third and fourth field after it. There is no official name list in
the data: the name is the code's text (on the class level the class name without "AX_"
and " allgemein", as the name must not repeat the key text), the bracket text the class
name without "AX_".

There are no land-use keys or class titles in the data: the key text is the class name
without "AX_" followed by the code ("Wald 1300"; the class name alone on the class level),
unique in the file; the description is the code's text (the class name without "AX_" on the
class level). No field holds "=" or ";". The header lines start with "*" and hold no text
that a lookup searches for.
Usage: scripts/make-nutzungsart.py [codelists.tsv attributes.tsv output]
"""
import csv
import sys
from collections import OrderedDict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
codes_tsv = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data" / "alkis-codelists.tsv"
attr_tsv = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "data" / "alkis-attributes.tsv"
out = Path(sys.argv[3]) if len(sys.argv) > 3 else ROOT / "config" / "ALKIS_Nutzungsart.dat"

# The land-use classes of the area computation, in the order of its class list.
CLASSES = [
    "AX_Landwirtschaft", "AX_Wohnbauflaeche", "AX_FlaecheGemischterNutzung", "AX_Wald",
    "AX_SportFreizeitUndErholungsflaeche", "AX_Gehoelz", "AX_Platz", "AX_Bahnverkehr",
    "AX_Bergbaubetrieb", "AX_FlaecheBesondererFunktionalerPraegung", "AX_Flugverkehr",
    "AX_Friedhof", "AX_Hafenbecken", "AX_Halde", "AX_Heide", "AX_IndustrieUndGewerbeflaeche",
    "AX_Meer", "AX_Moor", "AX_Schiffsverkehr", "AX_Sumpf", "AX_TagebauGrubeSteinbruch",
    "AX_UnkultivierteFlaeche", "AX_UnlandVegetationsloseFlaeche", "AX_StehendesGewaesser",
    "AX_Fliessgewaesser", "AX_Weg", "AX_Strassenverkehr",
]
ATTRIBUTES = ("funktion", "vegetationsmerkmal")


def clean(text):
    # "=" separates the fields and ";" the entries of the result lists.
    return " ".join(text.replace(";", ",").replace("=", "-").split())


enums = OrderedDict()
with open(codes_tsv, encoding="utf-8", newline="") as f:
    for row in csv.DictReader(f, delimiter="\t"):
        enums.setdefault(row["enumeration"], []).append((row["code"].strip(), clean(row["text"])))

lists = {}
with open(attr_tsv, encoding="utf-8", newline="") as f:
    for row in csv.DictReader(f, delimiter="\t"):
        if row["attribute"] in ATTRIBUTES:
            lists.setdefault(row["objecttype"], []).append((row["attribute"], row["datatype"]))


def code_order(codes):
    # A code that begins another one comes first, so that its own line is found first.
    return sorted(codes, key=lambda c: (len(c[0]), c[0]))


lines = [
    "* ALKIS_Nutzungsart.dat: land-use catalogue of the area computation (written by scripts/make-nutzungsart.py)",
    "* Fields: word, class, attribute name, code, key text, description; separated by blank, equals sign, blank",
    "* A class-level line leaves attribute name and code empty; it serves features without a code.",
    "* Key text: the class name without its prefix, a blank and the code. No field holds an equals sign or a semicolon.",
    "* After the description: the code again, the land-use name and the bracket text of the grid's NA-2019 column.",
    "",
]
keys = set()
checks = []
for cls in CLASSES:
    short = cls[3:]
    entries = [("", "", short, short)]
    for attr, enum in lists.get(cls.lower(), []):
        if enum not in enums:
            sys.exit(f"make-nutzungsart: enumeration {enum} of {cls}.{attr} missing")
        for code, text in code_order(enums[enum]):
            entries.append((attr, code, f"{short} {code}", text))
    for attr, code, key, text in entries:
        if key in keys and attr == "" :
            sys.exit(f"make-nutzungsart: key text {key} twice")
        # Gehoelz has both lists: the key of a code is unique per list, so name the list.
        if key in keys:
            key = f"{short} {attr} {code}"
        if key in keys:
            sys.exit(f"make-nutzungsart: key text {key} twice")
        keys.add(key)
        # A name equal to the key text would end the looked-up line early (at "= key ="):
        # the class level, whose key text is the class name, names itself "... allgemein".
        name = text if text != key else f"{text} allgemein"
        lines.append(" = ".join(["Nutzungsart", cls, attr, code, key, text, code, name, short]).replace("  ", " "))
        checks.append((len(lines) - 1, key, lines[-1].index(f"= {key} =", len("Nutzungsart = " + cls))))

# The grid's land-use names find a key text at its first "= key =": that must be the key
# field of its own line.
starts = [0]
for line in lines:
    starts.append(starts[-1] + len(line) + 2)
body = "\r\n".join(lines)
for i, key, at in checks:
    if body.find(f"= {key} =") != starts[i] + at:
        sys.exit(f"make-nutzungsart: key text {key} found first outside its own line")
    if f"= {key} =" in lines[i][at + len(key) + 4:]:
        sys.exit(f"make-nutzungsart: key text {key} twice on its line")

data = ("\r\n".join(lines) + "\r\n").encode("cp1252")
out.write_bytes(data)
print(f"{out}: {len(lines) - 6} lines")

#!/usr/bin/env python3
"""Writes config/ALKIS_Werteart.dat (Windows-1252, CR LF) from the code lists in data/.

Two kinds of lines:
- one line per list that the NAS import translates in place ("AX_Person = anrede = 1000 = Frau;2000 = Herr");
  its header occurs exactly once in the file, so the import reads exactly this line;
- one line per code for the lookups of the compilation and the exports
  ("AX_Bodenschaetzung = bodenart = 1100 = S"); codes of one list are sorted so that a code that
  begins another one comes first and a search for the shorter code finds its own line.
Usage: scripts/make-werteart.py [codelists.tsv attributes.tsv output]
"""
import csv
import sys
from collections import OrderedDict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
codes_tsv = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data" / "alkis-codelists.tsv"
attr_tsv = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "data" / "alkis-attributes.tsv"
out = Path(sys.argv[3]) if len(sys.argv) > 3 else ROOT / "config" / "ALKIS_Werteart.dat"

# The lists the import translates in place, in its order: (type, attribute, enumeration).
IMPORT_LISTS = [
    ("AX_Person", "anrede", "AX_Anrede_Person"),
    ("AX_Namensnummer", "artDerRechtsgemeinschaft", "AX_ArtDerRechtsgemeinschaft_Namensnummer"),
    ("AX_Namensnummer", "eigentuemerart", "AX_Eigentuemerart_Namensnummer"),
    ("AX_Buchungsblatt", "blattart", "AX_Blattart_Buchungsblatt"),
    ("AX_Buchungsstelle", "buchungsart", "AX_Buchungsart_Buchungsstelle"),
    ("AX_BauRaumOderBodenordnungsrecht", "artDerFestlegung", "AX_ArtDerFestlegung_BauRaumOderBodenordnungsrecht"),
]

def clean(text):
    # ";" separates entries and " = " columns: neither may stand inside a text.
    return text.replace(";", ",").replace(" = ", " - ").strip()

enums = OrderedDict()
with open(codes_tsv, encoding="utf-8", newline="") as f:
    for row in csv.DictReader(f, delimiter="\t"):
        enums.setdefault(row["enumeration"], []).append((row["code"].strip(), clean(row["text"])))

# Feature type names in their written form, taken from the enumeration names ("AX_Funktion_Gebaeude").
type_names = {}
for name in enums:
    prefix, _, rest = name.partition("_")
    if "_" in rest:
        t = prefix + "_" + rest.rsplit("_", 1)[1]
        type_names.setdefault(t.lower(), t)
for t, _, _ in IMPORT_LISTS:
    type_names[t.lower()] = t

def attribute_name(enum, attr_lower):
    prefix, _, rest = enum.partition("_")
    head = rest.split("_", 1)[0]
    cand = head[:1].lower() + head[1:]
    return cand if cand.lower() == attr_lower else attr_lower

lookups = []
seen = set()
with open(attr_tsv, encoding="utf-8", newline="") as f:
    for row in csv.DictReader(f, delimiter="\t"):
        enum = row["datatype"]
        if enum not in enums:
            continue
        t = type_names.get(row["objecttype"].lower())
        if not t:
            continue
        a = attribute_name(enum, row["attribute"].lower())
        if (t, a) in seen or any(t == it and a == ia for it, ia, _ in IMPORT_LISTS):
            continue
        seen.add((t, a))
        lookups.append((t, a, enum))

lines = [
    "* ALKIS_Werteart.dat: code lists of the ALKIS data (written by scripts/make-werteart.py)",
    "* Form of a line: type = attribute = code = text",
    "* The NAS import translates the lists of the first block, one line per list.",
    "",
]
for t, a, enum in IMPORT_LISTS:
    lines.append(f"{t} = {a} = " + ";".join(f"{c} = {x}" for c, x in enums[enum]))
lines.append("")
lines.append("* One line per code for the lookups of compilation and exports")
for t, a, enum in sorted(lookups):
    for c, x in sorted(enums[enum]):
        lines.append(f"{t} = {a} = {c} = {x}")
text = "\r\n".join(lines) + "\r\n"
tmp = out.with_suffix(".tmp")
tmp.write_bytes(text.encode("cp1252"))
tmp.replace(out)
print(f"{out}: {len(lines)} lines, {len(lookups)} lookup lists")

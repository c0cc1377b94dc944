#!/usr/bin/env python3
"""Writes the tiny Access (Jet 4) fixture punkte_alt.mdb used by the database tests.

No tool on this system writes .mdb files, so this script lays the pages out itself, from
the format notes of mdbtools (HACKING.md): page 0 the (RC4-masked) header, page 2 the
system catalogue's table definition, its rows, one user table "Punkte" with a Text, a
Long, a Double, a Memo and a Yes/No column, and a unique index "id". Run it to rebuild the
fixture: python3 jet4_erzeugen.py punkte_alt.mdb

Beside it the script writes the damaged forms and the hostile names the conversion is tested
with: punkte_alt_katalog_kaputt.mdb (the catalogue's page pointer at bytes 8,247-8,248 bent
from 00 03 to 49 00: the library reads far outside the file while it reads the catalogue),
punkte_alt_index_kaputt.mdb (the table's count of physical indexes at bytes 20,531-20,532 set
to FF FF: the library reads past its table definition while it reads the indexes), and
steuerzeichen.mdb (a table and an index whose names hold ESC, BEL and a line feed, the
index on a column the table does not have, which the library reports on the error output
naming that index).
"""
import os
import struct
import sys

PG = 4096


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def header():
    p = bytearray(PG)
    p[0:4] = b"\x00\x01\x00\x00"
    p[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", p, 0x14, 1)             # Jet 4
    plain = bytearray(128)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)   # code page
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)      # database key 0: pages not masked
    struct.pack_into("<H", plain, 0x6E - 0x18, 0x409)  # sort order
    p[0x18:0x18 + 128] = rc4(struct.pack("<I", 0x6B39DAC7), bytes(plain))
    return p


def data_page(tdef_pg, rows):
    """A data page with the rows stored from the end of the page upwards."""
    p = bytearray(PG)
    p[0] = 1
    p[1] = 1
    struct.pack_into("<I", p, 4, tdef_pg)
    struct.pack_into("<H", p, 12, len(rows))
    end = PG
    for n, r in enumerate(rows):
        start = end - len(r)
        p[start:end] = r
        struct.pack_into("<H", p, 14 + 2 * n, start)
        end = start
    struct.pack_into("<H", p, 2, end - (14 + 2 * len(rows)))
    return p


def usage_map(first_pg, pages):
    bits = bytearray(64)
    for pg in pages:
        i = pg - first_pg
        bits[i // 8] |= 1 << (i % 8)
    return bytes([0]) + struct.pack("<I", first_pg) + bytes(bits)


def ucs2(text):
    return text.encode("utf-16-le")


# A column: name, type, size, fixed?
TEXT, LONG, DOUBLE, MEMO, BOOL, INT, OLE = 0x0A, 0x04, 0x07, 0x0C, 0x01, 0x03, 0x0B


def layout(cols):
    """Fixed offsets and variable numbers of the columns."""
    fixed_off = 0
    var_no = 0
    out = []
    for num, (name, typ, size) in enumerate(cols):
        fixed = typ in (LONG, DOUBLE, BOOL, INT)
        if fixed:
            out.append((name, typ, size, True, num, fixed_off, 0))
            fixed_off += size
        else:
            out.append((name, typ, size, False, num, 0, var_no))
            var_no += 1
    return out


def tdef(cols, num_rows, used_ptr, free_ptr, indexes=(), system=False):
    lay = layout(cols)
    n_var = sum(1 for c in lay if not c[3])
    b = bytearray(PG)
    b[0] = 2
    b[1] = 1
    struct.pack_into("<I", b, 4, 0)
    struct.pack_into("<I", b, 16, num_rows)
    b[40] = 0x53 if system else 0x4E
    struct.pack_into("<H", b, 41, len(cols))
    struct.pack_into("<H", b, 43, n_var)
    struct.pack_into("<H", b, 45, len(cols))
    struct.pack_into("<I", b, 47, len(indexes))
    struct.pack_into("<I", b, 51, len(indexes))
    struct.pack_into("<I", b, 55, used_ptr)
    struct.pack_into("<I", b, 59, free_ptr)
    pos = 63
    for _ in indexes:
        pos += 12                                 # physical index entries (row counts unused)
    for name, typ, size, fixed, num, foff, vno in lay:
        e = bytearray(25)
        e[0] = typ
        struct.pack_into("<H", e, 5, num)
        struct.pack_into("<H", e, 7, vno)
        struct.pack_into("<H", e, 9, num)
        if typ in (TEXT, MEMO):
            struct.pack_into("<H", e, 11, 0x409)
        e[15] = (0x01 if fixed else 0) | 0x02
        struct.pack_into("<H", e, 21, foff)
        struct.pack_into("<H", e, 23, size)
        b[pos:pos + 25] = e
        pos += 25
    for name, *_ in lay:
        nb = ucs2(name)
        struct.pack_into("<H", b, pos, len(nb))
        b[pos + 2:pos + 2 + len(nb)] = nb
        pos += 2 + len(nb)
    for (iname, colnum, flags) in indexes:        # physical index definitions (52 bytes)
        e = bytearray(52)
        for k in range(10):
            struct.pack_into("<HB", e, 4 + 3 * k, 0xFFFF, 0)
        struct.pack_into("<HB", e, 4, colnum, 1)
        e[42] = flags
        b[pos:pos + 52] = e
        pos += 52
    for k, (iname, colnum, flags) in enumerate(indexes):   # logical indexes (28 bytes)
        e = bytearray(28)
        struct.pack_into("<I", e, 4, k)
        struct.pack_into("<I", e, 8, k)
        struct.pack_into("<i", e, 13, -1)
        e[27] = 1 if flags & 1 else 0
        b[pos:pos + 28] = e
        pos += 28
    for (iname, colnum, flags) in indexes:
        nb = ucs2(iname)
        struct.pack_into("<H", b, pos, len(nb))
        b[pos + 2:pos + 2 + len(nb)] = nb
        pos += 2 + len(nb)
    struct.pack_into("<H", b, pos, 0xFFFF)
    pos += 2
    struct.pack_into("<I", b, 8, pos - 8)
    struct.pack_into("<H", b, 2, PG - pos - 8)
    return b


def row(cols, values):
    """One Jet 4 row: column count, fixed part, variable part, eod, offsets, count, null mask."""
    lay = layout(cols)
    fixed = bytearray(sum(c[2] for c in lay if c[3] and c[1] != BOOL))
    var_parts = []
    nullmask = bytearray((len(cols) + 7) // 8)
    for (name, typ, size, isfixed, num, foff, vno), v in zip(lay, values):
        present = v is not None and v is not False
        if typ == BOOL:
            present = bool(v)
        elif v is not None:
            if typ == LONG:
                struct.pack_into("<I" if v > 0x7FFFFFFF else "<i", fixed, foff, v)
            elif typ == INT:
                struct.pack_into("<h", fixed, foff, v)
            elif typ == DOUBLE:
                struct.pack_into("<d", fixed, foff, v)
        if present:
            nullmask[num // 8] |= 1 << (num % 8)
        if not isfixed:
            if v is None:
                var_parts.append(b"")
            elif typ == TEXT:
                var_parts.append(ucs2(v))
            elif typ == MEMO:
                data = ucs2(v)
                var_parts.append(struct.pack("<I", len(data) | 0x80000000) + bytes(8) + data)
            else:
                var_parts.append(bytes(v))
    r = bytearray(struct.pack("<H", len(cols)))
    r += fixed
    offsets = []
    for part in var_parts:
        offsets.append(len(r))
        r += part
    eod = len(r)
    r += struct.pack("<H", eod)
    for off in reversed(offsets):
        r += struct.pack("<H", off)
    r += struct.pack("<H", len(var_parts))
    r += nullmask
    return bytes(r)


def datei(path, table="Punkte", index=("id", 0, 0x01)):
    sys_cols = [("Id", LONG, 4), ("ParentId", LONG, 4), ("Name", TEXT, 256), ("Type", INT, 2), ("Flags", LONG, 4),
                ("LvProp", OLE, 0)]
    user_cols = [("id", TEXT, 100), ("Nummer", LONG, 4), ("Hoehe", DOUBLE, 8), ("Bemerkung", MEMO, 0),
                 ("Gueltig", BOOL, 0)]
    # Pages: 0 header, 1 global map, 2 catalogue tdef, 3 maps, 4 catalogue rows, 5 Punkte tdef, 6 Punkte rows
    catalog_rows = [
        row(sys_cols, [5, 0x0F000001, table, 1, 0, None]),
        row(sys_cols, [2, 0x0F000001, "MSysObjects", 1, 0x80000002, None]),
    ]
    punkte = [
        ("DENW36AL00001", 1, 101.25, "Grenzstein, Ostseite", True),
        ("DENW36AL00002", 2, 99.5, None, False),
        ("denw36al00003", None, None, "Höhe unbekannt – Schacht", True),
    ]
    maps = [usage_map(4, [4]), usage_map(4, [4]), usage_map(6, [6]), usage_map(6, [6])]
    pages = [
        header(),
        data_page(0, []),
        tdef(sys_cols, len(catalog_rows), (3 << 8) | 0, (3 << 8) | 1, system=True),
        data_page(0, maps),
        data_page(2, catalog_rows),
        tdef(user_cols, len(punkte), (3 << 8) | 2, (3 << 8) | 3, indexes=[index]),
        data_page(5, [row(user_cols, list(p)) for p in punkte]),
    ]
    with open(path, "wb") as f:
        for p in pages:
            assert len(p) == PG
            f.write(p)


def bent(source, path, offset, data):
    with open(source, "rb") as f:
        content = bytearray(f.read())
    content[offset:offset + len(data)] = data
    with open(path, "wb") as f:
        f.write(content)


def main(path):
    datei(path)
    folder = os.path.dirname(os.path.abspath(path))
    bent(path, os.path.join(folder, "punkte_alt_katalog_kaputt.mdb"), 8247, b"\x49\x00")
    bent(path, os.path.join(folder, "punkte_alt_index_kaputt.mdb"), 20480 + 51, b"\xff\xff")
    datei(os.path.join(folder, "steuerzeichen.mdb"), table="Pu\x1b]0;x\x07\nnkte",
          index=("i\x1b[2J\x07\nd", 9, 0x01))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "punkte_alt.mdb")

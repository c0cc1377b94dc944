/*
 * Keeps one colour tree in the variables below. OcTreeBuild resets it, sends each pixel down from
 * the root and merges inner nodes whenever the leaf count passes the limit; a last walk numbers
 * the leaves and fills the palette. OcTreeLookup follows the same tree to those numbers, so it
 * answers for the picture built last. Nodes name each other by pool index, 0 meaning none, which
 * stays valid when the pool moves as it grows.
 */
#include "imaging/farbe/modoctree.h"
#include <array>
#include <vector>

namespace {
struct Knoten
{
    bool blatt = false;
    bool gelistet = false;
    // Pixels in a leaf, but children in an inner node.
    std::int32_t anzahl = 0;
    // 64-bit sums: a leaf of millions of bright pixels would overflow 32 bits.
    std::int64_t blau = 0, grün = 0, rot = 0;
    std::array<std::int32_t, 8> kind{};
    // Links the node into a list of reduzierbar or into the free list; it is in at most one of
    // them.
    std::int32_t nächster = 0;
    std::int32_t paletteIndex = 0;
};

std::vector<Knoten> pool;             // index 0 unused, node 1 the root
std::int32_t knotenAnzahl = 0;
std::int32_t freiKopf = 0;
std::int32_t paletteLetzter = 0;
// Entry e heads the list of inner nodes made at level e + 1. The root is in none, so it is never
// merged.
std::array<std::int32_t, 8> reduzierbar{};
std::vector<std::array<std::uint8_t, 4>> palette;
constexpr std::uint8_t Maske[8] = {128, 64, 32, 16, 8, 4, 2, 1};

// Red 200, green 100, blue 50 give child 4 at ebene 0 (only red has bit 128) and child 6 at ebene
// 1 (red and green have bit 64).
inline int KindIndex(std::uint8_t b, std::uint8_t g, std::uint8_t r, int ebene)
{
    const std::uint8_t m = Maske[ebene];
    return ((r & m) ? 4 : 0) + ((g & m) ? 2 : 0) + ((b & m) ? 1 : 0);
}

std::int32_t NeuerKnoten()
{
    ++knotenAnzahl;
    if (freiKopf != 0) {
        const std::int32_t n = freiKopf;
        freiKopf = pool[n].nächster;
        pool[n].kind.fill(0);
        return n;
    }
    // With the free list empty, the count is also the next unused index. At 1024 the pool grows
    // from 1025 to 2049 entries, before index 1025 is needed.
    if (knotenAnzahl % 1024 == 0)
        pool.resize(static_cast<std::size_t>(knotenAnzahl) + 1024 + 1);
    return knotenAnzahl;
}

void KnotenFreigeben(std::int32_t n)
{
    pool[n].nächster = freiKopf;
    freiKopf = n;
    pool[n].blatt = false;
    // Reuse resets blatt but not gelistet; left true, it would keep a new inner node out of its
    // reduction list.
    pool[n].gelistet = false;
    --knotenAnzahl;
}

// Expects blattebene in 1 to 8: the loop ends at a leaf, and the mask and list tables have eight
// entries.
void FarbeEinfügen(std::int32_t knoten, int ebene, int blattebene, std::int32_t& blätter, std::uint8_t b,
                   std::uint8_t g, std::uint8_t r)
{
    for (;;) {
        const int i = KindIndex(b, g, r, ebene - 1);
        std::int32_t kind = pool[knoten].kind[i];
        if (kind == 0) {
            kind = NeuerKnoten();
            // Indexed again because NeuerKnoten may have moved the pool; a reference taken before
            // the call would dangle.
            pool[knoten].kind[i] = kind;
            ++pool[knoten].anzahl;
            Knoten& k = pool[kind];
            k.blatt = ebene == blattebene;
            k.anzahl = 0;
            k.blau = k.grün = k.rot = 0;
            k.nächster = 0;
        }
        Knoten& k = pool[kind];
        if (k.blatt) {
            if (k.anzahl == 0)
                ++blätter;
            ++k.anzahl;
            k.blau += b;
            k.grün += g;
            k.rot += r;
            return;
        }
        if (!k.gelistet) {
            k.nächster = reduzierbar[ebene - 1];
            reduzierbar[ebene - 1] = kind;
            k.gelistet = true;
        }
        knoten = kind;
        ++ebene;
    }
}

bool Reduzieren(std::int32_t& blätter, int blattebene)
{
    int liste = blattebene - 1;
    while (liste >= 0 && reduzierbar[liste] == 0)
        --liste;
    if (liste < 0)
        return false;
    // The children here are all leaves, since an inner child would stand in a deeper list. Their
    // sums can therefore be added directly.
    const std::int32_t n = reduzierbar[liste];
    reduzierbar[liste] = pool[n].nächster;
    std::int64_t b = 0, g = 0, r = 0;
    std::int32_t anzahl = 0, kinder = 0;
    for (std::int32_t& kind : pool[n].kind) {
        if (kind == 0)
            continue;
        b += pool[kind].blau;
        g += pool[kind].grün;
        r += pool[kind].rot;
        anzahl += pool[kind].anzahl;
        KnotenFreigeben(kind);
        ++kinder;
        kind = 0;
    }
    // Three children become one leaf, so the count falls by 2. A single child leaves it unchanged,
    // which is why OcTreeBuild repeats the call.
    blätter -= kinder - 1;
    Knoten& k = pool[n];
    k.blatt = true;
    k.anzahl = anzahl;
    k.blau = b;
    k.grün = g;
    k.rot = r;
    return true;
}

void PaletteBauen(std::int32_t knoten, std::int32_t& index)
{
    Knoten& k = pool[knoten];
    if (k.blatt) {
        const std::int64_t n = k.anzahl > 0 ? k.anzahl : 1;
        if (static_cast<std::size_t>(index) < palette.size())
            palette[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(k.blau / n),
                                                        static_cast<std::uint8_t>(k.grün / n),
                                                        static_cast<std::uint8_t>(k.rot / n), 0};
        k.paletteIndex = index++;
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (pool[knoten].kind[i] != 0)
            PaletteBauen(pool[knoten].kind[i], index);
}
}

void OcTreeReset()
{
    reduzierbar.fill(0);
    pool.assign(1024 + 1, Knoten());
    freiKopf = 0;
    paletteLetzter = 0;
    knotenAnzahl = 1;
}

void OcTreeBuild(std::int32_t zeilenlänge, std::int32_t höhe, std::int32_t füllung, const std::uint8_t* pixel,
                 std::int32_t maxFarben, std::int32_t blattebene)
{
    OcTreeReset();
    std::int32_t blätter = 0;
    // A row of 16 bytes with 1 of padding holds (16 - 1) / 3 = 5 pixels.
    const std::int32_t breite = (zeilenlänge - füllung) / 3;
    for (std::int32_t y = höhe - 1; y >= 0; --y) {
        const std::uint8_t* zeile = pixel + static_cast<std::int64_t>(y) * zeilenlänge;
        for (std::int32_t x = breite - 1; x >= 0; --x) {
            const std::uint8_t* p = zeile + 3 * x;
            FarbeEinfügen(1, 1, blattebene, blätter, p[0], p[1], p[2]);
            while (blätter > maxFarben)
                if (!Reduzieren(blätter, blattebene))
                    break;
        }
    }
    palette.assign(blätter > 16 ? 256 : 16, {0, 0, 0, 0});
    std::int32_t index = 0;
    PaletteBauen(1, index);
    // Without any pixel this is -1.
    paletteLetzter = index - 1;
}

std::int32_t OcTreeLookup(std::uint8_t blau, std::uint8_t grün, std::uint8_t rot)
{
    if (pool.size() < 2)
        return 0;
    std::int32_t knoten = 1;
    for (int ebene = 0; ebene < 8; ++ebene) {
        std::int32_t kind = pool[knoten].kind[KindIndex(blau, grün, rot, ebene)];
        // A colour absent from the picture may lack a branch here. The first existing child is
        // taken instead, so the result is a related entry, not necessarily the nearest.
        if (kind == 0) {
            for (std::int32_t k : pool[knoten].kind)
                if (k != 0) {
                    kind = k;
                    break;
                }
            if (kind == 0)
                return 0;
        }
        knoten = kind;
        if (pool[knoten].blatt)
            return pool[knoten].paletteIndex;
    }
    return 0;
}

std::int32_t OcTreePaletteLast() { return paletteLetzter; }

void OcTreePaletteColour(std::int32_t index, std::uint8_t& blau, std::uint8_t& grün, std::uint8_t& rot)
{
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size()) {
        blau = grün = rot = 0;
        return;
    }
    const auto& e = palette[static_cast<std::size_t>(index)];
    blau = e[0];
    grün = e[1];
    rot = e[2];
}

std::int32_t OcTreePaletteGröße() { return static_cast<std::int32_t>(palette.size()); }
std::int32_t OcTreeKnotenAnzahl() { return knotenAnzahl; }
std::int32_t OcTreePoolGröße() { return static_cast<std::int32_t>(pool.size()) - 1; }

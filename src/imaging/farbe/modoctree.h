#pragma once
// Octree colour quantisation of 24-bit pixels: every colour goes down a tree of eight
// levels, one per bit from the most significant; while the tree has more leaves than
// allowed, the inner node listed last at the deepest level is merged into one leaf. The
// leaves' average colours form the palette. One quantiser for the whole program, rebuilt
// by each OcTreeBuild; not reentrant.
#include <cstdint>

void OcTreeReset();
// `pixel` holds `höhe` rows of `zeilenlänge` bytes, each row blue, green, red triples and
// `füllung` padding bytes at its end.
void OcTreeBuild(std::int32_t zeilenlänge, std::int32_t höhe, std::int32_t füllung, const std::uint8_t* pixel,
                 std::int32_t maxFarben, std::int32_t blattebene);
std::int32_t OcTreeLookup(std::uint8_t blau, std::uint8_t grün, std::uint8_t rot);
std::int32_t OcTreePaletteLast();
void OcTreePaletteColour(std::int32_t index, std::uint8_t& blau, std::uint8_t& grün, std::uint8_t& rot);
// The palette's size (16 or 256 entries), the nodes in use and the pool's capacity.
std::int32_t OcTreePaletteGröße();
std::int32_t OcTreeKnotenAnzahl();
std::int32_t OcTreePoolGröße();

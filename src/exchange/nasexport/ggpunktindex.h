#pragma once
// The distinct coordinate pairs of a NAS export, in the order they were first met: point i
// (from 1) becomes the point record with element number i. A flat open-addressing hash of
// 32-bit point numbers over the key store finds a pair's point; beside each slot a byte of
// the key's hash, so that a probe reads a key only where that byte agrees (a pair not there
// yet reads none at all). Per point it holds the key (16 bytes), the booking table (2 bytes)
// and 7 to 14 bytes of slots, so a county's millions of points stay within a few tens of
// megabytes.
#include "ggschluessel.h"

#include <cstdint>
#include <memory>
#include <vector>

class GGPunktIndex
{
public:
    static constexpr std::int16_t kKeineTabelle = -1;

    // The point of a key (from 1), 0 when the key is not there.
    std::uint32_t Finden(const GGSchluessel& s) const;
    // Appends the key with its booking table and answers its point number. The key must not
    // be there yet (see Finden).
    std::uint32_t Einfügen(const GGSchluessel& s, std::int16_t tabelle);

    std::uint32_t Anzahl() const { return anzahl_; }
    const GGSchluessel& Schluessel(std::uint32_t punkt) const { return Block(punkt - 1)[(punkt - 1) & kMaske]; }
    std::int16_t Tabelle(std::uint32_t punkt) const { return tabellen_[punkt - 1]; }
    void TabelleSetzen(std::uint32_t punkt, std::int16_t tabelle) { tabellen_[punkt - 1] = tabelle; }
    // Drops the booking tables once the point records are written (Tabelle no longer answers).
    void TabellenFreigeben()
    {
        tabellen_.clear();
        tabellen_.shrink_to_fit();
    }
    void Leeren();

private:
    // Keys in blocks of 64K, so that growing never copies them.
    static constexpr unsigned kBlockBits = 16;
    static constexpr std::uint32_t kMaske = (1u << kBlockBits) - 1;
    const GGSchluessel* Block(std::uint32_t i) const { return blöcke_[i >> kBlockBits].get(); }
    static std::uint64_t Streuwert(const GGSchluessel& s);
    void Wachsen();

    std::vector<std::unique_ptr<GGSchluessel[]>> blöcke_;
    std::vector<std::int16_t> tabellen_;
    static std::uint8_t Marke(std::uint64_t streuwert) { return std::uint8_t(1 + (streuwert >> 56) % 255); }
    std::vector<std::uint32_t> fächer_;   // point numbers
    std::vector<std::uint8_t> marken_;    // per slot 0 when free, else Marke of its key
    std::uint32_t anzahl_ = 0;
};

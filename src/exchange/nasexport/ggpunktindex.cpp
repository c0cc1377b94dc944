/*
 * Finds and numbers coordinate pairs by linear probing over two parallel arrays, one of point
 * numbers and one of hash bytes. Einfügen makes room through Wachsen before it stores a key;
 * Finden relies on the free slots this leaves.
 */
#include "ggpunktindex.h"

// The sums are unsigned and wrap, so negative millimetres hash as well. The final fold brings
// upper bits into the low ones, which pick the slot, while Marke uses the top byte.
std::uint64_t GGPunktIndex::Streuwert(const GGSchluessel& s)
{
    std::uint64_t h = static_cast<std::uint64_t>(s.rechts) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(s.hoch) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

std::uint32_t GGPunktIndex::Finden(const GGSchluessel& s) const
{
    if (fächer_.empty())
        return 0;
    const std::size_t maske = fächer_.size() - 1;
    const std::uint64_t h = Streuwert(s);
    const std::uint8_t marke = Marke(h);
    // Ends without a counter because Einfügen keeps a quarter of the slots free, so a zero mark is
    // met.
    for (std::size_t i = h & maske;; i = (i + 1) & maske) {
        const std::uint8_t m = marken_[i];
        if (m == 0)
            return 0;
        if (m == marke && Schluessel(fächer_[i]) == s)
            return fächer_[i];
    }
}

void GGPunktIndex::Wachsen()
{
    // The size stays a power of two, as the mask needs: 1024 slots take 768 points, the 769th
    // doubles them.
    const std::size_t größe = fächer_.empty() ? 1024 : fächer_.size() * 2;
    std::vector<std::uint32_t> neu(größe, 0);
    std::vector<std::uint8_t> neuMarken(größe, 0);
    const std::size_t maske = größe - 1;
    // Keys are distinct, so placing them needs no comparison.
    for (std::uint32_t p = 1; p <= anzahl_; ++p) {
        const std::uint64_t h = Streuwert(Schluessel(p));
        std::size_t i = h & maske;
        while (neuMarken[i] != 0)
            i = (i + 1) & maske;
        neu[i] = p;
        neuMarken[i] = Marke(h);
    }
    fächer_.swap(neu);
    marken_.swap(neuMarken);
}

std::uint32_t GGPunktIndex::Einfügen(const GGSchluessel& s, std::int16_t tabelle)
{
    // At most three quarters of the slots are taken.
    if ((std::uint64_t(anzahl_) + 1) * 4 > std::uint64_t(fächer_.size()) * 3)
        Wachsen();
    const std::uint32_t i = anzahl_;
    if ((i & kMaske) == 0)
        blöcke_.push_back(std::make_unique<GGSchluessel[]>(std::size_t(kMaske) + 1));
    blöcke_[i >> kBlockBits][i & kMaske] = s;
    tabellen_.push_back(tabelle);
    const std::uint32_t p = ++anzahl_;
    const std::size_t maske = fächer_.size() - 1;
    const std::uint64_t h = Streuwert(s);
    std::size_t k = h & maske;
    while (marken_[k] != 0)
        k = (k + 1) & maske;
    fächer_[k] = p;
    marken_[k] = Marke(h);
    return p;
}

void GGPunktIndex::Leeren()
{
    blöcke_.clear();
    tabellen_.clear();
    tabellen_.shrink_to_fit();
    fächer_.clear();
    fächer_.shrink_to_fit();
    marken_.clear();
    marken_.shrink_to_fit();
    anzahl_ = 0;
}

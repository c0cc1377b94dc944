#pragma once
// The row store of the data grid: every row is one record in large shared blocks,
//   [uint16 kopf][n cell end offsets][bitmap of shared cells][cell bytes (UTF-8)]
// where kopf holds the number of cells n (trailing empty cells are not stored), in its high
// bit whether the offsets are 32 bits wide (records longer than 64 KiB) instead of 16, and in
// the next bit whether the record has shared cells: then a bitmap of n bits follows the
// offsets, and a shared cell's bytes are the 32-bit number of its text in the store's table
// of long texts. A cell of TeilenAb bytes or more is kept there once for every row that holds
// the same text (many rows of a join often carry one long text), counted by its rows.
// A changed row is written anew at the end; the space of the old record is counted and
// given back by a compaction once more than half of the blocks is dead. The first block is
// small and each next one twice the size of the one before, up to BlockGröße: a grid of a
// few rows takes a few kilobytes, a county's grid fills blocks of the full size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/mman.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class DataGridSpeicher
{
    struct Freigabe
    {
        void operator()(char* p) const { std::free(p); }
    };
    using Block = std::unique_ptr<char[], Freigabe>;
    static constexpr std::size_t Seite = std::size_t(2) << 20;
    // A block of at least `länge` bytes; answers its size. From 2 MiB on a block lies on
    // 2 MiB boundaries, offered to the kernel for huge pages: a large grid is filled with
    // far fewer page faults.
    static Block NeuerBlock(std::size_t länge, std::size_t* größe)
    {
        if (länge < Seite) {
            char* p = static_cast<char*>(std::malloc(länge));
            if (!p)
                throw std::bad_alloc();
            *größe = länge;
            return Block(p);
        }
        *größe = (länge + Seite - 1) / Seite * Seite;
        char* p = static_cast<char*>(std::aligned_alloc(Seite, *größe));
        if (!p)
            throw std::bad_alloc();
        ::madvise(p, *größe, MADV_HUGEPAGE);
        return Block(p);
    }

public:
    static constexpr std::size_t BlockGröße = std::size_t(8) << 20;
    // The size of the first block.
    static constexpr std::size_t ErsterBlock = std::size_t(16) << 10;
    // Cells from this length on are shared between the rows that hold the same text.
    static constexpr std::size_t TeilenAb = 1024;

    std::size_t Anzahl() const { return zeilen.size(); }
    void Leeren()
    {
        blöcke.clear();
        belegt = blockEnde = nächsterBlock = blockBytes = 0;
        zeilen.clear();
        tot = lebend = 0;
        texte.clear();
        freieTexte.clear();
        textIndex.clear();
        textBytes = 0;
    }

    // Appends a record built from the cells in slot order; answers its place.
    void Anhängen(const std::string_view* zellen, int n) { zeilen.push_back(Schreiben(zellen, n)); }
    void Ersetzen(std::size_t zeile, const std::string_view* zellen, int n)
    {
        // The new record first: a shared text it keeps is still counted by the old one.
        const char* altSatz = Satz(zeile);
        const std::size_t alt = Länge(altSatz);
        const std::uint64_t neu = Schreiben(zellen, n);
        Freigeben(altSatz);
        zeilen[zeile] = neu;
        tot += alt;
        lebend -= alt;
        if (tot > (std::size_t(32) << 20) && tot > lebend)
            Verdichten();
    }
    void Entfernen(std::size_t zeile)
    {
        const std::size_t alt = Länge(Satz(zeile));
        Freigeben(Satz(zeile));
        tot += alt;
        lebend -= alt;
        zeilen.erase(zeilen.begin() + std::ptrdiff_t(zeile));
    }

    const char* Satz(std::size_t zeile) const
    {
        const std::uint64_t pos = zeilen[zeile];
        return blöcke[pos >> 32].get() + (pos & 0xffffffffu);
    }
    static int Zellen(const char* satz)
    {
        std::uint16_t kopf;
        std::memcpy(&kopf, satz, 2);
        return kopf & AnzahlMaske;
    }
    std::string_view Zelle(const char* satz, int slot) const
    {
        std::uint16_t kopf;
        std::memcpy(&kopf, satz, 2);
        if (slot < 0 || slot >= (kopf & AnzahlMaske))
            return {};
        const std::uint32_t anfang = Ende(satz, kopf, slot - 1), ende = Ende(satz, kopf, slot);
        if (Geteilt(satz, kopf, slot)) {
            std::uint32_t nr;
            std::memcpy(&nr, Daten(satz, kopf) + anfang, 4);
            return texte[nr].text;
        }
        return std::string_view(Daten(satz, kopf) + anfang, ende - anfang);
    }
    std::string_view Zelle(std::size_t zeile, int slot) const { return Zelle(Satz(zeile), slot); }

    // Reorders the rows: row i becomes the former row ordnung[i]. `fortschritt` (a
    // callable taking the count, or nullptr) hears every 20th row placed.
    template <class F = std::nullptr_t>
    void Umordnen(const std::vector<std::uint32_t>& ordnung, const F& fortschritt = nullptr)
    {
        std::vector<std::uint64_t> neu(zeilen.size());
        for (std::size_t i = 0; i < ordnung.size(); ++i) {
            neu[i] = zeilen[ordnung[i]];
            if constexpr (!std::is_same_v<F, std::nullptr_t>)
                if ((i + 1) % 20 == 0 && fortschritt)
                    fortschritt(i + 1);
        }
        zeilen.swap(neu);
    }

    // The blocks and the shared texts.
    std::size_t Bytes() const { return blockBytes + textBytes; }
    // The number of shared texts held.
    std::size_t GeteilteTexte() const { return textIndex.size(); }
    // The records written since the store was made (an appended or a changed row is one
    // each; a compaction moves records and writes none): what filling and editing the rows
    // cost. Emptying the store leaves it.
    std::size_t GeschriebeneSätze() const { return geschriebeneSätze; }

private:
    static constexpr std::uint16_t BreitBit = 0x8000, GeteiltBit = 0x4000, AnzahlMaske = 0x3fff;

    static std::size_t Bitfeld(std::uint16_t kopf)
    {
        return (kopf & GeteiltBit) ? (std::size_t(kopf & AnzahlMaske) + 7) / 8 : 0;
    }
    static std::size_t Breite(std::uint16_t kopf) { return (kopf & BreitBit) ? 4 : 2; }
    // The end offset of cell `slot` within the cell bytes; 0 before the first cell.
    static std::uint32_t Ende(const char* satz, std::uint16_t kopf, int slot)
    {
        if (slot < 0)
            return 0;
        if (kopf & BreitBit) {
            std::uint32_t e;
            std::memcpy(&e, satz + 2 + std::size_t(slot) * 4, 4);
            return e;
        }
        std::uint16_t e;
        std::memcpy(&e, satz + 2 + std::size_t(slot) * 2, 2);
        return e;
    }
    // Where the cell bytes begin, after the offsets and the bitmap.
    static const char* Daten(const char* satz, std::uint16_t kopf)
    {
        return satz + 2 + std::size_t(kopf & AnzahlMaske) * Breite(kopf) + Bitfeld(kopf);
    }
    static bool Geteilt(const char* satz, std::uint16_t kopf, int slot)
    {
        if (!(kopf & GeteiltBit))
            return false;
        const char* bits = satz + 2 + std::size_t(kopf & AnzahlMaske) * Breite(kopf);
        return (static_cast<unsigned char>(bits[slot / 8]) >> (slot % 8)) & 1;
    }

    static std::size_t Länge(const char* satz)
    {
        std::uint16_t kopf;
        std::memcpy(&kopf, satz, 2);
        const int n = kopf & AnzahlMaske;
        return std::size_t(Daten(satz, kopf) - satz) + Ende(satz, kopf, n - 1);
    }

    // The number of the shared text, counted once more for the record being written.
    std::uint32_t TextNehmen(std::string_view t)
    {
        const auto it = textIndex.find(t);
        if (it != textIndex.end()) {
            ++texte[it->second].zeilen;
            return it->second;
        }
        std::uint32_t nr;
        if (!freieTexte.empty()) {
            nr = freieTexte.back();
            freieTexte.pop_back();
        } else {
            nr = std::uint32_t(texte.size());
            texte.emplace_back();
        }
        texte[nr].text.assign(t);
        texte[nr].zeilen = 1;
        textBytes += t.size();
        textIndex.emplace(std::string_view(texte[nr].text), nr);
        return nr;
    }

    // The shared texts of a record given up: one row fewer for each.
    void Freigeben(const char* satz)
    {
        std::uint16_t kopf;
        std::memcpy(&kopf, satz, 2);
        if (!(kopf & GeteiltBit))
            return;
        const int n = kopf & AnzahlMaske;
        const char* daten = Daten(satz, kopf);
        for (int i = 0; i < n; ++i) {
            if (!Geteilt(satz, kopf, i))
                continue;
            std::uint32_t nr;
            std::memcpy(&nr, daten + Ende(satz, kopf, i - 1), 4);
            Text& t = texte[nr];
            if (--t.zeilen > 0)
                continue;
            textIndex.erase(std::string_view(t.text));
            textBytes -= t.text.size();
            std::string().swap(t.text);
            freieTexte.push_back(nr);
        }
    }

    std::uint64_t Schreiben(const std::string_view* zellen, int n)
    {
        while (n > 0 && zellen[n - 1].empty())
            --n;
        if (n > AnzahlMaske)
            throw std::length_error("Zu viele Zellen in einer Zeile");
        std::size_t daten = 0;
        bool geteilt = false;
        for (int i = 0; i < n; ++i) {
            const bool lang = zellen[i].size() >= TeilenAb;
            geteilt = geteilt || lang;
            daten += lang ? 4 : zellen[i].size();
        }
        const bool breit = daten > 0xffff;
        const int w = breit ? 4 : 2;
        const std::size_t bitfeld = geteilt ? (std::size_t(n) + 7) / 8 : 0;
        const std::size_t länge = 2 + std::size_t(n) * w + bitfeld + daten;
        std::uint64_t pos;
        char* p = Platz(länge, &pos);
        const std::uint16_t kopf = std::uint16_t(n | (breit ? BreitBit : 0) | (geteilt ? GeteiltBit : 0));
        std::memcpy(p, &kopf, 2);
        char* off = p + 2;
        char* bits = p + 2 + std::size_t(n) * w;
        if (bitfeld)
            std::memset(bits, 0, bitfeld);
        char* d = bits + bitfeld;
        std::uint32_t ende = 0;
        for (int i = 0; i < n; ++i) {
            if (zellen[i].size() >= TeilenAb) {
                const std::uint32_t nr = TextNehmen(zellen[i]);
                std::memcpy(d + ende, &nr, 4);
                bits[i / 8] = char(static_cast<unsigned char>(bits[i / 8]) | (1u << (i % 8)));
                ende += 4;
            } else {
                if (!zellen[i].empty())
                    std::memcpy(d + ende, zellen[i].data(), zellen[i].size());
                ende += std::uint32_t(zellen[i].size());
            }
            if (breit) {
                std::memcpy(off + std::size_t(i) * 4, &ende, 4);
            } else {
                const std::uint16_t e = std::uint16_t(ende);
                std::memcpy(off + std::size_t(i) * 2, &e, 2);
            }
        }
        lebend += länge;
        ++geschriebeneSätze;
        return pos;
    }

    char* Platz(std::size_t länge, std::uint64_t* pos)
    {
        if (länge > BlockGröße) {
            // A record of its own size, in a block of its own.
            std::size_t größe;
            blöcke.push_back(NeuerBlock(länge, &größe));
            blockBytes += größe;
            *pos = std::uint64_t(blöcke.size() - 1) << 32;
            belegt = blockEnde;  // the next record starts a new block
            return blöcke.back().get();
        }
        if (blöcke.empty() || belegt + länge > blockEnde) {
            // Twice the last block of the growth, and at least the record's size.
            nächsterBlock = nächsterBlock == 0 ? ErsterBlock : std::min(BlockGröße, nächsterBlock * 2);
            while (nächsterBlock < länge)
                nächsterBlock *= 2;
            blöcke.push_back(NeuerBlock(nächsterBlock, &blockEnde));
            blockBytes += blockEnde;
            belegt = 0;
        }
        *pos = (std::uint64_t(blöcke.size() - 1) << 32) | belegt;
        char* p = blöcke.back().get() + belegt;
        belegt += länge;
        return p;
    }

    void Verdichten()
    {
        std::vector<Block> alt;
        alt.swap(blöcke);
        const std::vector<std::uint64_t> altZeilen = zeilen;
        belegt = blockEnde = nächsterBlock = blockBytes = 0;
        tot = lebend = 0;
        for (std::size_t i = 0; i < altZeilen.size(); ++i) {
            const char* satz = alt[altZeilen[i] >> 32].get() + (altZeilen[i] & 0xffffffffu);
            const std::size_t l = Länge(satz);
            std::uint64_t pos;
            char* p = Platz(l, &pos);
            std::memcpy(p, satz, l);
            lebend += l;
            zeilen[i] = pos;
        }
    }

    std::vector<Block> blöcke;
    // The bytes used of the last block of the growth, its size, the size that growth has
    // reached, and the size of all blocks.
    std::size_t belegt = 0, blockEnde = 0, nächsterBlock = 0, blockBytes = 0;
    std::vector<std::uint64_t> zeilen;
    std::size_t tot = 0, lebend = 0;
    std::size_t geschriebeneSätze = 0;

    struct Text
    {
        std::string text;
        std::size_t zeilen = 0;   // the records that hold it
    };
    // A deque keeps its elements in place as it grows: the index holds views of them.
    std::deque<Text> texte;
    std::vector<std::uint32_t> freieTexte;
    std::unordered_map<std::string_view, std::uint32_t> textIndex;
    std::size_t textBytes = 0;
};

// The spatial index of the area computation: a packed R-tree over the extents of one class's
// areas (sort-tile-recursive packing), built once per run and only read afterwards.
#include "nasimport/areas/flaechen_intern.h"

#include <algorithm>
#include <cmath>

namespace flaechen {

namespace {
// Groups are formed by position: group g of a level covers entries 16·g to 16·g + 15 of the level
// below. IndexSuchen computes the children from the same constant, so no links are stored.
constexpr std::size_t Zweige = 16;
using Box = std::array<double, 4>;   // smallest easting, smallest northing, largest easting, largest northing

Box Umfassen(const Box& a, const Box& b)
{
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}
bool Trifft(const Box& b, double emin, double nmin, double emax, double nmax)
{
    // The same comparisons as the extent test of the plain walk (touching counts).
    return b[1] <= nmax && b[3] >= nmin && b[0] <= emax && b[2] >= emin;
}
// Entry 0 of `fl` is the area; the extent follows in the order of a Box.
Box BoxVon(const Fläche& a) { return {a.fl[1], a.fl[2], a.fl[3], a.fl[4]}; }
}  // namespace

// Sorts positions, not the areas: `c.flächen` keeps its table order, and `baum` refers into it.
// After any change to the areas the index has to be built again.
void IndexBauen(Klasse& c)
{
    const std::size_t n = c.flächen.size();
    c.baum.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        c.baum[i] = static_cast<int>(i);
    c.ebenen.clear();
    if (n == 0)
        return;
    // The sum of both edges is twice the centre, which sorts the same without halving.
    auto mitteE = [&](int i) { return c.flächen[i].fl[1] + c.flächen[i].fl[3]; };
    auto mitteN = [&](int i) { return c.flächen[i].fl[2] + c.flächen[i].fl[4]; };
    std::sort(c.baum.begin(), c.baum.end(), [&](int a, int b) { return mitteE(a) < mitteE(b); });
    // For 1000 areas: 63 leaves, 8 slices by easting, 128 areas per slice. Within a slice the
    // areas are sorted by northing, so 16 neighbours in the list also lie close together on the
    // ground.
    const std::size_t blätter = (n + Zweige - 1) / Zweige;
    const std::size_t scheiben = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(blätter))));
    const std::size_t proScheibe = scheiben * Zweige;
    for (std::size_t s = 0; s < n; s += proScheibe)
        std::sort(c.baum.begin() + s, c.baum.begin() + std::min(n, s + proScheibe),
                  [&](int a, int b) { return mitteN(a) < mitteN(b); });

    std::vector<Box> unten;
    unten.reserve(n);
    for (int i : c.baum)
        unten.push_back(BoxVon(c.flächen[i]));
    // Runs at least once, so even a single area gets a level. It ends with a level of one box, the
    // root at which the search starts; 1000 areas give levels of 63, 4 and 1.
    do {
        std::vector<Box> ebene;
        ebene.reserve((unten.size() + Zweige - 1) / Zweige);
        for (std::size_t g = 0; g < unten.size(); g += Zweige) {
            Box b = unten[g];
            for (std::size_t j = g + 1; j < std::min(unten.size(), g + Zweige); ++j)
                b = Umfassen(b, unten[j]);
            ebene.push_back(b);
        }
        c.ebenen.push_back(ebene);
        unten = std::move(ebene);
    } while (unten.size() > 1);
}

std::vector<int> IndexSuchen(const Klasse& c, double emin, double nmin, double emax, double nmax)
{
    std::vector<int> treffer;
    if (c.ebenen.empty())
        return treffer;
    // Depth-first from the top level: (level, group position).
    std::vector<std::pair<int, std::size_t>> stapel{{static_cast<int>(c.ebenen.size()) - 1, 0}};
    while (!stapel.empty()) {
        const auto [ebene, pos] = stapel.back();
        stapel.pop_back();
        if (!Trifft(c.ebenen[ebene][pos], emin, nmin, emax, nmax))
            continue;
        const std::size_t anfang = pos * Zweige;
        if (ebene == 0) {
            for (std::size_t j = anfang; j < std::min(c.baum.size(), anfang + Zweige); ++j) {
                const int i = c.baum[j];
                // The group's box only encloses its members, so each area is tested by its own
                // extent as well.
                if (Trifft(BoxVon(c.flächen[i]), emin, nmin, emax, nmax))
                    treffer.push_back(i);
            }
        } else {
            for (std::size_t j = anfang; j < std::min(c.ebenen[ebene - 1].size(), anfang + Zweige); ++j)
                stapel.emplace_back(ebene - 1, j);
        }
    }
    // The stack yields the hits out of order. Sorted, they are examined in table order like in the
    // plain walk, which matters because earlier areas change the state of the parcel.
    std::sort(treffer.begin(), treffer.end());
    return treffer;
}

}  // namespace flaechen

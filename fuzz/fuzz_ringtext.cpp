// The map's reading of a parcel's ring text (the outer text, and after a first line break the
// interior text) on any bytes: the rings in map coordinates, and the single outline drawn on a
// small picture. A ring holding a vertex twice in a row, a vertex outside the extent read, or
// more vertices than the text has pairs of tokens ends the run.
#include "fuzzhilfe.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/ringtext.h"
#include "map/zeichnen/umring.h"
#include "map/zeichnen/zeichenbild.h"

namespace {

void Prüfen(std::string_view text)
{
    Weltbox box;
    const std::vector<TextRing> ringe = WeltRingeLesen(text, box);
    std::size_t ecken = 0;
    for (const TextRing& r : ringe) {
        for (std::size_t k = 0; k < r.ecken.size(); ++k) {
            const QPointF& p = r.ecken[k];
            if ((k > 0 && p.x() == r.ecken[k - 1].x() && p.y() == r.ecken[k - 1].y()) || p.x() < box.minX ||
                p.x() > box.maxX || p.y() < box.minY || p.y() > box.maxY) {
                std::fprintf(stderr, "fuzz_ringtext: vertex %zu of a ring repeated or outside the extent\n", k);
                std::abort();
            }
        }
        ecken += r.ecken.size();
    }
    if (ecken > text.size() / 2 + 1) {
        std::fprintf(stderr, "fuzz_ringtext: %zu vertices from %zu bytes\n", ecken, text.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const std::string_view alles(reinterpret_cast<const char*>(daten), länge);
    const std::size_t umbruch = alles.find('\n');
    const std::string_view aussen = alles.substr(0, umbruch);
    const std::string_view innen = umbruch == std::string_view::npos ? std::string_view() : alles.substr(umbruch + 1);
    Prüfen(aussen);
    Prüfen(innen);
    // A 1:1000 map of 64 × 48 pixels around the first seeds' parcels.
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    MapMeterJePunkt = 1000;
    PictureMapBreite = 64;
    PictureMapHöhe = 48;
    Zeichenbild bild(64, 48);
    UmringFlstAusString(QString::fromUtf8(aussen.data(), qsizetype(aussen.size())), bild,
                        QString::fromUtf8(innen.data(), qsizetype(innen.size())));
    fuzz::Aufräumen();
    return 0;
}

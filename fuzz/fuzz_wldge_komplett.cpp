// The complete WLDGE read on any file, as the open command runs it with "komplett" chosen:
// the holdings, owners and parcels into the temporary database of the working folder, the
// key records resolved, the join into a new grid. The read removes its database on every
// way out: a file left in the working folder ends the run.
//
// The join into the grid (its columns, widths and headers) costs more than the reading of
// a small file. Under libFuzzer most inputs therefore stop once the database is complete
// (`nurDatenbank`), and one input in `VollerAnteil`, chosen by its bytes, takes the whole
// path; the replay driver of the normal build takes it on every input.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/datagrid.h"
#include "fuzzhilfe.h"
#include "mainwindow/hauptzustand.h"

namespace {
constexpr std::uint64_t VollerAnteil = 32;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    const QString pfad = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("eingabe.wldge"));
    ALBKomplett = 1;
    WLDGEFortschrittAbstand = 50;
    // Both ways of applying the key records.
    WLDGESchlüsselImSpeicher = länge % 2 == 0;
    {
        DataGrid grid(nullptr, QStringLiteral("Fuzz"));
        AlbUmgebung u;
        u.nurDatenbank = !fuzz::GanzerWeg(daten, länge, VollerAnteil);
        WLDGESchnellEinlesen(pfad, grid, u);
    }
    const QStringList übrig = fuzz::Übrig();
    if (!übrig.isEmpty()) {
        std::fprintf(stderr, "fuzz_wldge_komplett: left in the working folder: %s\n", qPrintable(übrig.join(u' ')));
        std::abort();
    }
    fuzz::Aufräumen();
    return 0;
}

// The GRAFBAT readers on any file: the map's read into its staging database (points, lines
// and arcs, texts, hatch outlines, the end points joined to every line), and, for inputs
// whose first byte is odd, the DXF export's read and drawing of the same file.
#include "exchange/dxf/dxfexport.h"
#include "exchange/ggvis.h"
#include "fuzzhilfe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    const QString pfad = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("eingabe.out"));
    GGVis(pfad, fuzz::Ordner() + QStringLiteral("/staging.sqlite"));
    if (länge > 0 && (daten[0] & 1)) {
        DXFOptionen o;
        o.mitSachdaten = true;
        o.mitPunktnummer = true;
        o.nebeneinander = false;
        QString meldung, fehler;
        DXFExport(pfad, fuzz::Ordner() + QStringLiteral("/eingabe.dxf"), o, nullptr, &meldung, &fehler);
    }
    fuzz::Aufräumen();
    return 0;
}

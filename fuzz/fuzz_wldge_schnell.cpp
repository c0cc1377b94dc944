// The quick WLDGE read on any file, as the open command runs it: the header check over the
// first lines, the record passes over the stored lines and the rows into a new grid (one per
// parcel or one per owner, by the input's length).
#include "albimport/alb_einlesen.h"
#include "common/datagrid.h"
#include "fuzzhilfe.h"
#include "mainwindow/hauptzustand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QString pfad = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("eingabe.wldge"));
    ALBKomplett = 0;
    EigentümerJeFlurstückWert = länge % 2 == 1;
    ALBNameVornameUmdrehenWert = int(länge / 2 % 2);
    {
        DataGrid grid(nullptr, QStringLiteral("Fuzz"));
        WLDGESchnellEinlesen(pfad, grid);
    }
    fuzz::Aufräumen();
    return 0;
}

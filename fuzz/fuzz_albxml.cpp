// The ALB XML extract reader on any file, through the load the open command runs: the file
// decoded, cut into features at its wrapper's end tags, every owner one row of a new grid,
// sorted and marked.
#include "albimport/alb_einlesen.h"
#include "common/datagrid.h"
#include "fuzzhilfe.h"
#include "mainwindow/hauptzustand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QString pfad = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("auszug.xml"));
    // Both name orders of the load options.
    ALBNameVornameUmdrehenWert = int(länge % 2);
    {
        DataGrid grid(nullptr, QStringLiteral("Fuzz"));
        XMLDatenLaden({pfad}, grid);
    }
    fuzz::Aufräumen();
    return 0;
}

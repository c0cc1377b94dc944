#pragma once
// Small grids for the tests of the grid tools: columns by key, rows as lists of cells in
// column order, and the 20-row fixture grids of tests/data/gridtools.
#include "common/datagrid.h"
#include "support/pfade.h"
#include "support/testhilfe.h"

#include <QStringList>
#include <initializer_list>
#include <memory>

inline std::unique_ptr<DataGrid> Grid(const QStringList& schlüssel, std::initializer_list<QStringList> zeilen = {})
{
    auto g = std::make_unique<DataGrid>();
    for (const QString& s : schlüssel)
        g->SpalteHinzufügen(s, s, 1000, 0, true, s == QLatin1String("checkdruck") ? SpaltenArt::Häkchen : SpaltenArt::Text);
    for (const QStringList& z : zeilen) {
        const int r = g->ZeileHinzufügen();
        for (int i = 0; i < z.size(); ++i)
            g->SetzeZelle(r, i + 1, z[i]);
    }
    return g;
}

inline void Auswählen(DataGrid& g, std::initializer_list<int> zeilen)
{
    g.AuswahlAufheben();
    for (int z : zeilen)
        g.SetzeAusgewählt(z, true);
}

// The fixture grid: "eigentuemer" (one row per owner) or "flurstueck" (all owners of a
// parcel in one row), each with or without the NAS columns.
inline std::unique_ptr<DataGrid> Fixture(const QString& name)
{
    auto g = std::make_unique<DataGrid>();
    QString fehler;
    const bool ok = g->DateiLaden(Testdaten("/gridtools/") + name + QStringLiteral(".fil"), &fehler);
    EXPECT_TRUE(ok) << fehler.toStdString();
    return g;
}

/*
 * Moves the layer choice of a service row between the grid and a panel copy. Füllen splits the
 * row's cells into titles and marks, Auswahl changes only those marks, and LayerAuswahlÜbernehmen
 * writes them back as flags and derives the style text from the same flags. The panel remembers a
 * row number, so rows must not be reordered between filling and writing back.
 */
#include "services/webservice_layer.h"

#include "common/datagrid.h"
#include "common/text.h"

void LayerPanel::Füllen(const DataGrid& grid, int z)
{
    zeile = z;
    titel.clear();
    markiert.clear();
    dienst = grid.Zelle(z, QStringLiteral("Web-Service"));
    const QString layer = grid.Zelle(z, QStringLiteral("Layer"));
    const QString auswahl = grid.Zelle(z, QStringLiteral("LayerAuswahl"));
    // Splitting an empty text would give one empty entry, and the panel would list a layer that
    // does not exist.
    const QStringList teile = layer.isEmpty() ? QStringList() : layer.split(QStringLiteral("}{"));
    const QStringList flags = auswahl.isEmpty() ? QStringList() : auswahl.split(QLatin1Char(','));
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const QString& e = teile[i];
        const qsizetype tilde = e.indexOf(QLatin1Char('~'));
        titel << (tilde >= 0 ? e.mid(tilde + 1) : e);
        // With Layer "a~A}{b" and flags "true", the titles are "A" and "b", and both are marked, b
        // for want of a flag.
        markiert.push_back(i >= flags.size() || flags[i] == QLatin1String("true"));
    }
}

void LayerPanel::Auswahl(int index)
{
    for (std::size_t i = 0; i < markiert.size(); ++i)
        markiert[i] = index == 0 ? true : index == 1 ? false : !markiert[i];
}

QString LayerPanel::LayerAuswahlText() const
{
    QStringList s;
    for (bool m : markiert)
        s << (m ? QStringLiteral("true") : QStringLiteral("false"));
    return s.join(QLatin1Char(','));
}

QString StyleText(const QString& dienstName, const QString& layerAuswahl, bool vStyle)
{
    if (!vStyle)
        return QString();
    return ListeWiederholen(layerAuswahl, QStringLiteral("true"), LetzterTeil(dienstName, QStringLiteral(" ")));
}

bool LayerAuswahlÜbernehmen(DataGrid& grid, const LayerPanel& panel)
{
    // Also catches a row that has gone since the panel was filled.
    if (panel.zeile < 1 || panel.zeile > grid.ZeilenAnzahl())
        return false;
    const QString auswahl = panel.LayerAuswahlText();
    grid.SetzeZelle(panel.zeile, QStringLiteral("LayerAuswahl"), auswahl);
    // An empty or unreadable vStyle cell (a new row) counts as not ticked.
    const int v = grid.SpaltenNummer(QStringLiteral("vStyle"));
    const bool vStyle = v != 0 && grid.Häkchen(panel.zeile, v);
    grid.SetzeZelle(panel.zeile, QStringLiteral("Style"),
                    StyleText(grid.Zelle(panel.zeile, QStringLiteral("Web-Service")), auswahl, vStyle));
    return true;
}

/*
 * Looks for a column by its exact key over the 1-based column numbers and, when asked, appends a
 * missing one, so that a second call finds it.
 */
#include "services/dienst_spalte.h"

#include "common/datagrid.h"

bool SpalteVorhanden(DataGrid* grid, const QString& schlüssel, bool hinzufügen, const QString& art)
{
    if (!grid)
        return false;
    for (int i = 1; i <= grid->SpaltenAnzahl(); ++i)
        if (grid->SpaltenSchlüssel(i) == schlüssel)
            return true;
    if (hinzufügen) {
        const SpaltenArt a = art.trimmed() == QLatin1String("2") ? SpaltenArt::Häkchen : SpaltenArt::Text;
        grid->SpalteHinzufügen(schlüssel, schlüssel, 1000, 0, true, a);
    }
    return false;
}

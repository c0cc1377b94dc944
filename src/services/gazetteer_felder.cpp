/*
 * Completes typed parcel numbers and carries out the place search's button and grid actions on
 * OrtssucheZustand alone, without touching a window. The handlers change that state in place, and
 * the widening button also returns the width to apply. A grid row is read by looking up its cells
 * through the column names stored beside the rows.
 */
#include "services/gazetteer_felder.h"

#include "common/text.h"
#include "common/zahl.h"

namespace {

// The digit pattern applied to a numeric part; any other part stays, empty stays empty.
QString Muster(const QString& teil, const QString& muster)
{
    double w = 0;
    if (teil.isEmpty() || !ZahlLesen(teil, &w))
        return teil;
    return ZahlFormat(w, muster);
}

}  // namespace

QString FlurstückVervollständigen(const QString& text)
{
    // "31/5" becomes "00031" and "0005", joined to "000310005", the layout that
    // GazetteerFlurstücksnummer cuts apart after the fifth character. Anything after a second "/"
    // is dropped.
    if (text.contains(QLatin1Char('/'))) {
        const QStringList teile = text.split(QLatin1Char('/'));
        return Muster(teile.value(0), QStringLiteral("00000")) + Muster(teile.value(1), QStringLiteral("0000"));
    }
    if (TrimZeichen(text, QStringLiteral(" ")).isEmpty())
        return QString();
    // Without a "/" the text is not padded: "31" stays "31".
    return text;
}

QString FlurVervollständigen(const QString& text) { return Muster(text, QStringLiteral("000")); }

int cmdDateilDAO_Click(OrtssucheZustand& z)
{
    // The button's caption holds the current state: ">>>" means narrow, so this click widens. Any
    // other caption leads to the narrow width.
    z.breit = z.cmdDateilDAO == QLatin1String(">>>");
    z.cmdDateilDAO = z.breit ? QStringLiteral("<<<") : QStringLiteral(">>>");
    return z.breit ? OrtssucheBreiteBreit : OrtssucheBreiteSchmal;
}

void cmdDel_Click(OrtssucheZustand& z)
{
    z.txtKreis.clear();
    z.txtGemeinde.clear();
    z.txtGem.clear();
    z.txtFlur.clear();
    z.txtFlst.clear();
    z.txtFKZ.clear();
    z.listSucheNach.clear();
    // -1 stands for no selection, the only index that fits an emptied list.
    z.listIndex = -1;
}

void GridDAO_Zeile(OrtssucheZustand& z, int zeile)
{
    if (z.tab != 2 || zeile < 0 || zeile >= static_cast<int>(z.gridDAOZeilen.size()))
        return;
    const QStringList& werte = z.gridDAOZeilen[static_cast<size_t>(zeile)];
    auto spalte = [&](const char* name) { return z.gridDAOSpalten.indexOf(QString::fromUtf8(name)); };
    // A cell of a column the table lacks is skipped; the field keeps its text.
    auto übernehmen = [&] {
        const std::pair<const char*, QString*> ziele[] = {
            {"app:kreisname", &z.txtKreis}, {"app:gemeindename", &z.txtGemeinde}, {"app:gemarkungsname", &z.txtGem}};
        // A row shorter than the column list yields an empty text, which does overwrite the field.
        for (const auto& [name, feld] : ziele)
            if (const int i = spalte(name); i >= 0)
                *feld = werte.value(i);
    };
    // Where the table has a parcel number column, the names are taken only if its first six
    // characters match those of the key in the window; on a mismatch the second branch is not
    // tried. Tables without that column need just a filled gemarkungsname.
    if (const int nr = spalte("app:flurstuecksnummer"); nr >= 0) {
        if (werte.value(nr).left(6) == z.txtFKZ.left(6))
            übernehmen();
    } else if (const int gem = spalte("app:gemarkungsname"); gem >= 0 && !werte.value(gem).isEmpty()) {
        übernehmen();
    }
}

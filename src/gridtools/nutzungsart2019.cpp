/*
 * Fills the column `NA-2019` by looking up each land-use key of a row in the catalogue text and
 * joining the names found with their areas. The pass splits the key cell and the area cell at ";"
 * and pairs the parts by position. Results are kept in a hash for the length of one pass, so
 * repeated keys do not search the catalogue again. The grid is locked during the pass and gets its
 * former lock state back at the end.
 */
#include "gridtools/nutzungsart2019.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QHash>

NutzungsartName NutzungsartNachschlagen(const QString& katalog, const QString& schlüssel)
{
    // The spaces and equals signs belong to the search text, so key "11" looks for "= 11 =" and
    // does not stop at "= 1110 =".
    const QString such = QStringLiteral("= ") + schlüssel + QStringLiteral(" =");
    const int at = katalog.indexOf(such);
    if (at < 0)
        return {};
    int anfang = at + int(such.size());
    while (anfang < katalog.size() && katalog[anfang] == QLatin1Char(' '))
        ++anfang;
    int ende = katalog.size();
    // The nearest of the three limits wins: either line ending, or the same key occurring again.
    // If none follows, the entry runs to the end of the catalogue.
    for (const QString& grenze : {QStringLiteral("\r\n"), QStringLiteral("\n"), such}) {
        const int g = katalog.indexOf(grenze, anfang);
        if (g >= 0 && g < ende)
            ende = g;
    }
    const QString zeile = katalog.mid(anfang, ende - anfang);
    return {TextFeld(zeile, 3, QStringLiteral("=")), TextFeld(zeile, 4, QStringLiteral("="))};
}

void NaAnpassung2019(DataGrid& g, const QString& katalog, const GridUmgebung& u)
{
    const int schlüsselSpalte = g.SpaltenNummer(QStringLiteral("NA-Schlüssel"));
    const int nutzung = g.SpaltenNummer(QStringLiteral("Nutzungsart"));
    const int ziel = g.SpaltenNummer(QStringLiteral("NA-2019"));
    // `Nutzungsart` is not required: without it the entries are written with nothing after the
    // "=".
    if (katalog.isEmpty() || schlüsselSpalte < 1 || ziel < 1)
        return;
    u.Warten(true);
    DoEvents();
    // The caller may already hold the lock, so the state is remembered and restored instead of
    // simply released.
    const bool warGesperrt = g.Gesperrt();
    g.SetzeSperre(true);
    QHash<QString, NutzungsartName> gefunden;
    const int zeilen = g.ZeilenAnzahl();
    for (int i = 1; i <= zeilen; ++i) {
        if (i % 10 == 0) {
            u.Warten(true, QStringLiteral("ermittle ") + QString::number(GanzzahlGerade(double(i) * 100.0 / zeilen)) +
                               QStringLiteral("%") + QStringLiteral(" NA-2019 ..."));
            DoEvents();
        }
        const QString schlüssel = TrimZeichen(g.Zelle(i, schlüsselSpalte));
        if (schlüssel.isEmpty())
            continue;
        const QStringList flächen = nutzung > 0 ? g.Zelle(i, nutzung).split(QLatin1Char(';')) : QStringList();
        QStringList einträge;
        const QStringList liste = schlüssel.split(QLatin1Char(';'));
        for (int k = 0; k < liste.size(); ++k) {
            const QString s = TrimZeichen(liste[k]);
            auto it = gefunden.constFind(s);
            // Misses are stored too, as an empty name, so an unknown key costs one search however
            // many rows carry it.
            if (it == gefunden.constEnd())
                it = gefunden.insert(s, NutzungsartNachschlagen(katalog, s));
            if (it->name.isEmpty())
                continue;
            // k also counts keys skipped above, which keeps each area with its key: if the first
            // of two keys is unknown, the second still takes the second area. Missing areas give
            // an empty text.
            QString fläche = k < flächen.size() ? TextFeld(TrimZeichen(flächen[k]), 2, QStringLiteral("=")) : QString();
            double w = 0;
            // Only a text that reads as a number is reformatted; other text goes into the entry as
            // it stands.
            if (ZahlLesen(fläche, &w))
                fläche = ZahlFormat(w, QStringLiteral("0.00"));
            einträge << it->name + QStringLiteral(" (") + it->klammer + QStringLiteral(")=") + fläche;
        }
        // The row's text is built anew, so that a second pass gives the same cell.
        if (!einträge.isEmpty())
            g.SetzeZelle(i, ziel, einträge.join(QStringLiteral("; ")));
    }
    g.SetzeSperre(warGesperrt);
    g.Aktualisieren();
    // The progress text replaced the label, so the resting text is put back while hiding.
    u.Warten(false, BitteWartenText);
}

/*
 * Builds the GRAFBAT lines of one stamp line from a grid row. StempelSpaltenAuflösen looks up the
 * columns once, then StempelZeile works line by line: it fills seven texts from the row, merges
 * following rows into the names where that is set, and places the texts at fixed x positions and
 * at a y derived from the line number. The counters in StempelZähler pass from call to call, since
 * the numbers have to go on through the file.
 */
#include "exchange/stempel.h"

#include "common/datagrid.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "exchange/geograf_optionen.h"
#include "exchange/grafbat_zeilen.h"

#include <cmath>

namespace {

// Column 0 stands for a column the grid lacks and reads as empty.
QString Zelle(const DataGrid& g, int r, int spalte) { return spalte > 0 ? g.Zelle(r, spalte) : QString(); }
QString Getrimmt(const DataGrid& g, int r, int spalte) { return TrimZeichen(Zelle(g, r, spalte)); }
QString Zahl(const QString& t) { return ZahlText(Val(t)); }

struct SpalteFest { double x; int j; };
// One entry per text, in the order of `texte` below: the x position and the alignment code of the
// TE record (0 left, 1 centred, 2 right, all on the baseline).
constexpr SpalteFest fest[7] = {{247.611, 1}, {258.3976, 2}, {264.706, 2}, {270.4589, 2},
                                {279.522, 1}, {291.1221, 1}, {298.3471, 0}};

}  // namespace

StempelSpalten StempelSpaltenAuflösen(const DataGrid& grid, const QStringList& einträge)
{
    StempelSpalten s;
    for (const QString& e : einträge) {
        const QString k = GGEintragSchlüssel(e);
        s.ausgabe.emplace_back(k, grid.SpaltenNummer(k));
    }
    s.flurstück = grid.SpaltenNummer(QStringLiteral("Flurstück"));
    s.grundbuchblatt = grid.SpaltenNummer(QStringLiteral("Grundbuchblatt"));
    s.name = grid.SpaltenNummer(QStringLiteral("Name"));
    s.namenszusatz = grid.SpaltenNummer(QStringLiteral("Namenszusatz"));
    s.anteil = grid.SpaltenNummer(QStringLiteral("Anteil_Grundstück"));
    return s;
}

QStringList StempelFläche(const QString& wert)
{
    // Whole square metres first: the split below goes by the digits of the number text.
    const QString s = ZahlText(RundenKaufmännisch(Val(wert), 0));
    const double a = Val(s);
    if (a / 10000 >= 1)
        return {ZahlText(std::trunc(a / 10000)), MidVonRechts(s, 3, 2), s.right(2)};
    // 1234 m² give no hectares, 12 ares and 34; 1205 m² keep the zero and give 12 and 05. An area
    // that rounds to 0 leaves all three texts empty.
    if (a / 100 >= 1)
        return {QString(), ZahlText(std::trunc(a / 100)), s.right(2)};
    if (a >= 1)
        return {QString(), QString(), s};
    return {QString(), QString(), QString()};
}

QStringList StempelZeile(const DataGrid& g, const StempelSpalten& sp, int r, qint64 n, StempelZähler& z,
                         int* zusammengefasst)
{
    QString texte[7];   // parcel, ha, a, m², sheet, entry, names
    QString anteil;
    int mehr = 0;
    for (const auto& [schlüssel, spalte] : sp.ausgabe) {
        const QString wert = Getrimmt(g, r, spalte);
        if (schlüssel == QStringLiteral("Flurstück")) {
            // 12/3 stays as it is; 12/0 or a missing denominator gives 12 alone.
            const QString zähler = TextFeld(wert, 1, QStringLiteral("/"));
            const QString nenner = TextFeld(wert, 2, QStringLiteral("/"));
            texte[0] = Val(nenner) > 0 ? Zahl(zähler) + QLatin1Char('/') + Zahl(nenner) : Zahl(zähler);
        } else if (schlüssel == QStringLiteral("Fläche")) {
            const QStringList f = StempelFläche(wert);
            texte[1] = f[0];
            texte[2] = f[1];
            texte[3] = f[2];
        } else if (schlüssel == QStringLiteral("Anteil_Grundstück")) {
            // Only collected here; the Name entry appends it, so the share reaches the names when
            // its entry comes before Name in the output list.
            if (!wert.isEmpty())
                anteil = QStringLiteral("(") + wert + QStringLiteral(" Anteile)");
        } else if (schlüssel == QStringLiteral("Grundbuchblatt")) {
            texte[4] = TrimZeichen(Zahl(wert));
        } else if (schlüssel == QStringLiteral("BVNR")) {
            texte[5] = GGAlsStempel ? TrimZeichen(Zahl(wert)) : wert;
        } else if (schlüssel == QStringLiteral("Name")) {
            texte[6] = wert;
            const QString zusatz = Getrimmt(g, r, sp.namenszusatz);
            if (!zusatz.isEmpty())
                texte[6] += QLatin1Char(' ') + zusatz;
            if (!TrimZeichen(anteil).isEmpty())
                texte[6] += QLatin1Char(' ') + TrimZeichen(anteil);
            if (GGEineZeileProFlstGbb) {
                const QString flst = Zelle(g, r, sp.flurstück);
                const QString blatt = Zelle(g, r, sp.grundbuchblatt);
                // Takes in the rows directly below as long as parcel and sheet are equal and the
                // row is selected; the first other row ends the run. `mehr` then holds how many
                // rows were taken.
                for (int k = 1; r + k <= g.ZeilenAnzahl(); ++k) {
                    const int f = r + k;
                    if (Zelle(g, f, sp.flurstück) != flst || Zelle(g, f, sp.grundbuchblatt) != blatt || !g.Ausgewählt(f))
                        break;
                    texte[6] += QStringLiteral("; ") + Zelle(g, f, sp.name);
                    const QString zusatz2 = Getrimmt(g, f, sp.namenszusatz);
                    if (!zusatz2.isEmpty())
                        texte[6] += QLatin1Char(' ') + zusatz2;
                    if (!Getrimmt(g, f, sp.anteil).isEmpty())
                        texte[6] += QStringLiteral(" (") + Zelle(g, f, sp.anteil) + QStringLiteral(" Anteile)");
                    mehr = k;
                }
            }
        }
    }
    if (zusammengefasst)
        *zusammengefasst = mehr;

    const bool abwärts = GGAusgabeArt == 3;
    const double y0 = abwärts ? 146.297 : 211.357;
    const double dy = abwärts ? 3.5 : -3.5;
    const QString y = ZahlText(y0 - double(n - 1) * dy);
    const QString code = GrafbatCode(GGEbene, GGArt);
    const QString x1 = ZahlText(fest[0].x);

    QStringList zeilen;
    // The first text's number also numbers the point. As each line uses seven texts, the points
    // run 1, 8, 15 and do not repeat.
    const qint64 t1 = z.text + 1;
    for (int i = 0; i < 7; ++i) {
        ++z.text;
        const QString x = ZahlText(fest[i].x);
        zeilen << QStringLiteral("TE") + QString::number(z.text) + QStringLiteral(": ,") + code + QLatin1Char(',') + x +
                      QLatin1Char(',') + y + QLatin1Char(',') + x + QLatin1Char(',') + y +
                      QStringLiteral(",100.000000,0,0,") + QString::number(fest[i].j) + QStringLiteral(",0,,0,,,,,,,n,");
        zeilen << GrafbatTX(z.text, texte[i]);
        if (i == 0)
            zeilen << QStringLiteral("PK") + QString::number(t1) + QStringLiteral(": ,0.1,") + x1 + QLatin1Char(',') + y +
                          QStringLiteral(",,,0,0,,,,,,0,,0,,0,0,,1,0,0,0,,,,");
    }
    ++z.objekt;
    zeilen << GrafbatObjekt(z.objekt, QStringLiteral("ALB"), true, code, x1, y, QString());
    for (qint64 t = t1; t <= z.text; ++t)
        zeilen << GrafbatOR(z.objekt, QStringLiteral("TE"), t, 1);
    // Tested for equality so that the notice comes once, at the tenth line, and not again for each
    // further one.
    if (z.objekt == 10 && GGAusgabeArt == 3)
        Meldungen().Zeigen(QStringLiteral("Bitte nutzen Sie StempelB! Es werden mehr als 9 Datenzeilen ausgegeben!   "),
                           QStringLiteral("Hinweis"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    return zeilen;
}

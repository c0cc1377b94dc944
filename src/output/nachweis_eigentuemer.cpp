// The land-register half of the statement: court, district and booking lines, the owners
// of the parcel on the first page and on as many continuation pages as they need, and the
// owner remark after the last owner. The owner index carries from one page to the next,
// so that no owner is drawn twice or skipped.
#include "output/nachweis.h"
#include "output/nachweis_intern.h"

#include "common/datagrid.h"
#include "common/text.h"

namespace {

// Lowest baseline (points) on which an owner's room test lets him start.
constexpr float UntersteZeileY = 780;
// The lowest line inside the main box.
constexpr int LetzteZeile = 59;

qint64 FührendeZiffern(const QString& teil)
{
    const QString t = teil.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n] >= u'0' && t[n] <= u'9')
        ++n;
    return n == 0 ? 0 : t.left(n).toLongLong();
}

}  // namespace

QString NamensnummerText(const QString& namensnummer)
{
    return QString::number(FührendeZiffern(namensnummer.mid(0, 4))) + u'.'
        + QString::number(FührendeZiffern(namensnummer.mid(4, 2))) + u'.'
        + QString::number(FührendeZiffern(namensnummer.mid(6, 2)));
}

bool GleichesFlurstück(const DataGrid& grid, int a, int b)
{
    for (const char* k : {"Flurstück", "Flur", "Gemarkungsschlüssel"})
        if (grid.Zelle(a, QString::fromUtf8(k)) != grid.Zelle(b, QString::fromUtf8(k)))
            return false;
    return true;
}

QString NachweisSeiten::GbblText(int zeile) const
{
    return QStringLiteral("GBBL: ") + Z(zeile, QStringLiteral("Grundbuchblatt")) + QStringLiteral("  BVNR: ")
        + Z(zeile, QStringLiteral("BVNR")) + QStringLiteral("  BA: ") + Z(zeile, QStringLiteral("Buchungsart"));
}

QString NachweisSeiten::Buchungsschlüssel(int zeile) const
{
    return Z(zeile, QStringLiteral("Grundbuchbezirkschlüssel")) + GbblText(zeile);
}

void NachweisSeiten::GrundbuchZeilen()
{
    const int z = Zeilenversatz;
    const float label = LabelSpalte();
    Text(label, z + 32, QStringLiteral("Amtsgericht"));
    Text(Spalte(40), z + 32, Z(QStringLiteral("Amtsgerichtsschlüssel")));
    Text(Spalte(55), z + 32, Z(QStringLiteral("Amtsgericht")));
    Text(label, z + 33, QStringLiteral("Grundbuchbezirk"));
    Text(Spalte(40), z + 33, Z(QStringLiteral("Grundbuchbezirkschlüssel")));
    Text(Spalte(55), z + 33, Z(QStringLiteral("Grundbuchbezirk")));
    Text(label, z + 35, QStringLiteral("Bestand GBBZ: ") + Z(QStringLiteral("Grundbuchbezirkschlüssel")));
    Text(Spalte(45), z + 35, GbblText(start));
    seitenBuchung = Buchungsschlüssel(start);
}

void NachweisSeiten::Eigentümer(int zeile, int k, bool ortZuerst)
{
    Text(LabelSpalte(), k, NamensnummerText(Z(zeile, QStringLiteral("Namensnummer"))));
    const QString anteil = Z(zeile, QStringLiteral("Anteilsverhältnis"));
    if (!TrimZeichen(anteil).isEmpty())
        Text(Spalte(40), k, QStringLiteral("Anteilsverhältnis: ") + anteil);
    const float x = Spalte(15);
    Text(x, k + 1, Z(zeile, QStringLiteral("Name")));
    Text(x, k + 2, Z(zeile, QStringLiteral("Namenszusatz")));
    Text(x, ortZuerst ? k + 3 : k + 4, Z(zeile, QStringLiteral("Ort")));
    Text(x, ortZuerst ? k + 4 : k + 3, Z(zeile, QStringLiteral("Straße")));
}

bool NachweisSeiten::EigentümerErsteSeite()
{
    int L = Zeilenversatz - 1;
    j = 0;
    int letzteAdresse = 0;
    for (;;) {
        if (Y(L + 40 + j) > UntersteZeileY) {
            PDFSeite = 2;
            PDFWeitereSeite = true;
            return false;
        }
        const int r = start + j;
        if (BestandKopf(r, L + 37 + j, QStringLiteral("Bestand GBBZ:")))
            ++L;
        Eigentümer(r, L + 37 + j, true);
        letzteAdresse = L + 41 + j;
        L += 5;
        if (r >= grid.ZeilenAnzahl())
            break;
        ++j;
        if (!GleichesFlurstück(grid, start, start + j))
            break;
    }
    // The remark takes the line of a further owner's name number; where that would leave
    // the main box it stands right under the last address line.
    Eigentümerzusatz(letzteAdresse + 2 <= LetzteZeile ? letzteAdresse + 2 : letzteAdresse + 1);
    return true;
}

// The sheet line before the first owner of another booking; true when it was written.
bool NachweisSeiten::BestandKopf(int r, int zeile, const QString& beschriftung)
{
    const QString buchung = Buchungsschlüssel(r);
    const bool neu = buchung != seitenBuchung;
    if (neu) {
        Text(LabelSpalte(), zeile, beschriftung + Z(r, QStringLiteral("Grundbuchbezirkschlüssel")));
        Text(Spalte(45), zeile, GbblText(r));
    }
    seitenBuchung = buchung;
    return neu;
}

bool NachweisSeiten::EigentümerFolgeseite()
{
    Zeilenabstand = 13;
    pdf.setFontSize(11);
    PDFStartPosition = j;
    int L = Zeilenversatz;
    if (start + j > grid.ZeilenAnzahl())
        return false;
    for (;;) {
        const int m = j - PDFStartPosition;
        if (Y(L + 17 + m) > UntersteZeileY) {
            ++PDFSeite;
            PDFWeitereSeite = true;
            return false;
        }
        const int r = start + j;
        if (BestandKopf(r, L + 13 + m, QStringLiteral("Bestand GBBZ: ")))
            ++L;
        Eigentümer(r, L + 13 + m, false);
        L += 5;
        if (r >= grid.ZeilenAnzahl())
            break;
        ++j;
        if (!GleichesFlurstück(grid, start, start + j))
            break;
    }
    Eigentümerzusatz(L + 13 + (j - PDFStartPosition));
    return true;
}

void NachweisSeiten::Eigentümerzusatz(int zeile)
{
    const QString zusatz = TrimZeichen(Z(QStringLiteral("Eigentümerzusatz")));
    if (zusatz.isEmpty())
        return;
    Text(LabelSpalte(), zeile, QString(zusatz).remove(u';'));
}

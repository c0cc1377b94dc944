// The quick reader's row writer: its rows into the main grid.
#include "albimport/wldge_schnell.h"

#include "common/datagrid.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QStringEncoder>
#include <string_view>

namespace {

// Blanks removed at both ends (a view, no copy).
QStringView Trim(QStringView t)
{
    // The empty check comes first because front() and back() need a character; a text of blanks
    // alone ends as an empty view.
    while (!t.isEmpty() && t.front() == QLatin1Char(' '))
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t;
}

// The next element of an owner list: the text before the first ";", after which the list
// keeps what follows; a list without ";" gives its whole text and stays.
QStringView NächstesElement(QStringView& liste)
{
    // Since the last element stays in the list, further calls repeat it: "A;B" gives A, B, B. A
    // single value thus serves every owner, while "A;" gives A and then empty texts.
    const qsizetype k = liste.indexOf(QLatin1Char(';'));
    if (k < 0)
        return Trim(liste);
    const QStringView e = Trim(liste.left(k));
    liste = liste.mid(k + 1);
    return e;
}

// The owner's share of a grid row. The views point into the strings of the parcel row, which must
// outlive the call to Schreiben; position owns its text because it may be made from a counter.
struct Eigentümerteil
{
    QStringView Grundbuchblatt, Name, Namenszusatz, Straße, Ort, Eigentümerzusatz;
    QString position;
};

// One grid row: the 30 cells encoded into one reused buffer and handed to the grid's
// loader without a TAB-separated text in between.
class Zeilenschreiber
{
public:
    void Schreiben(DataGrid& grid, const FlurstückZeile& z, const Eigentümerteil& e)
    {
        // The place in this array is the cell number, so the order must fit the grid's columns.
        // The 14th cell is cut from the key, nine characters from index 11, and the last cell
        // stays empty.
        const QStringView felder[30] = {
            z.Landkreis, z.Katasteramt, z.Gemeinde, z.Gemeindeschlüssel, z.Gemarkung, z.Gemarkungsschlüssel,
            z.Flur, z.Amtsgericht, z.Amtsgerichtsschlüssel, z.Grundbuchbezirk, e.Grundbuchblatt, z.BVNR,
            z.Buchungsart, QStringView(z.WLDGESchlüssel).mid(11, 9), z.Nutzungsart, z.Fläche, z.Prüfzeichen,
            z.Aktualitätsnummer, e.position, e.Name, e.Namenszusatz, e.Straße, e.Ort, e.Eigentümerzusatz,
            z.sonstigesBOV, z.Lagebezeichnung, z.Straßenschlüssel, z.Rechtswert, z.Hochwert, QStringView()};
        // The space is summed over the untrimmed texts, an upper bound for what is written. The
        // buffer must grow before p is taken, as a resize can move its data.
        qsizetype platz = 0;
        for (const QStringView& f : felder)
            platz += kodierer.requiredSpace(f.size());
        if (puffer.size() < platz)
            puffer.resize(platz * 2);
        char* p = puffer.data();
        // Cell i runs from anfang[i] to anfang[i + 1], hence one more offset than cells. Texts of
        // 2, 0 and 1 bytes give 0, 2, 2, 3, and the second cell is empty.
        qsizetype anfang[31];
        for (int i = 0; i < 30; ++i) {
            anfang[i] = p - puffer.data();
            char* ende = kodierer.appendToBuffer(p, Trim(felder[i]));
            // A TAB inside a value would have moved the cells behind it in a text row.
            for (char* c = p; c < ende; ++c)
                if (*c == '\t')
                    *c = ' ';
            p = ende;
        }
        anfang[30] = p - puffer.data();
        // These views point into puffer and hold only until the next row overwrites it.
        for (int i = 0; i < 30; ++i)
            zellen[i] = std::string_view(puffer.constData() + anfang[i], size_t(anfang[i + 1] - anfang[i]));
        grid.ZeileHinzufügenUtf8(zellen, 30);
    }

private:
    QStringEncoder kodierer{QStringEncoder::Utf8};
    QByteArray puffer;
    std::string_view zellen[30];
};

}  // namespace

const QStringList& WLDGESpaltenNamen()
{
    static const QStringList namen = QStringLiteral(
        "Flurstückskennzeichen;Gemeinde;Gemeindeschlüssel;Gemarkung;Gemarkungsschlüssel;Flur;"
        "Grundbuchblatt;BVNR;Flurstück;Nutzungsart;Klassifizierung;Fläche;Prüfzeichen;"
        "Aktualitätsnummer;Eigentümerposition;Name;Namenszusatz;Straße;Ort;Eigentümerzusatz;"
        "Lagebezeichnung;Straßenschlüsselname;Straßenschlüssel;sonstigesBOV;Rechtswert;Hochwert;"
        "checkdruck").split(QLatin1Char(';'));
    return namen;
}

// Writes and shows in one go; a caller that wants to free the rows before the sort calls the two
// steps itself. The grid is still locked on return.
void WLDGEZeilenÜbernehmen(DataGrid& grid, const std::vector<FlurstückZeile>& zeilen, bool jeFlurstück,
                           const std::function<void(const QString&)>& status)
{
    WLDGEZeilenSchreiben(grid, zeilen, jeFlurstück, status);
    WLDGESchnellansicht(grid, int(zeilen.size()), status);
}

// Replaces the grid's rows and leaves the grid locked; the caller releases it after its last
// change.
void WLDGEZeilenSchreiben(DataGrid& grid, const std::vector<FlurstückZeile>& zeilen, bool jeFlurstück,
                          const std::function<void(const QString&)>& status)
{
    grid.ZeilenLeeren();
    grid.SetzeSperre(true);
    const int anzahl = int(zeilen.size());
    Zeilenschreiber schreiber;
    for (int i = 1; i <= anzahl; ++i) {
        if (status && i % 20 == 0)
            status(QStringLiteral("95%/") + QString::number(ProzentGerade(i, anzahl)) +
                   QStringLiteral("% eingelesen  "));
        const FlurstückZeile& z = zeilen[size_t(i - 1)];
        // One row per parcel: the owner lists go into their cells whole, with their semicolons,
        // and the position is the parcel's own value.
        if (jeFlurstück) {
            schreiber.Schreiben(grid, z, {z.Grundbuchblatt, z.Name, z.Namenszusatz, z.Straße, z.Ort,
                                          z.Eigentümerzusatz, z.Eigentümerposition});
            continue;
        }
        // Here Eigentümerposition is read as the number of owners. An empty or zero value still
        // gives one row, so no parcel is lost.
        const int n = std::max(1, GanzzahlAbgeschnittenInt(Val(z.Eigentümerposition)));
        QStringView blatt = z.Grundbuchblatt, name = z.Name, zusatz = z.Namenszusatz, straße = z.Straße,
                    ort = z.Ort, ezusatz = z.Eigentümerzusatz;
        for (int j = 1; j <= n; ++j) {
            // The lists advance in step, one element per owner. With position "2", names "A;B" and
            // place "X", the rows are 1, A, X and 2, B, X.
            Eigentümerteil e{NächstesElement(blatt), NächstesElement(name), NächstesElement(zusatz),
                             NächstesElement(straße), NächstesElement(ort), NächstesElement(ezusatz),
                             QString::number(j)};
            schreiber.Schreiben(grid, z, e);
        }
    }
}

void WLDGESchnellansicht(DataGrid& grid, int anzahl, const std::function<void(const QString&)>& status)
{
    // The quick view: the listed columns in list order, every other column hidden.
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
        grid.SetzeSpalteSichtbar(s, false);
    const QStringList& namen = WLDGESpaltenNamen();
    // Counts only the columns found, so a name the grid lacks leaves no gap: if the second is
    // missing, the third takes position 2.
    int position = 0;
    for (int k = 0; k < namen.size(); ++k) {
        const int s = grid.SpaltenNummer(namen[k]);
        if (!s)
            continue;
        grid.SetzeSpalteSichtbar(s, true);
        grid.SetzeSpaltenPosition(s, ++position);
    }
    grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"));
    // Selected after the sort, so that the selection falls on the row then standing first.
    if (grid.ZeilenAnzahl() > 0)
        grid.SetzeAusgewählt(1, false);
    if (status)
        status(QString::number(anzahl) + QStringLiteral(" Zeilen eingelesen  "));
}

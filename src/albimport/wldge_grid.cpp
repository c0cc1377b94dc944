// The quick reader's row writer: its rows into the main grid.
#include "albimport/wldge_schnell.h"

#include "common/datagrid.h"
#include "common/text.h"
#include "common/zahl.h"

namespace {

QString Trim(const QString& t) { return TrimZeichen(t, QStringLiteral(" ")); }

// The next element of an owner list: the text before the first ";", after which the list
// keeps what follows; a list without ";" gives its whole text and stays.
QString NächstesElement(QString& liste)
{
    const int k = liste.indexOf(QLatin1Char(';'));
    if (k < 0)
        return Trim(liste);
    const QString e = Trim(liste.left(k));
    liste = liste.mid(k + 1);
    return e;
}

struct Eigentümerteil
{
    QString Grundbuchblatt, Name, Namenszusatz, Straße, Ort, Eigentümerzusatz, position;
};

QString Zeilentext(const FlurstückZeile& z, const Eigentümerteil& e)
{
    const QString felder[30] = {
        z.Landkreis, z.Katasteramt, z.Gemeinde, z.Gemeindeschlüssel, z.Gemarkung, z.Gemarkungsschlüssel,
        z.Flur, z.Amtsgericht, z.Amtsgerichtsschlüssel, z.Grundbuchbezirk, e.Grundbuchblatt, z.BVNR,
        z.Buchungsart, z.WLDGESchlüssel.mid(11, 9), z.Nutzungsart, z.Fläche, z.Prüfzeichen,
        z.Aktualitätsnummer, e.position, e.Name, e.Namenszusatz, e.Straße, e.Ort, e.Eigentümerzusatz,
        z.sonstigesBOV, z.Lagebezeichnung, z.Straßenschlüssel, z.Rechtswert, z.Hochwert, QString()};
    QString t;
    for (int i = 0; i < 30; ++i) {
        if (i)
            t += QLatin1Char('\t');
        // A TAB inside a value would move the cells behind it.
        t += Trim(felder[i]).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    return t;
}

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

void WLDGEZeilenÜbernehmen(DataGrid& grid, const std::vector<FlurstückZeile>& zeilen, bool jeFlurstück,
                           const std::function<void(const QString&)>& status)
{
    grid.ZeilenLeeren();
    grid.SetzeSperre(true);
    const int anzahl = int(zeilen.size());
    for (int i = 1; i <= anzahl; ++i) {
        if (status && i % 20 == 0)
            status(QStringLiteral("95%/") + QString::number(ProzentGerade(i, anzahl)) +
                   QStringLiteral("% eingelesen  "));
        const FlurstückZeile& z = zeilen[size_t(i - 1)];
        if (jeFlurstück) {
            grid.ZeileHinzufügen(Zeilentext(z, {z.Grundbuchblatt, z.Name, z.Namenszusatz, z.Straße, z.Ort,
                                                z.Eigentümerzusatz, z.Eigentümerposition}));
            continue;
        }
        const int n = std::max(1, int(Val(z.Eigentümerposition)));
        Eigentümerteil rest{z.Grundbuchblatt, z.Name, z.Namenszusatz, z.Straße, z.Ort, z.Eigentümerzusatz, {}};
        for (int j = 1; j <= n; ++j) {
            Eigentümerteil e{NächstesElement(rest.Grundbuchblatt), NächstesElement(rest.Name),
                             NächstesElement(rest.Namenszusatz), NächstesElement(rest.Straße),
                             NächstesElement(rest.Ort), NächstesElement(rest.Eigentümerzusatz),
                             QString::number(j)};
            grid.ZeileHinzufügen(Zeilentext(z, e));
        }
    }
    // The quick view: the listed columns in list order, every other column hidden.
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
        grid.SetzeSpalteSichtbar(s, false);
    const QStringList& namen = WLDGESpaltenNamen();
    int position = 0;
    for (int k = 0; k < namen.size(); ++k) {
        const int s = grid.SpaltenNummer(namen[k]);
        if (!s)
            continue;
        grid.SetzeSpalteSichtbar(s, true);
        grid.SetzeSpaltenPosition(s, ++position);
    }
    grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"));
    if (grid.ZeilenAnzahl() > 0)
        grid.SetzeAusgewählt(1, false);
    if (status)
        status(QString::number(anzahl) + QStringLiteral(" Zeilen eingelesen  "));
}

/*
 * Keeps two grids in step: the service list and the selection made from it, whose row order is the
 * layer order. AuswahlGridEinrichten creates the helper columns that DienstÜbernehmen fills when
 * it copies a service row. The copied row remembers its origin in `DienstZeile`, and
 * SchalterUmschalten uses that to carry a switch back into the service list. Adding, moving and
 * deleting rows end with a renumbering of `Ebene`. DarstellungZurückschreiben takes the display
 * values on into the list file by way of a third working grid.
 */
#include "services/ebenen_raster.h"

#include "common/datagrid.h"
#include "common/zahl.h"
#include "services/layer_texte.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

const QString kWebService = QStringLiteral("Web-Service");
const QString kEbeneEinAus = QStringLiteral("EbeneEinAus");
const QString kTextfarbe = QStringLiteral("Textfarbe");
const QString kDienstZeile = QStringLiteral("DienstZeile");

// Shows one column with width, caption and alignment. A grid without the column is left as it is,
// so a list file lacking it does no harm; an empty caption keeps the present one.
void Zeigen(DataGrid& g, const QString& schlüssel, int breite, const QString& titel, Ausrichtung a)
{
    const int s = g.SpaltenNummer(schlüssel);
    if (s <= 0)
        return;
    g.SetzeSpalteSichtbar(s, true);
    g.SetzeSpaltenBreite(s, breite);
    if (!titel.isEmpty())
        g.SetzeSpaltenTitel(s, titel);
    g.SetzeAusrichtung(s, a, a);
}

// Font metrics need a running application; without one the width is estimated at 90 twips a
// character, so "Maßstab" counts 7 × 90 = 630.
int TextBreiteTwips(const QString& text)
{
    if (!qApp)
        return int(text.size()) * 90;
    return QFontMetrics(QApplication::font()).horizontalAdvance(text) * TwipsJePixel;
}

// All cells of a row, by column number.
QStringList ZeileLesen(const DataGrid& g, int zeile)
{
    QStringList z;
    for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
        z << g.Zelle(zeile, s);
    return z;
}

// Replaces all rows by the given cell texts. Only these texts survive the rewrite, so whatever
// must move along with a row has to stand in a cell.
void ZeilenSchreiben(DataGrid& g, const QList<QStringList>& zeilen)
{
    g.ZeilenLeeren();
    for (const QStringList& z : zeilen) {
        const int neu = g.ZeileHinzufügen();
        for (int s = 1; s <= z.size() && s <= g.SpaltenAnzahl(); ++s)
            g.SetzeZelle(neu, s, z[s - 1]);
    }
}

// Sets `Ebene` to the row number, 1 for the top row; needed after each change of the row order or
// count.
void EbenenNummerieren(DataGrid& g)
{
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        g.SetzeZelle(r, QStringLiteral("Ebene"), QString::number(r));
}

}  // namespace

// Key and kind of the columns a loaded list must have, in the form SpalteVorhanden takes them: "2"
// makes a check box, an empty kind a text column.
const QList<QPair<QString, QString>>& GarantierteSpalten()
{
    static const QList<QPair<QString, QString>> s = {
        {QStringLiteral("Ebene"), QString()},        {QStringLiteral("vTransparenz"), QString()},
        {QStringLiteral("vHelligkeit"), QString()},  {QStringLiteral("vKontrast"), QString()},
        {QStringLiteral("vInvers"), QStringLiteral("2")}, {QStringLiteral("vSW"), QStringLiteral("2")},
        {QStringLiteral("vTxt"), QStringLiteral("2")},    {QStringLiteral("vGrau"), QStringLiteral("2")},
        {QStringLiteral("vStyle"), QStringLiteral("2")},  {QStringLiteral("Style"), QString()}};
    return s;
}

// The cell knows two states: anything but the exact text "255", an empty cell too, reads as 0.
int ZeileTextfarbe(const DataGrid& g, int zeile) { return g.Zelle(zeile, kTextfarbe) == QLatin1String("255") ? 255 : 0; }

// The colour is kept as cell text, so it moves with the row when the selection is rewritten.
void SetzeZeileTextfarbe(DataGrid& g, int zeile, int farbe)
{
    g.SetzeZelle(zeile, kTextfarbe, farbe == 255 ? QStringLiteral("255") : QStringLiteral("0"));
}

// Finds the service row of a selection row: first by `DienstZeile`, then by `id`, 0 when neither
// lies within the service grid. Only the range is tested, so the numbers hold as long as the
// service rows keep their order.
int DienstZeileVon(const DataGrid& auswahl, const DataGrid& dienste, int zeile)
{
    bool ok = false;
    int r = auswahl.Zelle(zeile, kDienstZeile).toInt(&ok);
    if (ok && r >= 1 && r <= dienste.ZeilenAnzahl())
        return r;
    r = GanzzahlAbgeschnittenInt(Val(auswahl.Zelle(zeile, QStringLiteral("id"))));
    return r >= 1 && r <= dienste.ZeilenAnzahl() ? r : 0;
}

// Prepares the service list for display: scale texts are turned into their display form in the
// cells themselves, then every column is hidden except the name and `id`, which moves to the
// front.
void DienstGridEinrichten(DataGrid& g)
{
    const int m = g.SpaltenNummer(QStringLiteral("Maßstab"));
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        if (m > 0)
            g.SetzeZelle(r, m, MaßstabAnzeige(g.Zelle(r, m)));
    for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
        g.SetzeSpalteSichtbar(s, false);
    const int w = g.SpaltenNummer(kWebService);
    if (w > 0) {
        g.SetzeSpalteSichtbar(w, true);
        g.SetzeSpaltenBreite(w, 4000);
        g.SpalteAnInhaltAnpassen(w);
    }
    const int id = g.SpaltenNummer(QStringLiteral("id"));
    if (id > 0) {
        g.SetzeAusrichtung(id, Ausrichtung::Mitte, Ausrichtung::Mitte);
        g.SetzeSpaltenBreite(id, 500);
        g.SetzeSpalteSichtbar(id, true);
        g.SetzeSpaltenPosition(id, 1);
    }
}

// Empties the selection grid and sets up its columns. It has to run before rows are taken over, as
// it would discard them.
void AuswahlGridEinrichten(DataGrid& g)
{
    g.ZeilenLeeren();
    // The helper columns are appended behind the existing ones, so the columns shared with the
    // service grid keep their numbers, on which the copy in DienstÜbernehmen relies.
    for (const QString& k : {QStringLiteral("DateiWMS"), QStringLiteral("DateiLoad"), kEbeneEinAus, kTextfarbe, kDienstZeile})
        SpalteVorhanden(&g, k, true, QString());
    // Hiding comes after the appending because new columns start out visible; `DateiWMS`,
    // `Textfarbe` and `DienstZeile` are not shown again below.
    for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
        g.SetzeSpalteSichtbar(s, false);
    const struct { const char* schlüssel; const char* titel; } schalter[] = {
        {"vStyle", "STY"}, {"vGrau", "GR"}, {"vTxt", "TXT"}, {"vInvers", "INV"}, {"vSW", "SW"}};
    for (const auto& s : schalter)
        Zeigen(g, QString::fromUtf8(s.schlüssel), 500, QString::fromUtf8(s.titel), Ausrichtung::Mitte);
    const int m = g.SpaltenNummer(QStringLiteral("Maßstab"));
    if (m > 0) {
        // The minimum is 1.2 times the width of the caption, rounded to whole twips. It is
        // measured on the caption the column had before the next line replaces it by the shorter
        // one.
        g.SetzeMinBreite(m, int(1.2 * TextBreiteTwips(g.SpaltenTitel(m)) + 0.5));
        Zeigen(g, QStringLiteral("Maßstab"), 700, QStringLiteral("ab M 1:"), Ausrichtung::Mitte);
    }
    const int w = g.SpaltenNummer(kWebService);
    if (w > 0) {
        g.SetzeSpalteSichtbar(w, true);
        g.SpalteAnInhaltAnpassen(w);
    }
    const int id = g.SpaltenNummer(QStringLiteral("id"));
    if (id > 0) {
        g.SetzeSpaltenBreite(id, 500);
        g.SetzeSpalteSichtbar(id, false);
    }
    Zeigen(g, kEbeneEinAus, 500, QStringLiteral("AN"), Ausrichtung::Mitte);
    Zeigen(g, QStringLiteral("Ebene"), 500, QStringLiteral("E"), Ausrichtung::Links);
    Zeigen(g, QStringLiteral("Transparenz"), 500, QStringLiteral("Tz"), Ausrichtung::Mitte);
    Zeigen(g, QStringLiteral("DateiLoad"), 500, QStringLiteral("Load"), Ausrichtung::Links);
    const int dl = g.SpaltenNummer(QStringLiteral("DateiLoad"));
    // Zeigen gives both alignments the same value; this column needs two different ones.
    if (dl > 0)
        g.SetzeAusrichtung(dl, Ausrichtung::Links, Ausrichtung::Mitte);
    // The position advances only for columns that exist, so no gap arises: without `Transparenz`,
    // `DateiLoad` takes position 3 instead of 4.
    int pos = 1;
    for (const QString& k : {kEbeneEinAus, QStringLiteral("Ebene"), QStringLiteral("Transparenz"), QStringLiteral("DateiLoad")}) {
        const int s = g.SpaltenNummer(k);
        if (s > 0)
            g.SetzeSpaltenPosition(s, pos++);
    }
    if (w > 0)
        g.SetzeSpaltenTitel(w, QStringLiteral("Auswahl WMS-Dienst"));
}

// Copies a service row to the end of the selection and answers its new row number, 0 for a row
// outside the list, or -1 when duplicates are not allowed and a service of that name is already
// selected.
int DienstÜbernehmen(DataGrid& dienste, DataGrid& auswahl, int zeile, bool doppeltErlaubt)
{
    if (zeile < 1 || zeile > dienste.ZeilenAnzahl())
        return 0;
    if (!doppeltErlaubt) {
        const int w = auswahl.SpaltenNummer(kWebService);
        if (w > 0 && auswahl.SuchenGleich(dienste.Zelle(zeile, kWebService), w, 1) > 0)
            return -1;
    }
    const int neu = auswahl.ZeileHinzufügen();
    // Cells are matched by column number, not by key, so both grids must have their shared columns
    // in the same order.
    for (int s = 1; s <= dienste.SpaltenAnzahl() && s <= auswahl.SpaltenAnzahl(); ++s)
        auswahl.SetzeZelle(neu, s, dienste.Zelle(zeile, s));
    // The row's own values follow the copy, which may have brought the service's `Ebene` and other
    // states along.
    auswahl.SetzeZelle(neu, kDienstZeile, QString::number(zeile));
    EbenenNummerieren(auswahl);
    SetzeZeileTextfarbe(auswahl, neu, 0);
    auswahl.SetzeZelle(neu, kEbeneEinAus, QStringLiteral("True"));
    for (const QString& k : {kWebService, QStringLiteral("Maßstab")})
        if (const int s = auswahl.SpaltenNummer(k); s > 0 && auswahl.SpalteSichtbar(s))
            auswahl.SpalteAnInhaltAnpassen(s);
    return neu;
}

// The columns whose cells act as on/off switches. Keys are compared exactly, letter case included.
bool IstSchalterSpalte(const QString& k)
{
    static const QStringList s = {kEbeneEinAus, QStringLiteral("Transparenz"), QStringLiteral("vGrau"),
                                  QStringLiteral("vTxt"), QStringLiteral("vInvers"), QStringLiteral("vSW"),
                                  QStringLiteral("vStyle")};
    return s.contains(k);
}

// Flips one switch cell. True means the click was handled, even if the cell stayed as it was;
// false means no switch column or no such row. `EbeneEinAus` concerns the selection alone, while
// the other switches are also written to the service row when one is found.
bool SchalterUmschalten(DataGrid& auswahl, DataGrid& dienste, int zeile, const QString& k)
{
    if (!IstSchalterSpalte(k) || zeile < 1 || zeile > auswahl.ZeilenAnzahl())
        return false;
    const bool neu = !SchalterWahr(auswahl.Zelle(zeile, k));
    if (k == kEbeneEinAus) {
        if (!neu) {
            // The clicked row is still on and counts itself: with two rows on the count is 2 and
            // it may go off, with one it stays.
            int an = 0;
            for (int r = 1; r <= auswahl.ZeilenAnzahl(); ++r)
                an += SchalterWahr(auswahl.Zelle(r, kEbeneEinAus)) ? 1 : 0;
            if (an <= 1)
                return true;   // the only switched-on row stays on
        }
        auswahl.SetzeZelle(zeile, k, WahrText(neu));
        return true;
    }
    auswahl.SetzeZelle(zeile, k, WahrText(neu));
    const int d = DienstZeileVon(auswahl, dienste, zeile);
    if (d > 0 && dienste.SpaltenNummer(k) > 0)
        dienste.SetzeZelle(d, k, WahrText(neu));
    if (k == QLatin1String("vStyle")) {
        QString stil;
        if (neu) {
            // The service row is preferred over the copy, so a layer choice changed after the
            // copying counts for the style list.
            const QString name = d > 0 ? dienste.Zelle(d, kWebService) : auswahl.Zelle(zeile, kWebService);
            const QString wahl = d > 0 ? dienste.Zelle(d, QStringLiteral("LayerAuswahl"))
                                       : auswahl.Zelle(zeile, QStringLiteral("LayerAuswahl"));
            stil = StilListe(name, wahl);
        }
        // Switching the style off empties the list, since `stil` is then still empty.
        auswahl.SetzeZelle(zeile, QStringLiteral("Style"), stil);
    }
    return true;
}

// Switches the whole column from its heading. The first row decides the direction: if it reads
// "True", the rows go off, otherwise they go on.
void KopfKlickAN(DataGrid& g)
{
    const int n = g.ZeilenAnzahl();
    if (n == 0)
        return;
    const bool aus = g.Zelle(1, kEbeneEinAus) == QLatin1String("True");
    // Switching off leaves out the last row, which keeps its state: of four rows, 1 to 3 go off. A
    // single row that is on is therefore not touched.
    const int bis = aus ? n - 1 : n;
    for (int r = 1; r <= bis; ++r) {
        g.SetzeZelle(r, kEbeneEinAus, WahrText(!aus));
        SetzeZeileTextfarbe(g, r, 0);
        g.SetzeZelle(r, QStringLiteral("DateiLoad"), QStringLiteral("?"));
    }
}

// Looks up the help text by the visible caption, not the column key, so a caption changed in
// AuswahlGridEinrichten must be changed here too. Unknown captions give an empty text.
QString KopfTooltip(const QString& titel)
{
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("Load"), QStringLiteral("Dienst geladen")},
        {QStringLiteral("INV"), QStringLiteral("Grafik invers")},
        {QStringLiteral("GR"), QStringLiteral("Grafik grau")},
        {QStringLiteral("SW"), QStringLiteral("Grafik schwarz/weiß")},
        {QStringLiteral("TXT"), QStringLiteral("Textdarstellung verbessern")},
        {QStringLiteral("E"), QStringLiteral("Ebene")},
        {QStringLiteral("Tz"), QStringLiteral("Transparenz")},
        {QStringLiteral("AN"), QStringLiteral("WMS anzeigen")},
        {QStringLiteral("STY"), QStringLiteral("Grafik lt. Style")}};
    for (const auto& p : t)
        if (p.first == titel)
            return p.second;
    return QString();
}

// Moves or deletes row `z` on a copy of the rows and then writes the copy back. On false the grid
// and `aktuelle` are untouched: the row does not exist, is already at the end it should move to,
// or is the only one left to delete.
bool AuswahlZeileVerschieben(DataGrid& g, int z, const QString& a, int* aktuelle)
{
    const int n = g.ZeilenAnzahl();
    QList<QStringList> zeilen;
    for (int r = 1; r <= n; ++r)
        zeilen << ZeileLesen(g, r);
    int neu = z;
    if (z < 1 || z > n)
        return false;
    if (a == QLatin1String("delete")) {
        if (n == 1)
            return false;
        zeilen.removeAt(z - 1);
        // After a deletion the last remaining row becomes current: deleting row 2 of 5 gives 4.
        neu = int(zeilen.size());
    } else if (a == QLatin1String("first")) {
        if (z == 1)
            return false;
        zeilen.move(z - 1, 0);
        neu = 1;
    } else if (a == QLatin1String("vor")) {
        if (z == 1)
            return false;
        // Rows count from 1, list entries from 0: row 3 is entry 2, moves to entry 1 and becomes
        // row 2.
        zeilen.move(z - 1, z - 2);
        neu = z - 1;
    } else if (a == QString::fromUtf8("zurück")) {
        if (z == n)
            return false;
        zeilen.move(z - 1, z);
        neu = z + 1;
    } else if (a == QLatin1String("last")) {
        if (z == n)
            return false;
        zeilen.move(z - 1, n - 1);
        neu = n;
    }
    ZeilenSchreiben(g, zeilen);
    if (a == QLatin1String("delete")) {
        // The deleted row may have been the only one switched on; then the first row is switched
        // on so that the selection still shows a layer.
        bool eine = false;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
            eine = eine || SchalterWahr(g.Zelle(r, kEbeneEinAus));
        if (!eine && g.ZeilenAnzahl() > 0)
            g.SetzeZelle(1, kEbeneEinAus, QStringLiteral("True"));
    }
    // The rewritten rows still carry their old `Ebene` numbers.
    EbenenNummerieren(g);
    if (aktuelle)
        *aktuelle = neu;
    return true;
}

// Shows one row at a time together with the last row, which stays on throughout. The caller keeps
// `nummer` between calls; starting from 0 with four rows it runs 1, 2, 3, 1. With a single row it
// stays at 1.
bool DemoSchritt(DataGrid& g, int& nummer)
{
    const int n = g.ZeilenAnzahl();
    if (n == 0)
        return false;
    for (int r = 1; r <= n; ++r)
        g.SetzeZelle(r, kEbeneEinAus, QStringLiteral("False"));
    ++nummer;
    if (nummer >= n)
        nummer = 1;
    g.SetzeZelle(nummer, kEbeneEinAus, QStringLiteral("True"));
    g.SetzeZelle(n, kEbeneEinAus, QStringLiteral("True"));
    return true;
}

// The display columns that go back into the list file. `Ebene` is not among them, because it
// numbers the selection and not the services.
const QStringList& RückschreibSpalten()
{
    static const QStringList s = {QStringLiteral("Transparenz"), QStringLiteral("vTransparenz"),
                                  QStringLiteral("vHelligkeit"), QStringLiteral("vKontrast"),
                                  QStringLiteral("vInvers"),     QStringLiteral("vSW"),
                                  QStringLiteral("vTxt"),        QStringLiteral("vGrau"),
                                  QStringLiteral("vStyle"),      QStringLiteral("Style")};
    return s;
}

// Loads the list file afresh into `arbeit`, changes only the display columns there and saves it,
// so the other cells keep what the file holds. `geladen` and `gespeichert` tell how far it got.
// Selection rows without a match are reported by name and do not stop the saving.
RückschreibErgebnis DarstellungZurückschreiben(DataGrid& arbeit, const DataGrid& auswahl, const QString& datei)
{
    RückschreibErgebnis e;
    QString fehler;
    if (!arbeit.DateiLaden(datei, &fehler)) {
        e.fehler = fehler.isEmpty() ? QStringLiteral("Dienstliste kann nicht gelesen werden") : fehler;
        return e;
    }
    e.geladen = true;
    // Older list files may lack these columns; they are added before the writing and so reach the
    // saved file.
    for (const auto& s : GarantierteSpalten())
        SpalteVorhanden(&arbeit, s.first, true, s.second);
    const int n = auswahl.ZeilenAnzahl();
    const int wArbeit = arbeit.SpaltenNummer(kWebService);
    for (int i = 1; i <= n; ++i) {
        const QString name = auswahl.Zelle(i, kWebService);
        const QString url = auswahl.Zelle(i, QStringLiteral("URL"));
        auto passt = [&](int r) {
            return arbeit.Zelle(r, kWebService) == name && arbeit.Zelle(r, QStringLiteral("URL")) == url;
        };
        // The `id` is only a first guess, since the file may have been reordered; it counts only
        // if name and URL agree as well.
        int r = GanzzahlAbgeschnittenInt(Val(auswahl.Zelle(i, QStringLiteral("id"))));
        if (r < 1 || r > arbeit.ZeilenAnzahl() || !passt(r)) {
            r = 0;
            // Services may share a name, so the search goes on behind each hit until the URL fits
            // too: with the name in rows 3 and 7 and the URL of row 7, row 3 is passed over.
            // Without a name column the loop does not start.
            for (int k = wArbeit > 0 ? arbeit.SuchenGleich(name, wArbeit, 1) : 0; k > 0;
                 k = arbeit.SuchenGleich(name, wArbeit, k + 1))
                if (passt(k)) {
                    r = k;
                    break;
                }
        }
        if (r == 0) {
            if (!e.nichtZugeordnet.contains(name))
                e.nichtZugeordnet << name;
            continue;
        }
        // A column the selection lacks is skipped, which keeps the file's value instead of
        // blanking it. If two selection rows match the same service, the later one wins.
        for (const QString& k : RückschreibSpalten())
            if (auswahl.SpaltenNummer(k) > 0)
                arbeit.SetzeZelle(r, k, auswahl.Zelle(i, k));
    }
    if (!arbeit.DateiSpeichern(datei, &fehler)) {
        e.fehler = fehler.isEmpty() ? QStringLiteral("Dienstliste kann nicht gespeichert werden") : fehler;
        return e;
    }
    e.gespeichert = true;
    return e;
}

/*
 * Sets, clears, copies and saves the two row marks of the grid: the row selection and the ticks of
 * the column `checkdruck`. Every command that loops over the rows first opens a Rahmen, which
 * locks the grid and shows the wait frame, and ends it with a closing text or a null string. The
 * marker column is looked up afresh on each call, because renewing it can change its number; 0
 * means the grid has none. Row numbers start at 1. Saving gathers the keys of rows with either
 * mark and writes them beside the data file.
 */
#include "gridtools/markierung.h"
#include "common/zitat.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/rohname.h"
#include "common/textdatei.h"
#include "common/zahl.h"

namespace {

const QString Marker = QStringLiteral("checkdruck");

// The frame of every marking command: wait frame, hourglass and the update lock around the
// row loop; the closing text goes to the second status panel.
class Rahmen
{
public:
    // The hourglass is a member with an initializer, so it is already up when this body runs. The
    // context is held by reference and must outlive the frame.
    explicit Rahmen(const GridUmgebung& u) : u(u)
    {
        u.Warten(true);
        u.grid->SetzeSperre(true);
    }
    // Works once: the flag makes the destructor's call do nothing after an explicit end. A null
    // text leaves the second panel as it is, while an empty text that is not null would overwrite
    // it.
    void Ende(const QString& statustext)
    {
        if (beendet)
            return;
        beendet = true;
        u.grid->SetzeSperre(false);
        u.grid->Aktualisieren();
        u.Warten(false);
        sanduhr.reset();
        if (!statustext.isNull())
            u.Status(2, statustext);
    }
    // Covers the ways out without a call of Ende, such as an exception in a row loop, so that the
    // lock and the wait frame do not stay behind.
    ~Rahmen() { Ende(QString()); }

private:
    const GridUmgebung& u;
    std::unique_ptr<Sanduhr> sanduhr = std::make_unique<Sanduhr>();
    bool beendet = false;
};

}  // namespace

int MarkerSpalte(const DataGrid& grid)
{
    return grid.SpaltenNummer(Marker);
}

int MarkerSpalteHinzufügen(DataGrid& grid)
{
    return grid.SpalteHinzufügen(Marker, QString(), 600, 2, true, SpaltenArt::Häkchen, 2, 1, 0);
}

void MarkerSpalteErneuern(DataGrid& grid, int position)
{
    const int alt = MarkerSpalte(grid);
    bool sichtbar = true;
    if (alt > 0) {
        // Position and visibility belong to the old column and have to be read before it is
        // removed. A position given by the caller wins over the one read here.
        if (position <= 0)
            position = grid.SpaltenPosition(alt);
        sichtbar = grid.SpalteSichtbar(alt);
        grid.SpalteEntfernen(alt);
    }
    // From here on only the new number counts; a number of the marker column that a caller looked
    // up earlier may no longer fit.
    const int neu = MarkerSpalteHinzufügen(grid);
    grid.SetzeSpalteSichtbar(neu, sichtbar);
    if (position > 0)
        grid.SetzeSpaltenPosition(neu, position);
}

void MarkierungAusMarkerErzeugen(const GridUmgebung& u)
{
    DataGrid& g = *u.grid;
    Rahmen r(u);
    const int m = MarkerSpalte(g);
    // Each row is set either way, so an earlier selection is replaced and not added to. Without a
    // marker column the condition is false for each row and the selection ends up empty.
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        g.SetzeAusgewählt(z, m > 0 && g.Häkchen(z, m));
    r.Ende(QStringLiteral("alle Markierungen erzeugt  "));
}

void MarkerAusMarkierungErzeugen(const GridUmgebung& u)
{
    DataGrid& g = *u.grid;
    Rahmen r(u);
    if (const int m = MarkerSpalte(g))
        for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
            g.SetzeHäkchen(z, m, g.Ausgewählt(z));
    r.Ende(QStringLiteral("alle Marker erzeugt  "));
}

void AlleZeilenMarkieren(const GridUmgebung& u)
{
    DataGrid& g = *u.grid;
    Rahmen r(u);
    const int m = MarkerSpalte(g), id = g.SpaltenNummer(QStringLiteral("ID_GG"));
    g.AlleAuswählen();
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        if (id > 0)
            g.SetzeZelle(z, id, QString());
        if (m > 0)
            g.SetzeHäkchen(z, m, true);
    }
    r.Ende(QStringLiteral("alle Zeilen markiert  "));
}

void MarkierungenLöschen(const GridUmgebung& u)
{
    // Asked before the frame is opened, so that a refusal changes nothing and shows no wait frame.
    if (Meldungen().Zeigen(QStringLiteral("Es werden alle Markierungen und Marker gelöscht! Weiter?   "),
                           QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) != Antwort::Ja)
        return;
    DataGrid& g = *u.grid;
    Rahmen r(u);
    g.AuswahlAufheben();
    const int m = MarkerSpalte(g), id = g.SpaltenNummer(QStringLiteral("ID_GG"));
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        if (id > 0)
            g.SetzeZelle(z, id, QString());
        if (m > 0)
            g.SetzeHäkchen(z, m, false);
    }
    if (u.markierteZeile)
        *u.markierteZeile = 0;
    // The loop has already cleared the ticks; this also renews the column itself, except when
    // ID_GG stands at display position 2. It has to follow the loop, which still uses the old
    // column number.
    if (m > 0 && !(id > 0 && g.SpaltenPosition(id) == 2))
        MarkerSpalteErneuern(g);
    r.Ende(QStringLiteral("alle Markierungen gelöscht  "));
}

namespace {
// The first owner of a parcel by its number: the complete read and the XML extracts write
// the positions with four digits ("0001"), the quick WLDGE read without leading zeros ("1").
// Digits alone whose number is 1.
bool ErsterEigentümer(std::string_view position)
{
    // "0001" has its first other digit at index 3, which is the last character and a '1', so it
    // matches. "10" fails because the '1' is not last, "0011" for the same reason, and "" and
    // "0000" because nothing but zeros is found.
    const std::size_t eins = position.find_first_not_of('0');
    return eins != std::string_view::npos && eins + 1 == position.size() && position[eins] == '1';
}
}  // namespace

void FlurstückeMarkieren(const GridUmgebung& u)
{
    DataGrid& g = *u.grid;
    Rahmen r(u);
    g.AuswahlAufheben();
    int zähler = 0;
    const int m = MarkerSpalte(g), pos = g.SpaltenNummer(QStringLiteral("Eigentümerposition"));
    const int zeilen = g.ZeilenAnzahl();
    // Without the position column the loop does not start and the closing text reports 0. The
    // selection was emptied above, but ticks are only added here: those of other rows stay.
    for (int z = 1; pos > 0 && z <= zeilen; ++z) {
        if (!ErsterEigentümer(g.ZelleUtf8(z, pos)))
            continue;
        if (m > 0)
            g.SetzeHäkchen(z, m, true);
        g.SetzeAusgewählt(z, true);
        ++zähler;
        // The percentage is the share of hits in all rows, not the progress of the loop: 20 hits
        // in 400 rows show 5%.
        if (zähler % 20 == 0) {
            u.Status(2, QString::number(GanzzahlGerade(double(zähler) * 100.0 / zeilen)) +
                            QStringLiteral("% selektiert  "));
            DoEvents();
        }
    }
    r.Ende(QString::number(zähler) + QStringLiteral(" Markierungen erzeugt  "));
}

QString MarkierteKennzeichen(const DataGrid& g)
{
    const int m = MarkerSpalte(g), fkz = g.SpaltenNummer(QStringLiteral("Flurstückskennzeichen"));
    QString text;
    // A flag instead of a test for empty text, because the first key may itself be empty: the keys
    // "" and "A" must give two lines, not one.
    bool erste = true;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        // A row that is both ticked and selected is listed once.
        if (!((m > 0 && g.Häkchen(z, m)) || g.Ausgewählt(z)))
            continue;
        if (!erste)
            text += QStringLiteral("\r\n");
        erste = false;
        if (fkz > 0)
            text += g.Zelle(z, fkz);
    }
    return text;
}

void MarkierungenSpeichern(const GridUmgebung& u, const QString& datei)
{
    DataGrid& g = *u.grid;
    const QString quelle = datei.isEmpty() ? ImportDatei : datei;
    // A data file read through its descriptor (its name is no text) has no name a list can be
    // given beside it: said as the question before its loading said it, and the marks stay.
    if (const QString grund = NachEingabeBenanntFehler(quelle, QStringLiteral("die Liste der Markierungen"));
        !grund.isEmpty()) {
        Meldungen().Zeigen(grund + QStringLiteral(" Die Markierungen wurden nicht gespeichert!   "), QStringLiteral("Katavo"),
                           Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return;
    }
    // The ending is appended, not exchanged: "x.xml" gives "x.xml.lst".
    const QString ziel = quelle + QStringLiteral(".lst");
    Rahmen r(u);
    const QString text = MarkierteKennzeichen(g);
    // Unlocks and redraws the grid before the message box appears; the frame itself stays open
    // until its end below.
    g.SetzeSperre(false);
    g.Aktualisieren();
    try {
        DateiSchreiben(ziel, text);
    } catch (const DateiFehler& f) {
        // A failed write is said as such: no confirmation follows it.
        r.Ende(QString());
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + f.Beschreibung() + QStringLiteral("]\nDie Datei ") + PfadText(ziel) +
                               QStringLiteral(" wurde nicht geschrieben!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return;
    }
    Meldungen().Zeigen(QStringLiteral("Markierte Daten wurden unter: ") + PfadText(ziel) + QStringLiteral(" abgespeichert!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    r.Ende(QString());
}

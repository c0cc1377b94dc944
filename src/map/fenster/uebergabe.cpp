#include "map/fenster/uebergabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QVariant>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/atomar.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/epsg.h"
#include "mainwindow/gridereignisse.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/werkzeugbefehle.h"
#include "map/fenster/FormMap.h"
#include "nasimport/nasstatus.h"

namespace {

bool übergabeLäuft = false;
bool übergabeNochmal = false;

// The open dialog's filter of NAS database files.
constexpr int NASDatenbankFilter = 5;
const QString Schlüsselfeld = QStringLiteral("Flurstückskennzeichen");

void KarteLeeren(ÜbergabeUmgebung& u)
{
    u.dummy->ZeilenLeeren();
    if (u.karte) {
        u.karte->Leinwand().Karte().Cls();
        u.karte->PictureMap->update();
    }
}

void EPSGUndAufbau(ÜbergabeUmgebung& u)
{
    DataGrid& grid = *u.grid;
    // An empty cell empties the box (the build then says the code is wrong); a cell that is
    // neither empty nor a code leaves the map's code as it is.
    const QString epsg = grid.ZeilenAnzahl() > 0 ? grid.Zelle(1, QStringLiteral("EPSG")) : QString();
    if (epsg.isEmpty() || IstEPSGCode(epsg))
        u.karte->Eingaben().txtEPSG = epsg;
    u.karte->txtEPSG->setText(u.karte->Eingaben().txtEPSG);
    u.karte->ÜbergabeSetzen(u.dummy);
    u.karte->MapLoad();
}

// The columns of a grid record, found once per hand-over; the cells travel as the grid
// stores them (UTF-8), without a text conversion per cell.
struct Übergabespalten
{
    int umring, nummer, rechts, hoch, innen, kennzeichen;
    explicit Übergabespalten(const DataGrid& g)
        : umring(g.SpaltenNummer(QStringLiteral("UmringFlurstück"))),
          nummer(g.SpaltenNummer(QStringLiteral("Flurstück"))),
          rechts(g.SpaltenNummer(QStringLiteral("Rechtswert"))),
          hoch(g.SpaltenNummer(QStringLiteral("Hochwert"))),
          innen(g.SpaltenNummer(QStringLiteral("InteriorFlurstück"))),
          kennzeichen(g.SpaltenNummer(Schlüsselfeld))
    {
    }
    static std::string_view Zelle(const DataGrid& g, int zeile, int spalte)
    {
        return spalte > 0 ? g.ZelleUtf8(zeile, spalte) : std::string_view();
    }
    // The same record as KartenÜbergabeZeile: "A", "B", "E N", "D", key.
    void Hinzufügen(const DataGrid& g, int zeile, DataGrid& dummy) const
    {
        std::string punkt(Zelle(g, zeile, rechts));
        punkt += ' ';
        punkt += Zelle(g, zeile, hoch);
        const std::string_view zellen[5] = {Zelle(g, zeile, umring), Zelle(g, zeile, nummer), punkt,
                                            Zelle(g, zeile, innen), Zelle(g, zeile, kennzeichen)};
        dummy.ZeileHinzufügenUtf8(zellen, 5);
    }
};

void Übergeben(ÜbergabeUmgebung& u)
{
    DataGrid& grid = *u.grid;
    DataGrid& dummy = *u.dummy;
    ÜbergabeAuswahlMerken(grid);
    KarteLeeren(u);
    const int n = grid.AnzahlAusgewählt();
    if (n > 10 && u.warten) {
        u.warten(true);
        DoEvents();
    }
    const Übergabespalten spalten(grid);
    std::unordered_set<std::string> schlüssel;
    std::string vorher;
    bool erster = true;
    // The selected rows in the grid's order (ascending), i counting them from 0.
    int i = 0;
    for (int zeile = 1; zeile <= grid.ZeilenAnzahl() && i < n; ++zeile) {
        if (!grid.Ausgewählt(zeile))
            continue;
        if (u.status)
            u.status(QString::number(GanzzahlGerade((i + 1) * 100.0 / n)) + QStringLiteral("% eingelesen  "));
        if (i % 100 == 0)
            DoEvents();
        ++i;
        const std::string_view k = Übergabespalten::Zelle(grid, zeile, spalten.kennzeichen);
        // The owner rows of one parcel mostly follow each other: the set is asked only
        // when the key changes.
        if (!erster && k == vorher)
            continue;
        erster = false;
        vorher.assign(k);
        if (!schlüssel.insert(vorher).second)
            continue;
        spalten.Hinzufügen(grid, zeile, dummy);
    }
    if (u.karte)
        EPSGUndAufbau(u);
}

// Runs one hand-over; a call while one runs makes the running one go once more.
void Einmal(ÜbergabeUmgebung& u, const std::function<void()>& lauf)
{
    if (!u.grid || !u.dummy)
        return;
    if (übergabeLäuft) {
        übergabeNochmal = true;
        return;
    }
    übergabeLäuft = true;
    do {
        übergabeNochmal = false;
        try {
            lauf();
        } catch (...) {
            übergabeLäuft = false;
            throw;
        }
    } while (übergabeNochmal);
    übergabeLäuft = false;
}

// The record of a row of table ALKIS from the fields of one "#"-separated group.
QString Tabellenzeile(const QStringList& werte)
{
    auto wert = [&](int i) { return i < werte.size() ? werte.at(i) : QString(); };
    return TrimZeichen(wert(0)) + QLatin1Char('\t') + wert(1) + QLatin1Char('\t') + wert(2) + QLatin1Char(' ') +
           wert(3) + QLatin1Char('\t') + TrimZeichen(wert(4)) + QLatin1Char('\t') + wert(5);
}

QString Feldtext(const Datensatz& rs, const QString& feld)
{
    const Wert w = rs.Feld(feld);
    return w.IstNull() ? QString() : w.Text();
}

// The record of the table row the record set stands on.
QString Tabellensatz(const Datensatz& rs)
{
    return Tabellenzeile({Feldtext(rs, QStringLiteral("UmringFlurstück")), Feldtext(rs, QStringLiteral("Flurstück")),
                          Feldtext(rs, QStringLiteral("Rechtswert")), Feldtext(rs, QStringLiteral("Hochwert")),
                          Feldtext(rs, QStringLiteral("InteriorFlurstück")), Feldtext(rs, Schlüsselfeld)});
}

// A NAS database file opened from the main window goes into the working directory under
// its own name. The copy is written beside the target and renamed over it when complete,
// so a failed copy leaves no half file; a file that already is the target is not copied.
// False when the copy failed: the hand-over then stays in grid mode rather than reading
// an older file of that name.
bool NASDatenbankKopieren()
{
    if (DateiDialogFilterIndex != NASDatenbankFilter || ImportDatei.isEmpty())
        return true;
    const QString quelle = PfadNormalisieren(ImportDatei);
    const QString name = LetztesFeld(quelle, QStringLiteral("/"));
    if (name.isEmpty() || tempArbeitsverzeichnis.isEmpty())
        return false;
    const QString ziel = QDir(tempArbeitsverzeichnis).filePath(name);
    const QFileInfo q(quelle), z(ziel);
    if (!q.isFile())
        return false;
    if (z.exists() && q.canonicalFilePath() == z.canonicalFilePath()) {
        ALKISDatenbankDatei = name;
        return true;
    }
    const QString teil = ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("_tmp_kopie_") + ZeitStempel(),
                                            QLatin1Char('_') + name);
    QFile::remove(teil);
    if (!QFile::copy(quelle, teil)) {
        QFile::remove(teil);
        return false;
    }
    // The handle on an older copy of that name is let go before the file is replaced.
    if (ALKISDatenbank.IstOffen() && QFileInfo(ALKISDatenbank.Pfad()).absoluteFilePath() == z.absoluteFilePath())
        ALKISDatenbank = Datenbank();
    QFile::remove(ziel);
    if (!QFile::rename(teil, ziel)) {
        QFile::remove(teil);
        return false;
    }
    ALKISDatenbankDatei = name;
    return true;
}

void DatenbankFreigeben() { ALKISDatenbank = Datenbank(); }

}  // namespace

QString ÜbergabeFortschritt(int c, int t)
{
    const double anteil = t > 0 ? c * 100.0 / t : 0;
    return QString::number(GanzzahlGerade(anteil)) + QStringLiteral("% Erstelle Datenbank ") + QString::number(c) +
           QLatin1Char('/') + QString::number(t) + QStringLiteral(" für Visualisierung ...");
}

bool ÜbergabeDatenbankVorbereiten(bool alle)
{
    if (!NASDatenbankKopieren())
        return false;
    if (ALKISDatenbankDatei.isEmpty() || !DateiVorhanden(tempArbeitsverzeichnis + ALKISDatenbankDatei))
        return false;
    try {
        const QString pfad = QDir(tempArbeitsverzeichnis).filePath(ALKISDatenbankDatei);
        if (!ALKISDatenbank.IstOffen() || QFileInfo(ALKISDatenbank.Pfad()).absoluteFilePath() != QFileInfo(pfad).absoluteFilePath())
            ALKISDatenbank = Datenbank::Öffnen(pfad);
        const QString tabelle = QStringLiteral("ALKIS");
        if (!DAO_TableExists(ALKISDatenbank, tabelle))
            return false;
        if (alle)
            return DAO_FieldExists(ALKISDatenbank, tabelle, QStringLiteral("Flurstueck_id"));
        if (!DAO_FieldExists(ALKISDatenbank, tabelle, Schlüsselfeld))
            return false;
        if (!DAO_IndexExists(ALKISDatenbank, tabelle, Schlüsselfeld) &&
            !DAO_CreateIndex(ALKISDatenbank, tabelle, Schlüsselfeld, false, false, Schlüsselfeld))
            return false;
        return DAO_IndexExists(ALKISDatenbank, tabelle, Schlüsselfeld);
    } catch (const std::exception&) {
        // An unreadable file is not a NAS working database: grid mode, without a message.
        return false;
    }
}

void AuswahlÜbergeben(ÜbergabeUmgebung& u)
{
    Einmal(u, [&] { Übergeben(u); });
}

namespace {

struct Öffentlich
{
    ÜbergabeUmgebung& u;
    bool alle;
    int zähler = 0;   // grid row (grid mode) or parcel count (database mode) for the message

    void Warten(bool zeigen, const QString& text)
    {
        if (u.kartenWarten)
            u.kartenWarten(zeigen, text);
        else if (u.karte)
            u.karte->BitteWarten(zeigen, text);
    }

    void Lauf()
    {
        DataGrid& grid = *u.grid;
        DataGrid& dummy = *u.dummy;
        Warten(true, QStringLiteral("Erstelle Datenbank für Visualisierung ..."));
        BildschirmMauszeiger(11);
        DoEvents();
        const bool datenbank = ÜbergabeDatenbankVorbereiten(alle);
        if (!u.karte)
            return;
        ÜbergabeAuswahlMerken(grid);
        KarteLeeren(u);
        DoEvents();
        if (alle)
            Alle(grid, dummy, datenbank);
        else
            Markierte(grid, dummy, datenbank);
        u.karte->update();
        dummy.Sortieren(QStringLiteral("D,B"));
        EPSGUndAufbau(u);
    }

    void Markierte(DataGrid& grid, DataGrid& dummy, bool datenbank)
    {
        const int n = grid.AnzahlAusgewählt();
        if (n < 1)
            return;
        if (n > 100) {
            Warten(true, QStringLiteral("Visualisierung ALB-Daten ..."));
            DoEvents();
        }
        Datensatz rs;
        if (datenbank) {
            rs = Datensatz::Tabelle(ALKISDatenbank, QStringLiteral("ALKIS"));
            rs.IndexWählen(Schlüsselfeld);
        }
        QString vorher;
        bool ersterSchlüssel = true;
        for (int i = 0; i < n; ++i) {
            if (i % 1000 == 0) {
                if (i > 0)
                    Warten(true, ÜbergabeFortschritt(i, n - 1));
                DoEvents();
            }
            const int zeile = grid.AusgewählteZeile(i);
            zähler = zeile;
            if (zeile < 1)
                continue;
            const QString k = grid.Zelle(zeile, Schlüsselfeld);
            if (!ersterSchlüssel && k == vorher)
                continue;
            ersterSchlüssel = false;
            vorher = k;
            // The first table row of the key; a key the table lacks falls back to the grid row.
            // Fields without a value count as empty (a parcel without holes keeps its rings).
            if (datenbank && !k.trimmed().isEmpty() && rs.Suchen(Wert(k)))
                dummy.ZeileHinzufügen(Tabellensatz(rs));
            else
                dummy.ZeileHinzufügen(KartenÜbergabeZeile(grid, zeile));
        }
    }

    void Alle(DataGrid& grid, DataGrid& dummy, bool datenbank)
    {
        const int t = grid.ZeilenAnzahl();
        QString vorher;
        bool ersterSchlüssel = true;
        if (!datenbank) {
            for (int r = 1; r <= t; ++r) {
                zähler = r;
                if (r % 1000 == 0) {
                    Warten(true, ÜbergabeFortschritt(r, t));
                    DoEvents();
                }
                const QString k = grid.Zelle(r, Schlüsselfeld);
                if (!ersterSchlüssel && k == vorher)
                    continue;
                ersterSchlüssel = false;
                vorher = k;
                dummy.ZeileHinzufügen(KartenÜbergabeZeile(grid, r));
            }
            return;
        }
        // Every parcel of the table in its stored order, also those the grid does not show.
        Datensatz rs = Datensatz::Tabelle(ALKISDatenbank, QStringLiteral("ALKIS"));
        rs.IndexWählen(QString());
        int k = 0;
        for (rs.Erster(); !rs.AmEnde(); rs.Nächster()) {
            const QString schlüssel = Feldtext(rs, Schlüsselfeld);
            if (ersterSchlüssel || schlüssel != vorher) {
                ersterSchlüssel = false;
                vorher = schlüssel;
                dummy.ZeileHinzufügen(Tabellensatz(rs));
                ++k;
                zähler = k;
            }
            if (k > 0 && k % 1000 == 0) {
                Warten(true, ÜbergabeFortschritt(k, t));
                DoEvents();
            }
        }
    }
};

void ÖffentlicheÜbergabe(ÜbergabeUmgebung& u, bool alle)
{
    if (!u.grid || !u.dummy || u.grid->ZeilenAnzahl() == 0)
        return;
    Öffentlich ö{u, alle};
    try {
        Einmal(u, [&] { ö.Lauf(); });
        ö.Warten(false, QString());
        DatenbankFreigeben();
    } catch (const std::exception& fehler) {
        ö.Warten(false, QString());
        DatenbankFreigeben();
        BildschirmMauszeiger(0);
        const auto* db = dynamic_cast<const DBFehler*>(&fehler);
        const bool speicher = dynamic_cast<const std::bad_alloc*>(&fehler) != nullptr;
        const QString beschreibung = db ? db->beschreibung : QString::fromUtf8(fehler.what());
        if (!alle) {
            Meldungen().Zeigen(QStringLiteral("Err: ") + beschreibung,
                               QStringLiteral("GridKatavo_VisualisiereMarkierundFürTessaro"), Knöpfe::Ok, Symbol::Fehler,
                               Antwort::Ok);
        } else {
            const int nummer = speicher ? 14 : db ? db->nummer : 0;
            Meldungen().Zeigen(QStringLiteral("Err: ") + QString::number(nummer) + QStringLiteral(" in Zeile: ") +
                                   QString::number(ö.zähler) + QStringLiteral(", ") + beschreibung +
                                   (nummer == 14 ? QStringLiteral(", bitte wählen Sie weniger Daten aus!   ")
                                                 : QStringLiteral("   ")),
                               QStringLiteral("GridKatavo_MarkiereAllesFürTessaro"), Knöpfe::Ok, Symbol::Fehler,
                               Antwort::Ok);
        }
    }
}

}  // namespace

void GridKatavo_VisualisiereMarkierundFürTessaro(ÜbergabeUmgebung& u) { ÖffentlicheÜbergabe(u, false); }

void GridKatavo_MarkiereAllesFürTessaro(ÜbergabeUmgebung& u) { ÖffentlicheÜbergabe(u, true); }

// The pointer, the wait frame and the status text back as they were before a hand-over.
static void ÜbergabeBeenden(ÜbergabeUmgebung& u)
{
    BildschirmMauszeiger(0);
    if (u.warten)
        u.warten(false);
    if (u.status)
        u.status(QString());
}

void GridKatavo_MouseUp(ÜbergabeUmgebung& u, int knopf)
{
    if (!u.grid || !u.dummy)
        return;
    BildschirmMauszeiger(11);
    DoEvents();
    const bool auswahl = u.grid->AnzahlAusgewählt() > 0;
    if (u.karte)
        u.karte->MapVisSetzen(auswahl, auswahl);
    if (u.mapVisSetzen)
        u.mapVisSetzen(auswahl, auswahl);
    if (!auswahl) {
        u.dummy->ZeilenLeeren();
        if (u.karte) {
            ÜbergabeAuswahlMerken(*u.grid);
            u.karte->MapLoad();
        }
    }
    if (knopf == 1 && auswahl && u.karte && u.mapVisGedrückt && u.mapVisGedrückt())
        AuswahlÜbergeben(u);
    ÜbergabeBeenden(u);
}

void GridKatavo_KeyUp(ÜbergabeUmgebung& u)
{
    BildschirmMauszeiger(11);
    DoEvents();
    // Only a selection the key changed reaches the map. A copy key, the Escape that closed a
    // menu or the Return that answered a box would otherwise build the same map again, and
    // a build whose boxes are answered with Return would start the next one without end.
    if (u.grid && u.dummy && u.karte && u.mapVisGedrückt && u.mapVisGedrückt() &&
        ÜbergabeAuswahlNeu(*u.grid))
        AuswahlÜbergeben(u);
    ÜbergabeBeenden(u);
}

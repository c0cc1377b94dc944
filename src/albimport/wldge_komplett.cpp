// The course of the complete WLDGE import: the temporary database, the reading, the
// restructuring, the join into the main grid, the report, and the one error handler.
#include "albimport/wldge_komplett.h"
#include "albimport/wldge_komplett_intern.h"
#include "albimport/wldge_zeilen.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/prozesssperre.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "mainwindow/spalten.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <charconv>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace {

void Status(const AlbUmgebung& u, int panel, const QString& text)
{
    if (u.status)
        u.status(panel, text);
}

// The temporary database: a name that no other running instance can choose, a file for
// the user alone, and removed on every way out of the import (an error included), so no
// owner data stay behind.
class TempDatenbank
{
public:
    explicit TempDatenbank(QString ordner)
    {
        if (ordner.isEmpty())
            ordner = StandardArbeitsverzeichnis();
        if (!ordner.endsWith(QLatin1Char('/')))
            ordner += QLatin1Char('/');
        QDir().mkpath(ordner);
        const QString basis = ordner + QStringLiteral("_tmp_katavo_") + ZeitStempel() + QLatin1Char('_') +
                              QString::number(ProzessKennung());
        for (int n = 0;; ++n) {
            pfad = basis + (n ? QLatin1Char('_') + QString::number(n) : QString()) + QStringLiteral(".sqlite");
            if (QFile::exists(pfad))
                continue;
            try {
                db = Datenbank::Erstellen(pfad);
                break;
            } catch (const DBFehler&) {
                if (!QFile::exists(pfad) || n > 100)
                    throw;
            }
        }
        WLDGETempDatenbankPfad = pfad;
        db.Arbeitsmodus();
        // A fixed page cache: the memory of the import does not grow with the file.
        db.Ausführen(QStringLiteral("PRAGMA cache_size = -8192"));
        // Nothing is ever rolled back: a failed import removes the whole file.
        db.Ausführen(QStringLiteral("PRAGMA journal_mode = OFF"));
    }
    ~TempDatenbank()
    {
        db.Schließen();
        if (WLDGETempDatenbankBehalten)
            return;
        QFile::remove(pfad);
        for (const char* rest : {"-journal", "-wal", "-shm"})
            QFile::remove(pfad + QLatin1String(rest));
    }
    TempDatenbank(const TempDatenbank&) = delete;
    TempDatenbank& operator=(const TempDatenbank&) = delete;

    Datenbank db;
    QString pfad;
};

// The joined rows: every parcel row with every owner row of its sheet.
QString VerbundSql(bool nurAnzahl)
{
    QStringList spalten;
    for (const QString& f : WLDGEFlurstückFelder())
        spalten << QStringLiteral("F.") + Bezeichner(f);
    for (const QString& f : WLDGEBestandFelder())
        spalten << QStringLiteral("B.") + Bezeichner(f);
    return QStringLiteral("SELECT ") + (nurAnzahl ? QStringLiteral("count(*)") : spalten.join(QStringLiteral(", "))) +
           QStringLiteral(" FROM \"tblFlurstück\" AS F JOIN \"tblBestand\" AS B "
                          "ON F.\"IDKeyGb\" = substr(B.\"IDKeyGb\", 1, 13)");
}

}  // namespace

// The running numbers are whole numbers, written by to_chars (one per row and table); any
// other value takes the general path.
std::string_view WLDGEZahltext(double wert, char (&puffer)[32])
{
    if (wert == std::floor(wert) && std::abs(wert) < 1e15) {
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, static_cast<long long>(wert));
        return std::string_view(puffer, size_t(ende - puffer));
    }
    const QByteArray t = ZahlText(wert).toLatin1();
    const size_t n = std::min(sizeof puffer, size_t(t.size()));
    std::memcpy(puffer, t.constData(), n);
    return std::string_view(puffer, n);
}

namespace {

// The joined rows into the grid: those joined while reading (ordered as the join of the
// tables orders them, by owner row and then parcel row) or the join of the tables.
void GridLaden(Datenbank& db, DataGrid& grid, const AlbUmgebung& u, WLDGEKomplettImport& imp)
{
    if (imp.direktVerbinden)
        std::sort(imp.verbundOrdnung.begin(), imp.verbundOrdnung.end(), [](const auto& a, const auto& b) {
            return a.bestand != b.bestand ? a.bestand < b.bestand : a.flurstück < b.flurstück;
        });
    const double gesamt = imp.direktVerbinden ? double(imp.verbundOrdnung.size())
                                              : double(db.Einzelwert(VerbundSql(true)).Ganzzahl());
    grid.SetzeSperre(true);
    grid.AllesLeeren();
    const QStringList& namen = WLDGEVerbundSpalten();
    for (const QString& n : namen)
        grid.SpalteHinzufügen(n, n, 1000, 0, true, SpaltenArt::Text, 0, 0, 0);
    MarkSpalteHinzufügen(grid);
    grid.SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    DoEvents();

    // The two halves of the progress: the joined rows gathered in their order (0 to 50 %),
    // then taken over by the grid (50 to 100 %), at every 20th row.
    const int n = int(namen.size());
    auto fortschritt = [&](Fortschrittstakt& takt, std::size_t zeilen, double basis) {
        if (zeilen % 20 == 0 && takt.Fällig()) {
            Status(u, 3, ZahlFormat(double(zeilen) * 100.0 / std::max(1.0, gesamt) / 2 + basis, QStringLiteral("###")) +
                             QStringLiteral("% von Datenbank erzeugt   "));
            DoEvents();
        }
    };
    Fortschrittstakt sammeln, übernehmen;
    DataGridSpeicher zeilen;
    std::vector<std::uint32_t> ordnung;
    if (imp.direktVerbinden) {
        // The rows were built while reading: their order is the join's.
        ordnung.resize(imp.verbundOrdnung.size());
        for (size_t i = 0; i < ordnung.size(); ++i) {
            ordnung[i] = imp.verbundOrdnung[i].zeile;
            fortschritt(sammeln, i + 1, 0);
        }
        imp.verbundOrdnung = {};
        zeilen = std::move(imp.verbund);
    } else {
        Anweisung a = db.Vorbereiten(VerbundSql(false));
        sqlite3_stmt* st = a.Handle();
        std::vector<std::string_view> zellen(static_cast<size_t>(n));
        // The running numbers are Double fields: written as numbers are written ("12").
        const int lfd1 = int(FS::IDlfd_Nr), lfd2 = int(FS::Anzahl) + int(FB::IDlfd_Nr);
        char text1[32], text2[32];
        while (a.Schritt()) {
            for (int i = 0; i < n; ++i) {
                if (i == lfd1 || i == lfd2) {
                    zellen[size_t(i)] =
                        a.IstNull(i) ? std::string_view() : WLDGEZahltext(a.Zahl(i), i == lfd1 ? text1 : text2);
                    continue;
                }
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                zellen[size_t(i)] = p ? std::string_view(p, size_t(sqlite3_column_bytes(st, i))) : std::string_view();
            }
            ordnung.push_back(std::uint32_t(zeilen.Anzahl()));
            zeilen.Anhängen(zellen.data(), n);
            fortschritt(sammeln, zeilen.Anzahl(), 0);
        }
    }
    grid.ZeilenÜbernehmen(std::move(zeilen), ordnung,
                          [&](std::size_t k) { fortschritt(übernehmen, k, 50); });
    DoEvents();

    // Widths: 1.2 times the caption, then fitted to the contents.
    const QFontMetrics fm(grid.font());
    for (int i = 1; i <= n; ++i) {
        grid.SetzeSpaltenBreite(i, qRound(1.2 * fm.horizontalAdvance(namen[i - 1]) * TwipsJePixel));
        grid.SpalteAnInhaltAnpassen(i);
    }
    DoEvents();

    if (grid.ZeilenAnzahl() > 0)
        grid.SetzeAusgewählt(1, false);
    grid.SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    if (u.formatieren)
        u.formatieren(grid);
    grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"));
    if (u.ansichtSetzen)
        u.ansichtSetzen(grid, QStringLiteral("Kataster"));
    if (grid.ZeilenAnzahl() > 0)
        grid.SetzeAusgewählt(1, false);
    grid.SetzeSperre(false);
    grid.Aktualisieren();
}

}  // namespace

bool WLDGEEinlesen(const QString& datei, DataGrid& grid, const AlbUmgebung& u)
{
    Status(u, 2, PfadText(datei.trimmed()) + QStringLiteral("  "));
    for (int p = 3; p <= 6; ++p)
        Status(u, p, QString());
    std::string letzteZeile;
    std::optional<TempDatenbank> tmp;
    double zeilenGelesen = 0;
    try {
        tmp.emplace(tempArbeitsverzeichnis);
        Datenbank& db = tmp->db;
        // The tables are made in the import's one transaction: no commit of their own.
        Transaktion t(db);
        WLDGETabellenAnlegen(db);
        WLDGEKomplettImport imp(db, u);

        // Pre-pass: the line count and the land-use names.
        imp.zeilenGesamt = double(std::max<qint64>(0, WLDGEZeilenZählen(datei)));
        imp.Vorlauf(datei);
        if (u.nutzungsNamen)
            u.nutzungsNamen(imp.nutzungen);

        // Main pass.
        WLDGEZeilenStrom strom;
        QString fehler;
        if (!strom.Öffnen(datei, &fehler))
            throw DBFehler(53, fehler);
        std::string_view z;
        try {
            while (strom.Nächste(&z)) {
                letzteZeile.assign(z.data(), z.size());
                imp.Zeile(z);
                zeilenGelesen = imp.zeilenGelesen;
            }
        } catch (...) {
            zeilenGelesen = imp.zeilenGelesen;
            imp.ÜbersprungeneMelden();
            throw;
        }
        imp.ÜbersprungeneMelden();
        strom.Schließen();
        imp.Abschluss();

        // Restructuring: the Gemarkung/Flur pairs for the choice list.
        Status(u, 3, QStringLiteral("Datenbank wird restrukturiert   "));
        DoEvents();
        db.Ausführen(QStringLiteral("INSERT INTO \"tblGemFlur\" SELECT DISTINCT \"Gemarkung\", \"Flur\" FROM \"tblFlurstück\""));
        DoEvents();
        QStringList einträge;
        {
            Anweisung a = db.Vorbereiten(QStringLiteral("SELECT \"Gemarkung\", \"Flur\" FROM \"tblGemFlur\" ORDER BY rowid"));
            while (a.Schritt())
                einträge << a.Text(0) + QStringLiteral(", Flur: ") + a.Text(1);
        }
        if (u.gemFlurEinträge)
            u.gemFlurEinträge(einträge);
        DoEvents();
        t.Bestätigen();
        if (u.nurDatenbank)
            return true;

        GridLaden(db, grid, u, imp);
        tmp.reset();
        if (!imp.gekürzt.empty())
            Meldung(WLDGEGekürztMeldung(imp.gekürzt), QStringLiteral("Katavo"), Symbol::Warnung);

        if (u.feldListe)
            u.feldListe();
        Status(u, 3, QStringLiteral("Datenbank wurde erstellt   "));
        Status(u, 4, QStringLiteral("ALB-Zeilen: ") + QString::number(grid.ZeilenAnzahl()) +
                         QStringLiteral(", Flurstücke: ") + imp.anzahlFlurstücke + QStringLiteral(", Bestände: ") +
                         imp.anzahlBestände + QStringLiteral("   "));
        DoEvents();
        if (u.datenart)
            u.datenart(Datenart::WLDGEVollständig);
        return true;
    } catch (const WLDGEFrühesEnde&) {
        return false;
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DBFehler*>(&e);
        const QString beschreibung = db ? db->beschreibung : QString::fromLocal8Bit(e.what());
        Meldung(QStringLiteral("Fehler: [") + beschreibung + QStringLiteral("], in Zeile [") +
                    ZahlText(zeilenGelesen) + QStringLiteral("],\nDaten [") +
                    SatzText(VonAnsi(letzteZeile.data(), qsizetype(letzteZeile.size())), kNamensLänge) +
                    QStringLiteral("]!\nBitte Daten bereinigen!   "),
                QStringLiteral("Achtung Fehler!"), Symbol::Fehler);
        Status(u, 3, QStringLiteral("Achtung Fehler   "));
        grid.SetzeSperre(false);
        grid.Aktualisieren();
        return false;
    }
}

/*
 * Takes a delivery file from its header to the filled main grid. The header is checked on the
 * first lines and its format goes into global state; the load options then decide whether the
 * complete import takes over or the quick read goes on here. The quick read loads all lines, turns
 * them into parcel rows, writes these to the grid and sets up the view. Each stage needs the
 * result of the one before it.
 */
#include "albimport/alb_einlesen.h"

#include "albimport/wldge_komplett.h"
#include "albimport/wldge_schnell.h"
#include "common/datagrid.h"
#include "common/meldung.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/spalten.h"

#include <memory>

namespace {

void Status(const AlbUmgebung& u, int panel, const QString& text)
{
    if (u.status)
        u.status(panel, text);
}

}  // namespace

// The quick read answers true once the rows are in the grid, and false after a reported error or,
// without a message, after a cancel in the options.
bool WLDGESchnellEinlesen(const QString& datei, DataGrid& grid, const AlbUmgebung& u)
{
    // The stored lines are let go as soon as the rows are read, before the grid is filled.
    auto zeilenSpeicher = std::make_unique<WLDGEZeilen>();
    WLDGEZeilen& zeilen = *zeilenSpeicher;
    QString fehler;
    // The header check reads the first lines only; the whole file is read after the
    // options, and only for the quick read.
    if (!zeilen.LadenAnfang(datei, 11, &fehler)) {
        Meldung(fehler + QStringLiteral(", Bitte überprüfen Sie Ihre Eingaben!\n"
                                        "Eventuelle Vorgaben wurden nicht eingehalten!   "),
                QStringLiteral("Katavo/ALB-Daten laden"), Symbol::Fehler);
        return false;
    }
    ImportFormat.clear();
    bool gültig = true;
    QString letzte;
    const QString kennung = WLDGEKennungLesen(zeilen, &gültig, &letzte);
    if (!gültig || kennung.isEmpty()) {
        Meldung(WLDGEMeldungA(gültig ? letzte : kennung, datei), QStringLiteral("Katavo"), Symbol::Fehler);
        return false;
    }
    ImportFormat = kennung;
    ImportXMLFormat = kennung == QLatin1String("32");

    // Reset before the options run, since a value left from an earlier import would end this one
    // below. A cancel can come as a false answer or through this flag.
    DarstellungAbbruch = false;
    if (u.optionen && !u.optionen())
        return false;
    if (DarstellungAbbruch)
        return false;
    // The complete import opens the file itself, so it branches off before all lines are loaded
    // into memory.
    if (ALBKomplett == 1)
        return WLDGEEinlesen(datei, grid, u);
    // The lines are counted, then stored: the first two passes of the read.
    Status(u, 3, QStringLiteral("14% eingelesen  "));
    std::unique_ptr<WLDGEPassFortschritt> speichern;
    const bool geladen = zeilen.Laden(datei, &fehler, [&](qint64 zeile, qint64 anzahl) {
        if (zeile == 0) {
            Status(u, 3, QStringLiteral("28% eingelesen  "));
            speichern = std::make_unique<WLDGEPassFortschritt>([&](const QString& t) { Status(u, 3, t); }, 28, anzahl);
        } else {
            (*speichern)(zeile);
        }
    });
    if (!geladen) {
        Status(u, 3, QString());
        Meldung(fehler + QStringLiteral(", Bitte überprüfen Sie Ihre Eingaben!\n"
                                        "Eventuelle Vorgaben wurden nicht eingehalten!   "),
                QStringLiteral("Katavo/ALB-Daten laden"), Symbol::Fehler);
        return false;
    }

    WLDGESchnellOptionen opt;
    opt.nameVornameUmdrehen = ALBNameVornameUmdrehenWert == 1;
    opt.fortschritt = [&](const QString& t) { Status(u, 3, t); };
    WLDGESchnellErgebnis erg;
    QString meldung;
    bool kritisch = false;
    if (!WLDGESchnellLesen(zeilen, opt, erg, &meldung, &kritisch)) {
        Meldung(meldung, QStringLiteral("Katavo"), kritisch ? Symbol::Fehler : Symbol::Warnung);
        Status(u, 3, QString());
        return false;
    }
    zeilenSpeicher.reset();
    // Has to come before the rows are written, because the flag decides there between one row per
    // parcel and one per owner.
    if (erg.format == QLatin1String("35"))
        EigentümerJeFlurstückWert = true;

    GridSpaltenAnlegen(grid, DateiTypWLDGE);
    const auto status = [&](const QString& t) { Status(u, 3, t); };
    WLDGEZeilenSchreiben(grid, erg.zeilen, EigentümerJeFlurstückWert, status);
    // Taken now, as the swap below empties the vector while the view and the report still need the
    // count.
    const int anzahl = int(erg.zeilen.size());
    // The rows are in the grid: let them go before the sort needs its memory.
    std::vector<FlurstückZeile>().swap(erg.zeilen);
    WLDGESchnellansicht(grid, anzahl, status);
    if (FlurstückssucheVereinfacht && u.gemFlurFüllen)
        u.gemFlurFüllen(grid);
    if (u.formatieren)
        u.formatieren(grid);
    // Ends the lock that WLDGEZeilenSchreiben set, so sorting and formatting have run under it.
    grid.SetzeSperre(false);
    grid.Aktualisieren();

    Status(u, 3, QStringLiteral("100% eingelesen  "));
    Status(u, 4, QString::number(erg.bovAnzahl) + QStringLiteral(" Flurstücke befinden sich in einem BOV  "));
    // Parcels and grid rows can differ: one parcel with three owners counts once in the first
    // number and three times in the second.
    if (erg.format == QLatin1String("32"))
        Status(u, 5, QString::number(anzahl) + QStringLiteral(" Flurstücke eingelesen, ") +
                         QString::number(grid.ZeilenAnzahl()) + QStringLiteral(" Zeilen erzeugt  "));
    else
        Status(u, 5, QString::number(grid.ZeilenAnzahl()) + QStringLiteral(" Zeilen erzeugt  "));
    if (erg.ohneEigentümerAnzahl > 0)
        Meldung(WLDGEMeldungD(erg.ohneEigentümerAnzahl), QStringLiteral("Katavo"), Symbol::Fehler);
    Status(u, 3, QString());
    if (u.datenart)
        u.datenart(erg.format == QLatin1String("35") ? Datenart::WLDGE35 : Datenart::WLDGE);
    return true;
}

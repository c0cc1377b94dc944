// The ALB XML import: the chosen extracts into the main grid.
#include "albimport/alb_einlesen.h"
#include "common/zitat.h"
#include "albimport/albxml.h"

#include "common/datagrid.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/spalten.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// The cells a record fills, in the order they are written.
const QStringList& SchreibFelder()
{
    // Each name serves both as the grid's column name and as the key in the reader's record, so
    // the two must stay spelled alike. Flurstück-Zähler and Flurstück-Nenner are absent because
    // they are derived from Flurstück for each row.
    static const QStringList felder = QStringLiteral(
        "Auszug Format,Landkreis,Katasteramt,Gemeinde,Gemeindeschlüssel,Gemarkung,Gemarkungsschlüssel,Flur,"
        "Amtsgericht,Amtsgerichtsschlüssel,Grundbuchbezirk,Grundbuchblatt,BVNR,Buchungsart,GB-Aktualität,"
        "F-Anteil,Beschreibung Sondereigentum,Flurstück,Nutzungsart,Nutzung_tatsächlich,Fläche,Prüfzeichen,"
        "Aktualitätsnummer,Eigentümerposition,Name,Anteilsverhältnis,Vorname_sonstiges,Namenszusatz,Straße,Ort,"
        "Eigentümerzusatz,sonstigesBOV,Lagebezeichnung,Straßenschlüssel,Rechtswert,Hochwert,"
        "Flurstückskennzeichen,Finanzamt,Finanzamtsschlüssel,Klassifizierung,Angaben_Klassifizierung,"
        "Schlüssel_Klassifizierung,Bezeichnung_Klassifizierung,Namensnummer,Flurstück-Vorgänger,"
        "Flurstück-Nachfolger,BZ,AZ,BZ-AZ-Fläche,EMZ,Schätzung,NA_Klassifizierung,NA-Fläche,AZ-Mittel,"
        "EMZ-Summe,Entstehung,Fortführung,LiegenschKarte,Grundbuchbezirkschlüssel,"
        "Schlüssel_Bezeichnung_Hinweis_Flurstück,Bezeichnung_Hinweis_Flurstück").split(QLatin1Char(','));
    return felder;
}

void Status(const AlbUmgebung& u, int panel, const QString& text)
{
    if (u.status)
        u.status(panel, text);
}

}  // namespace

// Sets up the columns, lets the reader append rows through a callback, then marks, sorts and
// formats the grid. Answers false for an empty list, a refused overwrite or a file that cannot be
// opened. A file without a feature is reported and skipped, and the answer can still be true.
bool XMLDatenLaden(const QStringList& dateien, DataGrid& grid, const AlbUmgebung& u)
{
    if (dateien.isEmpty())
        return false;
    // Asked before the columns are set up, so a refusal leaves the grid as it was.
    if (grid.ZeilenAnzahl() > 0 &&
        !Frage(QStringLiteral("Soll die vorhandene Datenbank überschrieben werden?   "), QStringLiteral("Katavo"), true))
        return false;

    GridSpaltenAnlegen(grid, DateiTypXML);
    // From here on, each way out has to run ende(), or the grid stays locked.
    grid.SetzeSperre(true);
    std::vector<std::pair<int, QString>> spalten;  // column number, record key
    // Column numbers count from 1 and 0 means the grid has no such column; that field is then left
    // out without a message.
    for (const QString& f : SchreibFelder())
        if (const int s = grid.SpaltenNummer(f))
            spalten.emplace_back(s, f);
    const int zähler = grid.SpaltenNummer(QStringLiteral("Flurstück-Zähler"));
    const int nenner = grid.SpaltenNummer(QStringLiteral("Flurstück-Nenner"));

    AlbXmlLeser leser({ALBNameVornameUmdrehenWert == 1});
    // A row's cells are gathered and the row appended at once: set one by one, each cell
    // would write the whole row anew.
    std::vector<QByteArray> werte(static_cast<std::size_t>(grid.SpaltenAnzahl()));
    // Views into werte, which must therefore keep its size while rows are written.
    std::vector<std::string_view> zellen(werte.size());
    // Holds references to the locals above, so it may only be called while this function runs.
    leser.zeileSchreiben = [&](const QHash<QString, QString>& satz) {
        for (QByteArray& w : werte)
            w.clear();
        // A key missing from the record gives an empty string, so no value of the previous row
        // remains in the cell.
        for (const auto& [s, f] : spalten)
            werte[std::size_t(s - 1)] = satz.value(f).toUtf8();
        const QString flst = satz.value(QStringLiteral("Flurstück"));
        if (zähler)
            werte[std::size_t(zähler - 1)] = FlurstückZähler(flst).toUtf8();
        if (nenner)
            werte[std::size_t(nenner - 1)] = FlurstückNenner(flst).toUtf8();
        // The views are set anew for each row, because the assignments above can replace the byte
        // arrays' memory.
        for (std::size_t i = 0; i < werte.size(); ++i)
            zellen[i] = std::string_view(werte[i].constData(), std::size_t(werte[i].size()));
        grid.ZeileHinzufügenUtf8(zellen.data(), int(zellen.size()));
    };
    auto ende = [&] {
        grid.SetzeSperre(false);
        grid.Aktualisieren();
    };
    const int dateiAnzahl = int(dateien.size());
    // Raised before a file is read and captured by reference below, so the progress text counts
    // the current file as from 1.
    int dateiNr = 0;
    const QString erzeugt = QStringLiteral("% von Datenbank erzeugt   ");
    auto prozent = [](double wert) { return ZahlFormat(wert, QStringLiteral("###")); };
    // With several files the file's share of all (of 99) stands before the feature's share.
    leser.objektFortschritt = [&](int gelesen, int anzahl) {
        // The lower limit of 1 avoids a division by zero when there are no features.
        const QString objekte = prozent(gelesen * 100.0 / std::max(anzahl, 1));
        // With 50 of 200 features read, a single file shows "25% von Datenbank erzeugt". As the
        // first of three files the same state shows "33%/25% von Datenbank erzeugt", from 1 * 99 /
        // 3.
        Status(u, 3, dateiAnzahl == 1 ? objekte + erzeugt
                                      : prozent(dateiNr * 99.0 / dateiAnzahl) + QStringLiteral("%/") + objekte + erzeugt);
    };
    for (const QString& datei : dateien) {
        ++dateiNr;
        // With many files the share also appears at every 20th file, such as 40% at file 20 of 50.
        if (dateiNr % 20 == 0)
            Status(u, 3, prozent(dateiNr * 100.0 / dateiAnzahl) + erzeugt);
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly)) {
            // An unreadable file ends the whole import. Rows of earlier files stay in the grid,
            // but without the marks, sort and view set below.
            Meldung(QStringLiteral("Fehler: [") + f.errorString() + QStringLiteral(" (") + PfadText(datei) +
                        QStringLiteral(")] beim XML-Import! Bitte Daten bereinigen!   "),
                    QStringLiteral("Katavo"), Symbol::Fehler);
            ende();
            return false;
        }
        const QStringList zeilen = AlbXmlLeser::DateiZeilen(f.readAll());
        if (AlbXmlLeser::ObjektElement(zeilen).isEmpty()) {
            // Without a feature wrapper no feature ends: the file holds no extract.
            Meldung(QStringLiteral("Fehler: [Die Datei ") + PfadText(datei) +
                        QStringLiteral(" enthält kein Objekt (gml:featureMember oder wfs:member)] beim XML-Import! "
                                       "Bitte Daten bereinigen!   "),
                    QStringLiteral("Katavo"), Symbol::Fehler);
            // Unlike a file that cannot be opened, this one does not stop the others.
            continue;
        }
        // Rows and progress texts arrive through the two callbacks set above, so both must be in
        // place before this call.
        leser.Lesen(zeilen);
    }

    const int mark = grid.SpaltenNummer(QStringLiteral("checkdruck"));
    const int pos = grid.SpaltenNummer(QStringLiteral("Eigentümerposition"));
    int flurstücke = 0;
    // Visits the rows whose owner position is "0001" and counts each as one parcel, so further
    // owners at 0002 or 0003 do not add to the number. The search answers 0 when nothing is found.
    // The check against the last row keeps it from starting behind the end, and without the column
    // there is no search at all.
    for (int z = pos ? grid.SuchenGleich(QStringLiteral("0001"), pos) : 0; z > 0;
         z = z < grid.ZeilenAnzahl() ? grid.SuchenGleich(QStringLiteral("0001"), pos, z + 1) : 0) {
        if (mark)
            grid.SetzeHäkchen(z, mark, true);
        grid.SetzeAusgewählt(z, true);
        ++flurstücke;
    }
    Status(u, 4, QStringLiteral("ALB-Zeilen: ") + QString::number(grid.ZeilenAnzahl()) + QStringLiteral(", Flurstücke: ") +
                     QString::number(flurstücke) + QStringLiteral("   "));
    Status(u, 3, QStringLiteral("100% von Datenbank erzeugt   "));
    Status(u, 5, QString());
    // The flag stays set through the sort, the view and the formatting. There is no return in
    // between, and one added there would have to clear it.
    XMLDatenLädt = true;
    // Brings the owners of a parcel together in the order of their position. Row numbers found in
    // the loop above no longer hold after this.
    grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"));
    if (u.ansichtSetzen)
        u.ansichtSetzen(grid, QStringLiteral("Kataster"));
    // Comes after the sort, so it takes the selection from the row that is now first; an empty
    // grid has no row 1.
    if (grid.ZeilenAnzahl() > 0)
        grid.SetzeAusgewählt(1, false);
    if (u.formatieren)
        u.formatieren(grid);
    XMLDatenLädt = false;
    // Unlocks and refreshes with the loading flag already cleared.
    ende();
    // Reported only after a completed import; the early returns leave the data kind unannounced.
    if (u.datenart)
        u.datenart(Datenart::ALBXML);
    return true;
}

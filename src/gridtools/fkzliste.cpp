/*
 * Finds the parcels of a text file in the grid and selects their rows. The click command shows the
 * expected format, lets the user pick a file and hands it to FKZListeSuchen. That reads the
 * cleaned lines, turns each into a parcel key with FKZAusZeile and looks it up in a hash of the
 * grid's keys. Hits are first ticked in the marker column, then the grid is sorted, and only then
 * are the ticked rows selected, because sorting changes the row numbers. Missing keys are logged
 * beside the list.
 */
#include "gridtools/fkzliste.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "gridtools/markierung.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <vector>

namespace {

// A number field with at least `stellen` digits; a text that is no number unchanged.
QString Ziffern(const QString& feld, int stellen)
{
    double w = 0;
    if (!ZahlLesen(feld, &w))
        return feld;
    // The format is a row of zeros as long as `stellen`, so "7" with 3 digits becomes "007".
    return ZahlFormat(w, QString(stellen, QLatin1Char('0')));
}

// Gives the parcel number as five digits and its part after the slash as four: "231/1" becomes
// 00231 and 0001. Without a slash the second part is 0000.
QString Nummer(const QString& feld)
{
    const int strich = feld.indexOf(QLatin1Char('/'));
    if (strich < 0)
        return Ziffern(feld, 5) + QStringLiteral("0000");
    return Ziffern(TrimZeichen(feld.left(strich)), 5) + Ziffern(TrimZeichen(feld.mid(strich + 1)), 4);
}

// A field the line does not have reads as empty instead of going past the list. Such a line is no
// format error: its key still ends in "00", is not empty, and is simply looked up.
QString Feld(const QStringList& f, int i)
{
    return i < f.size() ? TrimZeichen(f[i]) : QString();
}

// The four examples are the forms FKZAusZeile knows, and all of them yield the key
// 12195500700231000100. A change there has to be matched in this text.
const QString Anleitung = QStringLiteral(
    "Die Daten für die in der Datenbank zu suchenden Flurstücke müssen nachfolgendes Format haben.   \n"
    "Die einzelnen Datenblöcke sind durch beliebige Leerzeichen getrennt.\n\n"
    "Flurstückskennzeichen oder <Gemarkungsnummer> <Flur> <Flurstücksnummer>\n"
    "z.B.: \"12195500700231000100\", \"121955 007 00231/0001\", \"12-1955-007-00231/0001\" oder \"121955 7 231/1\"");

}  // namespace

QString FKZAusZeile(const QString& zeile)
{
    const bool strich = zeile.contains(QLatin1Char('-')), bruch = zeile.contains(QLatin1Char('/')),
               blank = zeile.contains(QLatin1Char(' '));
    // An unbroken text of 20 characters is taken as a key whose last two places are set to "00".
    // The other forms are put together to the same length: 6 places for the district, 3 for the
    // Flur, 5 and 4 for the number, and the closing "00".
    if (zeile.size() == 20 && !strich && !bruch && !blank)
        return zeile.left(18) + QStringLiteral("00");
    if (blank && bruch) {
        // Relies on FKZListeLesen having collapsed runs of blanks; a second blank would give an
        // empty field and shift the rest. A line with blanks, a slash and dashes is read here, as
        // this form is tested first.
        const QStringList f = zeile.split(QLatin1Char(' '));
        return Feld(f, 0) + Ziffern(Feld(f, 1), 3) + Nummer(Feld(f, 2)) + QStringLiteral("00");
    }
    if (strich && bruch) {
        const QStringList f = zeile.split(QLatin1Char('-'));
        return Feld(f, 0) + Feld(f, 1) + Ziffern(Feld(f, 2), 3) + Nummer(Feld(f, 3)) + QStringLiteral("00");
    }
    return QString();
}

bool FKZListeLesen(const QString& pfad, QStringList* zeilen)
{
    zeilen->clear();
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    ZeilenLeser leser(f);
    QString z;
    while (leser.Zeile(&z)) {
        z = MehrfachLeerzeichenEntfernen(z);
        // A blank line, also one at the end of the file, holds no parcel: it is skipped.
        if (!z.isEmpty())
            zeilen->append(z);
    }
    return true;
}

FKZSuchergebnis FKZListeSuchen(const GridUmgebung& u, const QString& liste)
{
    DataGrid& g = *u.grid;
    FKZSuchergebnis e;
    Sanduhr sanduhr;
    u.Warten(true);
    DoEvents();
    u.Panels(false);
    QStringList zeilen;
    FKZListeLesen(liste, &zeilen);
    e.zeilen = int(zeilen.size());

    g.SetzeSperre(true);
    g.AuswahlAufheben();
    MarkerSpalteErneuern(g, 1);
    const int m = MarkerSpalte(g), fkz = g.SpaltenNummer(QStringLiteral("Flurstückskennzeichen"));

    // Key to rows, built once for the whole list.
    QHash<QString, std::vector<int>> zeilenJeSchlüssel;
    // A key can belong to several rows, so each entry is a list. Without the key column the hash
    // stays empty and each line counts as missing. The row numbers hold only until the sort below.
    if (fkz > 0) {
        zeilenJeSchlüssel.reserve(g.ZeilenAnzahl());
        for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
            zeilenJeSchlüssel[g.Zelle(z, fkz)].push_back(z);
    }
    const QString fehlerDatei = liste + QStringLiteral(".err");
    const QString datenDatei = DateinameAusPfad(ImportDatei);
    bool ersterFehler = true;
    // Shared by both ways out after the search has begun. It does not lift the grid's lock, so
    // each path calls SetzeSperre(false) itself beforehand.
    auto schluss = [&] {
        u.Status(2, QString());
        u.Warten(false);
        u.Panels(true);
        g.Aktualisieren();
        DoEvents();
    };
    for (int k = 0; k < zeilen.size(); ++k) {
        u.Status(2, QString::number(k + 1) + QStringLiteral(" von ") + QString::number(zeilen.size()) +
                        QStringLiteral(" Flurstück(e) gesucht  "));
        DoEvents();
        const QString schlüssel = FKZAusZeile(zeilen[k]);
        // One unreadable line ends the whole search: ticks set so far remain, but nothing is
        // sorted or selected. The lock is lifted before the message box opens.
        if (schlüssel.isEmpty()) {
            e.formatfehler = true;
            g.SetzeSperre(false);
            g.Aktualisieren();
            Meldungen().Zeigen(QStringLiteral("Bitte überprüfen Sie die Eingabedatei ") + PfadText(liste) +
                                   QStringLiteral("! Formatfehler?!   "),
                               QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
            schluss();
            return e;
        }
        const auto it = zeilenJeSchlüssel.constFind(schlüssel);
        if (it != zeilenJeSchlüssel.constEnd()) {
            for (int z : *it)
                g.SetzeHäkchen(z, m, true);
            continue;
        }
        ++e.fehlend;
        const QDateTime jetzt = QDateTime::currentDateTime();
        const QString text = jetzt.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                             jetzt.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(", FKZ: ") + SatzText(schlüssel) +
                             QStringLiteral(" in \"") + PfadText(datenDatei) + QStringLiteral("\" nicht gefunden");
        try {
            if (ersterFehler)
                ProtokollSchreiben(fehlerDatei, text);
            else
                ProtokollAnhängen(fehlerDatei, text);
        } catch (const DateiFehler&) {
            // The error file is a by-product: the search goes on without it.
        }
        // Set even when the write failed, so a later miss is appended and does not start the file
        // again.
        ersterFehler = false;
    }
    if (g.ZeilenAnzahl() > 0)
        g.SetzeAktuelleZeile(1);
    // "checkdruck" is the first sort key. From here on the ticks, not the stored row numbers, tell
    // which rows were found.
    g.Sortieren(QStringLiteral("checkdruck,Gemarkungsschlüssel,Flur,Grundbuchblatt,Flurstück,Eigentümerposition"), 1);
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        if (g.Häkchen(z, m)) {
            g.SetzeAusgewählt(z, true);
            // Counts rows, not list lines: a parcel with three rows adds 3, and a parcel listed
            // twice is not counted twice.
            ++e.ausgewählt;
        }
    g.SetzeSperre(false);
    g.Aktualisieren();
    u.Warten(false);
    const QString siehe = QStringLiteral("Fehler siehe in ") + fehlerDatei + QStringLiteral("   ");
    if (e.ausgewählt > 0 && e.fehlend == 0)
        Meldungen().Zeigen(QString::number(e.ausgewählt) + QStringLiteral(" Zeilen selektiert   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    else if (e.ausgewählt > 0)
        Meldungen().Zeigen(QString::number(e.ausgewählt) + QStringLiteral(" Zeilen selektiert\n") +
                               QString::number(e.fehlend) + QStringLiteral(" von ") + QString::number(e.zeilen) +
                               QStringLiteral(" Flurstücken nicht gefunden \n") + siehe,
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    else
        Meldungen().Zeigen(
            QStringLiteral("Es wurden keine identischen Flurstücke in der Datenbank gefunden und selektiert!\n") + siehe,
            QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    schluss();
    return e;
}

void FKZListeSuchen_Click(const GridUmgebung& u)
{
    Meldungen().Zeigen(Anleitung, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    int filter = 1;
    const QStringList filterListe = {QStringLiteral("FKZ (*.lst)"), QStringLiteral("Flurstücksformat (*.prn)"),
                                     QStringLiteral("alle Daten (*)")};
    const QStringList gewählt = Meldungen().DateienÖffnenMitFilter(QStringLiteral("Flurstücksliste laden"), DialogOrdner,
                                                                   filterListe, &filter, false);
    // A cancelled dialog ends here, before the grid is touched.
    if (gewählt.isEmpty() || gewählt.first().isEmpty())
        return;
    DialogOrdner = QFileInfo(gewählt.first()).absolutePath();
    FKZListeSuchen(u, gewählt.first());
}

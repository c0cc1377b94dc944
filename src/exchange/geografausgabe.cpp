/*
 * Turns grid rows into a GRAFBAT file in one pass over the grid. GeografAusgabe resolves the
 * columns once; a row it takes then becomes a TE line with TX lines, whose values
 * GeografWertFormatieren shapes, or goes to StempelZeile. Rows without coordinates are collected
 * in memory and appended to a list after the loop. A failure does not leave the function at once:
 * it clears a shared flag, which at the end decides between completing and discarding the target,
 * so that the grid lock and the wait frame are put back either way.
 */
#include "exchange/geografausgabe.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "exchange/FormExportGG.h"
#include "exchange/geograf_optionen.h"
#include "exchange/grafbat_datei.h"
#include "exchange/grafbat_zeilen.h"
#include "exchange/stempel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Reads the text as a number and writes it out again, which drops leading zeros.
QString Zahl(const QString& t) { return ZahlText(Val(t)); }

bool IstEiner(const QString& k, const QSet<QString>& liste) { return liste.contains(k); }

const QSet<QString>& OhneNullenSchlüssel()
{
    static const QSet<QString> s = {QStringLiteral("Flur"), QStringLiteral("Amtsgerichtsschlüssel"),
                                    QStringLiteral("Grundbuchblatt"), QStringLiteral("BVNR"),
                                    QStringLiteral("Fläche"), QStringLiteral("Prüfzeichen"),
                                    QStringLiteral("Aktualitätsnummer"), QStringLiteral("Eigentümerposition")};
    return s;
}

const QSet<QString>& PlausibleSchlüssel()
{
    static const QSet<QString> s = [] {
        QSet<QString> m;
        for (const QString& k : QStringLiteral(
                 "Landkreis,Katasteramt,Gemeinde,Gemeindeschlüssel,Gemarkung,Gemarkungsschlüssel,Flur,Amtsgericht,"
                 "Amtsgerichtsschlüssel,Grundbuchbezirk,Grundbuchblatt,BVNR,Buchungsart,Flurstück,Nutzungsart,Fläche,"
                 "Prüfzeichen,Aktualitätsnummer,Eigentümerposition,Straßenschlüssel,Rechtswert,Hochwert")
                 .split(QLatin1Char(',')))
            m.insert(k);
        return m;
    }();
    return s;
}

// The unit is appended without a blank, so an area of 500 reads "500m²"; other keys get an empty
// text.
QString Einheit(const QString& k)
{
    if (k == QStringLiteral("Rechtswert") || k == QStringLiteral("Hochwert"))
        return QStringLiteral("m");
    if (k == QStringLiteral("Fläche"))
        return QStringLiteral("m²");
    return QString();
}

void Melden(const QString& beschreibung)
{
    Meldungen().Zeigen(QStringLiteral("GeografAusgabe ErrNr: ") + beschreibung, QStringLiteral("Katavo"), Knöpfe::Ok,
                       Symbol::Fehler, Antwort::Ok);
}

}  // namespace

QString OhneDateiendung(const QString& pfad)
{
    // A dot counts only behind the last slash: in "/a.b/c" the dot is at 2 and the slash at 4, so
    // the path stays whole. With neither, both are -1 and the name stays too.
    const qsizetype schnitt = pfad.lastIndexOf(QLatin1Char('/'));
    const qsizetype punkt = pfad.lastIndexOf(QLatin1Char('.'));
    return punkt > schnitt ? pfad.left(punkt) : pfad;
}

// Works in two steps: the stamp switch first normalises numbers, then the preset adds label and
// unit. Presets 3 and 4 take the value as the first step leaves it.
QString GeografWertFormatieren(const QString& schlüssel, const QString& eingabe)
{
    QString wert = eingabe;
    const QString strich = QStringLiteral("/");
    // The parcel branch joins both parts with a slash whatever the cell held; presets 0 and 2
    // below take a zero second part off again.
    if (GGAlsStempel) {
        if (IstEiner(schlüssel, OhneNullenSchlüssel()))
            wert = TrimZeichen(Zahl(wert));
        else if (schlüssel == QStringLiteral("Flurstück"))
            wert = Zahl(TextFeld(wert, 1, strich)) + strich + Zahl(TextFeld(wert, 2, strich));
    }
    switch (GGAusgabeArt) {
    case 0:
        // "123/0" becomes "123". "123/4" becomes "123_4" when it is the only output column and
        // stays "123/4" otherwise. The test for the slash guarantees that teile[1] exists.
        if (schlüssel == QStringLiteral("Flurstück") && wert.contains(strich)) {
            const QStringList teile = wert.split(strich);
            if (Val(teile[1]) == 0)
                wert = teile[0];
            else
                wert = teile[0] + (GGSpaltenAnzahl == 1 ? QStringLiteral("_") : strich) + teile[1];
        }
        break;
    case 1:
        wert = schlüssel + QLatin1Char(' ') + wert + Einheit(schlüssel);
        break;
    case 2:
        // Only keys of this set get a label; others, such as Name or Ort, go out as the bare
        // value. The zero check runs on the labelled text, so "Flurstück 123/0" becomes "Flurstück
        // 123".
        if (IstEiner(schlüssel, PlausibleSchlüssel())) {
            wert = schlüssel + QLatin1Char(' ') + wert;
            wert.replace(QStringLiteral("Grundbuchblatt"), QStringLiteral("Grbl."));
            if (schlüssel == QStringLiteral("Flurstück") && wert.contains(strich) && Val(TextFeld(wert, 2, strich)) == 0)
                wert = TextFeld(wert, 1, strich);
            wert += Einheit(schlüssel);
        }
        break;
    default:
        break;
    }
    return wert;
}

bool GeografAusgabe(DataGrid& grid, const QString& importDatei, const GeografUmgebung& u)
{
    // The three wrappers let a caller leave callbacks unset; calling an empty std::function would
    // throw.
    auto status = [&](const QString& t) {
        if (u.status)
            u.status(t);
    };
    auto ereignisse = [&] {
        if (u.ereignisse)
            u.ereignisse();
    };
    auto warten = [&](bool an) {
        if (u.bitteWarten)
            u.bitteWarten(an);
    };
    const QString ziel = importDatei + QStringLiteral(".out");
    const QString fehlerliste = importDatei + QStringLiteral(".out.err");

    // 1-3
    warten(true);
    Sanduhr sanduhr;
    // Number of the record, shared by a TE line and its TX lines. With presets 0 to 2 a row
    // without coordinates uses up a number as well, so rows good, missing, good give TE1 and TE3;
    // unselected rows use none.
    qint64 n = 1;
    qint64 fehlend = 0;
    const int spRechts = grid.SpaltenNummer(QStringLiteral("Rechtswert"));
    const int spHoch = grid.SpaltenNummer(QStringLiteral("Hochwert"));
    const int spFlst = grid.SpaltenNummer(QStringLiteral("Flurstück"));
    const int spGemarkung = grid.SpaltenNummer(QStringLiteral("Gemarkung"));
    const int spFlur = grid.SpaltenNummer(QStringLiteral("Flur"));
    const QStringList einträge = GGSpalten.mid(0, GGSpaltenAnzahl);
    const StempelSpalten stempelSpalten = StempelSpaltenAuflösen(grid, einträge);
    StempelZähler zähler;
    status(QStringLiteral("0% ausgelesen  "));
    ereignisse();

    // A column number below 1 reads as an empty cell, so the row code needs no check of its own.
    auto zelle = [&](int r, int spalte) { return spalte > 0 ? grid.Zelle(r, spalte) : QString(); };
    bool ok = true;
    GrafbatDatei datei;
    // The rows without coordinates, appended to the list at the end (only to a file of the
    // user's own, never through a link).
    QByteArray ohneKoordinaten;
    QString ersatzliste;
    // Only reports and clears the flag; the code after a call goes on, and the later steps have to
    // test ok themselves.
    auto abbrechen = [&](const QString& beschreibung) {
        Melden(beschreibung);
        ok = false;
    };

    // 4-5
    if (!datei.Öffnen(ziel)) {
        abbrechen(PfadText(ziel) + QStringLiteral(": ") + datei.Fehler());
    } else {
        // The earlier lock state is kept and restored at the end, so a grid that the caller had
        // locked stays locked.
        const bool warGesperrt = grid.Gesperrt();
        grid.SetzeSperre(true);
        // 6
        const int zeilen = grid.ZeilenAnzahl();
        const bool mitAuswahl = grid.AnzahlAusgewählt() > 0;
        const QString code = GrafbatCode(GGEbene, GGArt);
        // The results of the single line writes are not checked; a write error stays in datei,
        // ends the loop here and is reported once behind it.
        for (int r = 1; r <= zeilen && ok && datei.Fehler().isEmpty(); ++r) {
            if (r % 20 == 0) {
                // Row 20 of 80 shows 25%. Calculating in double keeps the fraction until the
                // rounding.
                status(TrimZeichen(ZahlText(GanzzahlGerade(double(r) * 100.0 / zeilen))) + QStringLiteral("% ausgelesen  "));
                ereignisse();
            }
            // Stands before the selection test, so the header is written even when row 1 is not
            // selected. A grid without rows gets none.
            if (r == 1) {
                // One reading of the clock serves both texts, so date and time cannot fall on
                // different sides of midnight.
                const QDateTime jetzt = QDateTime::currentDateTime();
                const QString datum = u.datum ? u.datum() : jetzt.toString(QStringLiteral("dd.MM.yyyy"));
                const QString zeit = u.zeit ? u.zeit() : jetzt.toString(QStringLiteral("HH:mm:ss"));
                if (!datei.Zeilen(GrafbatKopfGridzeilen(datum, zeit, GGAusgabeArt == 3 || GGAusgabeArt == 4)))
                    break;
            }
            if (mitAuswahl && !grid.Ausgewählt(r))
                continue;
            if (GGAusgabeArt >= 0 && GGAusgabeArt <= 2) {
                // Both coordinates must be above zero, and the test looks at the cells before the
                // prefix is added. A prefix "32" before "456789.12" makes "32456789.12".
                if (Val(zelle(r, spRechts)) > 0 && Val(zelle(r, spHoch)) > 0) {
                    const QString e = GrafbatWert(TrimZeichen(GGMeridianKZ + zelle(r, spRechts)));
                    const QString nw = GrafbatWert(TrimZeichen(zelle(r, spHoch)));
                    const QString trenn = QStringLiteral(", ");
                    datei.Zeile(QStringLiteral("TE") + QString::number(n) + QStringLiteral(": ,") + code + trenn + e +
                                trenn + nw + trenn + e + trenn + nw +
                                QStringLiteral(", 100, 0, 0, 0, 0, , 0, , , , , , \""));
                    for (const auto& [schlüssel, spalte] : stempelSpalten.ausgabe) {
                        // The blank check follows the formatting: a label already makes the text
                        // non-empty, so an empty cell is left out only where no label was added.
                        const QString wert = GeografWertFormatieren(schlüssel, TrimZeichen(zelle(r, spalte)));
                        if (!TrimZeichen(wert).isEmpty())
                            datei.Zeile(GrafbatTX(n, wert));
                    }
                } else {
                    // A protocol line: its values escaped, a character outside Windows-1252 by
                    // its reference, so that two parcels' names stay two texts.
                    ohneKoordinaten += ProtokollAlsAnsi(
                        {QStringLiteral("Gemarkung ") + SatzText(TrimZeichen(zelle(r, spGemarkung))) +
                         QStringLiteral(", Flur ") + SatzText(TrimZeichen(zelle(r, spFlur))) + QStringLiteral(", Flurstück ") +
                         SatzText(TrimZeichen(zelle(r, spFlst))) + QStringLiteral(" ohne Georeferenzierung!")});
                    ++fehlend;
                }
            } else if (GGAusgabeArt == 3 || GGAusgabeArt == 4) {
                int mehr = 0;
                datei.Zeilen(StempelZeile(grid, stempelSpalten, r, n, zähler, &mehr));
                // Skips the following rows that StempelZeile already took into this line: at r = 5
                // with mehr = 2 the loop goes on with row 8.
                r += mehr;
            }
            ++n;
        }
        if (ok && !datei.Fehler().isEmpty())
            abbrechen(PfadText(ziel) + QStringLiteral(": ") + datei.Fehler());
        // 7
        if (!ohneKoordinaten.isEmpty()) {
            // The list is written before the target is completed, so a list that can be stored
            // nowhere also makes the run fail and the target is discarded. Appending keeps the
            // entries of earlier runs.
            try {
                BytesAnDateiAnhängen(fehlerliste, ohneKoordinaten);
            } catch (const DateiFehler& e) {
                // Refused beside the file (a folder that cannot be written, a link or another
                // user's file planted at the name): the list goes to the working folder.
                if (tempArbeitsverzeichnis.isEmpty()) {
                    abbrechen(e.Beschreibung());
                } else {
                    // The folder text is joined without a separator and so has to end with one. A
                    // set ersatzliste also makes the closing message name this place.
                    ersatzliste = tempArbeitsverzeichnis + QFileInfo(fehlerliste).fileName();
                    try {
                        BytesAnDateiAnhängen(ersatzliste, ohneKoordinaten);
                    } catch (const DateiFehler& f) {
                        abbrechen(f.Beschreibung());
                    }
                }
            }
        }
        // Completing comes last and only without an earlier failure. If it fails itself, the flag
        // is cleared and the next step discards the file.
        if (ok && !datei.Abschließen())
            abbrechen(PfadText(ziel) + QStringLiteral(": ") + datei.Fehler());
        if (!ok)
            datei.Verwerfen();
        grid.SetzeSperre(warGesperrt);
        grid.Aktualisieren();
    }
    // 8-10
    warten(false);
    // Reached on success and on failure, also when the target could not be opened, so the wait
    // frame does not stay visible.
    if (!ok) {
        status(QString());
        return false;
    }
    status(QStringLiteral("100% ausgelesen  "));
    if (fehlend > 0)
        Meldungen().Zeigen(QStringLiteral("Es wurden ") + TrimZeichen(ZahlText(std::int64_t(fehlend))) +
                               QStringLiteral(" Flurstücke ohne Georeferenzierung vorgefunden! Ihre Ausgabe wurde "
                                              "übersprungen!   ") +
                               (ersatzliste.isEmpty() ? QString()
                                                      : QStringLiteral("\nDie Liste steht in \"") + PfadText(ersatzliste) +
                                                            QStringLiteral("\".   ")),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    status(QStringLiteral("Datei ") + PfadText(importDatei + QStringLiteral(".out")) + QStringLiteral(" erzeugt   "));
    return true;
}

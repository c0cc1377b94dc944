// The statement page: frame, footer, title and header fields, the office block on every
// page; the parcel block, location, actual use, notes, land-consolidation procedures and
// predecessor parcels on the first page only. Lines are counted in 13-point steps from the
// top of the frame; blocks of varying length move what follows by `Zeilenversatz`.
#include "output/nachweis.h"
#include "output/nachweis_intern.h"

#include "common/datagrid.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"

#include <exception>

QStringList NachweisListe(const QString& zelle)
{
    // Splitting an empty string would give one empty entry, and `Nutzung` would then draw an area
    // line for a parcel that has none. Empty parts inside a cell are kept, so that entries of
    // parallel lists stay at the same index.
    if (zelle.isEmpty())
        return {};
    return zelle.split(u';');
}

QString FlächenText(const QString& fläche)
{
    double wert = 0;
    // "523" becomes "0000000523"; text that is not a number falls through to the trimmed original.
    if (ZahlLesen(fläche, &wert))
        return TrimZeichen(ZahlFormat(wert, QStringLiteral("0000000000")));
    return TrimZeichen(fläche);
}

// Writer and grid are held by reference and must outlive this object.
NachweisSeiten::NachweisSeiten(clsPDF& p, const DataGrid& g, int startZeile, const QString& fenstertitel,
                               const QDate& d)
    : pdf(p), grid(g), start(startZeile), titel(fenstertitel), datum(d)
{
}

float NachweisSeiten::Y(int zeile, float d) const
{
    return MMnachPunkt(RandOben) + Zeilenabstand * float(zeile) + d;
}

float NachweisSeiten::Spalte(float versatzMM) const
{
    return MMnachPunkt(RandLinks) + MMnachPunkt(versatzMM);
}

// The indent is added in points, while the offsets given to `Spalte` are in millimetres.
float NachweisSeiten::LabelSpalte() const
{
    return MMnachPunkt(RandLinks) + Einzug;
}

QString NachweisSeiten::Z(const QString& schlüssel) const
{
    return grid.Zelle(start, schlüssel);
}

QString NachweisSeiten::Z(int zeile, const QString& schlüssel) const
{
    return grid.Zelle(zeile, schlüssel);
}

void NachweisSeiten::Text(float x, int zeile, const QString& text, float d)
{
    pdf.DrawText(x, Y(zeile, d), text, 0);
}

// Draws one whole page. The order of the first-page blocks matters: `Nutzung` sets
// `Zeilenversatz`, `Vorgänger` adjusts it, and the land-register lines and owners are placed by
// the result. `PDFSeite` and `j` are not reset here, since they tell the next page where to go on.
void NachweisSeiten::pdf_PageStarted()
{
    // Only an owner block that runs out of room sets this again; left standing, it would keep the
    // page loop in `ALBAusdruckPDF` running.
    PDFWeitereSeite = false;
    RandLinks = 20;
    RandOben = 11;
    Einzug = 5;
    Zeilenabstand = 13;
    Zeilenversatz = 0;
    // A booking key is not empty, so the first owner of a continuation page gets his booking line
    // again. On the first page `GrundbuchZeilen` sets the key, which avoids a repeat.
    seitenBuchung.clear();
    try {
        pdf.setFillColor(0);
        pdf.setDrawColor(0);
        pdf.setDrawWidth(1);
        Rahmen();
        Kopf();
        Amtsblock();
        if (PDFSeite == 1) {
            Flurstücksblock();
            Nutzung();
            Vorgänger();
            GrundbuchZeilen();
            // The result is not needed here, because both owner methods ask for a further page
            // through `PDFWeitereSeite`.
            EigentümerErsteSeite();
        } else {
            EigentümerFolgeseite();
        }
    } catch (const std::exception&) {
        // What was drawn stays; no further page follows.
        PDFWeitereSeite = false;
        Meldung(QStringLiteral("Die Mehrfacheigentümer je Flurstücke sind falsch sortiert!   \n"
                               "Bitte sortieren Sie entsprechend der Eigentümerposition!   "),
                QStringLiteral("Katavo"), Symbol::Information);
    }
}

void NachweisSeiten::Rahmen()
{
    // The boxes use fixed millimetres that match `RandLinks` and `RandOben`; a change of those
    // margins must be made here too. The heights 23, 32 and 220 stack from 11 down to 286 mm, and
    // the footer stands 3 mm below.
    const float links = MMnachPunkt(20);
    pdf.DrawBox(links, MMnachPunkt(11), MMnachPunkt(93), MMnachPunkt(23), 0);
    pdf.DrawBox(links + MMnachPunkt(93), MMnachPunkt(11), MMnachPunkt(87), MMnachPunkt(23), 0);
    pdf.DrawBox(links, MMnachPunkt(11 + 23), MMnachPunkt(180), MMnachPunkt(32), 0);
    pdf.DrawBox(links, MMnachPunkt(11 + 23 + 32), MMnachPunkt(180), MMnachPunkt(220), 0);

    pdf.setFontSize(6);
    pdf.DrawText(links, MMnachPunkt(11 + 23 + 32 + 220 + 3),
                 QStringLiteral("Flurstücks- und Eigentümernachweis erstellt mit ") + titel
                     + QStringLiteral(" ... ALB-Auszug nicht vollständig und ohne Gewähr!"),
                 0);
}

void NachweisSeiten::Kopf()
{
    const float label = LabelSpalte();
    pdf.setFontSize(11);
    Text(label, 1, QStringLiteral("AUSZUG AUS DEM LIEGENSCHAFTSKATASTER "), 6);
    pdf.setFontSize(15);
    Text(label, 2, QStringLiteral("-LIEGENSCHAFTSBUCH-"), 12);
    pdf.setFontSize(11);
    Text(label, 4, QStringLiteral("Flurstücks- und Eigentümernachweis"));
    // The right half starts at 95 mm, just past the dividing line at 93 mm. A font size holds
    // until the next change, hence the switches around the parcel number.
    Text(Spalte(95), 1, QStringLiteral("Flurstück "), 6);
    pdf.setFontSize(15);
    Text(Spalte(118), 1,
         Z(QStringLiteral("Gemarkungsschlüssel")) + u'-' + Z(QStringLiteral("Flur")) + u'-' + Z(QStringLiteral("Flurstück")),
         6);
    pdf.setFontSize(11);
    Text(Spalte(118), 2, QString(25, u'='), 2);
    Text(Spalte(95), 3, QStringLiteral("Datum"));
    Text(Spalte(118), 3, datum.toString(QStringLiteral("dd.MM.yyyy")));
    Text(Spalte(95), 4, QStringLiteral("Aktualität"));
    Text(Spalte(118), 4, Z(QStringLiteral("Aktualitätsnummer")));
    Text(Spalte(158), 4, QStringLiteral("Seite     ") + QString::number(pdf.PageNumber()));
}

void NachweisSeiten::Amtsblock()
{
    const float label = LabelSpalte();
    pdf.setFontSize(11);
    Text(label, 6, Z(QStringLiteral("Katasteramt")));
    Text(label, 8, QStringLiteral("Gemarkung"));
    Text(Spalte(60), 8, Z(QStringLiteral("Gemarkungsschlüssel")));
    Text(Spalte(95), 8, Z(QStringLiteral("Gemarkung")));
    Text(label, 9, QStringLiteral("Gemeinde"));
    Text(Spalte(60), 9, Z(QStringLiteral("Gemeindeschlüssel")));
    Text(Spalte(95), 9, Z(QStringLiteral("Gemeinde")));
    Text(label, 10, QStringLiteral("Kreis/Stadt"));
    Text(Spalte(95), 10, Z(QStringLiteral("Landkreis")));
    Text(label, 11, QStringLiteral("Finanzamt"));
    Text(Spalte(60), 11, Z(QStringLiteral("Finanzamtsschlüssel")));
    Text(Spalte(95), 11, Z(QStringLiteral("Finanzamt")));
}

void NachweisSeiten::Flurstücksblock()
{
    const float label = LabelSpalte();
    pdf.setFontSize(11);
    Text(label, 13, QStringLiteral("Gmkg"));
    Text(Spalte(20), 13, QStringLiteral("Flr"));
    Text(Spalte(32), 13, QStringLiteral("Flurst-Nr"));
    Text(label, 14, Z(QStringLiteral("Gemarkungsschlüssel")));
    Text(Spalte(20), 14, Z(QStringLiteral("Flur")));
    Text(Spalte(32), 14, Z(QStringLiteral("Flurstück")));
    Text(label, 15, QString(25, u'='));
    Text(Spalte(60), 15, QStringLiteral("Entstehung"));
    Text(Spalte(95), 15, Z(QStringLiteral("Entstehung")));
    Text(Spalte(60), 16, QStringLiteral("Fortführung"));
    Text(Spalte(95), 16, Z(QStringLiteral("Fortführung")));
    Text(Spalte(60), 17, QStringLiteral("LiegenschKarte"));
    Text(Spalte(95), 17, Z(QStringLiteral("LiegenschKarte")));
    Text(Spalte(60), 18, QStringLiteral("Koordinaten"));
    Text(Spalte(95), 18, Z(QStringLiteral("Rechtswert")) + u' ' + Z(QStringLiteral("Hochwert")));

    // The location is the one text that is shortened.
    QString lage = TrimZeichen(Z(QStringLiteral("Straßenschlüssel")) + u' ' + Z(QStringLiteral("Lagebezeichnung")));
    // 65 characters still stay whole; 66 are cut to 60 and the dots, 63 in all.
    if (lage.size() > 65)
        lage = lage.left(60) + QStringLiteral("...");
    Text(label, 20, QStringLiteral("Lage"));
    Text(Spalte(60), 20, lage);
}

void NachweisSeiten::Nutzung()
{
    const float label = LabelSpalte();
    Text(label, 22, QStringLiteral("Tatsächliche Nutzung"));

    const QStringList flächen = NachweisListe(Z(QStringLiteral("NA-Fläche")));
    QStringList klassen;
    // The classification comes first; the keys stand in only when there are names of the use,
    // otherwise the column stays blank.
    if (!Z(QStringLiteral("NA_Klassifizierung")).isEmpty())
        klassen = NachweisListe(Z(QStringLiteral("NA_Klassifizierung")));
    else if (!Z(QStringLiteral("Nutzung_tatsächlich")).isEmpty())
        klassen = NachweisListe(Z(QStringLiteral("NA-Schlüssel")));
    else
        klassen = QStringList{QStringLiteral(" ")};
    const QStringList namen = NachweisListe(Z(QStringLiteral("Nutzung_tatsächlich")));

    // The area list decides the lines; a class or name list that runs short leaves its
    // column empty rather than ending the page, which would lose the owners.
    const int n = int(flächen.size());
    for (int i = 0; i < n; ++i) {
        Text(Spalte(30), 23 + i, FlächenText(flächen[i]));
        Text(Spalte(53), 23 + i, QStringLiteral("m²"));
        Text(Spalte(60), 23 + i, TrimZeichen(klassen.value(i)));
        Text(Spalte(75), 23 + i, TrimZeichen(namen.value(i)));
    }
    Zeilenversatz = n;

    Text(label, 24 + n, QString(44, u'-'));
    Text(label, 25 + n, QStringLiteral("Fläche"));
    Text(Spalte(30), 25 + n, FlächenText(Z(QStringLiteral("Fläche"))));
    Text(Spalte(53), 25 + n, QStringLiteral("m²"));
    Text(label, 26 + n, QString(25, u'='));

    const QString hinweis = TrimZeichen(Z(QStringLiteral("Bezeichnung_Hinweis_Flurstück")));
    if (!hinweis.isEmpty()) {
        Text(label, 28 + Zeilenversatz, QStringLiteral("Hinweise"));
        Text(Spalte(30), 28 + Zeilenversatz,
             TrimZeichen(Z(QStringLiteral("Schlüssel_Bezeichnung_Hinweis_Flurstück"))) + u' ' + hinweis);
        Zeilenversatz += 2;
    }
    const QString bov = TrimZeichen(Z(QStringLiteral("sonstigesBOV")));
    if (!bov.isEmpty()) {
        Text(label, 28 + Zeilenversatz, QStringLiteral("BOV-Verfahren"));
        Text(Spalte(30), 28 + Zeilenversatz, bov);
        Zeilenversatz += 2;
    }
}

void NachweisSeiten::Vorgänger()
{
    // Makes line `z` + 30 the next free place, the same one the optional blocks above would have
    // used.
    Zeilenversatz -= 2;
    const QString text = Z(QStringLiteral("Flurstück-Vorgänger"));
    if (TrimZeichen(text).isEmpty()) {
        Zeilenversatz -= 2;
        return;
    }
    const int z = Zeilenversatz;
    Text(LabelSpalte(), z + 30, QStringLiteral("Vorgängerflurstück"));
    const QStringList einträge = text.split(u';');
    for (int i = 0; i < einträge.size(); ++i)
        Text(Spalte(40), z + 30 + i, TrimZeichen(einträge[i]));
    Zeilenversatz = z + int(einträge.size()) - 1;
}

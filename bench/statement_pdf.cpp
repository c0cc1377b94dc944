// The parcel-and-owner statement against LibreOffice: statements of 1,000 parcels with three
// owners each, one PDF file per parcel, against LibreOffice headless converting one flat
// ODF text document that holds the same texts, one page per statement page, in one run
// (its start-up included). Target: ours at least 10 times faster; every output passes
// `qpdf --check`.
// Usage: bench_statement_pdf [parcels]   (default 1000)
#include "common/datagrid.h"
#include "output/nachweis.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The position in this list ties a heading to its value: the 38 values of a row in GridFüllen
// follow the same order, so a new column needs its value at the same place there.
const char* const Spalten[] = {
    "Eigentümerposition", "Flurstück", "Gemarkungsschlüssel", "Flur", "Gemarkung", "Gemeindeschlüssel", "Gemeinde",
    "Landkreis", "Katasteramt", "Finanzamtsschlüssel", "Finanzamt", "Aktualitätsnummer", "Entstehung", "Fortführung",
    "LiegenschKarte", "Rechtswert", "Hochwert", "Straßenschlüssel", "Lagebezeichnung", "Fläche", "NA-Fläche",
    "NA_Klassifizierung", "Nutzung_tatsächlich", "Flurstück-Vorgänger", "Amtsgerichtsschlüssel", "Amtsgericht",
    "Grundbuchbezirkschlüssel", "Grundbuchbezirk", "Grundbuchblatt", "BVNR", "Buchungsart", "Namensnummer",
    "Anteilsverhältnis", "Name", "Namenszusatz", "Straße", "Ort", "Eigentümerzusatz"};

void GridFüllen(DataGrid& g, int flurstücke)
{
    for (const char* s : Spalten)
        g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 1000);
    g.SetzeSperre(true);
    for (int f = 1; f <= flurstücke; ++f) {
        for (int e = 1; e <= 3; ++e) {
            // Values with a semicolon hold two parts: parcel 1 has 301;200 for two kinds of use,
            // which add up to its area of 501. Every third parcel has a predecessor, and just the
            // first owner's row has an addition, so empty fields occur as well.
            QStringList z = {QString::number(e), QStringLiteral("%1/%2").arg(f).arg(f % 7), QStringLiteral("4711"),
                             QString::number(1 + f % 12), QStringLiteral("Musterfeld"), QStringLiteral("03241001"),
                             QStringLiteral("Musterstadt"), QStringLiteral("Region Beispiel"),
                             QStringLiteral("Katasteramt Beispielhausen"), QStringLiteral("2301"),
                             QStringLiteral("Finanzamt Mitte"), QStringLiteral("A17"), QStringLiteral("1998/004"),
                             QStringLiteral("2019/112"), QStringLiteral("Blatt 4"), QStringLiteral("32551234.50"),
                             QStringLiteral("5801234.25"), QStringLiteral("01234"),
                             QStringLiteral("Lindenweg %1").arg(f), QString::number(500 + f),
                             QStringLiteral("%1;%2").arg(300 + f).arg(200), QStringLiteral("Wohnbaufläche;Grünland"),
                             QStringLiteral("Wohnen;Garten"), f % 3 == 0 ? QStringLiteral("%1/1").arg(f) : QString(),
                             QStringLiteral("AG12"), QStringLiteral("Amtsgericht Musterstadt"), QStringLiteral("0815"),
                             QStringLiteral("Musterstadt-Nord"), QString::number(100 + f), QStringLiteral("3"),
                             QStringLiteral("1100"), QStringLiteral("000%10000").arg(e), QStringLiteral("1/3"),
                             QStringLiteral("Müller, Erika %1-%2").arg(f).arg(e), QStringLiteral("geb. Beispiel"),
                             QStringLiteral("Hauptstraße %1").arg(e), QStringLiteral("12345 Musterort"),
                             e == 1 ? QStringLiteral("Erbengemeinschaft") : QString()};
            // The row is handed over as one tab-separated line, so a tab inside a value would
            // shift all later columns.
            g.ZeileHinzufügen(z.join(u'\t'));
        }
    }
    g.SetzeSperre(false);
}

// The texts of every page of one of our files, in drawing order (the writer's string
// syntax undone).
void SeitenTexte(const QByteArray& pdf, std::vector<QStringList>& seiten)
{
    qsizetype pos = 0;
    // Works on streams that are stored uncompressed, with the texts as strings in parentheses. The
    // 8 added below is the length of the search text with its line end. A stream without an end
    // stops the scan.
    while ((pos = pdf.indexOf("stream\r\n", pos)) >= 0) {
        const qsizetype anfang = pos + 8;
        const qsizetype ende = pdf.indexOf("endstream", anfang);
        if (ende < 0)
            break;
        QStringList texte;
        const QByteArray inhalt = pdf.mid(anfang, ende - anfang);
        qsizetype i = 0;
        while ((i = inhalt.indexOf('(', i)) >= 0) {
            QByteArray t;
            qsizetype k = i + 1;
            // The string ends at the first ) that is not escaped, and the escaping backslash
            // itself is dropped: a\)b becomes a)b. Octal escapes are not decoded, and the bytes
            // are read as Latin-1.
            for (; k < inhalt.size() && inhalt[k] != ')'; ++k) {
                if (inhalt[k] == '\\' && k + 1 < inhalt.size())
                    ++k;
                t += inhalt[k];
            }
            if (!t.isEmpty())
                texte << QString::fromLatin1(t);
            i = k + 1;
        }
        // A stream without any text adds no entry, so a page that is empty in our file would be
        // missing for LibreOffice and show up in the page comparison in main.
        if (!texte.isEmpty())
            seiten.push_back(texte);
        pos = ende;
    }
}

QString Xml(QString t)
{
    // & has to go first: after the others it would turn the &lt; made from < into &amp;lt;.
    return t.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

// One flat ODF text document: every statement page a page, every text a paragraph.
QByteArray Fodt(const std::vector<QStringList>& seiten)
{
    QString d;
    // The 6 pt type without paragraph spacing has to keep the texts of one statement page on one
    // A4 page; if they ran over, the page counts compared in main would differ.
    d += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
        "<office:automatic-styles>\n"
        "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"210mm\" "
        "fo:page-height=\"297mm\" fo:margin-top=\"11mm\" fo:margin-bottom=\"5mm\" fo:margin-left=\"20mm\" "
        "fo:margin-right=\"10mm\"/></style:page-layout>\n"
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\"/><style:text-properties fo:font-size=\"6pt\"/></style:style>\n"
        "<style:style style:name=\"P2\" style:family=\"paragraph\" style:parent-style-name=\"P1\">"
        "<style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
        "</office:automatic-styles>\n"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
        "</office:master-styles>\n"
        "<office:body><office:text>\n");
    // The first paragraph of each page but the first carries P2, which breaks the page before it:
    // page 0 starts with P1, page 1 with P2 and goes on with P1. The text is appended after arg
    // has run, so a % in it is not taken for a place marker.
    for (std::size_t s = 0; s < seiten.size(); ++s)
        for (int i = 0; i < seiten[s].size(); ++i)
            d += QStringLiteral("<text:p text:style-name=\"%1\">").arg(s > 0 && i == 0 ? QStringLiteral("P2") : QStringLiteral("P1"))
                + Xml(seiten[s][i]) + QStringLiteral("</text:p>\n");
    d += QStringLiteral("</office:text></office:body></office:document>\n");
    return d.toUtf8();
}

bool QpdfSauber(const QString& pfad)
{
    QProcess q;
    q.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pfad});
    q.waitForFinished(600000);
    // The exit code means nothing after a crash, hence the test of exitStatus first.
    return q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

// Gives 0 when qpdf prints no number, for example because the file is not there.
int Seitenzahl(const QString& pfad)
{
    QProcess n;
    n.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pfad});
    n.waitForFinished(600000);
    return n.readAllStandardOutput().trimmed().toInt();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 0, a negative number or text becomes 1, so there is at least one statement to time.
    const int flurstücke = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    Testordner dir;
    const QString unsereOrdner = dir.filePath(QStringLiteral("unsere"));
    QDir().mkpath(unsereOrdner);

    DataGrid grid;
    GridFüllen(grid, flurstücke);
    NachweisUmgebung u;
    // The settings hold just a pointer, so grid has to outlive u, and a change of its current row
    // is seen by the next call without setting u again.
    u.grid = &grid;
    u.arbeitsordner = unsereOrdner;
    u.fenstertitel = QStringLiteral("Katavo 1.0.0");

    QElapsedTimer t;
    // Filling the grid is not timed; the clock covers selecting the row and writing the file for
    // each parcel.
    t.start();
    std::vector<QString> dateien;
    int unsereSeiten = 0;
    for (int f = 0; f < flurstücke; ++f) {
        // GridFüllen adds three rows per parcel, so this picks 1, 4, 7 and so on, one row out of
        // each parcel.
        grid.SetzeAktuelleZeile(3 * f + 1);
        const NachweisErgebnis e = ALBAusdruckPDF(u);
        if (!e.geschrieben) {
            std::fprintf(stderr, "statement %d not written: %s\n", f + 1, qPrintable(e.fehler));
            return 1;
        }
        dateien.push_back(e.pfad);
        unsereSeiten += e.seiten;
    }
    const double unsere = t.nsecsElapsed() / 1e9;

    // The same texts, page by page, for LibreOffice (made outside the clocks).
    std::vector<QStringList> seiten;
    for (const QString& d : dateien) {
        QFile f(d);
        f.open(QIODevice::ReadOnly);
        SeitenTexte(f.readAll(), seiten);
    }
    const QString fodt = dir.filePath(QStringLiteral("nachweise.fodt"));
    {
        // The inner block closes the file, and so flushes it, before soffice opens it.
        QFile f(fodt);
        f.open(QIODevice::WriteOnly);
        f.write(Fodt(seiten));
    }
    const QString loOrdner = dir.filePath(QStringLiteral("lo"));
    QElapsedTimer l;
    l.start();
    QProcess lo;
    // A profile of its own, so that no other LibreOffice instance takes the job.
    lo.start(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profil")),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
              QStringLiteral("--outdir"), loOrdner, fodt});
    // Waits up to 30 minutes; a conversion that takes longer ends the benchmark without a ratio.
    if (!lo.waitForFinished(1800000) || lo.exitCode() != 0) {
        std::fprintf(stderr, "soffice failed: %s\n", lo.readAllStandardError().constData());
        return 1;
    }
    const double libre = l.nsecsElapsed() / 1e9;
    // soffice names the output after the input, so this has to follow the name nachweise.fodt
    // above.
    const QString loPdf = loOrdner + QStringLiteral("/nachweise.pdf");

    int sauber = 0;
    for (const QString& d : dateien)
        sauber += QpdfSauber(d) ? 1 : 0;
    const bool loSauber = QpdfSauber(loPdf);
    const int loSeiten = Seitenzahl(loPdf);
    std::printf("statements of %d parcels x 3 owners: ours %.3f s (%d files, %d pages), LibreOffice %.3f s (%d pages)\n",
                flurstücke, unsere, int(dateien.size()), unsereSeiten, libre, loSeiten);
    std::printf("qpdf --check: ours %d of %d clean, LibreOffice %s\n", sauber, int(dateien.size()), loSauber ? "clean" : "FAILED");
    // Equal page counts show that LibreOffice broke the texts into as many pages as we did; with a
    // differing count the target is not met, however good the ratio is.
    const bool ok = sauber == int(dateien.size()) && loSauber && loSeiten == unsereSeiten;
    const double verhältnis = libre / unsere;
    std::printf("ratio LibreOffice/ours: %.1f (target >= 10): %s\n", verhältnis, verhältnis >= 10 && ok ? "met" : "NOT met");
    return verhältnis >= 10 && ok ? 0 : 1;
}

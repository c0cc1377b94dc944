// The map PDF sheet: frames, texts and picture where the layout puts them, as poppler and
// qpdf read the file; logo and picture failures; the dialog.
#include "common/zitat.h"
#include "kartendruckhilfe.h"
#include "nachweishilfe.h"
#include "output/kartenpdf.h"
#include "common/zitat.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "imaging/pdf/clspdf.h"

namespace {

struct Bildzeile
{
    int breite = 0, höhe = 0, xppi = 0, yppi = 0;
};

// The images of a PDF as `pdfimages -list` lists them.
std::vector<Bildzeile> Bilder(const QString& pdf)
{
    std::vector<Bildzeile> b;
    const QStringList z = QString::fromLatin1(Peer(U("pdfimages"), {U("-list"), pdf}).aus).split(u'\n');
    for (int i = 2; i < z.size(); ++i) {
        const QStringList f = z[i].split(u' ', Qt::SkipEmptyParts);
        // Counted from the end: an inline image has one "[inline]" for object and ID.
        if (f.size() >= 13)
            b.push_back({f[3].toInt(), f[4].toInt(), f[f.size() - 4].toInt(), f[f.size() - 3].toInt()});
    }
    return b;
}

void Prüfen(const QString& pdf)
{
    const PeerErgebnis q = Peer(U("qpdf"), {U("--check"), pdf});
    EXPECT_EQ(q.code, 0) << q.aus.toStdString();
}

QString Seitengröße(const QString& pdf)
{
    const QString info = QString::fromLatin1(Peer(U("pdfinfo"), {pdf}).aus);
    const QRegularExpressionMatch m = QRegularExpression(U("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    return m.hasMatch() ? m.captured(1) + U(" x ") + m.captured(2) : info;
}

// The first word `text` (and its successor on the same line, when there is one).
const PdfWort* Wort(const std::vector<PdfWort>& w, const QString& text)
{
    for (const PdfWort& x : w)
        if (x.text == text)
            return &x;
    return nullptr;
}

KartenPDFDaten Daten(Kartenumgebung& u, const QString& format)
{
    u.druck.comboMapFormat = format;
    u.druck.comboMapFormat_Click();
    KartenPDFDaten d;
    d.objekt = U("Gemarkung Nord, Flur 3");
    d.maßstab = U("1:1000");
    d.datei = u.Pfad(U("blatt.pdf"));
    d.ansicht = true;
    d.bild = Quadrantenbild(u.druck.DruckPictureMap.width(), u.druck.DruckPictureMap.height());
    d.papier = PDFPapierGröße;
    d.ausrichtung = PDFAusrichtung;
    d.breite = MapPlotboxBreite;
    d.höhe = MapPlotboxHöhe;
    d.quellenangabe = U("Liegenschaftskarte Testland | Luftbild");
    d.datum = QDate(2026, 3, 14);
    return d;
}

TEST(KartenPDF, BlattA4HochTexteUndBildAnIhrenStellen)
{
    Kartenumgebung u(2000, 1600);
    KartenPDFDaten d = Daten(u, U("A4 hoch"));
    ASSERT_TRUE(KartenPDFSchreiben(d));
    Prüfen(d.datei);
    EXPECT_TRUE(Seitengröße(d.datei).startsWith(U("59"))) << Seitengröße(d.datei).toStdString();
    EXPECT_TRUE(Seitengröße(d.datei).endsWith(U(" x 842")));

    const double L = 25 * 720.0 / 254, T = 20 * 720.0 / 254, H = 644;
    const std::vector<PdfWort> w = PdfWörter(d.datei);
    struct Fall
    {
        const char* wort;
        double x, grundlinie, größe;
    };
    const std::vector<Fall> fälle = {
        {"Auszug", L, T - 6, 10},
        {"Katavo/Tessaro", L + 4, T + H + 14, 12},
        {"Objekt:", L + 4, T + H + 28, 10},
        {"A.Nr.:", L + 4, T + H + 40, 10},
        {"Maßstab:", L + 4, T + H + 52, 10},
        {"vom:", -1, T + H + 52, 10},
        {"14.03.2026", -1, T + H + 52, 10},
        {"Dieser", L + 4, T + 20 * 720.0 / 254 + H + 9, 7},
        {"anzuzeigen.", L + 4, T + 20 * 720.0 / 254 + H + 16, 7},
        {"gewährleisten", -1, T + 20 * 720.0 / 254 + H + 37, 7},
    };
    for (const Fall& f : fälle) {
        const PdfWort* x = Wort(w, U(f.wort));
        ASSERT_TRUE(x) << f.wort;
        if (f.x >= 0) {
            EXPECT_NEAR(x->x, f.x, 0.6) << f.wort;
        }
        // The box's bottom lies a descender below the baseline.
        EXPECT_NEAR(x->yMax, f.grundlinie + 0.21 * f.größe, 0.3 * f.größe) << f.wort;
    }
    EXPECT_NEAR(Wort(w, U("Auszug"))->x, L, 0.6);
    EXPECT_TRUE(Wort(w, U("Testland")));        // the first part of the source notice
    EXPECT_FALSE(Wort(w, U("Luftbild")));
    EXPECT_NEAR(Wort(w, U("Auszug"))->x, L, 1);
    // "Auszug vom:" at L + 113 mm: the second "Auszug" of the sheet, on the line of "vom:".
    int unten = 0;
    for (const PdfWort& x : w)
        if (x.text == U("Auszug") && x.yMax > T + H && x.yMax < T + H + 60) {
            ++unten;
            EXPECT_NEAR(x.x, L + 113 * 720.0 / 254, 0.6);
        }
    EXPECT_EQ(unten, 1);
    // An empty order number leaves "A.Nr.:" alone on its line up to the date column.
    const PdfWort* anr = Wort(w, U("A.Nr.:"));
    for (const PdfWort& x : w)
        if (std::fabs(x.yMax - anr->yMax) < 1 && x.x > anr->x)
            ADD_FAILURE() << "after A.Nr.: " << x.text.toStdString();

    // One picture filling W × H: 617 pixels over 463 points are 96 ppi.
    const std::vector<Bildzeile> b = Bilder(d.datei);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].breite, 617);
    EXPECT_EQ(b[0].höhe, 859);
    EXPECT_EQ(b[0].xppi, 96);
    EXPECT_EQ(b[0].yppi, 96);
    // The picture's upper left quadrant is red at the sheet's upper left.
    const PeerErgebnis ppm = Peer(U("pdftoppm"), {U("-r"), U("72"), U("-png"), U("-singlefile"), d.datei, u.Pfad(U("seite"))});
    const QImage seite(u.Pfad(U("seite.png")));
    ASSERT_FALSE(seite.isNull()) << ppm.fehler.toStdString();
    EXPECT_LT(qGreen(seite.pixel(int(L + 20), int(T + 20))), 80);
    EXPECT_GT(qRed(seite.pixel(int(L + 20), int(T + 20))), 180);
    EXPECT_GT(qGreen(seite.pixel(int(L + 463 - 20), int(T + 20))), 150);
    EXPECT_GT(qBlue(seite.pixel(int(L + 20), int(T + H - 20))), 180);
}

TEST(KartenPDF, QuerBeginntFünfzehnMillimeterUnterDemRand)
{
    Kartenumgebung u(2000, 1600);
    KartenPDFDaten d = Daten(u, U("A3 quer"));
    d.quellenangabe = U("Nur ein Dienst");
    ASSERT_TRUE(KartenPDFSchreiben(d));
    Prüfen(d.datei);
    EXPECT_TRUE(Seitengröße(d.datei).startsWith(U("119"))) << Seitengröße(d.datei).toStdString();
    const std::vector<PdfWort> w = PdfWörter(d.datei);
    const double L = 25 * 720.0 / 254, T = 15 * 720.0 / 254;
    ASSERT_TRUE(Wort(w, U("Katavo/Tessaro")));
    EXPECT_NEAR(Wort(w, U("Katavo/Tessaro"))->yMax, T + 678 + 14 + 2.5, 3);
    EXPECT_NEAR(Wort(w, U("Katavo/Tessaro"))->x, L + 4, 0.6);
    EXPECT_TRUE(Wort(w, U("Dienst")));   // a notice without "|" is used whole
    const std::vector<Bildzeile> b = Bilder(d.datei);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].breite, 1419);
}

TEST(KartenPDF, LogoUndBildfehler)
{
    Kartenumgebung u(2000, 1600);
    const QString logo = u.Pfad(U("logo.png"));
    ASSERT_TRUE(Quadrantenbild(200, 40).save(logo));
    const QString kaputt = u.Pfad(U("kaputt.png"));
    Anlegen(kaputt, "kein Bild");
    const QString fehler = U("Fehler... ? Eventuell wurde ein ungültiger Bildpfad angegeben.");
    struct Fall
    {
        QString logo;
        bool mitLogo;
        size_t bilder;
        bool meldung;
    };
    const std::vector<Fall> fälle = {{logo, true, 2, false},
                                     {logo, false, 1, false},
                                     {kaputt, true, 1, true},
                                     {kaputt, false, 1, true},
                                     {u.Pfad(U("fehlt.png")), true, 1, false}};
    for (const Fall& f : fälle) {
        KartenPDFDaten d = Daten(u, U("A4 hoch"));
        d.logodatei = f.logo;
        d.mitLogo = f.mitLogo;
        Dienst().einträge.clear();
        ASSERT_TRUE(KartenPDFSchreiben(d));
        Prüfen(d.datei);
        EXPECT_EQ(Bilder(d.datei).size(), f.bilder) << f.logo.toStdString() << f.mitLogo;
        EXPECT_EQ(u.Meldungstexte().contains(fehler), f.meldung) << f.logo.toStdString() << f.mitLogo;
    }
    {   // The services picture is missing: the message, the sheet without picture.
        KartenPDFDaten d = Daten(u, U("A4 hoch"));
        d.ansicht = false;
        d.bilddatei = u.Pfad(U("#MapSpeichernAsBitmap#.png"));
        Dienst().einträge.clear();
        ASSERT_TRUE(KartenPDFSchreiben(d));
        EXPECT_EQ(Bilder(d.datei).size(), 0u);
        EXPECT_EQ(u.Meldungstexte(), QStringList{fehler});
    }
    {   // A failed save is reported, and the run says so.
        KartenPDFDaten d = Daten(u, U("A4 hoch"));
        d.datei = u.Pfad(U("fehlt/blatt.pdf"));
        Dienst().einträge.clear();
        QString grund;
        EXPECT_FALSE(KartenPDFSchreiben(d, &grund));
        ASSERT_EQ(u.Meldungstexte().size(), 1);
        EXPECT_TRUE(u.Meldungstexte()[0].startsWith(U("Fehler: Die Datei "))) << u.Meldungstexte()[0].toStdString();
    }
}

TEST(FormPDF, FelderUndAbbruch)
{
    Kartenumgebung u(2000, 1600);
    u.druck.comboMapFormat = U("A4 quer");
    u.druck.comboMapFormat_Click();
    PDFObjekt = U("Objekt X");
    // a target whose name holds a terminal's controls, a line feed, a right-to-left override
    // and the escape's "&": the label names it through the escape
    PDFDatei = u.Pfad(QString::fromUtf16(u"T\x1b]0;t\x07\n\x202e" u"fdp&1.pdf"));
    PDFMaßstab = U("1:500");
    PDFAuftragsnummer = U("alt");
    FormPDF f(u.druck);
    EXPECT_EQ(f.windowTitle(), U("PDF-Drucken"));
    EXPECT_EQ(f.txtObjekt->text(), U("Objekt X"));
    EXPECT_EQ(f.lblFormat->text(), U("A4 quer"));
    EXPECT_EQ(f.lblSpeichernUnter->text(), PfadText(u.Pfad(QString())) + U("T&#x1B;]0;t&#x7;&#xA;&#x202E;fdp&amp;1.pdf"));
    EXPECT_EQ(f.lblMaßstab->text(), U("1:500"));
    EXPECT_TRUE(PDFAuftragsnummer.isEmpty());   // the empty order number of a new dialog
    f.cmdAbbruch->click();
    EXPECT_FALSE(QFile::exists(PDFDatei));
    PDFDatei = u.Pfad(U("Tessaro_1.pdf"));

    FormPDF g(u.druck);
    g.txtANR->setText(U("A-17"));
    MapDruckArt = U("btnMapDruckenZA");
    u.druck.PDFPic = u.druck.DruckPictureMap;
    QString geöffnet;
    u.druck.öffnen = [&](const QString& p) { geöffnet = p; };
    g.cmdGo->click();
    EXPECT_TRUE(g.Geschrieben());
    EXPECT_EQ(geöffnet, PDFDatei);
    EXPECT_EQ(PDFAuftragsnummer, U("A-17"));
    EXPECT_TRUE(Wort(PdfWörter(PDFDatei), U("A-17")));
}

}  // namespace

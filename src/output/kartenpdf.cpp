// The map PDF sheet and its dialog.
#include "output/kartenpdf.h"
#include "map/druckzustand.h"
#include "output/kartendruck.h"
#include "output/pdfvorgaben.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zitat.h"
#include "imaging/pdf/clspdf.h"

// Each entry is one printed line, broken by hand to fit the sheet, because Blatt draws the entries
// one by one without wrapping. The list is built at the first call and then shared.
const QStringList& KartenPDFHinweis()
{
    static const QStringList z = {
        QStringLiteral("Dieser Auszug ist gesetzlich geschützt. Die Absicht zur Veröffentlichung oder Weitergabe an Dritte "
                       "ist der bereitstellenden Stelle vorher"),
        QStringLiteral("anzuzeigen. Bei der Veröffentlichung oder Weitergabe ist auf das Land Brandenburg als Inhaber der "
                       "Rechte an Geobasisdaten hinzuweisen."),
        QStringLiteral("Die Regelungen des Urheberrechtsgesetzes bleiben unberührt (BbgVermG vom 27. Mai 2009 (GVBl. I "
                       "S.166), geändert durch Artikel 2 des"),
        QStringLiteral("Gesetzes vom 13.April 2010 (GVBl. I 2010 Nr.17)). Die dargestellten Karteninhalte wurden aus "
                       "unterschiedlichen Datengrundlagen abgeleitet"),
        QStringLiteral("und gewährleisten nicht unbedingt die Lagegenauigkeit des angegebenen Maßstabes."),
    };
    return z;
}

namespace {

const QString BildpfadFehler = QStringLiteral("Fehler... ? Eventuell wurde ein ungültiger Bildpfad angegeben.");

// True only if the picture's size can be read and both sides are above 0; an empty or unreadable
// picture is caught here before it reaches DrawPicture.
bool Ladbar(const QString& datei)
{
    std::int32_t w = 0, h = 0;
    return BildGrößePixel(datei, w, h) && w > 0 && h > 0;
}

// Draws the whole sheet from the page-start hook. All positions hang on the map field's upper left
// corner (L, T) and its size W by H, with y growing downwards, so a different plot box moves the
// title block and notice along. Picture errors are reported in a box, but frames and texts are
// still drawn.
void Blatt(clsPDF& pdf, const KartenPDFDaten& d)
{
    const float L = MMnachPunkt(25);
    // Orientation 1 gets the smaller top margin, 15 mm instead of 20 mm.
    const float T = pdf.Orientation() == 1 ? MMnachPunkt(15) : MMnachPunkt(20);
    // Rounded once to whole points, so that picture, frame and the blocks below share the same
    // edges: 500.5 becomes 501.
    const float W = float(std::lround(d.breite)), H = float(std::lround(d.höhe));
    auto status = [&](const QString& t) {
        if (d.status)
            d.status(t);
    };
    pdf.setFillColor(0);
    pdf.setDrawColor(0);
    pdf.setDrawWidth(1);

    // A logo file that doesn't exist is passed over silently. One that exists but can't be read is
    // reported even when the logo is switched off, since `mitLogo` is tested only afterwards.
    if (DateiVorhanden(d.logodatei)) {
        if (!Ladbar(d.logodatei)) {
            Meldung(BildpfadFehler, QStringLiteral("Katavo"), Symbol::Fehler);
        } else if (d.mitLogo) {
            status(QStringLiteral("lade Logo..."));
            // Lets the dialog repaint, so that the status text shows before the drawing call holds
            // up the event loop.
            DoEvents();
            pdf.DrawPicture(L + MMnachPunkt(113), T + H + MMnachPunkt(3), MMnachPunkt(46.233f), MMnachPunkt(10),
                            d.logodatei, false);
        }
    }
    // The view variant takes the picture from memory, the other one loads it from `bilddatei`;
    // only the latter needs the Ladbar test.
    if (d.ansicht) {
        status(QStringLiteral("lade Picture..."));
        if (d.bild.isNull())
            Meldung(BildpfadFehler, QStringLiteral("Katavo"), Symbol::Fehler);
        else
            pdf.DrawPicture(L, T, W, H, Picture(d.bild), false);
    } else if (Ladbar(d.bilddatei)) {
        status(QStringLiteral("lade Picture..."));
        DoEvents();
        pdf.DrawPicture(L, T, W, H, d.bilddatei, false);
    } else {
        Meldung(BildpfadFehler, QStringLiteral("Katavo"), Symbol::Fehler);
    }
    DoEvents();

    // The boxes come after the picture, so that their lines lie on top of it. The 110 mm box
    // shares its left, top and bottom edges with the full-width one, which leaves its right side
    // as a divider. The logo starts 3 mm beyond it and ends 13 mm below the map, inside the 20 mm
    // block.
    pdf.DrawBox(L, T, W, H, 0);
    pdf.DrawBox(L, T + H, MMnachPunkt(110), MMnachPunkt(20), 0);
    pdf.DrawBox(L, T + H, W, MMnachPunkt(20), 0);
    pdf.DrawBox(L, T + MMnachPunkt(20) + H, W, MMnachPunkt(15), 0);

    const QString quelle = TextFeld(d.quellenangabe, 1, QStringLiteral("|"));
    const QDate datum = d.datum.isValid() ? d.datum : QDate::currentDate();
    pdf.setFontSize(10);
    pdf.DrawText(L, T - 6, QStringLiteral("Auszug aus Geoportal ") + quelle, 0);
    pdf.setFontSize(12);
    pdf.DrawText(L + 4, T + H + 14, QStringLiteral("Katavo/Tessaro Kartenauszug "), 0);
    pdf.setFontSize(10);
    // The offsets 28, 40 and 52 keep the lines inside the block, whose 20 mm are about 56.7
    // points; another line at 64 would run into the notice.
    pdf.DrawText(L + 4, T + H + 28, QStringLiteral("Objekt: ") + d.objekt, 0);
    pdf.DrawText(L + 4, T + H + 40, QStringLiteral("A.Nr.: ") + d.auftragsnummer, 0);
    pdf.DrawText(L + 4, T + H + 52, QStringLiteral("Maßstab: ") + d.maßstab, 0);
    pdf.DrawText(L + MMnachPunkt(113), T + H + 52, QStringLiteral("Auszug vom: ") + datum.toString(QStringLiteral("dd.MM.yyyy")),
                 0);
    pdf.setFontSize(7);
    const QStringList& hinweis = KartenPDFHinweis();
    // Counting from 1 puts the five lines at 9, 16, 23, 30 and 37 points below the strip's upper
    // edge. The strip is 15 mm high, about 42.5 points, so a sixth line at 44 would fall outside.
    for (int n = 1; n <= hinweis.size(); ++n)
        pdf.DrawText(L + 4, T + MMnachPunkt(20) + H + 7 * n + 2, hinweis[n - 1], 0);
    pdf.setFontSize(10);
}

}  // namespace

// Sets up the page, lets Blatt fill it and saves the file. A failed save is shown in a message box
// and also put into `fehler` if the caller passed one; the return value tells only whether saving
// worked, not whether the pictures were found.
bool KartenPDFSchreiben(const KartenPDFDaten& d, QString* fehler)
{
    PDFFlag = false;
    clsPDF pdf;
    PDFGrundeinstellung(pdf, 72);
    // Has to be set before printing starts, because Blatt reads the orientation back for its top
    // margin. Any text other than "1" gives 0.
    pdf.setOrientation(d.ausrichtung == QLatin1String("1") ? 1 : 0);
    const int papier = d.papier.toInt();
    // Codes outside 1 to 8 fall back to 5. An empty or non-numeric text does too, because toInt
    // returns 0 for it.
    pdf.setPaperSize(papier >= 1 && papier <= 8 ? papier : 5);
    pdf.FortschrittBereich = d.fortschrittBereich;
    pdf.FortschrittWert = d.fortschrittWert;
    // The hook captures `pdf` and `d` by reference; both live until this function returns, which
    // covers the save. It has to be set before the first print call, and the empty line after it
    // adds no text of its own.
    pdf.PageStarted = [&pdf, &d] { Blatt(pdf, d); };
    pdf.PrintLine(QString());
    QString grund;
    if (!pdf.SavePDF(d.datei, &grund)) {
        if (fehler)
            *fehler = grund;
        Meldung(QStringLiteral("Fehler: Die Datei ") + PfadText(d.datei) + QStringLiteral(" konnte nicht geschrieben werden: ") + grund,
                QStringLiteral("Katavo"), Symbol::Fehler);
        return false;
    }
    return true;
}

FormPDF::FormPDF(Kartendruck& d, QWidget* eltern) : QDialog(eltern), druck(d)
{
    setObjectName(QStringLiteral("FormPDF"));
    setWindowTitle(QStringLiteral("PDF-Drucken"));
    setModal(true);
    auto* rahmen = new QGroupBox(QStringLiteral("Vorgaben"));
    auto* g = new QGridLayout(rahmen);
    txtANR = new QLineEdit;
    txtANR->setObjectName(QStringLiteral("txtANR"));
    txtObjekt = new QLineEdit;
    txtObjekt->setObjectName(QStringLiteral("txtObjekt"));
    lblMaßstab = KlartextLabelNeu(QStringLiteral("ohne"));
    lblSpeichernUnter = new QLabel(QStringLiteral("ohne"));
    KlartextLabel(lblSpeichernUnter);   // a path
    lblFormat = KlartextLabelNeu(QStringLiteral("ohne"));
    // `r` is the current grid row: the caption uses it as it is and its field then counts it up,
    // so both land in the same row.
    int r = 0;
    g->addWidget(KlartextLabelNeu(QStringLiteral("Auftragsnummer:")), r, 0);
    g->addWidget(txtANR, r++, 1);
    g->addWidget(KlartextLabelNeu(QStringLiteral("Objekt:")), r, 0);
    g->addWidget(txtObjekt, r++, 1);
    g->addWidget(KlartextLabelNeu(QStringLiteral("Maßstab:")), r, 0);
    g->addWidget(lblMaßstab, r++, 1);
    g->addWidget(KlartextLabelNeu(QStringLiteral("speichern unter:")), r, 0);
    g->addWidget(lblSpeichernUnter, r++, 1);
    g->addWidget(KlartextLabelNeu(QStringLiteral("Format:")), r, 0);
    g->addWidget(lblFormat, r++, 1);
    pdfLogo = new QCheckBox(QStringLiteral("mit Logo"));
    pdfLogo->setObjectName(QStringLiteral("pdfLogo"));
    pdfLogo->setToolTip(QStringLiteral("Logo unter ...\\config\\logo.png"));
    pdfLogo->setChecked(true);
    g->addWidget(pdfLogo, r++, 0, 1, 2);
    lblPdfLaden = new QLabel;
    KlartextLabel(lblPdfLaden);
    ProgressBar1 = new QProgressBar;
    cmdGo = new QPushButton(QStringLiteral("PDF drucken"));
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdAbbruch = new QPushButton(QStringLiteral("Abbruch"));
    cmdAbbruch->setObjectName(QStringLiteral("cmdAbbruch"));
    auto* haupt = new QGridLayout(this);
    haupt->addWidget(rahmen, 0, 0, 1, 2);
    haupt->addWidget(lblPdfLaden, 1, 0, 1, 2);
    haupt->addWidget(ProgressBar1, 2, 0, 1, 2);
    haupt->addWidget(cmdGo, 3, 0);
    haupt->addWidget(cmdAbbruch, 3, 1);
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdAbbruch, &QPushButton::clicked, this, [this] { cmdAbbruch_Click(); });
    // Comes last because it writes into the widgets created above.
    Form_Load();
}

// Fills the dialog from the shared print values. `txtANR` isn't preset, so writing the fields back
// empties PDFAuftragsnummer each time the dialog opens, while the object text is taken over from
// the previous value.
void FormPDF::Form_Load()
{
    txtObjekt->setText(PDFObjekt);
    lblFormat->setText(druck.comboMapFormat);
    lblSpeichernUnter->setText(PfadText(PDFDatei));
    lblMaßstab->setText(PDFMaßstab);
    PDFAuftragsnummer = txtANR->text();
    PDFObjekt = txtObjekt->text();
}

// Collects the dialog's entries and the shared print values into one data set, writes the sheet
// and closes the dialog.
void FormPDF::cmdGo_Click()
{
    // Events are processed while the sheet is drawn, so a click on "Abbruch" could otherwise close
    // the dialog in the middle of writing.
    cmdAbbruch->setEnabled(false);
    DoEvents();
    // Read again here, since the user may have edited both fields after Form_Load; the shared
    // values keep the entries for later.
    PDFAuftragsnummer = txtANR->text();
    PDFObjekt = txtObjekt->text();
    KartenPDFDaten d;
    d.objekt = PDFObjekt;
    d.auftragsnummer = PDFAuftragsnummer;
    d.maßstab = PDFMaßstab;
    d.datei = PDFDatei;
    d.bilddatei = PDFBildDatei;
    d.logodatei = PDFLogoDatei;
    d.mitLogo = pdfLogo->isChecked();
    d.ansicht = MapDruckArt == QLatin1String("btnMapDruckenZA");
    d.bild = druck.PDFPic;
    d.papier = PDFPapierGröße;
    d.ausrichtung = PDFAusrichtung;
    d.breite = MapPlotboxBreite;
    d.höhe = MapPlotboxHöhe;
    d.quellenangabe = MapQuellenangabe;
    d.datum = druck.Datum();
    // The three callbacks capture `this` and are used only during the write below, while the
    // dialog still exists.
    d.status = [this](const QString& t) { lblPdfLaden->setText(t); };
    d.fortschrittBereich = [this](int u, int o) { ProgressBar1->setRange(u, o); };
    d.fortschrittWert = [this](int w) { ProgressBar1->setValue(w); };
    {
        // The inner block ends the hourglass object before the finished file is handed to the
        // desktop.
        Sanduhr sanduhr;
        geschrieben = KartenPDFSchreiben(d);
    }
    // Only a written file is remembered and opened; `öffnen` may be unset, and calling an empty
    // std::function would throw.
    if (geschrieben) {
        druck.LetztePDFDatei = PDFDatei;
        if (druck.öffnen)
            druck.öffnen(PDFDatei);
    }
    DoEvents();
    cmdAbbruch->setEnabled(true);
    // Closes the dialog as accepted even after a failed write, so the outcome has to be read from
    // `geschrieben`, not from the dialog result.
    accept();
}

void FormPDF::cmdAbbruch_Click() { reject(); }

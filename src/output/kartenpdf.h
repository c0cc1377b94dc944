#pragma once
// The map extract as a one-page PDF sheet: the map field of the paper format with its
// frame, the optional logo, the title and information block and the notice on the
// geodata. `FormPDF` ("PDF-Drucken") asks for the order number and the object text and
// runs it.
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct KartenPDFDaten
{
    QString objekt, auftragsnummer, maßstab;
    QString datei;          // the PDF file
    QString bilddatei;      // the map picture file (services only)
    QString logodatei;
    bool mitLogo = true;
    bool ansicht = false;   // true: the picture is `bild` (the view), else `bilddatei`
    QImage bild;
    QString papier = QStringLiteral("5"), ausrichtung = QStringLiteral("0");
    double breite = 0, höhe = 0;   // the map field in points
    QString quellenangabe;
    QDate datum;
    std::function<void(const QString&)> status;        // "lade Logo...", "lade Picture..."
    std::function<void(int, int)> fortschrittBereich;
    std::function<void(int)> fortschrittWert;
};

// Draws and saves the sheet. A picture that cannot be loaded gives the box "Fehler... ?
// Eventuell wurde ein ungültiger Bildpfad angegeben." and the sheet without it. A failed
// save shows the error and gives false: nothing is opened then.
bool KartenPDFSchreiben(const KartenPDFDaten& d, QString* fehler = nullptr);

// The five lines of the notice under the map.
const QStringList& KartenPDFHinweis();

class Kartendruck;

class FormPDF : public QDialog
{
public:
    FormPDF(Kartendruck& druck, QWidget* eltern = nullptr);

    QLineEdit* txtANR;
    QLineEdit* txtObjekt;
    QLabel *lblMaßstab, *lblSpeichernUnter, *lblFormat, *lblPdfLaden;
    QCheckBox* pdfLogo;
    QProgressBar* ProgressBar1;
    QPushButton *cmdGo, *cmdAbbruch;

    void Form_Load();
    // Writes the sheet, opens it when it was written and closes the dialog.
    void cmdGo_Click();
    void cmdAbbruch_Click();
    bool Geschrieben() const { return geschrieben; }

private:
    Kartendruck& druck;
    bool geschrieben = false;
};

#pragma once
// The program's own PDF writer. One object builds one document in memory as Windows-1252
// bytes: running text set line by line in one text block per page, drawings placed by
// coordinates (points, origin top left, y downwards), a classic cross-reference table.
// The document is never closed: value() may be taken at any time and writing goes on.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>
#include "imaging/bild/picture.h"

// True once the run-length coder has shown its memory message; the PDF dialog clears it
// before it writes a document.
extern bool PDFFlag;

class clsPDF
{
public:
    clsPDF();

    // Raised when a page begins (its drawings lie under the running text) and ends.
    std::function<void()> PageStarted;
    std::function<void()> PageFinished;
    // The PDF dialog's progress bar while a picture is read: its range, then each row.
    std::function<void(int unten, int oben)> FortschrittBereich;
    std::function<void(int wert)> FortschrittWert;

    void setColor(std::uint32_t farbe);
    std::uint32_t DrawColor() const { return drawColor; }
    void setDrawColor(std::uint32_t farbe);
    float DrawWidth() const { return drawWidth; }
    void setDrawWidth(float breite);
    bool DropBlankPages() const { return dropBlankPages; }
    void setDropBlankPages(bool ja) { dropBlankPages = ja; }
    std::uint32_t FillColor() const { return fillColor; }
    void setFillColor(std::uint32_t farbe);
    std::int32_t FillMode() const { return fillMode; }
    void setFillMode(std::int32_t modus);
    std::int16_t FontSize() const { return fontSize; }
    void setFontSize(std::int16_t größe) { fontSize = größe; }
    float Height() const;
    void setHeight(float höhe);
    float LeftMargin() const { return leftMargin; }
    void setLeftMargin(float rand) { leftMargin = rand; }
    std::int16_t LineNumber() const { return lineNumber; }
    std::int16_t LinesPerPage() const { return linesPerPage; }
    // Refuses values below 1 (std::invalid_argument): such a page could never hold a line.
    void setLinesPerPage(std::int16_t zeilen);
    QString NewPageString() const { return newPageString; }
    void setNewPageString(const QString& text) { newPageString = text; }
    std::int32_t PageNumber() const { return pageCount; }
    std::int32_t Orientation() const { return orientation; }
    void setOrientation(std::int32_t lage)
    {
        orientation = lage;
        docComplete = false;
    }
    std::int32_t PaperSize() const { return paperSize; }
    void setPaperSize(std::int32_t code);
    float TopMargin() const { return topMargin; }
    void setTopMargin(float rand) { topMargin = rand; }
    float Width() const;
    void setWidth(float breite);

    void Clear(std::int16_t fontSize = 0, std::int16_t linesPerPage = 0);
    void DrawBox(float x, float y, float w, float h, std::int32_t fillMode);
    void DrawCircle(float x, float y, float r, std::int32_t fillMode);
    void DrawCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawLineTo(float x, float y);
    // A raster picture stretched into the box; a negative width or height mirrors it.
    // A picture that cannot be read leaves the page unchanged.
    void DrawPicture(float x, float y, float w, float h, const Picture& bild, bool grau);
    void DrawPicture(float x, float y, float w, float h, const QString& datei, bool grau);
    void DrawShape(std::int32_t fillMode);
    void DrawText(float x, float y, const QString& text, float winkel);
    void MoveTo(float x, float y);
    void NewPage(std::int16_t fontSize = 0, std::int16_t linesPerPage = 0);
    void PrintLine(const QString& text);
    void PrintText(const QString& text);
    void PrintFile(const QString& dateiname);
    // The complete document; the writer can go on afterwards.
    QByteArray value();
    // Writes the complete document to the file through a temporary file renamed when
    // complete, so that a failure keeps the old file. False with a message in *fehler.
    bool SavePDF(const QString& dateiname, QString* fehler = nullptr);

private:
    // document bytes
    void Zeile(const QByteArray& text);
    void ObjektBeginn();
    void ObjektZeileReserviert(std::int32_t nummer);
    std::int32_t NummerReservieren();
    void ObjektEnde();
    void Kopf();
    void Abschluss();
    void StartPage();
    void EndPage();
    float Seitenhöhe() const;

    // drawing
    void WritePageLine(const QByteArray& zeile);
    void SetPendingOperator(const QByteArray& op);
    void FlushPendingOperator();
    QByteArray Bildblock(float x, float y, float w, float h, const QImage& rgb, bool grau);

    std::uint32_t drawColor = 0;
    float drawWidth = 0;
    bool dropBlankPages = true;
    std::uint32_t fillColor = 0;
    std::int32_t fillMode = 0;
    std::int16_t fontSize = 10;
    float paperHeight = 842;
    std::int16_t linesPerPage = 72;
    float leftMargin = 80;
    float topMargin = 60;
    QString newPageString = QString(QChar(12));
    std::int32_t orientation = 0;
    std::int32_t paperSize = 5;
    float paperWidth = 596;
    std::vector<std::int32_t> pageObjects;   // from index 1
    std::int32_t pageCount = 0;
    std::vector<std::int64_t> objectOffsets; // from index 1
    std::int32_t objectCount = 0;
    QByteArray doc;
    QByteArray pageText;
    QByteArray fertig;                       // the document last made by value()
    bool docComplete = false;
    bool inAbschluss = false;
    std::int16_t lineNumber = 0;
    std::int64_t streamStart = 0;
    bool pendingStroke = false, pendingFill = false, pendingWidth = false;
    float curX = 0, curY = 0;
    QByteArray pendingOp;
};

// Millimetres in points.
float MMnachPunkt(float mm);
// The size in pixels of an image file; a file that cannot be loaded gives 0 by 0 and True.
bool BildGrößePixel(const QString& datei, std::int32_t& breite, std::int32_t& höhe);

// Run-length coding in the PDF RunLengthDecode layout, without the end-of-data code.
QByteArray RLEEncodeBytes(const QByteArray& daten);

// Number texts of the writer: three decimals without trailing zeros, and the shortest form
// of a single-precision value.
QByteArray PDFZahl(double wert);
QByteArray PDFKurzzahl(float wert);

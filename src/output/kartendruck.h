#pragma once
// The map window's printed and exported output: the paper formats with their plot box and
// print picture, the print menu ("drucken") with the PDF sheet and the Word extract, and
// the georeferenced image export ("btnMapSpeichern"). The routines work on the map canvas
// and on plain texts standing for the window's controls; the map window wires them.
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Ausgabebild;
class Kartenleinwand;
struct KartenEingaben;

// One entry of the paper-format table.
struct Papierformat
{
    QString name;          // "A4 hoch"
    int breite = 0;        // map field in points
    int höhe = 0;
    QString label;         // the fixed size text of `lblPlotboxGröße`
    QString papier;        // PDF writer paper size code
    QString ausrichtung;   // PDF writer orientation code
};
// "frei", "A4 hoch", "A4 quer", "A3 hoch", "A3 quer" in this order.
const std::vector<Papierformat>& Papierformate();
// The entry of a name; nullptr for an unknown one.
const Papierformat* PapierformatSuchen(const QString& name);

// What the Word extract reports: the file written, or the step that failed.
struct WordErgebnis
{
    bool geschrieben = false;
    QString datei;
    QString fehler;   // the text of the error box
};

class Kartendruck
{
public:
    Kartendruck(Kartenleinwand& leinwand, KartenEingaben& eingaben);
    ~Kartendruck();

    // Texts of the window's controls.
    QString comboMapFormat = QStringLiteral("frei");
    QString lblPlotboxGröße;
    QString Statusfeld4, Statusfeld5, Statusfeld6;   // status panels 4, 5, 6
    QString txtResult;                                // report of the JPEG comment
    // `DruckPictureMap`: the part of the map under the plot box (empty for "frei").
    QImage DruckPictureMap;
    // `PDFPic` of the PDF dialog: the print picture handed over for the view variant.
    QImage PDFPic;

    // Hooks of the window.
    std::function<void()> MapLoad;                    // the screen map build
    std::function<void(bool)> MovePictureZeigen;      // show or hide the dragging copy
    std::function<void(bool)> MovePictureAktiv;       // let it take the mouse or not
    std::function<bool()> ZoomFensterGedrückt;        // "btnMapZoomFenster"
    std::function<void()> InfoLösen;                  // release "btnMapInfo"
    std::function<void()> KnöpfeLösen;                // release every toolbar button
    std::function<void()> Aktualisieren;              // repaint the map, show the texts
    std::function<void(bool sanduhr)> Mauszeiger;     // hourglass on or off
    // Shows the PDF dialog modally; unset, the sheet is written at once with the
    // dialog's defaults (an unattended run).
    std::function<void(Kartendruck&)> FormPDFZeigen;
    // Hands a finished file to the desktop; unset, nothing is opened.
    std::function<void(const QString&)> öffnen;
    // The output picture of the map build; unset, the map's own layers (EigenesAusgabebild).
    Ausgabebild* ausgabe = nullptr;
    const class DataGrid* übergabe = nullptr;
    QDate datum;   // date of the outputs; invalid: today

    // The paper-format routine (`comboMapFormat_Click`).
    void comboMapFormat_Click();
    // The print menu for an entry key of "btnMapDrucken".
    void Druckmenü(const QString& eintrag);
    void MapPDFDruck();
    WordErgebnis MapAuszugWord();
    // The image export.
    void MapSpeichernAls();
    // The last file written by the PDF sheet and the image export (empty: none).
    QString LetztePDFDatei, LetzteBilddatei;

    Ausgabebild& Ausgabe();
    Kartenleinwand& Leinwand() { return leinwand; }
    KartenEingaben& Eingaben() { return e; }
    QDate Datum() const { return datum.isValid() ? datum : QDate::currentDate(); }

private:
    Kartenleinwand& leinwand;
    KartenEingaben& e;
    std::unique_ptr<Ausgabebild> eigenes;
};

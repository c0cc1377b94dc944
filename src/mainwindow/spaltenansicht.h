#pragma once
// Column views of the main grid: the view file, applying a view, column formatting and
// the view editing commands of the column panel.
//
// The view file `ALB_DatenbankSpalten.dat` (Windows-1252, CR LF) holds one view per line:
//   name=key;key;...;key
// The name is the text before the first "=", the key list the text between the first and a
// second "=" (both with TABs removed and blanks trimmed); keys are not trimmed. Only lines
// followed by CR LF count. Every line is an entry of the view list, blank ones included;
// lines of the same name are applied in file order, so the last one decides.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DataGrid;
class QComboBox;

struct Spaltenansicht
{
    QString name;
    QStringList schlüssel;
};

// The view file beside the program.
QString SpaltenansichtDatei();
// The lines of a view file's contents.
std::vector<Spaltenansicht> SpaltenansichtenLesen(const QByteArray& inhalt);
// Refills the view box from the file in file order when the file exists; its text stays.
void SpaltenansichtenLaden(QComboBox* box, const QString& datei = SpaltenansichtDatei());

// Text width in twips in the given font.
float TextBreiteTwips(const QFont& schrift, const QString& text);

struct AnsichtUmgebung
{
    QString datei = SpaltenansichtDatei();
    QFont schrift;                 // the main window's font, for text widths
    bool xmlDatenLädt = false;     // the XML import lifts the lock itself
    int* markierteZeile = nullptr; // the stamp counter, reset by "AL-amtl.Lageplan"
};

// Applies the view of that name to the grid (ComboColVis).
void ComboColVis(DataGrid& grid, const QString& ansicht, const AnsichtUmgebung& u);
// Sizes the columns with these captions from their caption width.
void SpaltenbreiteNachTitel(DataGrid& grid, const QStringList& titel, const QFont& schrift);
// Fits every column but "Nutzungsart" to its contents, never below caption + 300 twips.
// Leaves the update lock on.
void ALBbtnDbSpaltenbreite_Click(DataGrid& grid, const QFont& schrift);
// Working widths and the shading of "Flurstück"; leaves the update lock on.
void ALBDatenColFormatierung(DataGrid& grid, const QFont& schrift);
// Every column 1000 twips, "Flurstück" shaded; lock off and refresh.
void ALBDatenSpalteMin_Click(DataGrid& grid);

// "edit": a time-stamped copy of the view file beside it, then the file opened with the
// program the system associates with it. Answers the copy's path, empty when the file is
// missing. `öffnen` replaces the system's opener (tests).
QString ALBDatenSpalteEdit_Click(const QString& datei = SpaltenansichtDatei(),
                                 const std::function<void(const QString&)>& öffnen = {});

// Hand-over to and from the column choice dialog.
struct AnsichtAuswahl
{
    int AnsichtSpaltenAnzahl = 0;
    std::vector<QString> AnsichtSpaltenNamen;   // indices 1..n used
    std::vector<bool> AnsichtSpaltenSichtbar;   // indices 1..n used
    bool AnsichtAbgebrochen = false;
};

// "Ansicht per Vorgabe": fills the hand-over from the grid, puts the key list on the
// clipboard, runs the dialog (`dialog` shows it modally) and applies the result. Answers
// the clipboard text.
QString ALBDatenAnsichtManuell_Click(DataGrid& grid, QComboBox* ansichtBox, const AnsichtUmgebung& u,
                                     const std::function<void(AnsichtAuswahl&)>& dialog);

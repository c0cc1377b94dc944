#pragma once
// Loading an XML service answer into table `XML` of a database beside it, and turning a
// gazetteer answer table into the hit lines of the place search.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class QLabel;
class QProgressBar;
class QWidget;

// The answer database of an answer file: the file's ".xml" ending (any case) replaced by
// ".sqlite", else ".sqlite" appended. The path keeps its case.
QString XMLDatenbankPfad(const QString& xmlPfad);

// Loads the XML file into table `XML` (columns `XMLId`, `XMLlfdKnotenNr`, `XMLDaten`,
// `typename` and one Memo column per element name, named exactly by the qualified name).
// recordLevel 0 detects the record level and type name from the text. With useExisting set
// the rows are appended to an existing answer database. An empty answer or a text the
// parser rejects shows its message and touches no database; any other failure shows
// "Error: ..." and leaves the table as it was before the call (the document's rows are
// written in one transaction).
void OpenXMLDocumentAndFillStructure(const QString& xmlPath, int recordLevel, bool useExisting, bool showProgress);

// The progress window of XML loads (used by the map window too).
class FormXMLReaderFortschritt;
FormXMLReaderFortschritt& XMLReaderFortschritt();

// Set when the last positioned row of the last evaluation was a parcel hit.
inline bool GazetteerFlurstückGefunden = false;
// The parcel number text of the last parcel hit.
inline QString GazetteerErgebnisText;

// What the evaluation writes into the place-search window. The window passes its current
// state in and takes the result back; nothing is cleared here.
struct GazetteerSuchfenster
{
    QStringList listSucheNach;                 // hit list
    struct Treffer
    {
        QString Ort, Y, X, Umring;             // cells of the hit grid by column key
    };
    std::vector<Treffer> sevGridSuche;         // hit grid
    QString txtFKZ, txtKreis, txtGemeinde, txtGem, txtFlur, txtBBox, txtFindFeature;
    // The table grid: the whole table ("SELECT * FROM " + table).
    QStringList gridDAOSpalten;
    std::vector<QStringList> gridDAOZeilen;
};

// Evaluates the answer table `tabelle` of the database at `datenbankPfad` into `fenster`.
// False after an error (message "DAOtoSevGrid: ..."); what was added before it stays.
bool XMLGazetteerAuswerten(const QString& datenbankPfad, const QString& tabelle, GazetteerSuchfenster& fenster);

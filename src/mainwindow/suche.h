#pragma once
// The grid search of the main window: normalising the term, sorting so that the matching
// rows lie together, walking to the first hit and selecting (and, in the stamp view,
// marking and numbering) the rows that belong to it; and the search panel that hosts it.
#include <QGroupBox>
#include <QString>
#include <functional>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// The kind of data in the grid: the readers store Flur, parcel denominator and sheet
// numbers with different widths, and the search pads the term to the stored width.
enum class Datenart { ALKIS, WLDGE, WLDGEVollständig, WLDGE35, ALBXML };

// Widths (digits with leading zeros) of the padded fields; 0 leaves a part as typed.
struct SuchStellen
{
    int fläche = 9;
    int grundbuchblatt = 7;
    int flur = 4;
    int zähler = 5;
    int nenner = 4;
};
SuchStellen SuchStellenFür(Datenart art);
// The widths as the rows of a grid store them (for a grid file, whose kind is unknown):
// the length of the first filled all-digit cell of each field; the ALKIS widths where the
// grid tells nothing.
SuchStellen SuchStellenAusGrid(const DataGrid& grid);

// A text that is a number becomes that number, rounded to a whole number, with leading
// zeros up to `stellen` digits (a longer number keeps all its digits); any other text, and
// the empty text, stays as it is.
QString ZahlAufStellen(const QString& text, int stellen);
// The normalised term for the field the search looks in.
QString SuchbegriffNormalisieren(const QString& feld, const QString& begriff,
                                 const SuchStellen& stellen = {});

// State of the main window that the search reads and replaces.
struct SuchZustand
{
    QString SortierSpalten;
    int GefundeneZeile = 0;
    int LetzterSuchtreffer = 0;
    int MarkierteZeile = 0;
    bool EigentümerJeFlurstückWert = false;
};

// The texts of the search panel for one search.
struct SuchEingabe
{
    QString begriff;        // replaced by the normalised term
    QString suchenInFeld;
    QString sortierenNachFeld;
    QString gemarkung;
    QString flur;
    QString spaltenansicht; // text of the view box: "AL-amtl.Lageplan" marks the hits
};

struct SuchDienste
{
    std::function<void(const QString&)> status;   // panel 2 of the status bar
    std::function<void()> fokusBegriff;             // focus to the term box
    std::function<void()> warteRahmenVerbergen;     // a failed search hides the wait frame
};

// Runs one search on the grid. Answers false when nothing was found (or the term was
// empty). Messages go through the message service.
bool GridSuchen(DataGrid& grid, SuchEingabe& eingabe, SuchZustand& zustand,
                const SuchStellen& stellen, const SuchDienste& dienste = {});

// The search panel "Begriff suchen und markieren". It keeps its boxes consistent and runs
// the search on the grid it is given.
class SuchPanel : public QGroupBox
{
    Q_OBJECT
public:
    SuchPanel(DataGrid* grid, SuchZustand* zustand, QWidget* eltern = nullptr);

    QLineEdit* KatavoSuchbegriff;
    QComboBox* KatavoSuchenInFeld;
    QComboBox* KatavoSortierenNachFeld;
    QComboBox* KatavoSuchbegriffGemarkung;
    QLineEdit* KatavoSuchbegriffFlur;
    QPushButton* CmdKatavoSuchbegriff;

    // Set by the host: the view name, the status text, the wait frame's hiding and the
    // widths of the loaded data.
    std::function<QString()> spaltenansicht;
    std::function<void(const QString&)> status;
    std::function<void()> warteRahmenVerbergen;
    SuchStellen stellen;

    void CmdKatavoSuchbegriff_Click();
    void KatavoSuchbegriffGemarkung_Change();
    void KatavoSuchbegriffGemarkung_Click();
    void KatavoSuchenInFeld_Click();
    void KatavoSuchbegriff_KeyPress(int taste);
    void KatavoSuchbegriffGemarkung_KeyPress(int taste);
    void KatavoSuchbegriffFlur_KeyPress(int taste);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DataGrid* grid;
    SuchZustand* zustand;
};

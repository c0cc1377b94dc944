#pragma once
// Small operations on windows and controls that every window of the program uses: dragging
// a control with the mouse, the multi-select open dialog, whether a window exists, enabling
// the controls of a frame, column lookup by key, twips and pixels, the mouse pointer,
// filling and querying list and combo boxes, and a green-yellow-red colour ramp.
#include <QString>
#include <QStringList>
#include <concepts>
#include <optional>

class QAbstractItemModel;
class QComboBox;
class QListWidget;
class QWidget;

// Mouse-move helper for dragging: with button state 1 (left button held) the control moves
// by (x, y) minus the drag start point and comes to the front; any other button state
// stores (x, y) as the start point. One start point for all controls, initially (0, 0).
// x and y are in the control's own pixel coordinates.
void ControlZiehen(QWidget* steuerelement, int knopf, int umschalt, double x, double y);

// Shows the open dialog (through the message service) with multiple selection and adds the
// chosen files to the list, in the dialog's order. With `leeren` the list is emptied first.
// `filter` may be in the program's "Text|*.ext|Text|*.a;*.b" form or in Qt's form.
// `name` is the preset file (or folder); empty: the dialog starts in DialogOrdner.
// True when the user confirmed; after a cancel the list stays as step one left it.
// DialogOrdner becomes the folder of the chosen files, or the full path when one was chosen.
bool DateiDialogÖffnen(QListWidget* liste, const QString& filter, bool leeren, const QString& name,
                       const QString& titel = QStringLiteral("Öffnen"));

// "Text|*.a;*.b|Alle|*.*" as Qt's "Text (*.a *.b);;Alle (*.*)"; a filter without "|" is
// taken as Qt's form already.
QString DialogFilterQt(const QString& filter);

// True when a top-level window of that object or class name exists (case ignored); it
// never creates one.
bool FormGeladen(const QString& name);
// The top-level window of that object or class name (case ignored), or nullptr.
QWidget* FormSuchen(const QString& name);

// Sets the enabled state of every control whose parent is the container (direct children
// only; the grandchildren follow their parent as Qt does). `fenster` may be nullptr.
void ContainerSteuerelementeEnabled(QWidget* fenster, QWidget* container, bool enabled);

// 1-based number of the first column whose key equals `schlüssel` exactly; 0 when none.
// The key is the header's Qt::UserRole text, else its display text.
int GridSpaltenIndex(const QAbstractItemModel* modell, const QString& schlüssel);
// The same for the program's data grid (or anything else that numbers its columns by key).
template <class Grid>
    requires requires(const Grid& g, const QString& s) { { g.SpaltenNummer(s) } -> std::convertible_to<int>; }
int GridSpaltenIndex(const Grid* grid, const QString& schlüssel)
{
    return grid ? int(grid->SpaltenNummer(schlüssel)) : 0;
}

// Twips per pixel of the screen: 1440 twips per inch at the screen's logical resolution.
double TwipsJePixelX();
double TwipsJePixelY();
// Twips to pixels and back, rounded to 3 decimals with halves to even.
double TwipsZuPixelX(double twips);
double TwipsZuPixelY(double twips);
double PixelZuTwipsX(double pixel);
double PixelZuTwipsY(double pixel);

// The program-wide mouse pointer by code: 0 normal, 1 arrow, 2 cross-hair, 3 I-beam,
// 5 and 15 four-headed arrow, 6-9 size arrows, 10 upward arrow, 11 hourglass,
// 12 no drop, 13 arrow and hourglass, 14 arrow and question mark, 99 custom picture.
void BildschirmMauszeiger(int code);
int BildschirmMauszeigerCode();
// When WebServiceOrdner + `datei` is an existing, readable cursor picture, it becomes the
// pointer (code 99); otherwise the pointer becomes `code`.
void MauszeigerSetzen(const QString& datei, int code);

// Selects in the map window's layer box WMSEbene1, WMSEbene2 or WMSEbene3 the first entry
// equal to `text` (which runs the box's change handling), then yields once. Any other
// level, no map window or no equal entry: nothing happens.
void WMSEbeneAuswählen(const QString& text, int ebene);

// All entries of a list box, first to last (empty for an empty box).
QStringList ListBoxAlsArray(const QListWidget* liste);

// Adds the parts of `text` split at `trenner` as entries, except the last part (the empty
// rest after a closing delimiter) and, with `letztenWeglassen`, one more. Entries already
// there stay. Answers the number of entries added.
int ListeInSteuerelement(const QString& text, const QString& trenner, QListWidget* liste,
                         bool letztenWeglassen = false);
int ListeInSteuerelement(const QString& text, const QString& trenner, QComboBox* combo,
                         bool letztenWeglassen = false);

// True when an entry equals the text exactly.
bool ComboEnthält(const QComboBox* combo, const QString& text);

// Sets the control's text: the entry equal to it (case ignored) becomes the selected one.
// False when no entry matched (a drop-down list keeps its selection; an editable box shows
// the text with no entry selected), true otherwise.
bool ComboTextSetzen(QComboBox* combo, const QString& text);
bool ComboTextSetzen(QListWidget* liste, const QString& text);

// Sets the width of the combo box's drop-down list. `breite` in `skalierung` units
// (1 twips, 2 points, 3 pixels, 4 characters, 5 inches, 6 mm, 7 cm; missing: pixels, the
// unit of the program's windows). Without a width: the widest entry in the box's font plus
// 10 pixels, plus 15 more when there are more than 8 entries (room for the scroll bar).
void ComboDropDownBreite(QComboBox* combo, std::optional<double> breite = std::nullopt,
                         std::optional<int> skalierung = std::nullopt);

// A colour red + 256 * green + 65536 * blue from green (value at the minimum) through
// yellow (half way) to red (maximum and above), by the magnitude of the value. Maximum equal
// to minimum gives green; a magnitude below the minimum gives green too.
int FarbeAusWert(double minimum, double maximum, double wert);

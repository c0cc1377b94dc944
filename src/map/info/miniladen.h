#pragma once
// The small window that floats over the map while its parcel-information tool is on: the
// short information of the parcel under the mouse and the options that decide what the
// map does with the parcels pointed at. The map window opens, fills, hides and unloads it;
// the window lays itself out, prepares the working database and runs its own buttons.
#include <QWidget>
#include <functional>

class DataGrid;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Set by the map's parcel-information command when it opens the window: the text box shows.
inline bool MiniLadenAusMap = false;

class FormXMLMiniLaden : public QWidget
{
public:
    explicit FormXMLMiniLaden(QWidget* eigentümer);

    QPlainTextEdit* txtXMLMiniLaden;
    QFrame* FrameOhneDaten;
    QFrame* sevFrame2;
    QCheckBox* chkVisualisierung;    // the short information follows the pointer
    QCheckBox* chkBeschriftenEigent; // the owner label next to the parcel
    QCheckBox* chkXMLFKZmarkieren;   // mark the parcel's rows in the main grid
    QCheckBox* chkXMLFKZspeichern;   // append the keys to the parcel list file
    QPushButton* cmdXMLFKZclear;
    QPushButton* XMLFKZschließen;

    // What the window reaches of the map and the main window.
    DataGrid* grid = nullptr;             // GridKatavo
    QLabel* labelEigentTemp = nullptr;
    QListWidget* listXMLFKZ = nullptr;
    // "Ende" on the map's side: the tool buttons, and the dragging copy shown again.
    std::function<void()> KarteBeenden;

    // The load sequence (also after every new creation): the clipboard emptied, the
    // working database opened, the hover outline allowed only with its table "Alkis".
    void Form_Load();
    // The fixed height of the two layouts (with or without the text box).
    void Form_Resize();
    void chkVisualisierung_Click();
    void chkXMLFKZmarkieren_Click();
    void cmdXMLFKZclear_Click();
    void XMLFKZschließen_Click();

    // The client heights in pixels of the window with the text box and with the options alone.
    static int HöheMitText();
    static int HöheNurOptionen();

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
};

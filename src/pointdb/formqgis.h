#pragma once
// The point window: point list, height history, line table, display options and the
// toolbar with the file commands. It only wires its controls to the headless operations.
#include "pointdb/linien.h"
#include "pointdb/punktdb.h"

#include <QMainWindow>
#include <functional>

class QComboBox;
class QLabel;
class QMimeData;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;

// What the point window needs of the map it belongs to.
class PunktKarte
{
public:
    virtual ~PunktKarte() = default;
    virtual void neuZeichnen() = 0;
    virtual void einpassen(double rechts, double hoch, long long maßstab) = 0;
    virtual double bildBreitePunkte() const = 0;
    virtual double bildHöhePunkte() const = 0;
};

class FormQGIS : public QMainWindow
{
    Q_OBJECT
public:
    FormQGIS(PunktZustand& zustand, const QString& arbeitsverzeichnis, PunktKarte* karte,
             QWidget* owner = nullptr);
    ~FormQGIS() override;

    // The toolbar command of the button with this key.
    void Coolbar1_ButtonClick(const QString& key);
    // Lists a table of the current point database into the point list.
    void QGIS_öffnen(const QString& tabelle);
    // Checks (or clears) the document links of a table; the table stays selected afterwards.
    void LinksPrüfen(const QString& tabelle);
    // A file dropped on the drop box: starts the open command with it as starting name.
    bool DateiFallenLassen(const QMimeData* daten);

    // File choice: the title, the filter list ("Text (*.x)|*.x|"), the starting name, the
    // starting filter index (1-based); answers the path (empty when cancelled) and the chosen
    // index. Replaceable so that the window runs without a modal dialog.
    std::function<QString(const QString& titel, const QString& filter, const QString& start, int* index)> dateiWahl;
    // A question with Yes, No and Cancel; answers 0, 1 or 2.
    std::function<int(const QString& titel, const QString& text)> frage;
    // A message box.
    std::function<void(const QString& titel, const QString& text)> meldung;

    // Shared with the map's drawing.
    QString QGISTextfarbe;
    int QGISFontFüllungWert = 1;
    // The template database and its fallback; the tool tip of "öffne QGIS" names the first.
    void VorlageSetzen(const QString& pfad, const QString& ersatz);
    QString vorlagePfad, vorlageErsatzPfad;

    QToolBar* Coolbar1 = nullptr;
    QTabWidget* sevTabStripDienst = nullptr;
    QComboBox* ComboTabl = nullptr;
    QTableWidget* GridQGIS = nullptr;
    QTableWidget* QGISPktInfo = nullptr;
    QTableWidget* sevGridLinien = nullptr;
    QLineEdit* txtSuche = nullptr;
    QLabel* txtDragDrop = nullptr;
    QComboBox* comboTextfarbe = nullptr;
    QComboBox* comboBeschriftung = nullptr;
    QLabel* grid_Beschriftung = nullptr;
    QComboBox* ListLinienfarbe = nullptr;
    QPushButton* QGISHardzoom = nullptr;
    QPushButton* QGISPunktwolkeEinpassen = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QStatusBar* xpStatusBar1 = nullptr;
    QList<QLabel*> statusPanels;
    std::vector<LinienZeile> linien;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void öffnen(const QString& vorgabe);
    void erweitern();
    void vorlageÖffnen();
    void tabellenListen(const QString& auswahl);
    void listeZeigen(QTableWidget* grid, const PunktListe& liste);
    void linienZeigen();
    void listeSortieren();
    void listenLeeren();
    void zeileGewählt(int zeile);
    void fehler(const PunktErgebnis& e);

    PunktZustand& z;
    QString arbeitsverzeichnis;
    PunktKarte* karte;
    QString letzteDatei;
    int erweiternIndex = 1;
};

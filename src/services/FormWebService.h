#pragma once
// The catalogue window of the web map services: the toolbar over the service grid, the
// floating layer panel and the grid's context menu. The list operations, the requests and
// the layer choice live in their own files; the window wires its controls to them.
#include <QDialog>
#include <QList>
#include <functional>
#include "services/webservice_layer.h"

class DataGrid;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolBar;

class FormWebService : public QDialog
{
public:
    // `listenDatei`: the list file (config folder and list name).
    explicit FormWebService(QWidget* eltern, const QString& listenDatei);
    ~FormWebService() override;

    void Form_Load();
    // The toolbar's commands by button key.
    void Coolbar2_ButtonClick(const QString& schlüssel);
    QAction* Knopf(const QString& schlüssel) const;

    // List commands.
    void WebServiceDateiÖffnen();
    void WebServiceDateiAnfügen();
    void WebServiceSpeichernUnterBefehl();
    // Asks whether to save; answers whether the window closed (a failed save keeps it open).
    bool WebServiceSchließen();
    void DienstNeuAnlegen();
    void AnsichtOptimieren();

    // Capabilities.
    void DienstEinzelnAnfragen();
    void DienstAlleAnfragen();
    void MaßstabUmrechnenBefehl(bool fragen);

    // Layer panel.
    void GridWebService_Event10(int zeile);
    void cmdkListDienstAuswahl_Click(int index);
    void cmdListDienstÜbernehmen_Click();

    // Grid events.
    void GridWebService_ValidateEdit(int zeile, int spalte, QString* text, int* aktion);
    void GridWebService_CellClick(int zeile, int spalte, int knopf, int umschalt);
    void mnuPopUp_Click(int index);
    // The manual request's answer file is shown here (a read-only text view unless set).
    std::function<void(const QString& datei)> AntwortAnzeigen;
    // The context menu is shown here (at the mouse unless set).
    std::function<void()> MenüZeigen;

    QString ListenDatei() const { return listenDatei; }
    const LayerPanel& Panel() const { return panel; }

    QToolBar* Coolbar2 = nullptr;
    DataGrid* GridWebService = nullptr;
    QFrame* FrameListDienst = nullptr;
    QGroupBox* FrameListDienstInnen = nullptr;
    QListWidget* ListDienst = nullptr;
    QPushButton* cmdkListDienstAuswahl[3] = {};
    QPushButton* cmdListDienstÜbernehmen = nullptr;
    QLabel* LabelPlotmanCNF = nullptr;
    QMenu* MenuPopUp = nullptr;
    QList<QAction*> mnuPopUp;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void PanelAnzeigen();
    void PanelAusListe();
    QString listenDatei;
    LayerPanel panel;
    QPoint ziehStart;
};

// Fills a layer list with the panel's titles and marks. The marks are set as ranges in one
// selection: item by item a list of thousands of layers would take seconds.
void LayerListeFüllen(QListWidget& liste, const LayerPanel& panel);
// Sets the marks of the list's entries to `markiert` in one selection.
void LayerListeMarkieren(QListWidget& liste, const std::vector<bool>& markiert);

// Shows the catalogue window modally over `eltern` for the list file.
void WebServiceFensterZeigen(QWidget* eltern, const QString& listenDatei);
// Makes the map's "btnMapService" open this window.
void WebServiceKatalogAnbinden();

#pragma once
// The layer control window: the services of the list (gridDienste), the chosen services in
// drawing order (gridAuswahlDienste) with their switches and display settings, the layers of
// the shown service (gridLayer), quick selections, the slide show and the request run that
// lays the chosen services over the map. Modeless, owned by the map window.
#include <QDialog>
#include <memory>

#include "services/layer_lauf.h"

class DataGrid;
class FormMap;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;

// True while a quick selection takes its services (a service may then be taken twice).
inline bool SchnellauswahlLäuft = false;

class FormMapLayerControl : public QDialog
{
    Q_OBJECT
public:
    // `karte` may be null (tests); `lader` replaces the network downloader (tests).
    explicit FormMapLayerControl(FormMap* karte, std::unique_ptr<LayerLader> lader = nullptr,
                                 QWidget* eltern = nullptr);
    ~FormMapLayerControl() override;

    // The start: false when the list file is missing or cannot be set up (the window then
    // closes itself after its message).
    bool Form_Load();
    void Form_Unload();

    // The request run (button "Tessaro", the map build and the slide show).
    void cmdTessaro_Click();
    // The column check of every grid that loads the list.
    static bool SpalteVorhanden(DataGrid* grid, const QString& schlüssel, bool hinzufügen, const QString& art);

    void AuswahlDienstKlick(int zeile, int spalte, int knopf, int umschalt, bool ohneRefresh);
    void gridLayer_CellClick(int zeile);
    void gridDienste_Event27(int zeile);
    void gridAuswahlDienste_RowChange(int zeile);
    void gridAuswahlDienste_HeaderClick(int spalte);
    void mnuPopUp_Click(int index);
    void TransparenzSetzen();
    void HelligkeitSetzen();
    void KontrastSetzen();
    void cmdBitmapReset_Click();
    void cmdDatenÜbernehmen_Click();
    void chkDemoKatavo_Click();
    void DemoTimer_Timer();
    void VorlagenLaden();
    void cmbVorlageWMSDienstVorlage_Click();
    void cmbVorlageWMSDienstAdd_Click();
    void cmbVorlageWMSDienstRefresch_Click();
    void cmbVorlageWMSDienstDel_Click();
    void cmbVorlageWMSDienstEdit_Click();

    // The files the window works on (set before Form_Load; defaults from the program).
    QString listenDatei;
    QString schnellwahlDatei;
    QString arbeitsordner;

    EbenenLauf& Lauf() { return *lauf; }
    bool FensterBeschäftigt = false;
    int DemoEbeneNr = 0;

    DataGrid* gridDienste;
    DataGrid* gridAuswahlDienste;
    DataGrid* gridLayer;
    DataGrid* GridWebService;   // working copy of the list file for the write-back (hidden)
    QPushButton* cmdTessaro;
    QPushButton* cmdDatenÜbernehmen;
    QPushButton* cmdWmsDienstSpeichern;
    QCheckBox* chkEWmsAufrufTessaro;
    QCheckBox* chkInfoNurMarkiert;
    QCheckBox* chkDemoKatavo;
    QLineEdit* txtWMSDienstAbbruchAnfrage;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label14;
    QLabel* txtgridLayerCaption;
    QProgressBar* sevProgressBar;
    QTimer* DemoTimer;
    QFrame* sevFrame1;
    QSlider* Transparenz;
    QSlider* Helligkeit;
    QSlider* Kontrast;
    QLabel* lblTransparenz;
    QLabel* lblHelligkeit;
    QLabel* lblKontrast;
    QPushButton* cmdBitmapReset;
    QComboBox* cmbVorlageWMSDienstVorlage;
    QComboBox* cmbVorlageWMSDienst;
    QComboBox* cmbBatchWMSAnfrage;   // the run's request list (hidden)
    QPushButton* cmbVorlageWMSDienstAdd;
    QPushButton* cmbVorlageWMSDienstRefresch;
    QPushButton* cmbVorlageWMSDienstDel;
    QPushButton* cmbVorlageWMSDienstEdit;
    QMenu* MenuPopUp;
    QFrame* Line2;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Fehler(const QString& beschreibung);
    void ZeileZeigen(int zeile, bool ohneRefresh);
    void SliderSetzen(QSlider* s, QLabel* l, const QString& spalte);
    void LayerLeeren();
    bool Gesperrt() const;
    FormMap* karte;
    std::unique_ptr<EbenenLauf> lauf;
    bool entladen = false;
};

// Registers the layer control and legend windows with every map window.
void LayerControlAnbinden();
// The layer control window of the map when it is loaded, else nullptr.
FormMapLayerControl* LayerControlWennGeladen();

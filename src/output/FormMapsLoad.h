#pragma once
// The tile window: cuts an area of the map into square web map tiles at one scale
// (computation), lets the user narrow the choice (list ticks, map clicks), downloads the
// ticked tiles with world files and a GEOgraf raster list, and keeps the job's geometry in a
// restore file. The window wires its controls to the handlers below; the arithmetic and
// texts live in kachel_geometrie.h, the tile table in kachel_tabelle.h and the downloads
// in kachel_lader.h.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "database/dao.h"
#include "output/kachel_karte.h"
#include "output/kachel_lader.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

class FormMapsLoad : public QDialog
{
public:
    explicit FormMapsLoad(KachelKarte& karte, QWidget* eltern = nullptr);
    ~FormMapsLoad() override;

    void Form_Load();
    void Form_Unload();
    // Loaded and not closed since (hiding keeps the job).
    bool Geladen() const { return geladen; }
    void cmdEnde_Click();
    void cmdAbbruch_Click();
    void comboDienst_Click();
    void ListDienst_MouseUp();
    void BtnMapsLoad_Click();
    void comboMaßstabMap_Change();
    void comboMaßstabMap_Click();
    void txtMapsEbene_Change();
    void txtMapBreiteHöhePix_Change();
    void BreiteHöheMinus_Click();
    void BreiteHöhePlus_Click();
    void txtBitmapFaktor_KeyPress(int taste);
    void sevFormat_Click(int index);
    void BtnMapsLoadZielPfad_Click();
    void ChkMapKachelnBearbeiten_Click();
    void Timer2_Timer();

    // The computation.
    void cmdMapBerechne_Click();
    // The selection: the list's tick event reads the row's tick as the state being left
    // (a list that reports before the change; the window's own list reports after it).
    void GridMapsLoad_RowCheckChange(int zeile);
    void cmdMapAuswahlReverse_Click();
    // A click on the map while the edit mode is on (map coordinates).
    void MapKachelnBearbeitenFunction(double x, double y, Datenbank& db);
    // The download run.
    void cmdMapAnfrage_Click();
    // Reading a restore file.
    void BtnMapsLoadWiederherstellen_Click();

    // The requests of the last run (one entry per row: request ";" image path, or "ohne").
    const QStringList& Anfrageliste() const { return cmbBatchWMSAnfrage; }
    // Per row (1-based) the image path saved since the last computation; empty for none.
    const std::vector<QString>& Gespeichert() const { return gespeichert; }
    // The downloader of the last run (for the run's own loops and for tests).
    KachelLader* Lader() { return lader.get(); }
    // Called in every round of the run's loops (tests press "Abbruch" here).
    std::function<void()> RundenHaken;

    // Controls.
    QComboBox* comboDienst;
    QListWidget* ListDienst;
    QPushButton* BtnMapsLoad;
    QComboBox* comboMaßstabMap;
    QLineEdit* txtMaßstabMapFrei;
    QLineEdit* txtMapBreiteHöhePix;
    QPushButton* BreiteHöheMinus;
    QPushButton* BreiteHöhePlus;
    QLineEdit* txtBitmapFaktor;
    QLineEdit* txtMapsEbene;
    QCheckBox* chkVisAnzMap;
    QCheckBox* chkMeridianKZ;
    QRadioButton* sevFormat0;
    QRadioButton* sevFormat1;
    QCheckBox* PngSW;
    QCheckBox* chkProtokoll;
    QPushButton* BtnMapsLoadZielPfad;
    QLabel* lblMapsLoadXMLZielOrdner;
    QPushButton* BtnMapsLoadWiederherstellen;
    QPushButton* cmdMapBerechne;
    QPushButton* cmdMapAuswahlReverse;
    QCheckBox* ChkMapKachelnBearbeiten;
    QPushButton* cmdMapAnfrage;
    QPushButton* cmdAbbruch;
    QPushButton* cmdEnde;
    DataGrid* GridMapsLoad;
    QProgressBar* ProgressBar;
    QFrame* xpFrameBitteWarten;
    QLabel* LabelBitteWarten;
    QFrame* FrameMapsLoadOpt;
    QFrame* FrameMapsGo;
    QTimer* Timer2;

protected:
    void closeEvent(QCloseEvent* ereignis) override;

private:
    void WarteRahmenZeigen(bool zeigen, const QString& text);
    QString OrdnerWählen(const QString& titel);
    void RahmenAktiv(bool an);
    void KachelnBerechnen();
    // The tick change of a row, with the state it leaves.
    void HäkchenWechsel(int zeile, bool warAngehakt);
    // Marks on the pan picture.
    void MarkeZeichnen(const QString& Ylu, const QString& Xlu, const QString& Yro, const QString& Xro, const QColor& farbe,
                       bool kreuz);
    void ZeileMarkieren(int zeile, const QColor& farbe);
    int Spalte(const QString& schlüssel) const;
    // Steps of the download run.
    bool LaufEnde(bool abgebrochen);
    void Rasterliste(int ersteZeile);
    void ProtokollZeile(const QString& text);

    KachelKarte& karte;
    QStringList cmbBatchWMSAnfrage;
    std::unique_ptr<KachelLader> lader;
    std::vector<int> laderNummer;   // per row: the downloader's number, -1 for none
    std::vector<QString> gespeichert;
    bool laden = false;
    bool geladen = false;
};

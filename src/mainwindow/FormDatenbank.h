#pragma once
// The main window: the two toolbars, the parcel-and-owner grid GridKatavo with the search,
// column view and clipboard panels below it, the status bar with its six panels, the
// timers that start the deferred jobs, and the exit.
#include "mainwindow/beenden.h"
#include "mainwindow/start.h"
#include "mainwindow/suche.h"

#include <QMainWindow>
#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class SuchPanel;
class Werkzeugleiste;

class FormDatenbank : public QMainWindow, private StartFenster
{
    Q_OBJECT
public:
    explicit FormDatenbank(QWidget* eltern = nullptr);
    ~FormDatenbank() override;

    // The start-up sequence; the window is ready afterwards unless ok is false.
    StartErgebnis Form_Load(const StartUmgebung& u);

    // ---- controls ------------------------------------------------------------------------
    Werkzeugleiste* Coolbar1;
    Werkzeugleiste* Coolbar2;
    QFrame* sevFrameKatavo;
    DataGrid* GridKatavo;
    QFrame* FrameAlbAnfrage;
    SuchPanel* FrameAlbSuchen;
    QGroupBox* FrameSpalteAnordnen;
    QGroupBox* sevFrameZwischenablage;
    QFrame* xpFrameBitteWarten;
    QLabel* LabelBitteWarten;
    QProgressBar* sevWaitBar1;
    QComboBox* ComboSpaltenansicht;
    QComboBox* ComboSpaltenKatavo;
    QMenu* MenuPopUp;
    DataGrid* sevGridXML;
    DataGrid* sevGridPW;
    DataGrid* sevGridNA;
    DataGrid* sevGridDummy;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* TimerEnd;
    // Brings the data file back into panel 2 a while after a passing text took its place.
    QTimer* TimerStatus;
    // The file name of the open dialog (a file dropped on the grid lands here).
    QString CommonDialog1DateiName;

    // The shared state of the search and the stamp numbering.
    SuchZustand zustand;

    // ---- operations ----------------------------------------------------------------------
    // Panel 2 names the data file (ImportDatei), which the file-bound commands go by; any
    // other text there (a selection count, a progress, "alle Marker erzeugt") is passing:
    // the data file comes back when TimerStatus runs out.
    void Statustext(int panel, const QString& text);
    QString Panel(int panel) const;
    // Panel 2 names the data file at once.
    void DatendateiZeigen();
    // A load begins: what the panels said of the last one (its progress, counts, selection)
    // goes; panel 2 names the file the rows come from, each reader writes the rest.
    void LadungBeginnt(const QString& datei);
    // The grid's rows are part of a delivery only (an import stopped early): the title says so,
    // `grund` after the program's name, until the grid is emptied.
    void TabelleUnvollständig(const QString& grund);
    void FramesSperren(bool enabled);
    // The whole main window enabled or not, while the windows it owns (the map) keep their
    // own state: they are windows of their own beside it, usable while it waits.
    void FensterAktiv(bool aktiv);
    void Form_Resize();
    void ComboColVis();
    void ALBDatenColFormatierung();
    void FeldListeFüllen();
    // Names the land uses of all rows after the catalogue config/ALKIS_Nutzungsart.dat into
    // the column NA-2019 (called by the NAS window's transfer into the grid).
    void NaAnpassung2019();
    // Answers false when the user declined.
    bool Beenden_Click();
    // The close request; answers true when the close is cancelled. Mode 0: the user
    // closes the window.
    bool Form_QueryUnload(int unloadMode);
    void Info_Click();
    void mnuPopUp_Click(int index);
    void LadeoptionenZeigen();
    // The WFS access data in memory (the cells "user" and "pw" of row 1 of sevGridPW).
    WfsZugangDaten WfsZugang() const;

    void Coolbar1_ButtonClick(const QString& schlüssel);
    void Coolbar1_ButtonMenuClick(int index, const QString& menüSchlüssel);
    void Coolbar2_ButtonClick(const QString& schlüssel);
    void Coolbar2_ButtonMenuClick(int index, const QString& menüSchlüssel);

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void TimerEnd_Timer();

    // Replaceable for tests: opening a document, the end of the process.
    std::function<void(const QString&)> öffnen;
    BeendenUmgebung beenden;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // StartFenster
    void FensterTitel(const QString& titel) override;
    void ZwischenablageZeigen() override;
    void MenüFarben() override;
    void Statusleiste() override;
    void Spaltenansichten(const QStringList& namen) override;
    void HilfsGrids() override;
    void WfsZugang(const WfsZugangDaten& daten) override;
    void GridsEinrichten() override;
    void Befehlszeile(const Befehlszeilenergebnis& e) override;
    void Abschluss() override;

    void Anlegen();
    void GridEreignisseVerbinden();
    void VerfügbarkeitSetzen();
    void ToolbarsAktiv(bool an);
    void Öffnen(const QString& pfad);

    void TitelZeigen();

    QList<QLabel*> panels;
    QString titel = QStringLiteral("Katavo");   // the program's name and version
    QString unvollständig;    // what is missing of the grid's table; empty: nothing known
    QPushButton* ALBDatenSpalteEdit = nullptr;
    QPushButton* ALBDatenSpalteNeu = nullptr;
    QPushButton* ALBDatenFormatierungKnopf = nullptr;
    QPushButton* ALBDatenSpalteMin = nullptr;
    QPushButton* ALBDatenAnsichtManuell = nullptr;
};

// The one main window of the program (nullptr before it exists).
FormDatenbank* Hauptfenster();

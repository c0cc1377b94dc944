#pragma once
// The NAS window: one open NAS working database (from an import or a saved NAS database),
// its tables in the grid GridDAO, the import and export options on four tabs, the running
// log, the toolbar commands and the timer-driven job driver. Modeless, without owner; one
// instance at a time (FormALKISInstanz), created and unloaded by the main window.
#include "nasimport/naseinlesen.h"
#include "nasimport/window/eigene_dateien.h"
#include "nasimport/window/naszustand.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;

class FormALKIS : public QWidget
{
    Q_OBJECT
public:
    explicit FormALKIS(const NASHauptfensterZugang& zugang, QWidget* eltern = nullptr);
    ~FormALKIS() override;

    // ---- controls ------------------------------------------------------------------------
    QToolBar* Coolbar2;
    QTabWidget* sevTabStripAlkis;
    QPlainTextEdit* txtALKISErr;
    QPushButton* btnClearInfoManager;
    QCheckBox *chkKatavoSuchbegriffGemarkung, *chkWriteAlkisProtokolldatei, *chkNutzung_tatsächlich,
        *chkAlkisAnschrift, *chkSQLAbfrage;
    QCheckBox *chkMitNaBerechnung, *chkMitFlächenAnpassung, *chkQuickNaBerechnung, *chkQuickBSBerechnung,
        *chkQuickBROBBerechnung, *chkQuickLWBerechnung, *chkSVGlöschen;
    QCheckBox *chkALKISDXFmitSchraffur, *chkALKISDXFmitPunktbeschriftung, *chkALKISDXFmitSachdaten,
        *chkSQLMeridianKZ, *chkSQLGGmitSchraffur;
    QLabel *txtAntragsnr, *txtAlkisSystem, *Label1;
    QComboBox* ComboTbl;
    DataGrid* GridDAO;
    QProgressBar *sevProgressBar1, *sevProgressBar2, *sevProgressBar3, *sevProgressBar4;
    QFrame* xpFrameBitteWarten;
    QLabel* LabelBitteWarten;
    QFrame* xpFrameAlkisGg;
    QLabel* Label2;
    QTimer *Timer1, *Timer2, *Timer3;

    // A toolbar button or drop-down entry by its key (nullptr when there is none).
    QAction* Knopf(const QString& schlüssel) const;

    // ---- start-up and state ----------------------------------------------------------------
    void Form_Load();
    bool NASDateiPrüfen(const QString& titel);
    // Opens ImportDatei as NAS database; `befehl`: the toolbar command's variant.
    bool NASDatenbankÖffnen(bool befehl);
    // A NAS database is open (the database has a table AP_PTO).
    bool NASDatenbankOffen() const;
    // The compiled table Alkis of the open NAS database holds a row.
    bool AlkisTabelleGefüllt() const;
    // Shows the import options dialog modal; answers true when the import was started.
    bool OptionenZeigen();

    // The log (time, text, CR LF) and the protocol beside ImportDatei.
    void Log(const QString& text);
    void Protokoll(const QString& text);
    // A line as it stands into the log box: the one way into it, through the last guard.
    void LogZeileAnfügen(const QString& zeile);
    // Into the log and, in an unattended run, onto the error output, where the script that
    // started the run reads it also when the run succeeds: an output of the running export
    // that cannot be written, or what the export left out of it.
    void AusgabeFehler(const QString& text);
    // The busy display: wait frame, hourglass, window and option controls disabled.
    void Beschäftigt(bool an, const QString& text = QString());

    // ---- commands ----------------------------------------------------------------------------
    void Coolbar2_ButtonClick(const QString& schlüssel);
    void Coolbar2_ButtonMenuClick(const QString& menüSchlüssel);
    void sevTabStripAlkis_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // Table view: the table named in ComboTbl into GridDAO; the filter bar's search.
    void ComboTbl_Click();
    void GridDAO_ColumnSearch(int spalte);
    void SpaltenansichtVereinfachen();

    // Compilation and transfer into the main grid, save-as and export.
    void AuswahlNaBerechnung();
    void ALKISZusammenstellung();
    void ALKISnachKatavo();
    void ALKISspeichernUnter();

    // The close request; answers true when the close is cancelled (mode 0: the user).
    bool Form_QueryUnload(int unloadMode);
    // Unloads the window (deletes it later, after the command that runs); the main window is
    // enabled again.
    void Entladen();
    // Runs a command of the window's controls or timers; an unload meanwhile waits for its end.
    void Befehl(const std::function<void()>& befehl);

    // The log box's text.
    QString LogText() const;
    // Whether the last batch run failed (for the exit code).
    bool batchFehlgeschlagen = false;
    // The file the last export wrote: the GRAFBAT file, or the drawing of a DXF job (whose
    // intermediate GRAFBAT file lies in the working folder). The end of an unattended run names
    // its files by it.
    QString exportZiel;
    // What the last import of the window gave (how far it read, where it stopped).
    NasImportErgebnis importErgebnis;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Anlegen();
    void OptionsregelnVerbinden();
    void ZusammenstellungAnbinden();
    void BatchAbschluss(bool importOk);
    void TabelleLaden(const QString& tabelle, const QString& bedingung, const std::vector<Wert>& werte);
    bool Speichern(int typ, const QString& ziel);
    void MainAktivieren();

    NASHauptfensterZugang zugang;
    QString gezeigteTabelle;
    std::vector<int> spaltenArten;   // 0 text (prefix match), 1 number (>=), per GridDAO column
    bool schließtDurchCode = false;
    int befehle = 0;              // commands running (they may nest through yields)
    bool entladenFällig = false;  // unloaded while one ran: deleted when the last ends
    EigeneDateien eigeneDateien;  // what the window made beside the user's files (the import's protocol)
};

// The instance in force, or nullptr.
FormALKIS* FormALKISInstanz();

// The options dialog's rule and the window's rules work on check boxes that hold 0 and 1.
int Wert01(const QCheckBox* box);
void Setzen01(QCheckBox* box, int wert);

// The filter bar's condition for a column: a prefix match for text columns (art 0), a
// comparison ">=" for the others; the value is bound. Empty text: no condition.
QString FilterBedingung(const QString& feld, int art, const QString& text, Wert* wert);

// The batch target: the NAS file's folder and name up to the name's first "." followed by
// ".out" (GRAFBAT) or ".dxf" (DXF).
QString BatchZielDatei(const QString& nasDatei, bool dxf);

#pragma once
// The import options dialog: what happens with a NAS file after it is read (only into the
// NAS window, straight into the main grid with or without the area computation, or straight
// to GRAFBAT or DXF). Every choice goes at once onto the NAS window's same-named boxes or
// into the shared switches; the import button starts the window's job driver. Closing the
// dialog in any other way (its close box, Escape) cancels the import.
#include <QDialog>

class FormALKIS;
class QCheckBox;
class QPushButton;
class QRadioButton;

class FormNasDarstellung : public QDialog
{
    Q_OBJECT
public:
    explicit FormNasDarstellung(FormALKIS* fenster);

    QRadioButton* NASOption[4];
    QCheckBox *chkNaBerechnung, *chkQuickNaBerechnung, *chkQuickBSBerechnung, *chkQuickBROBBerechnung,
        *chkQuickLWBerechnung, *chkSQLGGmitSchraffur, *chkSQLDXFmitPunktbeschriftung, *chkSQLDXFmitSachdaten,
        *chkKatavoSuchbegriffGemarkung, *chkWriteAlkisProtokolldatei;
    QPushButton *FormNasEinlesenAbbruch, *FormNasEinlesen;

    void NASOption_Click(int index);
    void FormNasEinlesen_Click();
    void FormNasEinlesenAbbruch_Click();
    // Shows the dialog modal (through the program's modal runner) and sets NASImportAbbruch
    // unless the import button was pressed.
    void Ausführen();

private:
    void QuickRegel(int x, bool an);
    void SchraffurÜbergeben();
    FormALKIS* f;
    bool gestartet = false;
};

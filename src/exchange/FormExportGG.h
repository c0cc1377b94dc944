#pragma once
// The options dialog of the grid-row export to GEOgraf: the output columns and their
// order, the preset, layer and kind of the written elements, the meridian code and two
// switches. It hands its choices back through the options of exchange/geograf_optionen.h.
// Closing it by its frame counts as "Abbruch".
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The field text of Ebene and Art: the leading number, rounded down, without sign.
QString GGZahlfeldNormalisieren(const QString& text);
// The meridian code of a field text: the number rounded to a whole number (halves to the
// even neighbour); empty for 0.
QString GGMeridianAusFeld(const QString& text);

class FormExportGG : public QDialog
{
    Q_OBJECT
public:
    explicit FormExportGG(QWidget* eltern = nullptr);

    QGroupBox* sevFrame1;
    QGroupBox* sevFrame2;
    QListWidget* ListAlleSpalten;
    QListWidget* ListAusgabeSpalten;
    QPushButton* cmdAllesAuswählen;
    QPushButton* cmdAllesAbwählen;
    QPushButton* cmdAL;
    QRadioButton* optAusgabeBeschreibung[5];
    QLineEdit* txtGGEbene;
    QLineEdit* txtGGArt;
    QLineEdit* txtGGMKZ;
    QCheckBox* chkFührendeNullenEntfernen;
    QCheckBox* chkAllesEineZeile;
    QPushButton* Command1;
    QPushButton* cmdWeiter;

    // The handlers, callable as the controls call them.
    void Form_Load();
    void ListAlleSpalten_Click(int index);
    void ListAusgabeSpalten_Click(int index);
    void cmdAllesAuswählen_Click();
    void cmdAllesAbwählen_Click();
    void cmdAL_Click();
    void optAusgabeBeschreibung_Click(int index);
    void txtGGArt_Change();
    void txtGGEbene_Change();
    void txtGGMKZ_Change();
    void cmdWeiter_Click();
    void Command1_Click();
    void reject() override;   // the frame's close button and Escape: "Abbruch"

private:
    void Normalisieren(QLineEdit* feld);
    void Hinzufügen(int nummer, const QString& schlüssel);
};

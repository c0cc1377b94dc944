#pragma once
// The load options dialog shown before ALB data are loaded into the main grid: complete or
// partial WLDGE read, one row per parcel or per owner, the name order, the full actual
// land use and the simplified parcel search. Its results are the shared flags of
// hauptzustand.h; closing it with the window's close box counts as "Abbruch".
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class FormDatenbankDarstellung : public QDialog
{
    Q_OBJECT
public:
    explicit FormDatenbankDarstellung(QWidget* eltern = nullptr);

    QGroupBox* sevFrame2;
    QCheckBox* chkKatavoSuchbegriffGemarkung;
    QCheckBox* ALBNutzungTasächlich;
    QCheckBox* chkAlbTeilweise;
    QCheckBox* chkAlbKomplett;
    QCheckBox* ALBNameVornameUmdrehen;
    QGroupBox* sevFrameDatendarstellung;
    QRadioButton* EigentümerJeFlurstück1;
    QRadioButton* EigentümerJeFlurstück2;
    QPushButton* CmdEigentümerJeFlurstück;
    QPushButton* cmdAbbruch;

    void Form_Load();
    void chkAlbKomplett_Click();
    void chkAlbTeilweise_Click();
    void EigentümerJeFlurstück_Click(int index);
    void ALBNameVornameUmdrehen_Click();
    void ALBNutzungTasächlich_Click();
    void CmdEigentümerJeFlurstück_Click();
    void cmdAbbruch_Click();

protected:
    void reject() override;   // the close box and Escape: as "Abbruch"

private:
    bool geladen = false;
};

// Shows the dialog modally over `eltern` (ImportFormat and ImportXMLFormat set before).
void LadeoptionenZeigen(QWidget* eltern);

#pragma once
// The column choice dialog "ALB-Daten Ansicht": a sorted list of the column keys with a
// tick per shown column. It works on the hand-over of the caller only.
#include "mainwindow/spaltenansicht.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class FormALBAnsicht : public QDialog
{
    Q_OBJECT
public:
    FormALBAnsicht(AnsichtAuswahl& auswahl, QWidget* eltern = nullptr);

    QListWidget* ListALBDatenAnsicht;
    QPushButton* chkAllesAuswählen;
    QPushButton* chkAllesAbwählen;
    QPushButton* ALBDatenAnsichtÜbernehmen;
    QPushButton* cmdAbbruch;

    void Form_Load();
    void chkAllesAuswählen_Click();
    void chkAllesAbwählen_Click();
    void ALBDatenAnsichtÜbernehmen_Click();
    void cmdAbbruch_Click();

private:
    AnsichtAuswahl& a;
};

// Shows the dialog modally over `eltern` (the usual `dialog` argument of
// ALBDatenAnsichtManuell_Click).
void FormALBAnsichtZeigen(AnsichtAuswahl& auswahl, QWidget* eltern);

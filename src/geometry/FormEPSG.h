#pragma once
// The modal dialog that lets the user choose the coordinate reference system of NAS data
// when none could be assigned. It lists the entries of ALKIS_EPSG.dat and leaves the chosen
// value in `EPSGAuswahl`.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

class FormEPSG : public QDialog
{
    Q_OBJECT
public:
    // Loads the list from `pfad` (empty: the list file beside the program).
    explicit FormEPSG(QWidget* owner = nullptr, const QString& pfad = {});

    // Shows the dialog modally over `owner` and returns `EPSGAuswahl` (empty when closed
    // without a choice). An unattended run shows nothing and returns the empty text.
    static QString Auswählen(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ListEPSG = nullptr;
    QPushButton* EPSGÜbernehmen = nullptr;
    QTimer* Timer1 = nullptr;

    void Form_Load(const QString& pfad);
    void Timer1_Timer();
    void EPSGÜbernehmen_Click();
};

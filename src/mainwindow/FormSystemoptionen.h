#pragma once
// The system options dialog: edit one of the configuration files after a time-stamped
// backup copy, back the configuration folder up into a ZIP archive, and restore it from
// one. It opens only when the program may write into the folder.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FormOptionenSystem : public QDialog
{
    Q_OBJECT
public:
    explicit FormOptionenSystem(QWidget* eltern = nullptr, const QString& configOrdner = QString());

    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* ComboOptAlkisEditDat;         // the edit field of the always-open list
    QListWidget* ComboOptAlkisEditDatListe;
    QPushButton* cmdSicherung;
    QPushButton* smdZurück;
    QPushButton* btnOptAlkisEditDat;
    QPushButton* Command1;

    // The write test; false (after its message) when the dialog must not open.
    bool Form_Load();
    // Answers the path of the backup copy; empty when nothing was opened.
    QString btnOptAlkisEditDat_Click();
    bool cmdSicherung_Click();
    bool smdZurück_Click();
    void Command1_Click();

    QString Konfigurationsordner() const { return config; }
    // Opens a file with its program (tests replace it).
    std::function<void(const QString&)> öffnen;

private:
    QString config;   // ends in "/"
};

// The toolbar entry "Voreinstellungen System": the write test, then the dialog modally.
void FormOptionenSystemZeigen(QWidget* eltern);

#pragma once
// The about box: the program's version and the notice on the program, the public map
// services it uses and the clipping library of the area computation.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Katavo V<major>.<minor>(<revision>)".
QString InfoVersionText(int haupt, int neben, int revision);
// The licence text of the clipping library: config/Clipper_License.txt beside the program
// (the folder the program works in, else the executable's own).
QString ClipperLizenzDatei();
// The fixed notice text; its last sentence names the licence file.
QString InfoHinweisText(const QString& lizenzDatei = ClipperLizenzDatei());

class FormInfo : public QDialog
{
    Q_OBJECT
public:
    explicit FormInfo(QWidget* eltern = nullptr);

    QPlainTextEdit* Text1;
    QLabel* lblVersion;
    QPushButton* cmdInfoWeiter;

    void Form_Load();
    void cmdInfoWeiter_Click();
};

// Info_Click: shows the box modally over `eltern` and returns when it is closed.
void InfoZeigen(QWidget* eltern);

#pragma once
// The small progress window of XML loads: a label, a progress bar and a wait bar.
#include <QDialog>

class QLabel;
class QProgressBar;

class FormXMLReaderFortschritt : public QDialog
{
    Q_OBJECT
public:
    explicit FormXMLReaderFortschritt(QWidget* parent = nullptr);
    QLabel* labelXMLReaderFortschritt;
    QProgressBar* FormXMLReaderProgressBar;
    QProgressBar* FormXMLReaderWaitBar;   // a busy bar; WaitBarStarten sets it running
    void WaitBarStarten();
};

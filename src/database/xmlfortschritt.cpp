/*
 * Builds a small non-modal window with a line of text and two progress bars, and hands out one
 * shared instance of it. The constructor sets up all widgets, so the text and bars exist as soon
 * as XMLReaderFortschritt returns; that call creates the window but does not show it.
 */
#include "database/xmlfortschritt.h"
#include "database/xmltabelle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include "common/klartext.h"

FormXMLReaderFortschritt::FormXMLReaderFortschritt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormXMLReaderFortschritt"));
    setWindowTitle(QStringLiteral("Katavo"));
    setModal(false);
    auto* rahmen = new QGroupBox(this);
    auto* innen = new QVBoxLayout(rahmen);
    labelXMLReaderFortschritt = new QLabel(QStringLiteral("Bitte warten..."), rahmen);
    KlartextLabel(labelXMLReaderFortschritt);   // progress texts name files and tables
    labelXMLReaderFortschritt->setObjectName(QStringLiteral("labelXMLReaderFortschritt"));
    FormXMLReaderProgressBar = new QProgressBar(rahmen);
    FormXMLReaderProgressBar->setObjectName(QStringLiteral("FormXMLReaderProgressBar"));
    FormXMLReaderWaitBar = new QProgressBar(rahmen);
    FormXMLReaderWaitBar->setObjectName(QStringLiteral("FormXMLReaderWaitBar"));
    FormXMLReaderWaitBar->setTextVisible(false);
    innen->addWidget(labelXMLReaderFortschritt);
    innen->addWidget(FormXMLReaderProgressBar);
    innen->addWidget(FormXMLReaderWaitBar);
    auto* außen = new QVBoxLayout(this);
    außen->addWidget(rahmen);
}

// An empty range from 0 to 0 makes Qt show a moving busy bar instead of a percentage.
void FormXMLReaderFortschritt::WaitBarStarten() { FormXMLReaderWaitBar->setRange(0, 0); }

FormXMLReaderFortschritt& XMLReaderFortschritt()
{
    // QPointer turns null when the window is destroyed, so the next call builds a new one.
    static QPointer<FormXMLReaderFortschritt> fenster;
    if (!fenster)
        fenster = new FormXMLReaderFortschritt();
    return *fenster;
}

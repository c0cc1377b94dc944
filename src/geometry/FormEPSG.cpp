/*
 * Builds the selection dialog in code, fills its list from the entry file and hands the result
 * back through the shared text EPSGAuswahl. Loading the list empties EPSGAuswahl, and only the
 * button or a double click writes to it afterwards, so closing the window in another way leaves it
 * empty. Auswählen runs the whole cycle and reads the shared text once the modal loop has ended.
 */
#include "geometry/FormEPSG.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/global.h"
#include "common/klartext.h"
#include "geometry/epsg.h"

FormEPSG::FormEPSG(QWidget* owner, const QString& pfad) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormEPSG"));
    setWindowTitle(QStringLiteral("manuelle Auswahl EPSG-System"));
    setModal(true);

    Label1 = KlartextLabelNeu(
        QStringLiteral("Den NAS-Daten konnte nicht eindeutig ein EPSG- System zugeordnet werden. "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = KlartextLabelNeu(
        QStringLiteral("Bei der EPSG-Auswahl 0000_0 kann der Tessaro eventuell nicht korrekt ausgeführt werden."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label3 = KlartextLabelNeu(QStringLiteral("Auswahl EPSG-System:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ListEPSG = new QListWidget(this);
    ListEPSG->setObjectName(QStringLiteral("ListEPSG"));
    EPSGÜbernehmen = new QPushButton(QStringLiteral("übernehmen"), this);
    EPSGÜbernehmen->setObjectName(QStringLiteral("EPSGÜbernehmen"));
    EPSGÜbernehmen->setAutoDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(ListEPSG, 1);
    layout->addWidget(EPSGÜbernehmen, 0, Qt::AlignRight);
    resize(420, 320);

    connect(Timer1, &QTimer::timeout, this, &FormEPSG::Timer1_Timer);
    connect(EPSGÜbernehmen, &QPushButton::clicked, this, &FormEPSG::EPSGÜbernehmen_Click);
    connect(ListEPSG, &QListWidget::itemDoubleClicked, this, &FormEPSG::EPSGÜbernehmen_Click);

    // Loading has to come last because Form_Load uses ListEPSG and Timer1, which are null until
    // they are created above.
    Form_Load(pfad.isEmpty() ? EPSGDateiPfad() : pfad);
}

void FormEPSG::Form_Load(const QString& pfad)
{
    EPSGAuswahl.clear();
    ListEPSG->clear();
    ListEPSG->addItems(EPSGListeLesen(pfad));
    // The second entry is the usual choice; a list of one entry selects that one.
    if (ListEPSG->count() > 1)
        ListEPSG->setCurrentRow(1);
    else if (ListEPSG->count() == 1)
        ListEPSG->setCurrentRow(0);
    Timer1->start();
}

void FormEPSG::Timer1_Timer()
{
    // The timer is a repeating one, so it is stopped on its first tick, 100 ms after loading;
    // otherwise the focus would jump back to the button ten times a second.
    Timer1->stop();
    EPSGÜbernehmen->setFocus();
}

void FormEPSG::EPSGÜbernehmen_Click()
{
    const QListWidgetItem* eintrag = ListEPSG->currentItem();
    // A row can be current without being selected, and then counts as no choice. The dialog is
    // accepted in either case, so callers have to test the text and not the dialog result.
    EPSGAuswahl = eintrag && eintrag->isSelected() ? EPSGWertAusEintrag(eintrag->text()) : QString();
    accept();
}

QString FormEPSG::Auswählen(QWidget* owner)
{
    // Cleared before the batch test, so that an unattended run does not leave the choice of an
    // earlier dialog behind.
    EPSGAuswahl.clear();
    if (BatchStill)
        return {};
    FormEPSG dialog(owner);
    dialog.exec();
    return EPSGAuswahl;
}

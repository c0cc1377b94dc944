/*
 * Lets the user tick which columns to show and writes the answer into the caller's hand-over
 * struct. The constructor builds the controls and then fills the list from the struct; the two
 * selection buttons change ticks only. Nothing but "weiter" writes names and flags back, so until
 * then the struct keeps the caller's column data.
 */
#include "mainwindow/spaltenauswahl.h"

#include "common/dialognamen.h"
#include "mainwindow/spalten.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog keeps a reference to the hand-over, which must therefore outlive it.
FormALBAnsicht::FormALBAnsicht(AnsichtAuswahl& auswahl, QWidget* eltern) : QDialog(eltern), a(auswahl)
{
    setObjectName(QStringLiteral("FormALBAnsicht"));
    setWindowTitle(QStringLiteral("ALB-Daten Ansicht"));
    ListALBDatenAnsicht = new QListWidget(this);
    // The divisions give a minimum of 217 by 499 pixels.
    ListALBDatenAnsicht->setMinimumSize(3255 / 15, 7485 / 15);
    ListeEscaptZeigen(ListALBDatenAnsicht, Listenart::Wort);   // column names: a delivery's own
    chkAllesAuswählen = new QPushButton(QStringLiteral("alles"), this);
    chkAllesAuswählen->setToolTip(QStringLiteral("alles anwählen"));
    chkAllesAbwählen = new QPushButton(QStringLiteral("ohne"), this);
    chkAllesAbwählen->setToolTip(QStringLiteral("alles abwählen"));
    ALBDatenAnsichtÜbernehmen = new QPushButton(QStringLiteral("weiter"), this);
    cmdAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    auto* knöpfe = new QHBoxLayout;
    for (QPushButton* k : {chkAllesAuswählen, chkAllesAbwählen, ALBDatenAnsichtÜbernehmen, cmdAbbruch}) {
        // Without auto-default, pressing Enter in the list does not trigger one of these buttons.
        k->setAutoDefault(false);
        knöpfe->addWidget(k);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(ListALBDatenAnsicht);
    l->addLayout(knöpfe);
    connect(chkAllesAuswählen, &QPushButton::clicked, this, [this] { chkAllesAuswählen_Click(); });
    connect(chkAllesAbwählen, &QPushButton::clicked, this, [this] { chkAllesAbwählen_Click(); });
    connect(ALBDatenAnsichtÜbernehmen, &QPushButton::clicked, this, [this] { ALBDatenAnsichtÜbernehmen_Click(); });
    connect(cmdAbbruch, &QPushButton::clicked, this, [this] { cmdAbbruch_Click(); });
    // Filling comes last because it needs the list widget created above.
    Form_Load();
}

void FormALBAnsicht::Form_Load()
{
    a.AnsichtAbgebrochen = false;
    ListALBDatenAnsicht->clear();
    const int n = a.AnsichtSpaltenAnzahl;
    // The list is sorted: entries are put at their alphabetical place.
    QStringList namen;
    // The names are sorted in a copy, so names and flags in the hand-over stay paired by index.
    for (int k = 1; k <= n; ++k)
        namen << a.AnsichtSpaltenNamen[std::size_t(k)];
    std::stable_sort(namen.begin(), namen.end(),
                     [](const QString& x, const QString& y) { return ListenVergleich(x, y) < 0; });
    for (const QString& name : namen) {
        auto* e = new QListWidgetItem(name, ListALBDatenAnsicht);
        e->setFlags(e->flags() | Qt::ItemIsUserCheckable);
        e->setCheckState(Qt::Unchecked);
    }
    // Sorting breaks the link between row and index, so ticks are found by name. With "Flur" shown
    // and "Fläche" hidden, row 0 is "Fläche" without a tick and row 1 "Flur" with one. If a name
    // occurs twice, one shown entry ticks both rows.
    for (int i = 0; i < ListALBDatenAnsicht->count(); ++i)
        for (int k = 1; k <= n; ++k)
            if (ListALBDatenAnsicht->item(i)->text() == a.AnsichtSpaltenNamen[std::size_t(k)] &&
                a.AnsichtSpaltenSichtbar[std::size_t(k)])
                ListALBDatenAnsicht->item(i)->setCheckState(Qt::Checked);
    if (ListALBDatenAnsicht->count() > 0)
        ListALBDatenAnsicht->setCurrentRow(0);
}

void FormALBAnsicht::chkAllesAuswählen_Click()
{
    for (int i = 0; i < ListALBDatenAnsicht->count(); ++i)
        ListALBDatenAnsicht->item(i)->setCheckState(Qt::Checked);
}

void FormALBAnsicht::chkAllesAbwählen_Click()
{
    for (int i = 0; i < ListALBDatenAnsicht->count(); ++i)
        ListALBDatenAnsicht->item(i)->setCheckState(Qt::Unchecked);
}

// Rewrites the hand-over in list order, row 0 going to index 1. Name and flag are written
// together, so they stay a pair although the order differs from the one received. The indices fit
// because the list has one row per entry of the hand-over.
void FormALBAnsicht::ALBDatenAnsichtÜbernehmen_Click()
{
    for (int i = 0; i < ListALBDatenAnsicht->count(); ++i) {
        a.AnsichtSpaltenNamen[std::size_t(i) + 1] = ListALBDatenAnsicht->item(i)->text();
        a.AnsichtSpaltenSichtbar[std::size_t(i) + 1] =
            ListALBDatenAnsicht->item(i)->checkState() == Qt::Checked;
    }
    a.AnsichtAbgebrochen = false;
    accept();
}

void FormALBAnsicht::cmdAbbruch_Click()
{
    // The caller decides by this flag, as the dialog's result code is not passed on.
    a.AnsichtAbgebrochen = true;
    reject();
}

void FormALBAnsichtZeigen(AnsichtAuswahl& auswahl, QWidget* eltern)
{
    FormALBAnsicht dialog(auswahl, eltern);
    // Blocks until the dialog closes; the answer is then in `auswahl`.
    dialog.exec();
}

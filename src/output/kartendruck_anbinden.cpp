/*
 * Equips a map window with its paper-format box, print menu and image export. A registered
 * extension function builds the controls, creates a print object for the window and joins the two
 * through hooks: window actions call the print object's routines, and these reach the window only
 * through the callbacks set here. The print object holds the current texts, and its refresh hook
 * copies them into the widgets. Registration has to come before the window is created, otherwise
 * the lookup functions return nullptr.
 */
#include "output/kartendruck_anbinden.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "common/datei.h"
#include "common/klartext.h"
#include "imaging/bild/picturebox.h"
#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
#include "map/druckzustand.h"
#include "output/kartendruck.h"
#include "output/kartenpdf.h"

namespace {

// Ties the print object to the window's lifetime: as a QObject child of the window it is deleted
// with it, so no caller frees it.
class Halter : public QObject
{
public:
    Halter(FormMap& f) : QObject(&f), druck(std::make_unique<Kartendruck>(f.Leinwand(), f.Eingaben()))
    {
        // HalterVon finds the holder by this name, so both strings must stay equal.
        setObjectName(QStringLiteral("Kartendruck"));
    }
    std::unique_ptr<Kartendruck> druck;
    QComboBox* combo = nullptr;
};

void Erweitern(FormMap& f)
{
    auto* h = new Halter(f);
    Kartendruck* d = h->druck.get();
    if (f.WebEbenen)
        d->ausgabe = &f.WebEbenen->Ausgabe();   // the web map levels at print resolution

    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("comboMapFormat"));
    for (const Papierformat& p : Papierformate())
        combo->addItem(p.name);
    // Entry 0 is "frei", which is also the initial `comboMapFormat` of the print object, so box
    // and object agree from the start.
    combo->setCurrentIndex(0);
    combo->setToolTip(QStringLiteral("Papierformat"));
    h->combo = combo;
    auto* label = new QLabel;
    KlartextLabel(label);
    label->setObjectName(QStringLiteral("lblPlotboxGröße"));
    // The paper format and the report of the JPEG comment stand on the "Plotbox" page of
    // the options, the report below the format, so that showing it leaves the map picture's
    // size alone.
    auto* seite = qobject_cast<QVBoxLayout*>(f.SeitePlotbox->layout());
    auto* formatZeile = new QHBoxLayout;
    formatZeile->addWidget(combo);
    formatZeile->addWidget(label, 1);
    seite->addLayout(formatZeile);
    QLabel* felder[3];
    for (int i = 0; i < 3; ++i) {
        felder[i] = new QLabel;
        KlartextLabel(felder[i]);   // the map's scale and the paper format's texts
        // i runs from 0 to 2, which gives the names xpStatusBar1Panel4 to xpStatusBar1Panel6,
        // matching Statusfeld4 to Statusfeld6.
        felder[i]->setObjectName(QStringLiteral("xpStatusBar1Panel%1").arg(i + 4));
        f.statusBar()->addWidget(felder[i]);
    }

    for (const auto& [k, tipp] : {std::pair{"btnMapSpeichern", "georeferenzierte Grafik speichern unter"},
                                  std::pair{"btnMapDrucken", "RTF/PDF-Druck"}}) {
        QAction* a = f.Knopf(QString::fromUtf8(k));
        a->setEnabled(true);
        a->setToolTip(QString::fromUtf8(tipp));
    }

    auto* bericht = new QPlainTextEdit;
    bericht->setObjectName(QStringLiteral("txtResult"));
    bericht->setReadOnly(true);
    bericht->setLineWrapMode(QPlainTextEdit::NoWrap);
    seite->addWidget(bericht, 1);

    // The hooks outlive this function, so they capture plain pointers by value; a reference to a
    // local variable would dangle after the return.
    FormMap* fenster = &f;
    d->MapLoad = [fenster] { fenster->MapLoad(); };
    d->txtResultZeigen = [fenster, d, bericht] {
        // The line ends are changed on a copy; `txtResult` itself keeps its CR LF.
        bericht->setPlainText(QString(d->txtResult).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        fenster->TabOptionenWählen();
        fenster->sevTabStripOptionen->setCurrentWidget(fenster->SeitePlotbox);
    };
    // The zoom and the label tool work on the map itself: the dragging copy stays hidden
    // under them.
    d->MovePictureZeigen = [fenster](bool ja) {
        fenster->MovePictureSetzen(ja && !fenster->Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked() &&
                                   !fenster->Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"))->isChecked());
    };
    // The Qt attribute lets the mouse pass through the widget, hence the negation: `ja` means that
    // it takes the mouse.
    d->MovePictureAktiv = [fenster](bool ja) { fenster->PictureMap->setAttribute(Qt::WA_TransparentForMouseEvents, !ja); };
    d->ZoomFensterGedrückt = [fenster] { return fenster->Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked(); };
    d->InfoLösen = [fenster] { fenster->Knopf(QStringLiteral("btnMapInfo"))->setChecked(false); };
    d->KnöpfeLösen = [fenster] {
        for (QAction* a : fenster->Coolbar2->actions())
            if (a->isCheckable())
                a->setChecked(false);
    };
    // `felder` is captured by copy, which copies the array with its three label pointers.
    d->Aktualisieren = [fenster, d, combo, label, felder] {
        fenster->Werkzeuge().MapPlotbox = MapPlotbox;
        // The smallest map picture follows the paper format's differences (the map window's
        // own rule); a window larger than that keeps its size: the map follows the window.
        fenster->MindestgrößeSetzen();
        if (combo->currentText() != d->comboMapFormat) {
            // Setting the text from code must not look like a new choice to listeners of the box,
            // so its signals are blocked until the end of this block.
            const QSignalBlocker sperre(combo);
            combo->setCurrentText(d->comboMapFormat);
        }
        label->setText(d->lblPlotboxGröße);
        felder[0]->setText(d->Statusfeld4);
        felder[1]->setText(d->Statusfeld5);
        felder[2]->setText(d->Statusfeld6);
        fenster->PictureMap->update();
    };
    // Qt keeps override cursors on a stack, so each call with true needs exactly one later call
    // with false.
    d->Mauszeiger = [](bool sanduhr) {
        if (sanduhr)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    d->FormPDFZeigen = [fenster](Kartendruck& druck) {
        FormPDF dialog(druck, fenster);
        dialog.exec();
    };
    d->öffnen = [](const QString& pfad) { DateiExternÖffnen(pfad); };

    // `activated` comes only from a choice by the user, not from setCurrentText. The choice is
    // stored first because the routine takes no argument.
    QObject::connect(combo, &QComboBox::activated, &f, [d, combo] {
        d->comboMapFormat = combo->currentText();
        d->comboMapFormat_Click();
    });
    // The grid is fetched anew at each call, here and in the image export, so that the print
    // object works with the one the map build holds at that moment.
    f.Druckmenü = [fenster, d](const QString& eintrag) {
        d->übergabe = fenster->Aufbau().Übergabe;
        d->Druckmenü(eintrag);
    };
    f.MapSpeichernAls = [fenster, d] {
        d->übergabe = fenster->Aufbau().Übergabe;
        d->MapSpeichernAls();
    };
    f.comboMapFormat_Click = [d] { d->comboMapFormat_Click(); };
    // Runs the paper-format routine again after a map load, with the format still stored in the
    // print object.
    f.NachMapLoad.push_back([d] { d->comboMapFormat_Click(); });
}

Halter* HalterVon(FormMap& f) { return f.findChild<Halter*>(QStringLiteral("Kartendruck"), Qt::FindDirectChildrenOnly); }

}  // namespace

// Each call appends one more entry, so a second call would register the same extension twice.
void KartendruckAnbinden() { FormMap::Erweiterungen.push_back(Erweitern); }

Kartendruck* KartendruckVon(FormMap& f)
{
    Halter* h = HalterVon(f);
    return h ? h->druck.get() : nullptr;
}

QComboBox* comboMapFormatVon(FormMap& f)
{
    Halter* h = HalterVon(f);
    return h ? h->combo : nullptr;
}

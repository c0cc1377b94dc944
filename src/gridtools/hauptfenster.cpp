/*
 * Connects the grid tools to the main window. Umgebung packs the window's grid, status line, wait
 * frame, clipboard and file opening into a GridUmgebung, so the tools work through callbacks
 * instead of the window class. GridWerkzeugeAnbinden registers a function that builds this
 * environment and sets the handler for the 2019 land-use adaptation; both ask for the main window
 * when they run, not when they are registered.
 */
#include "gridtools/hauptfenster.h"

#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/textdatei.h"
#include "gridtools/nutzungsart2019.h"
#include "gridtools/registrieren.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace {

// Without a window the environment is returned as default-made. The callbacks hold the bare
// pointer `f`, so they may be used only while the window exists.
GridUmgebung Umgebung(FormDatenbank* f)
{
    GridUmgebung u;
    if (!f)
        return u;
    u.grid = f->GridKatavo;
    u.status = [f](int panel, const QString& text) { f->Statustext(panel, text); };
    u.warten = [f](bool zeigen, const QString& text) {
        // An empty text leaves the label as it was, so showing or hiding alone needs no text.
        if (!text.isEmpty())
            f->LabelBitteWarten->setText(text);
        f->xpFrameBitteWarten->setVisible(zeigen);
        if (zeigen)
            f->xpFrameBitteWarten->raise();
    };
    u.panels = [f](bool aktiv) { f->FramesSperren(aktiv); };
    u.markierteZeile = &f->zustand.MarkierteZeile;
    u.eigentümerJeFlurstück = f->zustand.EigentümerJeFlurstückWert;
    // The check box is looked up by its object name; if none is found, the default stays. Its
    // state is read now, so a later click does not reach this environment.
    if (auto* ohneNA = f->sevFrameZwischenablage->findChild<QCheckBox*>(QStringLiteral("ZwischenablageNA")))
        u.ohneNutzungsart = ohneNA->isChecked();
    u.zwischenablage = [](const QString& text) {
        if (QClipboard* c = QGuiApplication::clipboard()) {
            if (text.isEmpty())
                c->clear();
            else
                c->setText(text);
        }
    };
    u.öffnen = [f](const QString& pfad) {
        if (f->öffnen)
            f->öffnen(pfad);
        else
            DateiExternÖffnen(pfad);
    };
    u.programmOrdner = ProgrammOrdner;
    return u;
}

}  // namespace

void GridWerkzeugeAnbinden()
{
    GridWerkzeugeRegistrieren([] { return Umgebung(Hauptfenster()); });
    HauptfensterAnbindungen().NaAnpassung2019 = [] {
        FormDatenbank* f = Hauptfenster();
        if (!f)
            return;
        // A missing catalogue reads as the empty text: the rows stay as they are.
        NaAnpassung2019(*f->GridKatavo,
                        DateiLesen(PfadNormalisieren(ProgrammOrdner) + QStringLiteral("/config/ALKIS_Nutzungsart.dat")),
                        Umgebung(f));
    };
}

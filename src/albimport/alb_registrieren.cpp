/*
 * Binds the ALB readers, which know no window, to the main form. Each function registered here
 * looks up the form when a file is opened, wraps it in a fresh set of callbacks and passes these
 * to the reader together with the grid. The callbacks hold the form by reference, so they must not
 * be kept beyond its life. Without a form, or when the load options are cancelled, the answer is
 * false and no file is read by the XML path.
 */
#include "albimport/alb_registrieren.h"

#include "albimport/alb_einlesen.h"
#include "mainwindow/oeffnen.h"
#include "common/datagrid.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/gemflurliste.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/suche.h"

#include <QComboBox>

namespace {

// The main window's side of a load: status panels, options, formatting, view and the
// search widths of the data now in the grid.
AlbUmgebung FensterUmgebung(FormDatenbank& f)
{
    AlbUmgebung u;
    u.status = [&f](int panel, const QString& text) { f.Statustext(panel, text); };
    u.optionen = [&f] {
        f.LadeoptionenZeigen();
        return !DarstellungAbbruch;
    };
    u.formatieren = [&f](DataGrid&) { f.ALBDatenColFormatierung(); };
    u.ansichtSetzen = [&f](DataGrid&, const QString& ansicht) {
        f.ComboSpaltenansicht->setCurrentText(ansicht);
        f.ComboColVis();
    };
    u.gemFlurFüllen = [&f](DataGrid& grid) {
        BoxGemFlurFüllen(grid, f.FrameAlbSuchen->KatavoSuchbegriffGemarkung);
        grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"));
    };
    u.nutzungsNamen = [&f](const std::vector<std::pair<QString, QString>>& namen) {
        f.sevGridNA->ZeilenLeeren();
        for (const auto& [code, nutzung] : namen)
            f.sevGridNA->ZeileHinzufügen(code + QLatin1Char('\t') + nutzung);
    };
    // Index -1 leaves no entry chosen, as filling an empty combo box selects its first one.
    u.gemFlurEinträge = [&f](const QStringList& einträge) {
        QComboBox* box = f.FrameAlbSuchen->KatavoSuchbegriffGemarkung;
        box->clear();
        box->addItems(einträge);
        box->setCurrentIndex(-1);
    };
    u.feldListe = [&f] { f.FeldListeFüllen(); };
    // The form keeps its own copy of the shared owner setting, which is brought up to date here.
    u.datenart = [&f](Datenart art) {
        f.FrameAlbSuchen->stellen = SuchStellenFür(art);
        f.zustand.EigentümerJeFlurstückWert = EigentümerJeFlurstückWert;
    };
    return u;
}

}  // namespace

void AlbLeserRegistrieren()
{
    ÖffnenLeserRegistrieren(1, [](const QString& datei) {
        FormDatenbank* f = Hauptfenster();
        if (!f)
            return false;
        return WLDGESchnellEinlesen(datei, *f->GridKatavo, FensterUmgebung(*f));
    });
    ÖffnenLeserRegistrieren(3, [](const QString& datei) {
        FormDatenbank* f = Hauptfenster();
        if (!f)
            return false;
        // The list of chosen files wins; the single name serves only when that list is empty.
        QStringList dateien = ÖffnenDateiliste();
        if (dateien.isEmpty())
            dateien << datei;
        // The format is set before the dialog is shown, and a cancel leaves before the reader is
        // called.
        ImportFormat = QStringLiteral("XML");
        ImportXMLFormat = false;
        f->LadeoptionenZeigen();
        if (DarstellungAbbruch)
            return false;
        return XMLDatenLaden(dateien, *f->GridKatavo, FensterUmgebung(*f));
    });
}

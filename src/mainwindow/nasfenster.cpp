// The main window's side of the NAS window: it makes the window with the main window's grid
// and operations, and registers it and the open command with the main window's bindings.
#include "common/datagrid.h"
#include "common/global.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/beenden.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/suche.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/zusammenstellung.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>

namespace {

NASHauptfensterZugang Zugang()
{
    NASHauptfensterZugang z;
    FormDatenbank* f = Hauptfenster();
    if (!f)
        return z;
    z.grid = f->GridKatavo;
    z.suchbegriffGemarkung = f->FrameAlbSuchen->KatavoSuchbegriffGemarkung;
    z.spaltenansichtSetzen = [f] {
        f->ComboSpaltenansicht->setEditText(KatavoSpaltenanzeige);
        const int i = f->ComboSpaltenansicht->findText(KatavoSpaltenanzeige);
        if (i >= 0)
            f->ComboSpaltenansicht->setCurrentIndex(i);
    };
    z.colFormatierung = [f] { f->ALBDatenColFormatierung(); };
    z.comboColVis = [f] { f->ComboColVis(); };
    z.naAnpassung = [f] { f->NaAnpassung2019(); };
    z.suchstellenNAS = [f] { f->FrameAlbSuchen->stellen = SuchStellenFür(Datenart::ALKIS); };
    z.statusNeu = [f] { f->LadungBeginnt(ImportDatei); };
    z.tabelleUnvollständig = [f](const QString& grund) { f->TabelleUnvollständig(grund); };
    z.warteRahmen = [f](bool an) { f->xpFrameBitteWarten->setVisible(an); };
    z.aktivieren = [f] {
        if (ProgrammBeendet)
            return;
        f->FensterAktiv(true);
        // The frames and the grid as well: a file given on the command line reaches the NAS
        // window outside the toolbar command, whose end would unlock them otherwise.
        f->FramesSperren(true);
        // The NAS window worked on the data file: the status bar names it, also after a
        // direct export that left the grid as it was.
        f->DatendateiZeigen();
        if (!BatchStill) {
            f->show();
            f->raise();
            f->activateWindow();
        }
    };
    z.beenden = [f] { return f->Beenden_Click(); };
    z.exitCode = [](int code) { ProgrammExitCode = code; };
    z.filterIndex = [] { return DateiDialogFilterIndex; };
    return z;
}

FormALKIS* Laden()
{
    if (FormALKIS* f = FormALKISInstanz())
        return f;
    auto* f = new FormALKIS(Zugang());
    f->Form_Load();
    return f;
}

class NASFenster : public NASFensterSchnittstelle
{
public:
    void Zeigen() override
    {
        const bool neu = FormALKISInstanz() == nullptr;
        FormALKIS* f = Laden();
        if (!BatchStill && (!neu || f->isHidden()) && FormALKISInstanz() == f)
            f->show();
        if (FormALKISInstanz() == f && !BatchStill) {
            f->raise();
            f->activateWindow();
        }
    }
    void Verbergen() override
    {
        if (FormALKIS* f = FormALKISInstanz())
            f->Coolbar2_ButtonClick(QStringLiteral("btnALKISausblenden"));
    }
    QString ComboTblText() const override
    {
        FormALKIS* f = FormALKISInstanz();
        return f ? f->ComboTbl->currentText() : QString();
    }
    void ComboTblSetzen(const QString& tabelle) override { Laden()->ComboTbl->setCurrentText(tabelle); }
    void ComboTbl_Click() override { Laden()->ComboTbl_Click(); }
    void LstAuswFkzKatavoSetzen(const QStringList& kennzeichen) override
    {
        ZusammenstellungFenster().LstAuswFkzKatavo = kennzeichen;
    }
    bool TabelleVorhanden(const QString& tabelle) override
    {
        return ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, tabelle);
    }
    void NaBerechnungVorbereiten() override
    {
        FormALKIS* f = Laden();
        Setzen01(f->chkMitNaBerechnung, 1);
        Setzen01(f->chkMitFlächenAnpassung, 1);
    }
    void AuswahlNaBerechnung() override { Laden()->AuswahlNaBerechnung(); }
    void ALKISZusammenstellung() override { Laden()->ALKISZusammenstellung(); }
    void ALKISnachKatavo() override { Laden()->ALKISnachKatavo(); }
    void MitNaBerechnungAus() override { Setzen01(Laden()->chkMitNaBerechnung, 0); }
};

}  // namespace

void DatenLadenAnbinden()
{
    Anbindungen& a = HauptfensterAnbindungen();
    a.ALBDatenLaden_Click = [] {
        if (FormDatenbank* f = Hauptfenster())
            ALBDatenLaden_Click(*f);
    };
    a.NAS = [] {
        static NASFenster fenster;
        return &fenster;
    };
}

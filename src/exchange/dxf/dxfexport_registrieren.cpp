#include "dxfexport_registrieren.h"
#include "common/ausgabekanal.h"
#include "common/anzeigetext.h"
#include "common/zitat.h"

#include "dxfexport.h"

#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "database/dao.h"
#include "exchange/nasexport/ggfehlerliste.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>

namespace {

// The run's progress on the NAS window: status text, the two bars and the log (which
// adds the time of day). Notices are already logged and boxed by the run itself.
class FensterFortschritt : public DXFFortschritt
{
public:
    explicit FensterFortschritt(FormALKIS* f) : f_(f) {}
    void Text(const QString& t) override { AnzeigeSetzen(f_->Label1, t); }
    void Balken1Maximum(int n) override
    {
        f_->sevProgressBar1->setMaximum(std::max(n, 1));
        f_->sevProgressBar1->setValue(0);
    }
    void Balken1(int n) override { f_->sevProgressBar1->setValue(std::clamp(n, 0, f_->sevProgressBar1->maximum())); }
    void Balken2(int n) override
    {
        f_->sevProgressBar2->setMaximum(5);
        f_->sevProgressBar2->setValue(std::clamp(n, 0, 5));
    }
    void Protokoll(const QString& t) override { f_->Log(t); }
    void Ereignisse() override { DoEvents(); }

private:
    FormALKIS* f_;
};

bool Angehakt(const QCheckBox* b)
{
    return b && b->checkState() == Qt::Checked;
}

// The drawing of NAS data stands with the list of the coordinates its GRAFBAT run refused
// (that file is only an intermediate); an unattended run also names the list on the error
// output. A list that cannot be written fails the run: the refused points would be listed
// nowhere.
bool Fehlerliste(const QString& grafbat, const QString& dxf, FormALKIS* f, ZurückgehalteneAusgaben* zurückhalten)
{
    if (!NASDirektExportDXF)
        return true;
    const QString liste = GGFehlerlisteDatei(dxf);
    const GGFehlerliste e = GGFehlerlisteSchreiben(grafbat, liste, zurückhalten);
    if (!e.ok) {
        const QString text = QStringLiteral("Fehler: [Die Liste der EPSG-Fehler \"") + PfadText(QFileInfo(liste).fileName()) +
                             QStringLiteral("\" ist nicht beschreibbar: ") + e.fehler + QStringLiteral("] Abbruch!   ");
        if (f)
            f->AusgabeFehler(text);
        if (!BatchStill)
            Meldungen().Zeigen(text, QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        ALKISExportMeldung.clear();
        return false;
    }
    if (e.anzahl > 0 && BatchStill)
        FehlerausgabeZeile(QString::number(e.anzahl) + QStringLiteral(" EPSG-Fehler, siehe OUT-Datei ") + PfadText(liste));
    return true;
}

bool Exportieren(const QString& grafbat, const QString& dxf)
{
    FormALKIS* f = FormALKISInstanz();
    // The direct export sets the globals from its own boxes; the save-as reads the export tab.
    if (f && Angehakt(f->chkALKISDXFmitPunktbeschriftung))
        DXFmitPunktnummer = 1;
    if (f && Angehakt(f->chkALKISDXFmitSachdaten))
        DXFmitSachdaten = 1;
    DXFOptionen o;
    o.mitSachdaten = DXFmitSachdaten == 1;
    o.mitPunktnummer = DXFmitPunktnummer == 1;
    o.pfeilhöhe = PfeilhöheKreisZuLinie > 0 ? PfeilhöheKreisZuLinie : 0.01;

    // An unattended run decides its success only after the export (nothing drawn of a file
    // with objects is a failure): the drawing, its attribute list and the list of refused
    // coordinates join the run's held-back outputs, which stand only with that success, the
    // attribute list first and the list of refused coordinates last; a failed run leaves those
    // of an earlier run as they were.
    ZurückgehalteneAusgaben* halten = BatchStill && NASDirektExportDXF ? &LaufAusgaben() : nullptr;
    QString fehler;
    bool ok = false;
    if (!f) {
        ok = DXFExport(grafbat, dxf, o, nullptr, &ALKISExportMeldung, &fehler, halten) &&
             Fehlerliste(grafbat, dxf, nullptr, halten);
    } else {
        // Nothing in the window may start a second run while this one yields.
        const bool warAktiv = f->isEnabled();
        f->setEnabled(false);
        FensterFortschritt fortschritt(f);
        ok = DXFExport(grafbat, dxf, o, &fortschritt, &ALKISExportMeldung, &fehler, halten) &&
             Fehlerliste(grafbat, dxf, f, halten);
        // The run logged its failure; an unattended one says it on the error output too.
        if (!fehler.isEmpty() && BatchStill)
            FehlerausgabeZeile(fehler);
        f->setEnabled(warAktiv);
        f->sevProgressBar1->setValue(0);
        f->sevProgressBar2->setValue(0);
        if (ok)
            AnzeigeSetzen(f->Label1, ALKISExportMeldung);
    }
    return ok;
}

}  // namespace

void DXFExportRegistrieren()
{
    NasExporte().dxf = Exportieren;
}

/*
 * Lets the point window drive the map window through the map's own controls and opens or closes
 * that single point window. The free functions act on a given map. An adapter class puts them
 * behind the interface the point window is handed, and two file-wide pointers hold the window and
 * its adapter. On first showing, the description callbacks are registered and the adapter is built
 * before the window, which gets a bare pointer to it. Closing goes the other way: window first,
 * adapter last.
 */
#include "map/fenster/punktkarte_anbindung.h"

#include "common/global.h"
#include "common/zahl.h"
#include "map/fenster/FormMap.h"
#include "common/datagrid.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/kartenzustand.h"
#include "map/web/kartenstand.h"
#include "map/web/punktueberlagerung.h"
#include "pointdb/darstellung.h"
#include "pointdb/formqgis.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace Punktkarte {

bool ReferenzSetzen(FormMap& karte, const QString& text)
{
    karte.txtMapReferenzkoordinaten->setText(text);
    // The button's own handler: it reads the box, checks the pair and redraws. A locked
    // button takes no press.
    if (karte.cmdNeueReferenz->isEnabled() && karte.ReferenzfeldAnwenden())
        return true;
    // A centre the map refused (or could not take) changes nothing: the box shows the map's
    // own centre again, not the text it refused.
    const QString mitte = StrText(MapMitteRechtswert).trimmed() + QLatin1Char(';') + StrText(MapMitteHochwert).trimmed();
    // Stored input and box are both written back, so neither keeps the refused text. The pair is
    // joined by a semicolon without blanks around it.
    karte.Eingaben().txtMapReferenzkoordinaten = mitte;
    karte.txtMapReferenzkoordinaten->setText(mitte);
    return false;
}

QString MaßstabText(const FormMap& karte) { return karte.comboMapMaßstabManu->currentText(); }

void MaßstabSetzen(FormMap& karte, const QString& text)
{
    karte.comboMapMaßstabManu->setEditText(text);
    // What Enter in the box does: the scale is taken and the map redrawn. The box's own
    // list reaction to Enter (taking the text as a list entry "1:n") stays out of it.
    const QSignalBlocker liste(karte.comboMapMaßstabManu);
    // The blocker silences only the combo box. Its line edit is a separate object, so this signal
    // still reaches whoever listens to Enter there.
    emit karte.comboMapMaßstabManu->lineEdit()->returnPressed();
}

double BildBreitePunkte(const FormMap& karte) { return karte.PictureMap->width(); }
double BildHöhePunkte(const FormMap& karte) { return karte.PictureMap->height(); }
double BildschirmDpi(FormMap& karte) { return Val(karte.Eingaben().MapScreenDpi); }

void Neuzeichnen(FormMap& karte)
{
    karte.PictureMap->setVisible(true);
    // repaint() draws at once, whereas update() would wait for the event loop.
    karte.repaint();
}

void MauswerkzeugeZurücksetzen(FormMap& karte)
{
    if (QAction* zoom = karte.Knopf(QStringLiteral("btnMapZoomFenster")))
        zoom->setChecked(false);
    // The pan copy receives the mouse only without a paper format.
    const auto* format = karte.findChild<QComboBox*>(QStringLiteral("comboMapFormat"));
    // Without a format box, the plot box flag decides instead: no plot box counts as no paper
    // format.
    const bool frei = format ? format->currentText() == QLatin1String("frei") : !karte.Werkzeuge().MapPlotbox;
    karte.MovePictureSetzen(frei);
    MapZoomFensterGezogen = false;
    // The tile window's edit mode would take the click the point look-up waits for.
    if (FormMap::Kachelfenster)
        FormMap::Kachelfenster(karte, QStringLiteral("BearbeitenAus"));
    karte.TemporäreZeichnungenLöschen();
}

// A name already shown returns early and sends no signal; an unknown name leaves the choice as it
// is.
void DienstVorlageWählen(FormMap& karte, const QString& name)
{
    auto* vorlagen = karte.findChild<QComboBox*>(QStringLiteral("coboDienstVorlage"));
    if (!vorlagen || vorlagen->currentText() == name)
        return;
    // Of several entries of that name, the last.
    for (int i = vorlagen->count() - 1; i >= 0; --i)
        if (vorlagen->itemText(i) == name) {
            vorlagen->setCurrentIndex(i);
            // Qt sends activated only for a choice by the user, so after setCurrentIndex it has to
            // be emitted by hand.
            emit vorlagen->activated(i);
            return;
        }
}

void ZoomFensterModusSetzen(bool an) { MapZoomFensterModus = an; }

}  // namespace Punktkarte

namespace {

// The guarded pointer turns null when the map is destroyed. Calls then do nothing or give a
// neutral answer: empty text, false, size 0 or 96 dpi. The zoom window mode is a global flag and
// is set even without a map.
class FormMapPunktKarte : public PunktKarte
{
public:
    explicit FormMapPunktKarte(FormMap& k) : karte(&k) {}
    void MapLoad() override { if (karte) karte->MapLoad(); }
    void Neuzeichnen() override { if (karte) Punktkarte::Neuzeichnen(*karte); }
    QString MaßstabText() const override { return karte ? Punktkarte::MaßstabText(*karte) : QString(); }
    void MaßstabSetzen(const QString& t) override { if (karte) Punktkarte::MaßstabSetzen(*karte, t); }
    bool ReferenzSetzen(const QString& t) override { return karte && Punktkarte::ReferenzSetzen(*karte, t); }
    double BildBreitePunkte() const override { return karte ? Punktkarte::BildBreitePunkte(*karte) : 0; }
    double BildHöhePunkte() const override { return karte ? Punktkarte::BildHöhePunkte(*karte) : 0; }
    double BildschirmDpi() const override { return karte ? Punktkarte::BildschirmDpi(*karte) : 96; }
    void MauswerkzeugeZurücksetzen() override { if (karte) Punktkarte::MauswerkzeugeZurücksetzen(*karte); }
    void DienstVorlageWählen(const QString& n) override { if (karte) Punktkarte::DienstVorlageWählen(*karte, n); }
    void ZoomFensterModusSetzen(bool an) override { Punktkarte::ZoomFensterModusSetzen(an); }

private:
    QPointer<FormMap> karte;
};

// Becomes null by itself when the map, as Qt parent, deletes the window; the next showing then
// builds a new one.
QPointer<FormQGIS> punktfenster;
std::unique_ptr<PunktKarte> punktkarte;

}  // namespace

std::unique_ptr<PunktKarte> PunktKarteFür(FormMap& karte) { return std::make_unique<FormMapPunktKarte>(karte); }

void PunktbeschreibungAnbinden()
{
    Punktbeschreibungen& p = KartenfensterAnbindungen().Punkte;
    // Evaluated at each call, so a closed window or a changed option takes effect without
    // registering again.
    p.An = [] { return punktfenster && QGISZustand().QGISBeschreibung == 0; };
    p.Datenbank = [] { return QGISZustand().QGISDatenbankDatei; };
    p.Ordner = [] { return QGISZustand().QGISBeschreibungPfad; };
    p.Status = [](const QString& text) {
        if (QGISZustand().Statustext2)
            QGISZustand().Statustext2(text);
    };
    p.Dokument = [](const QString& nummer) {
        const QString ordner = QGISZustand().QGISBeschreibungPfad;
        const QString pfad = PunktDokumentPfad(ordner, nummer);
        if (pfad.isEmpty())
            return QString();
        const QString wurzel = QFileInfo(QDir(ordner).absolutePath()).canonicalFilePath();
        const QString echt = QFileInfo(pfad).canonicalFilePath();
        // The slash keeps sibling folders out: with root /a/b, a file really at /a/bc/x.pdf fails
        // the test, while /a/b/c/x.pdf passes. A missing file has an empty canonical path and
        // fails too. The path as found is returned, not the resolved one.
        return !wurzel.isEmpty() && echt.startsWith(wurzel + QLatin1Char('/')) ? pfad : QString();
    };
}

FormQGIS* PunktfensterZeigen(FormMap& karte)
{
    if (!punktfenster) {
        PunktbeschreibungAnbinden();
        punktkarte = PunktKarteFür(karte);
        QString ordner = tempArbeitsverzeichnis;
        if (!ordner.isEmpty() && !ordner.endsWith(QLatin1Char('/')))
            ordner += QLatin1Char('/');
        // The map passed in counts only here; later calls show the existing window whatever map
        // they name.
        punktfenster = new FormQGIS(QGISZustand(), ordner, punktkarte.get(), &karte);
    }
    punktfenster->show();
    punktfenster->raise();
    punktfenster->activateWindow();
    return punktfenster;
}

FormQGIS* PunktfensterWennVorhanden() { return punktfenster; }

void PunktfensterSchließen()
{
    if (punktfenster) {
        punktfenster->close();
        // close() comes first because deleting a widget sends no close event. If closing already
        // destroyed the window, the guarded pointer is null and delete does nothing.
        delete punktfenster;
    }
    punktkarte.reset();
}

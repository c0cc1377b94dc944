/*
 * Lets the tile window work on the real map window and ties the two together. KachelKarteFormMap
 * passes each request on to the FormMap it refers to, while one shared record keeps the current
 * map, its adapter and the tile window. KachelnAnbinden has to run once before the map can use any
 * of this: it fills two static hooks, one for the print picture's size and one for named events.
 * From then on the map's events create, show or hide the window and bring mouse clicks to it.
 */
#include "output/kachel_formmap.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/mausrad.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "output/FormMapsLoad.h"
#include "map/kachel_zustand.h"
#include "output/kartendruck.h"
#include "output/kartendruck_anbinden.h"

int KachelKarteFormMap::WMSEbene1Position() const
{
    // Positions count from 0 but service rows from 1; WMSEbene1Wählen adds the 1 back, so the two
    // must change together.
    return DienstZeile(map.Eingaben().WMSEbene1) - 1;
}

void KachelKarteFormMap::WMSEbene1Wählen(int position, const QString&)
{
    const QString name = DienstZelle(position + 1, QStringLiteral("Web-Service"));
    // A position without a service name leaves both the choice and the map as they are; no reload
    // is started.
    if (name.isEmpty())
        return;
    map.Eingaben().WMSEbene1 = name;
    map.MapLoad();
}

bool KachelKarteFormMap::AutoZeichnen() const { return map.chkAutoZeichnen->isChecked(); }
void KachelKarteFormMap::MapLoad() { map.MapLoad(); }
bool KachelKarteFormMap::Plotbox() const { return map.Werkzeuge().MapPlotbox; }

QSizeF KachelKarteFormMap::DruckBildGröße() const
{
    // The hook is empty until KachelnAnbinden sets it, and calling an empty std::function would
    // throw, so the canvas size stands in.
    if (DruckBild)
        return DruckBild(map);
    return QSizeF(map.Leinwand().Breite(), map.Leinwand().Höhe());
}

QString KachelKarteFormMap::BitmapFaktor() const { return MapBitmapFaktor; }
QString KachelKarteFormMap::ScreenDpi() const { return map.Eingaben().MapScreenDpi; }
QString KachelKarteFormMap::Maßstabsbox() const { return map.comboMapMaßstabManu->currentText(); }
void KachelKarteFormMap::MaßstabsboxSetzen(const QString& text)
{
    // The text is kept twice, in the box and in the map's inputs, and both must be set together.
    // This does not apply the scale to the map yet; MaßstabAnwenden does so afterwards.
    map.comboMapMaßstabManu->setEditText(text);
    map.Eingaben().comboMapMaßstabManu = text;
}

void KachelKarteFormMap::MaßstabAnwenden(const QString& text)
{
    MaßstabsboxSetzen(text);
    map.MaßstabfeldAnwenden();
}

QString KachelKarteFormMap::Referenzbox() const { return map.txtMapReferenzkoordinaten->text(); }
void KachelKarteFormMap::ReferenzboxSetzen(const QString& text)
{
    map.txtMapReferenzkoordinaten->setText(text);
    map.Eingaben().txtMapReferenzkoordinaten = text;
}

void KachelKarteFormMap::ReferenzAnwenden(const QString& text)
{
    // The text has to be in place before ReferenzfeldAnwenden is called to apply the field.
    ReferenzboxSetzen(text);
    map.ReferenzfeldAnwenden();
}

void KachelKarteFormMap::FensterSetzen(double x1, double y1, double x2, double y2)
{
    Kartenmauswerkzeuge& w = map.Werkzeuge();
    w.MapFensterX1 = x1;
    w.MapFensterY1 = y1;
    w.MapFensterX2 = x2;
    w.MapFensterY2 = y2;
}

void KachelKarteFormMap::BitteWarten(bool zeigen, const QString& text) { map.BitteWarten(zeigen, text); }
QImage& KachelKarteFormMap::Schwenkbild() { return map.Leinwand().Überlagerung(); }
void KachelKarteFormMap::SchwenkbildLeeren() { map.Leinwand().ÜberlagerungLeeren(); }
void KachelKarteFormMap::SchwenkbildZeigen()
{
    // The marks lie on the pan picture, which also takes the map's clicks of the edit mode: a
    // paper format or a map tool may have hidden it.
    map.MovePictureSetzen(true);
    map.PictureMap->update();
}

namespace {

// The QPointers become null by themselves when Qt deletes the map or the window. The window works
// on a reference to `karte`, so `karte` may only be replaced once the old window is gone.
struct Kachelfenster
{
    QPointer<FormMap> map;
    std::unique_ptr<KachelKarteFormMap> karte;
    QPointer<FormMapsLoad> fenster;
};

Kachelfenster& Fenster()
{
    static Kachelfenster f;
    return f;
}

}  // namespace

FormMapsLoad* KachelfensterWennVorhanden() { return Fenster().fenster.data(); }

QSizeF DruckbildDerKarte(FormMap& map)
{
    // The print picture holds the map under the plot box at the map's own points, so the
    // tiles cover just what the red frame shows.
    const Kartendruck* druck = KartendruckVon(map);
    // A print picture that was not built yet is null and would give a size of nothing, so the
    // canvas size is returned instead.
    if (druck && !druck->DruckPictureMap.isNull())
        return QSizeF(druck->DruckPictureMap.size());
    return QSizeF(map.Leinwand().Breite(), map.Leinwand().Höhe());
}

void KachelnAnbinden()
{
    KachelKarteFormMap::DruckBild = DruckbildDerKarte;
    FormMap::Kachelfenster = [](FormMap& map, const QString& ereignis) {
        Kachelfenster& f = Fenster();
        if (ereignis == QStringLiteral("Zeigen")) {
            // Another map needs a new window, because the old one is bound to the former map. The
            // old one is deleted before its adapter is replaced; when there is none, deleting a
            // null pointer does nothing.
            if (!f.fenster || f.map != &map) {
                delete f.fenster.data();
                f.karte = std::make_unique<KachelKarteFormMap>(map);
                f.map = &map;
                f.fenster = new FormMapsLoad(*f.karte, &map);
                f.fenster->setWindowFlag(Qt::Window, true);
            }
            // A window that is already loaded is only shown again, so its list and inputs survive
            // hiding.
            if (!f.fenster->Geladen())
                f.fenster->Form_Load();
            f.fenster->show();
            f.fenster->raise();
        } else if (ereignis == QStringLiteral("Laden")) {
            // A map window that loads starts its tile jobs in the working directory.
            KachelZielOrdner = tempArbeitsverzeichnis;
        } else if (ereignis == QStringLiteral("Schließen")) {
            if (f.fenster)
                f.fenster->hide();
        } else if (ereignis == QStringLiteral("BearbeitenAus")) {
            MapKachelnBearbeiten = false;
        } else if (ereignis == QStringLiteral("MausLos")) {
            // A click counts only while the window exists and the edit mode is on; otherwise it
            // has no effect here.
            if (f.fenster && MapKachelnBearbeiten) {
                f.fenster->MapKachelnBearbeitenFunction(MausradX, MausradY, KachelDatenbank);
                DoEvents();
            }
        }
    };
}

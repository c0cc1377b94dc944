// The mouse wheel on the map: the wheel module reads the displayed scale, the screen
// resolution and the start scale from the window's fields of those names and hands a zoom
// step back, which moves the centre and the scale and rebuilds the map.
#include <QLineEdit>

#include "common/global.h"
#include "common/mausrad.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"

namespace {

QLineEdit* VerstecktesFeld(FormMap& f, const QString& name)
{
    auto* t = f.findChild<QLineEdit*>(name);
    if (!t) {
        t = new QLineEdit(&f);
        t->setObjectName(name);
        t->hide();
    }
    return t;
}

}  // namespace

void FormMap::MausradFelderAbgleichen()
{
    MapAnzMaßstab->setObjectName(QStringLiteral("MapAnzMaßstab"));
    VerstecktesFeld(*this, QStringLiteral("MapScreenDpi"))->setText(e.MapScreenDpi);
    VerstecktesFeld(*this, QStringLiteral("MapStartMaßstab"))->setText(e.MapStartMaßstab);
}

void FormMap::MausradAnbinden(bool an)
{
    if (!an) {
        MouseWheelUnhookAll();
        return;
    }
    MausradFelderAbgleichen();
    PictureMap->setProperty("mausradBild", true);
    MouseWheelHook(this, [this](const MausradZoom& z) {
        if (!z.maßstab.neuAufbauen)
            return;
        MapMitteRechtswert = z.mitteRechtswert;
        MapMitteHochwert = z.mitteHochwert;
        MapMaßstabKorrektur = z.maßstab.korrektur;
        MapLoad();
    });
}

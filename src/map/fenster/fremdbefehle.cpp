// The map toolbar's commands that open windows of other parts, through the registry of
// map/fenster/kartenanbindungen.h.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/druckzustand.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "map/kartenzustand.h"
#include "common/meldung.h"

namespace {

const char* const Grundtipp = "katavoGrundtipp";

// The action of a key: a toolbar button, or an entry of one of the two drop-down menus.
QAction* Aktion(const FormMap& f, const QString& schlüssel)
{
    if (QAction* a = f.Knopf(schlüssel))
        return a;
    for (const char* menü : {"btnMapDrucken", "btnTools"})
        if (QAction* a = f.Menüeintrag(QString::fromUtf8(menü), schlüssel))
            return a;
    return nullptr;
}

void Setzen(QAction* a, bool verfügbar)
{
    if (!a->property(Grundtipp).isValid())
        a->setProperty(Grundtipp, a->toolTip().isEmpty() || a->toolTip() == a->text() ? QString() : a->toolTip());
    const QString grund = a->property(Grundtipp).toString();
    a->setEnabled(verfügbar);
    a->setToolTip(verfügbar ? grund
                            : (grund.isEmpty() ? a->text() : grund) + QStringLiteral(" (") + NichtVerfügbarHinweis +
                                  QStringLiteral(")"));
}

bool Druckeintrag(const QString& k)
{
    return k.startsWith(QLatin1String("btnMapDruck")) || k.startsWith(QLatin1String("btnMapPDF"));
}

// The windows that connect through a hook of the window itself; the map's own handling of
// the command then calls that hook.
bool EigenerHaken(const FormMap& f, const QString& k)
{
    if (k == QLatin1String("btnMapKacheln"))
        return bool(FormMap::Kachelfenster);
    if (k == QLatin1String("btnOrtssuche"))
        return bool(OrtssucheÖffnen);
    if (k == QLatin1String("btnMapSpeichern"))
        return bool(f.MapSpeichernAls);
    if (Druckeintrag(k))
        return bool(f.Druckmenü);
    return false;
}

}  // namespace

void FormMap::FremdbefehleAbgleichen()
{
    bool druck = false;
    for (const QString& k : KartenFremdbefehle) {
        QAction* a = Aktion(*this, k);
        if (!a)
            continue;
        const bool da = KartenBefehl(k) != nullptr || EigenerHaken(*this, k);
        Setzen(a, da);
        if (Druckeintrag(k))
            druck = druck || da;
    }
    // The print button opens its menu: usable as soon as one of its entries is.
    if (QAction* d = Knopf(QStringLiteral("btnMapDrucken")))
        Setzen(d, druck);
}

bool FormMap::FremdbefehlAusführen(const QString& schlüssel)
{
    if (!KartenFremdbefehle.contains(schlüssel))
        return false;
    // Registered meanwhile or not: the toolbar shows the present state.
    FremdbefehleAbgleichen();
    const auto* befehl = KartenBefehl(schlüssel);
    if (!befehl)
        return EigenerHaken(*this, schlüssel) ? false : true;
    const std::function<void(FormMap&)> lauf = *befehl;
    const bool druck = Druckeintrag(schlüssel);
    if (druck) {
        // Every tool is released; a print needs a paper frame.
        MapDruckArt.clear();
        for (QAction* a : Coolbar2->actions())
            if (a->isCheckable())
                a->setChecked(false);
        if (!MapPlotbox && !Werkzeuge().MapPlotbox) {
            if (Meldungen().Zeigen(QStringLiteral("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   "), QStringLiteral("Katavo"),
                                   Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) != Antwort::Ja)
                return true;
            PapierformatWählen(QStringLiteral("A4 hoch"));
        }
        const bool nurDienste = schlüssel.endsWith(QLatin1String("PNG"));
        MapDruckArt = nurDienste ? QStringLiteral("btnMapDruckenPNG") : QStringLiteral("btnMapDruckenZA");
        lauf(*this);
        // The services-only picture replaced the view: it is built again.
        if (nurDienste) {
            MapZoomFensterGezogen = false;
            MapLoad();
            MapNeuZeichnen = false;
        }
        return true;
    }
    if (schlüssel == QLatin1String("btnMapKacheln")) {
        Einlesen();
        if (!Aufbau().MaßstabGrenzePrüfen(15000000))
            return true;
    }
    lauf(*this);
    return true;
}

void FormMap::PapierformatWählen(const QString& format)
{
    if (KartenfensterAnbindungen().PapierformatWählen) {
        KartenfensterAnbindungen().PapierformatWählen(*this, format);
        return;
    }
    // The print set-up's box in the toolbar: choosing an entry runs its paper-format routine.
    auto* box = findChild<QComboBox*>(QStringLiteral("comboMapFormat"));
    const int i = box ? box->findText(format) : -1;
    if (i < 0)
        return;
    box->setCurrentIndex(i);
    emit box->activated(i);
}

void FormMap::MerkmalsknopfFreigeben()
{
    QAction* info = Knopf(QStringLiteral("btnMapInfo"));
    info->setEnabled(!info->toolTip().contains(NichtVerfügbarHinweis));
}

void FormMap::btnMapInfo_Click(bool gedrückt)
{
    QAction* alkis = Knopf(QStringLiteral("btnMapAlbAlkisBeschriftung"));
    if (gedrückt) {
        alkis->setChecked(false);
        alkis->setEnabled(false);
        Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(false);
        MapZoomFensterModus = true;
    } else {
        alkis->setEnabled(true);
        MapZoomFensterModus = false;
        MerkmalsfensterEntladen();
    }
}

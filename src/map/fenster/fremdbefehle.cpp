// The map toolbar's commands that open windows of other parts, through the registry of
// map/fenster/kartenanbindungen.h.
#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/kartenanbindungen.h"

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

}  // namespace

void FormMap::FremdbefehleAbgleichen()
{
    bool druck = false;
    for (const QString& k : KartenFremdbefehle) {
        QAction* a = Aktion(*this, k);
        if (!a)
            continue;
        const bool da = KartenBefehl(k) != nullptr;
        Setzen(a, da);
        if (k.startsWith(QLatin1String("btnMapDruck")) || k.startsWith(QLatin1String("btnMapPDF")))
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
    if (const auto* befehl = KartenBefehl(schlüssel)) {
        const std::function<void(FormMap&)> lauf = *befehl;
        lauf(*this);
    }
    return true;
}

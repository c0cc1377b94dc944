/*
 * Turns wheel events over hooked picture widgets into zoom steps for the map. MouseWheelHook
 * installs one filter on the pictures; for each vertical wheel event the filter reads three fields
 * of the window and calls MausradBildSchritt, which uses up the pointer mark, counts notches and
 * gets the new scale from MausradMaßstabRechnen. A finished step goes to the callback. Filter()
 * and Tabelle() hold the current hook and must be set and cleared together.
 */
#include "common/mausrad.h"

#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/zahl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

namespace {

// Lets the window show its values in different kinds of widget. A missing or unsupported widget
// gives ‹›.
QString Text(const QWidget* w)
{
    if (!w)
        return QString();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return QString();
}

// The guarded pointer becomes null when the widget is destroyed, so unhooking can skip it.
struct Haken
{
    QPointer<QWidget> steuerelement;
};

std::vector<Haken>& Tabelle()
{
    static std::vector<Haken> t;
    return t;
}
class MausradFilter;
MausradFilter*& Filter()
{
    static MausradFilter* f = nullptr;
    return f;
}

class MausradFilter : public QObject
{
public:
    MausradFilter(QWidget* fenster, std::function<void(const MausradZoom&)> zoomen)
        : fenster(fenster), zoomen(std::move(zoomen))
    {
    }
    // The comparison matters because MouseWheelUnhookAll clears Filter() before deleting: then
    // there is nothing left to reset here.
    ~MausradFilter() override
    {
        // Destroyed with its window: the hooks went with it.
        if (Filter() == this) {
            Filter() = nullptr;
            Tabelle().clear();
        }
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel)
            return false;
        const int y = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (y == 0)
            return false;  // a sideways turn is no zoom notch
        // The fields are looked up anew at each event, so the step uses the values shown at that
        // moment.
        auto feld = [this](const char* name) {
            return fenster ? Text(fenster->findChild<QWidget*>(QString::fromUtf8(name))) : QString();
        };
        const auto schritt = MausradBildSchritt(y, feld("MapAnzMaßstab"), feld("MapScreenDpi"),
                                                feld("MapStartMaßstab"));
        if (schritt && zoomen)
            zoomen(*schritt);
        return true;
    }

private:
    QPointer<QWidget> fenster;
    std::function<void(const MausradZoom&)> zoomen;
};

bool IstBild(const QWidget* w)
{
    // A widget without the property yields an invalid variant, which reads as false.
    return w->property("mausradBild").toBool() ||
           w->objectName().contains(QLatin1String("picture"), Qt::CaseInsensitive);
}

}  // namespace

// Example: ‹1:5000› zoomed in at 96 dpi with start scale 1000 gives 5000 / 3, rounded 1667, and
// the correction 1667 / 96 * 72 - 1000 = 250.25.
std::optional<MausradMaßstab> MausradMaßstabRechnen(bool hinein, const QString& anzeigeMaßstab,
                                                    const QString& screenDpi, const QString& startMaßstab)
{
    const double dpi = Val(screenDpi);
    if (dpi == 0)
        return std::nullopt;
    const double start = Val(startMaßstab);
    const double jetzt = Val(anzeigeMaßstab.section(QLatin1Char(':'), 1, 1));
    MausradMaßstab m;
    m.maßstabszahl = double(GanzzahlGerade(hinein ? jetzt / 3.0 : jetzt * 3.0));
    m.korrektur = m.maßstabszahl / dpi * 72.0 - start;
    // Start plus correction converts back to the new scale number, so ‹1:250› zoomed in (83) is
    // not rebuilt, while zooming out is in every case.
    m.neuAufbauen = !hinein || (start + m.korrektur) * dpi / 72.0 >= 100.0;
    return m;
}

std::optional<MausradZoom> MausradBildSchritt(int richtung, const QString& anzeigeMaßstab,
                                              const QString& screenDpi, const QString& startMaßstab)
{
    // The mark is copied before it is cleared, because each call uses it up, even one that only
    // counts. Without the mark the counter stays as it was.
    const bool über = MausradSteuerelement == QLatin1String("movePicture");
    MausradSteuerelement.clear();
    if (!über)
        return std::nullopt;
    bool hinein;
    if (richtung > 0) {
        // From 0 the first notch only counts and the second zooms. A notch the other way counts
        // back first: after one up (1), three down (0, -1, -2) are needed to zoom out.
        if (++MausradZähler <= 1)
            return std::nullopt;
        hinein = true;
    } else {
        if (--MausradZähler >= -1)
            return std::nullopt;
        hinein = false;
    }
    // Starting again at 0 makes the next zoom need two notches too.
    MausradZähler = 0;
    MapMitteRechtswert = RundenGerade(MausradX, 0);
    MapMitteHochwert = RundenGerade(MausradY, 0);
    MauszeigerSetzen(hinein ? QStringLiteral("cursor_lupe+.cur") : QStringLiteral("cursor_lupe-.cur"), 2);
    const auto m = MausradMaßstabRechnen(hinein, anzeigeMaßstab, screenDpi, startMaßstab);
    if (!m)
        return std::nullopt;
    return MausradZoom{hinein, MapMitteRechtswert, MapMitteHochwert, *m};
}

bool MouseWheelHook(QWidget* fenster, std::function<void(const MausradZoom&)> zoomen)
{
    // Must come first, since Filter() can hold only one filter. It also runs for a null window, so
    // such a call still unhooks.
    MouseWheelUnhookAll();
    if (!fenster)
        return false;
    Filter() = new MausradFilter(fenster, std::move(zoomen));
    // The filter lives as long as the window unless it is unhooked before.
    Filter()->setParent(fenster);
    // Finds descendants at any depth, but only those existing now; pictures added later need a new
    // call.
    for (QWidget* w : fenster->findChildren<QWidget*>()) {
        if (!IstBild(w))
            continue;
        w->installEventFilter(Filter());
        Tabelle().push_back({w});
    }
    return true;
}

bool MouseWheelUnhookAll()
{
    MausradFilter* f = Filter();
    for (Haken& h : Tabelle())
        if (h.steuerelement && f)
            h.steuerelement->removeEventFilter(f);
    Tabelle().clear();
    // Cleared before the delete so that the destructor does not take the filter for the current
    // one. Deleting also takes it off its parent window, and a null pointer is allowed.
    Filter() = nullptr;
    delete f;
    return true;
}

#include "common/ereignisse.h"
#include "common/global.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <vector>

namespace {

std::atomic<bool> abbruch{false};

// One entry per DoEvents running on the user-interface thread (they may nest): the modal
// window that was on top when the yield began. A box opened during the yield is another
// one, and the Escape key then belongs to it.
std::vector<QPointer<QWidget>> nachgeben;

QWidget* ModalesFenster()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr;
}

class Tastenwache : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape || nachgeben.empty() || BatchStill)
            return false;
        if (QApplication::activePopupWidget() || ModalesFenster() != nachgeben.back().data())
            return false;
        // The override is taken so that no shortcut eats the key; the press itself is the request.
        e->accept();
        if (e->type() == QEvent::KeyPress)
            AbbruchAnfordern(true);
        return true;
    }
};

}  // namespace

void DoEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QCoreApplication::processEvents();
        return;
    }
    nachgeben.emplace_back(ModalesFenster());
    struct Ende
    {
        ~Ende() { nachgeben.pop_back(); }
    } ende;
    QCoreApplication::processEvents();
}

void KlickAbwarten(int höchstensMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return;
    QElapsedTimer uhr;
    uhr.start();
    while (QGuiApplication::mouseButtons() != Qt::NoButton && uhr.elapsed() < höchstensMs) {
        DoEvents();
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QThread::msleep(5);
    }
}

bool AbbruchAngefordert() { return abbruch.load(); }
void AbbruchAnfordern(bool ja) { abbruch.store(ja); }

void AbbruchTasteÜberwachen()
{
    static QPointer<Tastenwache> wache;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || wache)
        return;
    wache = new Tastenwache(app);
    app->installEventFilter(wache);
}

Sanduhr::Sanduhr()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        aktiv = true;
    }
}

Sanduhr::~Sanduhr()
{
    if (aktiv)
        QGuiApplication::restoreOverrideCursor();
}

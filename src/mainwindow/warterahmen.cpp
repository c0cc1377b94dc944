#include "mainwindow/warterahmen.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kBreite = 249, kHöhe = 81;
}

WarteRahmen::WarteRahmen(const QString& text, QWidget* eltern) : QFrame(eltern)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    label = new QLabel(text, this);
    balken = new QProgressBar(this);
    balken->setTextVisible(false);
    // The operations that show the frame tell no progress: the bar runs while it is shown.
    balken->setRange(0, 0);
    auto* l = new QVBoxLayout(this);
    l->addWidget(label);
    l->addWidget(balken);
    resize(kBreite, kHöhe);
}

void WarteRahmen::Anpassen()
{
    const QSize nötig = sizeHint();   // the layout and the frame line around it
    const QWidget* p = parentWidget();
    const int höchstens = p ? std::max(kBreite, p->width()) : nötig.width();
    resize(std::clamp(nötig.width(), kBreite, höchstens), std::max(nötig.height(), kHöhe));
    if (p)
        move(std::max(0, p->width() / 2 - width() / 2), std::max(0, p->height() / 2 - height() / 2));
}

bool WarteRahmen::event(QEvent* e)
{
    const bool r = QFrame::event(e);
    // A new text asks for a new layout; the frame is not in its parent's layout, so it sizes
    // itself.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        Anpassen();
    return r;
}

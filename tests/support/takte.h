#pragma once
// A timer's ticks, counted from before the event loop runs. A window's start or a command
// yields to the event loop, in which a timer may already have ticked and done its work, so
// whether it still runs afterwards, or what a clock says, tells nothing: a test decides by
// the count of ticks taken from the moment the timer was armed or earlier, and by the state
// the tick left.
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

struct Takt
{
    explicit Takt(QTimer* t) : spion(t, &QTimer::timeout) {}
    int Anzahl() const { return int(spion.count()); }
    // Runs the event loop until the timer has ticked `n` times; false when it has not within
    // the bound, which tells ticking from never ticking, not fast from slow.
    bool Abwarten(int n = 1, int ms = 120000)
    {
        return QTest::qWaitFor([&] { return spion.count() >= n; }, ms);
    }
    QSignalSpy spion;
};

// The NAS window's job driver, counted from the close of its options dialog, where the
// dialog arms it and before anything yields: `gestartet` says whether it ran then. The
// options are the ones the test set before; they come back at the end of the scope.
class NASAuftragsTakt
{
public:
    NASAuftragsTakt() : optionen(NASDialogAusführer)
    {
        NASDialogAusführer = [this](QDialog& d) {
            const int r = optionen ? optionen(d) : d.exec();
            if (FormALKIS* g = FormALKISInstanz()) {
                gestartet = g->Timer1->isActive();
                takt = std::make_unique<Takt>(g->Timer1);
            }
            return r;
        };
    }
    ~NASAuftragsTakt() { NASDialogAusführer = optionen; }
    NASAuftragsTakt(const NASAuftragsTakt&) = delete;
    NASAuftragsTakt& operator=(const NASAuftragsTakt&) = delete;

    int Anzahl() const { return takt ? takt->Anzahl() : 0; }
    // The job ran at the driver's tick: false when the options never armed it or it did not
    // tick within the bound.
    bool Abwarten(int ms = 120000)
    {
        return QTest::qWaitFor([&] { return Anzahl() > 0; }, ms);
    }

    bool gestartet = false;
    std::unique_ptr<Takt> takt;

private:
    std::function<int(QDialog&)> optionen;
};

// The job driver's tick given by the test at once, on a window whose options armed it with
// no yield since: the driver is stopped first, since the job's own first yield would
// otherwise deliver its tick a second time, inside the first. False when the options did
// not arm it; the job does not run then.
inline bool NASAuftragGeben(FormALKIS& f)
{
    if (!f.Timer1->isActive())
        return false;
    f.Timer1->stop();
    f.Timer1_Timer();
    return true;
}

// The event loop run once, as a window just shown needs for its layout, with the ticks of
// `t` held back meanwhile, and the timer stopped afterwards: a tick that came due in that
// time (a busy machine may hold the test anywhere for longer than the interval) is dropped,
// so that the tick the test then gives by hand is the only one.
inline void EinmalOhneTaktVerarbeiten(QTimer* t)
{
    {
        const QSignalBlocker halt(t);
        QCoreApplication::processEvents();
    }
    t->stop();
}

// A tick given by hand to a timer that stays armed (a repeating one whose state the test
// checks later): its own ticks are held back while the slot runs, however long it yields.
template <class Slot>
void TaktGeben(QTimer* t, Slot&& slot)
{
    const QSignalBlocker halt(t);
    slot();
}

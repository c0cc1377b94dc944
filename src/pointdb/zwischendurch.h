#pragma once
// Long point operations yield to the event loop on a time budget rather than per row: the
// window repaints its progress and the map may draw while the operation runs, without
// paying for a yield on every row of a million.
#include <QElapsedTimer>
#include <functional>

class Zwischendurch
{
public:
    // `vorher` runs right before each yield (a progress display, for example); a negative
    // budget takes the standard one.
    explicit Zwischendurch(std::function<void()> vorher = {}, int millisekunden = -1);
    // The standard budget in milliseconds (100); tests set 0 to yield as often as possible.
    static void StandardBudgetSetzen(int millisekunden);
    // Called once per row: yields when the budget since the last yield is spent.
    void operator()();
    int Anzahl() const { return anzahl; }

private:
    std::function<void()> vorher;
    QElapsedTimer uhr;
    int budget;
    int anzahl = 0;
    int zähler = 0;
};

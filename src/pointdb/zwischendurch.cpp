#include "pointdb/zwischendurch.h"

#include "common/ereignisse.h"

namespace {
int standardBudget = 100;
}

void Zwischendurch::StandardBudgetSetzen(int millisekunden) { standardBudget = millisekunden; }

Zwischendurch::Zwischendurch(std::function<void()> vorher_, int millisekunden)
    : vorher(std::move(vorher_)), budget(millisekunden < 0 ? standardBudget : millisekunden)
{
    uhr.start();
}

void Zwischendurch::operator()()
{
    // Reading the clock costs more than a row of simple work: look every 64th call.
    if ((++zähler & 63) != 0 || uhr.elapsed() < budget)
        return;
    if (vorher)
        vorher();
    DoEvents();
    ++anzahl;
    uhr.restart();
}

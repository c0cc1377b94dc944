#pragma once
// The display options' computations that the map's point overlay reads.
#include <QString>
#include <array>
#include <cstdint>
#include <utility>

// The shared colour table, Windows layout (red in the low byte); entry 16 ("ohne") is 0.
const std::array<std::uint32_t, 17>& QGISTextfarben();
// The names of the colours in table order, "ohne" last.
const std::array<const char*, 17>& QGISFarbnamen();
// A threshold after Enter: comma to point, three decimals, absolute value, shortest form.
QString SchwelleNormalisieren(const QString& text);
// The point size from its text: the leading number, halves to the even neighbour.
int PunktGröße(const QString& text);
// Switching the vector colouring on: the upper threshold from the greatest rev_pnr
// (normalised), the lower from the least ("0.000", sign kept). Empty texts when the
// database cannot be read or the table is empty.
std::pair<QString, QString> VektorSchwellen(const QString& datenbank);

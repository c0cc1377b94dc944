#pragma once
// The field rules of the place-search window: the completion of parcel and Flur numbers,
// the clear and detail buttons and the result grid's row handler.
#include "services/ortssuche_zustand.h"

// Window widths in twips: narrow, and wide with the result grid.
inline constexpr int OrtssucheBreiteSchmal = 6585;
inline constexpr int OrtssucheBreiteBreit = 17535;

// "12/3" becomes "000120003", "12/" "00012", "/3" "0003"; text without "/" stays, blanks
// only become empty.
QString FlurstückVervollständigen(const QString& text);
// "5" becomes "005"; an empty or non-numeric text stays.
QString FlurVervollständigen(const QString& text);

// ">>>" widens the window and shows "<<<", and back; answers the new width.
int cmdDateilDAO_Click(OrtssucheZustand& z);
// Empties the cadastre fields and the hit list.
void cmdDel_Click(OrtssucheZustand& z);
// The row handler of the result grid for row `zeile` (from 0) of the grid's table.
void GridDAO_Zeile(OrtssucheZustand& z, int zeile);

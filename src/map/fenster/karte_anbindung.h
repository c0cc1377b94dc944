#pragma once
// Registers the map window with the main window: the map window entry (created on first
// use) and the grid's mouse-release hand-over. The second call connects the main window's
// grid, once it exists, so that a selection with the left button reaches the map.
class FormDatenbank;

void KarteAnbinden();
void KarteMitHauptfensterVerbinden(FormDatenbank& hauptfenster);

// The map window when it has been created, else nullptr.
class FormMap;
FormMap* KartenfensterWennVorhanden();

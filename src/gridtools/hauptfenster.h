#pragma once
// Hands the main window's context (grid, status bar, wait frame, panels, stamp counter,
// clipboard) to the grid tools and registers their commands. Called once at start-up.
void GridWerkzeugeAnbinden();

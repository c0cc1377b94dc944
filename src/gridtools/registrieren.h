#pragma once
// Registers the grid tools with the main window's command registry: the clipboard panel,
// the marking menu, save-as and the HTML report. `umgebung` answers the context of the
// main window at the moment a command runs (a context without grid: the command does
// nothing).
#include "gridtools/umgebung.h"

#include <functional>

void GridWerkzeugeRegistrieren(std::function<GridUmgebung()> umgebung);

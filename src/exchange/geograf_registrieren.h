#pragma once
// Hands the GEOgraf exchange to the save-as branch "Geograf (*.out)" of the main grid.
void GeografRegistrieren();

#pragma once
// Hands the GEOgraf exchange to the main window: its save-as branch "Geograf (*.out)".
void GeografRegistrieren();

#pragma once
// The check before the map window is made: its web map service list must be there.
#include <QString>

// The message when the service list is missing.
QString DienstlisteFehltText(const QString& pfad);

// True when the service list exists. Otherwise the user gets the message; in a map-only
// run ("/map") the program then ends through the main window's shut-down with exit code 1.
bool KartenDienstlistePrüfen();

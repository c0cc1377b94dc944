#pragma once
// Registers the parcel-and-owner statement as the main window's "ALB-Ausgabe" command.
// Called once at start-up, before the main window is made.
void FlurstücksnachweisAnbinden();

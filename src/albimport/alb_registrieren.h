#pragma once
// Registers the ALB readers with the main window's open command: filter index 1 (WLDGE
// files, quick read) and 3 (ALB XML extracts, one or several).
void AlbLeserRegistrieren();

#pragma once
// The four tables of the TABLES section. All four are fixed text, the same in every drawing.
#include "exchange/dxf/dxfzeilen.h"

// The fourteen line types (296 lines).
DXFPuffer& DXFTabelleLTYPE();
// The 28 layers with their colours and line types (348 lines).
DXFPuffer& DXFTabelleLAYER();
// The four text styles "STANDARD", "ISO8", "ARIAL_TTF" and "Calibri" (100 lines).
DXFPuffer& DXFTabelleSTYLE();
// A view table without entries (10 lines).
DXFPuffer& DXFTabelleVIEW();

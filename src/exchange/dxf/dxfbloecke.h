#pragma once
// The body of the BLOCKS section: the four point symbols "S4", "S3125", "S3005" and "S3073",
// all drawn on layer "0" in colour 0 so that a reference gives them its own layer and colour.
#include "exchange/dxf/dxfzeilen.h"

// 240 lines, from "  2", "BLOCKS" to the closing separator comment; the section start and
// end around it are DXFSectionBeginn and DXFSectionEnde.
DXFPuffer& DXFBlocks();

#pragma once
// The HEADER section of a drawing: the version "AC1002", the extents and limits of the
// drawing and fixed values for everything else, the dates included.
#include "exchange/dxf/dxfzeilen.h"

// 366 lines: its own section start, 84 variables, its own section end with a "=" comment.
// The limits repeat the extents; the four values are written as real text, all else fixed.
DXFPuffer& DXFHeader(const double& minRechts, const double& minHoch, const double& maxRechts,
                     const double& maxHoch);

#pragma once
// The whole DXF writer: line buffer and frame, header, tables, blocks, entities, layer choice.
#include "exchange/dxf/dxfbloecke.h"
#include "exchange/dxf/dxfkopf.h"
#include "exchange/dxf/dxflayer.h"
#include "exchange/dxf/dxfobjekte.h"
#include "exchange/dxf/dxftabellen.h"
#include "exchange/dxf/dxfzeilen.h"

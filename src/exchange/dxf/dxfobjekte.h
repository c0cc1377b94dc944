#pragma once
// The entity records of the ENTITIES section, one record per call, each closed by the
// separator comment. Names are written as given, except that control characters become
// blanks and an empty layer becomes "0"; colours and justification codes as integer text;
// coordinates, sizes and angles as real text. A value that is not finite fails (DXFFehler).
#include "exchange/dxf/dxfzeilen.h"

// Block reference (14 lines; 22 for the block "S3125", which is placed with z 0 at scale
// 0.75).
DXFPuffer& DXFInsert(const QString& layer, const int& farbe, const QString& block, const double& x,
                     const double& y);
// Point (12 lines).
DXFPuffer& DXFPoint(const QString& layer, const int& farbe, const double& x, const double& y);
// Straight segment (18 lines).
DXFPuffer& DXFLine(const QString& layer, const QString& linientyp, const int& farbe, const double& x1,
                   const double& y1, const double& x2, const double& y2);

// A closed polyline: the head (14 lines), one vertex per point (14 lines each), the end of
// the sequence (10 lines), all with the same layer, line type and colour.
DXFPuffer& DXFPolyline(const QString& layer, const QString& linientyp, const int& farbe);
DXFPuffer& DXFVertex(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                     const double& y);
DXFPuffer& DXFSeqend(const QString& layer, const QString& linientyp, const int& farbe);

// Arc (20 lines) about (x, y), running anticlockwise from the start angle to the end angle
// (degrees from +x). The radius is written as its magnitude (the caller chooses the side by
// the centre); a radius of 0 or one that is not finite is no arc and fails.
DXFPuffer& DXFArc(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                  const double& y, const double& radius, const double& startWinkel, const double& endWinkel);

// Text (34 lines). The second alignment point lies 0.05 from the insertion point in the
// direction of the oblique-angle argument read in gon, clockwise from north.
DXFPuffer& DXFText(const QString& layer, const int& farbe, const double& dicke, const double& x,
                   const double& y, const double& höhe, const double& drehung, const double& breite,
                   const double& neigung, const QString& text, const QString& stil, const int& horizontal,
                   const int& vertikal);

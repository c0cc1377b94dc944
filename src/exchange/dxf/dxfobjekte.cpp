/*
 * Builds one entity record per call as a list of lines in the shared buffer sDXF(). Each function
 * brings its names into file form, lets the matching dxfsatz template fill a local Liste, and
 * swaps the finished lines in. The returned reference is that one static buffer, so its lines must
 * be written out before the next call replaces them.
 */
#include "exchange/dxf/dxfobjekte.h"

#include <cmath>
#include "common/zahl.h"
#include "geometry/winkel.h"

#include "exchange/dxf/dxfsaetze.h"

namespace {

// The collecting buffer as a record target: every line one list entry. The record is built
// aside and replaces the buffer only when complete, so a failing value leaves it as it was.
struct Liste
{
    DXFPuffer zeilen;
    void Zeile(std::string_view z) { zeilen << QString::fromLatin1(z.data(), qsizetype(z.size())); }
    void Wert(const QString& w) { zeilen << w; }
    DXFPuffer& Übergeben()
    {
        DXFPuffer& p = sDXF();
        // The buffer's former lines move into zeilen and are freed with the local Liste.
        p.swap(zeilen);
        return p;
    }
};

}  // namespace

DXFPuffer& DXFInsert(const QString& layer, const int& farbe, const QString& block, const double& x,
                     const double& y)
{
    Liste z;
    // The block name is compared as given, case included, not in its written form. A match adds
    // four pairs: 14 + 8 = 22 lines.
    dxfsatz::Insert(z, DXFLayerWert(layer), farbe, DXFWertText(block), block == QLatin1String("S3125"), x, y);
    return z.Übergeben();
}

DXFPuffer& DXFPoint(const QString& layer, const int& farbe, const double& x, const double& y)
{
    Liste z;
    dxfsatz::Point(z, DXFLayerWert(layer), farbe, x, y);
    return z.Übergeben();
}

DXFPuffer& DXFLine(const QString& layer, const QString& linientyp, const int& farbe, const double& x1,
                   const double& y1, const double& x2, const double& y2)
{
    Liste z;
    dxfsatz::Line(z, DXFLayerWert(layer), DXFWertText(linientyp), farbe, x1, y1, x2, y2);
    return z.Übergeben();
}

// A closed line needs this head, then DXFVertex for each point, then DXFSeqend, each written out
// in turn: four points give 14 + 4 * 14 + 10 = 80 lines.
DXFPuffer& DXFPolyline(const QString& layer, const QString& linientyp, const int& farbe)
{
    Liste z;
    dxfsatz::Polyline(z, DXFLayerWert(layer), DXFWertText(linientyp), farbe);
    return z.Übergeben();
}

DXFPuffer& DXFVertex(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                     const double& y)
{
    Liste z;
    dxfsatz::Vertex(z, DXFLayerWert(layer), DXFWertText(linientyp), farbe, x, y);
    return z.Übergeben();
}

DXFPuffer& DXFSeqend(const QString& layer, const QString& linientyp, const int& farbe)
{
    Liste z;
    dxfsatz::Seqend(z, DXFLayerWert(layer), DXFWertText(linientyp), farbe);
    return z.Übergeben();
}

DXFPuffer& DXFArc(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                  const double& y, const double& radius, const double& startWinkel, const double& endWinkel)
{
    Liste z;
    // A radius of -5 is written as 5; the two angles pass unchanged.
    dxfsatz::Arc(z, DXFLayerWert(layer), DXFWertText(linientyp), farbe, x, y, radius, startWinkel, endWinkel);
    return z.Übergeben();
}

DXFPuffer& DXFText(const QString& layer, const int& farbe, const double& dicke, const double& x,
                   const double& y, const double& höhe, const double& drehung, const double& breite,
                   const double& neigung, const QString& text, const QString& stil, const int& horizontal,
                   const int& vertikal)
{
    Liste z;
    // A line break inside the text would shift all later codes and values by one line, so
    // DXFWertText turns it into a blank.
    dxfsatz::Text(z, DXFLayerWert(layer), farbe, dicke, x, y, höhe, drehung, breite, neigung, DXFWertText(text),
                  DXFWertText(stil), horizontal, vertikal);
    return z.Übergeben();
}

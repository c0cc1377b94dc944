#include "exchange/dxf/dxfobjekte.h"

#include <cmath>
#include "common/zahl.h"
#include "geometry/winkel.h"

// Every writer forms all its value texts before it touches the buffer, so a value that
// cannot be written fails with the buffer as it was.

namespace {

void Kommentar(DXFPuffer& p)
{
    p << QStringLiteral("999") << DXFTrennKommentar;
}

// Record type, layer, line type and colour: the head of the polyline, vertex, end and arc.
void KopfMitLinientyp(DXFPuffer& p, const QString& art, const QString& layer, const QString& linientyp,
                      const QString& farbe)
{
    p << QStringLiteral("  0") << art << QStringLiteral("  8") << layer << QStringLiteral("  6") << linientyp
      << QStringLiteral(" 62") << farbe;
}

}  // namespace

DXFPuffer& DXFInsert(const QString& layer, const int& farbe, const QString& block, const double& x,
                     const double& y)
{
    const QString l = DXFLayerWert(layer), b = DXFWertText(block);
    const QString sx = DXFRealText(x), sy = DXFRealText(y);
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("INSERT") << QStringLiteral("  8") << l << QStringLiteral(" 62")
      << DXFGanzText(farbe) << QStringLiteral("  2") << b << QStringLiteral(" 10") << sx << QStringLiteral(" 20")
      << sy;
    // Only the exact name: this small symbol is placed at three quarters of its size.
    if (block == QLatin1String("S3125"))
        p << QStringLiteral("30") << QStringLiteral("0.0") << QStringLiteral("41") << QStringLiteral("0.75")
          << QStringLiteral("42") << QStringLiteral("0.75") << QStringLiteral("43") << QStringLiteral("0.75");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFPoint(const QString& layer, const int& farbe, const double& x, const double& y)
{
    const QString l = DXFLayerWert(layer), sx = DXFRealText(x), sy = DXFRealText(y);
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("POINT") << QStringLiteral("  8") << l << QStringLiteral(" 62")
      << DXFGanzText(farbe) << QStringLiteral(" 10") << sx << QStringLiteral(" 20") << sy;
    Kommentar(p);
    return p;
}

DXFPuffer& DXFLine(const QString& layer, const QString& linientyp, const int& farbe, const double& x1,
                   const double& y1, const double& x2, const double& y2)
{
    const QString l = DXFLayerWert(layer), t = DXFWertText(linientyp);
    const QString a = DXFRealText(x1), b = DXFRealText(y1), c = DXFRealText(x2), d = DXFRealText(y2);
    DXFPuffer& p = sDXF();
    p.clear();
    KopfMitLinientyp(p, QStringLiteral("LINE"), l, t, DXFGanzText(farbe));
    p << QStringLiteral(" 10") << a << QStringLiteral(" 20") << b << QStringLiteral(" 11") << c
      << QStringLiteral(" 21") << d;
    Kommentar(p);
    return p;
}

DXFPuffer& DXFPolyline(const QString& layer, const QString& linientyp, const int& farbe)
{
    const QString l = DXFLayerWert(layer), t = DXFWertText(linientyp);
    DXFPuffer& p = sDXF();
    p.clear();
    KopfMitLinientyp(p, QStringLiteral("POLYLINE"), l, t, DXFGanzText(farbe));
    // Vertices follow; the polyline is closed.
    p << QStringLiteral(" 66") << QStringLiteral("1") << QStringLiteral(" 70") << QStringLiteral("1");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFVertex(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                     const double& y)
{
    const QString l = DXFLayerWert(layer), t = DXFWertText(linientyp);
    const QString sx = DXFRealText(x), sy = DXFRealText(y);
    DXFPuffer& p = sDXF();
    p.clear();
    KopfMitLinientyp(p, QStringLiteral("VERTEX"), l, t, DXFGanzText(farbe));
    p << QStringLiteral(" 10") << sx << QStringLiteral(" 20") << sy;
    Kommentar(p);
    return p;
}

DXFPuffer& DXFSeqend(const QString& layer, const QString& linientyp, const int& farbe)
{
    const QString l = DXFLayerWert(layer), t = DXFWertText(linientyp);
    DXFPuffer& p = sDXF();
    p.clear();
    KopfMitLinientyp(p, QStringLiteral("SEQEND"), l, t, DXFGanzText(farbe));
    Kommentar(p);
    return p;
}

DXFPuffer& DXFArc(const QString& layer, const QString& linientyp, const int& farbe, const double& x,
                  const double& y, const double& radius, const double& startWinkel, const double& endWinkel)
{
    // A negative radius would put the centre on the far side in readers that take it as it
    // stands; the centre the caller passes already says which side the arc bulges to.
    if (!std::isfinite(radius) || radius == 0)
        throw DXFFehler(QStringLiteral("Fehler: [Kreisbogen mit dem Radius %1]").arg(ZahlText(radius)));
    const QString l = DXFLayerWert(layer), t = DXFWertText(linientyp);
    const QString sx = DXFRealText(x), sy = DXFRealText(y), r = DXFRealText(std::fabs(radius));
    const QString a1 = DXFRealText(startWinkel), a2 = DXFRealText(endWinkel);
    DXFPuffer& p = sDXF();
    p.clear();
    KopfMitLinientyp(p, QStringLiteral("ARC"), l, t, DXFGanzText(farbe));
    p << QStringLiteral(" 10") << sx << QStringLiteral(" 20") << sy << QStringLiteral(" 40") << r
      << QStringLiteral(" 50") << a1 << QStringLiteral(" 51") << a2;
    Kommentar(p);
    return p;
}

DXFPuffer& DXFText(const QString& layer, const int& farbe, const double& dicke, const double& x,
                   const double& y, const double& höhe, const double& drehung, const double& breite,
                   const double& neigung, const QString& text, const QString& stil, const int& horizontal,
                   const int& vertikal)
{
    const QString l = DXFLayerWert(layer), inhalt = DXFWertText(text), s = DXFWertText(stil);
    const QString sDicke = DXFRealText(dicke), sx = DXFRealText(x), sy = DXFRealText(y);
    const QString sHöhe = DXFRealText(höhe), sDrehung = DXFRealText(drehung), sBreite = DXFRealText(breite);
    const QString sNeigung = DXFRealText(neigung);
    // The second alignment point is computed from the values as written, so that it agrees
    // with the insertion point that a reader finds in the file.
    const auto zweiter = PolarpunktArray(Val(sNeigung), 0.05, Val(sx), Val(sy));
    const QString x2 = DXFRealText(zweiter[0]), y2 = DXFRealText(zweiter[1]);

    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("TEXT") << QStringLiteral("  8") << l << QStringLiteral(" 62")
      << DXFGanzText(farbe) << QStringLiteral(" 39") << sDicke << QStringLiteral(" 10") << sx
      << QStringLiteral(" 20") << sy << QStringLiteral(" 40") << sHöhe << QStringLiteral(" 50") << sDrehung
      << QStringLiteral(" 41") << sBreite << QStringLiteral(" 51") << sNeigung << QStringLiteral("  1") << inhalt
      << QStringLiteral("  7") << s << QStringLiteral(" 72") << DXFGanzText(horizontal) << QStringLiteral(" 73")
      << DXFGanzText(vertikal) << QStringLiteral(" 11") << x2 << QStringLiteral(" 21") << y2;
    Kommentar(p);
    return p;
}

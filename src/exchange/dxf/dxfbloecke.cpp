/*
 * Builds the body of the BLOCKS section as alternating lines of group code and value. Each symbol
 * is a header from Kopf, its shapes from Kreis or Linie and an end record, appended in that order.
 * Everything goes into the buffer of sDXF, which DXFBlocks clears first and hands back by
 * reference, so the caller must use the lines before that buffer is filled again.
 */
#include "exchange/dxf/dxfbloecke.h"

namespace {

inline QString L(const char* s) { return QString::fromLatin1(s); }

void Kopf(DXFPuffer& p, const char* name)
{
    p << QStringLiteral("  0") << QStringLiteral("BLOCK") << QStringLiteral("  8") << QStringLiteral("0")
      << QStringLiteral("  2") << L(name) << QStringLiteral(" 70") << QStringLiteral("     0")
      << QStringLiteral(" 10") << QStringLiteral("0.0") << QStringLiteral(" 20") << QStringLiteral("0.0");
}

void Kreis(DXFPuffer& p, const char* radius)
{
    p << QStringLiteral("  0") << QStringLiteral("CIRCLE") << QStringLiteral("  8") << QStringLiteral("0")
      << QStringLiteral(" 62") << QStringLiteral("     0") << QStringLiteral(" 10") << QStringLiteral("0.0")
      << QStringLiteral(" 20") << QStringLiteral("0.0") << QStringLiteral(" 40") << L(radius);
}

void Linie(DXFPuffer& p, const char* x1, const char* y1, const char* x2, const char* y2)
{
    p << QStringLiteral("  0") << QStringLiteral("LINE") << QStringLiteral("  8") << QStringLiteral("0")
      << QStringLiteral(" 62") << QStringLiteral("     0") << QStringLiteral(" 10") << L(x1)
      << QStringLiteral(" 20") << L(y1) << QStringLiteral(" 11") << L(x2) << QStringLiteral(" 21") << L(y2);
}

void EndeVoll(DXFPuffer& p)
{
    p << QStringLiteral("  0") << QStringLiteral("ENDBLK") << QStringLiteral("  8") << QStringLiteral("0")
      << QStringLiteral(" 62") << QStringLiteral("     0");
}

}  // namespace

DXFPuffer& DXFBlocks()
{
    DXFPuffer& p = sDXF();
    p.clear();
    // 2 opening lines, 30 for S4, 66 for S3125, 42 for S3005, 98 for S3073 and 2 closing lines
    // make 240.
    p.reserve(240);
    p << QStringLiteral("  2") << QStringLiteral("BLOCKS");

    Kopf(p, "S4");
    Kreis(p, "0.5");
    EndeVoll(p);

    Kopf(p, "S3125");
    for (const char* r : {"0.05", "0.025", "0.035", "0.06"})
        Kreis(p, r);
    EndeVoll(p);

    Kopf(p, "S3005");
    Kreis(p, "0.5");
    Kreis(p, "0.3");
    EndeVoll(p);

    // A broken circle: six strokes, each running clockwise. The off-axis ends are written
    // 0.435 as they always were (a little outside the radius 0.5).
    Kopf(p, "S3073");
    // From 180 to about 150 degrees; the next stroke runs from 120 to 90, so strokes and gaps of
    // about 30 degrees alternate.
    Linie(p, "-0.5", "0.0", "-0.435", "0.25");
    Linie(p, "-0.25", "0.435", "0.0", "0.5");
    Linie(p, "0.25", "0.435", "0.435", "0.25");
    Linie(p, "0.5", "0.0", "0.435", "-0.25");
    Linie(p, "0.25", "-0.435", "0.0", "-0.5");
    Linie(p, "-0.25", "-0.435", "-0.435", "-0.25");
    // Ends without the layer and colour lines of EndeVoll, which would make the body four lines
    // longer.
    p << QStringLiteral("  0") << QStringLiteral("ENDBLK");

    p << QStringLiteral("999") << DXFTrennKommentar;
    return p;
}

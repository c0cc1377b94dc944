/*
 * Builds the opening section of a DXF drawing as a flat run of texts, group code and value in
 * turn, in the buffer that sDXF() supplies. DXFHeader turns the four coordinates into text,
 * empties the buffer, then appends the section start, the version, the point variables through
 * Variable2, the rows of FesteVariablen and the section end. Because the buffer is emptied first,
 * the header has to come before anything else written to the same buffer. The caller gets a
 * reference to that buffer, not a copy.
 */
#include "exchange/dxf/dxfkopf.h"

namespace {

// One fixed header variable: its name and its groups as code/value pairs.
struct Variable
{
    const char* name;
    // The list only refers to a backing array, which lives as long as the entry here because the
    // table is built with braces at namespace scope. The number of entries must stay even: they
    // are written one by one, and an odd one would shift every later code into the place of a
    // value.
    std::initializer_list<const char*> gruppen;  // code, value, code, value ...
};

// The variables after the four extents and limits, in file order.
const Variable FesteVariablen[] = {
    {"$ORTHOMODE", {" 70", "     0"}},
    {"$REGENMODE", {" 70", "     1"}},
    {"$FILLMODE", {" 70", "     1"}},
    {"$QTEXTMODE", {" 70", "     0"}},
    {"$DRAGMODE", {" 70", "     2"}},
    {"$LTSCALE", {" 40", "1.0"}},
    {"$OSMODE", {" 70", "    37"}},
    {"$ATTMODE", {" 70", "     1"}},
    {"$TEXTSIZE", {" 40", "1.0"}},
    {"$TRACEWID", {" 40", "0.05"}},
    {"$TEXTSTYLE", {"  7", "ISO8"}},
    {"$CLAYER", {"  8", "0"}},
    {"$CELTYPE", {"  6", "BYBLOCK"}},
    {"$CECOLOR", {" 62", "   256"}},
    {"$DIMSCALE", {" 40", "1.0"}},
    {"$DIMASZ", {" 40", "0.18"}},
    {"$DIMEXO", {" 40", "0.0625"}},
    {"$DIMDLI", {" 40", "0.38"}},
    {"$DIMRND", {" 40", "0.0"}},
    {"$DIMDLE", {" 40", "0.0"}},
    {"$DIMEXE", {" 40", "0.18"}},
    {"$DIMTP", {" 40", "0.0"}},
    {"$DIMTM", {" 40", "0.0"}},
    {"$DIMTXT", {" 40", "0.18"}},
    {"$DIMCEN", {" 40", "0.09"}},
    {"$DIMTSZ", {" 40", "0.0"}},
    {"$DIMTOL", {" 70", "     0"}},
    {"$DIMLIM", {" 70", "     0"}},
    {"$DIMTIH", {" 70", "     1"}},
    {"$DIMTOH", {" 70", "     1"}},
    {"$DIMSE1", {" 70", "     0"}},
    {"$DIMSE2", {" 70", "     0"}},
    {"$DIMTAD", {" 70", "     0"}},
    {"$DIMZIN", {" 70", "     0"}},
    {"$DIMBLK", {"  1", ""}},
    {"$LUNITS", {" 70", "     2"}},
    {"$LUPREC", {" 70", "     4"}},
    {"$SKETCHINC", {" 40", "0.1"}},
    {"$FILLETRAD", {" 40", "0.5"}},
    {"$AUNITS", {" 70", "     0"}},
    {"$AUPREC", {" 70", "     0"}},
    {"$MENU", {"  1", "."}},
    {"$ELEVATION", {" 40", "0.0"}},
    {"$THICKNESS", {" 40", "0.0"}},
    {"$LIMCHECK", {" 70", "     0"}},
    {"$CHAMFERA", {" 40", "0.0"}},
    {"$CHAMFERB", {" 40", "0.0"}},
    {"$SKPOLY", {" 70", "     0"}},
    // Fixed texts, not numbers: they have more digits than real text keeps, or would turn
    // into exponent form.
    {"$TDCREATE", {" 40", "2457084.272581019"}},
    {"$TDUPDATE", {" 40", "2457084.31433044"}},
    {"$TDINDWG", {" 40", "0.0000000116"}},
    {"$TDUSRTIMER", {" 40", "0.0000000116"}},
    {"$USRTIMER", {" 70", "     1"}},
    {"$ANGBASE", {" 50", "0.0"}},
    {"$ANGDIR", {" 70", "     0"}},
    {"$PDMODE", {" 70", "     0"}},
    {"$PDSIZE", {" 40", "0.0"}},
    {"$PLINEWID", {" 40", "0.0"}},
    {"$COORDS", {" 70", "     1"}},
    {"$SURFTAB1", {" 70", "     6"}},
    {"$SURFTAB2", {" 70", "     6"}},
    {"$SURFTYPE", {" 70", "     6"}},
    {"$SURFU", {" 70", "     6"}},
    {"$SURFV", {" 70", "     6"}},
    {"$UCSNAME", {"  2", ""}},
    {"$UCSORG", {" 10", "0.0", " 20", "0.0", " 30", "0.0"}},
    {"$UCSXDIR", {" 10", "1.0", " 20", "0.0", " 30", "0.0"}},
    {"$UCSYDIR", {" 10", "0.0", " 20", "1.0", " 30", "0.0"}},
    {"$USERI1", {" 70", "     0"}},
    {"$USERI2", {" 70", "     0"}},
    {"$USERI3", {" 70", "     0"}},
    {"$USERI4", {" 70", "     0"}},
    {"$USERI5", {" 70", "     0"}},
    {"$USERR1", {" 40", "0.0"}},
    {"$USERR2", {" 40", "0.0"}},
    {"$USERR3", {" 40", "0.0"}},
    {"$USERR4", {" 40", "0.0"}},
    {"$USERR5", {" 40", "0.0"}},
};

// Adds six lines: code 9 with the name, 10 with x, 20 with y. No code 30 follows, so these are
// plane points, unlike $UCSORG in the table.
void Variable2(DXFPuffer& p, const char* name, const QString& x, const QString& y)
{
    p << QStringLiteral("  9") << QString::fromLatin1(name) << QStringLiteral(" 10") << x
      << QStringLiteral(" 20") << y;
}

}  // namespace

DXFPuffer& DXFHeader(const double& minRechts, const double& minHoch, const double& maxRechts,
                     const double& maxHoch)
{
    // The texts first: a value that cannot be written fails before the buffer changes.
    const QString x1 = DXFRealText(minRechts), y1 = DXFRealText(minHoch);
    const QString x2 = DXFRealText(maxRechts), y2 = DXFRealText(maxHoch);

    DXFPuffer& p = sDXF();
    p.clear();
    // 4 lines of section start, 4 for the version, 5 times 6 from Variable2, 324 from the table
    // (75 rows of 4, 3 rows of 8) and 4 at the end make 366; a new row changes the sum.
    p.reserve(366);
    p << QStringLiteral("  0") << QStringLiteral("SECTION") << QStringLiteral("  2") << QStringLiteral("HEADER");
    p << QStringLiteral("  9") << QStringLiteral("$ACADVER") << QStringLiteral("  1") << QStringLiteral("AC1002");
    Variable2(p, "$INSBASE", QStringLiteral("0.0"), QStringLiteral("0.0"));
    Variable2(p, "$EXTMIN", x1, y1);
    Variable2(p, "$EXTMAX", x2, y2);
    Variable2(p, "$LIMMIN", x1, y1);
    Variable2(p, "$LIMMAX", x2, y2);
    for (const Variable& v : FesteVariablen) {
        p << QStringLiteral("  9") << QString::fromLatin1(v.name);
        // An empty value, as for $DIMBLK, still takes a line of its own; leaving it out would
        // break the pairing.
        for (const char* g : v.gruppen)
            p << QString::fromLatin1(g);
    }
    // Group code 999 marks a DXF comment, so the row of equals signs carries no drawing data.
    p << QStringLiteral("  0") << QStringLiteral("ENDSEC") << QStringLiteral("999")
      << QStringLiteral("========================");
    return p;
}

/*
 * Writes the fixed tables for line types, layers, text styles and views as lists of code and value
 * lines. The first three come from constant arrays whose entries are written in array order
 * between a table head and a common end. Each function clears and refills the shared buffer sDXF()
 * and returns it, so one table must be written out before the next is asked for. The counts in the
 * heads are literal texts, not taken from the arrays, and have to be changed together with them.
 */
#include "exchange/dxf/dxftabellen.h"

#include <initializer_list>

namespace {

void Kommentar(DXFPuffer& p)
{
    p << QStringLiteral("999") << DXFTrennKommentar;
}

void TabellenEnde(DXFPuffer& p)
{
    p << QStringLiteral("  0") << QStringLiteral("ENDTAB");
    Kommentar(p);
}

// One line type. The number texts go into the file as they stand, padding included, so nothing
// here checks that anzahl and gesamt agree with elemente.
struct Linientyp
{
    const char* name;
    const char* beschreibung;
    const char* anzahl;  // number of dash elements, right-aligned in six
    // The sum of the elements' magnitudes: GEMEINDEGRENZE has 6.0 + 2.0 + 0.0 + 2.0 = 10.0.
    const char* gesamt;  // total pattern length
    // Positive is a dash, negative a gap, 0.0 a dot. The lists behind these members live as long
    // as the static array only because the entries are plain aggregates; with a constructor taking
    // the list they would be temporaries and leave dangling pointers.
    std::initializer_list<const char*> elemente;
};

// "KREISGRENZE": its six elements add up to 9.0, and the total says so, as in every other
// entry, so that readers that check the pattern length accept it.
const Linientyp Linientypen[] = {
    {"CONTINUOUS", "solid line", "     0", "0.0", {}},
    {"NUTZUNGSART", "_ ", "     2", "1.0", {"0.5", "-0.5"}},
    {"GELAENDE", "solid line", "     0", "0.0", {}},
    {"GEBAEUDE", "solid line", "     0", "0.0", {}},
    {"BOVGRENZE", "__________     ", "     2", "15.0", {"10.0", "-5.0"}},
    {"BODENSCHAETZUNG", ".. ", "     2", "2.0", {"0.1", "-1.9"}},
    {"1837", "solid line", "     0", "0.0", {}},
    {"0", "solid line", "     0", "0.0", {}},
    {"220", "solid line", "     0", "0.0", {}},
    {"FLSTGRENZE", "solid line", "     0", "0.0", {}},
    {"FLURGRENZE", "______ . . . ", "     8", "10.0", {"6.0", "-1.0", "0.0", "-1.0", "0.0", "-1.0", "0.0", "-1.0"}},
    {"GEMARKUNGGRENZE", "______ . . ", "     6", "9.0", {"6.0", "-1.0", "0.0", "-1.0", "0.0", "-1.0"}},
    {"GEMEINDEGRENZE", "______  .  ", "     4", "10.0", {"6.0", "-2.0", "0.0", "-2.0"}},
    {"KREISGRENZE", "____ ____  .  ", "     6", "9.0", {"3.0", "-1.0", "3.0", "-1.0", "0.0", "-1.0"}},
};

// One layer. Its linientyp must be the name of an entry in Linientypen, since the drawing refers
// to line types by name.
struct Layer
{
    const char* name;
    const char* farbe;  // right-aligned in six
    const char* linientyp;
};

const Layer Layers[] = {
    {"BOV-GRENZEN", "     1", "CONTINUOUS"},
    {"SACHDATEN_PKT", "     7", "CONTINUOUS"},
    {"GEBAEUDE_POLYLINE", "     7", "CONTINUOUS"},
    {"GEBAEUDE_SCHRAFFUR", "     7", "CONTINUOUS"},
    {"0", "     1", "CONTINUOUS"},
    {"DEFPOINTS", "     1", "CONTINUOUS"},
    {"TATS_NUTZUNG_ALB", "     3", "NUTZUNGSART"},
    {"AMTLPKT_GEBAEUDE", "     7", "CONTINUOUS"},
    {"AMTLPKT_AUFNP", "     7", "CONTINUOUS"},
    {"AMTLPKT_GRENZP", "     3", "CONTINUOUS"},
    {"AMTLTXT_GEBAEUDE", "     7", "CONTINUOUS"},
    {"AMTLTXT_AUFNP", "     7", "CONTINUOUS"},
    {"AMTLTXT_GRENZP", "     3", "CONTINUOUS"},
    {"AMTLTXT_FLURSTUECK", "     3", "CONTINUOUS"},
    {"PUNKTE_EINGELESEN", "     1", "CONTINUOUS"},
    {"AMTL_GEBAEUDE", "     7", "GEBAEUDE"},
    {"FLURSTUECKE_POLYLINE", "     3", "FLSTGRENZE"},
    {"FLURSTUECKE", "     3", "FLSTGRENZE"},
    {"SONST_BESONDERE_FLSTGRENZE", "     3", "FLSTGRENZE"},
    {"KREISGRENZE", "     3", "FLSTGRENZE"},
    {"GEMEINDEGRENZE", "     3", "FLSTGRENZE"},
    {"GEMARKUNGSGRENZE", "     3", "FLSTGRENZE"},
    {"FLURGRENZE", "     3", "FLSTGRENZE"},
    {"TOPOGRAFIE_LK", "     7", "NUTZUNGSART"},
    {"TOPOGRAFIE_GELAENDE", "   100", "GELAENDE"},
    {"NICHTAMTL_GEBAEUDE", "     7", "GEBAEUDE"},
    {"TOPOGRAFIE_LKWEITERE", "     7", "NUTZUNGSART"},
    {"BODENSCHAETZUNG", "     7", "BODENSCHAETZUNG"},
};

struct Textstil
{
    const char* name;
    const char* breite;
    const char* letzteHöhe;
    const char* schrift;
};

const Textstil Textstile[] = {
    {"STANDARD", "1.0", "0.2", "txt"},
    {"ISO8", "0.8", "1.0", "ISO8"},
    {"ARIAL_TTF", "0.8", "1.0", "Arial"},
    {"Calibri", "0.8", "1.0", "Calibri"},
};

// Reads one byte as one character, so the table texts must stay ASCII: an umlaut in a UTF-8 source
// would come out as two characters.
inline QString L(const char* s) { return QString::fromLatin1(s); }

}  // namespace

DXFPuffer& DXFTabelleLTYPE()
{
    DXFPuffer& p = sDXF();
    // The table functions append straight to the shared buffer, so lines left from an earlier call
    // have to go first.
    p.clear();
    // Head 8 lines, 14 entries of 16 lines, 30 dash elements of 2 lines and the end with 4: 8 +
    // 224 + 60 + 4 = 296. The number only saves regrowth; a wrong one would not change the output.
    p.reserve(296);
    // The entry count is right-aligned in three here, not in six.
    p << QStringLiteral("  0") << QStringLiteral("TABLE") << QStringLiteral("  2") << QStringLiteral("LTYPE")
      << QStringLiteral(" 70") << QStringLiteral(" 14");
    Kommentar(p);
    for (const Linientyp& t : Linientypen) {
        p << QStringLiteral("  0") << QStringLiteral("LTYPE") << QStringLiteral("  2") << L(t.name)
          << QStringLiteral(" 70") << QStringLiteral("     0") << QStringLiteral("  3") << L(t.beschreibung)
          << QStringLiteral(" 72") << QStringLiteral("    65") << QStringLiteral(" 73") << L(t.anzahl)
          << QStringLiteral(" 40") << L(t.gesamt);
        // A solid type has no elements and adds nothing here; GEMEINDEGRENZE adds four pairs, so
        // its entry has 16 + 8 = 24 lines.
        for (const char* e : t.elemente)
            p << QStringLiteral(" 49") << L(e);
        Kommentar(p);
    }
    TabellenEnde(p);
    return p;
}

DXFPuffer& DXFTabelleLAYER()
{
    DXFPuffer& p = sDXF();
    p.clear();
    // 8 for the head, 28 layers of 12 lines each, 4 for the end: 8 + 336 + 4 = 348.
    p.reserve(348);
    // The 28 is the number of entries in Layers.
    p << QStringLiteral("  0") << QStringLiteral("TABLE") << QStringLiteral("  2") << QStringLiteral("LAYER")
      << QStringLiteral(" 70") << QStringLiteral("    28");
    Kommentar(p);
    for (const Layer& l : Layers) {
        p << QStringLiteral("  0") << QStringLiteral("LAYER") << QStringLiteral("  2") << L(l.name)
          << QStringLiteral(" 70") << QStringLiteral("     0") << QStringLiteral(" 62") << L(l.farbe)
          << QStringLiteral("  6") << L(l.linientyp);
        Kommentar(p);
    }
    TabellenEnde(p);
    return p;
}

DXFPuffer& DXFTabelleSTYLE()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p.reserve(100);
    // The 4 is the number of entries in Textstile.
    p << QStringLiteral("  0") << QStringLiteral("TABLE") << QStringLiteral("  2") << QStringLiteral("STYLE")
      << QStringLiteral(" 70") << QStringLiteral("     4");
    Kommentar(p);
    for (const Textstil& s : Textstile) {
        // Code 40 is 0.0, so the style fixes no height and each text brings its own. The last
        // value is empty but still takes a line, because a code without its value line would put
        // all later pairs out of step.
        p << QStringLiteral("  0") << QStringLiteral("STYLE") << QStringLiteral("  2") << L(s.name)
          << QStringLiteral(" 70") << QStringLiteral("     0") << QStringLiteral(" 40") << QStringLiteral("0.0")
          << QStringLiteral(" 41") << L(s.breite) << QStringLiteral(" 50") << QStringLiteral("0.0")
          << QStringLiteral(" 71") << QStringLiteral("     0") << QStringLiteral(" 42") << L(s.letzteHöhe)
          << QStringLiteral("  3") << L(s.schrift) << QStringLiteral("  4") << QString();
        Kommentar(p);
    }
    TabellenEnde(p);
    return p;
}

DXFPuffer& DXFTabelleVIEW()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("TABLE") << QStringLiteral("  2") << QStringLiteral("VIEW")
      << QStringLiteral(" 70") << QStringLiteral("0");
    // With a count of 0 the end follows the head directly, without a separator comment between
    // them: 6 + 4 = 10 lines.
    TabellenEnde(p);
    return p;
}

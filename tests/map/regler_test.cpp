// The step sliders and the list search of the map window.
#include <QComboBox>

#include "map/karte/regler.h"
#include "support/testhilfe.h"

// Checks the sliders' conversion and the combo box search against fixed values. The displayed
// value is 50 per step for the scale and 100 for the shift, and the other is that times 72 / dpi:
// step 20 at 96 dpi gives 1000 and 750.
TEST(Regler, SchritteBei96Dpi)
{
    struct Fall { int v; const char* dpi; const char* wert; const char* anzeige; bool maßstab; };
    for (const Fall& f : {Fall{20, "96", "750", "1000", true}, Fall{1, "96", "37.5", "50", true},
                          Fall{2, "96", "150", "200", false}, Fall{200, "96", "15000", "20000", false},
                          Fall{20, "72", "1000", "1000", true}, Fall{2, "abc", "", "", false}}) {
        const Reglerwerte r = f.maßstab ? slidMapMaßstabWerte(f.v, f.dpi) : slidMapVerschiebungWerte(f.v, f.dpi);
        EXPECT_EQ(r.wert, f.wert) << f.v << " " << f.dpi;
        EXPECT_EQ(r.anzeige, f.anzeige) << f.v << " " << f.dpi;
    }
}

TEST(Regler, ListenIndexSuchen)
{
    QComboBox l, leer;
    l.addItems({"BB-TOP", "BB-ALKIS", "ohne"});
    EXPECT_EQ(ListenIndexSuchen(l, "ALKIS"), 1);
    // The search is case-sensitive. Index 0 means no hit here, but also a hit in the first entry,
    // as for "BB".
    EXPECT_EQ(ListenIndexSuchen(l, "alkis"), 0);
    EXPECT_EQ(ListenIndexSuchen(l, "xyz"), 0);
    EXPECT_EQ(ListenIndexSuchen(l, "BB"), 0);
    EXPECT_EQ(ListenIndexSuchen(leer, "BB"), 0);
}

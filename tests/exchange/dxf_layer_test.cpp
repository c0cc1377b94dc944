// The DXF layer of a GRAFBAT object code.
#include "dxf_hilfe.h"
#include "support/testhilfe.h"

TEST(DxfLayer, LayerByObjectCode)
{
    struct { const char* code; const char* layer; } fälle[] = {
        {"0000.0000", "PUNKTE_EINGELESEN"}, {"0001.0001", "FLURSTUECKE"}, {"0002.0007", "FLURSTUECKE"},
        {"0011.0001", "AMTL_GEBAEUDE"}, {"0011.1401", "AMTL_GEBAEUDE"}, {"0021.0001", "TATS_NUTZUNG_ALB"},
        {"0051.0000", "AMTLPKT_AUFNP"}, {"52.3", "AMTLPKT_GRENZP"}, {"0081.0251", "TOPOGRAFIE_GELAENDE"},
        {"81.251", "TOPOGRAFIE_GELAENDE"}, {"0081.00251", "TOPOGRAFIE_GELAENDE"}, {"0081.1401", "BODENSCHAETZUNG"},
        {"0081.0646", "TOPOGRAFIE_LK"}, {"0081.0000", "TOPOGRAFIE_LK"}, {"0082.0001", "TOPOGRAFIE_LKWEITERE"},
        {"0084.1032", "NICHTAMTL_GEBAEUDE"}, {"0099.0001", "DEFPOINTS"},
        // Parts after the second are ignored; TABs and blanks around a part do not count.
        {"0081.0251.7", "TOPOGRAFIE_GELAENDE"}, {"\t81 . 0251 ", "TOPOGRAFIE_GELAENDE"}, {"0\t0\t81.1401", "BODENSCHAETZUNG"},
        // No layer of their own.
        {"0510.0001", ""}, {"0062.0233", ""}, {"0003.0001", ""}, {"0080.0251", ""}, {"-1.0", ""}, {"-81.251", ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(DXFLayerAusObjektart(QString::fromUtf8(f.code)), QString::fromUtf8(f.layer)) << f.code;
}

TEST(DxfLayer, CodeThatIsNoNumberFails)
{
    // Both parts are read before any test, whatever the layer number.
    for (const char* code : {"11", "", "0011.", ".0001", "0011.abc", "abc.0001", "0081.25x", "1.5e2.1", "0011.1 2",
                             "99999999999.1", "0001.2147483648"})
        EXPECT_THROW(DXFLayerAusObjektart(QString::fromUtf8(code)), DXFFehler) << code;
    EXPECT_EQ(DXFLayerAusObjektart(QStringLiteral("0001.2147483647")), QStringLiteral("FLURSTUECKE"));
}

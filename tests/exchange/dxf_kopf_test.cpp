// The fixed head of every drawing (header, tables, blocks) against a file typed from the
// written-down tables, and the line counts and particular lines of each piece.
#include "dxf_hilfe.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

// An export whose callback adds no entities leaves only the fixed head, an empty section and the
// end, so the bytes can be split at the length of the typed file and each part compared in full.
TEST(DxfKopf, HeadMatchesTheTypedFileAndBothPeersReadIt)
{
    Testordner dir;
    const QString pfad = dir.filePath("leer.dxf");
    QString fehler;
    ASSERT_TRUE(ZeichnungSchreiben(pfad, [](DXFDatei&) {}, &fehler)) << fehler;
    const QByteArray soll = Bytes(Testdaten("/exchange/dxf/kopf_tabellen_bloecke.dxf"));
    // With an empty expected file the prefix comparison below would pass without comparing
    // anything.
    ASSERT_GT(soll.size(), 1000);
    const QByteArray ist = Bytes(pfad);
    EXPECT_EQ(ist.left(soll.size()), soll);
    // Then one empty ENTITIES section (12 lines) and the end of the file.
    EXPECT_EQ(ist.mid(soll.size()),
              QByteArray("  0\r\nSECTION\r\n999\r\n-------------------\r\n  2\r\nENTITIES\r\n999\r\n-------------------\r\n"
                         "  0\r\nENDSEC\r\n999\r\n-------------------\r\n  0\r\nEOF\r\n"));

    const PeerErgebnis e = EzdxfLesen(pfad);
    EXPECT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    const PeerErgebnis o = OgrLesen(pfad);
    EXPECT_EQ(o.exitCode, 0) << o.aus;
    EXPECT_FALSE(o.aus.contains(QLatin1String("OGRFeature(entities)"))) << o.aus;
}

TEST(DxfKopf, PieceSizesAndParticularLines)
{
    // The lambda names its reference return type because a plain lambda would return a copy, which
    // cannot serve as the DXFPuffer& the function type promises.
    struct { const char* name; std::function<DXFPuffer&()> schreiber; int zeilen; } stücke[] = {
        {"HEADER", [] () -> DXFPuffer& { return DXFHeader(0, 0, 0, 0); }, 366},
        {"LTYPE", DXFTabelleLTYPE, 296},
        {"LAYER", DXFTabelleLAYER, 348},
        {"STYLE", DXFTabelleSTYLE, 100},
        {"VIEW", DXFTabelleVIEW, 10},
        {"BLOCKS", DXFBlocks, 240},
    };
    for (auto& s : stücke) {
        // The leftover line exposes a writer that appends: it would raise the count by one and
        // still be found afterwards.
        sDXF() = QStringList{QStringLiteral("left over")};
        // This must be a copy, since the second call below fills the buffer again.
        const QStringList erst = s.schreiber();
        EXPECT_EQ(erst.size(), s.zeilen) << s.name;
        // Called twice, a piece replaces itself; nothing of the piece before stays.
        EXPECT_EQ(QStringList(s.schreiber()), erst) << s.name;
        EXPECT_FALSE(erst.contains(QStringLiteral("left over"))) << s.name;
    }

    const QStringList h = DXFHeader(0, 0, 0, 0);
    // These numbers count lines from one, so 18 is h[17]; the plain indexes further down count
    // from zero.
    for (int nr : {18, 20, 24, 26, 30, 32, 36, 38})
        EXPECT_EQ(h[nr - 1], QStringLiteral("0")) << nr;
    EXPECT_EQ(h[177], QString());
    EXPECT_EQ(h[297], QString());
    EXPECT_EQ(h.count(QString()), 2);
    EXPECT_TRUE(h.contains(QStringLiteral("2457084.272581019")));
    EXPECT_EQ(h.mid(0, 4), (QStringList{"  0", "SECTION", "  2", "HEADER"}));
    EXPECT_EQ(h.mid(362), (QStringList{"  0", "ENDSEC", "999", "========================"}));

    const QStringList g = DXFHeader(0.5, 2.25, 10, -3.75);
    for (auto [nr, wert] : {std::pair{18, "0.5"}, {20, "2.25"}, {24, "10"}, {26, "-3.75"}, {30, "0.5"}, {32, "2.25"},
                            {36, "10"}, {38, "-3.75"}})
        EXPECT_EQ(g[nr - 1], QLatin1String(wert)) << nr;
    // Only the eight extent lines change with the arguments.
    int verschieden = 0;
    for (int i = 0; i < 366; ++i)
        verschieden += g[i] != h[i];
    // The count reaches eight only because no argument is 0; a zero would match the first header
    // on its two lines and give six.
    EXPECT_EQ(verschieden, 8);

    EXPECT_EQ(DXFTabelleLTYPE()[5], QStringLiteral(" 14"));
    EXPECT_EQ(DXFTabelleLAYER()[5], QStringLiteral("    28"));
    EXPECT_TRUE(DXFTabelleLAYER().contains(QStringLiteral("   100")));
    EXPECT_EQ(DXFTabelleSTYLE()[5], QStringLiteral("     4"));
    EXPECT_EQ(DXFTabelleVIEW()[5], QStringLiteral("0"));
    const QStringList b = DXFBlocks();
    // The list counts whole lines, so "-0.435" is not counted here as well.
    EXPECT_EQ(b.count(QStringLiteral("0.435")), 4);
    EXPECT_EQ(b.count(QStringLiteral("-0.435")), 4);
    EXPECT_EQ(b.mid(236), (QStringList{"  0", "ENDBLK", "999", "-------------------"}));
}

TEST(DxfKopf, HeaderRefusesAnExtentThatIsNoNumber)
{
    // The marker must survive the exception, which shows that the extents are checked before the
    // shared buffer is touched.
    sDXF() = QStringList{QStringLiteral("before")};
    EXPECT_THROW(DXFHeader(0, std::nan(""), 1, 1), DXFFehler);
    EXPECT_EQ(sDXF(), QStringList{QStringLiteral("before")});
}

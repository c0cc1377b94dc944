// The entity records, line by line.
#include "dxf_hilfe.h"
#include "support/testhilfe.h"
#include "exchange/dxf/dxfbytes.h"
#include "exchange/dxf/dxfspalten.h"

namespace {
const QString Trenner = QStringLiteral("-------------------");
}

TEST(DxfObjekte, BlockReference)
{
    const QStringList kopf = {"  0", "INSERT", "  8", "AMTLPKT_GRENZP", " 62", "7", "  2"};
    QStringList s3125 = kopf;
    s3125 << "S3125" << " 10" << "32500123.456" << " 20" << "-0.5" << "30" << "0.0" << "41" << "0.75" << "42" << "0.75"
          << "43" << "0.75" << "999" << Trenner;
    EXPECT_EQ(DXFInsert(QStringLiteral("AMTLPKT_GRENZP"), 7, QStringLiteral("S3125"), 32500123.456, -0.5), s3125);
    EXPECT_EQ(s3125.size(), 22);
    // Only the exact name is scaled.
    for (const char* block : {"s3125", "S3125 ", " S3125", "S31250", "S4", ""}) {
        QStringList soll = kopf;
        soll << QString::fromLatin1(block) << " 10" << "0" << " 20" << "1E+15" << "999" << Trenner;
        EXPECT_EQ(DXFInsert(QStringLiteral("AMTLPKT_GRENZP"), 7, QString::fromLatin1(block), 0, 1e15), soll) << block;
    }
}

TEST(DxfObjekte, PointAndLine)
{
    EXPECT_EQ(DXFPoint(QStringLiteral("P"), 0, -1.5, 0),
              (QStringList{"  0", "POINT", "  8", "P", " 62", "0", " 10", "-1.5", " 20", "0", "999", Trenner}));
    EXPECT_EQ(DXFLine(QStringLiteral("FLURSTUECKE"), QString(), -12, 1, 2, 1, 2),
              (QStringList{"  0", "LINE", "  8", "FLURSTUECKE", "  6", "", " 62", "-12", " 10", "1", " 20", "2", " 11",
                           "1", " 21", "2", "999", Trenner}));
    // An entity without a layer of its own lies on "0", never on an empty name.
    EXPECT_EQ(DXFLine(QString(), QStringLiteral("CONTINUOUS"), 7, 0, 0, 1, 1)[3], QStringLiteral("0"));
    EXPECT_EQ(DXFPoint(QString(), 7, 0, 0)[3], QStringLiteral("0"));
    EXPECT_EQ(DXFInsert(QString(), 7, QStringLiteral("S4"), 0, 0)[3], QStringLiteral("0"));
    // A value that is not a number fails before the buffer changes.
    sDXF() = QStringList{QStringLiteral("before")};
    EXPECT_THROW(DXFLine(QStringLiteral("L"), QStringLiteral("T"), 7, 0, 0, std::nan(""), 1), DXFFehler);
    EXPECT_THROW(DXFPoint(QStringLiteral("L"), 7, HUGE_VAL, 1), DXFFehler);
    EXPECT_EQ(sDXF(), QStringList{QStringLiteral("before")});
}

TEST(DxfObjekte, PolylineVertexSeqend)
{
    const QStringList kopf = {"  0", "POLYLINE", "  8", "GEBAEUDE_POLYLINE", "  6", "GEBAEUDE", " 62", "7"};
    EXPECT_EQ(DXFPolyline(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7),
              (kopf + QStringList{" 66", "1", " 70", "1", "999", Trenner}));
    QStringList ende = kopf;
    ende[1] = QStringLiteral("SEQEND");
    EXPECT_EQ(DXFSeqend(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7),
              (ende + QStringList{"999", Trenner}));
    QStringList ecke = kopf;
    ecke[1] = QStringLiteral("VERTEX");
    EXPECT_EQ(DXFVertex(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7, 5, 7),
              (ecke + QStringList{" 10", "5", " 20", "7", "999", Trenner}));
}

TEST(DxfObjekte, ArcRadiusIsAlwaysPositive)
{
    const QStringList kopf = {"  0", "ARC", "  8", "FLURSTUECKE", "  6", "FLSTGRENZE", " 62", "7", " 10", "100", " 20",
                              "200"};
    for (double r : {3.0, -3.0})
        EXPECT_EQ(DXFArc(QStringLiteral("FLURSTUECKE"), QStringLiteral("FLSTGRENZE"), 7, 100, 200, r, 0, 270.5),
                  (kopf + QStringList{" 40", "3", " 50", "0", " 51", "270.5", "999", Trenner}))
            << r;
    for (double r : {0.0, -0.0, std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_THROW(DXFArc(QStringLiteral("L"), QStringLiteral("T"), 7, 100, 200, r, 0, 90), DXFFehler) << r;
    EXPECT_THROW(DXFArc(QStringLiteral("L"), QStringLiteral("T"), 7, 100, 200, 1, std::nan(""), 90), DXFFehler);
}

TEST(DxfObjekte, TextAndItsSecondAlignmentPoint)
{
    const QStringList t = DXFText(QStringLiteral("AMTLTXT_FLURSTUECK"), 0, 0, 1000, 2000, 2, 33.5, 0.8, 0, U("12/3 Ä"),
                                  QStringLiteral("Calibri"), 1, 0);
    EXPECT_EQ(t, (QStringList{"  0", "TEXT", "  8", "AMTLTXT_FLURSTUECK", " 62", "0", " 39", "0", " 10", "1000", " 20",
                              "2000", " 40", "2", " 50", "33.5", " 41", "0.8", " 51", "0", "  1", U("12/3 Ä"), "  7",
                              "Calibri", " 72", "1", " 73", "0", " 11", "1000", " 21", "2000.05", "999", Trenner}));
    // The second point: 0.05 from the insertion point in the direction of the oblique angle
    // read in gon from north; the rotation plays no part.
    struct { double neigung; const char* x; const char* y; } fälle[] = {
        {0, "1000", "2000.05"}, {100, "1000.05", "2000"}, {200, "1000", "1999.95"},
        {1, "1000.00078536587", "2000.04999383162"},
    };
    for (auto& f : fälle)
        for (double drehung : {0.0, 90.0}) {
            const QStringList z = DXFText(QStringLiteral("L"), 7, 0, 1000, 2000, 1.5, drehung, 0.8, f.neigung,
                                          QStringLiteral("x"), QStringLiteral("Calibri"), 0, 0);
            ASSERT_EQ(z.size(), 34);
            EXPECT_EQ(z[29], QLatin1String(f.x)) << f.neigung;
            EXPECT_EQ(z[31], QLatin1String(f.y)) << f.neigung;
        }
    // A text cannot end its own record: line breaks and other controls become blanks.
    const QStringList b = DXFText(QString(), 7, 0, 1, 2, 1, 0, 1, 0, QStringLiteral("a\n  0\nLINE"), QStringLiteral("S\r"), 0, 0);
    EXPECT_EQ(b.size(), 34);
    EXPECT_EQ(b[3], QStringLiteral("0"));
    EXPECT_EQ(b[21], QStringLiteral("a   0 LINE"));
    EXPECT_EQ(b[23], QStringLiteral("S "));
    EXPECT_THROW(DXFText(QString(), 7, 0, 1, 2, std::nan(""), 0, 1, 0, {}, {}, 0, 0), DXFFehler);
}

TEST(DxfObjekte, EveryControlByteOfATextBecomesABlankInEveryWriter)
{
    // "a", the byte, "z": each of the 32 bytes 0x00 to 0x1F becomes one blank, so that no
    // text can end its value line or start a record; 0x20 and 0x7F, on either side of them,
    // stay as they are. The collecting buffer's writer, the file-form name from text and
    // the one from staged UTF-8 bytes agree.
    struct { int byte; const char* soll; } fälle[34];
    for (int b = 0; b < 0x20; ++b)
        fälle[b] = {b, "a z"};
    fälle[32] = {0x20, "a z"};
    fälle[33] = {0x7f, "a\x7fz"};
    for (const auto& [byte, soll] : fälle) {
        const char roh[] = {'a', char(byte), 'z'};
        const std::string_view utf8(roh, 3);
        const QString text = QString::fromLatin1(roh, 3);
        const QStringList liste = DXFText(QStringLiteral("0"), 0, 0, 1, 2, 1, 0, 1, 0, text, QStringLiteral("Calibri"), 0, 0);
        ASSERT_EQ(liste.size(), 34) << byte;
        EXPECT_EQ(liste[21].toLatin1(), QByteArray(soll)) << byte;
        EXPECT_EQ(DXFName(text).Bytes(), std::string_view(soll)) << byte;
        DXFName n;
        DXFNameAusUtf8(n, utf8);
        EXPECT_EQ(n.Bytes(), std::string_view(soll)) << byte;
    }
}

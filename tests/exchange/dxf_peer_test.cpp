// Whole drawings written through the writers and read back by ezdxf and by GDAL.
#include <QRegularExpression>
#include <map>
#include "dxf_hilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// One of each entity record, texts with umlauts, a character outside Windows-1252, and a
// text that tries to start a record of its own.
void Objekte(DXFDatei& d)
{
    DXFListeSchreiben(d, DXFLine(QStringLiteral("FLURSTUECKE"), QStringLiteral("FLSTGRENZE"), 7, 500000.125, 5700000.5,
                                 500010.25, 5700003.75));
    DXFListeSchreiben(d, DXFLine(QString(), QStringLiteral("CONTINUOUS"), 7, 500000, 5700000, 500001, 5700001));
    // Quarter circle about (500100, 5700100), radius 3, from east (0°) to north (90°).
    DXFListeSchreiben(d, DXFArc(QStringLiteral("FLURSTUECKE"), QStringLiteral("FLSTGRENZE"), 7, 500100, 5700100, -3,
                                0, 90));
    DXFListeSchreiben(d, DXFInsert(QStringLiteral("AMTLPKT_GRENZP"), 7, QStringLiteral("S3125"), 500000.125, 5700000.5));
    DXFListeSchreiben(d, DXFInsert(QStringLiteral("AMTLPKT_AUFNP"), 7, QStringLiteral("S4"), 500005, 5700005));
    DXFListeSchreiben(d, DXFPoint(QStringLiteral("PUNKTE_EINGELESEN"), 1, 500002, 5700002));
    DXFListeSchreiben(d, DXFText(QStringLiteral("AMTLTXT_FLURSTUECK"), 7, 0, 500003, 5700003, 1.5, 30, 0.8, 0,
                                 U("Müllerstraße 12 – Öl €"), QStringLiteral("Calibri"), 1, 2));
    DXFListeSchreiben(d, DXFText(QStringLiteral("SACHDATEN_PKT"), 7, 0, 500004, 5700004, 1, 0, 0.8, 1,
                                 U("a\n  0\nLINE\r\nłódź"), QStringLiteral("Calibri"), 0, 0));
    DXFListeSchreiben(d, DXFPolyline(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7));
    for (auto [x, y] : {std::pair{500020.0, 5700020.0}, {500030.0, 5700020.0}, {500030.0, 5700030.0}})
        DXFListeSchreiben(d, DXFVertex(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7, x, y));
    DXFListeSchreiben(d, DXFSeqend(QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"), 7));
}

}  // namespace

TEST(DxfPeer, BothPeersReadEveryRecordWithItsText)
{
    Testordner dir;
    const QString pfad = dir.filePath("zeichnung.dxf");
    QString fehler;
    ASSERT_TRUE(ZeichnungSchreiben(pfad, Objekte, &fehler)) << fehler;
    const Zählung geschrieben = {{"ARC", 1}, {"INSERT", 2}, {"LINE", 2}, {"POINT", 1}, {"POLYLINE", 1}, {"TEXT", 2}};
    // What a reader must see: umlauts, "ß", the en dash and the euro sign of Windows-1252
    // kept; characters outside it as "?"; the line breaks of the second text as blanks, so
    // that its "  0" / "LINE" never become a record of their own.
    const QStringList texte = {U("Müllerstraße 12 – Öl €"), U("a   0 LINE  ?ód?")};

    const PeerErgebnis e = EzdxfLesen(pfad);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    EXPECT_EQ(EzdxfTypen(e.aus), geschrieben) << e.aus;
    for (const QString& t : texte)
        EXPECT_TRUE(e.aus.contains(QStringLiteral("TEXT:") + t + QLatin1Char('\n'))) << t << "\n" << e.aus;
    // The arc as written: centre, the magnitude of the radius, anticlockwise from 0° to 90°.
    EXPECT_TRUE(e.aus.contains(QLatin1String("ARC: 500100.0 5700100.0 3.0 0.0 90.0"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("INSERT: S3125 0.75\n"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("INSERT: S4 1\n"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("POLYLINE: 3 True"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("LAYERS 28 ")) && e.aus.contains(QLatin1String("STYLES 4 BLOCKS S3005,S3073,S3125,S4")))
        << e.aus;

    const PeerErgebnis o = OgrLesen(pfad);
    ASSERT_EQ(o.exitCode, 0) << o.aus;
    QStringList ogrTexte;
    EXPECT_EQ(OgrTypen(o.aus, &ogrTexte), geschrieben) << o.aus;
    EXPECT_EQ(ogrTexte, texte);
    // The line written with an empty layer lies on layer "0", and the arc's first point is
    // 3 m north of its centre, on the near side.
    EXPECT_TRUE(o.aus.contains(QLatin1String("Layer (String) = 0\n  Linetype (String) = CONTINUOUS"))) << o.aus;
    EXPECT_TRUE(o.aus.contains(QLatin1String("LINESTRING (500100 5700103,"))) << o.aus;
    EXPECT_TRUE(o.aus.contains(QLatin1String("500103 5700100)"))) << o.aus;
}

// Thousands of records in the one ENTITIES section, a file of several write blocks: each
// reader finds every one of them.
TEST(DxfPeer, EveryRecordOfALongSectionArrives)
{
    Testordner dir;
    const QString pfad = dir.filePath("viele.dxf");
    ASSERT_TRUE(ZeichnungSchreiben(pfad, [](DXFDatei& d) {
        for (int i = 0; i < 8000; ++i) {
            DXFListeSchreiben(d, DXFLine(QStringLiteral("FLURSTUECKE"), QStringLiteral("FLSTGRENZE"), 7, 1000 + i,
                                         2000, 1000 + i, 2001));
            DXFListeSchreiben(d, DXFPoint(QStringLiteral("AMTLPKT_GRENZP"), 7, 1000 + i, 2000));
        }
    }));
    const PeerErgebnis e = EzdxfLesen(pfad);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_EQ(EzdxfTypen(e.aus), (Zählung{{"LINE", 8000}, {"POINT", 8000}}));
    EXPECT_GT(QFileInfo(pfad).size(), 1 << 20);
    const PeerErgebnis o = OgrLesen(pfad);
    QStringList t;
    EXPECT_EQ(OgrTypen(o.aus, &t), (Zählung{{"LINE", 8000}, {"POINT", 8000}}));
}

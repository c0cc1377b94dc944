/*
 * Checks how display settings typed as text become numbers and colours, and how vector thresholds
 * are read from a freshly imported point database.
 */
#include "pointdb/darstellung.h"
#include "pointdb/punktdb.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Darstellung, SchwellenGrößeFarben)
{
    // The sign is dropped and at most three decimals stay, so "0,0004" rounds to 0.000 and
    // shortens to "0".
    const std::pair<const char*, const char*> fälle[] = {
        {"-2,5", "2.5"}, {"0,5", "0.5"}, {"12", "12"}, {"0,0004", "0"}, {"1,25", "1.25"}, {"0.12345", "0.123"}};
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(SchwelleNormalisieren(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;
    // Halves go to the even neighbour; "2,7" gives 2, not 3, because reading stops at the comma.
    EXPECT_EQ(PunktGröße(QStringLiteral("2.5")), 2);
    EXPECT_EQ(PunktGröße(QStringLiteral("3.5")), 4);
    EXPECT_EQ(PunktGröße(QStringLiteral("2,7")), 2);
    EXPECT_EQ(PunktGröße(QStringLiteral("abc")), 0);
    EXPECT_EQ(QGISTextfarben()[13], 0x800080u);
    EXPECT_STREQ(QGISFarbnamen()[13], "Violett");
    EXPECT_EQ(QGISTextfarben()[16], 0u);
}

TEST(Darstellung, VektorSchwellenAusDerTabelle)
{
    Testordner tmp;
    PunktZustand z;
    ASSERT_TRUE(QGIS_einlesen(z, Testdaten("/pointdb/punkte_lf.pkt"), true, tmp.path() + QLatin1Char('/')).ok);
    // Text order: "9" is the greatest, "12" the least.
    const auto [oben, unten] = VektorSchwellen(z.QGISDatenbankDatei);
    EXPECT_EQ(oben, QStringLiteral("9"));
    // The threshold keeps its trailing zeros here; SchwelleNormalisieren would shorten it to "12".
    EXPECT_EQ(unten, QStringLiteral("12.000"));
    EXPECT_TRUE(VektorSchwellen(tmp.path() + QStringLiteral("/fehlt.sqlite")).first.isEmpty());
}

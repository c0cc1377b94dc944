// The numbers of ring texts are read as the exports read coordinates: in XML's number form,
// in full. Basic's forms and a number run on by other characters are refused, not read as
// far as they go.
#include <gtest/gtest.h>

#include "geometry/ringe.h"

#include <vector>

namespace {

TEST(RingeZahlen, ValuesInXmlsFormAreRead)
{
    const KoordRinge r = KoordStringZuRing(QStringLiteral("4.12e5 +12 .5 5. -0.5 1E-3;0 0 10 0 10 10"), ";", " ");
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0].Punkte.size(), 3u);
    EXPECT_EQ(r[0].Punkte[0].Rechtswert, 412000);
    EXPECT_EQ(r[0].Punkte[0].Hochwert, 12);
    EXPECT_EQ(r[0].Punkte[1].Rechtswert, 0.5);
    EXPECT_EQ(r[0].Punkte[1].Hochwert, 5);
    EXPECT_EQ(r[0].Punkte[2].Rechtswert, -0.5);
    EXPECT_EQ(r[0].Punkte[2].Hochwert, 0.001);
    EXPECT_EQ(KoordStringMittelpunkt(QStringLiteral("0 0 1e1 2E1")).Rechtswert, 5);
}

// "&H7FFFFFFF" was read as 2,147,483,647 and "1D3" as 1,000: the vertex stood where the
// delivery never put one. Each reader of ring texts refuses such a value with its text.
TEST(RingeZahlen, BasicsFormsAreRefusedWithTheirText)
{
    const struct { const char* wert; const char* zitat; } fälle[] = {
        {"&H7FFFFFFF", "\"&amp;H7FFFFFFF\""}, {"&O17", "\"&amp;O17\""}, {"1D3", "\"1D3\""},
        {"12abc", "\"12abc\""},           {"1,5", "\"1,5\""},     {"0x1p3", "\"0x1p3\""},
        {"INF", "\"INF\""},             {"1e999", "\"1e999\""},
    };
    for (const auto& [wert, zitat] : fälle) {
        const QString w = QString::fromLatin1(wert);
        const QString meldung = QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: ") + QString::fromLatin1(zitat) +
                                QLatin1Char(']');
        try {
            KoordStringZuRing(QStringLiteral("0 0 ") + w + QStringLiteral(" 0 10 10 0 10"), ";", " ");
            ADD_FAILURE() << wert << " read in a ring";
        } catch (const KoordFehler& e) {
            EXPECT_EQ(e.meldung, meldung);
        }
        try {
            KoordStringZuRingMitBogen(QStringLiteral("0 0 10 0 10 10 ") + w + QStringLiteral(" 10 0 0"), ";", " ", {});
            ADD_FAILURE() << wert << " read in a ring with arcs";
        } catch (const KoordFehler& e) {
            EXPECT_EQ(e.meldung, meldung);
        }
        EXPECT_THROW(KoordStringMittelpunkt(QStringLiteral("0 0 ") + w + QStringLiteral(" 10")), KoordFehler) << wert;
        // the polyline reader stops at the value: the points from it on stay at (0, 0)
        const std::vector<KoordPunkt> p = KoordStringZuPunkte(QStringLiteral("1 2 ") + w + QStringLiteral(" 4"), " ");
        ASSERT_EQ(p.size(), 2u) << wert;
        EXPECT_EQ(p[1].Rechtswert, 0) << wert;
        EXPECT_EQ(p[1].Hochwert, 0) << wert;
    }
    // a value of a megabyte is quoted a line long
    try {
        KoordStringZuRing(QStringLiteral("0 0 1x") + QString(1 << 20, QLatin1Char('9')) + QStringLiteral(" 0 10 10"), ";", " ");
        ADD_FAILURE() << "a megabyte read";
    } catch (const KoordFehler& e) {
        EXPECT_EQ(e.meldung, QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: \"1x") + QString(78, QLatin1Char('9')) +
                                 QStringLiteral("\"... (1048578 Zeichen, gekürzt)]"));
    }
}

}  // namespace

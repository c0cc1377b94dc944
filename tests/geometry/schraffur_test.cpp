/*
 * Checks hatch lines computed from a closed outline and the sort order of the texts behind them.
 * Umriss builds the outline in the layout SchraffurBerechnen expects, and Gleich compares line
 * ends with known points. Entry 0 of a result is an empty placeholder, so real lines start at
 * index 1 and a size of 1 means no hatching.
 */
#include <gtest/gtest.h>


#include <algorithm>

#include "geometry/schraffur.h"

namespace {

// Closes the ring by repeating the first corner, so at least one corner must be given.
std::vector<KoordPunkt> Umriss(std::initializer_list<KoordPunkt> ecken)
{
    std::vector<KoordPunkt> p{{0, 0}};  // position 0 is not read
    p.insert(p.end(), ecken);
    p.push_back(*ecken.begin());
    return p;
}

void Gleich(const KoordPunkt& p, double e, double n)
{
    EXPECT_NEAR(p.Rechtswert, e, 1e-9);
    EXPECT_NEAR(p.Hochwert, n, 1e-9);
}

TEST(Schraffur, RauteQuerZurLängstenSeite)
{
    const auto s = SchraffurBerechnen(Umriss({{105, 100}, {110, 105}, {105, 110}, {100, 105}}), "", 0);
    ASSERT_EQ(s.size(), 8u);
    Gleich(s[0].Anfang, 0, 0);
    Gleich(s[0].Ende, 0, 0);
    Gleich(s[1].Anfang, 100.32843, 105.32843);
    Gleich(s[1].Ende, 105.32843, 100.32843);
    for (size_t i = 1; i < s.size(); ++i) {
        // North-west side (E - N = -5) to south-east side (E - N = 5), one line per metre.
        EXPECT_NEAR(s[i].Anfang.Rechtswert - s[i].Anfang.Hochwert, -5, 1e-4);
        EXPECT_NEAR(s[i].Ende.Rechtswert - s[i].Ende.Hochwert, 5, 1e-4);
        EXPECT_NEAR(s[i].Anfang.Rechtswert + s[i].Anfang.Hochwert, 200 + std::sqrt(2.0) * double(i + 3), 1e-4);
    }
    // The list holds the points of the last line processed: the one that ended the sweep.
    EXPECT_EQ(LstSchraffur.Anzahl(), 0);
}

TEST(Schraffur, QuadratMitVorgegebenerRichtung)
{
    const auto s = SchraffurBerechnen(Umriss({{100, 100}, {110, 100}, {110, 110}, {100, 110}}), "", 50);
    ASSERT_EQ(s.size(), 15u);
    Gleich(s[1].Anfang, 108.58579, 100);
    Gleich(s[1].Ende, 110, 101.41421);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_LT(s[i].Anfang.Rechtswert, s[i].Ende.Rechtswert);

    // 450 gon hatches like 250 gon.
    const auto a = SchraffurBerechnen(Umriss({{100, 100}, {110, 100}, {110, 110}, {100, 110}}), "", 450);
    const auto b = SchraffurBerechnen(Umriss({{100, 100}, {110, 100}, {110, 110}, {100, 110}}), "", 250);
    ASSERT_EQ(a.size(), b.size());
    // Without this, two results holding just the placeholder would pass as equal.
    ASSERT_GT(a.size(), 1u);
    for (size_t i = 0; i < a.size(); ++i) {
        Gleich(a[i].Anfang, b[i].Anfang.Rechtswert, b[i].Anfang.Hochwert);
        Gleich(a[i].Ende, b[i].Ende.Rechtswert, b[i].Ende.Hochwert);
    }
}

TEST(Schraffur, KeineSchraffur)
{
    EXPECT_EQ(SchraffurBerechnen(Umriss({{0, 100}, {110, 100}, {110, 110}}), "", 0).size(), 1u);
    EXPECT_EQ(SchraffurBerechnen(Umriss({{1e101, 100}, {110, 100}, {110, 110}}), "", 0).size(), 1u);
    EXPECT_EQ(SchraffurBerechnen({}, "", 0).size(), 1u);
    EXPECT_EQ(SchraffurBerechnen({{0, 0}, {5, 5}}, "", 0).size(), 1u);
}

TEST(Schraffur, Listenordnung)
{
    QStringList t = {"105.5;100", "105;100", "104.99;7", "105;99.5", "105;100.25", "A", "a", "1-"};
    // In plain character order "105.5;100" would precede "105;100", as "." sorts before ";".
    // Behind the semicolon text order holds: 99.5 follows 100.25.
    std::stable_sort(t.begin(), t.end(), SchraffurTextKleiner);
    EXPECT_EQ(t, QStringList({"1-", "104.99;7", "105;100", "105;100.25", "105;99.5", "105.5;100", "A", "a"}));
    SortierteTextliste l;
    for (const char* s : {"3;1", "2;9", "2.5;0"})
        l.Hinzufügen(s);
    EXPECT_EQ(l.Einträge(), QStringList({"2;9", "2.5;0", "3;1"}));
}

}  // namespace

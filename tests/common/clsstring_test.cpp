#include <gtest/gtest.h>
#include "common/clsstring.h"

TEST(ClsString, GrowthFollowsTheCapacityRule)
{
    clsString s;
    EXPECT_EQ(s.Result(), QString());
    EXPECT_EQ(s.Kapazität(), 100);

    s.Add(QString(100, QLatin1Char('a')));
    EXPECT_EQ(s.Kapazität(), 100);       // exactly full: no growth
    s.Add(QStringLiteral("b"));
    EXPECT_EQ(s.Kapazität(), 201);       // twice the old capacity plus the piece
    EXPECT_EQ(s.Result(), QString(100, QLatin1Char('a')) + QLatin1Char('b'));

    s.Reset();
    EXPECT_EQ(s.Result(), QString());
    EXPECT_EQ(s.Kapazität(), 100);
    s.Add(QString(500, QLatin1Char('x')));
    EXPECT_EQ(s.Kapazität(), 700);       // one step for a large piece
    EXPECT_EQ(s.Länge(), 500);
}

TEST(ClsString, ResultIsExactlyWhatWasAppended)
{
    clsString s;
    s.Add(QStringLiteral("a  "));
    s.Add(QString());
    s.Add(QStringLiteral("ü "));
    EXPECT_EQ(s.Result(), QStringLiteral("a  ü "));   // trailing blanks kept, no spare tail
    EXPECT_EQ(s.Result(), QStringLiteral("a  ü "));   // Result leaves the builder as it is
    s.Add(QStringLiteral("x"));
    EXPECT_EQ(s.Result(), QStringLiteral("a  ü x"));
}

TEST(ClsString, MillionsOfPiecesStayLinear)
{
    // two million appends; a builder that copied on every append would not finish here
    clsString s;
    const QString stück = QStringLiteral("12345.678 ");
    const int n = 2000000;
    for (int i = 0; i < n; ++i)
        s.Add(stück);
    QString r = s.Result();
    ASSERT_EQ(r.size(), qsizetype(n) * stück.size());
    EXPECT_TRUE(r.startsWith(stück + stück));
    EXPECT_TRUE(r.endsWith(stück + stück));
    EXPECT_GE(s.Kapazität(), r.size());
    EXPECT_LT(s.Kapazität(), 3 * r.size());
}

// The number module's texts under a locale whose decimal separator is no "." and not even one
// byte (Pashto writes 1.5 as "1" U+066B "5"), kept for the whole run as the start keeps the
// user's locale when the separator check is switched off. The locale is made for the test in
// its own folder (localedef), and a child of this test program runs under it.
#include "common/zahl.h"
#include "common/zahlenmitpunkt.h"
#include "support/kindprozess.h"
#include "support/testordner.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

TEST(ZahlGebietsschemaKind, DISABLED_TexteMitPunkt)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    ASSERT_EQ(std::string(text), "1\u066b5") << "the child does not run under the locale it was given";
    struct Fall
    {
        double wert;
        const char* text;
    };
    for (const Fall f : {Fall{1.5, "1.5"}, Fall{-1234.5678, "-1234.5678"}, Fall{0.1, "0.1"}, Fall{1e20, "1E+20"},
                         Fall{1.5e-5, "1.5E-05"}, Fall{123456789012345.6, "123456789012346"}})
        EXPECT_EQ(ZahlText(f.wert), QString::fromLatin1(f.text)) << f.text;
    // Ties, which the rounding decides on the value's decimal digits.
    EXPECT_EQ(ZahlFormat(2.5, QStringLiteral("0")), QStringLiteral("3"));
    EXPECT_EQ(ZahlFormat(0.125, QStringLiteral("0.00")), QStringLiteral("0.13"));
    EXPECT_EQ(RundenGerade(0.125, 2), 0.12);
    EXPECT_EQ(RundenKaufmännisch(0.125, 2), 0.13);
    EXPECT_EQ(RundenGerade(2.5), 2.0);
    const ZahlenMitPunkt punkt;
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_EQ(std::string(text), "1.5");
}

TEST(ZahlGebietsschema, TexteMitPunktUnterEinemTrennzeichenAusZweiBytes)
{
    Testordner dir;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("ps_AF"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     dir.filePath(QStringLiteral("ps_AF.UTF-8"))});
    ASSERT_TRUE(localedef.waitForFinished(120000)) << "localedef (libc-bin) did not run: "
                                                   << localedef.errorString().toStdString();
    ASSERT_EQ(localedef.exitCode(), 0) << "localedef cannot make ps_AF.UTF-8 (the locale sources of the C library): "
                                       << localedef.readAllStandardError().toStdString();
    EXPECT_EQ(TestImNeuenProzess(QStringLiteral("ZahlGebietsschemaKind.DISABLED_TexteMitPunkt"),
                                 {QStringLiteral("LOCPATH=") + dir.path(), QStringLiteral("LC_ALL=ps_AF.UTF-8"),
                                  QStringLiteral("LANG=ps_AF.UTF-8")},
                                 120),
              0);
}

}  // namespace

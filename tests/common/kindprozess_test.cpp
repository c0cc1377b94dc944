// A test that runs in a child process: what the child's failure says reaches the output of
// the test that started it, the assertion's file, line and values included.
#include "support/kindprozess.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(Kindprozess, DISABLED_ScheitertMitWerten)
{
    const int gezählt = 1;
    EXPECT_EQ(gezählt, 2) << "drei Zeilen gelesen";
}

// This process's standard output and error go into `datei` while `tun` runs.
template <typename F>
void AusgabeUmleiten(const QString& datei, F tun)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int aus = ::dup(1), fehler = ::dup(2);
    const int fd = ::open(QFile::encodeName(datei).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
    tun();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(aus, 1);
    ::dup2(fehler, 2);
    ::close(aus);
    ::close(fehler);
}

TEST(Kindprozess, GrundDesFehlschlagsErreichtDieAusgabe)
{
    Testordner dir;
    const QString datei = dir.filePath(QStringLiteral("ausgabe.txt"));
    int code = -1;
    AusgabeUmleiten(datei, [&] { code = TestImNeuenProzess(QStringLiteral("Kindprozess.DISABLED_ScheitertMitWerten"), {}, 120); });
    EXPECT_EQ(code, 1);
    const QString aus = QString::fromUtf8(Bytes(datei));
    const int zeile = 19;   // the child's EXPECT_EQ above
    EXPECT_TRUE(aus.contains(QStringLiteral("kindprozess_test.cpp:%1: Failure").arg(zeile))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("gezählt\n    Which is: 1\n  2"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("drei Zeilen gelesen"))) << aus.toStdString();
}

}  // namespace

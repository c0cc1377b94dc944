#include "common/systemversion.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

TEST(Systemversion, TextFromItsParts)
{
    struct Fall
    {
        const char *name, *arch, *kern, *text;
    };
    for (const Fall& f : {Fall{"Debian GNU/Linux 12 (bookworm)", "x86_64", "linux 6.1.0",
                               "Debian GNU/Linux 12 (bookworm), 64-bit (linux 6.1.0)"},
                          Fall{"Debian GNU/Linux 12", "i386", "", "Debian GNU/Linux 12, 32-bit"},
                          Fall{"", "arm64", "", ", 64-bit"},
                          Fall{"System", "wasm", "k", "System (k)"}})
        EXPECT_EQ(SystemVersionText(f.name, f.arch, f.kern), QString::fromUtf8(f.text)) << f.arch;
}

TEST(Systemversion, TheRunningSystem)
{
    const QString t = GetWindowsVersion();
    EXPECT_TRUE(t.startsWith(QSysInfo::prettyProductName())) << t.toStdString();
    if (QSysInfo::currentCpuArchitecture() == "x86_64") {
        EXPECT_TRUE(t.contains("64-bit")) << t.toStdString();
    }
    EXPECT_FALSE(t.contains("XP"));
}

}  // namespace

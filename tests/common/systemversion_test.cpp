/*
 * Checks the system version text twice: once composed from fixed parts, and once for the running
 * machine against a text built independently from /etc/os-release and uname.
 */
#include "common/systemversion.h"

#include <QFile>
#include <sys/utsname.h>
#include <gtest/gtest.h>

namespace {

TEST(Systemversion, TextFromItsParts)
{
    struct Fall
    {
        const char *name, *arch, *kern, *text;
    };
    // An empty kernel text drops the parentheses, and an architecture of unknown width drops the
    // bit part. An empty name leaves the comma standing.
    for (const Fall& f : {Fall{"Debian GNU/Linux 12 (bookworm)", "x86_64", "linux 6.1.0",
                               "Debian GNU/Linux 12 (bookworm), 64-bit (linux 6.1.0)"},
                          Fall{"Debian GNU/Linux 12", "i386", "", "Debian GNU/Linux 12, 32-bit"},
                          Fall{"", "arm64", "", ", 64-bit"},
                          Fall{"System", "wasm", "k", "System (k)"}})
        EXPECT_EQ(SystemVersionText(f.name, f.arch, f.kern), QString::fromUtf8(f.text)) << f.arch;
}

TEST(Systemversion, TheRunningSystem)
{
    // Read from the system's own sources, not through the calls the text is made of.
    QFile f("/etc/os-release");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString name;
    // The value starts after the 12 characters of "PRETTY_NAME=", and its quotation marks are
    // removed.
    for (const QByteArray& zeile : f.readAll().split('\n'))
        if (zeile.startsWith("PRETTY_NAME="))
            name = QString::fromUtf8(zeile.mid(12)).remove('"');
    ASSERT_FALSE(name.isEmpty());
    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    const std::string maschine = u.machine;
    const char* bit = maschine == "x86_64" || maschine == "aarch64" ? ", 64-bit" : maschine == "i686" ? ", 32-bit" : "";
    // A machine type not listed above fails here instead of being compared with an incomplete
    // text.
    ASSERT_NE(std::string(bit), "") << "no expectation written down for " << maschine;
    EXPECT_EQ(GetWindowsVersion(), name + bit + " (linux " + QString::fromUtf8(u.release) + ")");
}

}  // namespace

/*
 * Puts the running system into one line of text. GetWindowsVersion collects product name,
 * architecture and kernel from QSysInfo and passes them to SystemVersionText, which just joins
 * what it is given and so works for the parts of another system too.
 */
#include "common/systemversion.h"

#include <QStringList>
#include <QSysInfo>

QString SystemVersionText(const QString& name, const QString& architektur, const QString& kern)
{
    static const QStringList bit64 = {QStringLiteral("x86_64"), QStringLiteral("arm64"), QStringLiteral("ia64"),
                                      QStringLiteral("power64"), QStringLiteral("mips64"), QStringLiteral("riscv64"),
                                      QStringLiteral("s390x"), QStringLiteral("sparcv9"), QStringLiteral("loongarch64")};
    static const QStringList bit32 = {QStringLiteral("i386"), QStringLiteral("arm"), QStringLiteral("power"),
                                      QStringLiteral("mips"), QStringLiteral("riscv32"), QStringLiteral("sparc")};
    QString text = name;
    if (bit64.contains(architektur))
        text += QStringLiteral(", 64-bit");
    else if (bit32.contains(architektur))
        text += QStringLiteral(", 32-bit");
    if (!kern.isEmpty())
        text += QStringLiteral(" (") + kern + QStringLiteral(")");
    return text;
}

QString GetWindowsVersion()
{
    QString kern = QSysInfo::kernelType();
    const QString version = QSysInfo::kernelVersion();
    // The blank goes in only behind a kernel type: "linux" and "6.1" give "linux 6.1", a version
    // without a type stays "6.1".
    if (!version.isEmpty())
        kern += (kern.isEmpty() ? QString() : QStringLiteral(" ")) + version;
    return SystemVersionText(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(), kern);
}

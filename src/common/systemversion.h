#pragma once
// One line describing the running system: its name and version, the bitness and, in
// brackets, the kernel. Windows layouts test it for "64-bit"; the text itself is never shown.
#include <QString>

// For example "Debian GNU/Linux 12 (bookworm), 64-bit (linux 6.1.0-18-amd64)".
QString GetWindowsVersion();

// The text from its parts: `name` (may be empty), the CPU architecture as Qt names it
// ("x86_64", "i386", "arm64" ...; a 64-bit one gives ", 64-bit", a 32-bit one ", 32-bit",
// an unknown one nothing) and the kernel text (" (" kernel ")" when not empty).
QString SystemVersionText(const QString& name, const QString& architektur, const QString& kern);

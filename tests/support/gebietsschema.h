#pragma once
// Numbers under the user's locale. The program's start leaves the process in the locale the
// system names when the separator check is switched off ("PrüfeNummerFormat = nein"); a test
// puts the process there for its own length with ProzessGebietsschema, and a workbook one of
// the program's writers made is read back by openpyxl with MappeGelesen.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

// The German locale scripts/install-deps.sh generates: its decimal separator is ",".
inline const char* const DeutschesGebietsschema = "de_DE.UTF-8";

// Every category of the process's locale set to `name` (as the C library takes it from LANG
// at the start), given back at the end. Gesetzt(): the locale is there and writes 1.5 as
// its separator wants ("1,5" for the German one), else a failure that says why.
class ProzessGebietsschema
{
public:
    explicit ProzessGebietsschema(const char* name) : name(name)
    {
        const char* jetzt = std::setlocale(LC_ALL, nullptr);
        vorher = jetzt ? jetzt : "C";
        gesetzt = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProzessGebietsschema() { std::setlocale(LC_ALL, vorher.c_str()); }
    ProzessGebietsschema(const ProzessGebietsschema&) = delete;
    ProzessGebietsschema& operator=(const ProzessGebietsschema&) = delete;

    ::testing::AssertionResult Gesetzt() const
    {
        if (!gesetzt)
            return ::testing::AssertionFailure()
                   << "the locale " << name << " is missing (scripts/install-deps.sh generates de_DE.UTF-8)";
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        const std::string erwartet = std::string(name) == DeutschesGebietsschema ? "1,5" : "1.5";
        if (text != erwartet)
            return ::testing::AssertionFailure() << "the locale " << name << " writes 1.5 as " << text;
        return ::testing::AssertionSuccess();
    }

private:
    std::string name, vorher;
    bool gesetzt = false;
};

// What openpyxl reads of a workbook, one line each: "blatt <title>", the page margins
// "rand <name> <type> <value>", the cells that hold something "zelle <ref> <type> <repr>",
// and each worksheet part of the package as its bytes are, "teil <name> <XML>" (a line feed
// written as a backslash and "n"), so that two workbooks whose lines are equal have the same
// sheets byte for byte. The package's other parts name the time the workbook was made. A
// workbook openpyxl cannot read gives its error on the failure's line.
inline QString MappeGelesen(const QString& mappe)
{
    static const char* const leser = R"(
import sys, zipfile, openpyxl
pfad = sys.argv[1]
wb = openpyxl.load_workbook(pfad)
for ws in wb.worksheets:
    print("blatt", ws.title)
    for name in ("left", "right", "top", "bottom", "header", "footer"):
        v = getattr(ws.page_margins, name)
        print("rand", name, type(v).__name__, repr(v))
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print("zelle", c.coordinate, type(c.value).__name__, repr(c.value))
with zipfile.ZipFile(pfad) as z:
    for n in sorted(z.namelist()):
        if n.startswith("xl/worksheets/"):
            print("teil", n, z.read(n).decode("utf-8").replace("\n", "\\n"))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(leser), mappe});
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "python3 with openpyxl did not run: " << p.errorString().toStdString();
        return {};
    }
    const QString fehler = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl cannot read " << mappe.toStdString() << ": " << fehler.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

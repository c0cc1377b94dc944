#pragma once
// Where a test program finds the checkout's files and the programs built beside it, at run
// time: no path of the checkout is compiled in, so the objects of the tests are the same in
// every checkout and a second one is served from the compiler cache.
//
// The built programs lie in the folder of the running one. The checkout is named by the file
// "testquellen" there (the build writes it), or by KATAVO_QUELLORDNER where a test program
// runs away from its build. Usable before main(): a global of a test may be a path.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testpfade {

// Ends the program: a test program that does not know its checkout can run nothing.
[[noreturn]] inline void Abbrechen(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::exit(2);
}

inline const QString& Programme()
{
    static const QString ordner = [] {
        char pfad[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", pfad, sizeof pfad - 1);
        if (n <= 0)
            Abbrechen(QStringLiteral("Fehler: [der Ordner des Testprogramms ist nicht bekannt]"));
        return QFileInfo(QFile::decodeName(QByteArray(pfad, int(n)))).absolutePath();
    }();
    return ordner;
}

inline const QString& Quellen()
{
    static const QString ordner = [] {
        QString q = qEnvironmentVariable("KATAVO_QUELLORDNER");
        const QString datei = Programme() + QStringLiteral("/testquellen");
        if (q.isEmpty()) {
            QFile f(datei);
            if (!f.open(QIODevice::ReadOnly))
                Abbrechen(QStringLiteral("Fehler: [weder KATAVO_QUELLORDNER noch %1 nennt die Quellen der Tests]").arg(datei));
            q = QFile::decodeName(f.read(PATH_MAX).trimmed());
        }
        while (q.size() > 1 && q.endsWith(QLatin1Char('/')))
            q.chop(1);
        if (!QFileInfo(q + QStringLiteral("/tests/data")).isDir())
            Abbrechen(QStringLiteral("Fehler: [%1 hält keine Quellen der Tests (tests/data fehlt)]").arg(q));
        return q;
    }();
    return ordner;
}

}  // namespace testpfade

// The checkout's folder, followed by `rest` (UTF-8, e.g. "/config/ALKIS_Knoten.dat").
inline QString Quellordner(const char* rest = "")
{
    return testpfade::Quellen() + QString::fromUtf8(rest);
}

// The tests' fixtures (tests/data of the checkout), followed by `rest`.
inline QString Testdaten(const char* rest = "")
{
    return testpfade::Quellen() + QStringLiteral("/tests/data") + QString::fromUtf8(rest);
}

// The folder of the built programs (this one, the program, its config folder), followed by `rest`.
inline QString Binordner(const char* rest = "")
{
    return testpfade::Programme() + QString::fromUtf8(rest);
}

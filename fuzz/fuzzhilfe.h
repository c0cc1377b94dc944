#pragma once
// What every fuzz target shares: the application object (made once, offscreen), the
// message service that records and never blocks (emptied after every input, so that a long
// run does not grow), the program folder beside the executable, and a folder of this process
// alone for the inputs that a reader takes by file name and for the work files it makes.
#include "common/global.h"
#include "common/meldung.h"
#include "common/programmname.h"
#include "support/schriftcache.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Defined by libFuzzer, absent in the replay driver of the normal build.
extern "C" __attribute__((weak)) int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                                         int (*ziel)(const std::uint8_t*, std::size_t));

namespace fuzz {

// For a target whose whole path costs far more than its reading: true for the inputs that
// take the whole path, one in `anteil` under libFuzzer, chosen by the input's bytes so that
// a rerun takes the same path, and every input in the replay driver.
inline bool GanzerWeg(const std::uint8_t* daten, std::size_t länge, std::uint64_t anteil)
{
    if (!LLVMFuzzerRunDriver)
        return true;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < länge; ++i)
        h = (h ^ daten[i]) * 0x100000001b3ull;
    return h % anteil == 0;
}

// The folder of this process (removed at its end). Made on first use.
inline const QString& Ordner()
{
    static QTemporaryDir ordner(QDir::tempPath() + QStringLiteral("/katavo-fuzz-XXXXXX"));
    if (!ordner.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    static const QString pfad = ordner.path();
    return pfad;
}

// The application (a QApplication, so that the readers that make widgets or documents find
// one), the program folder, the message service and the working folder. Once per process.
// The font caches it writes lie in this process's folder, as a test program's in its own.
inline void Anwendung()
{
    static bool fertig = false;
    if (fertig)
        return;
    fertig = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The runtime folder is this process's own (QTemporaryDir makes it 0700, as one must be):
    // neither the user's session's nor one in /tmp that another user may have made first.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Ordner()));
    SchriftcacheImOrdner(Ordner());
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    ProgrammNamenSetzen();
    ProgrammOrdner = QCoreApplication::applicationDirPath();
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    BatchStill = true;
}

// The working folder of the readers: an empty folder inside Ordner(), ending in "/".
inline QString Arbeitsordner()
{
    const QString a = Ordner() + QStringLiteral("/arbeit");
    QDir().mkpath(a);
    QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return a + QLatin1Char('/');
}

inline QByteArray Bytes(const std::uint8_t* daten, std::size_t länge)
{
    return QByteArray(reinterpret_cast<const char*>(daten), qsizetype(länge));
}

// Writes the input as file `name` into Ordner() and answers its path.
inline QString EingabeDatei(const QByteArray& inhalt, const QString& name)
{
    const QString pfad = Ordner() + QLatin1Char('/') + name;
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(pfad));
        std::abort();
    }
    return pfad;
}

// The names a reader left behind in the working folder.
inline QStringList Übrig()
{
    return QDir(Arbeitsordner()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// After every input: the recorded messages forgotten, every file of the folder removed.
inline void Aufräumen()
{
    if (auto* d = dynamic_cast<AufzeichnenderMeldungsDienst*>(&Meldungen()))
        d->einträge.clear();
    QDir ordner(Ordner());
    for (const QString& n : ordner.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString p = ordner.filePath(n);
        if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())
            QDir(p).removeRecursively();
        else
            QFile::remove(p);
    }
}

}  // namespace fuzz

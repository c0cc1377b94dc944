#include "database/mdbimport.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/global.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

bool IstAltDatenbank(const QString& pfad)
{
    return pfad.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
           pfad.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
}

namespace {

// The file held open while the helper reads it.
struct Deskriptor
{
    int fd = -1;
    ~Deskriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The working file of the helper and its journals: gone unless the copy was put in place.
struct Arbeitsdatei
{
    QString pfad;
    ~Arbeitsdatei()
    {
        if (pfad.isEmpty())
            return;
        for (const char* endung : {"", "-journal", "-wal", "-shm"})
            QFile::remove(pfad + QLatin1String(endung));
    }
};

// The conversion helper lies beside the program (the build puts it there).
QString Umwandler()
{
    const QString ordner = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    return ordner + QStringLiteral("/katavo_mdb");
}

// What the helper may say: a line "ok", or its error's number and text (mdbumwandlung.cpp).
constexpr qsizetype kAntwortHöchstens = 16 * 1024;
constexpr qsizetype kTextHöchstens = 1000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSpeicherBegrenzt = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSpeicherBegrenzt = false;
#else
constexpr bool kSpeicherBegrenzt = true;
#endif
#else
constexpr bool kSpeicherBegrenzt = true;
#endif

}  // namespace

void MdbNachSqlite(const QString& mdbPfad, const QString& zielPfad)
{
    if (!QFileInfo(mdbPfad).isFile())
        throw DBFehler(3024, QStringLiteral("Datei '%1' nicht gefunden.").arg(PfadText(mdbPfad)));
    // The library prints the name it was given to the error output itself when it cannot open
    // it, raw: an escape sequence of the name would set the terminal's title, a line feed
    // forge a line. The program opens the file first and says why it cannot; the helper reads
    // it as its standard input and never learns the user's name.
    Deskriptor datei;
    datei.fd = ::open(QFile::encodeName(mdbPfad).constData(), O_RDONLY | O_CLOEXEC);
    if (datei.fd < 0) {
        const int fehler = errno;
        throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geöffnet werden: %2.")
                                 .arg(PfadText(mdbPfad),
                                      fehler == EACCES ? QStringLiteral("keine Leseberechtigung")
                                                       : QString::fromLocal8Bit(std::strerror(fehler))));
    }
    const qint64 größe = QFileInfo(mdbPfad).size();
    // The library can crash on a damaged file, loop in it, and writes names from inside it to
    // the error output as they stand: it runs in a process of its own, whose error output goes
    // nowhere, which a crash ends alone, and which gets bounds of processor time and of the
    // file it writes that no sound conversion of the file reaches.
    Arbeitsdatei arbeit;
    QString grund;
    arbeit.pfad = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &grund);
    if (arbeit.pfad.isEmpty())
        throw DBFehler(3051, grund);
    const rlim_t sekunden = 120 + rlim_t(größe >> 20);
    const rlim_t bytes = (rlim_t(256) << 20) + 16 * rlim_t(größe);
    // Memory: a damaged table definition can claim thousands of columns, each with a buffer
    // of megabytes. A sanitizer's build reserves terabytes of address space for itself and
    // goes without this bound.
    const rlim_t speicher = kSpeicherBegrenzt ? (rlim_t(4) << 30) + 8 * rlim_t(größe) : RLIM_INFINITY;
    const int fd = datei.fd;
    QProcess p;
    p.setProgram(Umwandler());
    p.setArguments({arbeit.pfad});
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([fd, sekunden, bytes, speicher] {
        ::dup2(fd, STDIN_FILENO);
        const rlimit zeit{sekunden, sekunden + 5};
        ::setrlimit(RLIMIT_CPU, &zeit);
        const rlimit datei{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &datei);
        const rlimit raum{speicher, speicher};
        ::setrlimit(RLIMIT_AS, &raum);
        // A crash writes no core file into the folder the program was started in.
        const rlimit kern{0, 0};
        ::setrlimit(RLIMIT_CORE, &kern);
        // The helper ends with the program: a killed program leaves no conversion running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    AbbruchAnfordern(false);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        throw DBFehler(3051, QStringLiteral("Das Umwandlungsprogramm '%1' kann nicht gestartet werden: %2.")
                                 .arg(PfadText(p.program()), p.errorString()));
    // The window goes on meanwhile; ESC ends the conversion.
    QByteArray antwort;
    const auto lesen = [&] {
        const QByteArray neu = p.readAllStandardOutput();
        antwort += neu.left(std::max<qsizetype>(0, kAntwortHöchstens - antwort.size()));
    };
    bool abgebrochen = false;
    while (p.state() != QProcess::NotRunning) {
        DoEvents();
        if (AbbruchAngefordert()) {
            abgebrochen = true;
            p.kill();
            p.waitForFinished(-1);
            break;
        }
        p.waitForFinished(50);
        lesen();
    }
    lesen();
    if (abgebrochen)
        throw DBFehler(3059, QStringLiteral("Das Einlesen der Datei '%1' wurde abgebrochen.").arg(PfadText(mdbPfad)));
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && antwort == "ok\n") {
        if (!DateiEinsetzen(arbeit.pfad, zielPfad, &grund))
            throw DBFehler(3051, grund);
        arbeit.pfad.clear();   // it is the copy now
        return;
    }
    // A number and a text: the helper's own error.
    const qsizetype zeile = antwort.indexOf('\n');
    bool zahl = false;
    const int nummer = zeile > 0 ? antwort.left(zeile).toInt(&zahl) : 0;
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1 && zahl && nummer > 0) {
        if (nummer == 3343)
            throw DBFehler(3343, QStringLiteral("Nicht erkanntes Datenbankformat '%1'.").arg(PfadText(mdbPfad)));
        QString text = QString::fromUtf8(antwort.mid(zeile + 1)).trimmed();
        if (text.size() > kTextHöchstens)
            text = text.left(kTextHöchstens / 2) + QStringLiteral("… (%1 Zeichen, in der Mitte gekürzt) …").arg(text.size()) +
                   text.right(kTextHöchstens / 2);
        throw DBFehler(nummer, QStringLiteral("Die Datei '%1' kann nicht umgewandelt werden: %2")
                                   .arg(PfadText(mdbPfad), AusgabeText(text)));
    }
    // Ended from outside (the system short of memory, another program): the file may be sound.
    const int signal = p.exitStatus() == QProcess::CrashExit ? p.exitCode() : 0;
    if (signal == SIGKILL || signal == SIGTERM || signal == SIGINT || signal == SIGHUP)
        throw DBFehler(3049, QStringLiteral("Die Umwandlung der Datei '%1' wurde von außen beendet (Signal %2).")
                                 .arg(PfadText(mdbPfad))
                                 .arg(signal));
    if (signal == SIGXCPU || signal == SIGXFSZ)
        throw DBFehler(3049, QStringLiteral("Die Datei '%1' ist beschädigt oder zu groß: ihre Umwandlung hat die Grenze "
                                            "von %2 s Rechenzeit oder %3 MB Datenbank überschritten.")
                                 .arg(PfadText(mdbPfad))
                                 .arg(sekunden)
                                 .arg(bytes >> 20));
    // Anything else (a crash, a sanitizer's report) the file caused.
    throw DBFehler(3049, QStringLiteral("Die Datei '%1' ist beschädigt und kann nicht gelesen werden.").arg(PfadText(mdbPfad)));
}

Datenbank DatenbankÖffnenOderUmwandeln(const QString& pfad, bool nurLesen)
{
    if (!IstAltDatenbank(pfad))
        return Datenbank::Öffnen(pfad, nurLesen);
    QString ordner = tempArbeitsverzeichnis.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : tempArbeitsverzeichnis;
    QString ziel = ordner + QStringLiteral("_tmpMdb_") + QFileInfo(pfad).completeBaseName() + QLatin1Char('_') +
                   QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmsszzz")) + QStringLiteral(".sqlite");
    MdbNachSqlite(pfad, ziel);
    return Datenbank::Öffnen(ziel, nurLesen);
}

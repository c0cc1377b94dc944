#pragma once
// The program started as another process for an unattended run: its working folder below a
// folder of the test's (the user's cache folder there), offscreen and without the system
// keyring, so that nothing of the run reaches the user's folders and nothing waits for an
// answer. And the fixture of such tests: a delivery "lage.xml" in a folder of its own.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>
#include "support/katavoprogramm.h"
#include "support/pfade.h"
#include "support/testordner.h"

inline const QString kKatavo = KatavoProgramm();

// The environment `env` (the test's own unless given) of a run whose cache folder, and so
// its working folder, lies in `ordner`.
inline QProcessEnvironment StapelUmgebung(const QString& ordner,
                                          QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert(QStringLiteral("XDG_CACHE_HOME"), ordner + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KATAVO_SCHLUESSELBUND"), QStringLiteral("aus"));
    return env;
}

// A run that works in `ordner`, with its working folder below it.
inline void StapelEinrichten(QProcess& p, const QString& ordner)
{
    p.setProcessEnvironment(StapelUmgebung(ordner));
    p.setWorkingDirectory(ordner);
}

struct Stapelergebnis
{
    bool beendet = false;   // it ended within the bound
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;   // as QProcess reports it, also after a crash
    QString fehlerausgabe;
};

// A run of the program (`programm`, the one built unless given) with `argumente` in
// `ordner` (StapelEinrichten); `filter` is set in the child before the program starts. The
// bound of `sekunden` is generous: an unattended run never waits for an answer, so one that
// reaches it has failed.
inline Stapelergebnis StapelLaufen(const QString& ordner, const QStringList& argumente,
                                   const std::function<void()>& filter = {}, int sekunden = 120,
                                   const QString& programm = kKatavo)
{
    QProcess p;
    StapelEinrichten(p, ordner);
    if (filter)
        p.setChildProcessModifier(filter);
    p.start(programm, argumente);
    Stapelergebnis e;
    e.beendet = p.waitForFinished(sekunden * 1000);
    e.status = p.exitStatus();
    e.code = p.exitCode();
    e.fehlerausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    return e;
}

// The config folder as it is shipped (the checkout's) copied to `ziel`: true when all of it
// came over (each file that did not is a failure of the test). The one beside the built program holds the working files of the programs that
// run meanwhile (a start's probe of its write access), which come and go.
inline bool ConfigKopieren(const QString& ziel)
{
    const QString quelle = Quellordner("/config/");
    if (!QDir().mkpath(ziel)) {
        ADD_FAILURE() << "no folder " << ziel.toStdString();
        return false;
    }
    bool ganz = true;
    for (const QString& n : QDir(quelle).entryList(QDir::Files)) {
        if (!QFile::copy(quelle + n, ziel + QLatin1Char('/') + n)) {
            ADD_FAILURE() << "not copied: " << n.toStdString();
            ganz = false;
        }
    }
    return ganz;
}

// The program in `ordner` beside a copy of its config folder, for runs that read tables or
// settings the test changes there: the program finds its config folder beside itself. The
// program is a second name of the one built (a copy where `ordner` lies on another file
// system); the config is the shipped one (ConfigKopieren).
struct Programmkopie
{
    QString programm, config;

    explicit Programmkopie(const QString& ordner)
        : programm(ordner + QStringLiteral("/katavo")), config(ordner + QStringLiteral("/config"))
    {
        ConfigKopieren(config);
        if (::link(QFile::encodeName(kKatavo).constData(), QFile::encodeName(programm).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(kKatavo, programm));
        }
    }
};

// The program started with posix_spawn for `ordner` (StapelUmgebung) with `argumente` as the
// system passes them, bytes (QProcess passes the UTF-8 of texts only), in the folder
// `startordner` (bytes; empty: `ordner`); its standard output is discarded, its error output
// goes to `fehlerausgabe` (-1: discarded). Answers its id, -1 (and a failure of the test)
// when it did not start.
inline pid_t KatavoStarten(const QString& ordner, const QList<QByteArray>& argumente, int fehlerausgabe = -1,
                           const QByteArray& startordner = {})
{
    std::vector<QByteArray> argv8{QFile::encodeName(kKatavo)}, envp8;
    for (const QByteArray& a : argumente)
        argv8.push_back(a);
    for (const QString& e : StapelUmgebung(ordner).toStringList())
        envp8.push_back(e.toUtf8());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envp8)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    const QByteArray wo = startordner.isEmpty() ? QFile::encodeName(ordner) : startordner;
    posix_spawn_file_actions_addchdir_np(&aktionen, wo.constData());
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
    if (fehlerausgabe >= 0)
        posix_spawn_file_actions_adddup2(&aktionen, fehlerausgabe, 2);
    else
        posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    if (rc != 0) {
        ADD_FAILURE() << "posix_spawn: " << rc;
        return -1;
    }
    return pid;
}

// A run as StapelLaufen's whose arguments, and the folder it starts in, are bytes as the
// system passes them: a path that is no UTF-8 among them. Its error output is read to its end
// within the bound; a run that reaches the bound is killed.
inline Stapelergebnis StapelLaufenRoh(const QString& ordner, const QList<QByteArray>& argumente,
                                      const QByteArray& startordner = {}, int sekunden = 120)
{
    Stapelergebnis e;
    int rohr[2];
    if (::pipe2(rohr, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2";
        return e;
    }
    const pid_t pid = KatavoStarten(ordner, argumente, rohr[1], startordner);
    ::close(rohr[1]);
    if (pid < 0) {
        ::close(rohr[0]);
        return e;
    }
    QByteArray fehler;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(sekunden);
    e.beendet = true;
    for (;;) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
        pollfd p{rohr[0], POLLIN, 0};
        const int n = rest.count() > 0 ? ::poll(&p, 1, int(rest.count())) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e.beendet = false;
            ::kill(pid, SIGKILL);
            break;
        }
        char puffer[4096];
        const ssize_t r = ::read(rohr[0], puffer, sizeof puffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        fehler.append(puffer, r);
    }
    ::close(rohr[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    e.status = WIFEXITED(status) ? QProcess::NormalExit : QProcess::CrashExit;
    e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    e.fehlerausgabe = QString::fromLocal8Bit(fehler);
    return e;
}

struct Spitzenlauf
{
    int code = -1;       // the exit code, 128 + the signal that ended it
    long spitzeKB = 0;   // the largest resident size the run reached
};

// A run as StapelLaufen's, its output discarded, that also gives its peak: the kernel's count
// of its resident pages. That count starts from the pages of the process that starts it (the
// test), so a test that compares peaks holds no large buffer while it starts a run. It is
// started with posix_spawn (KatavoStarten), which copies none of those pages, and waited for
// without a bound of its own (the ctest time-out ends a run that does not end).
inline Spitzenlauf SpitzeMessen(const QString& ordner, const QStringList& argumente)
{
    QList<QByteArray> bytes;
    for (const QString& a : argumente)
        bytes << a.toUtf8();
    Spitzenlauf l;
    const pid_t pid = KatavoStarten(ordner, bytes);
    if (pid < 0)
        return l;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) {
        ADD_FAILURE() << "wait4";
        return l;
    }
    l.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    l.spitzeKB = ru.ru_maxrss;
    return l;
}

// A folder of the test's for runs, with the delivery's name in it (the delivery itself is
// the test's to write); skips where the program is not built. A fixture that puts more in
// place in its SetUp returns when IsSkipped().
class Lieferordner : public ::testing::Test
{
public:
    Testordner dir;
    QString xml;

    void SetUp() override
    {
        if (!QFile::exists(kKatavo))
            GTEST_SKIP() << "the program is not built";
        xml = dir.filePath(QStringLiteral("lage.xml"));
    }
    // A run of the delivery in this folder with `schalter`.
    Stapelergebnis Laufen(const QStringList& schalter, const std::function<void()>& filter = {}) const
    {
        return StapelLaufen(dir.path(), QStringList{xml} + schalter, filter);
    }
};

// ... with the delivery of the export's cases as lage.xml.
class ExportfälleLieferung : public Lieferordner
{
public:
    void SetUp() override
    {
        Lieferordner::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(QFile::copy(Testdaten("/exchange/nasexport/export_faelle.xml"), xml));
    }
};

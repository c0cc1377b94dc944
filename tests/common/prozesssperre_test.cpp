// The lock by which start and exit tell whether the process of a work file has ended: the
// judgement of another instance's lock file, the number an instance takes when another
// one (of another computer or process-id namespace) has its process id, and a lock that the
// system frees when its process is killed.
#include "common/atomar.h"
#include "common/prozesssperre.h"
#include "common/zitat.h"
#include "support/fremder_weg.h"
#include "support/sperrhilfe.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 Schritt = qint64(1) << 22;

TEST(Prozesssperre, StandEinerFremdenSperrdatei)
{
    Testordner dir;
    const QString o = dir.path() + QStringLiteral("/");
    FremdeSperre läuft(o, 101, true), beendet(o, 102, false);
    ASSERT_TRUE(läuft.Gehalten());
    ASSERT_TRUE(QDir().mkdir(o + QStringLiteral("katavo-103.lock")));
    ASSERT_TRUE(QFile::link(läuft.pfad, o + QStringLiteral("katavo-104.lock")));
    ASSERT_TRUE(QFile::link(beendet.pfad, o + QStringLiteral("katavo-105.lock")));
    FremdeSperre fremd(o, 106, false);
    // Held by a record lock alone, as a network file system carries it from another computer.
    FremdeSperre satz(o, 108, false);
    const int satzFd = ::open(QFile::encodeName(satz.pfad).constData(), O_RDWR | O_CLOEXEC);
    struct flock ganz = {};
    ganz.l_type = F_WRLCK;
    ganz.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(satzFd, F_OFD_SETLK, &ganz), 0);
    // Where no file can be given away (a user who is not root, root in a container), that
    // case is left out.
    const bool fremdGemacht = AnderemGeben(fremd.pfad).isEmpty();
    struct Fall
    {
        qint64 kennung;
        Prozessstand stand;
        const char* was;
    };
    const Fall fälle[] = {
        {101, Prozessstand::Läuft, "held by a running instance"},
        {102, Prozessstand::Beendet, "free: its instance ended"},
        {103, Prozessstand::Unbekannt, "a folder at the name"},
        {104, Prozessstand::Unbekannt, "a link to a held lock"},
        {105, Prozessstand::Unbekannt, "a link to a free lock"},
        {107, Prozessstand::Unbekannt, "no lock file"},
        {108, Prozessstand::Läuft, "held by a record lock"},
        {0, Prozessstand::Unbekannt, "no number"},
    };
    Sperrprüfung prüfung(o);
    for (const Fall& f : fälle)
        EXPECT_EQ(prüfung.Stand(f.kennung), f.stand) << f.was;
    if (fremdGemacht) {
        EXPECT_EQ(prüfung.Stand(106), Prozessstand::Unbekannt) << "another user's lock file";
    }
    // Only the lock file of the ended one may be removed, and the judge removes nothing else.
    EXPECT_FALSE(prüfung.SperrdateiEntfernen(101));
    EXPECT_FALSE(prüfung.SperrdateiEntfernen(107));
    EXPECT_TRUE(prüfung.SperrdateiEntfernen(102));
    EXPECT_FALSE(QFile::exists(beendet.pfad));
    EXPECT_TRUE(QFile::exists(läuft.pfad));
    EXPECT_TRUE(QFileInfo(o + QStringLiteral("katavo-103.lock")).isDir());
    ::close(satzFd);
}

// Another instance holds the lock of this process id (a second computer or container with
// the same number): this one takes a number no process id reaches, its work files carry it,
// and its exit removes only its own lock file.
TEST(Prozesssperre, BelegteProzessnummerGibtEineEigeneKennung)
{
    Testordner dir;
    const QString o = dir.path() + QStringLiteral("/");
    const qint64 pid = ::getpid();
    FremdeSperre andere(o, pid, true);
    ASSERT_TRUE(andere.Gehalten());
    Prozesssperre s;
    ASSERT_TRUE(s.Nehmen(o));
    EXPECT_EQ(ProzessKennung(), pid + Schritt);
    EXPECT_EQ(s.Datei(), o + SperrdateiName(pid + Schritt));
    EXPECT_EQ(QFileInfo(ProzessArbeitsname(o, QStringLiteral("tmp_dao_Gaz"), QStringLiteral(".xml"))).fileName(),
              QStringLiteral("tmp_dao_Gaz_%1.xml").arg(pid + Schritt));
    {
        Sperrprüfung prüfung(o);
        EXPECT_EQ(prüfung.Stand(pid), Prozessstand::Läuft);
        EXPECT_EQ(prüfung.Stand(pid + Schritt), Prozessstand::Läuft) << "its own lock counts as held";
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(s.Datei()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    s.Freigeben(true);
    EXPECT_EQ(ProzessKennung(), pid);
    EXPECT_FALSE(QFile::exists(o + SperrdateiName(pid + Schritt)));
    EXPECT_TRUE(QFile::exists(andere.pfad));
}

// The free lock file of an ended process of the same number is taken over; while a judge
// holds it (removing that process's files), a start takes the next number instead.
TEST(Prozesssperre, FreieSperrdateiWirdÜbernommenAußerWährendDesAufräumens)
{
    Testordner dir;
    const QString o = dir.path() + QStringLiteral("/");
    const qint64 pid = ::getpid();
    FremdeSperre alt(o, pid, false);
    {
        Sperrprüfung prüfung(o);
        ASSERT_EQ(prüfung.Stand(pid), Prozessstand::Beendet);
        Prozesssperre s;
        ASSERT_TRUE(s.Nehmen(o));
        EXPECT_EQ(ProzessKennung(), pid + Schritt);
        s.Freigeben(true);
    }
    Prozesssperre s;
    ASSERT_TRUE(s.Nehmen(o));
    EXPECT_EQ(ProzessKennung(), pid);
    EXPECT_EQ(s.Datei(), alt.pfad);
    EXPECT_EQ(Sperrprüfung(o).Stand(pid), Prozessstand::Läuft);
    s.Freigeben(false);
    EXPECT_TRUE(QFile::exists(alt.pfad));
    EXPECT_EQ(Sperrprüfung(o).Stand(pid), Prozessstand::Beendet);
}

// The system frees the lock of a process that is killed: held while it lives, free after.
// The holder is this test program started again (a fork of this threaded process could
// wait forever on a lock another thread held at the fork).
TEST(Prozesssperre, GetöteterProzessGibtSeineSperreFrei)
{
    Testordner dir;
    const QString o = dir.path() + QStringLiteral("/");
    QProcess kind;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("KATAVO_KIND_ORDNER"), o);
    kind.setProcessEnvironment(e);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=Prozesssperre.DISABLED_SperreHaltenBisZumEnde"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(kind.waitForStarted(30000));
    const qint64 pid = kind.processId();
    // Its line "Sperre: j" once it holds the lock ("n" when it could not take it).
    QByteArray z;
    const auto beantwortet = [&z] { return z.contains("Sperre: ") && z.indexOf('\n', z.indexOf("Sperre: ")) > 0; };
    for (int i = 0; i < 600 && !beantwortet() && kind.state() == QProcess::Running; ++i) {
        kind.waitForReadyRead(100);
        z += kind.readAllStandardOutput();
    }
    EXPECT_TRUE(z.contains("Sperre: j")) << z.toStdString();
    EXPECT_EQ(Sperrprüfung(o).Stand(pid), Prozessstand::Läuft);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(kind.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(o + SperrdateiName(pid)));
    EXPECT_EQ(Sperrprüfung(o).Stand(pid), Prozessstand::Beendet);
}

// The holder of the test above: takes the lock in the folder it is given, says so and waits
// to be killed.
TEST(Prozesssperre, DISABLED_SperreHaltenBisZumEnde)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    ASSERT_FALSE(o.isEmpty());
    Prozesssperre s;
    std::printf("Sperre: %c\n", s.Nehmen(o) ? 'j' : 'n');
    std::fflush(stdout);
    for (;;)
        ::pause();
}

TEST(Prozesssperre, SperrdateiNamen)
{
    EXPECT_EQ(SperrdateiName(4711), QStringLiteral("katavo-4711.lock"));
    for (const auto& [name, kennung] : {std::pair{"katavo-4711.lock", qint64(4711)},
                                        std::pair{"katavo-4198415.lock", qint64(4198415)},
                                        std::pair{"katavo-.lock", qint64(-1)},
                                        std::pair{"katavo-12a.lock", qint64(-1)},
                                        std::pair{"katavo-12.lock.0123456789abcdef.tmp", qint64(-1)},
                                        std::pair{"xkatavo-12.lock", qint64(-1)}})
        EXPECT_EQ(SperrdateiKennung(QString::fromLatin1(name)), kennung) << name;
}

}  // namespace

// A lock folder whose name holds "&", a line feed, a terminal's controls and a right-to-left
// override: the lock file that cannot be made (no such folder) and the folder without a free
// lock file (each name taken by a folder) are named through the escape.
TEST(Prozesssperre, FehlerNennenDenOrdnerEscapt)
{
    Testordner dir;
    const QString o = dir.path() + QString::fromUtf16(u"/sp&err\x1b]0;t\x07\n\x202e/");
    const qint64 pid = ::getpid();
    Prozesssperre s;
    QString fehler;
    EXPECT_FALSE(s.Nehmen(o, &fehler));
    EXPECT_TRUE(fehler.startsWith(QStringLiteral("Die Sperrdatei ") + PfadText(o + SperrdateiName(pid)) +
                                  QStringLiteral(" kann nicht angelegt werden (")))
        << fehler.toStdString();
    for (int n = 0; n < 64; ++n)
        ASSERT_TRUE(QDir().mkpath(o + SperrdateiName(pid + n * Schritt)));
    fehler.clear();
    EXPECT_FALSE(s.Nehmen(o, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Keine freie Sperrdatei in ") + PfadText(o));
    EXPECT_EQ(ProzessKennung(), pid);
}

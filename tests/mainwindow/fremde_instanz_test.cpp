// The program as other processes in one working folder: a second instance that cannot see
// a running unattended export's process (its own process-id namespace, as in a container or
// on a second computer sharing the home) leaves that run's files, and the run ends with
// success; a run that is killed frees its lock, and the next start removes what it left.
#include "support/frist.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const QString kProbe = Quellordner("/samples/bestandsdatenauszug.xml");

class FremdeInstanz : public ::testing::Test
{
protected:
    Testordner dir;
    QString home, arbeit, gross, klein;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kKatavo)) << "the program is built with the tests";
        home = dir.filePath(QStringLiteral("home"));
        arbeit = home + QStringLiteral("/cache/katavo");
        ASSERT_TRUE(QDir().mkpath(home));
        klein = dir.filePath(QStringLiteral("klein.xml"));
        ASSERT_TRUE(QFile::copy(kProbe, klein));
        // A county of a few MB: its run works long enough to be caught in the middle.
        gross = dir.filePath(QStringLiteral("kreis.xml"));
        QProcess py;
        py.start(QStringLiteral("python3"), {Quellordner("/scripts/make-nas-samples.py"),
                                             QStringLiteral("--gross"), QStringLiteral("3"), gross});
        ASSERT_TRUE(py.waitForFinished(120000)) << "the county is not written";
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    }

    // Starts the program (through `vorsatz`, a program that starts it, when given) with
    // the home and so the working folder below the test's folder.
    void Starten(QProcess& p, const QStringList& argumente, const QStringList& vorsatz = {})
    {
        QProcessEnvironment env = StapelUmgebung(home);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (vorsatz.isEmpty())
            p.start(kKatavo, argumente);
        else
            p.start(vorsatz.first(), vorsatz.mid(1) + QStringList{kKatavo} + argumente);
    }

    // Its exit code; -1 when it did not end within the bound, -2 when a signal ended it.
    static int Ende(QProcess& p, int sekunden = 300)
    {
        if (!p.waitForFinished(sekunden * 1000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    // Everything in the working folder, with the contents of its folders.
    QStringList Arbeitsordner() const
    {
        QStringList l;
        QDirIterator it(arbeit, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            l << QDir(arbeit).relativeFilePath(it.next());
        l.sort();
        return l;
    }

    // Waits until the signal to stop has taken hold of the process.
    static bool Angehalten(qint64 pid)
    {
        for (int i = 0; i < 10000; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray zeile = stat.readAll();
            const qsizetype klammer = zeile.lastIndexOf(')');
            if (klammer > 0 && klammer + 2 < zeile.size() && zeile.at(klammer + 2) == 'T')
                return true;
            QThread::msleep(1);
        }
        return false;
    }

    // Waits until the run has its NAS working database: the run is in the middle of its work.
    bool ArbeitetMitDatenbank(QProcess& p)
    {
        for (int i = 0; i < 60000 && p.state() == QProcess::Running; ++i) {
            if (!QDir(arbeit).entryList({QStringLiteral("_tmpDAOdbFile*.sqlite")}, QDir::Files).isEmpty())
                return true;
            QThread::msleep(1);
        }
        return false;
    }
};

// The command that starts a program in a process-id namespace of its own, the first this
// system gives of: unshare alone (root), unshare in a user namespace (root without
// CAP_SYS_ADMIN, as a container gives it). Each is tried for real, asking there who owns "/":
// in the user namespace of a user who is not root, root's folders show as another user's, and
// the program rightly refuses a working folder below them. Empty when none serves, with
// `grund` saying what each did.
QStringList EigenerProzessraum(QString* grund)
{
    const QStringList wege[] = {
        {QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
        {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
         QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
    };
    QStringList gründe;
    for (const QStringList& weg : wege) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(weg.first(), weg.mid(1) + QStringList{QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%u"),
                                                      QStringLiteral("/")});
        const bool geendet = p.waitForFinished(120000);
        const QString ausgabe = QString::fromLocal8Bit(p.readAll()).trimmed();
        const bool gelaufen = geendet && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (gelaufen && ausgabe == QStringLiteral("0"))
            return weg;
        gründe << QStringLiteral("\"") + weg.join(QLatin1Char(' ')) + QStringLiteral("\" ") +
                      (gelaufen ? QStringLiteral("shows \"/\" as the uid ") + ausgabe +
                                      QStringLiteral(", another user's, below which the program refuses its working folder")
                                : QStringLiteral("failed: ") + (ausgabe.isEmpty() ? p.errorString() : ausgabe));
    }
    *grund = QStringLiteral("no process-id namespace of its own for the second start: ") + gründe.join(QStringLiteral("; "));
    return {};
}

TEST_F(FremdeInstanz, EinStartImEigenenProzessraumLässtDieDateienEinesLaufendenExports)
{
    QString ohneRaum;
    const QStringList raum = EigenerProzessraum(&ohneRaum);
    if (raum.isEmpty())
        GTEST_SKIP() << ohneRaum.toStdString();
    Frist frist(900, "the two runs", Fristmaß::Uhr);
    QProcess export_;
    Starten(export_, {gross, QStringLiteral("/dxfout"), QStringLiteral("/still")});
    ASSERT_TRUE(export_.waitForStarted());
    ASSERT_TRUE(ArbeitetMitDatenbank(export_)) << "the export ended before its work could be seen: "
                                               << export_.readAll().toStdString();
    // Held in the middle of its work, so that the second start surely meets it running.
    ::kill(pid_t(export_.processId()), SIGSTOP);
    ASSERT_TRUE(Angehalten(export_.processId()));
    const QStringList währenddessen = Arbeitsordner();

    QProcess zweiter;
    Starten(zweiter, {klein, QStringLiteral("/ggout"), QStringLiteral("/still")}, raum);
    const int codeZweiter = Ende(zweiter);
    const QString ausgabeZweiter = QString::fromLocal8Bit(zweiter.readAll());
    const QStringList danach = Arbeitsordner();
    ::kill(pid_t(export_.processId()), SIGCONT);

    EXPECT_EQ(codeZweiter, 0) << ausgabeZweiter.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("klein.out")))) << ausgabeZweiter.toStdString();
    for (const QString& n : währenddessen)
        EXPECT_TRUE(danach.contains(n)) << "the second start removed the running export's " << n.toStdString();
    const int code = Ende(export_);
    EXPECT_EQ(code, 0) << export_.readAll().toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("kreis.dxf"))).size() > 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kreis.dxf.err"))));
    // Each ended removed its own files and its lock file.
    EXPECT_EQ(Arbeitsordner(), QStringList());
}

// A run killed in the middle leaves its files and its lock file, free now: the next start
// removes them, and its own run succeeds.
TEST_F(FremdeInstanz, DieDateienEinesGetötetenLaufsEntferntDerNächsteStart)
{
    Frist frist(900, "the two runs", Fristmaß::Uhr);
    QProcess getötet;
    Starten(getötet, {gross, QStringLiteral("/dxfout"), QStringLiteral("/still")});
    ASSERT_TRUE(getötet.waitForStarted());
    const QString pid = QString::number(getötet.processId());
    ASSERT_TRUE(ArbeitetMitDatenbank(getötet)) << "the run ended before its work could be seen";
    getötet.kill();
    ASSERT_TRUE(getötet.waitForFinished());
    const QStringList hinterlassen = Arbeitsordner();
    ASSERT_TRUE(hinterlassen.contains(QStringLiteral("katavo-") + pid + QStringLiteral(".lock")))
        << hinterlassen.join(' ').toStdString();
    ASSERT_GT(hinterlassen.size(), 1) << "the killed run left its work files";

    QProcess nächster;
    Starten(nächster, {klein, QStringLiteral("/ggout"), QStringLiteral("/still")});
    EXPECT_EQ(Ende(nächster), 0) << nächster.readAll().toStdString();
    EXPECT_EQ(Arbeitsordner(), QStringList());
}

}  // namespace

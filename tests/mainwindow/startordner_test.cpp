// Unattended runs, as another process, started in a current folder that cannot be named
// (removed meanwhile, or deeper than a path can be) and in one just short enough to be named.
#include "support/programmlauf.h"
#include "support/rohnamen.h"

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names in the folder of `fd`, without "." and "..".
QList<QByteArray> Namen(int fd)
{
    QList<QByteArray> namen;
    DIR* d = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!d)
        return namen;
    while (dirent* e = ::readdir(d))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            namen << QByteArray(e->d_name);
    ::closedir(d);
    return namen;
}

// A chain of folders below `oben` whose deepest has a path of `länge` bytes, made and
// removed through descriptors; the deepest's descriptor stays open for the run to start in.
struct TieferOrdner
{
    int oben = -1, tief = -1;
    QByteArray erster, pfad;

    TieferOrdner(const QString& ordner, qsizetype länge) : pfad(QFile::encodeName(ordner))
    {
        oben = ::open(pfad.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        EXPECT_GE(oben, 0);
        EXPECT_LT(pfad.size() + 2, länge) << "the test's folder is too deep for the case";
        int fd = ::fcntl(oben, F_DUPFD_CLOEXEC, 0);
        while (fd >= 0 && pfad.size() + 1 < länge) {
            const qsizetype rest = länge - pfad.size() - 1;
            const QByteArray name(rest > 250 ? 200 : rest, 'o');
            EXPECT_EQ(::mkdirat(fd, name.constData(), 0700), 0);
            const int neu = ::openat(fd, name.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
            ::close(fd);
            fd = neu;
            if (erster.isEmpty())
                erster = name;
            pfad += '/' + name;
        }
        tief = fd;
        EXPECT_EQ(pfad.size(), länge);
    }
    ~TieferOrdner()
    {
        ::close(tief);
        const int k = ::openat(oben, erster.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (k >= 0) {
            RohLeeren(k);
            ::close(k);
        }
        ::unlinkat(oben, erster.constData(), AT_REMOVEDIR);
        ::close(oben);
    }
    void Schreiben(const QByteArray& name, const QByteArray& text) const
    {
        const int fd = ::openat(tief, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
        ::close(fd);
    }
    QByteArray Lesen(const QByteArray& name) const
    {
        const int fd = ::openat(tief, name.constData(), O_RDONLY | O_CLOEXEC);
        QByteArray text;
        char puffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, puffer, sizeof puffer)) > 0;)
            text.append(puffer, n);
        if (fd >= 0)
            ::close(fd);
        return text;
    }
};

// A run of the program for the test's folder `ordner` (its working folder there) with
// `argumente`, in the folder that `anfangen` makes current in the child.
Stapelergebnis Laufen(const QString& ordner, const QStringList& argumente, const std::function<void()>& anfangen)
{
    QProcess p;
    p.setProcessEnvironment(StapelUmgebung(ordner));
    p.setChildProcessModifier(anfangen);
    p.start(kKatavo, argumente);
    Stapelergebnis e;
    e.beendet = p.waitForFinished(120000);
    e.code = p.exitCode();
    e.fehlerausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    return e;
}

class Startordner : public ::testing::Test
{
public:
    Testordner dir;
    // a name no one else uses, so that what a run would have named after it in "/" is this test's
    QByteArray stamm = "katavo_startordner_" + QByteArray::number(::getpid()) + '_' +
                       QByteArray::number(QRandomGenerator::global()->generate());

    void SetUp() override
    {
        if (!QFile::exists(kKatavo))
            GTEST_SKIP() << "the program is not built";
    }
    // The run refused the name relative to the folder: said so, read nothing from "/" and
    // wrote nothing there.
    void Abgelehnt(const Stapelergebnis& e) const
    {
        // What a faulty run put there under this test's own name goes again.
        for (const char* endung : {".out", ".out.err", ".xml.prn", ".dxf", ".dxf.err"}) {
            const QString falsch = QStringLiteral("/") + QString::fromLatin1(stamm + endung);
            EXPECT_FALSE(QFileInfo::exists(falsch)) << endung;
            QFile::remove(falsch);
        }
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, 1);
        EXPECT_TRUE(e.fehlerausgabe.contains(QStringLiteral("Fehler: [Der aktuelle Ordner kann nicht benannt werden")))
            << e.fehlerausgabe.toStdString();
        EXPECT_FALSE(e.fehlerausgabe.contains(QStringLiteral("/") + QString::fromLatin1(stamm))) << e.fehlerausgabe.toStdString();
    }
};

// Started in a folder removed meanwhile, the run read "/x.xml" and wrote its outputs or its
// ".err" log into "/".
TEST_F(Startordner, ARemovedCurrentFolderIsRefused)
{
    const QByteArray weg = QFile::encodeName(dir.filePath(QStringLiteral("weg")));
    ASSERT_TRUE(QDir().mkdir(QFile::decodeName(weg)));
    Abgelehnt(Laufen(dir.path(), {QString::fromLatin1(stamm + ".xml"), QStringLiteral("/ggout"), QStringLiteral("/still")},
                     [weg] {
                         if (::chdir(weg.constData()) != 0 || ::rmdir(weg.constData()) != 0)
                             ::_exit(99);
                     }));
}

// ... and in a folder deeper than 4,096 bytes the same; the delivery there stays alone.
TEST_F(Startordner, ACurrentFolderDeeperThanAPathIsRefused)
{
    const TieferOrdner tief(dir.path(), 4200);
    tief.Schreiben(stamm + ".xml", "<AX_Bestandsdatenauszug/>\n");
    const int fd = tief.tief;
    Abgelehnt(Laufen(dir.path(), {QString::fromLatin1(stamm + ".xml"), QStringLiteral("/ggout"), QStringLiteral("/still")},
                     [fd] {
                         if (::fchdir(fd) != 0)
                             ::_exit(99);
                     }));
    EXPECT_EQ(Namen(tief.tief), QList<QByteArray>{stamm + ".xml"});
}

// In a folder of 4,058 bytes a failing run wrote no ".err" log: the hidden temporary's name
// made its path too long, where the log's own still fits.
TEST_F(Startordner, AFailingRunInAFolderOf4058BytesWritesItsLog)
{
    const TieferOrdner tief(dir.path(), 4058);
    tief.Schreiben("lieferung.xml", "<kein_nas/>\n");
    const int fd = tief.tief;
    const Stapelergebnis e = Laufen(dir.path(), {QStringLiteral("lieferung.xml"), QStringLiteral("/ggout"), QStringLiteral("/still")},
                                    [fd] {
                                        if (::fchdir(fd) != 0)
                                            ::_exit(99);
                                    });
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1) << e.fehlerausgabe.toStdString();
    EXPECT_TRUE(tief.Lesen("lieferung.out.err").contains("AX_Bestandsdatenauszug nicht vorhanden"))
        << e.fehlerausgabe.toStdString();
    QList<QByteArray> namen = Namen(tief.tief);
    namen.removeAll("lieferung.xml.prn");
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (QList<QByteArray>{"lieferung.out.err", "lieferung.xml"}));
}

}  // namespace

// The usage line of every start (unattended ones too) in the usage-log folder, which the users of
// an installation share: the file there may be another user's, and it keeps his lines, newest
// first. Anything else a co-user may plant at "katavo_statistik.dat" (a link, a FIFO, a second
// name of a private file), before the start or while it runs, is left as it is, nothing of it is
// read, and the start says so in its protocol.
#include "hauptfenster_hilfe.h"

#include "common/codepage.h"
#include "common/datei.h"
#include "common/geteiltesprotokoll.h"
#include "common/textdatei.h"
#include "common/zitat.h"
#include "support/fremder_weg.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <functional>
#include <optional>
#include <iostream>
#include <pwd.h>
#include <csignal>
#include <cstring>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plants at the usage file's name while the start runs: just before the usage line is written.
struct PflanzendesFenster : StartFenster
{
    std::function<void()> pflanzen;
    void WfsZugang(const WfsZugangDaten&) override
    {
        if (pflanzen)
            pflanzen();
    }
};

struct stat Stand(const QString& pfad)
{
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(pfad).constData(), &st), 0) << pfad.toStdString();
    return st;
}

// What a start must leave after `vorher`: its usage line, CR LF, the old lines (a blank line
// between two made one) and CR LF; where there was no file, a new one with the line and CR LF.
void EineZeileDavor(const std::optional<QByteArray>& vorher, const QByteArray& nachher)
{
    static const QRegularExpression zeile(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d, "));
    const qsizetype ende = nachher.indexOf("\r\n");
    ASSERT_GT(ende, 0) << nachher.toStdString();
    const QString neu = VonAnsi(nachher.left(ende));
    EXPECT_TRUE(zeile.match(neu).hasMatch() && neu.endsWith(", " + Computername())) << neu.toStdString();
    EXPECT_EQ(nachher.mid(ende + 2), vorher ? QByteArray(*vorher).replace("\r\n\r\n", "\r\n") + "\r\n" : QByteArray())
        << nachher.toStdString();
}

QStringList Zeilen(const QString& pfad) { return VonAnsi(Bytes(pfad)).split("\r\n", Qt::SkipEmptyParts); }

class Nutzungszeile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        ASSERT_TRUE(QDir().mkpath(privat));
        ASSERT_TRUE(QDir().mkpath(geteilt));
        ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);
        ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
        Anlegen(login, "nutzer|geheim\r\n");
        ASSERT_EQ(chmod(QFile::encodeName(login).constData(), 0600), 0);
    }
    void TearDown() override
    {
        VoranstellenZwischenschritt = nullptr;
        SchalterZurücksetzen();
    }

    StartErgebnis Starten(const std::function<void()>& währendDesLaufs = {})
    {
        Programmordner p(geteilt);
        PflanzendesFenster f;
        f.pflanzen = währendDesLaufs;
        const StartErgebnis r = StartAusführen(p.Umgebung(), f);
        EXPECT_TRUE(r.ok) << Texte().join("|").toStdString();
        InstanzSperre().Freigeben();
        return r;
    }

    // The start's one protocol line: the file stays as it was, for `grund`.
    void Unverändert(const StartErgebnis& r, const QString& grund)
    {
        ASSERT_EQ(r.protokoll.size(), 1) << r.protokoll.join("|").toStdString();
        EXPECT_EQ(r.protokoll[0], "Nutzungszeile: " + PfadZitat(datei) +
                                      " bleibt unverändert, die Zeile dieses Starts fehlt darin (" + grund + ").");
    }

    void PrivatUnberührt()
    {
        const struct stat st = Stand(login);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_EQ(st.st_nlink, nlink_t(1));
        EXPECT_EQ(Bytes(login), "nutzer|geheim\r\n");
    }

    Testordner dir;
    const QString privat = dir.path() + "/privat";
    const QString geteilt = dir.path() + "/geteilt";
    const QString login = privat + "/login.key";
    const QString datei = geteilt + "/katavo_statistik.dat";
};

}  // namespace

// The start makes the file, and every later start puts its line in front, in the same file.
TEST_F(Nutzungszeile, JederStartStelltSeineZeileVoranInDerselbenDatei)
{
    EXPECT_TRUE(Starten().protokoll.isEmpty());
    EineZeileDavor(std::nullopt, Bytes(datei));
    const struct stat erst = Stand(datei);
    Anlegen(datei, Bytes(datei) + "01.01.2025, 08:00:00, PC1\r\n\r\n");
    for (int i = 0; i < 2; ++i) {
        const QByteArray vorher = Bytes(datei);
        EXPECT_TRUE(Starten().protokoll.isEmpty());
        EineZeileDavor(vorher, Bytes(datei));
    }
    EXPECT_EQ(Zeilen(datei).size(), 4);
    EXPECT_EQ(Zeilen(datei).last(), "01.01.2025, 08:00:00, PC1");
    EXPECT_EQ(Stand(datei).st_ino, erst.st_ino);
}

// Planted before the start, and planted while it runs: left as it is, nothing read, said. The
// start does not wait on the FIFO.
TEST_F(Nutzungszeile, LinkFifoUndZweiterNameBleibenWieSieSind)
{
    struct Fall
    {
        const char* name;
        std::function<void()> pflanzen;
        std::function<void()> prüfen;   // what stands at the name afterwards
        QString grund;
    };
    const QByteArray d = QFile::encodeName(datei);
    const Fall fälle[] = {
        {"Link auf eine private Datei", [&] { ASSERT_TRUE(QFile::link(login, datei)); },
         [&] { EXPECT_EQ(QFileInfo(datei).symLinkTarget(), login); }, "ein Link, keine gewöhnliche Datei"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(d.constData(), 0666), 0); }, [&] { EXPECT_TRUE(S_ISFIFO(Stand(datei).st_mode)); },
         "keine gewöhnliche Datei"},
        {"zweiter Name einer privaten Datei",
         [&] { ASSERT_EQ(::link(QFile::encodeName(login).constData(), d.constData()), 0); },
         [&] { EXPECT_EQ(Stand(datei).st_ino, Stand(login).st_ino); }, "die Datei hat weitere Namen"},
    };
    for (const Fall& f : fälle) {
        for (const bool währendDesLaufs : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (währendDesLaufs ? ", im Lauf" : ", vor dem Start"));
            QFile::remove(datei);
            if (!währendDesLaufs)
                f.pflanzen();
            const StartErgebnis r = Starten(währendDesLaufs ? f.pflanzen : nullptr);
            Unverändert(r, f.grund);
            f.prüfen();
            ASSERT_TRUE(QFile::remove(datei));
            PrivatUnberührt();
        }
    }
}

// The user's file swapped for a link to the private file after its lines were read: the line
// goes only into the file that was read, the link stays, and the start says the file went.
TEST_F(Nutzungszeile, EinLinkNachDemLesenWirdNichtBeschrieben)
{
    Anlegen(datei, "01.01.2025, 08:00:00, PC1\r\n\r\n");
    VoranstellenZwischenschritt = [&](const QString& pfad) {
        EXPECT_EQ(pfad, datei);
        ASSERT_TRUE(QFile::remove(pfad));
        ASSERT_TRUE(QFile::link(login, pfad));
    };
    Unverändert(Starten(), "die Datei wurde beim Schreiben entfernt");
    EXPECT_EQ(QFileInfo(datei).symLinkTarget(), login);
    PrivatUnberührt();
}

// Another start holds the file (it is reading and rewriting it): this start waits a bounded
// time, then leaves the file as it is and says so. A usage log grown past its bound is kept
// whole, unread.
TEST_F(Nutzungszeile, GesperrtOderZuGroßBleibtDieDateiUnverändert)
{
    Anlegen(datei, "01.01.2025, 08:00:00, PC1\r\n\r\n");
    {
        const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        Unverändert(Starten(), "ein anderer Start schreibt die Datei noch");
        ::close(fd);
    }
    EXPECT_EQ(Bytes(datei), "01.01.2025, 08:00:00, PC1\r\n\r\n");

    ASSERT_EQ(::truncate(QFile::encodeName(datei).constData(), (32 << 20) + 1), 0);
    const struct stat vorher = Stand(datei);
    Unverändert(Starten(), "die Datei ist größer als 32 MB");
    const struct stat nachher = Stand(datei);
    EXPECT_EQ(nachher.st_size, vorher.st_size);
    EXPECT_EQ(nachher.st_mtim.tv_nsec, vorher.st_mtim.tv_nsec);
    EXPECT_EQ(nachher.st_mtim.tv_sec, vorher.st_mtim.tv_sec);
}

// A write that fails half-way (the file system full, the owner's quota spent; here a file size
// limit just past the old content): the old lines are put back as they stood, and said.
TEST_F(Nutzungszeile, EinHalbGescheitertesSchreibenStelltDieAltenZeilenWiederHer)
{
    const QByteArray alt = "01.01.2025, 08:00:00, PC1\r\n02.01.2025, 09:00:00, PC2\r\n\r\n";
    Anlegen(datei, alt);
    struct rlimit vorher {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &vorher), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    VoranstellenZwischenschritt = [&](const QString&) {
        const struct rlimit grenze {rlim_t(alt.size() + 10), vorher.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &grenze), 0);
    };
    const StartErgebnis r = Starten();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &vorher), 0);
    std::signal(SIGXFSZ, signal);
    Unverändert(r, "die Zeile kann nicht geschrieben werden: " + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(Bytes(datei), alt);
}

// The usage-log folder's name as the protocol names it: escaped, so that a name holding the
// escape's own "&" or a terminal's controls stands for that folder alone. (A settings line
// holds no line break and no character outside Windows-1252.)
TEST_F(Nutzungszeile, DerOrdnerWirdEscaptGenannt)
{
    const QString ordner = dir.path() + QStringLiteral("/a&b\x1b]0;x\x07");
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_EQ(chmod(QFile::encodeName(ordner).constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(login, ordner + "/katavo_statistik.dat"));
    Programmordner p(ordner);
    PflanzendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    InstanzSperre().Freigeben();
    ASSERT_EQ(r.protokoll.size(), 1) << r.protokoll.join("|").toStdString();
    EXPECT_EQ(r.protokoll[0], "Nutzungszeile: \"" + PfadText(dir.path()) +
                                  "/a&amp;b&#x1B;]0;x&#x7;/katavo_statistik.dat\" bleibt unverändert, die Zeile dieses "
                                  "Starts fehlt darin (ein Link, keine gewöhnliche Datei).");
    PrivatUnberührt();
}

// ---- two users on one usage log ----------------------------------------------------------------

namespace {

const char* const KindSchalter = "KATAVO_NUTZUNG_KIND";

// A user of the installation: who the start runs as, with the shared group.
struct Nutzer
{
    uid_t uid;
    gid_t gruppe;
    QString heim;   // his own folder: TMPDIR and HOME of his start
};

struct Kindlauf
{
    QStringList protokoll;
    QByteArray ausgabe;
};

// The child's half: one start with the folder it is given as the usage-log folder; its protocol
// lines on the standard output for the parent.
void KindStart()
{
    Programmordner p(qEnvironmentVariable(KindSchalter));
    StartFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    ASSERT_TRUE(r.ok) << Texte().join("|").toStdString();
    for (const QString& z : r.protokoll)
        std::cout << "PROTOKOLL: " << z.toStdString() << "\n";
    InstanzSperre().Freigeben();
}

class NutzungszeileZweiNutzer : public ::testing::Test
{
protected:
    // A start of the program as `n` (this process's user when it is not root), in a child.
    Kindlauf Starten(const Nutzer& n, const QString& ordner)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("KATAVO_TEST_EINSTELLUNGEN");
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            env.remove(v);
        env.insert(KindSchalter, ordner);
        env.insert("TMPDIR", n.heim);
        env.insert("HOME", n.heim);
        QStringList argumente = {QCoreApplication::applicationFilePath(),
                                 "--gtest_filter=NutzungszeileZweiNutzer.ZweiNutzerBehaltenAlleZeilen"};
        if (::getuid() == 0) {
            argumente = QStringList{"--reuid=" + QString::number(n.uid), "--regid=" + QString::number(n.gruppe),
                                    "--groups=" + QString::number(n.gruppe)} +
                        argumente;
        }
        QProcess kind;
        kind.setProcessEnvironment(env);
        kind.setWorkingDirectory(n.heim);
        kind.start(::getuid() == 0 ? QStringLiteral("setpriv") : argumente.takeFirst(), argumente);
        Kindlauf l;
        EXPECT_TRUE(kind.waitForFinished(120000)) << kind.errorString().toStdString();
        l.ausgabe = kind.readAllStandardOutput() + kind.readAllStandardError();
        EXPECT_EQ(kind.exitStatus(), QProcess::NormalExit) << l.ausgabe.constData();
        EXPECT_EQ(kind.exitCode(), 0) << l.ausgabe.constData();
        EXPECT_TRUE(l.ausgabe.contains("[  PASSED  ] 1 test")) << l.ausgabe.constData();
        for (const QByteArray& z : l.ausgabe.split('\n'))
            if (z.startsWith("PROTOKOLL: "))
                l.protokoll << QString::fromUtf8(z.mid(11));
        return l;
    }

    Nutzer Neu(uid_t uid, gid_t gruppe, const QString& name)
    {
        Nutzer n{uid, gruppe, dir.path() + "/" + name};
        EXPECT_TRUE(QDir().mkpath(n.heim));
        if (::getuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(n.heim).constData(), uid, gruppe), 0);
        }
        return n;
    }

    QString Ordner(const QString& name, mode_t modus, gid_t gruppe)
    {
        const QString o = dir.path() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(o));
        EXPECT_EQ(::chown(QFile::encodeName(o).constData(), ::getuid(), gruppe), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(o).constData(), modus), 0);
        return o;
    }

    Testordner dir;
};

}  // namespace

// Users A and B alternate on one usage log, in a group folder (2775) and in a sticky folder
// (1777): every start puts its line in front of the other's lines, in the file of the user who
// made it. Where B may not write A's file, nothing of it is lost and B's start says so. As root
// the starts run as two users who are not root; a user who is not root has no second user, and
// the test says so and runs both parts as that user alone.
TEST_F(NutzungszeileZweiNutzer, ZweiNutzerBehaltenAlleZeilen)
{
    if (qEnvironmentVariableIsSet(KindSchalter)) {
        KindStart();
        return;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    Nutzer a{::getuid(), ::getgid(), {}}, b = a;
    QString ohneZweiten;
    if (::getuid() != 0) {
        ohneZweiten = QStringLiteral("a user who is not root cannot start the program as another user");
    } else {
        // getpwnam answers in one buffer: each user's numbers are taken before the next look-up.
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody)
            a = Nutzer{nobody->pw_uid, nobody->pw_gid, {}};
        const passwd* daemon = ::getpwnam("daemon");
        if (!nobody || !daemon) {
            ohneZweiten = QStringLiteral("the users nobody and daemon are not there");
        } else {
            b = Nutzer{daemon->pw_uid, a.gruppe, {}};
            for (const QString& weg : {dir.path(), QCoreApplication::applicationDirPath(), Testdaten()})
                if (ohneZweiten.isEmpty())
                    ohneZweiten = FremderWegVersperrt(weg, a.uid, a.gruppe);
        }
    }
    if (!ohneZweiten.isEmpty()) {
        // Root may not become the users (or they may not reach the test's folders): the
        // starts then run as this process's user.
        a = b = Nutzer{::getuid(), ::getgid(), {}};
        std::cout << "[   NOTE   ] no second user: " << ohneZweiten.toStdString()
                  << "; both users' starts run as uid " << ::getuid() << " here\n";
        RecordProperty("zweiter_nutzer", "fehlt");
    }
    a = Neu(a.uid, a.gruppe, "a");
    b = Neu(b.uid, b.gruppe, "b");

    // The group folder: four starts, four lines, newest first, all in A's file.
    {
        const QString datei = Ordner("gruppe", 02775, a.gruppe) + "/katavo_statistik.dat";
        ino_t knoten = 0;
        for (const Nutzer* n : {&a, &b, &a, &b}) {
            SCOPED_TRACE(n == &a ? "A" : "B");
            const std::optional<QByteArray> vorher =
                QFile::exists(datei) ? std::optional<QByteArray>(Bytes(datei)) : std::nullopt;
            const Kindlauf l = Starten(*n, QFileInfo(datei).path());
            EXPECT_TRUE(l.protokoll.isEmpty()) << l.protokoll.join("|").toStdString();
            EineZeileDavor(vorher, Bytes(datei));
            const struct stat st = Stand(datei);
            EXPECT_EQ(st.st_uid, a.uid);
            EXPECT_EQ(st.st_gid, a.gruppe);
            EXPECT_EQ(st.st_mode & 0060, mode_t(0060));
            if (knoten == 0)
                knoten = st.st_ino;
            EXPECT_EQ(st.st_ino, knoten);
        }
        EXPECT_EQ(Zeilen(datei).size(), 4) << Bytes(datei).toStdString();
    }

    // The sticky folder: A's file as A's umask makes it. B may not write it: it stays as it is,
    // and B's start says so; once A lets others write it, B's line stands before A's.
    {
        const QString ordner = Ordner("klebrig", 01777, ::getgid());
        const QString datei = ordner + "/katavo_statistik.dat";
        EXPECT_TRUE(Starten(a, ordner).protokoll.isEmpty());
        EineZeileDavor(std::nullopt, Bytes(datei));
        if (ohneZweiten.isEmpty()) {
            ASSERT_EQ(::chmod(QFile::encodeName(datei).constData(), 0644), 0);
            const QByteArray vorher = Bytes(datei);
            const Kindlauf l = Starten(b, ordner);
            ASSERT_EQ(l.protokoll.size(), 1) << l.ausgabe.constData();
            EXPECT_TRUE(l.protokoll[0].startsWith("Nutzungszeile: " + PfadZitat(datei) +
                                                  " bleibt unverändert, die Zeile dieses Starts fehlt darin (die Datei "
                                                  "eines anderen Benutzers darf nicht beschrieben werden: "))
                << l.protokoll[0].toStdString();
            EXPECT_EQ(Bytes(datei), vorher);
            ASSERT_EQ(::chmod(QFile::encodeName(datei).constData(), 0666), 0);
        }
        const QByteArray vorher = Bytes(datei);
        EXPECT_TRUE(Starten(b, ordner).protokoll.isEmpty());
        EineZeileDavor(vorher, Bytes(datei));
        EXPECT_EQ(Stand(datei).st_uid, a.uid);
        EXPECT_EQ(Zeilen(datei).size(), 2);
    }
}

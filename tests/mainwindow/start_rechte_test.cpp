// Start-up where the config folder beside the program is not writable for the user: the
// program works on a copy in the user's data folder. Root may write everywhere, so the
// start runs in a child process of this suite under the user "nobody" (setpriv); as any
// other user the config folder is made read-only instead.
#include "hauptfenster_hilfe.h"

#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "mainwindow/start.h"
#include "support/fremder_weg.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const KindSchalter = "KATAVO_START_RECHTE_KIND";

struct StilleFenster : StartFenster
{
};

// The child's half: one start, then what it chose. The parent reads the folders afterwards.
void KindLauf()
{
    const QString programm = qEnvironmentVariable("KATAVO_RECHTE_PROGRAMM");
    const QString config = programm + "/config";
    // Without this the test would prove nothing.
    ASSERT_FALSE(QFileInfo(config).isWritable()) << config.toStdString();
    ASSERT_FALSE(SchreibrechtPrüfen(config + "/#probe#.dat"));

    StartUmgebung u;
    u.programmOrdner = programm;
    u.arbeitsordner = qEnvironmentVariable("HOME");
    u.wfs.zugangsDatei = qEnvironmentVariable("HOME") + "/wfs-zugang";
    u.wfs.schlüsselbund = false;
    StilleFenster f;
    const StartErgebnis r = StartAusführen(u, f);
    QStringList texte;
    for (const auto& e : Dienst().einträge)
        texte << e.text;
    ASSERT_TRUE(r.ok) << texte.join("|").toStdString();
    EXPECT_EQ(ProgrammOrdner, qEnvironmentVariable("KATAVO_RECHTE_ORDNER"));
    EXPECT_EQ(tempArbeitsverzeichnis, qEnvironmentVariable("KATAVO_RECHTE_TEMP"));
    EXPECT_TRUE(QFileInfo(tempArbeitsverzeichnis).isDir());
    EXPECT_EQ(SpaltenansichtAnzahl, 4);
    InstanzSperre().Freigeben();
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Names (relative) and contents of every file below a folder.
std::map<std::string, std::string> Dateien(const QString& ordner)
{
    std::map<std::string, std::string> d;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        d[QDir(ordner).relativeFilePath(p).toStdString()] = Inhalt(p).toStdString();
    }
    return d;
}

void Besitzer(const QString& pfad, uid_t uid, gid_t gid)
{
    ASSERT_EQ(::chown(QFile::encodeName(pfad).constData(), uid, gid), 0) << pfad.toStdString();
}

}  // namespace

TEST(StartRechte, NichtBeschreibbaresConfigWirdKopiertUndDieKopieGenutzt)
{
    if (qEnvironmentVariableIsSet(KindSchalter)) {
        KindLauf();
        return;
    }
    const bool root = ::getuid() == 0;
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (root) {
        const passwd* pw = ::getpwnam("nobody");
        const group* gr = ::getgrnam("nogroup");
        ASSERT_TRUE(pw && gr) << "the user nobody and the group nogroup are needed to drop root's rights";
        uid = pw->pw_uid;
        gid = gr->gr_gid;
    }

    // <tmp>/programm/config (root's, mode 0755/0644) and <tmp>/heim (the user's own).
    Programmordner p;
    const QString basis = p.dir.path();
    const QString heim = basis + "/heim";
    const QString daten = heim + "/daten";
    const QString temp1 = heim + "/arbeit1/";
    const QString temp2 = heim + "/arbeit2/";
    // the fixture wrote a placeholder folder; point the working folder into the user's home
    ASSERT_TRUE(DateiZeileErsetzen(p.pfad + "/config/Katavo.dat", "tempArbeitsverzeichnis",
                                   "tempArbeitsverzeichnis = " + temp1));
    ASSERT_TRUE(QDir().mkpath(daten));
    ASSERT_TRUE(QDir().mkpath(heim + "/laufzeit"));
    ASSERT_TRUE(QDir().mkpath(heim + "/cache"));
    const auto offen = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                       QFile::ReadOther | QFile::ExeOther;
    for (const QString& d : {basis, p.pfad})
        ASSERT_TRUE(QFile::setPermissions(d, offen));
    // The child as "nobody" must reach its folders and the test program it runs.
    if (root)
        for (const QString& d : {basis, QCoreApplication::applicationDirPath()})
            if (const QString versperrt = FremderWegVersperrt(d, uid, gid); !versperrt.isEmpty())
                GTEST_SKIP() << versperrt.toStdString();
    // An installed program's data can be read by every user, whatever umask it was copied under.
    for (const QString& n : QDir(p.pfad + "/config").entryList(QDir::Files))
        ASSERT_TRUE(QFile::setPermissions(p.pfad + "/config/" + n, QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ReadGroup | QFile::ReadOther));
    // The test's folder goes with it: its user may write into the config folder again first.
    struct Zurück
    {
        QString config;
        QFileDevice::Permissions rechte;
        ~Zurück() { QFile::setPermissions(config, rechte); }
    } zurück{p.pfad + "/config", offen};
    ASSERT_TRUE(QFile::setPermissions(p.pfad + "/config",
                                      root ? offen : offen & ~QFileDevice::Permissions(QFile::WriteOwner)));
    if (root)
        for (const QString& d : {heim, daten, heim + "/laufzeit", heim + "/cache"})
            Besitzer(d, uid, gid);
    ASSERT_TRUE(QFile::setPermissions(heim + "/laufzeit", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto vorher = Dateien(p.pfad + "/config");

    auto lauf = [&](const QString& erwarteterTemp) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(KindSchalter, "1");
        env.insert("KATAVO_RECHTE_PROGRAMM", p.pfad);
        env.insert("KATAVO_RECHTE_ORDNER", daten + "/Katavo");
        env.insert("KATAVO_RECHTE_TEMP", erwarteterTemp);
        env.insert("HOME", heim);
        env.insert("XDG_DATA_HOME", daten);
        env.insert("XDG_CACHE_HOME", heim + "/cache");
        env.insert("XDG_CONFIG_HOME", heim + "/cache");
        env.insert("XDG_RUNTIME_DIR", heim + "/laufzeit");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QStringList argumente = {QCoreApplication::applicationFilePath(),
                                 "--gtest_filter=StartRechte.NichtBeschreibbaresConfigWirdKopiertUndDieKopieGenutzt"};
        if (root)
            argumente = QStringList{"--reuid=" + QString::number(uid), "--regid=" + QString::number(gid),
                                    "--clear-groups"} + argumente;
        QProcess kind;
        kind.setProcessEnvironment(env);
        kind.setWorkingDirectory(heim);
        kind.setProcessChannelMode(QProcess::MergedChannels);
        kind.start(root ? QStringLiteral("setpriv") : argumente.takeFirst(), argumente);
        ASSERT_TRUE(kind.waitForFinished(60000)) << "the child start did not end: " << kind.errorString().toStdString();
        const QByteArray ausgabe = kind.readAll();
        ASSERT_EQ(kind.exitStatus(), QProcess::NormalExit) << ausgabe.constData();
        ASSERT_EQ(kind.exitCode(), 0) << ausgabe.constData();
        ASSERT_TRUE(ausgabe.contains("[  PASSED  ] 1 test")) << ausgabe.constData();
    };

    // First start: the copy is made in the user's data folder and used.
    lauf(temp1);
    if (HasFatalFailure())
        return;
    const QString kopie = daten + "/Katavo/config";
    EXPECT_EQ(Dateien(kopie), vorher);   // every file, byte for byte
    EXPECT_EQ(Dateien(p.pfad + "/config"), vorher);  // the program's config is left as it was, no probe file
    EXPECT_EQ(QDir(p.pfad).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"config"});
    if (root) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(kopie + "/Katavo.dat").constData(), &st), 0);
        EXPECT_EQ(st.st_uid, uid);
    }
    EXPECT_TRUE(QFileInfo(kopie + "/Katavo.dat").isWritable());

    // Second start: the user's own copy, changed since, is what the program reads; it is not
    // copied over again.
    ASSERT_EQ(DateiWertLesen(kopie + "/Katavo.dat", "tempArbeitsverzeichnis"), temp1);
    ASSERT_TRUE(DateiZeileErsetzen(kopie + "/Katavo.dat", "tempArbeitsverzeichnis", "tempArbeitsverzeichnis = " + temp2));
    if (root)
        Besitzer(kopie + "/Katavo.dat", uid, gid);
    const QByteArray geändert = Inhalt(kopie + "/Katavo.dat");
    lauf(temp2);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Inhalt(kopie + "/Katavo.dat"), geändert);
    EXPECT_EQ(Dateien(p.pfad + "/config"), vorher);
}

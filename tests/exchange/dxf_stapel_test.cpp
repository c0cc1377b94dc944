// The unattended "katavo file.xml /dxfout /still" run as another process: the sample NAS
// file becomes a DXF drawing beside it that both peers read in full; a run that cannot
// write leaves an older drawing as it was and ends with a failure code.
#include "dxf_hilfe.h"
#include "support/fremder_weg.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/testordner.h"

#include <QFileDevice>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProbe = Quellordner("/samples/bestandsdatenauszug.xml");

// The delivery lies in "nas/", the run's working files go to "tmp/". Root ignores folder
// rights, so a run that must meet an unwritable folder drops to "nobody" first.
class DxfStapel : public ::testing::Test
{
protected:
    Testordner dir;
    QString nas, tmp, xml, dxf;

    void SetUp() override
    {
        if (!QFile::exists(kKatavo))
            GTEST_SKIP() << "the program is not built";
        nas = dir.filePath(QStringLiteral("nas"));
        tmp = dir.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(nas));
        ASSERT_TRUE(QDir().mkpath(tmp));
        xml = nas + QStringLiteral("/auftrag.xml");
        dxf = nas + QStringLiteral("/auftrag.dxf");
        ASSERT_TRUE(QFile::copy(kProbe, xml));
        const auto alle = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The folders above the working folder are sticky, as /tmp is: a working folder
        // below a folder in which others may rename it is refused.
        for (const QString& p : {dir.path(), nas, tmp})
            QFile::setPermissions(p, alle);
        for (const QString& p : {dir.path(), tmp})
            chmod(QFile::encodeName(p).constData(), 01777);
        QFile::setPermissions(xml, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
    }
    void TearDown() override
    {
        // Hand the folders back so that the temporary folder can go.
        QFile::setPermissions(nas, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    int Starten(bool alsNobody = false)
    {
        QProcess p;
        QProcessEnvironment env = StapelUmgebung(tmp);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("HOME"), tmp);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp + QStringLiteral("/runtime"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(tmp);
        if (alsNobody && geteuid() == 0)
            p.setChildProcessModifier([] {
                const gid_t g = 65534;
                if (setgroups(1, &g) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(97);
            });
        p.start(kKatavo, {xml, QStringLiteral("/dxfout"), QStringLiteral("/still")});
        EXPECT_TRUE(p.waitForFinished(120000));   // nothing may wait for an answer
        ausgabe = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    QStringList Dateien() const { return QDir(nas).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    QString ausgabe;
};

// The entities of the drawing by type, as written (a polyline once, without its vertices).
Zählung Geschrieben(const QString& pfad)
{
    const QStringList z = DateiZeilen(pfad);
    Zählung n;
    const qsizetype start = z.indexOf(QStringLiteral("ENTITIES"));
    for (qsizetype i = start; start >= 0 && i + 1 < z.size(); ++i)
        if (z[i] == QLatin1String("  0")) {
            const QString& typ = z[i + 1];
            if (typ == QLatin1String("ENDSEC") || typ == QLatin1String("EOF"))
                break;
            if (typ != QLatin1String("VERTEX") && typ != QLatin1String("SEQEND"))
                ++n[typ];
        }
    return n;
}

TEST_F(DxfStapel, TheSampleBecomesADrawingBesideItThatBothPeersReadInFull)
{
    ASSERT_EQ(Starten(), 0) << ausgabe;
    EXPECT_EQ(Dateien(), (QStringList{QStringLiteral("auftrag.dxf"), QStringLiteral("auftrag.xml")}));
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("DXF exportiert nach \"auftrag.dxf\""))) << ausgabe;

    const QStringList z = DateiZeilen(dxf);
    EXPECT_EQ(z.count(QStringLiteral("ENTITIES")), 1);
    EXPECT_EQ(z.last(), QStringLiteral("EOF"));
    const Zählung geschrieben = Geschrieben(dxf);
    // The sample holds parcels, buildings, boundary points and labels.
    for (const char* typ : {"LINE", "POINT", "TEXT"})
        EXPECT_GT(geschrieben.count(QString::fromLatin1(typ)) ? geschrieben.at(QString::fromLatin1(typ)) : 0, 0) << typ;

    const PeerErgebnis e = EzdxfLesen(dxf);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    EXPECT_EQ(EzdxfTypen(e.aus), geschrieben) << e.aus;
    const PeerErgebnis og = OgrLesen(dxf);
    ASSERT_EQ(og.exitCode, 0) << og.aus;
    QStringList texte;
    EXPECT_EQ(OgrTypen(og.aus, &texte), geschrieben);
}

TEST_F(DxfStapel, ARunThatCannotWriteKeepsTheOlderDrawingAndFails)
{
    const QByteArray alt = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    {
        QFile f(dxf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alt);
    }
    // The old drawing itself may be written; only its folder refuses new files.
    QFile::setPermissions(dxf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    QFile::setPermissions(nas, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The run as "nobody" must reach its folders and the program.
    if (geteuid() == 0)
        for (const QString& d : {dir.path(), QFileInfo(kKatavo).absolutePath()})
            if (const QString versperrt = FremderWegVersperrt(d, 65534, 65534); !versperrt.isEmpty())
                GTEST_SKIP() << versperrt.toStdString();
    const int code = Starten(true);
    EXPECT_NE(code, 0) << ausgabe;
    EXPECT_NE(code, 97) << "could not drop to nobody";
    EXPECT_NE(code, -2) << "the run ends by itself";
    QFile f(dxf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), alt);
    EXPECT_EQ(Dateien(), (QStringList{QStringLiteral("auftrag.dxf"), QStringLiteral("auftrag.xml")}));
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Der ALKIS Export wurde abgebrochen"))) << ausgabe;
}

}  // namespace

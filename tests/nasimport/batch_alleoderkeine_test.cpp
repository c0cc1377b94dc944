// The unattended "katavo file.xml /ggout /still /txt-sch" run, as another process: its outputs
// stand all or none, and what a run killed while it places them leaves goes with the next.
#include "support/ohnetausch.h"
#include "support/programmlauf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
    f.write(inhalt);
}

// Names cannot be exchanged, and the process is killed at its first plain rename: where the
// file system cannot exchange names, that is the moment an output replaces the earlier file
// after the earlier one was kept under a second, hidden name. No core file is written.
void NachDemBehaltenTöten()
{
    OhneKerndatei();
    NamenFiltern(kUmbenennen, kTöten, Fehlernummer(EINVAL), kTöten);
}

class BatchAusgaben : public ExportfälleLieferung
{
public:
    // A run in the test's folder; `filter` is set in the child before the program starts.
    // Answers the exit code (-1 for a process that was killed); its error output goes to
    // *fehlerausgabe when given.
    int Starten(const QStringList& schalter, void (*filter)() = nullptr, QString* fehlerausgabe = nullptr)
    {
        const Stapelergebnis e = Laufen(schalter, filter);
        EXPECT_TRUE(e.beendet);
        if (fehlerausgabe)
            *fehlerausgabe = e.fehlerausgabe;
        return e.status == QProcess::NormalExit ? e.code : -1;
    }
    QStringList Alles() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

const QStringList kMitAuszug = {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")};

// A run whose second output cannot take its place (the text extract's name is one byte too
// long for the folder, while the GRAFBAT file's and the protocol's fit) fails and leaves the
// earlier run's GRAFBAT file as it was: its bytes and its mode, on a file system that
// exchanges names, on one that cannot, and on one that makes no second names either. Nothing
// else of the run stays but its protocol, which names the extract and the system's reason.
TEST_F(BatchAusgaben, AFailedSecondOutputLeavesTheEarlierOutputs)
{
    // 245 + ".out" and + ".out.err" fit into a name of 255 bytes, + "_TxtSchraff.out" does not.
    const QString stamm(245, QLatin1Char('n'));
    const QString lang = dir.filePath(stamm + QStringLiteral(".xml"));
    ASSERT_TRUE(QFile::rename(xml, lang));
    xml = lang;
    const QString früher = dir.filePath(stamm + QStringLiteral(".out"));
    const QByteArray bytes("Typ: GRAFBAT V4\r\n* ein frueherer Lauf\r\n");
    const struct
    {
        const char* art;
        void (*filter)();
    } arten[] = {{"Tausch", nullptr}, {"ohne Tausch", OhneTausch}, {"ohne zweiten Namen", OhneTauschUndZweitenNamen}};
    for (const auto& a : arten) {
        SCOPED_TRACE(a.art);
        if (a.filter && kFilterArch == 0)
            continue;   // no filter of system calls for this architecture
        QFile::remove(früher + QStringLiteral(".err"));
        Schreiben(früher, bytes);
        ASSERT_EQ(chmod(QFile::encodeName(früher).constData(), 0640), 0);
        QString fehlerausgabe;
        EXPECT_EQ(Starten(kMitAuszug, a.filter, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
        EXPECT_EQ(Lesen(früher), bytes);
        EXPECT_EQ(QFile::permissions(früher) & 0x0777, 0x0640);
        EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), stamm + QStringLiteral(".out"),
                                        stamm + QStringLiteral(".out.err"), stamm + QStringLiteral(".xml")}));
        const QString protokoll = QString::fromLatin1(Lesen(früher + QStringLiteral(".err")));
        EXPECT_TRUE(protokoll.contains(stamm + QStringLiteral("_TxtSchraff.out kann nicht ersetzt werden: ") +
                                       QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))))
            << protokoll.toStdString();
        EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("erfolgreich"))) << fehlerausgabe.toStdString();
    }
}

// A run killed as its GRAFBAT file replaces the earlier one, where the file system cannot
// exchange names, has kept the earlier file under a second, hidden name: it leaves that and
// its own hidden temporary beside the earlier file, which stays whole. The next complete run
// there leaves only the delivery and its outputs.
TEST_F(BatchAusgaben, TheNextRunRemovesWhatARunKilledWhilePlacingLeft)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const QString früher = dir.filePath(QStringLiteral("lage.out"));
    const QByteArray bytes("Typ: GRAFBAT V4\r\n* ein frueherer Lauf\r\n");
    Schreiben(früher, bytes);
    const QStringList schalter = {QStringLiteral("/ggout"), QStringLiteral("/still")};
    ASSERT_EQ(Starten(schalter, NachDemBehaltenTöten), -1);
    const QStringList danach = Alles();
    const QStringList versteckt = danach.filter(QRegularExpression(QStringLiteral("^\\.lage\\.out\\.\\d+\\.[0-9a-f]{16}\\.tmp$")));
    ASSERT_EQ(versteckt.size(), 2) << danach.join(' ').toStdString();
    ASSERT_EQ(danach.size(), 5) << danach.join(' ').toStdString();
    EXPECT_EQ(Lesen(früher), bytes);
    QStringList inhalte{QString::fromLatin1(Lesen(dir.filePath(versteckt[0])).left(40)),
                        QString::fromLatin1(Lesen(dir.filePath(versteckt[1])).left(40))};
    EXPECT_TRUE(inhalte.contains(QString::fromLatin1(bytes))) << inhalte.join('|').toStdString();

    EXPECT_EQ(Starten(schalter), 0);
    EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.xml")}));
    EXPECT_NE(Lesen(früher), bytes);
}

}  // namespace

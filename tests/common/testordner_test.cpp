// The temporary folder of a test: made below TMPDIR, and where it cannot be made the test
// ends with the reason instead of going on with an empty path.
#include "common/global.h"
#include "support/kindprozess.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// TMPDIR set for the life of the object, and restored.
class TmpdirGesetzt
{
public:
    explicit TmpdirGesetzt(const QString& ordner) : alt(qgetenv("TMPDIR")), hatteAlt(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(ordner));
    }
    ~TmpdirGesetzt()
    {
        if (hatteAlt)
            qputenv("TMPDIR", alt);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray alt;
    bool hatteAlt;
};

TEST(Testordner, LiegtUnterTmpdir)
{
    Testordner außen;
    const QString innen = außen.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(innen));
    QString pfad;
    {
        TmpdirGesetzt t(innen);
        Testordner o;
        pfad = o.path();
        EXPECT_EQ(QFileInfo(pfad).absolutePath(), innen);
        EXPECT_TRUE(QFileInfo(pfad).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(pfad)) << "removed with the object";
}

// Where no folder can be made (TMPDIR names a file, or a folder that is not there; also for
// root), the maker throws, naming TMPDIR; both constructors.
TEST(Testordner, OhneOrdnerEndetDerTestMitGrund)
{
    Testordner außen;
    const QString datei = außen.filePath(QStringLiteral("datei"));
    Anlegen(datei, "x");
    for (const QString& tmp : {datei, außen.filePath(QStringLiteral("fehlt/tiefer"))}) {
        TmpdirGesetzt t(tmp);
        try {
            Testordner o;
            ADD_FAILURE() << "made " << o.path().toStdString() << " below " << tmp.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(U("Fehler: [kein temporärer Ordner in ") + tmp + U(": ")))
                << e.what();
        }
        EXPECT_THROW(Testordner(tmp + QStringLiteral("/eigen-XXXXXX")), std::runtime_error);
    }
    EXPECT_EQ(QDir(außen.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"datei"});
}

// Two tests in this order in a child: the first sets a working folder below its own folder,
// which ends with it; the second finds the run's working folder instead.
TEST(Testordner, DISABLED_A_ArbeitsordnerImEigenenOrdner)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
    ASSERT_TRUE(QDir().mkpath(tempArbeitsverzeichnis));
}

TEST(Testordner, DISABLED_B_DanachDerArbeitsordnerDesLaufs)
{
    EXPECT_EQ(tempArbeitsverzeichnis.toStdString(), qEnvironmentVariable("KATAVO_TEST_EINSTELLUNGEN").toStdString() + "/arbeit/");
    EXPECT_TRUE(QFileInfo(tempArbeitsverzeichnis).isDir());
}

TEST(Testordner, ArbeitsordnerEinesBeendetenTestsWirdDerDesLaufs)
{
    EXPECT_EQ(TestImNeuenProzess(QStringLiteral("Testordner.DISABLED_A_*:Testordner.DISABLED_B_*"), {"GTEST_SHUFFLE=0"}, 120), 0);
}

}  // namespace

// Line forms, the buffer and its flush, the frame pieces, and the drawing file that replaces
// its target only when complete.
#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdint>
#include "common/zahl.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include "dxf_hilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// The bytes a buffer gives when flushed into a file of its own.
QByteArray Geschrieben(const std::function<void(DXFDatei&)>& schreiben)
{
    Testordner dir;
    DXFDatei d(false);
    const QString pfad = dir.filePath("teil.txt");
    EXPECT_TRUE(d.Öffnen(pfad));
    schreiben(d);
    EXPECT_TRUE(d.Abschließen());
    return Bytes(pfad);
}

QStringList Dateien(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(DxfZeilen, RealText)
{
    struct { double wert; const char* text; } fälle[] = {
        {5.0, "5"}, {0.0, "0"}, {-0.0, "0"}, {2.50, "2.5"}, {1.0 / 3, "0.333333333333333"}, {0.5, "0.5"},
        {-2.25, "-2.25"}, {0.0001, "0.0001"}, {0.00001, "1E-05"}, {0.000025, "2.5E-05"}, {1e15, "1E+15"},
        {999999999999999.0, "999999999999999"}, {-1e15, "-1E+15"}, {32500123.456, "32500123.456"},
        {5700000.1 + 0.2, "5700000.3"}, {1e-300, "1E-300"}, {123456789012345678.0, "1.23456789012346E+17"},
    };
    auto prüfen = [&](const char* wo) {
        for (auto& f : fälle)
            EXPECT_EQ(DXFRealText(f.wert), QLatin1String(f.text)) << wo << " " << f.text;
    };
    prüfen("C");
    // A German process locale (decimal comma) changes nothing.
    const std::string alt = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) {
        prüfen("de_DE");
        EXPECT_EQ(DXFText({}, 7, 0, 1000, 2000, 1.5, 0, 0.8, 1, {}, {}, 0, 0)[31], QStringLiteral("2000.04999383162"));
        std::setlocale(LC_ALL, alt.c_str());
    } else {
        ADD_FAILURE() << "no German locale (scripts/install-deps.sh generates de_DE.UTF-8)";
    }
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_THROW(DXFRealText(d), DXFFehler);
    EXPECT_EQ(DXFGanzText(0), QStringLiteral("0"));
    EXPECT_EQ(DXFGanzText(-12), QStringLiteral("-12"));
    EXPECT_EQ(DXFGanzText(256), QStringLiteral("256"));
}

TEST(DxfZeilen, ValueLinesHoldNoControlCharacters)
{
    EXPECT_EQ(DXFWertText(U("a\n  0\r\nLINE\tb\x01" "c")), U("a   0  LINE b c"));
    EXPECT_EQ(DXFWertText(U("Straße  ")), U("Straße  "));
    EXPECT_EQ(DXFWertText(QString()), QString());
    EXPECT_EQ(DXFLayerWert(QString()), QStringLiteral("0"));
    EXPECT_EQ(DXFLayerWert(QStringLiteral(" X ")), QStringLiteral(" X "));
}

TEST(DxfZeilen, FlushAndFrame)
{
    EXPECT_EQ(Geschrieben([](DXFDatei& d) { DXFListeSchreiben(d, DXFPuffer{}); }), QByteArray());
    const QByteArray start = Geschrieben([](DXFDatei& d) { DXFListeSchreiben(d, DXFSectionBeginn()); });
    EXPECT_EQ(start, QByteArray("  0\r\nSECTION\r\n999\r\n-------------------\r\n"));
    EXPECT_EQ(start.size(), 40);
    // The flush leaves the buffer as it was: flushed twice, the piece is there twice.
    EXPECT_EQ(Geschrieben([](DXFDatei& d) {
                  DXFPuffer& p = DXFEof();
                  DXFListeSchreiben(d, p);
                  DXFListeSchreiben(d, p);
              }),
              QByteArray("  0\r\nEOF\r\n  0\r\nEOF\r\n"));
    // An empty line is a bare CR LF; Windows-1252, "?" for what it lacks.
    EXPECT_EQ(Geschrieben([](DXFDatei& d) { DXFListeSchreiben(d, DXFPuffer{QString(), U("Ä€ł"), U("x😀y")}); }),
              QByteArray("\r\n\xC4\x80?\r\nx?y\r\n"));
    // A piece not flushed is gone when the next writer runs.
    DXFTablesBeginn();
    EXPECT_EQ(DXFEntitiesBeginn(), (QStringList{"  2", "ENTITIES", "999", "-------------------"}));
    EXPECT_EQ(DXFTablesBeginn(), (QStringList{"  0", "SECTION", "  2", "TABLES", "999", "-------------------"}));
    EXPECT_EQ(DXFSectionEnde(), (QStringList{"  0", "ENDSEC", "999", "-------------------"}));
    EXPECT_EQ(&DXFEof(), &sDXF());
}

TEST(DxfZeilen, DrawingReplacesItsTargetOnlyWhenComplete)
{
    Testordner dir;
    const QString ziel = dir.filePath("alt.dxf");
    Anlegen(ziel, "old drawing");

    {   // Ends without EOF: refused, the old drawing stays, no temporary file is left.
        DXFDatei d;
        ASSERT_TRUE(d.Öffnen(ziel));
        KopfSchreiben(d);
        QString fehler;
        EXPECT_FALSE(d.Abschließen(&fehler));
        EXPECT_TRUE(fehler.contains(QLatin1String("EOF"))) << fehler;
    }
    EXPECT_EQ(Bytes(ziel), QByteArray("old drawing"));
    EXPECT_EQ(Dateien(dir.path()), QStringList{"alt.dxf"});

    {   // Left without completing (a failure in between): the same.
        DXFDatei d;
        ASSERT_TRUE(d.Öffnen(ziel));
        DXFListeSchreiben(d, DXFHeader(1, 2, 3, 4));
        DXFListeSchreiben(d, DXFEof());
    }
    EXPECT_EQ(Bytes(ziel), QByteArray("old drawing"));
    EXPECT_EQ(Dateien(dir.path()), QStringList{"alt.dxf"});

    {   // Complete: replaces it.
        QString fehler;
        ASSERT_TRUE(ZeichnungSchreiben(ziel, [](DXFDatei&) {}, &fehler)) << fehler;
        EXPECT_TRUE(Bytes(ziel).endsWith("  0\r\nEOF\r\n"));
        EXPECT_EQ(Dateien(dir.path()), QStringList{"alt.dxf"});
    }

    // A target that cannot be written: a folder, or in a folder that does not exist.
    DXFDatei d;
    QString fehler;
    EXPECT_FALSE(d.Öffnen(dir.path(), &fehler));
    EXPECT_TRUE(fehler.startsWith(QLatin1String("Fehler: ["))) << fehler;
    EXPECT_FALSE(d.Öffnen(dir.filePath("fehlt/x.dxf"), &fehler));
    // A flush without an open file writes nothing and fails.
    EXPECT_THROW(DXFListeSchreiben(d, DXFEof()), DXFFehler);
    EXPECT_THROW(d.Zeile(QStringLiteral("x")), DXFFehler);
    EXPECT_FALSE(d.Abschließen(&fehler));
}

TEST(DxfZeilen, DrawingAndAttributeListAreReplacedTogether)
{
    Testordner dir;
    const QString zeichnung = dir.filePath("z.dxf"), liste = dir.filePath("z.dxf.dat");
    Anlegen(zeichnung, "old drawing");
    Anlegen(liste, "old list");
    auto schreiben = [&](bool mitEof, QString* fehler) {
        DXFDatei dxf, dat(false);
        EXPECT_TRUE(dxf.Öffnen(zeichnung));
        EXPECT_TRUE(dat.Öffnen(liste));
        DXFListeSchreiben(dat, DXFPuffer{U("7;0052.0000;500000.12;5700000.34;GWT=Ä")});
        DXFListeSchreiben(dxf, DXFHeader(0, 0, 0, 0));
        if (mitEof)
            DXFListeSchreiben(dxf, DXFEof());
        return DXFDateienAbschließen({&dat, &dxf}, fehler);
    };
    // The drawing fails after the list was finished: neither target changes.
    QString fehler;
    EXPECT_FALSE(schreiben(false, &fehler));
    EXPECT_TRUE(fehler.contains(QLatin1String("EOF"))) << fehler;
    EXPECT_EQ(Bytes(zeichnung), QByteArray("old drawing"));
    EXPECT_EQ(Bytes(liste), QByteArray("old list"));
    EXPECT_EQ(Dateien(dir.path()), (QStringList{"z.dxf", "z.dxf.dat"}));
    // Both complete: both replaced.
    EXPECT_TRUE(schreiben(true, &fehler)) << fehler;
    EXPECT_EQ(Bytes(liste), QByteArray("7;0052.0000;500000.12;5700000.34;GWT=\xC4\r\n"));
    EXPECT_TRUE(Bytes(zeichnung).endsWith("  0\r\nEOF\r\n"));
    EXPECT_EQ(Dateien(dir.path()), (QStringList{"z.dxf", "z.dxf.dat"}));
}

// In a folder every user may write into, a link planted at the drawing's name is replaced,
// never followed: the file it leads to keeps its bytes. A replaced file keeps its rights,
// a new one gets those of any new file of the user.
TEST(DxfZeilen, ALinkAtTheTargetIsReplacedAndRightsAreKept)
{
    Testordner dir;
    const QString geteilt = dir.filePath("geteilt");
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString draußen = dir.filePath("draussen.dxf"), verweis = geteilt + "/verweis.dxf",
                  echt = geteilt + "/echt.dxf", neu = geteilt + "/neu.dxf";
    Anlegen(draußen, "old drawing");
    ASSERT_TRUE(QFile::link(draußen, verweis));
    QString fehler;
    ASSERT_TRUE(ZeichnungSchreiben(verweis, [](DXFDatei&) {}, &fehler)) << fehler;
    EXPECT_FALSE(QFileInfo(verweis).isSymLink());
    EXPECT_TRUE(Bytes(verweis).endsWith("EOF\r\n"));
    EXPECT_EQ(Bytes(draußen), QByteArray("old drawing"));
    // Qt's user, group and other flags (mask 0x0777) as the octal mode they mirror.
    Anlegen(echt, "old drawing");
    QFile::setPermissions(echt, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(ZeichnungSchreiben(echt, [](DXFDatei&) {}, &fehler)) << fehler;
    EXPECT_EQ(QFile::permissions(echt) & 0x0777, 0x0664);
    const mode_t alteMaske = umask(022);
    ASSERT_TRUE(ZeichnungSchreiben(neu, [](DXFDatei&) {}, &fehler)) << fehler;
    umask(alteMaske);
    EXPECT_EQ(QFile::permissions(neu) & 0x0777, 0x0644);
    EXPECT_EQ(Dateien(geteilt), (QStringList{"echt.dxf", "neu.dxf", "verweis.dxf"}));
}

// A write cut short by the file-size limit (in a process of its own, so the limit stays
// there): the failure is reported and the older drawing survives.
TEST(DxfZeilen, WriteCutByFileSizeLimitKeepsTheOldDrawing)
{
    Testordner dir;
    const QString ziel = dir.filePath("gross.dxf");
    Anlegen(ziel, "old drawing");
    QProcess kind;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("KATAVO_KIND_ZIEL"), ziel);
    kind.setProcessEnvironment(e);
    kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=DxfZeilen.DISABLED_WriteUnderFileSizeLimit"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(kind.waitForFinished(120000));
    ASSERT_EQ(kind.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kind.exitCode(), 0) << kind.readAllStandardOutput().toStdString();
    EXPECT_EQ(Bytes(ziel), QByteArray("old drawing"));
    EXPECT_EQ(Dateien(dir.path()), QStringList{"gross.dxf"});
}

// The write of the test above, under a file-size limit of 200,000 bytes: it fails (reported,
// or the flush of a full block throws).
TEST(DxfZeilen, DISABLED_WriteUnderFileSizeLimit)
{
    const QString ziel = qEnvironmentVariable("KATAVO_KIND_ZIEL");
    ASSERT_FALSE(ziel.isEmpty());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit grenze{200000, 200000};
    setrlimit(RLIMIT_FSIZE, &grenze);
    bool geschrieben = true;
    try {
        QString fehler;
        geschrieben = ZeichnungSchreiben(ziel, [](DXFDatei& d) {
            for (int i = 0; i < 100000; ++i)
                DXFListeSchreiben(d, DXFPoint(QStringLiteral("AMTLPKT_GRENZP"), 7, 500000 + i, 5700000));
        }, &fehler);
    } catch (const DXFFehler&) {
        geschrieben = false;   // the flush of a full block failed
    }
    EXPECT_FALSE(geschrieben);
}

// The fast form of real texts must give exactly the program's number text, whatever the
// value: coordinates with millimetres, computed values with 17 digits, tiny and huge ones.
TEST(DxfZeilen, RealTextEqualsTheNumberTextForManyValues)
{
    std::uint64_t s = 88172645463325252ull;
    auto zufall = [&] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return s;
    };
    for (int i = 0; i < 200000; ++i) {
        const double basis = double(zufall() % 100000000000ull) / 1000.0;
        const int stufe = int(zufall() % 24) - 8;
        double v = basis * std::pow(10.0, stufe) * ((zufall() & 1) ? -1 : 1);
        if (i % 3 == 0)
            v = v / 7.0;
        if (i % 5 == 0)
            v = std::round(v * 1000) / 1000;
        if (v == 0 || !std::isfinite(v))
            continue;
        ASSERT_EQ(DXFRealText(v), ZahlText(v)) << v;
    }
    for (double v : {1e14, 999999999999999.0, 0.0001, 0.00010000000000000002, 5700000.0, 33400000.123, 0.1 + 0.2})
        EXPECT_EQ(DXFRealText(v), ZahlText(v)) << v;
}

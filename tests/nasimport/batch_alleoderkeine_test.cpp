// The unattended "katavo file.xml /ggout /still /txt-sch" and "/dxfout /still" runs, as another
// process: their outputs stand all or none, also across a kill while they are placed, which
// the next start takes back.
#include "support/ohnetausch.h"
#include "support/programmlauf.h"
#include "support/umbenennwache.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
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

class BatchAusgaben : public ExportfälleLieferung
{
public:
    // A run in the test's folder; `filter` is set in the child before the program starts.
    // Answers the exit code (-1 for a process that was killed); its error output goes to
    // *fehlerausgabe when given.
    int Starten(const QStringList& schalter, const std::function<void()>& filter = {}, QString* fehlerausgabe = nullptr)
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

// An earlier run's outputs in the folder, as a run killed in the middle of placing its own
// must leave them: the first with mode 0640.
struct Früher
{
    const char* name;
    QByteArray bytes;
};

struct Auftrag
{
    const char* art;
    QStringList schalter;
    std::vector<Früher> früher;   // in the order the run places its outputs
    const char* protokoll;        // the failed run's log
};

const Auftrag kAufträge[] = {
    {"GRAFBAT mit Auszug",
     kMitAuszug,
     {{"lage.out", "Typ: GRAFBAT V4\r\n* ein frueherer Lauf\r\n"},
      {"lage_TxtSchraff.out", "Typ: GRAFBAT V4\r\n* sein Auszug\r\n"}},
     "lage.out.err"},
    // This delivery refuses no coordinates: the earlier list of refused ones is outdated and
    // goes after the drawing.
    {"DXF",
     {QStringLiteral("/dxfout"), QStringLiteral("/still")},
     {{"lage.dxf", "0\r\nSECTION\r\n999\r\nein frueherer Lauf\r\n"},
      {"lage.dxf.out", "* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den "
                       "Support!\r\n* EPSG-Zuordnungsfehler: 1 2\r\n"}},
     "lage.dxf.err"},
};

const struct
{
    const char* art;
    void (*filter)();
} kDateisysteme[] = {{"Tausch", nullptr}, {"ohne Tausch", OhneTausch}, {"ohne zweiten Namen", OhneTauschUndZweitenNamen}};

// A delivery that no run can import: the failed run.
const QByteArray kKaputt = "<?xml version=\"1.0\"?>\n<kaputt";

// A run killed while it places its outputs (by the watch on its renaming calls: as it renames
// at the first output's name, where the file system cannot exchange names after it has kept
// the earlier file under a second name, and as it renames at the second output's name, after
// the first stands), then a failed run, then a complete one, on each kind of file system. The
// failed run leaves the earlier outputs byte for byte, with their mode, beside its log and
// nothing else; the complete run leaves the delivery and its outputs alone.
TEST_F(BatchAusgaben, ARunKilledWhilePlacingIsTakenBackByTheNextStart)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const QByteArray gut = Lesen(xml);
    for (const Auftrag& a : kAufträge) {
        for (size_t getötetBei = 0; getötetBei < a.früher.size(); ++getötetBei) {
            for (const auto& d : kDateisysteme) {
                SCOPED_TRACE(std::string(a.art) + ", getötet bei " + a.früher[getötetBei].name + ", " + d.art);
                for (const QString& n : Alles()) {
                    if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
                        ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
                    }
                }
                QStringList vorher{QStringLiteral("cache"), QStringLiteral("lage.xml")};
                for (const Früher& f : a.früher) {
                    Schreiben(dir.filePath(QString::fromUtf8(f.name)), f.bytes);
                    vorher << QString::fromUtf8(f.name);
                }
                ASSERT_EQ(chmod(QFile::encodeName(dir.filePath(QString::fromUtf8(a.früher[0].name))).constData(), 0640), 0);
                const auto wieVorher = [&] {
                    for (const Früher& f : a.früher)
                        EXPECT_EQ(Lesen(dir.filePath(QString::fromUtf8(f.name))), f.bytes) << f.name;
                    EXPECT_EQ(QFile::permissions(dir.filePath(QString::fromUtf8(a.früher[0].name))) & 0x0777, 0x0640);
                };
                {
                    Umbenennwache wache(a.früher[getötetBei].name);
                    ASSERT_EQ(Starten(a.schalter, wache.Filter(d.filter)), -1);
                    ASSERT_TRUE(wache.Getötet());
                }
                // the note of the way back, the user's alone
                const QStringList vermerk =
                    Alles().filter(QRegularExpression(QStringLiteral("^\\.katavo\\.\\d+\\.[0-9a-f]{16}\\.rueckweg$")));
                ASSERT_EQ(vermerk.size(), 1) << Alles().join(' ').toStdString();
                EXPECT_EQ(QFile::permissions(dir.filePath(vermerk[0])) & 0x0777, 0x0600);
                if (getötetBei > 0) {
                    // the kill came after the first output had taken its place
                    EXPECT_NE(Lesen(dir.filePath(QString::fromUtf8(a.früher[0].name))), a.früher[0].bytes);
                }

                Schreiben(xml, kKaputt);
                QString fehlerausgabe;
                EXPECT_EQ(Starten(a.schalter, d.filter, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
                wieVorher();
                QStringList erwartet = vorher + QStringList{QString::fromUtf8(a.protokoll)};
                erwartet.sort();
                EXPECT_EQ(Alles().join(' ').toStdString(), erwartet.join(' ').toStdString());

                Schreiben(xml, gut);
                EXPECT_EQ(Starten(a.schalter, d.filter, &fehlerausgabe), 0) << fehlerausgabe.toStdString();
                for (const Früher& f : a.früher)
                    EXPECT_NE(Lesen(dir.filePath(QString::fromUtf8(f.name))), f.bytes) << f.name;
                erwartet = vorher;
                if (a.früher.back().name == std::string("lage.dxf.out"))
                    erwartet.removeAll(QStringLiteral("lage.dxf.out"));
                erwartet.sort();
                EXPECT_EQ(Alles().join(' ').toStdString(), erwartet.join(' ').toStdString());
            }
        }
    }
}

// What the next start cannot put back stays under a visible name, and the start says so: the
// user put a file of their own at the first output's name after the run was killed there; it
// stays, and the earlier output lies beside it as "lage.out.gerettet".
TEST_F(BatchAusgaben, WhatCannotGoBackKeepsAVisibleName)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    for (const Früher& f : a.früher)
        Schreiben(dir.filePath(QString::fromUtf8(f.name)), f.bytes);
    {
        Umbenennwache wache(a.früher[1].name);
        ASSERT_EQ(Starten(a.schalter, wache.Filter()), -1);
        ASSERT_TRUE(wache.Getötet());
    }
    const QString neu = dir.filePath(QStringLiteral("eigene.out"));
    Schreiben(neu, "die eigene Datei");
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("lage.out"))) && QFile::rename(neu, dir.filePath(QStringLiteral("lage.out"))));
    Schreiben(xml, kKaputt);
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1);
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage.out"))), QByteArray("die eigene Datei"));
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage.out.gerettet"))), a.früher[0].bytes);
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage_TxtSchraff.out"))), a.früher[1].bytes);
    EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                    QStringLiteral("lage.out.gerettet"), QStringLiteral("lage.xml"),
                                    QStringLiteral("lage_TxtSchraff.out")}));
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("liegt jetzt unter:\n") + dir.filePath(QStringLiteral("lage.out.gerettet"))))
        << fehlerausgabe.toStdString();
}

}  // namespace

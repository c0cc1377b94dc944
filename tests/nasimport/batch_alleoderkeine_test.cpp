// The unattended "katavo file.xml /ggout /still /txt-sch" and "/dxfout /still" runs, as another
// process: their outputs stand all or none, also across a kill while they are placed, which
// the next start takes back.
#include "support/ohnetausch.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/rohnamen.h"
#include "support/umbenennwache.h"

#include "common/codepage.h"
#include "common/zitat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage.out.gerettet_2"))), QByteArray("die eigene Datei"));
    EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                    QStringLiteral("lage.out.gerettet"), QStringLiteral("lage.out.gerettet_2"),
                                    QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
    // of each output one true thing, what asks for action first: the user's file stays, also
    // under a second name; the extract, never placed, is as before
    const QString l = dir.filePath(QStringLiteral("lage.out")), t = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("\nAn ") + PfadText(l) +
                                       QStringLiteral(" bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter ") + PfadText(l) +
                                       QStringLiteral(".gerettet; Ihre Datei liegt jetzt auch unter ") + PfadText(l) +
                                       QStringLiteral(".gerettet_2, wo ein späterer Lauf sie nicht ersetzt\n\nEin abgebrochener "
                                                      "Lauf wurde zurückgenommen; wieder wie vor ihm: ") +
                                       PfadText(t) + QStringLiteral("   ")))
        << fehlerausgabe.toStdString();
    EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("andere Datei"))) << fehlerausgabe.toStdString();
}

// The earlier GRAFBAT outputs put in place, and a run killed as it renames at the name of its
// output `bei` (the outputs before it stand), with `filter` in force. Answers the name of the
// note it left, whose Kennung is the killed run's.
QString EinenLaufTöten(BatchAusgaben& t, size_t bei, void (*filter)() = nullptr)
{
    const Auftrag& a = kAufträge[0];
    for (const Früher& f : a.früher)
        Schreiben(t.dir.filePath(QString::fromUtf8(f.name)), f.bytes);
    {
        Umbenennwache wache(a.früher[bei].name);
        EXPECT_EQ(t.Starten(a.schalter, wache.Filter(filter)), -1);
        EXPECT_TRUE(wache.Getötet());
    }
    const QStringList vermerk =
        t.Alles().filter(QRegularExpression(QStringLiteral("^\\.katavo\\.\\d+\\.[0-9a-f]{16}\\.rueckweg$")));
    EXPECT_EQ(vermerk.size(), 1) << t.Alles().join(' ').toStdString();
    return vermerk.value(0);
}

QStringList Versteckte(const QStringList& namen) { return namen.filter(QRegularExpression(QStringLiteral("^\\."))); }

// The test's folder as before a first run: the delivery `lieferung` and the earlier GRAFBAT
// outputs, nothing else but the working folder.
void Neubeginnen(BatchAusgaben& t, const QByteArray& lieferung)
{
    for (const QString& n : t.Alles()) {
        if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
            ASSERT_TRUE(QFile::remove(t.dir.filePath(n))) << n.toStdString();
        }
    }
    for (const Früher& f : kAufträge[0].früher)
        Schreiben(t.dir.filePath(QString::fromUtf8(f.name)), f.bytes);
    Schreiben(t.xml, lieferung);
}

// A run killed the moment an output has taken its name, before its note says so (the watch lets
// the step go on and kills the run at its next look at that name): the next start takes the run
// back, the earlier outputs byte for byte at their names, nothing else left, and says so; on
// each kind of file system, at the first output and at the second.
TEST_F(BatchAusgaben, ARunKilledTheMomentItsOutputTakesItsNameIsTakenBack)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QByteArray gut = Lesen(xml);
    const QString l = dir.filePath(QStringLiteral("lage.out")), t = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    for (size_t bei = 0; bei < a.früher.size(); ++bei) {
        for (const auto& d : kDateisysteme) {
            SCOPED_TRACE(std::string("getötet nach ") + a.früher[bei].name + ", " + d.art);
            ASSERT_NO_FATAL_FAILURE(Neubeginnen(*this, gut));
            {
                Umbenennwache wache(a.früher[bei].name, false, Umbenennwache::Art::Danach);
                ASSERT_EQ(Starten(a.schalter, wache.Filter(d.filter)), -1);
                ASSERT_TRUE(wache.Getötet());
            }
            // the output stands, the note says nothing of its placement yet
            EXPECT_NE(Lesen(dir.filePath(QString::fromUtf8(a.früher[bei].name))), a.früher[bei].bytes);
            Schreiben(xml, kKaputt);
            QString fehlerausgabe;
            EXPECT_EQ(Starten(a.schalter, d.filter, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
            for (const Früher& f : a.früher)
                EXPECT_EQ(Lesen(dir.filePath(QString::fromUtf8(f.name))), f.bytes) << f.name;
            EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                            QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
            EXPECT_TRUE(QString(fehlerausgabe).remove(QLatin1Char('\r')).contains(
                QStringLiteral("Katavo: Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + PfadText(l) +
                QStringLiteral(", ") + PfadText(t) + QStringLiteral("   \n")))
                << fehlerausgabe.toStdString();
        }
    }
    Schreiben(xml, gut);
}

// Runs of one delivery side by side on one output, each killed after its first output stands
// (all held at once at their second output's name, then killed together); the user does
// nothing, or appends to the output. Each note knows only the file its run replaced, the one
// before it: the next start takes the chain back to the output from before the runs, which
// stands at its name again, or, beside the user's file, is the one earlier output it names;
// the killed runs' files go, the user's file gets one second name, and every word is true.
TEST_F(BatchAusgaben, RunsSideBySideOnOneOutputAreTakenBackToTheOutputBeforeThem)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QByteArray gut = Lesen(xml);
    const QString l = dir.filePath(QStringLiteral("lage.out")), t = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    for (const int läufe : {2, 10}) {
        for (const bool angehängt : {false, true}) {
            SCOPED_TRACE(std::to_string(läufe) + (angehängt ? " Läufe, angehängt" : " Läufe"));
            ASSERT_NO_FATAL_FAILURE(Neubeginnen(*this, gut));
            std::vector<std::unique_ptr<Umbenennwache>> wachen;
            std::vector<std::unique_ptr<QProcess>> prozesse;
            for (int k = 0; k < läufe; ++k) {
                wachen.push_back(std::make_unique<Umbenennwache>(a.früher[1].name, true));
                prozesse.push_back(std::make_unique<QProcess>());
                QProcess& p = *prozesse.back();
                StapelEinrichten(p, dir.path());
                p.setChildProcessModifier(wachen.back()->Filter());
                p.start(kKatavo, QStringList{xml} + a.schalter);
                ASSERT_TRUE(wachen.back()->AngehaltenWarten(120)) << k;
            }
            for (size_t k = 0; k < prozesse.size(); ++k) {
                wachen[k]->Töten();
                ASSERT_TRUE(prozesse[k]->waitForFinished(60000)) << k;
            }
            EXPECT_EQ(Versteckte(Alles()).filter(QStringLiteral(".rueckweg")).size(), läufe) << Alles().join(' ').toStdString();
            QByteArray eigene;
            if (angehängt) {
                QFile f(l);
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write("* meine Zeile\r\n");
                f.close();
                eigene = Lesen(l);
            }
            Schreiben(xml, kKaputt);
            QString fehlerausgabe;
            EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
            fehlerausgabe.remove(QLatin1Char('\r'));
            EXPECT_EQ(Lesen(t), a.früher[1].bytes);
            EXPECT_EQ(fehlerausgabe.count(QStringLiteral("Katavo: ")), 1) << fehlerausgabe.toStdString();
            if (!angehängt) {
                EXPECT_EQ(Lesen(l), a.früher[0].bytes);
                EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                                QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
                EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("Katavo: Abgebrochene Läufe wurden zurückgenommen; wieder wie vor "
                                                                  "ihnen: ") +
                                                   PfadText(l) + QStringLiteral(", ") + PfadText(t) + QStringLiteral("   \n")))
                    << fehlerausgabe.toStdString();
                EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("gerettet"))) << fehlerausgabe.toStdString();
                continue;
            }
            EXPECT_EQ(Lesen(l), eigene);
            EXPECT_EQ(Lesen(l + QStringLiteral(".gerettet")), a.früher[0].bytes);
            struct stat ziel {}, zweiter {};
            ASSERT_EQ(lstat(QFile::encodeName(l).constData(), &ziel), 0);
            ASSERT_EQ(lstat(QFile::encodeName(l + QStringLiteral(".gerettet_2")).constData(), &zweiter), 0);
            EXPECT_EQ(ziel.st_ino, zweiter.st_ino);
            EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                            QStringLiteral("lage.out.gerettet"), QStringLiteral("lage.out.gerettet_2"),
                                            QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
            EXPECT_TRUE(fehlerausgabe.contains(
                QStringLiteral("Katavo: Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\nAn ") + PfadText(l) +
                QStringLiteral(" bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter ") + PfadText(l) +
                QStringLiteral(".gerettet; Ihre Datei liegt jetzt auch unter ") + PfadText(l) +
                QStringLiteral(".gerettet_2, wo ein späterer Lauf sie nicht ersetzt\n\nAbgebrochene Läufe wurden "
                               "zurückgenommen; wieder wie vor ihnen: ") +
                PfadText(t) + QStringLiteral("   \n")))
                << fehlerausgabe.toStdString();
        }
    }
    Schreiben(xml, gut);
}

// A co-user of a shared folder hard-links a group-writable file of the user's at a note's name
// of the killed run's Kennung and writes a note there that names another file of the user's,
// with everything a note records of it: the next run takes that for no note of the program's
// (it has a second name and mode 0664). The file it names stays, and so does the user's file
// under its own name; the killed run is taken back by its own note, and the run succeeds.
TEST_F(BatchAusgaben, ACoUsersHardLinkIsNoNote)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QString echt = EinenLaufTöten(*this, 1);
    const QString k = echt.section(QLatin1Char('.'), 2, 2);
    const QString opfer = dir.filePath(QStringLiteral("opfer.txt")), eigene = dir.filePath(QStringLiteral("eigene.txt"));
    Schreiben(opfer, "das Opfer");
    Schreiben(eigene, "meins");
    ASSERT_EQ(chmod(QFile::encodeName(eigene).constData(), 0664), 0);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(opfer).constData(), &st), 0);
    const auto hex = [](const QString& n) { return QFile::encodeName(n).toHex(); };
    const QByteArray text = "katavo-rueckweg 2\n0123456789abcdef\nA " + hex(QStringLiteral("opfer.txt")) + ' ' +
                            hex(QStringLiteral(".opfer.txt.") + k + QStringLiteral(".0123456789abcdef.tmp")) + ' ' +
                            hex(QStringLiteral(".opfer.txt.") + k + QStringLiteral(".fedcba9876543210.tmp")) + ' ' +
                            QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) +
                            ' ' + QByteArray::number(qlonglong(st.st_size)) + ' ' +
                            QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ' ' +
                            QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + '\n';
    const QString gepflanzt = dir.filePath(QStringLiteral(".katavo.") + k + QStringLiteral(".00000000000000ab.rueckweg"));
    ASSERT_EQ(link(QFile::encodeName(eigene).constData(), QFile::encodeName(gepflanzt).constData()), 0);
    {
        QFile f(gepflanzt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 0) << fehlerausgabe.toStdString();
    EXPECT_EQ(Lesen(opfer), QByteArray("das Opfer"));
    EXPECT_EQ(Lesen(eigene), text);
    for (const Früher& f : a.früher)
        EXPECT_NE(Lesen(dir.filePath(QString::fromUtf8(f.name))), f.bytes) << f.name;
    EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("eigene.txt"), QStringLiteral("lage.out"),
                                    QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out"),
                                    QStringLiteral("opfer.txt")}));
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("Der Vermerk ") + PfadText(gepflanzt))) << fehlerausgabe.toStdString();
}

// After a run killed between its placements, the user writes the placed output (as cp does, as
// >> does, also on a file system whose times are too coarse to show the append, or removes it
// and makes a new file at its name), or a co-user of the shared folder puts a link at the name
// the user freed: the next start leaves that file at its name and gives the earlier output its
// visible rescue name. When the user only removed the placed output, the earlier one comes back
// to its free name. The start says of each output the one thing that happened to it, on the
// error output and in the run's protocol.
TEST_F(BatchAusgaben, TheUsersFileAtAPlacedOutputStays)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    enum Art { Kopie, Angehängt, AngehängtGleicheZeit, NeuAngelegt, Entfernt, Verknüpft };
    const struct
    {
        const char* art;
        Art wie;
    } arten[] = {{"cp", Kopie},           {">>", Angehängt},     {">> mit der vermerkten Zeit", AngehängtGleicheZeit},
                 {"rm und neu", NeuAngelegt}, {"rm", Entfernt}, {"rm und ein Verweis eines anderen", Verknüpft}};
    const QString ziel = dir.filePath(QStringLiteral("lage.out"));
    const QString auszug = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    for (const auto& d : kDateisysteme) {
        if (d.filter == OhneTauschUndZweitenNamen)
            continue;
        for (const auto& w : arten) {
            SCOPED_TRACE(std::string(w.art) + ", " + d.art);
            for (const QString& n : Alles()) {
                if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
                    ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
                }
            }
            EinenLaufTöten(*this, 1, d.filter);
            QByteArray meins;
            QString bleibt = QStringLiteral(" bleibt Ihre Datei");
            if (w.wie == Kopie) {
                meins = "meine eigene Datei";
                QFile f(ziel);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(meins);
            } else if (w.wie == Angehängt || w.wie == AngehängtGleicheZeit) {
                struct stat vorher {};
                ASSERT_EQ(lstat(QFile::encodeName(ziel).constData(), &vorher), 0);
                meins = Lesen(ziel) + "* meine Zeile\r\n";
                {
                    QFile f(ziel);
                    ASSERT_TRUE(f.open(QIODevice::Append));
                    f.write("* meine Zeile\r\n");
                }
                if (w.wie == AngehängtGleicheZeit) {
                    const struct timespec zeiten[2] = {{0, UTIME_OMIT}, vorher.st_mtim};
                    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(ziel).constData(), zeiten, AT_SYMLINK_NOFOLLOW), 0);
                }
            } else if (w.wie == NeuAngelegt) {
                meins = "meine neue Datei";
                ASSERT_TRUE(QFile::remove(ziel));
                Schreiben(ziel, meins);
            } else {
                ASSERT_TRUE(QFile::remove(ziel));
            }
            if (w.wie == Verknüpft) {
                ASSERT_EQ(symlink("/anderswo", QFile::encodeName(ziel).constData()), 0);
                // Another user's link where one can be made (root), else the user's own.
                bleibt = lchown(QFile::encodeName(ziel).constData(), 65534, 65534) == 0
                             ? QStringLiteral(" steht inzwischen eine Verknüpfung eines anderen Benutzers, die bleibt")
                             : QStringLiteral(" steht inzwischen eine Verknüpfung, die bleibt");
            }
            Schreiben(xml, kKaputt);
            QString fehlerausgabe;
            EXPECT_EQ(Starten(a.schalter, d.filter, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
            QStringList erwartet{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                 QStringLiteral("lage.out.gerettet"), QStringLiteral("lage.xml"),
                                 QStringLiteral("lage_TxtSchraff.out")};
            QStringList gesagt;
            if (w.wie == Entfernt) {
                EXPECT_EQ(Lesen(ziel), a.früher[0].bytes);
                erwartet.removeAll(QStringLiteral("lage.out.gerettet"));
                gesagt << QStringLiteral("wieder wie vor ihm: ") + PfadText(ziel) + QStringLiteral(", ") + PfadText(auszug) +
                              QStringLiteral("   ");
            } else {
                if (w.wie == Verknüpft) {
                    EXPECT_EQ(QFileInfo(ziel).symLinkTarget(), QStringLiteral("/anderswo"));
                } else {
                    EXPECT_EQ(Lesen(ziel), meins);
                }
                EXPECT_EQ(Lesen(ziel + QStringLiteral(".gerettet")), a.früher[0].bytes);
                // a file or link of the user's own got a second name at once, first said
                QString zweiter;
                if (!bleibt.contains(QStringLiteral("anderen Benutzers"))) {
                    erwartet.insert(4, QStringLiteral("lage.out.gerettet_2"));
                    zweiter = QStringLiteral("; Ihre Datei liegt jetzt auch unter ") + PfadText(ziel) +
                              QStringLiteral(".gerettet_2, wo ein späterer Lauf sie nicht ersetzt");
                }
                gesagt << QStringLiteral("\nAn ") + PfadText(ziel) + bleibt + QStringLiteral("; die frühere Ausgabe liegt jetzt unter ") +
                              PfadText(ziel) + QStringLiteral(".gerettet") + zweiter + QStringLiteral("\n")
                       << QStringLiteral("wieder wie vor ihm: ") + PfadText(auszug) + QStringLiteral("   ");
            }
            EXPECT_EQ(Lesen(auszug), a.früher[1].bytes);
            EXPECT_EQ(Alles(), erwartet);
            EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("andere Datei"))) << fehlerausgabe.toStdString();
            // the protocol holds every text the start said
            const QString protokoll = VonAnsi(Lesen(ziel + QStringLiteral(".err")));
            for (const QString& g : gesagt) {
                EXPECT_TRUE(fehlerausgabe.contains(g)) << g.toStdString() << "\n" << fehlerausgabe.toStdString();
                EXPECT_TRUE(protokoll.contains(g.trimmed())) << g.toStdString() << "\n" << protokoll.toStdString();
            }
            ASSERT_TRUE(QFile::remove(ziel + QStringLiteral(".err")));
            Schreiben(xml, Lesen(Testdaten("/exchange/nasexport/export_faelle.xml")));
        }
    }
}

// A note the next start cannot read (cut in half, emptied, of a version it does not read) makes nothing
// of the killed run go: every hidden file of its Kennung gets a visible name (the earlier
// output among them), the note goes, and the start says what it kept where; so too when the
// working folder with the run's lock file was cleared after the kill.
TEST_F(BatchAusgaben, ANoteThatCannotBeReadRemovesNothing)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const struct
    {
        const char* art;
        std::function<QByteArray(const QByteArray&)> wie;
    } arten[] = {
        {"in der Mitte abgeschnitten", [](const QByteArray& t) { return t.left(t.size() / 2); }},
        {"geleert", [](const QByteArray&) { return QByteArray(); }},
        {"von einer Version vor der davor",
         [](const QByteArray& t) { return QByteArray(t).replace("katavo-rueckweg 4", "katavo-rueckweg 1"); }},
    };
    const QByteArray gut = Lesen(xml);
    for (const bool ohneSperrdatei : {false, true})
    for (const auto& w : arten) {
        SCOPED_TRACE(w.art);
        // Without the run's lock file the free lock on the note alone says that its run ended.
        SCOPED_TRACE(ohneSperrdatei ? "the working folder cleared" : "the lock file there");
        for (const QString& n : Alles()) {
            if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
                ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
            }
        }
        const QString vermerk = dir.filePath(EinenLaufTöten(*this, 1));
        if (ohneSperrdatei) {
            ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("cache"))).removeRecursively());
        }
        const QByteArray neu = Lesen(dir.filePath(QStringLiteral("lage.out")));
        const QByteArray text = Lesen(vermerk);
        {
            QFile f(vermerk);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(w.wie(text));
        }
        Schreiben(xml, kKaputt);
        QString fehlerausgabe;
        EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
        EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage.out"))), neu);
        EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage.out.gerettet"))), a.früher[0].bytes);
        EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage_TxtSchraff.out"))), a.früher[1].bytes);
        const QStringList alles = Alles();
        EXPECT_EQ(Versteckte(alles), QStringList()) << alles.join(' ').toStdString();
        EXPECT_TRUE(alles.contains(QStringLiteral("lage_TxtSchraff.out.gerettet"))) << alles.join(' ').toStdString();
        EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("Der Vermerk ") + PfadText(vermerk))) << fehlerausgabe.toStdString();
        EXPECT_TRUE(fehlerausgabe.contains(PfadText(dir.filePath(QStringLiteral("lage.out.gerettet"))))) << fehlerausgabe.toStdString();
        const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
        EXPECT_TRUE(protokoll.contains(QStringLiteral("Der Vermerk "))) << protokoll.toStdString();
        Schreiben(xml, gut);
    }
}

// A co-user of a shared folder gives a hidden file of a killed run whose note cannot be read a
// name that holds ESC and BEL (a second name of a file of the user's): the next start gives it
// a visible name like every hidden file of that run, and names it with those characters
// escaped, on the error output and in the run's protocol; neither byte reaches them.
TEST_F(BatchAusgaben, ANameWithControlCharactersIsSaidEscaped)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QString vermerk = dir.filePath(EinenLaufTöten(*this, 1));
    const QString k = QFileInfo(vermerk).fileName().section(QLatin1Char('.'), 2, 2);
    {
        QFile f(vermerk);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const QString eigene = dir.filePath(QStringLiteral("eigene.txt"));
    Schreiben(eigene, "meins");
    const QByteArray name = "\x1b]0;gekapert\x07.out";
    const QByteArray versteckt = QFile::encodeName(dir.path()) + "/." + name + '.' + k.toLatin1() + ".0123456789abcdef.tmp";
    ASSERT_EQ(link(QFile::encodeName(eigene).constData(), versteckt.constData()), 0);
    Schreiben(xml, kKaputt);
    const Stapelergebnis e = Laufen(a.schalter);
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1) << e.fehlerausgabe.toStdString();
    EXPECT_EQ(Lesen(QFile::decodeName(QFile::encodeName(dir.path()) + '/' + name + ".gerettet")), QByteArray("meins"));
    const QByteArray protokoll = Lesen(dir.filePath(QStringLiteral("lage.out.err")));
    const QString gesagt = PfadText(dir.path()) + QStringLiteral("/&#x1B;]0;gekapert&#x7;.out.gerettet");
    EXPECT_TRUE(e.fehlerausgabe.contains(gesagt)) << e.fehlerausgabe.toStdString();
    EXPECT_TRUE(VonAnsi(protokoll).contains(gesagt)) << protokoll.toStdString();
    for (const char c : {'\x1b', '\x07'}) {
        EXPECT_FALSE(e.fehlerausgabe.contains(QLatin1Char(c))) << int(c);
        EXPECT_FALSE(protokoll.contains(c)) << int(c);
    }
    EXPECT_TRUE(e.fehlerausgabe.contains(QStringLiteral("Der Vermerk ") + PfadText(vermerk))) << e.fehlerausgabe.toStdString();
}

// A killed run whose note the next start cannot read, and files that a co-user laid down under
// hidden names of that run's Kennung, each its file's only name. Answers what the start said.
Stapelergebnis UnlesbarMitVersteckten(BatchAusgaben& t, const std::vector<std::pair<QByteArray, QByteArray>>& dateien,
                                      QString* vermerk)
{
    *vermerk = t.dir.filePath(EinenLaufTöten(t, 1));
    const QByteArray k = QFileInfo(*vermerk).fileName().section(QLatin1Char('.'), 2, 2).toLatin1();
    {
        QFile f(*vermerk);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.resize(f.size() / 2));
    }
    const QByteArray o = QFile::encodeName(t.dir.path()) + '/';
    for (const auto& [name, inhalt] : dateien)
        EXPECT_TRUE(RohAnlegen(o + '.' + name + '.' + k + ".0123456789abcdef.tmp", inhalt)) << name.toStdString();
    Schreiben(t.xml, kKaputt);
    const Stapelergebnis e = t.Laufen(kAufträge[0].schalter);
    EXPECT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1) << e.fehlerausgabe.toStdString();
    return e;
}

// What lies at the bytes `pfad`.
std::string RohLesen(const QByteArray& pfad)
{
    std::string t;
    const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    char b[64];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, b, sizeof b)) > 0;)
        t.append(b, size_t(n));
    if (fd >= 0)
        ::close(fd);
    return t;
}

// Beside a note the next start cannot read, a hidden file of the killed run's Kennung whose
// name is no UTF-8 and is the file's only name gets a visible name by its own bytes (it does not
// go), which the start shows with the byte marked; it says that only the note went.
TEST_F(BatchAusgaben, AHiddenNameThatIsNoUtf8KeepsAVisibleName)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    RohnamenWeg weg(dir.path());
    QString vermerk;
    const Stapelergebnis e = UnlesbarMitVersteckten(*this, {{kLatin1Müller + ".K", "nur hier"}}, &vermerk);
    const QByteArray o = QFile::encodeName(dir.path()) + '/';
    EXPECT_EQ(RohLesen(o + kLatin1Müller + ".K.gerettet"), "nur hier");
    for (const QByteArray& n : NamenImOrdner(dir.path()))
        EXPECT_FALSE(n.startsWith('.')) << n.toStdString();
    const QString& gesagt = e.fehlerausgabe;
    EXPECT_TRUE(gesagt.contains(PfadText(dir.path()) + QStringLiteral("/M\\xFCller.K.gerettet"))) << gesagt.toStdString();
    EXPECT_TRUE(gesagt.contains(QStringLiteral("Der Vermerk ") + PfadText(vermerk))) << gesagt.toStdString();
    EXPECT_TRUE(gesagt.contains(QStringLiteral("Entfernt wurde nur der Vermerk selbst"))) << gesagt.toStdString();
    EXPECT_FALSE(gesagt.contains(QStringLiteral("Nichts davon wurde entfernt"))) << gesagt.toStdString();
}

// Two hidden files beside such a note whose names differ only as ESC against the text "&#x1B;"
// each get their own visible name, and the start shows them as two texts that differ: the one
// with ESC as "&#x1B;", the other in a form of its own.
TEST_F(BatchAusgaben, TwoHiddenNamesThatDifferAsEscAgainstItsTextAreShownApart)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    RohnamenWeg weg(dir.path());
    QString vermerk;
    const Stapelergebnis e =
        UnlesbarMitVersteckten(*this, {{"H\x1b[31m.out", "mit ESC"}, {"H&#x1B;[31m.out", "mit Text"}}, &vermerk);
    const QByteArray o = QFile::encodeName(dir.path()) + '/';
    EXPECT_EQ(RohLesen(o + "H\x1b[31m.out.gerettet"), "mit ESC");
    EXPECT_EQ(RohLesen(o + "H&#x1B;[31m.out.gerettet"), "mit Text");
    const QString& gesagt = e.fehlerausgabe;
    EXPECT_FALSE(gesagt.contains(QLatin1Char('\x1b')));
    QStringList zeilen;
    for (const QString& z : gesagt.split(QLatin1Char('\n')))
        if (z.contains(QStringLiteral("[31m.out.gerettet")))
            zeilen << z.trimmed();
    ASSERT_EQ(zeilen.size(), 2) << gesagt.toStdString();
    EXPECT_NE(zeilen[0], zeilen[1]);
    EXPECT_EQ(zeilen.count(PfadText(dir.path()) + QStringLiteral("/H&#x1B;[31m.out.gerettet")), 1) << zeilen.join('|').toStdString();
    for (const QString& z : zeilen)
        EXPECT_TRUE(z.startsWith(PfadText(dir.path()) + QStringLiteral("/H&")) && z.endsWith(QStringLiteral("#x1B;[31m.out.gerettet")))
            << z.toStdString();
}

// After a kill the user writes a copy of their own at the first output's name; the next start
// says that it stays theirs and where the earlier output lies. That start is itself a run that
// succeeds and places its output at that name: before it does, the user's file gets a second
// visible name (a copy where the file system makes no second names), which the run says; so
// the user's file, the earlier output and the new output all stand, each under its own name,
// and the run's closing words, after its output took the name, say so.
TEST_F(BatchAusgaben, TheUsersCopyStaysWhenTheNextRunPlacesItsOutputThere)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QString ziel = dir.filePath(QStringLiteral("lage.out"));
    const QByteArray lieferung = Lesen(xml);
    for (const auto& d : kDateisysteme) {
        SCOPED_TRACE(d.art);
        for (const QString& n : Alles()) {
            if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
                ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
            }
        }
        EinenLaufTöten(*this, 1, d.filter);
        {
            QFile f(ziel);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("meine eigene Datei");
        }
        QString fehlerausgabe;
        EXPECT_EQ(Starten(a.schalter, d.filter, &fehlerausgabe), 0) << fehlerausgabe.toStdString();
        EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("An ") + PfadText(ziel) +
                                           QStringLiteral(" bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter ") +
                                           PfadText(ziel) + QStringLiteral(".gerettet")))
            << fehlerausgabe.toStdString();
        EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("Ihre Datei an ") + PfadText(ziel) +
                                           QStringLiteral(", die der Start dort ließ, liegt jetzt auch unter ") + PfadText(ziel) +
                                           QStringLiteral(".gerettet_2: dieser Lauf setzt seine Ausgabe an ihren Namen.")))
            << fehlerausgabe.toStdString();
        // The run's closing words, written once its output took the name, say what holds then.
        const QString schluss =
            QStringLiteral("Info ALKIS Export - lage.out: ALKIS Export erfolgreich...\nGG exportiert nach \"lage.out\"...\n"
                           "Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") +
            PfadText(ziel) + QStringLiteral(" steht jetzt eine andere Datei; die frühere Ausgabe liegt jetzt unter ") + PfadText(ziel) +
            QStringLiteral(".gerettet; Ihre Datei, die der Start dort ließ, liegt jetzt unter ") + PfadText(ziel) +
            QStringLiteral(".gerettet_2\nEin abgebrochener Lauf wurde zurückgenommen; nach der Rücknahme wieder wie vor ihm, "
                           "seitdem geändert: ") +
            PfadText(dir.filePath(QStringLiteral("lage_TxtSchraff.out"))) +
            QStringLiteral("   \nDieses Fenster wird automatisch geschlossen!   \n");
        EXPECT_TRUE(QString(fehlerausgabe).remove(QLatin1Char('\r')).contains(schluss)) << fehlerausgabe.toStdString();
        EXPECT_EQ(Lesen(ziel + QStringLiteral(".gerettet_2")), QByteArray("meine eigene Datei"));
        EXPECT_EQ(Lesen(ziel + QStringLiteral(".gerettet")), a.früher[0].bytes);
        EXPECT_TRUE(Lesen(ziel).contains("Typ: GRAFBAT V4")) << Lesen(ziel).left(40).toHex().toStdString();
        EXPECT_NE(Lesen(ziel), a.früher[0].bytes);
        EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"),
                                        QStringLiteral("lage.out.gerettet"), QStringLiteral("lage.out.gerettet_2"),
                                        QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
        Schreiben(xml, lieferung);
    }
    // Where the user's file can get no second name (here the system refuses it), the run
    // puts nothing at its name: it fails, and the file stays there.
    for (const QString& n : Alles()) {
        if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
            ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
        }
    }
    EinenLaufTöten(*this, 1);
    Schreiben(ziel, "meine eigene Datei");
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, [] { NamenFiltern(kVerknüpfen, Fehlernummer(EIO), kErlauben, kErlauben); },
                      &fehlerausgabe),
              1)
        << fehlerausgabe.toStdString();
    EXPECT_EQ(Lesen(ziel), QByteArray("meine eigene Datei"));
    EXPECT_EQ(Lesen(ziel + QStringLiteral(".gerettet")), a.früher[0].bytes);
    EXPECT_FALSE(QFileInfo::exists(ziel + QStringLiteral(".gerettet_2")));
    EXPECT_TRUE(fehlerausgabe.contains(PfadText(ziel) + QStringLiteral(" kann nicht ersetzt werden: Ihre Datei, die der Start dort "
                                                             "ließ, bekommt keinen zweiten Namen: ") +
                                       QString::fromLocal8Bit(std::strerror(EIO))))
        << fehlerausgabe.toStdString();
}

// A start killed as it takes back a killed run whose second output was never placed (the start
// has removed that output's new file and is killed at the first output's exchange) leaves its
// note. The next start says of both outputs that they are as before the run, not that the
// second holds the user's file, and they are, byte for byte, the second with its first inode;
// a good run in that start keeps no copy of an earlier output as the user's.
TEST_F(BatchAusgaben, AStartKilledWhileItTakesBackARunLeavesTrueWords)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QString l = dir.filePath(QStringLiteral("lage.out")), t = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    const QByteArray gut = Lesen(xml);
    // the next start's run fails (only the take-back is seen), or succeeds and places its outputs
    for (const bool gelingt : {false, true}) {
        SCOPED_TRACE(gelingt ? "der Lauf danach gelingt" : "der Lauf danach scheitert");
        for (const QString& n : Alles()) {
            if (n != QStringLiteral("cache") && n != QStringLiteral("lage.xml")) {
                ASSERT_TRUE(QFile::remove(dir.filePath(n))) << n.toStdString();
            }
        }
        EinenLaufTöten(*this, 1);
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(t).constData(), &st), 0);
        const ino_t knoten = st.st_ino;
        {
            Umbenennwache wache(a.früher[0].name);
            ASSERT_EQ(Starten(a.schalter, wache.Filter()), -1);
            ASSERT_TRUE(wache.Getötet());
        }
        EXPECT_EQ(Versteckte(Alles()).filter(QStringLiteral(".rueckweg")).size(), 1) << Alles().join(' ').toStdString();
        Schreiben(xml, gelingt ? gut : kKaputt);
        QString fehlerausgabe;
        EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), gelingt ? 0 : 1) << fehlerausgabe.toStdString();
        EXPECT_TRUE(QString(fehlerausgabe).remove(QLatin1Char('\r')).contains(
            QStringLiteral("Katavo: Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + PfadText(l) +
            QStringLiteral(", ") + PfadText(t) + QStringLiteral("   \n")))
            << fehlerausgabe.toStdString();
        EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("Ihre Datei"))) << fehlerausgabe.toStdString();
        EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("gerettet"))) << fehlerausgabe.toStdString();
        if (gelingt) {
            EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.xml"),
                                            QStringLiteral("lage_TxtSchraff.out")}));
            EXPECT_NE(Lesen(t), a.früher[1].bytes);
        } else {
            EXPECT_EQ(Lesen(l), a.früher[0].bytes);
            EXPECT_EQ(Lesen(t), a.früher[1].bytes);
            ASSERT_EQ(lstat(QFile::encodeName(t).constData(), &st), 0);
            EXPECT_EQ(st.st_ino, knoten);
            EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                            QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
        }
        Schreiben(xml, gut);
    }
}

// Twenty runs, each beside the earlier outputs in a folder of its own and all of one working
// folder, stand at once between their two placements (each held at its second output's name,
// the first placed) and are killed together: the next start takes all twenty back and says so
// in one message, which names the first ten outputs that are as before and how many more
// there are, on the error output and in the run's protocol.
TEST_F(BatchAusgaben, TwentyKilledRunsGiveOneBoundedMessage)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QByteArray lieferung = Lesen(xml);
    std::vector<std::unique_ptr<Umbenennwache>> wachen;
    std::vector<std::unique_ptr<QProcess>> läufe;
    QStringList ordner, ziele;
    for (int k = 0; k < 20; ++k) {
        const QString o = dir.filePath(QStringLiteral("lauf ") + QString::number(k));
        ASSERT_TRUE(QDir().mkpath(o));
        ordner << o;
        Schreiben(o + QStringLiteral("/lage.xml"), lieferung);
        for (const Früher& f : a.früher) {
            Schreiben(o + QLatin1Char('/') + QString::fromUtf8(f.name), f.bytes);
            ziele << PfadText(o + QLatin1Char('/') + QString::fromUtf8(f.name));
        }
        wachen.push_back(std::make_unique<Umbenennwache>(a.früher[1].name, true));
        läufe.push_back(std::make_unique<QProcess>());
        QProcess& p = *läufe.back();
        p.setProcessEnvironment(StapelUmgebung(dir.path()));
        p.setWorkingDirectory(o);
        p.setChildProcessModifier(wachen.back()->Filter());
        p.start(kKatavo, QStringList{o + QStringLiteral("/lage.xml")} + a.schalter);
        ASSERT_TRUE(wachen.back()->AngehaltenWarten(120)) << k;
    }
    for (size_t k = 0; k < läufe.size(); ++k) {
        wachen[k]->Töten();
        ASSERT_TRUE(läufe[k]->waitForFinished(60000)) << k;
    }
    const QRegularExpression notiz(QStringLiteral("^\\.katavo\\.\\d+\\.[0-9a-f]{16}\\.rueckweg$"));
    for (const QString& o : ordner) {
        ASSERT_EQ(QDir(o).entryList(QDir::Files | QDir::Hidden).filter(notiz).size(), 1) << o.toStdString();
    }

    Schreiben(xml, kKaputt);
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
    for (const QString& o : ordner) {
        SCOPED_TRACE(o.toStdString());
        for (const Früher& f : a.früher)
            EXPECT_EQ(Lesen(o + QLatin1Char('/') + QString::fromUtf8(f.name)), f.bytes) << f.name;
        EXPECT_EQ(QDir(o).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("lage.out"), QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
    }
    // one message, whose list names the first ten and how many more
    EXPECT_EQ(fehlerausgabe.count(QStringLiteral("Katavo: ")), 1) << fehlerausgabe.toStdString();
    const QString anfang = QStringLiteral("Katavo: Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: ");
    const qsizetype i = fehlerausgabe.indexOf(anfang);
    ASSERT_GE(i, 0) << fehlerausgabe.toStdString();
    const QString rest = fehlerausgabe.mid(i + anfang.size());
    const QString liste = rest.left(rest.indexOf(QStringLiteral("   \n")));
    const QStringList genannt = liste.split(QStringLiteral(", "));
    ASSERT_EQ(genannt.size(), 11) << liste.toStdString();
    EXPECT_EQ(genannt.last(), QStringLiteral("… und 30 weitere"));
    for (qsizetype n = 0; n < 10; ++n) {
        EXPECT_TRUE(ziele.contains(genannt[n])) << genannt[n].toStdString();
        EXPECT_EQ(genannt.count(genannt[n]), 1) << genannt[n].toStdString();
    }
    const QString protokoll = VonAnsi(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
    EXPECT_TRUE(protokoll.contains(anfang.mid(8) + liste)) << protokoll.toStdString();
}

// The working folder is cleared after the kill (the killed run's lock file with it): the next
// start still takes the run back by its note, whose lock nobody holds, and says so.
TEST_F(BatchAusgaben, ANoteIsTakenBackWithoutItsLockFile)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    EinenLaufTöten(*this, 1);
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("cache"))).removeRecursively());
    Schreiben(xml, kKaputt);
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
    for (const Früher& f : a.früher)
        EXPECT_EQ(Lesen(dir.filePath(QString::fromUtf8(f.name))), f.bytes) << f.name;
    EXPECT_EQ(Alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.out.err"),
                                    QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")}));
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("wieder wie vor ihm: ") + PfadText(dir.filePath(QStringLiteral("lage.out"))) + QStringLiteral(", ") +
                                      PfadText(dir.filePath(QStringLiteral("lage_TxtSchraff.out")))))
        << fehlerausgabe.toStdString();
    const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
    EXPECT_TRUE(protokoll.contains(QStringLiteral("wieder wie vor ihm"))) << protokoll.toStdString();
}

// A file system on which the rescue's renaming fails (renameat2 refuses every call that does
// not exchange two names): the take-back cannot finish, so its note stays and the hidden
// earlier output with it, kept from the clean-up; the next start that can gives it its name.
TEST_F(BatchAusgaben, ATakeBackThatCannotFinishKeepsItsNote)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Auftrag& a = kAufträge[0];
    const QString vermerk = EinenLaufTöten(*this, 1);
    const QString ziel = dir.filePath(QStringLiteral("lage.out"));
    Schreiben(ziel, "meine eigene Datei");
    Schreiben(xml, kKaputt);
    QString fehlerausgabe;
    EXPECT_EQ(Starten(a.schalter, [] { NamenFiltern(kVerknüpfen, kErlauben, kErlauben, Fehlernummer(EPERM)); },
                      &fehlerausgabe),
              1)
        << fehlerausgabe.toStdString();
    const QStringList alles = Alles();
    EXPECT_TRUE(alles.contains(vermerk)) << alles.join(' ').toStdString();
    bool früherVersteckt = false;
    for (const QString& n : Versteckte(alles))
        früherVersteckt = früherVersteckt || Lesen(dir.filePath(n)) == a.früher[0].bytes;
    EXPECT_TRUE(früherVersteckt) << alles.join(' ').toStdString();
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("noch nicht ganz zurückgenommen"))) << fehlerausgabe.toStdString();

    EXPECT_EQ(Starten(a.schalter, nullptr, &fehlerausgabe), 1) << fehlerausgabe.toStdString();
    EXPECT_EQ(Lesen(ziel), QByteArray("meine eigene Datei"));
    EXPECT_EQ(Lesen(ziel + QStringLiteral(".gerettet")), a.früher[0].bytes);
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage_TxtSchraff.out"))), a.früher[1].bytes);
    EXPECT_EQ(Versteckte(Alles()), QStringList()) << Alles().join(' ').toStdString();
}

}  // namespace

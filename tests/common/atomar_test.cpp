// Outputs reach their target in one step: from the working folder to a target on the same
// file system (a rename) and on another one (a copy through an exclusive temporary file,
// as for a USB stick or a share), never through a link, and without leftovers on failure.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/atomar_beobachter.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "support/kindprozess.h"
#include "support/schreiberkind.h"
#include "support/sperrhilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t Modus(const QString& pfad)
{
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(pfad).constData(), &st), 0) << pfad.toStdString();
    return st.st_mode & 07777;
}

void ModusSetzen(const QString& pfad, mode_t modus)
{
    ASSERT_EQ(chmod(QFile::encodeName(pfad).constData(), modus), 0) << pfad.toStdString();
}

// A folder every user of the machine may write into, as a shared folder often is.
QString GemeinsamerOrdner(const QTemporaryDir& dir)
{
    const QString geteilt = dir.filePath(QStringLiteral("geteilt"));
    EXPECT_TRUE(QDir().mkpath(geteilt));
    ModusSetzen(geteilt, 0777);
    return geteilt;
}

// For the time of a test: another umask, the working folder given.
struct Umgebung
{
    mode_t alteMaske;
    QString altesArbeitsverzeichnis = tempArbeitsverzeichnis;
    Umgebung(mode_t maske, const QString& arbeit) : alteMaske(umask(maske)) { tempArbeitsverzeichnis = arbeit; }
    ~Umgebung()
    {
        umask(alteMaske);
        tempArbeitsverzeichnis = altesArbeitsverzeichnis;
    }
};

dev_t Gerät(const QString& pfad)
{
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(pfad).constData(), &st), 0) << pfad.toStdString();
    return st.st_dev;
}

TEST(Atomar, EinsetzenGleichesUndAnderesDateisystem)
{
    Testordner arbeit, hier;   // below /tmp
    Testordner anderswo(QStringLiteral("/dev/shm/katavo-atomar-XXXXXX"));
    ASSERT_TRUE(anderswo.isValid()) << "/dev/shm is needed as a second file system";
    ASSERT_NE(Gerät(arbeit.path()), Gerät(anderswo.path())) << "/tmp and /dev/shm lie on one file system";
    const QString alt = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');

    for (const QString& ordner : {hier.path(), anderswo.path()}) {
        const QString draußen = ordner + QStringLiteral("/draussen");
        Anlegen(draußen, "fremd");
        // The work file is new, unique and the user's alone.
        QString fehler;
        const QString fertig = ArbeitsDateiAnlegen(QStringLiteral(".png"), &fehler);
        ASSERT_FALSE(fertig.isEmpty()) << fehler.toStdString();
        EXPECT_TRUE(fertig.startsWith(tempArbeitsverzeichnis) && fertig.endsWith(".png"));
        EXPECT_NE(fertig, ArbeitsDateiAnlegen(QStringLiteral(".png")));
        EXPECT_EQ(int(QFileInfo(fertig).permissions()) & 0x0077, 0);
        Anlegen(fertig, "neues Bild");

        // The target is a link to a file outside: the link is replaced, never followed.
        const QString ziel = ordner + QStringLiteral("/karte.png");
        ASSERT_TRUE(QFile::link(draußen, ziel));
        ASSERT_TRUE(DateiEinsetzen(fertig, ziel, &fehler)) << fehler.toStdString();
        EXPECT_EQ(Bytes(ziel), QByteArray("neues Bild"));
        EXPECT_FALSE(QFileInfo(ziel).isSymLink());
        EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
        EXPECT_FALSE(QFile::exists(fertig));
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << ordner.toStdString();

        // A target that cannot be replaced (a folder): false with the reason, the folder as
        // it was, no temporary file beside it, the work file gone.
        const QString fach = ordner + QStringLiteral("/fach");
        ASSERT_TRUE(QDir().mkpath(fach));
        const QString zweite = ArbeitsDateiAnlegen(QStringLiteral(".png"));
        Anlegen(zweite, "x");
        EXPECT_FALSE(DateiEinsetzen(zweite, fach, &fehler));
        EXPECT_TRUE(fehler.startsWith("Die Datei " + PfadText(fach) + " kann nicht ersetzt werden (")) << fehler.toStdString();
        EXPECT_TRUE(QFileInfo(fach).isDir());
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
        EXPECT_FALSE(QFile::exists(zweite));
    }
    tempArbeitsverzeichnis = alt;
}

// The file judged is known by device and inode together: a target whose inode number
// matches on another device, or whose device matches with another inode, is another file.
// Then the finished file does not take the name: the target keeps its bytes, the finished
// file goes and nothing is left beside the target. Only the very file is replaced, with its
// mode.
TEST(Atomar, EinsetzenStattErkenntDieDateiAnGerätUndKnoten)
{
    Testordner arbeit, ordner;
    Umgebung u(022, arbeit.path() + QLatin1Char('/'));
    const QString ziel = ordner.filePath(QStringLiteral("d.sqlite"));
    struct Fall
    {
        const char* name;
        std::function<void(struct stat&)> ändern;
        bool eingesetzt;
    };
    const Fall fälle[] = {
        {"anderes Gerät", [](struct stat& st) { st.st_dev ^= 1; }, false},
        {"anderer Knoten", [](struct stat& st) { st.st_ino ^= 1; }, false},
        {"dieselbe Datei", [](struct stat&) {}, true},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        Anlegen(ziel, "alt");
        ModusSetzen(ziel, 0640);
        struct stat bisher {};
        ASSERT_EQ(lstat(QFile::encodeName(ziel).constData(), &bisher), 0);
        f.ändern(bisher);
        const QString fertig = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"));
        Anlegen(fertig, "neu");
        QString fehler;
        EXPECT_EQ(DateiEinsetzenStatt(fertig, ziel, bisher, &fehler), f.eingesetzt) << fehler.toStdString();
        EXPECT_EQ(Bytes(ziel), QByteArray(f.eingesetzt ? "neu" : "alt"));
        EXPECT_EQ(Modus(ziel), mode_t(0640));
        if (!f.eingesetzt) {
            EXPECT_EQ(fehler, QStringLiteral("Die Datei ") + PfadText(ziel) +
                                  QStringLiteral(" kann nicht ersetzt werden (sie wurde inzwischen durch eine andere "
                                                 "ersetzt)"));
        }
        EXPECT_FALSE(QFile::exists(fertig));
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("d.sqlite")});
    }
}

// A co-user swaps the target's name with another file of the folder at the moments around the
// exchange (each swap at the next coming of its moment, as the script says), and ends with a
// last swap when it made an odd number, so that each name should hold its own file again. The
// exchange that met the co-user's file is followed by further ones until that file is back at
// the co-user's name: the user's file and the co-user's each keep their bytes and inode under
// their own names and nothing hidden stays. A co-user who stops in the middle leaves the new
// file at the co-user's name; the co-user's file is then kept under a visible name, which the
// message names, and never left under the hidden temporary that a later start removes.
TEST(Atomar, EinsetzenStattBringtDenFremdenTauschZurück)
{
    using M = Einsetzmoment;
    struct Fall
    {
        const char* name;
        std::vector<std::pair<Einsetzmoment, int>> tausche;   // at a moment, after letting so many of it pass
        bool eingesetzt;
        const char* inA;        // "alt": the user's file (its inode), "neu": the new file
        const char* inB;        // "fremd": the co-user's file (its inode), "neu": the new file
        bool gerettet;          // the co-user's file at "a.sqlite.gerettet"
    };
    const Fall fälle[] = {
        {"vor dem Tausch", {{M::VorDemTausch, 0}}, false, "alt", "fremd", false},
        {"nach dem Tausch", {{M::NachDemTausch, 0}}, true, "neu", "fremd", false},
        {"zweimal um den Tausch, einmal danach", {{M::VorDemTausch, 0}, {M::NachDemTausch, 0}, {M::VorDemBlick, 0}},
         false, "alt", "fremd", false},
        // the second exchange meets the user's file, the third the co-user's
        {"zweimal um den Tausch, zweimal um den nächsten, einmal nach dem dritten",
         {{M::VorDemTausch, 0}, {M::NachDemTausch, 0}, {M::VorDemBlick, 0}, {M::VorDemTausch, 0}, {M::NachDemTausch, 1}},
         false, "alt", "fremd", false},
        {"hält nach zweien an", {{M::VorDemTausch, 0}, {M::NachDemTausch, 0}}, false, "alt", "neu", true},
    };
    Testordner arbeit, ordner;
    Umgebung u(022, arbeit.path() + QLatin1Char('/'));
    const QString a = ordner.filePath(U("a.sqlite")), b = ordner.filePath(U("b.sqlite"));
    const QByteArray ea = QFile::encodeName(a), eb = QFile::encodeName(b);
    struct Zurück
    {
        ~Zurück() { EinsetzenBeobachten({}); }
    } zurück;
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        for (const QString& n : QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(ordner.filePath(n));
        Anlegen(a, "alt");
        Anlegen(b, "fremd");
        struct stat alt {}, fremd {};
        ASSERT_EQ(lstat(ea.constData(), &alt), 0);
        ASSERT_EQ(lstat(eb.constData(), &fremd), 0);
        const int gehalten = ::open(ea.constData(), O_RDONLY);   // as the caller holds its file
        const QString fertig = ArbeitsDateiAnlegen(U(".sqlite"));
        Anlegen(fertig, "neu");
        size_t getauscht = 0;
        int übergangen = 0;
        EinsetzenBeobachten([&](Einsetzmoment m) {
            if (getauscht == f.tausche.size() || f.tausche[getauscht].first != m || übergangen++ < f.tausche[getauscht].second)
                return;
            ASSERT_EQ(renameat2(AT_FDCWD, ea.constData(), AT_FDCWD, eb.constData(), RENAME_EXCHANGE), 0);
            ++getauscht;
            übergangen = 0;
        });
        QString fehler;
        EXPECT_EQ(DateiEinsetzenStatt(fertig, a, alt, &fehler), f.eingesetzt) << fehler.toStdString();
        EinsetzenBeobachten({});
        ::close(gehalten);
        EXPECT_EQ(getauscht, f.tausche.size());
        if (getauscht % 2) {
            ASSERT_EQ(renameat2(AT_FDCWD, ea.constData(), AT_FDCWD, eb.constData(), RENAME_EXCHANGE), 0);
        }

        const auto prüfen = [&](const QString& pfad, const char* erwartet) {
            SCOPED_TRACE(pfad.toStdString());
            struct stat st {};
            ASSERT_EQ(lstat(QFile::encodeName(pfad).constData(), &st), 0);
            EXPECT_EQ(Bytes(pfad), QByteArray(erwartet));
            if (std::strcmp(erwartet, "alt") == 0) {
                EXPECT_EQ(st.st_ino, alt.st_ino);
            } else if (std::strcmp(erwartet, "fremd") == 0) {
                EXPECT_EQ(st.st_ino, fremd.st_ino);
            }
        };
        prüfen(a, f.inA);
        prüfen(b, f.inB);
        QStringList erwartet{U("a.sqlite"), U("b.sqlite")};
        if (f.gerettet) {
            prüfen(a + U(".gerettet"), "fremd");
            erwartet.insert(1, U("a.sqlite.gerettet"));
        }
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  erwartet);
        EXPECT_FALSE(QFile::exists(fertig));
        if (!f.eingesetzt) {
            EXPECT_TRUE(fehler.startsWith(U("Die Datei ") + PfadText(a) +
                                          U(" kann nicht ersetzt werden (sie wurde inzwischen durch eine andere ersetzt")))
                << fehler.toStdString();
            EXPECT_EQ(fehler.contains(U("liegt jetzt unter ") + PfadText(a) + U(".gerettet)")), f.gerettet) << fehler.toStdString();
        }
    }
}

// The ways a finished file reaches its target: written through AtomarDatei, put in place
// from the working folder on the same or another file system, or copied there.
enum Weg { Schreiben, EinsetzenGleich, EinsetzenAnders, Kopieren };

void Platzieren(Weg weg, const QString& ziel)
{
    QString fehler;
    if (weg == Schreiben) {
        AtomarDatei d(ziel);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly)) << d.errorString().toStdString();
        d.write("neu");
        ASSERT_TRUE(d.commit()) << d.errorString().toStdString();
        return;
    }
    const QString fertig = ArbeitsDateiAnlegen(QStringLiteral(".dxf"), &fehler);
    Anlegen(fertig, "neu");
    if (weg == Kopieren) {
        // from a file of the working folder (0600), which stays
        ASSERT_TRUE(DateiKopieren(fertig, ziel, &fehler)) << fehler.toStdString();
        EXPECT_EQ(Bytes(fertig), QByteArray("neu"));
    } else {
        ASSERT_TRUE(DateiEinsetzen(fertig, ziel, &fehler)) << fehler.toStdString();
    }
}

// The placed file has the mode a user expects, whichever way it is placed: a replaced
// regular file keeps its mode, a new file gets the umask's, a link counts as no file (its
// target's mode is not taken over), and only files in the working folder stay 0600.
TEST(Atomar, PlatzierteDateiHatDenErwartetenModus)
{
    Testordner arbeit, hier;
    Testordner anderswo(QStringLiteral("/dev/shm/katavo-atomar-XXXXXX"));
    ASSERT_TRUE(anderswo.isValid());
    Umgebung umgebung(027, arbeit.path() + QLatin1Char('/'));
    struct Fall
    {
        const char* name;
        int vorher;   // mode of a regular file found at the target; -1: none, -2: a link to a 0644 file
        mode_t erwartet;
    };
    const Fall fälle[] = {
        {"geteilt.dxf", 0664, 0664}, {"privat.dxf", 0600, 0600}, {"offen.dxf", 0666, 0666},
        {"neu.dxf", -1, 0640},       {"link.dxf", -2, 0640},
    };
    for (const Weg weg : {Schreiben, EinsetzenGleich, EinsetzenAnders, Kopieren}) {
        const QString ordner = weg == EinsetzenAnders ? anderswo.path() : hier.path();
        for (const Fall& f : fälle) {
            const QString ziel = ordner + QLatin1Char('/') + QString::number(int(weg)) + U(f.name);
            SCOPED_TRACE(ziel.toStdString());
            if (f.vorher >= 0) {
                Anlegen(ziel, "alt");
                ModusSetzen(ziel, mode_t(f.vorher));
            } else if (f.vorher == -2) {
                const QString draußen = ziel + QStringLiteral(".draussen");
                Anlegen(draußen, "fremd");
                ModusSetzen(draußen, 0644);
                ASSERT_TRUE(QFile::link(draußen, ziel));
            }
            Platzieren(weg, ziel);
            EXPECT_FALSE(QFileInfo(ziel).isSymLink());
            EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
            EXPECT_EQ(Modus(ziel), f.erwartet);
            if (f.vorher == -2) {
                EXPECT_EQ(Bytes(ziel + QStringLiteral(".draussen")), QByteArray("fremd"));
            }
        }
    }
    // The program's own files in the working folder stay the user's alone.
    const QString eigen = tempArbeitsverzeichnis + QStringLiteral("zwischen.out");
    AtomarDatei d(eigen);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    ASSERT_TRUE(d.commit());
    EXPECT_EQ(Modus(eigen), mode_t(0600));
}

// Only the user's own file says which mode the user wants: a file another user planted at
// the target in a shared folder hands on none of its mode (0666 would make the output
// writable for everyone, 0777 also executable); the output gets the mode of a new file.
TEST(Atomar, FremdeDateiAmZielGibtIhrenModusNichtWeiter)
{
    Testordner arbeit, hier;
    Testordner anderswo(QStringLiteral("/dev/shm/katavo-atomar-XXXXXX"));
    ASSERT_TRUE(anderswo.isValid());
    const QString probe = GemeinsamerOrdner(hier) + QStringLiteral("/probe");
    Anlegen(probe, "x");
    if (chown(QFile::encodeName(probe).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's file needs root to be made (chown)";
    Umgebung umgebung(022, arbeit.path() + QLatin1Char('/'));
    struct Fall
    {
        const char* name;
        mode_t vorher;
        bool fremd;
        mode_t erwartet;
    };
    const Fall fälle[] = {
        {"fremd0666.dxf", 0666, true, 0644},
        {"fremd0777.dxf", 0777, true, 0644},
        {"eigen0640.dxf", 0640, false, 0640},
    };
    for (const Weg weg : {Schreiben, EinsetzenGleich, EinsetzenAnders, Kopieren}) {
        const QString ordner =
            weg == EinsetzenAnders ? GemeinsamerOrdner(anderswo) : hier.path() + QStringLiteral("/geteilt");
        for (const Fall& f : fälle) {
            const QString ziel = ordner + QLatin1Char('/') + QString::number(int(weg)) + U(f.name);
            SCOPED_TRACE(ziel.toStdString());
            Anlegen(ziel, "alt");
            ModusSetzen(ziel, f.vorher);
            if (f.fremd) {
                ASSERT_EQ(chown(QFile::encodeName(ziel).constData(), 65534, 65534), 0);
            }
            Platzieren(weg, ziel);
            EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
            EXPECT_EQ(Modus(ziel), f.erwartet);
            struct stat st {};
            ASSERT_EQ(lstat(QFile::encodeName(ziel).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, geteuid());
        }
    }
}

// Written like a QSaveFile, never through a link: in a folder every user may write into, a
// link planted at the target before the write and one planted while it is under way are
// both replaced, the file outside keeps its bytes. The temporary file is the user's alone
// and the only other entry in the folder while it is written; a dropped write leaves the
// target as it was and nothing behind.
TEST(Atomar, SchreibenErsetztDenLinkNieSeinZiel)
{
    Testordner dir;
    const QString geteilt = GemeinsamerOrdner(dir);
    const QString draußen = dir.filePath(QStringLiteral("draussen"));
    Anlegen(draußen, "fremd");
    ModusSetzen(draußen, 0644);
    const QString ziel = geteilt + QStringLiteral("/plan.dxf");
    for (const bool vorher : {true, false}) {
        SCOPED_TRACE(vorher ? "before" : "while");
        QFile::remove(ziel);
        if (vorher) {
            ASSERT_TRUE(QFile::link(draußen, ziel));
        }
        AtomarDatei d(ziel);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly)) << d.errorString().toStdString();
        const QStringList temp = QDir(geteilt).entryList({QStringLiteral(".plan.dxf.*.tmp")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(temp.size(), 1);
        EXPECT_EQ(Modus(geteilt + QLatin1Char('/') + temp.first()), mode_t(0600));
        if (!vorher) {
            ASSERT_TRUE(QFile::link(draußen, ziel));
        }
        EXPECT_EQ(d.write("neu"), 3);
        ASSERT_TRUE(d.commit()) << d.errorString().toStdString();
        EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
        EXPECT_FALSE(QFileInfo(ziel).isSymLink());
        EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
        EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }
    {
        AtomarDatei d(ziel);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("halb");
        d.cancelWriting();
        EXPECT_FALSE(d.commit());
    }
    {
        AtomarDatei d(ziel);   // dropped by the destructor
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("halb");
    }
    EXPECT_EQ(Bytes(ziel), QByteArray("neu"));
    EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"plan.dxf"});
    // A folder cannot be replaced; a missing folder refuses the temporary file.
    AtomarDatei ordner(geteilt);
    EXPECT_FALSE(ordner.open(QIODevice::WriteOnly));
    EXPECT_TRUE(ordner.errorString().contains(QStringLiteral("Ordner"))) << ordner.errorString().toStdString();
    AtomarDatei fehlt(dir.filePath(QStringLiteral("fehlt/plan.dxf")));
    EXPECT_FALSE(fehlt.open(QIODevice::WriteOnly));
    EXPECT_FALSE(fehlt.commit());
}

// The work file names of two instances in one working folder: the name carries the
// process, so a second process (the test program started again) gets other names of each
// kind, and the names it reserves never meet those of the first. Within one process, "Frei"
// and "Reserviert" step past every entry at the name (a link too, never followed).
TEST(Atomar, ProzessArbeitsnameJeProzessUndUnbelegt)
{
    Testordner dir;
    const QString o = dir.path() + QLatin1Char('/');
    const QString selbst = EigenerProzess();
    EXPECT_EQ(ProzessArbeitsname(o, U("tmp_dao_Gaz"), U(".sqlite")), o + U("tmp_dao_Gaz_") + selbst + U(".sqlite"));
    EXPECT_EQ(ProzessArbeitsname(dir.path(), U("#MapSpeichernAsBitmap#"), U(".png")),
              o + U("#MapSpeichernAsBitmap#_") + selbst + U(".png"));
    EXPECT_EQ(ProzessArbeitsname(QString(), U("###schreibrecht###"), QString()), U("###schreibrecht###_") + selbst);

    // The second instance, a process of its own: its names go into a file for this one to read.
    const QString eigenes = ProzessArbeitsname(o, U("_tmp_DAODB_QGIS_20240101120000"), U(".sqlite"), Namensart::Reserviert);
    ASSERT_EQ(TestImNeuenProzess(U("Atomar.DISABLED_ArbeitsnamenDerZweitenInstanz"), {U("KATAVO_KIND_ORDNER=") + o}, 60), 0);
    const QStringList kindNamen = QString::fromUtf8(Bytes(o + U("kind.txt"))).split(u'\n');
    ASSERT_EQ(kindNamen.size(), 3);
    ASSERT_NE(kindNamen[0], selbst);
    EXPECT_EQ(kindNamen[1], o + U("tmp_dao_Gaz_") + kindNamen[0] + U(".sqlite"));
    EXPECT_EQ(kindNamen[2], o + U("_tmp_DAODB_QGIS_20240101120000_") + kindNamen[0] + U(".sqlite"));
    EXPECT_EQ(eigenes, o + U("_tmp_DAODB_QGIS_20240101120000_") + selbst + U(".sqlite"));
    EXPECT_TRUE(QFileInfo(kindNamen[2]).isFile());

    // Taken names, a dangling link among them, are stepped past; the reserved file is new,
    // empty and the user's alone, and the link's target is never created.
    const QString tessaro = o + U("Tessaro_20240101120000_") + selbst;
    Anlegen(tessaro + U(".pdf"), "erster Druck");
    ASSERT_TRUE(QFile::link(dir.filePath(U("nirgends")), tessaro + U("_1.pdf")));
    EXPECT_EQ(ProzessArbeitsname(o, U("Tessaro_20240101120000"), U(".pdf"), Namensart::Frei), tessaro + U("_2.pdf"));
    EXPECT_FALSE(QFileInfo::exists(tessaro + U("_2.pdf")));   // "Frei" creates nothing
    ASSERT_TRUE(QFile::link(dir.filePath(U("ziel")), o + U("_tmp_DAODB_QGIS_20240101120000_") + selbst + U("_1.sqlite")));
    const QString dritte = ProzessArbeitsname(o, U("_tmp_DAODB_QGIS_20240101120000"), U(".sqlite"), Namensart::Reserviert);
    EXPECT_EQ(dritte, o + U("_tmp_DAODB_QGIS_20240101120000_") + selbst + U("_2.sqlite"));
    EXPECT_EQ(QFileInfo(dritte).size(), 0);
    EXPECT_EQ(Modus(dritte), mode_t(0600));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(U("ziel"))));
    EXPECT_EQ(Bytes(tessaro + U(".pdf")), QByteArray("erster Druck"));

    // A folder that takes no file: no name, and the reason.
    QString fehler;
    EXPECT_TRUE(ProzessArbeitsname(U("/proc/"), U("x"), U(".sqlite"), Namensart::Reserviert, &fehler).isEmpty());
    EXPECT_TRUE(fehler.startsWith(U("Die Arbeitsdatei /proc/x_") + selbst + U(".sqlite kann nicht angelegt werden (")))
        << fehler.toStdString();
    // one that is not there, named with "&", a line feed, a terminal's controls and a
    // right-to-left override: the reason names it through the escape
    const QString fehlt = o + QString::fromUtf16(u"fe&hlt\x1b]0;t\x07\n\x202e/");
    fehler.clear();
    EXPECT_TRUE(ProzessArbeitsname(fehlt, U("x"), U(".sqlite"), Namensart::Reserviert, &fehler).isEmpty());
    EXPECT_TRUE(fehler.startsWith(U("Die Arbeitsdatei ") + PfadText(fehlt + U("x_") + selbst + U(".sqlite")) +
                                  U(" kann nicht angelegt werden (")))
        << fehler.toStdString();
}

// The second instance of the test above: its process number and the names it gets, one a
// line, in "kind.txt" of the folder it is given.
TEST(Atomar, DISABLED_ArbeitsnamenDerZweitenInstanz)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    ASSERT_FALSE(o.isEmpty());
    QFile f(o + U("kind.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((QString::number(getpid()) + u'\n' + ProzessArbeitsname(o, U("tmp_dao_Gaz"), U(".sqlite")) + u'\n' +
             ProzessArbeitsname(o, U("_tmp_DAODB_QGIS_20240101120000"), U(".sqlite"), Namensart::Reserviert))
                .toUtf8());
}

// A writer killed while it writes leaves its hidden temporary beside the target, under a
// name that carries its Kennung. The next writer in that folder removes it, and only it:
// the temporary of a writer that still runs stays, and so do look-alikes that are no
// temporary of this kind (another pattern, not hidden, a link, a folder) and one whose
// process cannot be judged (no lock file). The killed writer's lock file names the folder.
TEST(Atomar, TemporäresEinesGetötetenSchreibersGehtMitDemNächstenSchreiber)
{
    Testordner arbeit, aus;
    const QString a = arbeit.path() + U("/"), o = aus.path() + U("/");
    Umgebung u(022, a);
    const QString kind = U("Atomar.DISABLED_SchreibenBisZumEnde");
    SchreiberKind getötet(kind, a, o + U("plan.out")), läuft(kind, a, o + U("plan.dxf"));
    ASSERT_GT(getötet.kennung, 0);
    ASSERT_GT(läuft.kennung, 0);
    const auto versteckt = [&] { return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); };
    QStringList vorher = versteckt();
    ASSERT_EQ(vorher.size(), 2) << vorher.join(' ').toStdString();
    const QString tot = QString::number(getötet.kennung), lebt = QString::number(läuft.kennung);
    const QString temp = vorher.filter(U(".plan.out.") + tot + U(".")).value(0);
    ASSERT_TRUE(temp.endsWith(U(".tmp")) && temp.size() == QString(U(".plan.out.") + tot + U(".0123456789abcdef.tmp")).size())
        << vorher.join(' ').toStdString();
    EXPECT_EQ(Modus(o + temp), mode_t(0600));
    getötet.Töten();
    EXPECT_EQ(Bytes(o + temp), QByteArray("erste Zeilen\r\n"));
    EXPECT_EQ(Sperrprüfung(a).VermerkteOrdner(getötet.kennung), QStringList{aus.path()});

    const QStringList fremd = {U(".plan.out.") + tot + U(".tmp"), U(".plan.out.") + tot + U(".0123456789ABCDEF.tmp"),
                               U("plan.out.") + tot + U(".0123456789abcdef.tmp"),
                               U(".plan.out.") + tot + U(".0123456789abcdef.tmp.bak"),
                               U(".plan.out.999999.0123456789abcdef.tmp")};
    for (const QString& n : fremd)
        Anlegen(o + n, "fremd");
    Anlegen(arbeit.path() + U("/ziel"), "Ziel des Links");
    ASSERT_TRUE(QFile::link(arbeit.path() + U("/ziel"), o + U(".link.") + tot + U(".0123456789abcdef.tmp")));
    ASSERT_TRUE(QDir().mkpath(o + U(".ordner.") + tot + U(".0123456789abcdef.tmp")));

    AtomarDatei nächste(o + U("anders.out"));
    ASSERT_TRUE(nächste.open(QIODevice::WriteOnly));
    nächste.write("neu");
    ASSERT_TRUE(nächste.commit()) << nächste.errorString().toStdString();

    QStringList erwartet = fremd;
    erwartet << U("anders.out") << U(".link.") + tot + U(".0123456789abcdef.tmp")
             << U(".ordner.") + tot + U(".0123456789abcdef.tmp") << vorher.filter(U(".plan.dxf.") + lebt + U("."));
    QStringList jetzt = versteckt();
    jetzt.sort();
    erwartet.sort();
    EXPECT_EQ(jetzt, erwartet);
    EXPECT_EQ(Bytes(arbeit.path() + U("/ziel")), QByteArray("Ziel des Links"));
}

// The temporary's name, as made and as read back: the target's name and the writer's Kennung
// (0 for the form of earlier versions, without one); a long name gives its place to
// "katavo"; look-alikes are no such name.
TEST(Atomar, TemporärerNameHinUndZurück)
{
    Testordner dir;
    const QString selbst = QString::number(ProzessKennung());
    const QString lang(230, QLatin1Char('x'));
    for (const QString& ziel : {U("plan.dxf"), U("a.b.7.out"), lang}) {
        const QString pfad = TemporärerName(dir.filePath(ziel));
        EXPECT_EQ(QFileInfo(pfad).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QString datei;
        qint64 kennung = -1;
        ASSERT_TRUE(TemporärenNamenLesen(QFileInfo(pfad).fileName(), &datei, &kennung)) << pfad.toStdString();
        EXPECT_EQ(datei, ziel == lang ? U("katavo") : ziel);
        EXPECT_EQ(kennung, ProzessKennung());
        EXPECT_EQ(QFileInfo(pfad).fileName(), U(".") + datei + U(".") + selbst + U(".") +
                                                  QFileInfo(pfad).fileName().section(U("."), -2, -2) + U(".tmp"));
    }
    const struct { const char* name; bool gültig; const char* datei; qint64 kennung; } fälle[] = {
        {".plan.out.4711.0123456789abcdef.tmp", true, "plan.out", 4711},
        {".plan.out.0123456789abcdef.tmp", true, "plan.out", 0},
        {".#katavo_5_0123456789abcdef#ggdxf.tmp.5.fedcba9876543210.tmp", true, "#katavo_5_0123456789abcdef#ggdxf.tmp", 5},
        {"plan.out.4711.0123456789abcdef.tmp", false, "", 0},
        {".plan.out.4711.0123456789ABCDEF.tmp", false, "", 0},
        {".plan.out.4711.tmp", false, "", 0},
        {".plan.out.4711.0123456789abcdef.tmp.bak", false, "", 0},
    };
    for (const auto& f : fälle) {
        QString datei;
        qint64 kennung = -1;
        EXPECT_EQ(TemporärenNamenLesen(U(f.name), &datei, &kennung), f.gültig) << f.name;
        if (f.gültig) {
            EXPECT_EQ(datei, U(f.datei)) << f.name;
            EXPECT_EQ(kennung, f.kennung) << f.name;
        }
    }
}

// The writes of the test below, in a process of their own (the file size limit holds for the
// whole process): the file size limit set, its signal ignored, each write through AtomarDatei,
// and each case's reason afterwards one a line in "gründe.txt" of the folder it is given.
struct Abschnitt
{
    qsizetype grenze;
    std::vector<qsizetype> schreiben;
};
const Abschnitt kAbschnitte[] = {
    {40000, {100000}},        // a large write goes straight to the file
    {4000, {8000}},           // a small one waits in the buffer until the file is finished
    {4000, {8000, 100000}},   // the buffer goes out before a large write that follows it
};

// A write that the disk cuts short (here: at the file size limit, as a disk fills up on the
// way) is taken up again for the rest, so that it fails with the system's reason, never
// "Unknown error": wherever the bytes were cut, in a write straight to the file or in the
// buffer in front of it. The target stays as it was and no temporary is left.
TEST(Atomar, AbgeschnittenesSchreibenNenntDenGrund)
{
    Testordner dir;
    const QString o = dir.path() + U("/");
    Anlegen(o + U("ziel.out"), "alt");
    ASSERT_EQ(TestImNeuenProzess(U("Atomar.DISABLED_AbgeschnittenesSchreiben"), {U("KATAVO_KIND_ORDNER=") + o}, 60), 0);
    const QStringList gründe = QString::fromUtf8(Bytes(o + U("gründe.txt"))).split(u'\n');
    ASSERT_EQ(gründe.size(), int(std::size(kAbschnitte)));
    for (const QString& g : gründe)
        EXPECT_EQ(g.toStdString(), QString::fromLocal8Bit(std::strerror(EFBIG)).toStdString());
    EXPECT_EQ(Bytes(o + U("ziel.out")), QByteArray("alt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{U("gründe.txt"), U("ziel.out")}));
}

TEST(Atomar, DISABLED_AbgeschnittenesSchreiben)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    ASSERT_FALSE(o.isEmpty());
    rlimit alt{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &alt), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList gründe;
    for (const Abschnitt& f : kAbschnitte) {
        rlimit neu = alt;
        neu.rlim_cur = rlim_t(f.grenze);
        setrlimit(RLIMIT_FSIZE, &neu);
        AtomarDatei a(o + U("ziel.out"));
        QString grund;
        if (!a.open(QIODevice::WriteOnly))
            grund = U("open: ") + a.errorString();
        for (const qsizetype länge : f.schreiben)
            if (grund.isEmpty() && a.write(QByteArray(länge, 'x')) != länge)
                grund = a.errorString();
        if (grund.isEmpty() && !a.commit())
            grund = a.errorString();
        a.cancelWriting();
        setrlimit(RLIMIT_FSIZE, &alt);
        gründe << grund;
    }
    QFile aus(o + U("gründe.txt"));
    ASSERT_TRUE(aus.open(QIODevice::WriteOnly));
    aus.write(gründe.join(u'\n').toUtf8());
}

// The writer of the test above.
TEST(Atomar, DISABLED_SchreibenBisZumEnde) { SchreibenBisZumEndeImKind("erste Zeilen\r\n"); }

}  // namespace

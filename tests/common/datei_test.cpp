#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/datei.h"
#include "common/desktop_hilfe.h"
#include "common/zitat.h"
#include "support/frist.h"
#include "support/fremder_weg.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include <clocale>
#include <functional>
#include <map>
#include <string_view>
#include <memory>

namespace {
class UrlSammler : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Aufnehmen(const QUrl& url) { urls.append(url); }
};
}

TEST(Datei, StatusTexts)
{
    Testordner dir;
    const QString normal = dir.filePath("a.txt"), nurLesen = dir.filePath("r.txt");
    const QString versteckt = dir.filePath(".h.txt"), beides = dir.filePath(".rh.txt");
    Anlegen(normal, "x");
    Anlegen(nurLesen, "x");
    Anlegen(versteckt, "x");
    Anlegen(beides, "x");
    QFile::setPermissions(nurLesen, QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(beides, QFile::ReadOwner);

    struct { QString pfad; QString status; int code; } fälle[] = {
        {normal, "OK:Ncarsh", 0},
        {nurLesen, "OK:ncaRsh", 0},
        {versteckt, "OK:ncarsH", 0},
        {beides, "OK:ncaRsH", 0},
        {dir.filePath("fehlt.txt"), "ER:Nicht vorhanden", 2},
        {dir.filePath("kein/ordner.txt"), "ER:Pfad nicht gefunden", 3},
        {dir.filePath("a.txt/b"), "ER:Pfad nicht gefunden", 3},
        {dir.path(), "ER:Zugriff verweigert", 5},
        {dir.filePath(QString(300, 'n')), "ER:Pfad-/Dateinamensyntax nicht korrekt", 123},
    };
    for (auto& f : fälle) {
        int code = -1;
        EXPECT_EQ(DateiStatus(f.pfad, &code), f.status) << f.pfad.toStdString();
        EXPECT_EQ(code, f.code) << f.pfad.toStdString();
        EXPECT_EQ(LetzterDateiFehler(), f.code);
    }
}

TEST(Datei, StatusSeesFilesInUseByOthers)
{
    Testordner dir;
    const QString pfad = dir.filePath("db.sqlite");
    Anlegen(pfad, "x");

    // a lock through another open of the file (flock)
    int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(DateiStatus(pfad), "ER:In Bearbeitung");
    EXPECT_EQ(LetzterDateiFehler(), 32);
    ::close(fd);
    EXPECT_EQ(DateiStatus(pfad), "OK:Ncarsh");

    // A record lock of another process, as database engines take them. The holder says on
    // its output that it holds the lock and keeps it until its input ends; the test waits
    // for that line and for the holder's end, however long a busy machine takes for them.
    Frist frist(120, "the lock holder's start and end", Fristmaß::Uhr);
    QProcess halter;
    halter.start("python3", {"-c", "import fcntl,sys\nf=open(sys.argv[1],'r+')\n"
                                    "fcntl.lockf(f,fcntl.LOCK_EX)\nprint('gesperrt',flush=True)\nsys.stdin.read()",
                             pfad});
    while (!halter.canReadLine())
        ASSERT_TRUE(halter.waitForReadyRead(-1)) << halter.readAllStandardError().toStdString();
    ASSERT_EQ(halter.readLine(), "gesperrt\n");
    EXPECT_EQ(DateiStatus(pfad), "ER:In Bearbeitung");
    halter.closeWriteChannel();
    ASSERT_TRUE(halter.waitForFinished(-1));
    EXPECT_EQ(halter.exitCode(), 0);
    EXPECT_EQ(DateiStatus(pfad), "OK:Ncarsh");
}

TEST(Datei, ExistenceAndSize)
{
    Testordner dir;
    const QString leer = dir.filePath("leer.txt"), groß = dir.filePath("gross.bin");
    Anlegen(leer, "");
    {
        // sparse: 3 GiB without writing data
        QFile f(groß);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3LL << 30));
    }
    EXPECT_TRUE(DateiVorhanden(leer));
    EXPECT_TRUE(DateiVorhanden(groß));
    EXPECT_FALSE(DateiVorhanden(dir.path()));
    EXPECT_FALSE(DateiVorhanden(dir.filePath("fehlt")));
    EXPECT_FALSE(DateiVorhanden(QString()));

    EXPECT_EQ(DateiGröße(leer), 0.0);
    EXPECT_EQ(DateiGröße(groß), 3221225472.0);
    EXPECT_THROW(DateiGröße(dir.filePath("fehlt")), DateiFehler);
    EXPECT_THROW(DateiGröße(dir.path()), DateiFehler);

    EXPECT_TRUE(OrdnerVorhanden(dir.path()));
    EXPECT_TRUE(OrdnerVorhanden(dir.path() + "/"));
    EXPECT_TRUE(OrdnerVorhanden(leer));
    EXPECT_FALSE(OrdnerVorhanden(dir.filePath("fehlt")));
}

TEST(Datei, CountFilesByMask)
{
    Testordner dir;
    for (const char* n : {"a.txt", "B.TXT", "c.dat", ".versteckt.txt", "_tmpDAOdbFile1.mdb", "_tmpDAOdbFile2"})
        Anlegen(dir.filePath(n), "x");
    QDir(dir.path()).mkdir("ordner.txt");
    const QString o = dir.path() + "/";
    EXPECT_EQ(DateienZählen(o, "*.txt"), 2);
    EXPECT_EQ(DateienZählen(o, "?.dat"), 1);
    EXPECT_EQ(DateienZählen(o, "*.*"), 5);
    EXPECT_EQ(DateienZählen(o, "_tmpDAOdbFile*.*"), 2);
    EXPECT_EQ(DateienZählen(o, "*.xml"), 0);
    EXPECT_EQ(DateienZählen(dir.filePath("fehlt/"), "*.*"), 0);
}

TEST(Datei, NamePartsOfPaths)
{
    struct { QString pfad, name; } namen[] = {
        {"/a/b.txt", "b.txt"}, {"b.txt", "b.txt"}, {"/a/", ""},
        // a backslash is part of a name on this system
        {"/o/back\\slash.dxf", "back\\slash.dxf"}, {"c:\\a\\b.txt", "c:\\a\\b.txt"},
        {"/a/ b .txt", " b .txt"}, {"", ""},
    };
    for (auto& f : namen)
        EXPECT_EQ(DateinameAusPfad(f.pfad), f.name) << f.pfad.toStdString();

    struct { QString name, endung, ergebnis; } endungen[] = {
        {"liste", "lst", "liste.lst"},
        {"liste.txt", "lst", "liste.lst"},
        {"liste.v2.txt", "lst", "liste.lst"},
        {" liste .txt", "lst", "liste.lst"},
        // the folder of a path keeps its dots
        {"/tmp/a.b/liste.txt", "lst", "/tmp/a.b/liste.lst"},
        {"/tmp/a.b/liste", "lst", "/tmp/a.b/liste.lst"},
        {"/tmp/a.b\\c.txt", "lst", "/tmp/a.lst"},
        {"/Daten/Flur.XML", "prn", "/Daten/Flur.prn"},
    };
    for (auto& f : endungen)
        EXPECT_EQ(DateiendungSetzen(f.name, f.endung), f.ergebnis) << f.name.toStdString();
}

TEST(Datei, TimeStampIsDateThenTimeDigits)
{
    QString a, b;
    QDateTime vorher, nachher;
    do {
        vorher = QDateTime::currentDateTime();
        a = ZeitStempel();
        b = ZeitStempel();
        nachher = QDateTime::currentDateTime();
    } while (vorher.toSecsSinceEpoch() != nachher.toSecsSinceEpoch());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(a.left(8), vorher.date().toString("ddMMyyyy"));
    EXPECT_EQ(a.mid(8), vorher.time().toString("HHmmss"));
}

TEST(Datei, ExternalOpenHandsOverWithoutWaiting)
{
    Dienst().einträge.clear();
    UrlSammler sammler;
    QDesktopServices::setUrlHandler("file", &sammler, "Aufnehmen");
    QDesktopServices::setUrlHandler("https", &sammler, "Aufnehmen");
    DateiExternÖffnen("/Daten/Flur 1/Auszug.PDF");
    DateiExternÖffnen("/Daten\\Unter\\Bericht.html");
    DateiExternÖffnen("Bericht.html");
    DateiExternÖffnen("https://example.org/wms?a=1");
    DateiExternÖffnen("   ");
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(sammler.urls.size(), 4);
    EXPECT_EQ(sammler.urls[0].toLocalFile(), "/Daten/Flur 1/Auszug.PDF");
    EXPECT_EQ(sammler.urls[1].toLocalFile(), "/Daten/Unter/Bericht.html");
    EXPECT_EQ(sammler.urls[2].toLocalFile(), QDir::currentPath() + "/Bericht.html");
    EXPECT_EQ(sammler.urls[3].toString(), "https://example.org/wms?a=1");
    EXPECT_TRUE(Dienst().einträge.empty());   // handed over: nothing to say
}

// When the desktop cannot open a document, a message names where it lies; when it can, the
// launcher gets the file and nothing is said. Every road ends without waiting for the
// launcher.
TEST(Datei, ExternalOpenNamesTheFileTheDesktopCannotOpen)
{
    Testordner dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Flur 1")));
    // a name with the escape's introducer and a control: the message shows it escaped
    const QString pdf = dir.filePath("Flur 1/ALB-4711&3\x1b-30.pdf");
    Anlegen(pdf, "%PDF-1.4\n");
    const QString meldung = U("Die Datei kann nicht angezeigt werden: für ihren Dateityp ist kein Programm "
                              "eingerichtet, oder es ließ sich nicht starten.\n\nDatei: ") +
                            PfadText(dir.path()) + U("/Flur 1/ALB-4711&amp;3&#x1B;-30.pdf");
    struct Fall
    {
        const char* was;
        int starter;   // -2: no launcher of the program (offscreen: no desktop); -1: no xdg-open
        bool gemeldet;
    } fälle[] = {
        {"no desktop at all", -2, true},
        {"no xdg-open on the machine", -1, true},
        {"xdg-open finds no program for the type", 3, true},
        {"xdg-open fails otherwise", 4, true},
        {"xdg-open opens it", 0, false},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        Dienst().einträge.clear();
        std::unique_ptr<Starterattrappe> starter;
        if (f.starter >= -1)
            starter = std::make_unique<Starterattrappe>(f.starter);
        DateiExternÖffnen(pdf);
        if (starter) {
            starter->WartenBisBeendet();
            EXPECT_EQ(starter->Aufrufe(), f.starter >= 0 ? QStringList{pdf} : QStringList());
        }
        if (f.gemeldet)
            EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + meldung});
        else
            EXPECT_EQ(MeldungsBoxen(), QStringList());
    }
    // An address the desktop cannot open is named as well.
    Dienst().einträge.clear();
    DateiExternÖffnen("https://example.org/wms?a=1");
    EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: Die Adresse kann nicht geöffnet werden: es ist kein Browser "
                                             "eingerichtet, oder er ließ sich nicht starten.\n\nAdresse: "
                                             "https://example.org/wms?a=1")});
    // A login or key in the address is not shown.
    Dienst().einträge.clear();
    DateiExternÖffnen("https://nutzer:geheim@example.org/wms?PASSWORD=pw&a=1");
    ASSERT_EQ(MeldungsBoxen().size(), 1);
    EXPECT_TRUE(MeldungsBoxen()[0].endsWith(U("Adresse: https://***:***@example.org/wms?PASSWORD=***&a=1")))
        << MeldungsBoxen()[0].toStdString();
    EXPECT_FALSE(MeldungsBoxen()[0].contains(U("geheim")));
    Dienst().einträge.clear();
}

// The program's end leaves no complaint about its launcher: a process of this test program
// registers it and removes it again, as the program's main does before its application
// object takes the launcher down. Left registered, Qt complains on the error stream.
TEST(Datei, LauncherLeavesTheEndQuiet)
{
    const struct
    {
        const char* test;
        bool klage;
    } fälle[] = {{"Datei.DISABLED_LauncherRegisteredAndRemoved", false}, {"Datei.DISABLED_LauncherLeftRegistered", true}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.test);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {U("--gtest_filter=") + U(f.test), U("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(U("[  PASSED  ] 1 test")));
        const QString fehler = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(fehler.contains(U("unsetUrlHandler")), f.klage) << fehler.toStdString();
    }
}

TEST(Datei, DISABLED_LauncherRegisteredAndRemoved)
{
    DesktopStarterEinrichten();
    DesktopStarterEntfernen();
}

TEST(Datei, DISABLED_LauncherLeftRegistered)
{
    DesktopStarterEinrichten();
}

// Dates and times as the system writes them, with the year in four digits and no time zone.
TEST(Datei, SystemDateAndTimeTexts)
{
    const QDate dezember(2026, 12, 16), januar(2027, 1, 5);
    const QTime mittag(12, 26, 12), früh(7, 5, 9);
    struct Fall
    {
        const char* ort;
        const char* dezember;
        const char* januar;
        const char* mittag;
        const char* früh;
    } fälle[] = {
        {"de_DE", "16.12.2026", "05.01.2027", "12:26:12", "07:05:09"},
        {"en_US", "12/16/2026", "1/5/2027", "12:26:12 PM", "7:05:09 AM"},
        {"en_GB", "16/12/2026", "05/01/2027", "12:26:12", "07:05:09"},
        {"C", "16 Dec 2026", "5 Jan 2027", "12:26:12", "07:05:09"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.ort);
        const QLocale ort(QString::fromLatin1(f.ort));
        EXPECT_EQ(SystemDatum(dezember, ort), U(f.dezember));
        EXPECT_EQ(SystemDatum(januar, ort), U(f.januar));
        EXPECT_EQ(SystemUhrzeit(mittag, ort), U(f.mittag));
        EXPECT_EQ(SystemUhrzeit(früh, ort), U(f.früh));
    }
}

// The German locale where the environment names none, and what the application then reads:
// LC_TIME names de_DE, every other category keeps what LC_ALL gave it.
TEST(Datei, GermanLocaleWhereTheSystemNamesNone)
{
    const locale_t probe = newlocale(LC_TIME_MASK, "de_DE.UTF-8", locale_t(0));
    ASSERT_NE(probe, locale_t(0)) << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh installs it)";
    freelocale(probe);
    const char* namen[] = {"LC_ALL", "LC_TIME", "LANG", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES"};
    std::map<std::string, QByteArray> alt;
    for (const char* n : namen)
        alt[n] = qgetenv(n);
    const QLocale altOrt;
    struct Fall
    {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        bool deutsch;
        const char* lcTimeDanach;
        const char* lcNumericDanach;
    } fälle[] = {
        {"", "", "", true, "de_DE.UTF-8", ""},
        {"", "", "C", true, "de_DE.UTF-8", ""},
        {"", "", "POSIX", true, "de_DE.UTF-8", ""},
        {"", "", "C.UTF-8", true, "de_DE.UTF-8", ""},
        {"", "C", "en_US.UTF-8", true, "de_DE.UTF-8", ""},
        {"C", "", "en_US.UTF-8", true, "de_DE.UTF-8", "C"},
        {"", "", "en_US.UTF-8", false, "", ""},
        {"", "en_GB.UTF-8", "C", false, "en_GB.UTF-8", ""},
        {"en_US.UTF-8", "", "C", false, "", ""},
        {"", "", "de_DE.UTF-8", false, "", ""},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(std::string("LC_ALL=") + f.lcAll + " LC_TIME=" + f.lcTime + " LANG=" + f.lang);
        for (const char* n : namen)
            qunsetenv(n);
        const auto setzen = [](const char* n, const char* w) {
            if (*w)
                qputenv(n, w);
        };
        setzen("LC_ALL", f.lcAll);
        setzen("LC_TIME", f.lcTime);
        setzen("LANG", f.lang);
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(DeutschesGebietsschemaVorgeben(), f.deutsch);
        EXPECT_EQ(QLocale().name(), f.deutsch ? U("de_DE") : U("C"));
        EXPECT_EQ(qgetenv("LC_TIME"), QByteArray(f.lcTime[0] && !f.deutsch ? f.lcTime : f.lcTimeDanach));
        EXPECT_EQ(qgetenv("LC_NUMERIC"), QByteArray(f.lcNumericDanach));
        EXPECT_EQ(qgetenv("LC_ALL"), QByteArray(f.deutsch ? "" : f.lcAll));
        EXPECT_EQ(qgetenv("LANG"), QByteArray(f.lang));
    }
    for (const char* n : namen) {
        if (alt[n].isNull())
            qunsetenv(n);
        else
            qputenv(n, alt[n]);
    }
    QLocale::setDefault(altOrt);
}

// Folders and files for owner data: the default working folder lies in the user's cache
// folder; new folders are 0700, new files 0600, and nothing follows a link.
TEST(Datei, OwnFoldersAndFilesForTheUserAlone)
{
    Testordner dir;
    const QString d = dir.path();
    {
        const QByteArray alt = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(d + "/cache"));
        EXPECT_EQ(StandardArbeitsverzeichnis(), d + "/cache/katavo/");
        if (alt.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", alt);
    }
    auto modus = [](const QString& p) {
        struct stat st;
        return lstat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
    };
    QString grund;
    EXPECT_FALSE(EigenenOrdnerAnlegen(d + "/a/b/c/", false, &grund));
    ASSERT_TRUE(EigenenOrdnerAnlegen(d + "/a/b/c/", true, &grund)) << grund.toStdString();
    EXPECT_EQ(modus(d + "/a"), 0700u);
    EXPECT_EQ(modus(d + "/a/b/c"), 0700u);
    EXPECT_TRUE(EigenerOrdner(d + "/a/b/c"));

    // A link to an own folder is refused, with or without the closing "/"; so is a file.
    ASSERT_TRUE(QFile::link(d + "/a", d + "/link"));
    EXPECT_FALSE(EigenerOrdner(d + "/link/", &grund));
    EXPECT_EQ(grund, QStringLiteral("Der Ordner ist eine Verknüpfung (symbolischer Link)."));
    EXPECT_FALSE(EigenenOrdnerAnlegen(d + "/link", true));

    const int fd = NurBenutzerDateiAnlegen(d + "/a/db");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(modus(d + "/a/db"), 0600u);
    // An existing entry is never opened again, a link not followed.
    EXPECT_LT(NurBenutzerDateiAnlegen(d + "/a/db"), 0);
    ASSERT_TRUE(QFile::link(d + "/a/db", d + "/a/dblink"));
    EXPECT_LT(NurBenutzerDateiAnlegen(d + "/a/dblink"), 0);
    EXPECT_FALSE(NurBenutzerRechte(d + "/a/dblink"));
    QFile f(d + "/a/export.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    chmod(QFile::encodeName(f.fileName()).constData(), 0644);
    EXPECT_TRUE(NurBenutzerRechte(f.fileName()));
    EXPECT_EQ(modus(f.fileName()), 0600u);
}

// A folder is the user's own only when no one else can put another folder in its place: every
// folder on its path (links on the way followed and their targets judged too) belongs to the
// user or root and lets no one else write, unless it is sticky and the next entry is the user's.
TEST(Datei, OwnFolderOnlyOnAPathNoOneElseCanChange)
{
    Testordner dir;
    const QString d = dir.path();
    auto ordner = [](const QString& p, mode_t modus) {
        EXPECT_TRUE(QDir().mkpath(p));
        EXPECT_EQ(chmod(QFile::encodeName(p).constData(), modus), 0);
    };
    struct Fall
    {
        const char* name;
        std::function<QString(const QString& basis)> anlegen;   // answers the folder to judge
        const char* grund;                                      // empty: it is the user's own
    };
    const Fall fälle[] = {
        {"eigen", [&](const QString& b) { ordner(b + "/o/wd", 0700); return b + "/o/wd/"; }, ""},
        {"oben0777",
         [&](const QString& b) { ordner(b + "/o/wd", 0700); ordner(b + "/o", 0777); return b + "/o/wd"; },
         "/o\" auf dem Pfad dürfen andere Benutzer schreiben."},
        {"zwei_oben0775",
         [&](const QString& b) { ordner(b + "/o/p/wd", 0700); ordner(b + "/o", 0775); return b + "/o/p/wd"; },
         "/o\" auf dem Pfad dürfen andere Benutzer schreiben."},
        {"oben1777", [&](const QString& b) { ordner(b + "/o/wd", 0700); ordner(b + "/o", 01777); return b + "/o/wd"; }, ""},
        // A link on the way is followed: what counts is where it leads.
        {"link_in_geteilten",
         [&](const QString& b) {
             ordner(b + "/offen/wd", 0700);
             ordner(b + "/offen", 0777);
             EXPECT_TRUE(QFile::link(b + "/offen", b + "/l"));
             return b + "/l/wd";
         },
         "/offen\" auf dem Pfad dürfen andere Benutzer schreiben."},
        {"link_in_eigenen",
         [&](const QString& b) {
             ordner(b + "/echt/wd", 0700);
             EXPECT_TRUE(QFile::link("echt", b + "/l"));
             return b + "/l/../l/./wd";
         },
         ""},
        {"fehlt", [&](const QString& b) { return b + "/nichts/wd"; }, "nichts\": "},
        // Giving a folder away needs root outside a user namespace: the last cases.
        {"oben_fremd",
         [&](const QString& b) {
             ordner(b + "/o/wd", 0700);
             EXPECT_EQ(AnderemGeben(b + "/o"), QString());
             return b + "/o/wd";
         },
         "/o\" auf dem Pfad gehört einem anderen Benutzer."},
        {"fremd_unter_1777",
         [&](const QString& b) {
             ordner(b + "/o/x/wd", 0700);
             ordner(b + "/o", 01777);
             EXPECT_EQ(AnderemGeben(b + "/o/x"), QString());
             return b + "/o/x/wd";
         },
         "/o/x\" gehört einem anderen Benutzer."},
    };
    // Giving a folder away is tried once, on a folder of its own.
    const QString keinFremder = QDir().mkdir(d + "/probe") ? AnderemGeben(d + "/probe") : QStringLiteral("no folder to try");
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString basis = d + "/" + QString::fromUtf8(f.name);
        ASSERT_TRUE(QDir().mkpath(basis));
        if (std::string_view(f.name).find("fremd") != std::string_view::npos && !keinFremder.isEmpty())
            GTEST_SKIP() << "another user's folder cannot be made here: " << keinFremder.toStdString()
                         << "; the other cases ran";
        QString grund;
        const bool eigen = EigenerOrdner(f.anlegen(basis), &grund);
        EXPECT_EQ(eigen, !*f.grund) << grund.toStdString();
        if (*f.grund) {
            EXPECT_TRUE(grund.contains(QString::fromUtf8(f.grund))) << grund.toStdString();
        }
    }
}

#include "datei_test.moc"

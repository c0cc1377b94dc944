#include "common/zitat.h"
#include <gtest/gtest.h>
#include <functional>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include "common/codepage.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/textdatei.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A program folder of its own with the given settings file, for the time of a test.
struct Programmordner
{
    Testordner dir;
    QString alt = ProgrammOrdner;
    explicit Programmordner(const QByteArray& katavoDat)
    {
        QDir(dir.path()).mkdir("config");
        Anlegen(dir.path() + "/config/Katavo.dat", katavoDat);
        ProgrammOrdner = dir.path();
        EinstellungenCacheLeeren();
    }
    ~Programmordner()
    {
        ProgrammOrdner = alt;
        EinstellungenCacheLeeren();
    }
};
}

TEST(Textdatei, WriteAndReadWindows1252WithCrLf)
{
    Testordner dir;
    const QString p = dir.filePath("a.txt");
    DateiSchreiben(p, QString::fromUtf8("Flurstück 12/3 – Größe €"));
    EXPECT_EQ(Bytes(p), QByteArray("Flurst\xFC" "ck 12/3 \x96 Gr\xF6\xDF" "e \x80\r\n"));
    EXPECT_EQ(DateiLesen(p), QString::fromUtf8("Flurstück 12/3 – Größe €\r\n"));

    DateiSchreiben(p, "ersetzt", 1);   // suppressed
    EXPECT_EQ(DateiLesen(p), QString::fromUtf8("Flurstück 12/3 – Größe €\r\n"));
    DateiSchreiben(p, "neu");
    EXPECT_EQ(Bytes(p), "neu\r\n");

    EXPECT_EQ(DateiLesen(dir.filePath("fehlt")), QString());
    EXPECT_EQ(DateiLesen(dir.path()), QString());
    EXPECT_THROW(DateiSchreiben(dir.filePath("fehlt/a.txt"), "x"), DateiFehler);
}

TEST(Textdatei, AppendingProtocols)
{
    Testordner dir;
    const QString p = dir.filePath("import.prn");
    DateiAnhängen(p, "nicht", 1);
    DateiAnhängen(QString(), "nicht");
    EXPECT_FALSE(QFile::exists(p));
    DateiAnhängen(p, QString::fromUtf8("Zeile ä"));
    EXPECT_EQ(Bytes(p), "Zeile \xE4\r\n");
    ListeAnDateiAnhängen(p, {"b", "c"});
    ListeAnDateiAnhängen(p, {"nicht"}, 1);
    EXPECT_EQ(Bytes(p), "Zeile \xE4\r\nb\r\nc\r\n");
    EXPECT_THROW(DateiAnhängen(dir.filePath("fehlt/x.prn"), "x"), DateiFehler);
}

// In a folder every user may write into, a co-user can plant something at a protocol's
// name: a link (to a file the user later runs, or to nowhere, where the append would create
// the file), a FIFO, a file of their own or a second name of another file. Nothing is
// appended to any of them: the append throws (the caller puts its protocol elsewhere) and
// what was planted, and where it leads, stays as it was. A new protocol gets the mode of
// any new file of the user.
TEST(Textdatei, AppendingOnlyToARegularFileOfTheUsersOwn)
{
    Testordner dir;
    const QString geteilt = dir.filePath("geteilt");
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    const QString draußen = dir.filePath("draussen.sh");
    Anlegen(draußen, "echo\n");
    const mode_t alteMaske = umask(027);
    const QString neu = geteilt + "/neu.prn";
    DateiAnhängen(neu, "a");
    DateiAnhängen(neu, "b");
    EXPECT_EQ(Bytes(neu), "a\r\nb\r\n");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(neu).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    umask(alteMaske);

    const QString link = geteilt + "/link.prn", insLeere = geteilt + "/leer.prn", fifo = geteilt + "/fifo.prn",
                  fremd = geteilt + "/fremd.prn", zweitName = geteilt + "/zweit.prn";
    const QString leereZiel = dir.filePath("neu_angelegt");
    ASSERT_TRUE(QFile::link(draußen, link));
    ASSERT_TRUE(QFile::link(leereZiel, insLeere));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    Anlegen(fremd, "fremd\n");
    // Giving a file away needs root (as the tests run here); otherwise that case is left out.
    QStringList geplant = {link, insLeere, fifo, zweitName};
    if (chown(QFile::encodeName(fremd).constData(), geteuid() + 4711, getegid()) == 0)
        geplant << fremd;
    ASSERT_EQ(::link(QFile::encodeName(draußen).constData(), QFile::encodeName(zweitName).constData()), 0);
    for (const QString& p : geplant) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_THROW(DateiAnhängen(p, "rm -rf ~"), DateiFehler);
        EXPECT_THROW(ListeAnDateiAnhängen(p, {"rm -rf ~"}), DateiFehler);
        EXPECT_THROW(BytesAnDateiAnhängen(p, "rm -rf ~"), DateiFehler);
    }
    EXPECT_EQ(Bytes(draußen), "echo\n");
    EXPECT_EQ(Bytes(fremd), "fremd\n");
    EXPECT_FALSE(QFile::exists(leereZiel));
    try {
        DateiAnhängen(link, "x");
    } catch (const DateiFehler& e) {
        EXPECT_TRUE(e.Beschreibung().contains(PfadText(link))) << e.Beschreibung().toStdString();
    }
}

TEST(Textdatei, PuttingLinesInFrontKeepsOneEmptyLine)
{
    Testordner dir;
    const QString p = dir.filePath("_MAP-Anfrage.prn");
    DateiTextVoranstellen(p, "eins");
    EXPECT_EQ(Bytes(p), "eins\r\n\r\n");
    DateiTextVoranstellen(p, "zwei");
    EXPECT_EQ(Bytes(p), "zwei\r\neins\r\n\r\n");
    DateiTextVoranstellen(p, "drei");
    EXPECT_EQ(Bytes(p), "drei\r\nzwei\r\neins\r\n\r\n");
    DateiTextVoranstellen(p, "nicht", 1);
    EXPECT_EQ(Bytes(p), "drei\r\nzwei\r\neins\r\n\r\n");

    const QString q = dir.filePath("statistik.dat");
    Anlegen(q, "alt\r\n");
    DateiTextVoranstellen(q, "neu");
    EXPECT_EQ(Bytes(q), "neu\r\nalt\r\n\r\n");
}

// In a folder every user may write into, a co-user can plant at a newest-first protocol's
// name a link to a private file of the user, a second name of one, a FIFO or a file of their
// own. None of them is read: the line starts a new file in its place, the caller learns why,
// and the private file stays as it was. A link swapped in after the old content was read is
// replaced, never written through.
TEST(Textdatei, PuttingInFrontReadsOnlyARegularFileOfTheUsersOwn)
{
    Testordner dir;
    const QString privat = dir.filePath("privat");
    const QString geteilt = dir.filePath("geteilt");
    ASSERT_TRUE(QDir().mkpath(privat));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    const QString login = privat + "/login.key";
    Anlegen(login, "nutzer|geheim\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(login).constData(), 0600), 0);
    auto unberührt = [&] {
        struct stat st {};
        EXPECT_EQ(lstat(QFile::encodeName(login).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_EQ(Bytes(login), "nutzer|geheim\r\n");
    };

    // The user's own file is kept, and says nothing.
    const QString eigen = geteilt + "/eigen.dat";
    Anlegen(eigen, "alt\r\n\r\n");
    QString gesagt = "?";
    DateiTextVoranstellen(eigen, "neu", 0, &gesagt);
    EXPECT_EQ(gesagt, QString());
    EXPECT_EQ(Bytes(eigen), "neu\r\nalt\r\n\r\n");

    // Swapped for a link to the private file between the read and the write: the link is
    // replaced by the new file, which holds only what was read from the user's own file.
    VoranstellenZwischenschritt = [&](const QString& p) {
        ASSERT_TRUE(QFile::remove(p));
        ASSERT_TRUE(QFile::link(login, p));
    };
    DateiTextVoranstellen(eigen, "neuer", 0, &gesagt);
    VoranstellenZwischenschritt = nullptr;
    EXPECT_FALSE(QFileInfo(eigen).isSymLink());
    EXPECT_EQ(Bytes(eigen), "neuer\r\nneu\r\nalt\r\n\r\n");
    unberührt();

    struct Fall
    {
        const char* name;
        std::function<bool(const QString&)> pflanzen;   // false: cannot be made here
        const char* grund;
    };
    const Fall fälle[] = {
        {"link", [&](const QString& p) { return QFile::link(login, p); }, "ein Link"},
        {"link ins Leere", [&](const QString& p) { return QFile::link(privat + "/neu", p); }, "ein Link"},
        {"fifo", [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0666) == 0; },
         "keine gewöhnliche Datei"},
        {"zweiter Name",
         [&](const QString& p) { return ::link(QFile::encodeName(login).constData(), QFile::encodeName(p).constData()) == 0; },
         "weitere Namen"},
        // Giving a file away needs root (as the tests run here): the last case.
        {"fremd",
         [](const QString& p) {
             Anlegen(p, "fremd\r\n");
             return chown(QFile::encodeName(p).constData(), 65534, 65534) == 0;
         },
         "anderen Benutzer"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString p = geteilt + "/" + f.name + ".dat";
        if (!f.pflanzen(p)) {
            ASSERT_STREQ(f.name, "fremd");
            GTEST_SKIP() << "another user's file needs root to be made (chown); the other cases ran";
        }
        QString grund;
        DateiTextVoranstellen(p, "neu", 0, &grund);
        EXPECT_TRUE(grund.contains(QString::fromUtf8(f.grund))) << grund.toStdString();
        EXPECT_EQ(Bytes(p), "neu\r\n\r\n");
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_nlink, nlink_t(1));
        unberührt();
    }
    EXPECT_FALSE(QFile::exists(privat + "/neu"));
}

TEST(Textdatei, LineAccess)
{
    Testordner dir;
    const QString p = dir.filePath("z.txt");
    // CR LF, a lone CR and a lone LF all end a line
    Anlegen(p, "eins\r\nzwei\rdrei\nvier\r\n\r\nsechs");
    struct { qint64 n; QString zeile; } fälle[] = {
        {0, ""}, {-1, ""}, {1, "eins"}, {2, "zwei"}, {3, "drei"}, {4, "vier"}, {5, ""}, {6, "sechs"}, {7, ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(DateiZeileN(p, f.n), f.zeile) << f.n;
    EXPECT_EQ(DateiZeileN(dir.filePath("fehlt"), 1), QString());

    EXPECT_EQ(DateiAnfangLesen(p, 500), "einszweidreiviersechs");
    EXPECT_EQ(DateiAnfangLesen(p, 2), "einszwei");
    EXPECT_EQ(DateiAnfangLesen(dir.filePath("fehlt"), 500), QString());

    const QString q = dir.filePath("l.txt");
    Anlegen(q, "a\r\nb\r\n");
    EXPECT_EQ(DateiZeilenLesen(q), QStringList({"a", "b", ""}));
    Anlegen(q, "a\nb");
    EXPECT_EQ(DateiZeilenLesen(q), QStringList({"a", "b"}));
    EXPECT_TRUE(DateiZeilenLesen(dir.filePath("fehlt")).isEmpty());
}

TEST(Textdatei, RawLinesEndAtEveryLineEndAlsoAcrossBlocks)
{
    // The first line fills the 1 MB block but for its CR, so the CR LF is split between two
    // blocks; a lone CR, a lone LF, an empty line and a last line without end follow.
    const std::string lang(size_t(1 << 20) - 1, 'x');
    QByteArray daten = QByteArray::fromStdString(lang + "\r\nB\rC\n\r\nD");
    QBuffer quelle(&daten);
    ASSERT_TRUE(quelle.open(QIODevice::ReadOnly));
    std::vector<std::string> zeilen;
    ASSERT_TRUE(RohzeilenLesen(quelle, [&](std::string_view z) { zeilen.emplace_back(z); }));
    const std::vector<std::string> erwartet = {lang, "B", "C", "", "D"};
    EXPECT_EQ(zeilen, erwartet);
}

TEST(Textdatei, HeadIsFilledWithBlanks)
{
    Testordner dir;
    const QString p = dir.filePath("k.xml");
    Anlegen(p, "0123456789");
    QString kopf = DateiKopfLesen(p);
    EXPECT_EQ(kopf.size(), 64000);
    EXPECT_EQ(kopf.left(10), "0123456789");
    EXPECT_EQ(kopf.mid(10), QString(63990, ' '));
    Anlegen(p, QByteArray(70000, 'x'));
    EXPECT_EQ(DateiKopfLesen(p), QString(64000, 'x'));
    EXPECT_EQ(DateiKopfLesen(dir.filePath("fehlt")), QString());
}

TEST(Textdatei, SearchesInLargeFiles)
{
    Testordner dir;
    const QString p = dir.filePath("nas.xml");
    Anlegen(p, "<kopf>\r\n<x>GRS80_h</x>\r\n<a>DE_DHHN2016_NH DE_DHHN92_NH</a>  <antragsnr>A-123</antragsnr> weiter\r\n");
    const QString liste = "DE_DHHN92_NH,DE_DHHN2016_NH,GRS80_h";
    EXPECT_EQ(DateiSucheListenelement(p, liste, 0), "GRS80_h");
    EXPECT_EQ(DateiSucheListenelement(p, "DE_DHHN92_NH,DE_DHHN2016_NH", 0), "DE_DHHN92_NH");  // list order counts
    EXPECT_EQ(DateiSucheListenelement(p, "DE_DHHN92_NH,DE_DHHN2016_NH", 2), "");            // two lines examined
    EXPECT_EQ(DateiSucheListenelement(p, "fehlt", 0), "");
    EXPECT_EQ(DateiSucheListenelement(dir.filePath("fehlt"), liste, 0), "");

    EXPECT_EQ(DateiSucheZeile(p, "<antragsnr>", 50, 100000), "<antragsnr>A-123</antragsnr> weiter");
    EXPECT_EQ(DateiSucheZeile(p, "<antragsnr>", 16, 0), "<antragsnr>A-123");
    EXPECT_EQ(DateiSucheZeile(p, "<antragsnr>", 50, 2), "ohne");
    EXPECT_EQ(DateiSucheZeile(p, "<ANTRAGSNR>", 50, 0), "ohne");
    EXPECT_EQ(DateiSucheZeile(dir.filePath("fehlt"), "<antragsnr>", 50, 0), "ohne");
}

TEST(Textdatei, TextAndNameCleaning)
{
    EXPECT_EQ(LeerzeilenEntfernen("a\r\n\r\n   \r\n b\r\n\tc"), "a\r\n b\r\n\tc\r\n");
    EXPECT_EQ(LeerzeilenEntfernen(""), "");
    EXPECT_EQ(DateinameBereinigen("Flur 1: Teil?*a\\b/c^d\"e<f>g|h", "_"), "Flur 1_ Teil__a_b_c_d_e_f_g_h");
    EXPECT_EQ(DateinameBereinigen("a:b", ""), "ab");
    EXPECT_EQ(DateinameBereinigen(QString("a\tb"), "_"), QString("a\tb"));
}

TEST(Textdatei, PathsKeepTheirCase)
{
    {
        Programmordner ohne("tempArbeitsverzeichnis =\r\n");
        EXPECT_EQ(PfadNormalisieren("/Daten/ALKIS/Flur.XML"), "/Daten/ALKIS/Flur.XML");
        EXPECT_EQ(PfadNormalisieren("C:\\Daten\\Flur.xml"), "C:/Daten/Flur.xml");
    }
    Programmordner mit("PfadUmleitungen = //Server/Freigabe/|/mnt/d/;\\\\srv2\\geo\\|/mnt/m/\r\n");
    EXPECT_EQ(PfadNormalisieren("//SERVER/freigabe/Katavo/Config"), "/mnt/d/Katavo/Config");
    EXPECT_EQ(PfadNormalisieren("\\\\srv2\\GEO\\Karten\\A.tif"), "/mnt/m/Karten/A.tif");
    EXPECT_EQ(PfadNormalisieren("/home/Nutzer/A.txt"), "/home/Nutzer/A.txt");
}

TEST(Textdatei, FolderListingAndWriteTest)
{
    Testordner dir;
    QDir(dir.path()).mkdir("unter");
    EXPECT_EQ(VerzeichnisListe(dir.path()), QStringList({""}));
    EXPECT_EQ(VerzeichnisListe(dir.filePath("fehlt")), QStringList({""}));
    Anlegen(dir.filePath("b.txt"), "");
    Anlegen(dir.filePath("A.dat"), "");
    Anlegen(dir.filePath(".versteckt"), "");
    EXPECT_EQ(VerzeichnisListe(dir.path()), QStringList({"A.dat", "b.txt"}));

    const QString test = dir.filePath("###schreibrecht###");
    EXPECT_TRUE(SchreibrechtPrüfen(test));
    EXPECT_FALSE(QFile::exists(test));
    EXPECT_FALSE(SchreibrechtPrüfen(dir.filePath("fehlt/###schreibrecht###")));
}

TEST(Textdatei, WaitingForProgramsKeepsTheEventLoopRunning)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    // arguments go to the program as they are, never through a shell's parsing
    EXPECT_EQ(ProgrammAusführen("sh", {"-c", "sleep 0.3; test \"$1\" = 'a; rm -rf x' && exit 3", "sh", "a; rm -rf x"}), 3);
    EXPECT_GE(ticks, 1);  // without the event loop no tick could fire at all
    EXPECT_EQ(ProgrammAusführen("/gibt/es/nicht", {}), -1);

    // The clock starts before the program: it cannot end sooner than its 0.3 s after that.
    QElapsedTimer uhr;
    uhr.start();
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached("sleep", {"0.3"}, QString(), &pid));
    ProzessAbwarten(pid);
    EXPECT_GE(uhr.elapsed(), 250);
}

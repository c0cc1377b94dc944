// Backup and restore of the configuration folder as ZIP; hostile archives are refused.
#include "hauptfenster_hilfe.h"

#include "common/zitat.h"
#include "mainwindow/konfigsicherung.h"
#include "support/testordner.h"

#include <QDirIterator>
#include <QProcess>
#include <map>
#include <sys/stat.h>
#include <zip.h>

namespace {

// An archive with the given entries (name, content), written with libzip itself.
void ArchivSchreiben(const QString& pfad, const std::vector<std::pair<std::string, std::string>>& einträge)
{
    int code = 0;
    zip_t* z = zip_open(pfad.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, inhalt] : einträge) {
        auto* puffer = static_cast<char*>(malloc(inhalt.size() + 1));
        memcpy(puffer, inhalt.data(), inhalt.size());
        zip_source_t* s = zip_source_buffer(z, puffer, inhalt.size(), 1);
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

TEST(Konfigsicherung, RundreiseMitUnterordnernUndFremdemLeser)
{
    Testordner dir;
    const QString config = dir.path() + "/config";
    QDir().mkpath(config + "/vorlagen");
    DateiAnlegen(config + "/Katavo.dat", "a=b\r\n");
    DateiAnlegen(config + "/vorlagen/Auszug.docx", "docx");
    const QString zip = dir.path() + "/s.zip";
    const SicherungsErgebnis s = KonfigurationSichern(config, zip);
    ASSERT_TRUE(s.ok) << s.text.toStdString();
    EXPECT_EQ(s.dateien, 2);
    // Another reader sees the entries under their relative paths.
    QProcess unzip;
    unzip.start("python3", {"-c", "import sys,zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))", zip});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.readAllStandardOutput().trimmed(), QByteArray("['Katavo.dat', 'vorlagen/Auszug.docx']"));

    const QString ziel = dir.path() + "/zurück";
    const SicherungsErgebnis r = KonfigurationZurücklesen(zip, ziel);
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    QFile f(ziel + "/vorlagen/Auszug.docx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("docx"));
}

TEST(Konfigsicherung, FeindlicheArchiveWerdenAbgewiesen)
{
    // the message names the entry escaped as every name: a backslash of it twice
    const struct { const char* fall; std::string name; const char* gezeigt; } böse[] = {
        {"punktpunkt", "../ausserhalb.txt", "../ausserhalb.txt"},
        {"tief", "unter/../../ausserhalb.txt", "unter/../../ausserhalb.txt"},
        {"absolut", "/tmp/katavo-boese.txt", "/tmp/katavo-boese.txt"},
        {"rueckstrich", "..\\ausserhalb.txt", "..\\\\ausserhalb.txt"},
        {"laufwerk", "C:/Windows/boese.txt", "C:/Windows/boese.txt"}};
    for (const auto& [fall, name, gezeigt] : böse) {
        Testordner dir;
        const QString config = dir.path() + "/config";
        QDir().mkpath(config);
        DateiAnlegen(config + "/Katavo.dat", "alt");
        const QString zip = dir.path() + "/b.zip";
        // The harmless entry comes first: nothing at all may be written.
        ArchivSchreiben(zip, {{"Katavo.dat", "neu"}, {name, "boese"}});
        const SicherungsErgebnis r = KonfigurationZurücklesen(zip, config);
        EXPECT_FALSE(r.ok) << fall;
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(gezeigt))) << fall << ": " << r.text.toStdString();
        QFile f(config + "/Katavo.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("alt")) << fall;
        EXPECT_FALSE(QFile::exists(dir.path() + "/ausserhalb.txt")) << fall;
        EXPECT_FALSE(QFile::exists("/tmp/katavo-boese.txt")) << fall;
    }
    EXPECT_TRUE(ZipEintragSicher("vorlagen/a.dat"));
    EXPECT_TRUE(ZipEintragSicher("a..b.dat"));
}

TEST(Konfigsicherung, ErsterFehlschlagenderSchrittWirdGemeldet)
{
    Testordner dir;
    // Not an archive at all: the open step.
    DateiAnlegen(dir.path() + "/kein.zip", "kein Archiv");
    SicherungsErgebnis r = KonfigurationZurücklesen(dir.path() + "/kein.zip", dir.path() + "/config");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.titel, QStringLiteral("Fehler beim Zip-Datei öffnen!   "));
    // A target below a file: the extraction step, before any further entry.
    ArchivSchreiben(dir.path() + "/gut.zip", {{"a.dat", "1"}, {"b.dat", "2"}});
    DateiAnlegen(dir.path() + "/datei");
    r = KonfigurationZurücklesen(dir.path() + "/gut.zip", dir.path() + "/datei/config");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.titel, QStringLiteral("Fehler beim Daten zusammenstellen!   "));
    EXPECT_EQ(r.dateien, 0);
    // An entry below a file of the archive, as a folder and as a file in it: the folder is
    // named escaped ("&", a backslash, a line feed, a right-to-left override; an archive's
    // names in UTF-8 hold no terminal's controls).
    const std::string roh = "x&\\\n\xe2\x80\xae" "y";
    for (const std::string& darunter : {roh + "/", roh + "/b.dat"}) {
        SCOPED_TRACE(darunter);
        ArchivSchreiben(dir.path() + "/unter.zip", {{roh, "1"}, {darunter, "2"}});
        r = KonfigurationZurücklesen(dir.path() + "/unter.zip", dir.path() + "/config");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.text.contains(PfadText(QStringLiteral("/") + QString::fromStdString(roh)))) << r.text.toStdString();
    }
    // The backup into a folder that does not exist: the write step.
    QDir().mkpath(dir.path() + "/config");
    r = KonfigurationSichern(dir.path() + "/config", dir.path() + "/leer.zip");   // nothing to back up
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(dir.path() + "/leer.zip"));
    DateiAnlegen(dir.path() + "/config/a.dat");
    r = KonfigurationSichern(dir.path() + "/config", dir.path() + "/fehlt/s.zip");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.titel.isEmpty());
}

// The files of a folder with their contents, to see that a failed restore changed nothing.
std::map<QString, QByteArray> Inhalt(const QString& ordner)
{
    std::map<QString, QByteArray> m;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        m[QDir(ordner).relativeFilePath(f.fileName())] = f.readAll();
    }
    return m;
}

// Access data never go into a backup, and the archive is for the user alone.
TEST(Konfigsicherung, SicherungOhneZugangsdatenUndNurFürDenBenutzer)
{
    Testordner dir;
    const QString config = dir.path() + "/config";
    QDir().mkpath(config);
    DateiAnlegen(config + "/Katavo.dat", "a=b\r\n");
    for (const char* n : {"/wfs.key", "/wfs.key.migriert", "/WFS.KEY", "/wfs-zugang"})
        DateiAnlegen(config + n, "geheim");
    const QString zip = dir.path() + "/s.zip";
    DateiAnlegen(zip, "alte Sicherung");
    chmod(QFile::encodeName(zip).constData(), 0644);
    const mode_t alt = umask(0);
    const SicherungsErgebnis s = KonfigurationSichern(config, zip);
    umask(alt);
    ASSERT_TRUE(s.ok) << s.text.toStdString();
    EXPECT_EQ(s.dateien, 1);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(zip).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"s.zip"}));
    QProcess unzip;
    unzip.start("python3", {"-c", "import sys,zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist())", zip});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.readAllStandardOutput().trimmed(), QByteArray("['Katavo.dat']"));
}

// A restore either takes every entry or none: an oversized entry (whatever its header
// says), a packed bomb or a damaged entry leave the folder byte for byte as it was.
TEST(Konfigsicherung, ZurücklesenGanzOderGarNicht)
{
    Testordner dir;
    const QString config = dir.path() + "/config";
    QDir().mkpath(config + "/vorlagen");
    DateiAnlegen(config + "/Katavo.dat", "alt=1\r\n");
    DateiAnlegen(config + "/vorlagen/a.docx", "alt");
    const auto vorher = Inhalt(config);
    const std::string nullen(3 << 20, '\0');

    // The second entry is stored unpacked; one byte of its data changed breaks its CRC.
    const QString kaputt = dir.path() + "/kaputt.zip";
    {
        int code = 0;
        zip_t* z = zip_open(kaputt.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        static const char eins[] = "neu=1\r\n";
        static const char zwei[] = "ZWEITER-EINTRAG-INHALT";
        zip_int64_t a = zip_file_add(z, "Katavo.dat", zip_source_buffer(z, eins, sizeof eins - 1, 0), 0);
        zip_int64_t b = zip_file_add(z, "vorlagen/a.docx", zip_source_buffer(z, zwei, sizeof zwei - 1, 0), 0);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        zip_set_file_compression(z, zip_uint64_t(b), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(z), 0);
        QFile f(kaputt);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray daten = f.readAll();
        const qsizetype stelle = daten.indexOf("ZWEITER");
        ASSERT_GT(stelle, 0);
        daten[stelle] = 'X';
        f.seek(0);
        f.write(daten);
    }
    // Stored unpacked, the header's size made small: only the bytes read can tell.
    const QString gelogen = dir.path() + "/gelogen.zip";
    {
        const std::string groß(2 << 20, 'a');
        ArchivSchreiben(gelogen, {{"Katavo.dat", "neu"}, {"gross.dat", groß}});
    }

    const QString bombe = dir.path() + "/bombe.zip";
    ArchivSchreiben(bombe, {{"Katavo.dat", "neu"}, {"bombe.dat", nullen}});
    const QString groß = dir.path() + "/gross.zip";
    ArchivSchreiben(groß, {{"Katavo.dat", "neu"}, {"gross.dat", nullen}});

    struct Fall
    {
        const char* name;
        QString zip;
        SicherungsGrenzen grenzen;
        const char* meldung;
    };
    SicherungsGrenzen klein;
    klein.eintrag = 1 << 20;
    klein.verhältnis = 1e9;
    SicherungsGrenzen knapp;
    knapp.gesamt = (3 << 20) - 1;
    knapp.verhältnis = 1e9;
    for (const Fall& fall : {Fall{"bombe", bombe, {}, "ungewöhnlich stark gepackt"},
                             Fall{"zu_gross", groß, klein, "ist zu groß"},
                             Fall{"zusammen_zu_gross", groß, knapp, "ist zu groß"},
                             Fall{"kaputt", kaputt, {}, "Lesefehler im Archiv"}}) {
        const SicherungsErgebnis r = KonfigurationZurücklesen(fall.zip, config, fall.grenzen);
        EXPECT_FALSE(r.ok) << fall.name;
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(fall.meldung))) << fall.name << ": " << r.text.toStdString();
        EXPECT_TRUE(r.text.endsWith(QStringLiteral("Es wurde nichts zurückgelesen!   "))) << fall.name;
        EXPECT_EQ(Inhalt(config), vorher) << fall.name;
        // No staging folder is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"config"}))
            << fall.name;
    }

    // The header claims a small size: the bytes unpacked are counted all the same.
    {
        QFile f(gelogen);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray daten = f.readAll();
        // Uncompressed size (offset 22 in the local header, 24 in the central one) of "gross.dat".
        for (const QByteArray& kopf : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
            const int versatz = kopf[2] == 3 ? 22 : 24;
            const int namenVersatz = kopf[2] == 3 ? 30 : 46;
            for (qsizetype i = daten.indexOf(kopf); i >= 0; i = daten.indexOf(kopf, i + 4))
                if (daten.mid(i + namenVersatz, 9) == "gross.dat") {
                    const char klein4[4] = {0x10, 0, 0, 0};
                    daten.replace(i + versatz, 4, klein4, 4);
                }
        }
        f.seek(0);
        f.write(daten);
    }
    SicherungsGrenzen eng;
    eng.eintrag = 1 << 20;
    eng.verhältnis = 1e9;
    const SicherungsErgebnis r = KonfigurationZurücklesen(gelogen, config, eng);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Inhalt(config), vorher) << r.text.toStdString();

    // A sound archive replaces the files.
    const QString gut = dir.path() + "/gut.zip";
    ArchivSchreiben(gut, {{"Katavo.dat", "neu=1\r\n"}, {"vorlagen/a.docx", "neu"}, {"neu/b.dat", "b"}});
    const SicherungsErgebnis ok = KonfigurationZurücklesen(gut, config);
    ASSERT_TRUE(ok.ok) << ok.text.toStdString();
    EXPECT_EQ(ok.dateien, 3);
    EXPECT_EQ(Inhalt(config), (std::map<QString, QByteArray>{
                                  {"Katavo.dat", "neu=1\r\n"}, {"vorlagen/a.docx", "neu"}, {"neu/b.dat", "b"}}));
}

}  // namespace

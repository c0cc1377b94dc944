// Backup and restore of the configuration folder as ZIP; hostile archives are refused.
#include "hauptfenster_hilfe.h"

#include "mainwindow/konfigsicherung.h"

#include <QProcess>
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
    QTemporaryDir dir;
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
    const std::pair<const char*, std::string> böse[] = {
        {"punktpunkt", "../ausserhalb.txt"},
        {"tief", "unter/../../ausserhalb.txt"},
        {"absolut", "/tmp/katavo-boese.txt"},
        {"rueckstrich", "..\\ausserhalb.txt"},
        {"laufwerk", "C:/Windows/boese.txt"}};
    for (const auto& [fall, name] : böse) {
        QTemporaryDir dir;
        const QString config = dir.path() + "/config";
        QDir().mkpath(config);
        DateiAnlegen(config + "/Katavo.dat", "alt");
        const QString zip = dir.path() + "/b.zip";
        // The harmless entry comes first: nothing at all may be written.
        ArchivSchreiben(zip, {{"Katavo.dat", "neu"}, {name, "boese"}});
        const SicherungsErgebnis r = KonfigurationZurücklesen(zip, config);
        EXPECT_FALSE(r.ok) << fall;
        EXPECT_TRUE(r.text.contains(QString::fromStdString(name))) << fall;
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
    QTemporaryDir dir;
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

}  // namespace

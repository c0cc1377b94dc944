// The offer to empty the working directory: the 10000-file bound, the answer, and the files
// in use that stay.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/arbeitsordner.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

void Füllen(const QString& ordner, int n)
{
    for (int i = 0; i < n; ++i) {
        QFile f(ordner + QStringLiteral("/t%1.tmp").arg(i));
        f.open(QIODevice::WriteOnly);
    }
}

}  // namespace

TEST(Arbeitsordner, GrenzeAntwortUndDateienInBenutzung)
{
    Testordner dir;
    Füllen(dir.path(), 9997);
    for (const char* n : {"alkis.sqlite", "alkis.sqlite-journal", "katavo-4711.lock"}) {
        QFile f(dir.filePath(n));
        f.open(QIODevice::WriteOnly);
    }
    QDir(dir.path()).mkdir("unter");
    QFile(dir.filePath("unter/bleibt.txt")).open(QIODevice::WriteOnly);
    QStringList fragen;
    Aufräumumgebung u;
    u.ordner = dir.path();
    u.behalten = {dir.filePath("alkis.sqlite")};
    u.frage = [&](const QString& t) { fragen << t; return false; };
    // 10000 files do not ask, 10001 do; No keeps them all.
    EXPECT_EQ(ArbeitsverzeichnisAufräumen(u), -1);
    EXPECT_TRUE(fragen.isEmpty());
    QFile(dir.filePath("eine.tmp")).open(QIODevice::WriteOnly);
    EXPECT_EQ(ArbeitsverzeichnisAufräumen(u), 0);
    ASSERT_EQ(fragen.size(), 1);
    EXPECT_EQ(fragen[0], "Im temporären Verzeichnis wurden über 10001 Dateien vorgefunden!\nAlle Dateien löschen?   ");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 10001);

    // Another instance in the folder: no question.
    u.andereInstanz = true;
    EXPECT_EQ(ArbeitsverzeichnisAufräumen(u), -1);
    EXPECT_EQ(fragen.size(), 1);

    u.andereInstanz = false;
    u.frage = [](const QString&) { return true; };
    EXPECT_EQ(ArbeitsverzeichnisAufräumen(u), 9998);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"alkis.sqlite", "alkis.sqlite-journal", "katavo-4711.lock"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("unter/bleibt.txt")));
}

// The map window asks through the message service, as every box does: its question in German
// with "Ja" and "Nein", and "Nein" where no one answers, so that nothing is removed.
TEST(Arbeitsordner, DieKarteFragtÜberDenMeldungsdienst)
{
    using namespace kartentest;
    Testordner dir;
    Füllen(dir.path(), 10001);
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    KarteEinrichten();
    StummerDienst();
    Dienst().einträge.clear();
    {
        FormMap karte;
        karte.Form_Load();
        LadezeitgeberAblaufen(karte);
    }
    tempArbeitsverzeichnis = vorher;
    QStringList fragen;
    for (const auto& e : Dienst().einträge)
        if (e.text.contains(QStringLiteral("Dateien vorgefunden")))
            fragen << e.titel + QStringLiteral(": ") + e.text;
    EXPECT_EQ(fragen, QStringList{U("Katavo: Im temporären Verzeichnis wurden über 10001 Dateien vorgefunden!\n"
                                    "Alle Dateien löschen?   ")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 10001);
}

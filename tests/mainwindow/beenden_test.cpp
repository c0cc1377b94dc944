#include "hauptfenster_hilfe.h"

#include "common/atomar.h"
#include "common/zahlenformat.h"
#include "mainwindow/beenden.h"
#include "nasimport/nasstatus.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>

namespace {

class Beenden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        tempArbeitsverzeichnis = dir.path() + QStringLiteral("/");
        ASSERT_TRUE(InstanzSperre().Sperren(tempArbeitsverzeichnis));
        u.prozessEnde = [this](int code) { endeCode = code; };
        u.spaltenbreitenSpeichern = [this] { ++breiten; };
    }
    void TearDown() override
    {
        ALKISDatenbankDatei.clear();
        SchalterZurücksetzen();
    }
    QTemporaryDir dir;
    BeendenUmgebung u;
    int endeCode = -1;
    int breiten = 0;
};

TEST_F(Beenden, NeinÄndertNichts)
{
    DateiAnlegen(dir.path() + "/_tmpDAOdbFile1.sqlite");
    Dienst().antworten.push_back(Antwort::Nein);
    EXPECT_FALSE(Beenden_Click(u));
    EXPECT_EQ(Dienst().LetzterText(), BeendenFrage);
    EXPECT_EQ(endeCode, -1);
    EXPECT_EQ(breiten, 0);
    EXPECT_FALSE(ProgrammBeendet);
    EXPECT_TRUE(QFile::exists(dir.path() + "/_tmpDAOdbFile1.sqlite"));
}

TEST_F(Beenden, StapellaufOhneFrageUndEigeneDateienWeg)
{
    BatchStill = true;
    ProgrammExitCode = 3;
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile20240101000000.sqlite");
    for (const char* n : {"_tmpDAOdbFile20240101000000.sqlite", "_tmpDAOdbFile20240101000000.sqlite-journal",
                          "_tmpDAOdbFile19990101000000.sqlite", "_tmp_DAODB_QGIS_1.sqlite", "tmp_dao_GGVis.out",
                          "tmp_dao_Gaz.xml", "eigene_notiz.txt"})
        DateiAnlegen(dir.path() + "/" + n);
    EXPECT_TRUE(Beenden_Click(u));
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(endeCode, 3);
    EXPECT_EQ(breiten, 1);
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files);
    übrig.sort();
    // The gazetteer files are the start-up's to delete; the lock is released.
    EXPECT_EQ(übrig, QStringList({"eigene_notiz.txt", "tmp_dao_Gaz.xml"}));
}

TEST_F(Beenden, NebenAndererInstanzNurDieEigeneDatenbank)
{
    QLockFile andere(dir.path() + "/katavo-1.lock");
    ASSERT_TRUE(andere.tryLock(0));
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile2.sqlite");
    DateiAnlegen(dir.path() + "/_tmpDAOdbFile1.sqlite");   // the other instance's
    DateiAnlegen(dir.path() + "/_tmpDAOdbFile2.sqlite");
    Dienst().antworten.push_back(Antwort::Ja);
    EXPECT_TRUE(Beenden_Click(u));
    EXPECT_TRUE(QFile::exists(dir.path() + "/_tmpDAOdbFile1.sqlite"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/_tmpDAOdbFile2.sqlite"));
}

TEST_F(Beenden, EigeneExportdateienWegDieEinesLaufendenProzessesBleiben)
{
    QProcess läuft;
    läuft.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(läuft.waitForStarted());
    const QString selbst = QString::number(QCoreApplication::applicationPid()),
                  lebt = QString::number(läuft.processId());
    auto namen = [](const QString& pid) {
        return QStringList{"_tmp_DAO_ALKISout_20240101120000123_" + pid + ".sqlite.punkte",
                           "tmp_dao_dxf_export_01012024120000_" + pid + "_ff.sqlite",
                           "tmp_dao_Gaz_" + pid + ".sqlite", "#MapSpeichernAsBitmap#_" + pid + ".png",
                           "_tmp_DAODB_QGIS_20240101120000_" + pid + ".sqlite",
                           "WebServiceAnfrage_" + pid + ".dat"};
    };
    for (const QString& pid : {selbst, lebt})
        for (const QString& n : namen(pid))
            DateiAnlegen(dir.path() + "/" + n);
    BatchStill = true;
    EXPECT_TRUE(Beenden_Click(u));
    läuft.kill();
    läuft.waitForFinished();
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files);
    übrig.sort();
    // The manual request's answer of this process stays for the viewer it was handed to.
    QStringList erwartet = namen(lebt) << "WebServiceAnfrage_" + selbst + ".dat";
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
}

// The exit removes the DXF job's intermediate file and its temporary of this process with
// the other work files; those of a running process stay.
TEST_F(Beenden, EigeneDxfZwischendateiWegDieEinesLaufendenProzessesBleibt)
{
    const QString zwischen = QFileInfo(ArbeitsDateiAnlegen(QStringLiteral("#ggdxf.tmp"))).fileName();
    const QString schreibtemp = QStringLiteral(".") + zwischen + QStringLiteral(".0123456789abcdef.tmp");
    DateiAnlegen(dir.path() + "/" + schreibtemp);
    QProcess läuft;
    läuft.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(läuft.waitForStarted());
    const QString lebt = QString::number(läuft.processId());
    ASSERT_NE(FürProzess(zwischen, lebt), zwischen) << "the name carries its process";
    for (const QString& n : {zwischen, schreibtemp})
        DateiAnlegen(dir.path() + "/" + FürProzess(n, lebt));
    BatchStill = true;
    EXPECT_TRUE(Beenden_Click(u));
    läuft.kill();
    läuft.waitForFinished();
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    übrig.sort();
    QStringList erwartet = {FürProzess(zwischen, lebt), FürProzess(schreibtemp, lebt)};
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
}

TEST_F(Beenden, DezimaltrennzeichenZurückMitMeldung)
{
    QString gesetzt;
    ZahlenformatUmgebungSetzen({[] { return QStringLiteral("1.1"); },
                                [&](const QString& d) {
                                    gesetzt = d;
                                    return true;
                                }});
    Programmordner p;
    ProgrammOrdner = p.pfad;
    QFile f(p.pfad + "/config/Katavo.dat");
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Pr\xfc" "feNummerFormatMitMeldung = ja\r\n");  // the file is Windows-1252
    f.close();
    EinstellungenCacheLeeren();
    DezimalpunktGeändert = true;
    BeendenNachfrage = false;   // the close box has asked already
    EXPECT_TRUE(Beenden_Click(u));
    EXPECT_EQ(gesetzt, QStringLiteral(","));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!   "));
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Ländereinstellung - Dezimaltrennzeichen"));
    ZahlenformatUmgebungSetzen({});
}

}  // namespace

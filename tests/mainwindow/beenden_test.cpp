#include "hauptfenster_hilfe.h"

#include "common/atomar.h"
#include "common/zahlenformat.h"
#include "mainwindow/beenden.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/nasstatus.h"
#include "support/sperrhilfe.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QLockFile>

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
    Testordner dir;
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

// Another instance runs (its lock is held; its number is no process of this computer, as
// on a second computer sharing the folder) and one cannot be judged (no lock file).
constexpr qint64 Läuft = 900001, Unbekannt = 900003;

TEST_F(Beenden, EigeneExportdateienWegDieEinesLaufendenProzessesBleiben)
{
    FremdeSperre läuft(tempArbeitsverzeichnis, Läuft, true);
    ASSERT_TRUE(läuft.Gehalten());
    const QString selbst = QString::number(QCoreApplication::applicationPid()), lebt = QString::number(Läuft),
                  unbekannt = QString::number(Unbekannt);
    auto namen = [](const QString& pid) {
        return QStringList{"_tmp_DAO_ALKISout_20240101120000123_" + pid + ".sqlite.punkte",
                           "tmp_dao_dxf_export_01012024120000_" + pid + "_ff.sqlite",
                           "tmp_dao_Gaz_" + pid + ".sqlite", "#MapSpeichernAsBitmap#_" + pid + ".png",
                           "_tmp_DAODB_QGIS_20240101120000_" + pid + ".sqlite",
                           "WebServiceAnfrage_" + pid + ".dat"};
    };
    for (const QString& pid : {selbst, lebt, unbekannt})
        for (const QString& n : namen(pid))
            DateiAnlegen(dir.path() + "/" + n);
    BatchStill = true;
    EXPECT_TRUE(Beenden_Click(u));
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files);
    übrig.sort();
    // The manual request's answer of this process stays for the viewer it was handed to, and
    // with it this process's lock file, free now, so that a later start removes the answer.
    QStringList erwartet = namen(lebt) + namen(unbekannt);
    erwartet << "WebServiceAnfrage_" + selbst + ".dat" << "katavo-" + selbst + ".lock" << "katavo-" + lebt + ".lock";
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
    Sperrprüfung prüfung(dir.path());
    EXPECT_EQ(prüfung.Stand(QCoreApplication::applicationPid()), Prozessstand::Beendet);
}

// A way out of an unattended run other than its end (the main window's exit, the end of main
// on any path) drops what the run still holds back: its target keeps the earlier file, and no
// temporary of the run is left beside it.
TEST_F(Beenden, AndereWegeAusDemStapellaufVerwerfenDieZurückgehaltenenAusgaben)
{
    for (const bool hauptfenster : {true, false}) {
        SCOPED_TRACE(hauptfenster ? "Beenden_Click" : "the end of main");
        Testordner ziele;
        const QString ziel = ziele.filePath(QStringLiteral("lage.out"));
        DateiAnlegen(ziel, "früher");
        auto neu = std::make_unique<AtomarDatei>(ziel);
        ASSERT_TRUE(neu->open(QIODevice::WriteOnly));
        neu->write("neu");
        ASSERT_TRUE(neu->Fertigstellen());
        LaufAusgaben().Halten(std::move(neu));
        ASSERT_FALSE(LaufAusgaben().Leer());
        BatchStill = true;
        ProgrammBeendet = false;
        if (hauptfenster)
            EXPECT_TRUE(Beenden_Click(u));
        else
            EigeneDateienUndSperreFreigeben();
        EXPECT_TRUE(LaufAusgaben().Leer());
        EXPECT_EQ(Bytes(ziel), QByteArray("früher"));
        EXPECT_EQ(QDir(ziele.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lage.out")});
    }
}

// The exit removes the DXF job's intermediate file and its temporary of this process with
// the other work files; those of a running process stay.
TEST_F(Beenden, EigeneDxfZwischendateiWegDieEinesLaufendenProzessesBleibt)
{
    const QString zwischen = QFileInfo(ArbeitsDateiAnlegen(QStringLiteral("#ggdxf.tmp"))).fileName();
    const QString schreibtemp = QStringLiteral(".") + zwischen + QStringLiteral(".0123456789abcdef.tmp");
    DateiAnlegen(dir.path() + "/" + schreibtemp);
    FremdeSperre läuft(tempArbeitsverzeichnis, Läuft, true);
    const QString lebt = QString::number(Läuft);
    ASSERT_NE(FürProzess(zwischen, lebt), zwischen) << "the name carries its process";
    for (const QString& n : {zwischen, schreibtemp})
        DateiAnlegen(dir.path() + "/" + FürProzess(n, lebt));
    BatchStill = true;
    EXPECT_TRUE(Beenden_Click(u));
    QStringList übrig = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    übrig.sort();
    QStringList erwartet = {FürProzess(zwischen, lebt), FürProzess(schreibtemp, lebt), "katavo-" + lebt + ".lock"};
    erwartet.sort();
    EXPECT_EQ(übrig, erwartet);
}

// The exit removes this process's drawing folder whole, never through a link inside it;
// another running process's folder stays.
TEST_F(Beenden, EigenerZeichnungsordnerGehtGanz)
{
    FremdeSperre läuft(tempArbeitsverzeichnis, Läuft, true);
    Testordner außen;
    DateiAnlegen(außen.path() + "/bleibt.svg");
    // The folder the area computation of this process draws into.
    QString eigener = NaZeichnungsOrdner();
    eigener.chop(1);
    ASSERT_EQ(eigener, dir.path() + "/na-zeichnungen-" + QString::number(QCoreApplication::applicationPid()));
    const QString fremder = dir.path() + "/na-zeichnungen-" + QString::number(Läuft);
    // The drawings of an earlier run put aside are its own too.
    const QString beiseite = eigener + "-alt1";
    for (const QString& o : {eigener, fremder, beiseite}) {
        QDir().mkpath(o + "/unter");
        DateiAnlegen(o + "/45296.5_00001-0001_AX_Wald_Nr.1.svg");
        DateiAnlegen(o + "/unter/2.svg");
        ASSERT_TRUE(QFile::link(außen.path(), o + "/verweis"));
    }
    BatchStill = true;
    EXPECT_TRUE(Beenden_Click(u));
    EXPECT_FALSE(QFileInfo::exists(eigener));
    EXPECT_FALSE(QFileInfo::exists(beiseite));
    EXPECT_TRUE(QFile::exists(fremder + "/unter/2.svg"));
    EXPECT_TRUE(QFile::exists(außen.path() + "/bleibt.svg"));
    // Nothing of this process is left, so its lock file went too.
    EXPECT_FALSE(QFile::exists(dir.path() + "/katavo-" + QString::number(QCoreApplication::applicationPid()) + ".lock"));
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
    EinstellungenAnhängen(p.pfad, QStringLiteral("PrüfeNummerFormatMitMeldung = ja"));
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

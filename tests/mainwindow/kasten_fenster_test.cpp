// The program's boxes in its real windows, as the user sees them: the start's question whether
// to read the file named on the command line, and the NAS window's "Datei … ersetzen?" with the
// words that follow when the file it replaces was left to the user by a take-back. Every line
// of each box lies inside it, the box on the screen, and the lines hold the whole text.
#include "common/zitat.h"
#include "nasfenster_hilfe.h"

#include "common/atomar/intern.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "mainwindow/FormDatenbank.h"
#include "nasimport/window/FormALKIS.h"
#include "support/echte_fragen.h"
#include "support/kastenblick.h"
#include "support/langerpfad.h"
#include "support/takte.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

// Every box shown while `echt` answers, as the user saw it before the answer.
struct Gesehen
{
    std::vector<Kastenblick> boxen;
    explicit Gesehen(EchteFragen& echt)
    {
        echt.beimZeigen = [this](const EchteFragen::Box&) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                boxen.push_back(KastenAnsehen(box));
        };
    }
};

// All of the box to see, and its lines hold the whole text.
void GanzZuSehen(const Kastenblick& b, const QString& text)
{
    GanzZuSehen(b);
    EXPECT_EQ(b.Zusammen(), OhneUmbrüche(text));
}

// The start with `datei` on the command line, answered "Nein": the question's box as the user
// saw it and as it was answered; the window reads nothing.
struct StartFrage
{
    Kastenblick box;
    EchteFragen::Box antwort;
};
StartFrage StartMitDatei(Programmordner& p, const QString& ordner, const QString& datei)
{
    std::vector<Kastenblick> boxen;
    std::vector<EchteFragen::Box> antworten;
    std::unique_ptr<FormDatenbank> fenster;
    {
        EchteFragen echt;
        Gesehen gesehen(echt);
        echt.klicks = {QStringLiteral("Nein")};
        StartUmgebung u = p.Umgebung({datei});
        u.arbeitsordner = ordner;
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        Takt angebot(fenster->Timer1);
        EXPECT_TRUE(fenster->Form_Load(u).ok);
        EXPECT_TRUE(angebot.Abwarten()) << "the file is offered for loading";
        boxen = gesehen.boxen;
        antworten = echt.boxen;
    }
    EXPECT_EQ(boxen.size(), std::size_t(1));
    EXPECT_EQ(antworten.size(), std::size_t(1));
    EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), 0);
    NASFensterAufräumen(fenster);
    InstanzSperre().Freigeben();
    ImportDatei.clear();
    SchalterZurücksetzen();
    if (boxen.empty() || antworten.empty())
        return {};
    return {boxen[0], antworten[0]};
}

// The start with a delivery of a long name on the command line: the question whether to read
// it stands whole in its box; "Nein" reads nothing.
TEST(KastenImFenster, DieFrageDesStartsStehtGanzDa)
{
    SchalterZurücksetzen();
    Programmordner p;
    NASFensterEinrichten(p);
    const QString name = QStringLiteral("bestandsdatenauszug_gemarkung_nordfeld_flur_12_stand_2024-05-31.xml");
    const QString daten = p.dir.path() + QStringLiteral("/daten");
    ASSERT_TRUE(QDir().mkpath(daten));
    Anlegen(daten + QLatin1Char('/') + name, Bytes(Quellordner("/samples/bestandsdatenauszug.xml")));
    const StartFrage f = StartMitDatei(p, daten, name);
    const QString frage = QStringLiteral("Soll die Eingabedatei \"") + name + QStringLiteral("\" eingelesen werden?   ");
    // the name, wider than a line, is broken by the box
    EXPECT_EQ(OhneUmbrüche(f.antwort.text), frage);
    EXPECT_EQ(f.antwort.geklickt, QStringLiteral("Nein"));
    GanzZuSehen(f.box, frage);
    EXPECT_GT(f.box.zeilen.size(), 1) << "the question is longer than a box is wide before it wraps";
}

// A delivery whose path has 1,020 characters, its folders' "&" shown as five each: the question
// names the file itself, never a folder of the path cut short.
TEST(KastenImFenster, DieFrageNenntDieDateiEinesLangenPfads)
{
    SchalterZurücksetzen();
    Programmordner p;
    NASFensterEinrichten(p);
    const QString name = QStringLiteral("Flurkarte.xml");
    const QString ordner = LangerOrdner(p.dir.path(), 1020, name);
    const QString pfad = ordner + QLatin1Char('/') + name;
    ASSERT_EQ(pfad.size(), 1020);
    Anlegen(pfad, Bytes(Quellordner("/samples/bestandsdatenauszug.xml")));
    const StartFrage f = StartMitDatei(p, p.dir.path(), pfad);
    const QString frage = QStringLiteral("Soll die Eingabedatei \"Flurkarte.xml\" eingelesen werden?   ");
    EXPECT_EQ(f.antwort.text, frage);
    GanzZuSehen(f.box, frage);
}

// "speichern" of the NAS window onto a database copy of a long path, where a take-back of a
// killed run left the user's own file: "Datei … ersetzen?" stands whole, and after "Ja" the
// words that the user's file also lies under a second name before the copy takes its place.
TEST(KastenImFenster, ErsetzenUndDieWorteDesRückwegsStehenGanzDa)
{
    Testordner dir;
    ProgrammOrdner = dir.path() + QLatin1Char('/');
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    QFile::copy(Quellordner("/config/ALB_ALKISImport.dat"), dir.path() + QStringLiteral("/config/ALB_ALKISImport.dat"));
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_kasten.sqlite");
    ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
    ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO\" (\"id\" TEXT)"));   // a NAS database is open
    ALKISOhneNachfrage = false;
    FormALKISNurInitialisieren = false;
    NASDirektExport = false;   // the import button of the options dialog sets them
    NASDirektExportDXF = false;
    ImportDatei.clear();
    DataGrid grid;
    QComboBox gemarkungen;
    NASHauptfensterZugang zugang;
    zugang.grid = &grid;
    zugang.suchbegriffGemarkung = &gemarkungen;
    auto f = std::make_unique<FormALKIS>(zugang);

    const QString ordner = dir.path() + QStringLiteral("/Auswertungen 2024/Gemarkung Nordfeld/Flur 12");
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString ziel = ordner + QStringLiteral("/plan_mit_eigentuemern_und_nutzungsarten.sqlite");
    Anlegen(ziel, "meine eigene Datei");
    // as the start's take-back of a killed run leaves it: the file at the output's name is the user's
    atomar::BelassenVermerken(ziel);
    std::vector<Kastenblick> boxen;
    std::vector<EchteFragen::Box> antworten;
    {
        EchteFragen echt;
        Gesehen gesehen(echt);
        echt.klicks = {QStringLiteral("Ja")};
        echt.Eingaben().texte = {ziel};
        echt.Eingaben().filterIndizes = {1};
        f->show();
        QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbSpeichernUnter"))), Qt::LeftButton);
        boxen = gesehen.boxen;
        antworten = echt.boxen;
    }
    ASSERT_GE(boxen.size(), std::size_t(2)) << (antworten.empty() ? std::string() : antworten[0].text.toStdString());
    const QString frage = QStringLiteral("Datei \"plan_mit_eigentuemern_und_nutzungsarten.sqlite\" ersetzen?   ");
    EXPECT_EQ(antworten[0].text, frage);
    EXPECT_EQ(antworten[0].geklickt, QStringLiteral("Ja"));
    EXPECT_EQ(antworten[0].titel, QStringLiteral("Datei schon vorhanden!"));
    GanzZuSehen(boxen[0], frage);
    const QString worte = QStringLiteral("Ihre Datei an ") + PfadText(ziel) + QStringLiteral(", die der Start dort ließ, liegt jetzt auch unter ") +
                          PfadText(ziel) + QStringLiteral(".gerettet: dieser Lauf setzt seine Ausgabe an ihren Namen.   ");
    EXPECT_EQ(OhneUmbrüche(antworten[1].text), worte);
    GanzZuSehen(boxen[1], worte);
    EXPECT_EQ(Bytes(ziel + QStringLiteral(".gerettet")), "meine eigene Datei");
    f.reset();
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
}

}  // namespace

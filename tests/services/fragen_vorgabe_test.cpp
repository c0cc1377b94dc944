// Every Yes/No question of the catalogue, the layer control, the map and the main window's
// tools, with the button Return takes: "Ja", as a question box has it, unless "Ja" deletes
// or overwrites something. Each question is raised by its command; the service notes the
// default it is given, which is the default button of the real box (a test of its own drives
// that box with the key), and answers "Nein", so that no command goes on.
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "common/dienste/wfszugang.h"
#include "mainwindow/FormSystemoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/gridereignisse.h"
#include "mainwindow/werkzeugbefehle.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/druckzustand.h"
#include "map/kartentest.h"
#include "map/web/kartenebenen.h"
#include "services/FormMapLayerControl.h"
#include "services/FormWebService.h"
#include "services/webservice_liste.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <tuple>
#include <memory>
#include <vector>

namespace {

// Notes the default of every Yes/No question, in order, and answers it from the queue, else
// "Nein".
class VorgabenDienst : public AufzeichnenderMeldungsDienst
{
public:
    // Text and default of each Yes/No question as a pair, so that one comparison checks the
    // wording, the default and the order of the questions.
    std::vector<std::pair<QString, Antwort>> fragen;
    Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol, Antwort vorgabe) override
    {
        // Boxes with other buttons pass straight to the base class. They never appear in fragen,
        // and no "Nein" is queued for them here.
        if (knöpfe != Knöpfe::JaNein)
            return AufzeichnenderMeldungsDienst::Zeigen(text, titel, knöpfe, symbol, vorgabe);
        fragen.emplace_back(text, vorgabe);
        // The answer is topped up for each question, not once for each command: a command that
        // asks twice with an empty queue gets "Nein" both times. A scripted queue such as {Ja,
        // Nein} is used up first.
        if (antworten.empty())
            antworten.push_back(Antwort::Nein);
        return AufzeichnenderMeldungsDienst::Zeigen(text, titel, knöpfe, symbol, vorgabe);
    }
};

// Gives each test a fresh recording service, a work folder of its own, a copy of the catalogue
// (liste) and a small file to import (datei). The message service and the work folder are
// program-wide, so SetUp keeps the old values and TearDown puts them back.
class FragenVorgabe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alt = MeldungsDienstSetzen(std::make_unique<VorgabenDienst>());
        // The cast holds because the line above has just installed a VorgabenDienst. The pointer
        // does not own the service and must not be used after TearDown has exchanged it.
        dienst = static_cast<VorgabenDienst*>(&Meldungen());
        altesArbeitsverzeichnis = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        liste = dir.filePath(QStringLiteral("WebService.fil"));
        // The catalogue is loaded from the source tree and saved under the test folder, so a
        // command that writes its list changes the copy and not the file in the source tree.
        DataGrid g;
        EXPECT_TRUE(g.DateiLaden(Quellordner("/config/WebService.fil")));
        EXPECT_TRUE(g.DateiSpeichern(liste));
        datei = dir.filePath(QStringLiteral("WebService.dat"));
        QFile f(datei);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // A head line and one service, "Neu", on the loopback address. The file is flushed and
        // closed when f goes out of scope at the end of SetUp, before the test body runs.
        f.write("Web-Service;URL\r\nNeu;http://127.0.0.1:9/wms\r\n");
    }
    void TearDown() override
    {
        tempArbeitsverzeichnis = altesArbeitsverzeichnis;
        MeldungsDienstSetzen(std::move(alt));
    }
    // The defaults of the questions the command raised.
    std::vector<std::pair<QString, Antwort>> Fragen(const std::function<void()>& befehl, std::deque<Antwort> antworten = {})
    {
        // Both lists are reset before the command runs, so neither questions nor unused answers of
        // an earlier case reach this one. A command that asks nothing returns an empty list, which
        // fails against an expected question.
        dienst->fragen.clear();
        dienst->antworten = std::move(antworten);
        befehl();
        return dienst->fragen;
    }
    Testordner dir;
    QString liste, datei, altesArbeitsverzeichnis;
    // The service that was installed before SetUp, owned here until TearDown hands it back.
    std::unique_ptr<MeldungsDienst> alt;
    VorgabenDienst* dienst = nullptr;
};

using Fragenliste = std::vector<std::pair<QString, Antwort>>;

// Re-reading services and deleting a login expect "Nein", since they lose settings or data;
// appending, converting the scales and saving expect "Ja".
TEST_F(FragenVorgabe, Dienstkatalog)
{
    // A stored login to delete, under the key of the row "Neu"; the store goes back however
    // the test ends.
    struct Ort
    {
        // The copy is taken when ort is constructed, so ort has to stand before the assignments
        // that follow. An ASSERT that leaves the test early still runs the destructor.
        WfsSpeicherOrt alt = DienstZugangVorlage();
        ~Ort() { DienstZugangVorlage() = alt; }
    } ort;
    DienstZugangVorlage().configOrdner = dir.filePath(QStringLiteral("config"));
    DienstZugangVorlage().zugangsDatei = dir.filePath(QStringLiteral("zugang"));
    DienstZugangVorlage().schlüsselbund = false;
    // The same key goes into the row's "ZugangKey" cell further down. That ties the stored login
    // to the row whose check mark is cleared, and the last check of the test looks it up again.
    const QString key = ZugangKeyAusName(QStringLiteral("Neu"));
    ASSERT_TRUE(DienstZugangSchreibenKey(key, WfsZugangDaten{QStringLiteral("anna"), QStringLiteral("x"),
                                                             AdresseUrsprung(QStringLiteral("http://127.0.0.1:9/wms"))}));

    FormWebService f(nullptr, liste);
    f.Form_Load();
    DataGrid& g = *f.GridWebService;
    const int r = NeueDienstZeile(g, true);
    g.SetzeZelle(r, QStringLiteral("Web-Service"), QStringLiteral("Neu"));
    g.SetzeZelle(r, QStringLiteral("ZugangKey"), key);
    // The command for a single service works on the current row, which is why its question names
    // "Neu".
    g.SetzeAktuelleZeile(r);
    const int zugang = g.SpaltenNummer(QStringLiteral("Zugang"));
    // Returns a command to be run later. It holds f by reference, so f must outlive the table, and
    // the button name as a bare pointer, which is enough for string literals.
    auto knopf = [&f](const char* k) { return [&f, k] { f.Coolbar2_ButtonClick(QString::fromUtf8(k)); }; };
    // The path and filter index for the file dialog are set when the command runs, not when the
    // table is built; otherwise the second file command would depend on what the first one left
    // over. The command is copied into the lambda because the parameter b is gone by then.
    auto mitDatei = [this](const std::function<void()>& b) {
        return [this, b] {
            dienst->texte = {datei};
            dienst->filterIndizes = {1};
            b();
        };
    };
    const std::vector<std::pair<std::function<void()>, Fragenliste>> fälle = {
        {mitDatei(knopf("btnDbÖffnen")),
         {{QStringLiteral("Datei \"") + PfadText(datei) +
               QStringLiteral("\" neu einlesen?\r\nAchtung: Alle Voreinstellungen werden überschrieben!   "),
           Antwort::Nein}}},
        {mitDatei(knopf("btnDbAnfügen")),
         {{QStringLiteral("Soll die Datei <") + PfadText(datei) + QStringLiteral("> an die vorhandenen WMS-Daten anhängt werden?   "),
           Antwort::Ja}}},
        {knopf("btnDienstEinzeln"), {{QStringLiteral("Möchten Sie \"Neu\" neu einlesen?   "), Antwort::Nein}}},
        {knopf("btnDienstAlle"),
         {{QStringLiteral("Möchten Sie alle Dienste neu anfragen?\r\nAchtung: Alle Voreinstellungen werden dann "
                          "überschrieben!   "),
           Antwort::Nein}}},
        {knopf("btnMaßstabUmrechnung"),
         {{QStringLiteral("Sollen alle ScaleHint-Angaben in Maßstab 1:? umgerechnet werden?   "), Antwort::Ja}}},
        {[&] {
             // The check mark is cleared first and the click reported afterwards, as the handler
             // would find the grid after a real click: box empty, login still stored.
             g.SetzeHäkchen(r, zugang, false);
             f.GridWebService_CellClick(r, zugang, 1, 0);
         },
         {{QStringLiteral("Soll der vorhandene Zugang gelöscht werden?   "), Antwort::Nein}}},
        {knopf("btnEnde"), {{QStringLiteral("Möchten Sie den Web-Service speichern?   "), Antwort::Ja}}},
    };
    // All cases run in order on the same form and row, so a new case must leave both usable for
    // those after it. The question's text is printed to tell the cases apart.
    for (const auto& [befehl, erwartet] : fälle)
        EXPECT_EQ(Fragen(befehl), erwartet) << erwartet.front().first.toStdString();
    EXPECT_TRUE(DienstZugangVorhanden(key));   // "Nein" kept the login
}

TEST_F(FragenVorgabe, Ebenensteuerung)
{
    // Replaces the catalogue copy from SetUp with a list of a single service, "A", holding just
    // the columns named here.
    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Maßstab"})
        g.SpalteHinzufügen(U(k), U(k), 1000);
    g.SetzeZelle(g.ZeileHinzufügen(), "Web-Service", "A");
    ASSERT_TRUE(g.DateiSpeichern(liste));
    FormMapLayerControl w(nullptr);
    // The paths must be set before Form_Load, so that the form loads from the test folder.
    w.listenDatei = liste;
    w.schnellwahlDatei = dir.filePath(QStringLiteral("ALKIS_WMSDienstErweitert.dat"));
    w.arbeitsordner = tempArbeitsverzeichnis;
    ASSERT_TRUE(w.Form_Load());
    // The delete question quotes the selected template, so an entry has to exist and be current
    // before the command runs.
    w.cmbVorlageWMSDienstVorlage->addItem(QStringLiteral("Vorlage A"));
    w.cmbVorlageWMSDienstVorlage->setCurrentText(QStringLiteral("Vorlage A"));
    EXPECT_EQ(Fragen([&] { w.cmdDatenÜbernehmen_Click(); }),
              (Fragenliste{{QStringLiteral("Änderungen der Darstellung der WMS-Dienste in WMS-Datenbank übernehmen?   "),
                            Antwort::Ja}}));
    EXPECT_EQ(Fragen([&] { w.cmbVorlageWMSDienstDel_Click(); }),
              (Fragenliste{{QStringLiteral("Schnellauswahl WMS-Dienst: \"Vorlage A\" löschen?   "), Antwort::Nein}}));
}

TEST_F(FragenVorgabe, Kartenfenster)
{
    kartentest::KarteEinrichten();
    // The bindings are shared by the whole program. They are copied before the test replaces two
    // of them and put back in its last line; an ASSERT in between could return early and skip
    // that.
    const KartenAnbindungen vorher = KartenfensterAnbindungen();
    FormMap f;
    kartentest::MitStummemDienstLaden(f);
    int gedruckt = 0;
    // Counts instead of printing. The counter must still be 0 after the question, which shows that
    // "Nein" stops the command before it prints.
    KartenfensterAnbindungen().Befehle["btnMapPDFDruckPNG"] = [&gedruckt](FormMap&) { ++gedruckt; };
    KartenfensterAnbindungen().PapierformatWählen = [](FormMap&, const QString&) {};
    f.FremdbefehleAbgleichen();
    MapPlotbox = false;
    EXPECT_EQ(Fragen([&] { f.Coolbar2_ButtonMenuClick(QStringLiteral("btnMapDrucken"), QStringLiteral("btnMapPDFDruckPNG")); }),
              (Fragenliste{{QStringLiteral("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   "), Antwort::Ja}}));
    EXPECT_EQ(gedruckt, 0);
    EXPECT_EQ(Fragen([&] { f.WebEbenen->cmdNeueReferenzAlsStandard_Click(); }),
              (Fragenliste{{QStringLiteral("Web-Service, Zentrumskoordinate, Maßstab und EPSG als "
                                           "Standardvoreinstellung übernehmen?   "),
                            Antwort::Nein}}));
    // Hiding the point display of a GRAFBAT file on the map destroys nothing.
    Testordner arbeit;
    // This local hides the fixture's member of the same name. It keeps the fixture's folder, while
    // the member keeps the one from before SetUp; TearDown needs the latter unchanged.
    const QString altesArbeitsverzeichnis = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
    // Supplies a fixture file in place of the user's choice.
    f.GrafbatWählen = [] { return Testdaten("/map/grafbat.out"); };
    // The handler is called directly and does not toggle the button, so the test sets the state
    // that a click would have left.
    f.Knopf("btnMapAlkisVis")->setChecked(true);
    EXPECT_EQ(Fragen([&] { f.Coolbar2_ButtonClick(QStringLiteral("btnMapAlkisVis")); }),
              (Fragenliste{{QStringLiteral("Punktdarstellung Gebäude und Nutzung verbergen?   "), Antwort::Ja}}));
    f.Knopf("btnMapAlkisVis")->setChecked(false);
    f.Coolbar2_ButtonClick(QStringLiteral("btnMapAlkisVis"));
    GGVisDatei.clear();
    tempArbeitsverzeichnis = altesArbeitsverzeichnis;
    KartenfensterAnbindungen() = vorher;
}

// Does nothing and answers empty or false. The command needs some NAS window to be called with,
// and the test looks only at the question.
struct NasAttrappe : NASFensterSchnittstelle
{
    void Zeigen() override {}
    void Verbergen() override {}
    QString ComboTblText() const override { return QString(); }
    void ComboTblSetzen(const QString&) override {}
    void ComboTbl_Click() override {}
    void LstAuswFkzKatavoSetzen(const QStringList&) override {}
    bool TabelleVorhanden(const QString&) override { return false; }
    void NaBerechnungVorbereiten() override {}
    void AuswahlNaBerechnung() override {}
    void ALKISZusammenstellung() override {}
    void ALKISnachKatavo() override {}
    void MitNaBerechnungAus() override {}
};

// Reports that no map window exists and ignores every call to open one.
struct KarteAttrappe : KartenFensterSchnittstelle
{
    bool Existiert() const override { return false; }
    void Erzeugen() override {}
    void Zeigen() override {}
    void MapLoad() override {}
    void MapVisSetzen(bool, bool) override {}
    void DemoTimerAus() override {}
    void Entladen() override {}
};

TEST_F(FragenVorgabe, Hauptfenster)
{
    DataGrid grid, dummy;
    for (const char* s : {"Gemarkung", "Flur", "Flurstück", "Rechtswert", "Hochwert", "Flurstückskennzeichen", "Fläche",
                          "Grundbuchblatt", "BVNR", "EPSG"})
        grid.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 1000);
    // Tabs separate the cells: Gemarkung "Werder", Flur "2", Flurstück "5", the rest empty. It is
    // row 1, selected below, hence the "1 Flurstücken" in the expected text.
    grid.ZeileHinzufügen(QStringLiteral("Werder\t2\t5"));   // no coordinates, no key
    grid.SetzeAusgewählt(1, true);
    NasAttrappe nas;
    KarteAttrappe karte;
    KartenstartUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    u.karte = &karte;

    const QString config = dir.filePath(QStringLiteral("sys/"));
    QDir().mkpath(config);
    // An empty file is enough: the backup asks about overwriting because its target already
    // exists, and the restore is given the same path.
    const QString zip = dir.filePath(QStringLiteral("sicherung.zip"));
    QFile z(zip);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.close();
    FormOptionenSystem optionen(nullptr, config);
    auto zip1 = [&](const std::function<void()>& b) {
        return [&, b] {
            dienst->texte = {zip};
            b();
        };
    };

    // Command, scripted answers, expected questions. The restore alone has a script: "Ja" to the
    // first question brings up the second, and "Nein" there ends it before anything is read in. An
    // empty script means "Nein" throughout.
    const std::vector<std::tuple<std::function<void()>, std::deque<Antwort>, Fragenliste>> fälle = {
        {[&] { btnStempelPlus_Click(grid, {}); }, {},
         {{QStringLiteral("Sollen die Spaltenformatierungen für Flur, Flurstück, Fläche, Grundbuchblatt und BVNR  nicht "
                          "umkehrbar geändert werden?    "),
           Antwort::Nein}}},
        {[&] { btnNABerechnung_Click(grid, nas, {}); }, {},
         {{QStringLiteral("Sollen zu 1 Flurstücken die Nutzungsartenflächen berechnet werden?   "), Antwort::Nein}}},
        {[&] { btnInternetMap_Click(u); }, {},
         {{QStringLiteral("Die Eigentümerdaten sind nicht georeferenziert! Trotzdem weiter?   "), Antwort::Ja}}},
        {[&] { GridKatavo_BeforeDelete(1, 1); }, {}, {{QStringLiteral("Datensatz löschen?   "), Antwort::Nein}}},
        {[&] { GridKatavo_BeforeDelete(0, 3); }, {},
         {{QStringLiteral("Achtung!\r\nEs sind 3 Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   "),
           Antwort::Nein}}},
        {zip1([&] { optionen.cmdSicherung_Click(); }), {},
         {{QStringLiteral("Datei schon vorhanden! Überschreiben?   "), Antwort::Nein}}},
        {zip1([&] { optionen.smdZurück_Click(); }), {Antwort::Ja, Antwort::Nein},
         {{QStringLiteral("Systemsicherung einlesen? Alle Daten werden überschrieben!   "), Antwort::Nein},
          {QStringLiteral("Sollen die Systemdateien wirklich überschrieben werden?   "), Antwort::Nein}}},
    };
    for (const auto& [befehl, antworten, erwartet] : fälle)
        EXPECT_EQ(Fragen(befehl, antworten), erwartet) << erwartet.front().first.toStdString();
    // The row still holds its value, so the declined column conversion and the declined deletions
    // left the grid alone.
    EXPECT_EQ(grid.Zelle(1, QStringLiteral("Flurstück")), QStringLiteral("5"));
}

}  // namespace

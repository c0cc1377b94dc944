// The commands of the tools toolbar: "Stempel+", the land-use launch, the map start and
// the parcel visualisation switch, against stand-ins of the map and NAS windows; Return on
// the main window's questions.
#include "hauptfenster_hilfe.h"

#include "common/datagrid.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/spalten.h"
#include "mainwindow/werkzeugbefehle.h"
#include "mainwindow/werkzeuge.h"
#include "support/echte_fragen.h"

#include <QAction>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Runs the command four times on one grid: empty, refused, accepted, and accepted again with odd
// fractions. The scripted answer is set anew before each run that reaches the question, and texte
// collects the progress reports across the first three runs.
TEST(StempelPlus, FortschrittAlleZehnZeilenUndNurNachJa)
{
    SchalterZurücksetzen();
    DataGrid g;
    GridSpaltenAnlegen(g, DateiTypWLDGE);
    g.SetzeSperre(false);
    QStringList texte;
    EXPECT_FALSE(btnStempelPlus_Click(g, [&](const QString& t) { texte << t; }));   // empty grid: nothing
    EXPECT_TRUE(Dienst().einträge.empty());
    // With 25 rows the reports fall due after rows 10 and 20: 10 of 25 is 40%, 20 of 25 is 80%.
    // The last five rows bring no report of their own, so a final "100%" would fail the comparison
    // below.
    for (int i = 0; i < 25; ++i)
        g.SetzeZelle(g.ZeileHinzufügen(), "Flurstück", "00001/0002");
    Dienst().antworten = {Antwort::Nein};
    EXPECT_FALSE(btnStempelPlus_Click(g, [&](const QString& t) { texte << t; }));
    EXPECT_EQ(g.Zelle(1, "Flurstück"), "00001/0002");
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Sollen die Spaltenformatierungen für Flur, Flurstück, Fläche, "
                                                     "Grundbuchblatt und BVNR  nicht umkehrbar geändert werden?    "));
    Dienst().antworten = {Antwort::Ja};
    EXPECT_TRUE(btnStempelPlus_Click(g, [&](const QString& t) { texte << t; }));
    // The list is compared whole, which also proves that neither the empty grid nor the refused
    // run reported any progress.
    EXPECT_EQ(texte, QStringList({"40% umgewandelt  ", "80% umgewandelt  "}));
    // Row 25 lies behind the last report at row 20, so this shows that the remainder after the
    // last full ten is converted too. Both parts of the fraction lose their leading zeros.
    EXPECT_EQ(g.Zelle(25, "Flurstück"), "1/2");
    // every denominator but 0 is kept, a negative one too
    g.SetzeZelle(1, "Flurstück", "0007/-2");
    // A denominator of zero means there is no fraction: "0007/0000" becomes plain "7", without the
    // slash.
    g.SetzeZelle(2, "Flurstück", "0007/0000");
    Dienst().antworten = {Antwort::Ja};
    // The progress callback is left empty here, though 25 rows still pass the points where a
    // report falls due, so the command has to get past them without one.
    EXPECT_TRUE(btnStempelPlus_Click(g, {}));
    EXPECT_EQ(g.Zelle(1, "Flurstück"), "7/-2");
    EXPECT_EQ(g.Zelle(2, "Flurstück"), "7");
    EXPECT_EQ(g.Spalte("Grundbuchblatt")->format, "0");
}

// The map window as the tests see it.
struct KarteAttrappe : KartenFensterSchnittstelle
{
    // Set by Erzeugen and cleared by Entladen. Through Existiert it decides whether a start
    // creates the window or finds it already there and has it rebuilt.
    bool da = false;
    // Holds creation, showing and rebuilding in the order they were called. MapVisSetzen,
    // DemoTimerAus and Entladen leave no entry, so the expected lists in the tests don't mention
    // them.
    QStringList aufrufe;
    bool visGedrückt = false, visAktiv = false;
    bool Existiert() const override { return da; }
    void Erzeugen() override { da = true, aufrufe << "Erzeugen"; }
    void Zeigen() override { aufrufe << "Zeigen"; }
    void MapLoad() override { aufrufe << "MapLoad"; }
    void MapVisSetzen(bool g, bool a) override { visGedrückt = g, visAktiv = a; }
    void DemoTimerAus() override {}
    void Entladen() override { da = false; }
};

// Gives each test a grid of four parcels that differ in what they lack, an empty hand-over grid,
// and an environment u whose pointers and lambdas lead back to the fixture's own members. The
// tests then select rows, run the command and read the result from those members and from the
// global map variables.
class Kartenstart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        // The tab-separated rows below fill these columns from left to right, so the order here
        // has to match the order of their fields.
        for (const char* s : {"Gemarkung", "Flur", "Flurstück", "Rechtswert", "Hochwert", "Flurstückskennzeichen",
                              "UmringFlurstück", "InteriorFlurstück", "EPSG"})
            grid.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 1000);
        DummyGridAnlegen(dummy);
        auto zeile = [&](const char* t) { grid.ZeileHinzufügen(QString::fromUtf8(t)); };
        // Row 1 is complete, row 2 has neither coordinates nor a parcel key, row 3 has a key but
        // no coordinates, and row 4 has coordinates again. The tests address the rows by these
        // numbers, counted from 1, so a new row belongs at the end.
        zeile("Kemnitz\t007\t00012/0003\t385000.5\t5810000.5\t12345600700012000300\tR1\tI1\t25833");
        zeile("Werder\t2\t5\t\t\t\t\t\t");
        zeile("Werder\t2\t6\t\t\t12345600200006000000\t\t\t25832");
        zeile("Caputh\t1\t9\t390000\t5820000\t12345600100009000000\tR9\t\t25833");
        u.grid = &grid;
        u.dummy = &dummy;
        u.karte = &karte;
        // The toolbar switch is kept apart from the state karte receives, so a test can tell
        // whether the button, the map window or both were set.
        u.mapVisSetzen = [this](bool g, bool a) { visGedrückt = g, visAktiv = a; };
        u.mapVisGedrückt = [this] { return visGedrückt; };
        // Row 3 carries 25832 instead, which makes it visible when a start takes over the
        // reference system of the row.
        EPSG = QStringLiteral("25833");
    }
    DataGrid grid, dummy;
    KarteAttrappe karte;
    KartenstartUmgebung u;
    bool visGedrückt = false, visAktiv = false;
};

TEST_F(Kartenstart, ErsteAusgewählteZeileInGridReihenfolge)
{
    // Row 4 is selected before row 1, yet row 1 must win: the position in the grid counts, not the
    // order of selection.
    grid.SetzeAusgewählt(4, true);
    grid.SetzeAusgewählt(1, true);
    btnInternetMap_Click(u);
    EXPECT_EQ(MapMitteRechtswert, 385000.5);
    EXPECT_EQ(MapMitteHochwert, 5810000.5);
    // The Flur is shown as a number, "007" as 7, while the parcel keeps its padded form
    // "00012/0003".
    EXPECT_EQ(MapFensterTitel, QStringLiteral("Gemarkung: Kemnitz, Flur: 7, Flurstück: 00012/0003"));
    EXPECT_EQ(MapTitel, QStringLiteral("Gemarkung: Kemnitz, Flur: 7"));
    EXPECT_EQ(EPSGNeu, QStringLiteral("25833"));
    EXPECT_TRUE(MapStartAusDaten);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(dummy.Zelle(1, 1), "R1");
    // Both coordinates share one cell, separated by a space, in the order Rechtswert, Hochwert.
    EXPECT_EQ(dummy.Zelle(1, 3), "385000.5 5810000.5");
    EXPECT_EQ(dummy.Zelle(1, 5), "12345600700012000300");
    EXPECT_EQ(karte.aufrufe, QStringList({"Erzeugen", "Zeigen"}));
    EXPECT_TRUE(visGedrückt && visAktiv);
    // A second start on the same parcel: a second identical row, and the open map rebuilds.
    btnInternetMap_Click(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 2);
    EXPECT_EQ(karte.aufrufe.mid(karte.aufrufe.size() - 2), QStringList({"Zeigen", "MapLoad"}));
    EXPECT_TRUE(karte.visGedrückt);
}

TEST_F(Kartenstart, OhneKoordinatenFrageOderSucheNachKennzeichen)
{
    // Row 2 offers neither a position nor a key to search for, so the command has to ask before it
    // opens the map.
    grid.SetzeAusgewählt(2, true);
    Dienst().antworten = {Antwort::Nein};
    btnInternetMap_Click(u);
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Die Eigentümerdaten sind nicht georeferenziert! Trotzdem weiter?   "));
    EXPECT_FALSE(karte.aufrufe.contains("Zeigen"));
    // The switch is pressed and enabled even though the user declined and the map was not shown.
    EXPECT_TRUE(visGedrückt && visAktiv);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);

    // Row 2 has to be deselected first; as the earlier row it would otherwise still be the one
    // used.
    grid.AuswahlAufheben();
    grid.SetzeAusgewählt(3, true);
    btnInternetMap_Click(u);
    // Row 3 has no coordinates, but its key is enough: the map gets it as a search term, the
    // window title names it, and the hand-over grid stays empty.
    EXPECT_EQ(MapStartSucheFKZ, QStringLiteral("12345600200006000000"));
    EXPECT_EQ(MapFensterTitel, QStringLiteral("FKZ: 12345600200006000000"));
    // The global value itself moves from 25833 to the 25832 of row 3.
    EXPECT_EQ(EPSG, QStringLiteral("25832"));
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_TRUE(karte.aufrufe.contains("Zeigen"));
}

TEST_F(Kartenstart, LeeresRasterOeffnetDieKarteFuerSich)
{
    // Without any rows there is no parcel to name or hand over, but the map still opens, with an
    // empty title and the switch released.
    grid.ZeilenLeeren();
    btnInternetMap_Click(u);
    EXPECT_TRUE(MapFensterTitel.isEmpty());
    EXPECT_FALSE(visGedrückt || visAktiv);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_EQ(karte.aufrufe, QStringList({"Erzeugen", "Zeigen"}));
}

TEST_F(Kartenstart, OhneAuswahlStartansichtUndSchalterKataster)
{
    // Rows but none selected: the map opens at its configured start view; nothing is handed
    // over and the switch is released and disabled.
    dummy.ZeileHinzufügen(QStringLiteral("R0\t1\t1 1\t\t"));   // an earlier hand-over stays
    // The switch and the title start with values opposite to the expected ones, so the checks
    // below fail if the command merely leaves them alone.
    visGedrückt = visAktiv = true;
    MapFensterTitel = QStringLiteral("alt");
    MapStartAusDaten = false;   // as the toolbar's common first steps leave it
    MapMitteRechtswert = 0;
    EPSGNeu.clear();
    btnInternetMap_Click(u);
    EXPECT_EQ(MapFensterTitel, QString());
    EXPECT_FALSE(MapStartAusDaten);
    EXPECT_EQ(MapMitteRechtswert, 0);
    EXPECT_EQ(EPSGNeu, QString());
    EXPECT_EQ(EPSG, QStringLiteral("25833"));
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_FALSE(visGedrückt || visAktiv);
    EXPECT_EQ(karte.aufrufe, QStringList({"Erzeugen", "Zeigen"}));

    // Without a selection the switch changes nothing but its own state.
    karte.aufrufe.clear();
    // The command learns the switch state through mapVisGedrückt, so the test presses the switch
    // by hand before calling it.
    visGedrückt = true;
    btnMapVis_Click(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_TRUE(karte.aufrufe.isEmpty());
    // With a selection: selection and hand-over grid cleared, the map rebuilt.
    grid.SetzeAusgewählt(1, true);
    btnMapVis_Click(u);
    EXPECT_EQ(grid.AnzahlAusgewählt(), 0);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_TRUE(visGedrückt && visAktiv && karte.visGedrückt);
    // MapLoad alone, without Zeigen: the map has existed since the start above and is rebuilt in
    // place.
    EXPECT_EQ(karte.aufrufe, QStringList({"MapLoad"}));
}

TEST(KartenstartFenster, TessaroOhneAuswahlÖffnetDieStartansicht)
{
    // The toolbar button clicked in the main window: with rows and none selected the map
    // shows its start view; after selecting the second row it opens on that parcel.
    SchalterZurücksetzen();
    KarteAttrappe karte;
    // The bindings are global and outlive the test. They are emptied before use so that nothing
    // from an earlier test remains, and again at the end because the lambda refers to the local
    // karte.
    HauptfensterAnbindungen() = {};
    HauptfensterAnbindungen().Karte = [&]() -> KartenFensterSchnittstelle* { return &karte; };
    auto f = std::make_unique<FormDatenbank>();
    DataGrid& g = *f->GridKatavo;
    for (const char* s : {"Gemarkung", "Flur", "Flurstück", "Rechtswert", "Hochwert", "Flurstückskennzeichen",
                          "UmringFlurstück", "InteriorFlurstück", "EPSG"})
        g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 1000);
    g.ZeileHinzufügen(QStringLiteral("Kemnitz\t007\t00012/0003\t385000.5\t5810000.5\t1\tR1\t\t25833"));
    g.ZeileHinzufügen(QStringLiteral("Caputh\t1\t9\t390000\t5820000\t2\tR9\t\t25833"));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QWidget* tessaro = f->Coolbar2->KnopfWidget(QStringLiteral("btnInternetMap"));
    ASSERT_NE(tessaro, nullptr);
    ASSERT_TRUE(tessaro->isEnabled());
    // Presses one pixel off the centre and releases on it, so the pointer moves slightly during
    // the click, as a hand would do; the button has to take this as a click all the same.
    auto klicken = [](QWidget* w) {
        const QPoint p = w->rect().center();
        QTest::mouseMove(w, p + QPoint(1, 1));
        QTest::mousePress(w, Qt::LeftButton, {}, p + QPoint(1, 1));
        QTest::mouseMove(w, p);
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    };
    klicken(tessaro);
    EXPECT_EQ(karte.aufrufe, QStringList({"Erzeugen", "Zeigen"}));
    EXPECT_FALSE(MapStartAusDaten);
    EXPECT_EQ(MapFensterTitel, QString());
    EXPECT_EQ(f->sevGridDummy->ZeilenAnzahl(), 0);
    QAction* vis = f->Coolbar2->Knopf(QStringLiteral("btnMapVis"));
    EXPECT_FALSE(vis->isChecked() || vis->isEnabled());

    g.SetzeAusgewählt(2, true);
    klicken(tessaro);
    EXPECT_TRUE(MapStartAusDaten);
    EXPECT_EQ(MapFensterTitel, QStringLiteral("Gemarkung: Caputh, Flur: 1, Flurstück: 9"));
    EXPECT_EQ(MapMitteRechtswert, 390000);
    EXPECT_EQ(f->sevGridDummy->ZeilenAnzahl(), 1);
    EXPECT_TRUE(vis->isChecked() && vis->isEnabled());
    // The window goes first, while karte and the binding to it are still there; only then is the
    // binding removed.
    f.reset();
    HauptfensterAnbindungen() = {};
    SchalterZurücksetzen();
}

// The NAS window as the tests see it.
struct NASAttrappe : NASFensterSchnittstelle
{
    // Starts on a different table, so that the change to AX_Flurstueck must come from the command.
    QString tabelle = "AX_Gebaeude";
    // The answer of TabelleVorhanden whatever table is asked for; false plays the case without
    // parcel data.
    bool flurstücke = true;
    QStringList aufrufe;
    QStringList liste;
    std::vector<bool> ohneNachfrage;   // ALKISOhneNachfrage in each of the three steps
    void Zeigen() override {}
    void Verbergen() override {}
    QString ComboTblText() const override { return tabelle; }
    void ComboTblSetzen(const QString& t) override { tabelle = t; }
    void ComboTbl_Click() override { aufrufe << "ComboTbl_Click"; }
    void LstAuswFkzKatavoSetzen(const QStringList& k) override
    {
        // Each call replaces the list and logs only its length, so the keys themselves must be
        // read before the next call.
        liste = k;
        aufrufe << QString("Liste %1").arg(k.size());
    }
    bool TabelleVorhanden(const QString&) override { return flurstücke; }
    void NaBerechnungVorbereiten() override { aufrufe << "Vorbereiten"; }
    void AuswahlNaBerechnung() override
    {
        aufrufe << "Auswahl";
        ohneNachfrage.push_back(ALKISOhneNachfrage);
    }
    void ALKISZusammenstellung() override
    {
        aufrufe << "Zusammenstellung";
        ohneNachfrage.push_back(ALKISOhneNachfrage);
    }
    void ALKISnachKatavo() override
    {
        aufrufe << "nachKatavo";
        ohneNachfrage.push_back(ALKISOhneNachfrage);
    }
    void MitNaBerechnungAus() override { aufrufe << "Aus"; }
};

TEST_F(Kartenstart, NABerechnungMitDenAusgewähltenKennzeichen)
{
    NASAttrappe nas;
    int ansicht = 0;
    EXPECT_FALSE(btnNABerechnung_Click(grid, nas, [&] { ++ansicht; }));   // no selection: nothing
    EXPECT_TRUE(Dienst().einträge.empty());
    // Selected as 4, 1, 3, but the keys are expected in grid order: rows 1, 3 and 4.
    for (int z : {4, 1, 3})
        grid.SetzeAusgewählt(z, true);
    QStringList übergeben;
    Dienst().antworten = {Antwort::Ja};
    EXPECT_TRUE(btnNABerechnung_Click(grid, nas, [&] {
        ++ansicht;
        // The keys are copied inside the view callback because the command ends by handing over an
        // empty list ("Liste 0"); afterwards nas.liste would have nothing left to compare.
        übergeben = nas.liste;
    }));
    EXPECT_EQ(Texte().first(), QStringLiteral("Sollen zu 3 Flurstücken die Nutzungsartenflächen berechnet werden?   "));
    EXPECT_EQ(übergeben, QStringList({"12345600700012000300", "12345600200006000000", "12345600100009000000"}));
    EXPECT_EQ(nas.tabelle, "AX_Flurstueck");
    EXPECT_EQ(nas.aufrufe, QStringList({"ComboTbl_Click", "Liste 3", "Vorbereiten", "Auswahl", "Zusammenstellung",
                                        "nachKatavo", "Aus", "Liste 0"}));
    // The NAS window's steps ask nothing while the command drives them, and only then.
    EXPECT_EQ(nas.ohneNachfrage, std::vector<bool>({true, true, true}));
    EXPECT_FALSE(ALKISOhneNachfrage);
    EXPECT_EQ(ansicht, 1);

    // Without parcel data: the message, and nothing is compiled.
    nas.flurstücke = false;
    nas.aufrufe.clear();
    // The selection from the first run still stands, so the question comes up again; the service
    // is emptied and given a new answer for it.
    DienstLeeren();
    Dienst().antworten = {Antwort::Ja};
    EXPECT_FALSE(btnNABerechnung_Click(grid, nas, [&] { ++ansicht; }));
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Keine Flurstücksdaten für die NA-Berechnung vorhanden! Abbruch!   "));
    // The flag must be down after the early exit too, or later steps in the NAS window would run
    // without their questions.
    EXPECT_FALSE(ALKISOhneNachfrage);
    EXPECT_FALSE(nas.aufrufe.contains("Zusammenstellung"));
    // Still 1 from the successful run: the abort does not reach the view callback.
    EXPECT_EQ(ansicht, 1);
}

// Return on the main window's questions takes the default button of the real box: the
// irreversible change of the column formats, the deletion of the current row and of the
// selected rows do not happen; the map opens on owner data without coordinates all the same.
TEST(HauptfensterFragen, ReturnAufDenFragenNimmtIhreVorgabe)
{
    SchalterZurücksetzen();
    KarteAttrappe karte;
    HauptfensterAnbindungen() = {};
    HauptfensterAnbindungen().Karte = [&]() -> KartenFensterSchnittstelle* { return &karte; };
    auto f = std::make_unique<FormDatenbank>();
    DataGrid& g = *f->GridKatavo;
    GridSpaltenAnlegen(g, DateiTypXML);
    g.SetzeSperre(false);
    // The padded values are there to be changed: if the format command ran despite the default
    // "Nein", "00005/0001" would turn into "5/1" and the comparison with vorher would fail.
    for (const char* flurstück : {"00005/0001", "00005/0002", "00006/0000"}) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Gemarkung", "Werder");
        g.SetzeZelle(r, "Flur", "002");
        g.SetzeZelle(r, "Flurstück", flurstück);
    }
    g.Aktualisieren();
    // Reads the display text through the model, whose indexes start at 0 while the grid counts
    // from 1. Lost rows shorten the list, so one comparison covers both changed and deleted data.
    const auto zellen = [&g] {
        QStringList z;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
            for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
                z << g.model()->index(r - 1, s - 1).data().toString();
        return z;
    };
    const QStringList vorher = zellen();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // Sets each row to exactly what the list says, so wählen({}) clears whatever the previous case
    // selected.
    const auto wählen = [&g](std::initializer_list<int> zeilen) {
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
            g.SetzeAusgewählt(r, std::find(zeilen.begin(), zeilen.end(), r) != zeilen.end());
    };
    const auto löschtaste = [&g] {
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Delete);
    };
    struct Fall
    {
        // The action that raises the question, followed by the exact text expected and the button
        // that must be both the default and the one Return presses.
        std::function<void()> befehl;
        QString frage, gedrückt;
    };
    const Fall fälle[] = {
        {[&f] { f->Coolbar2->Eintrag("btnTools", "btnStempelPlus")->trigger(); },
         QStringLiteral("Sollen die Spaltenformatierungen für Flur, Flurstück, Fläche, Grundbuchblatt und BVNR  nicht "
                        "umkehrbar geändert werden?    "),
         "Nein"},
        {[&] {
             // The rows have no coordinates and no key, which leads to the question. This is the
             // one case whose default is "Ja".
             wählen({1});
             QTest::mouseClick(f->Coolbar2->KnopfWidget("btnInternetMap"), Qt::LeftButton);
         },
         QStringLiteral("Die Eigentümerdaten sind nicht georeferenziert! Trotzdem weiter?   "), "Ja"},
        {[&] {
             wählen({});
             // With nothing selected the Delete key applies to the current row and asks the
             // singular question.
             g.SetzeAktuelleZeile(2);
             löschtaste();
         },
         QStringLiteral("Datensatz löschen?   "), "Nein"},
        {[&] {
             // With a selection the question concerns all selected rows and states their number,
             // here 3.
             wählen({1, 2, 3});
             löschtaste();
         },
         QStringLiteral("Achtung!\r\nEs sind 3 Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   "),
         "Nein"},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.frage.toStdString());
        // Created anew for each case, so the count of one box below refers to this command alone.
        EchteFragen echt;
        fall.befehl();
        // Has to stop the test on failure, since the next lines access boxen[0].
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text, fall.frage);
        EXPECT_EQ(echt.boxen[0].standard, fall.gedrückt);
        EXPECT_EQ(echt.boxen[0].geklickt, fall.gedrückt);
        EXPECT_EQ(zellen(), vorher);
    }
    // Of the four cases only the map start reaches the map window, and accepting its question
    // opened it once.
    EXPECT_EQ(karte.aufrufe, QStringList({"Erzeugen", "Zeigen"}));
    f.reset();
    HauptfensterAnbindungen() = {};
    SchalterZurücksetzen();
}

}  // namespace

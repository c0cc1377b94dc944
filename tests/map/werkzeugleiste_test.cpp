// The map toolbar: its buttons in order, the commands of windows not yet built disabled,
// the parcel display switch, the way back to earlier places, the refused short info and
// the point file entry, and Return on the questions of a print and of a GRAFBAT file.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QCoreApplication>
#include <QTimer>
#include <QTest>
#include <QDir>
#include <unistd.h>
#include <QLineEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include "common/datagrid.h"
#include "exchange/ggvis.h"
#include "support/echte_fragen.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/druckzustand.h"
#include "map/info/kurzinfofenster.h"
#include "map/fenster/kartenanbindungen.h"
#include "nasimport/zusammenstellung.h"
#include "support/pfade.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

class Werkzeugleiste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f.Timer1_Timer();
        for (const char* s : {"Flurstückskennzeichen", "Rechtswert"})
            grid.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
        dummy.SpalteHinzufügen("A", "A", 600);
        f.HauptrasterSetzen(&grid);
        f.ÜbergaberasterSetzen(&dummy);
        f.HauptMapVisSetzen = [this](bool g, bool a) { haupt = {g, a}; };
    }
    void TearDown() override { GGVisDatei.clear(); }
    DataGrid grid, dummy;
    std::pair<bool, bool> haupt{true, true};
    FormMap f;
};

}  // namespace

TEST_F(Werkzeugleiste, KnöpfeInIhrerOrdnungUndNichtGebauteGesperrt)
{
    QStringList schlüssel;
    for (QAction* a : f.Coolbar2->actions())
        schlüssel << a->objectName();
    EXPECT_EQ(schlüssel.size(), 27);
    EXPECT_EQ(schlüssel.mid(0, 3), QStringList({"btnMapSpeichern", "btnMapDrucken", "btnMapKopieren"}));
    EXPECT_EQ(schlüssel.indexOf("btnMapAlbAlkisBeschriftung"), 5);
    EXPECT_EQ(schlüssel.indexOf("btnTools"), 13);
    EXPECT_EQ(schlüssel.last(), "btnMapEnde");
    for (const char* k : {"btnMapSpeichern", "btnMapDrucken", "btnOrtssuche"}) {
        EXPECT_FALSE(f.Knopf(k)->isEnabled()) << k;
        EXPECT_TRUE(f.Knopf(k)->toolTip().contains("noch nicht verfügbar")) << k;
    }
    EXPECT_FALSE(f.Menüeintrag("btnTools", "btnMapKacheln")->isEnabled());
    EXPECT_TRUE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isEnabled());
    EXPECT_EQ(f.Knopf("btnMapDrucken")->menu()->actions().size(), 4);
    EXPECT_FALSE(f.Knopf("btnOrtssucheArchiv")->isEnabled());
    // The help page is missing here: nothing happens, the toolbar stays usable.
    f.Coolbar2_ButtonClick("btnMapHilfe");
    EXPECT_TRUE(f.Coolbar2->isEnabled());
}

TEST_F(Werkzeugleiste, KatasterschalterUndKurzinfoAufLeeremRaster)
{
    // No selected row: nothing but the button's own state.
    grid.ZeileHinzufügen("1\t412300");
    dummy.ZeileHinzufügen("x");
    f.Knopf("btnMapVis")->setEnabled(true);
    f.Knopf("btnMapVis")->setChecked(true);
    f.Coolbar2_ButtonClick("btnMapVis");
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(haupt, std::make_pair(true, true));
    // Released after a hand-over: hand-over emptied, selection cleared, both buttons off.
    grid.SetzeAusgewählt(1, true);
    f.Knopf("btnMapVis")->setChecked(false);
    f.Coolbar2_ButtonClick("btnMapVis");
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_EQ(grid.AnzahlAusgewählt(), 0);
    EXPECT_EQ(haupt, std::make_pair(false, false));
    EXPECT_FALSE(f.Knopf("btnMapVis")->isEnabled());

    // The short info on an empty main grid is refused silently.
    DataGrid leer;
    f.HauptrasterSetzen(&leer);
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
    f.Coolbar2_ButtonClick("btnMapAlbAlkisBeschriftung");
    EXPECT_FALSE(f.Knopf("btnMapAlbAlkisBeschriftung")->isChecked());
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_TRUE(f.Coolbar2->isEnabled());
    // Accepted on a grid with rows: the zoom tool is released.
    f.HauptrasterSetzen(&grid);
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
    f.Coolbar2_ButtonClick("btnMapAlbAlkisBeschriftung");
    EXPECT_TRUE(f.Knopf("btnMapAlbAlkisBeschriftung")->isChecked());
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_TRUE(f.MiniLaden()->isVisible());
}

TEST_F(Werkzeugleiste, ZurückZuFrüherenOrten)
{
    // One place in the list: the way back stays off; the builds at two more centres turn it on.
    f.Aufbau().mapListLastOrtssuche.clear();
    f.Knopf("btnOrtssucheArchiv")->setEnabled(false);
    for (double r : {412000.0, 412100.0}) {
        MapMitteRechtswert = r;
        MapMitteHochwert = r + 5400000;
        f.MapLoad();
        EXPECT_EQ(f.Knopf("btnOrtssucheArchiv")->isEnabled(), r > 412000) << r;
    }
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    f.MapLoad();
    ASSERT_EQ(f.Aufbau().mapListLastOrtssuche,
              QStringList({"412000;5812000", "412100;5812100", "412300;5812300"}));
    // Back, clicked on its toolbar button: the second place, still enabled, then the first.
    QWidget* knopf = f.Coolbar2->widgetForAction(f.Knopf("btnOrtssucheArchiv"));
    ASSERT_NE(knopf, nullptr);
    QTest::mouseClick(knopf, Qt::LeftButton);
    EXPECT_EQ(MapMitteRechtswert, 412100);
    EXPECT_EQ(f.txtMapReferenzkoordinaten->text(), "412100;5812100");
    EXPECT_TRUE(f.Knopf("btnOrtssucheArchiv")->isEnabled());
    EXPECT_EQ(f.Aufbau().mapListLastOrtssuche.size(), 2);
    QTest::mouseClick(knopf, Qt::LeftButton);
    EXPECT_EQ(MapMitteHochwert, 5812000);
    EXPECT_FALSE(f.Knopf("btnOrtssucheArchiv")->isEnabled());
    EXPECT_EQ(f.Aufbau().mapListLastOrtssuche.size(), 1);
}

TEST_F(Werkzeugleiste, PunktdateiUndAndereWerkzeuge)
{
    const QString datei = Testdaten("/map/punkte.txt");
    f.PunktdateiWählen = [&] { return datei; };
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.Coolbar2_ButtonMenuClick("btnTools", "btnMapPunktdatei");
    EXPECT_EQ(GGVisDatei, datei);
    EXPECT_TRUE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isChecked());
    EXPECT_TRUE(f.Eingaben().PunktdateiAn);
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    f.Coolbar2_ButtonMenuClick("btnTools", "btnMapService");
    EXPECT_FALSE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isChecked());
    EXPECT_FALSE(f.Eingaben().PunktdateiAn);
    GGVisDatei.clear();
}

// "btnMapAlkisVis": the display question sets GGVisMitText, the chosen GRAFBAT file is
// staged and drawn on every build while the button is down; a missing or unreadable file
// releases the button without a word.
TEST_F(Werkzeugleiste, GrafbatDateiAufDerKarte)
{
    Testordner dir;
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    QString datei = Testdaten("/map/grafbat.out");
    f.GrafbatWählen = [&] { return datei; };
    const std::uint32_t grün = 65280;
    ASSERT_EQ(Anzahl(f.Leinwand().Karte(), grün), 0);

    QWidget* knopf = f.Coolbar2->widgetForAction(f.Knopf("btnMapAlkisVis"));
    ASSERT_NE(knopf, nullptr);
    for (const auto& [antwort, text] : {std::pair{Antwort::Ja, "J"}, std::pair{Antwort::Nein, "N"}}) {
        GGVisMitText.clear();
        if (f.Knopf("btnMapAlkisVis")->isChecked())
            QTest::mouseClick(knopf, Qt::LeftButton);   // up first
        Dienst().einträge.clear();
        Dienst().antworten = {antwort};
        QTest::mouseClick(knopf, Qt::LeftButton);
        EXPECT_TRUE(f.Knopf("btnMapAlkisVis")->isChecked());
        const auto meldungen = OhneDownloadmeldungen(Dienst().einträge);
        ASSERT_EQ(meldungen.size(), 1u);
        EXPECT_EQ(meldungen[0].text, U("Punktdarstellung Gebäude und Nutzung verbergen?   "));
        EXPECT_EQ(meldungen[0].titel, "Punktdarstellung GEOgraf OUT");
        EXPECT_EQ(GGVisMitText, text);
        EXPECT_EQ(GGVisDatei, datei);
        EXPECT_TRUE(f.Eingaben().GeografAn);
    }
    EXPECT_TRUE(QFileInfo::exists(GGVisStagingPfad()));
    EXPECT_GT(Anzahl(f.Leinwand().Karte(), grün), 50);
    f.Coolbar2_ButtonClick("btnMapNeuZeichnen");
    EXPECT_GT(Anzahl(f.Leinwand().Karte(), grün), 50);

    f.Knopf("btnMapAlkisVis")->setChecked(false);
    f.Coolbar2_ButtonClick("btnMapAlkisVis");
    EXPECT_FALSE(f.Eingaben().GeografAn);
    EXPECT_EQ(Anzahl(f.Leinwand().Karte(), grün), 0);

    // Missing, and without read rights: the button goes back up, nothing is asked or shown.
    // (As root, whom rights do not stop, a folder of that name stands for the unreadable file.)
    const QString gesperrt = dir.filePath(QStringLiteral("gesperrt.out"));
    if (::geteuid() == 0) {
        QDir().mkpath(gesperrt);
    } else {
        QFile::copy(datei, gesperrt);
        QFile::setPermissions(gesperrt, QFileDevice::WriteOwner);
    }
    for (const QString& d : {dir.filePath(QStringLiteral("fehlt.out")), gesperrt}) {
        datei = d;
        Dienst().einträge.clear();
        QTest::mouseClick(knopf, Qt::LeftButton);
        EXPECT_FALSE(f.Knopf("btnMapAlkisVis")->isChecked()) << d.toStdString();
        EXPECT_FALSE(f.Eingaben().GeografAn);
        EXPECT_TRUE(OhneDownloadmeldungen(Dienst().einträge).empty()) << Dienst().LetzterText().toStdString();
    }
    tempArbeitsverzeichnis = vorher;
    GGVisDatei.clear();
}

// "suche Bbg" releases the zoom tool; the parcel short info of ALB data takes the zone
// from the last character of the district key.
TEST_F(Werkzeugleiste, OrtssucheUndZoneAusDemBezirk)
{
    FormMap* geöffnet = nullptr;
    const auto alt = OrtssucheÖffnen;
    OrtssucheÖffnen = [&](FormMap& k) { geöffnet = &k; };
    f.FremdbefehleAbgleichen();
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnOrtssuche")), Qt::LeftButton);
    EXPECT_EQ(geöffnet, &f);
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    OrtssucheÖffnen = alt;
    f.FremdbefehleAbgleichen();

    DataGrid alb;
    alb.SpalteHinzufügen("MKZ", "MKZ", 600);
    alb.ZeileHinzufügen("1234564");
    alb.ZeileHinzufügen("1234562");
    f.HauptrasterSetzen(&alb);
    ALKISDatenbank = Datenbank();
    for (const auto& [vorher, nachher] : {std::pair{0, 4}, std::pair{3, 3}}) {
        EPSGZoneNr = vorher;
        f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(false);
        f.Coolbar2_ButtonClick("btnMapAlbAlkisBeschriftung");
        f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
        f.Coolbar2_ButtonClick("btnMapAlbAlkisBeschriftung");
        EXPECT_EQ(EPSGZoneNr, nachher) << vorher;
    }
    EPSGZoneNr = 0;
    f.HauptrasterSetzen(&grid);
}

// The drop-down buttons open their menu on a plain click, and an entry picked with the
// mouse runs its command.
TEST_F(Werkzeugleiste, MenüknöpfeÖffnenBeimKlick)
{
    const QString datei = Testdaten("/map/punkte.txt");
    f.PunktdateiWählen = [&] { return datei; };
    f.Knopf("btnMapDrucken")->setEnabled(true);
    for (const char* k : {"btnMapDrucken", "btnTools"}) {
        QMenu* menü = f.Knopf(k)->menu();
        QWidget* knopf = f.Coolbar2->widgetForAction(f.Knopf(k));
        ASSERT_TRUE(menü && knopf) << k;
        const bool tools = QString(k) == "btnTools";
        QObject kontext;
        bool offen = false;
        // Runs in the menu's own event loop, or after the click when no menu came.
        QTimer::singleShot(0, &kontext, [&] {
            offen = menü->isVisible();
            if (!offen)
                return;
            if (tools) {
                QAction* eintrag = f.Menüeintrag("btnTools", "btnMapPunktdatei");
                QTest::mouseClick(menü, Qt::LeftButton, {}, menü->actionGeometry(eintrag).center());
            } else {
                QTest::keyClick(menü, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(knopf, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(offen) << k;
        EXPECT_FALSE(menü->isVisible()) << k;
        if (!offen)
            menü->hide();
    }
    EXPECT_EQ(GGVisDatei, datei);
    EXPECT_TRUE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isChecked());
    GGVisDatei.clear();
}

// Return on the map's two questions takes "Ja" in the real box: a print without a paper
// frame goes on with "A4 hoch", and a GRAFBAT file is drawn with the point display of
// buildings and use hidden.
TEST_F(Werkzeugleiste, ReturnAufDenFragenNimmtIhreVorgabe)
{
    Testordner dir;
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const KartenAnbindungen anbindungen = KartenfensterAnbindungen();
    QStringList gedruckt;
    KartenfensterAnbindungen().Befehle["btnMapPDFDruckPNG"] = [&gedruckt](FormMap&) { gedruckt << "gedruckt"; };
    KartenfensterAnbindungen().PapierformatWählen = [&gedruckt](FormMap&, const QString& p) { gedruckt << p; };
    f.FremdbefehleAbgleichen();
    MapPlotbox = false;
    f.GrafbatWählen = [] { return Testdaten("/map/grafbat.out"); };
    GGVisMitText.clear();
    struct Fall
    {
        std::function<void()> befehl;
        QString frage;
    };
    const Fall fälle[] = {
        {[this] { f.Menüeintrag("btnMapDrucken", "btnMapPDFDruckPNG")->trigger(); },
         U("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   ")},
        {[this] { QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnMapAlkisVis")), Qt::LeftButton); },
         U("Punktdarstellung Gebäude und Nutzung verbergen?   ")},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.frage.toStdString());
        EchteFragen echt;
        fall.befehl();
        // the map built after the print asks its silent test service, which fails
        std::vector<EchteFragen::Box> fragen;
        for (const EchteFragen::Box& b : echt.boxen)
            if (b.titel != "Ebene: 1, Fehler beim Download")
                fragen.push_back(b);
        ASSERT_EQ(fragen.size(), 1u);
        EXPECT_EQ(fragen[0].text, fall.frage);
        EXPECT_EQ(fragen[0].standard, "Ja");
        EXPECT_EQ(fragen[0].geklickt, "Ja");
    }
    EXPECT_EQ(gedruckt, QStringList({"A4 hoch", "gedruckt"}));
    EXPECT_EQ(GGVisMitText, "J");
    EXPECT_TRUE(f.Knopf("btnMapAlkisVis")->isChecked());
    EXPECT_TRUE(f.Eingaben().GeografAn);
    f.Knopf("btnMapAlkisVis")->setChecked(false);
    f.Coolbar2_ButtonClick("btnMapAlkisVis");
    KartenfensterAnbindungen() = anbindungen;
    f.FremdbefehleAbgleichen();
    tempArbeitsverzeichnis = vorher;
}

// Scale, shift, reference point and EPSG controls of the map.
#include "common/zahl.h"
#include "imaging/peer.h"
#include "kartentest.h"
#include "map/karte/kartensteuerung.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

// Test base holding one map with its input fields and controls. GoogleTest builds a new object for
// each test, but the Map... values, EPSGNeu and the Dienst() log are globals that outlive it, so
// SetUp has to reset them or one test would leak into the next.
class Steuerung : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMaßstabKorrektur = 0;
        MapErsterStart1 = MapErsterStart2 = false;
        MapMaßstabMax = 5000000;
        EPSGNeu.clear();
        Dienst().einträge.clear();
        s.ZoomFensterAus = [this] { ++zoomAus; };
        // Loading comes last so that the first build runs on the reset globals with the callback
        // already in place. It must not fire that callback itself: the tests count zoomAus from 0.
        aufbau.MapLoad();
    }
    // Declaration order matters: aufbau refers to leinwand and e, and s refers to aufbau and e, so
    // each is constructed after what it uses and destroyed before it.
    Kartenleinwand leinwand{Breite, Höhe};
    KartenEingaben e;
    Kartenaufbau aufbau{leinwand, e};
    Kartensteuerung s{aufbau, e};
    int zoomAus = 0;
};

}  // namespace

TEST_F(Steuerung, MaßstabAusListeUndGetippt)
{
    s.comboMapMaßstabManu_Click("1:1.000.000");
    EXPECT_EQ(e.MapAnzMaßstab, "1:1000000");
    EXPECT_EQ(e.comboMapMaßstabManu, "1000000");
    EXPECT_EQ(zoomAus, 1);
    struct Fall { const char* text; const char* anzeige; };
    // The dot is always a thousands separator, never a decimal point, so "1000.5" becomes 10005.
    // The "1:" prefix is optional and surrounding blanks are ignored.
    for (const Fall& f : {Fall{"2.500", "1:2500"}, Fall{"1000.5", "1:10005"}, Fall{"1:5000", "1:5000"},
                          Fall{" 750 ", "1:750"}, Fall{"1:1.000", "1:1000"}}) {
        e.comboMapMaßstabManu = f.text;
        s.comboMapMaßstabManu_Enter();
        EXPECT_EQ(e.MapAnzMaßstab, f.anzeige) << f.text;
    }
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST_F(Steuerung, MaßstabNullWirdAbgewiesen)
{
    // A valid scale first gives a known state to fall back on: 2000 / 96 × 72 = factor 1500. Each
    // bad text below must leave that factor and the correction untouched, log exactly one error
    // and trigger no redraw.
    e.comboMapMaßstabManu = "2000";
    s.comboMapMaßstabManu_Enter();
    const double korrektur = MapMaßstabKorrektur;
    const int aufbauten = aufbau.Aufbauten();
    for (const char* text : {"", "abc", "0", "1:", "-500", "1:0"}) {
        // Emptied on each pass so that the size of 1 counts only the message for the current text.
        Dienst().einträge.clear();
        e.comboMapMaßstabManu = text;
        s.comboMapMaßstabManu_Enter();
        EXPECT_EQ(MapMaßstabKorrektur, korrektur) << text;
        EXPECT_EQ(MapMeterJePunkt, 1500) << text;
        ASSERT_EQ(Dienst().einträge.size(), 1u) << text;
        EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: ")) << text;
    }
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten);
}

TEST_F(Steuerung, MaßstabsschrittHalbDoppeltUndUntergrenze)
{
    // With true as second argument, button 1 halves the scale and button 2 doubles it: 500, then
    // 1000, then 2000.
    s.cmdMapMKorr_MouseUp(1, true);
    EXPECT_EQ(e.MapAnzMaßstab, "1:500");
    s.cmdMapMKorr_MouseUp(2, true);
    s.cmdMapMKorr_MouseUp(2, true);
    EXPECT_EQ(e.MapAnzMaßstab, "1:2000");
    // An odd scale halves to 500.5, which has to be shown as the whole number 500.
    e.comboMapMaßstabManu = "1001";
    s.comboMapMaßstabManu_Enter();
    s.cmdMapMKorr_MouseUp(1, true);
    EXPECT_EQ(e.MapAnzMaßstab, "1:500");

    // Fixed steps: "0" redraws at the same scale; the factor never goes below 150.
    e.MapMaßstabKorr = "0";
    s.cmdMapMKorr_MouseUp(1, false);
    EXPECT_EQ(e.MapAnzMaßstab, "1:500");
    // 1:500 is factor 375, and 375 - 300 = 75 would fall below the bound. The step is refused
    // outright rather than cut to 150, and a second press changes nothing either. Button 2 then
    // adds the same step: 375 + 300 = 675.
    e.MapMaßstabKorr = "300";
    s.cmdMapMKorr_MouseUp(1, false);
    EXPECT_EQ(MapMeterJePunkt, 375);
    s.cmdMapMKorr_MouseUp(1, false);
    EXPECT_EQ(MapMeterJePunkt, 375);
    s.cmdMapMKorr_MouseUp(2, false);
    EXPECT_EQ(MapMeterJePunkt, 675);
}

TEST_F(Steuerung, Verschiebungen)
{
    // The axes are named as in surveying: Y moves the easting (Rechtswert) and X the northing
    // (Hochwert). Opposite steps must cancel exactly, and each of the four clicks closes the zoom
    // window once.
    e.MapVerschiebung = "200";
    s.cmdMapYplus_Click();
    EXPECT_EQ(MapMitteRechtswert, MitteR + 200);
    s.cmdMapXminus_Click();
    EXPECT_EQ(MapMitteHochwert, MitteH - 200);
    s.cmdMapXplus_Click();
    s.cmdMapYminus_Click();
    EXPECT_EQ(MapMitteRechtswert, MitteR);
    EXPECT_EQ(MapMitteHochwert, MitteH);
    EXPECT_EQ(zoomAus, 4);
}

TEST_F(Steuerung, Referenzpunkt)
{
    // Easting comes first, separated by a semicolon or any run of blanks. A leading zone number is
    // dropped, so 33457000 is read as 457000.
    for (const char* text : {"457000 5754000", "457000;5754000", "33457000;5754000", " 457000   5754000 "}) {
        e.txtMapReferenzkoordinaten = text;
        s.cmdNeueReferenz_Click();
        EXPECT_EQ(MapMitteRechtswert, 457000) << text;
        EXPECT_EQ(MapMitteHochwert, 5754000) << text;
    }
    EXPECT_TRUE(Dienst().einträge.empty());
    const QString falsch = "Die Referenzkoordinaten sind falsch vorgegebenen!\nBsp.: EPSG=25833 Y=457000 X=5754000";
    // Malformed input: nothing at all, a single number, an easting of only five digits, and
    // letters. The centre stays at the last valid point.
    for (const char* text : {"", "457000", "45700;5754000", "abc def"}) {
        Dienst().einträge.clear();
        e.txtMapReferenzkoordinaten = text;
        s.cmdNeueReferenz_Click();
        EXPECT_EQ(Dienst().LetzterText(), falsch) << text;
        EXPECT_EQ(MapMitteRechtswert, 457000) << text;
    }
    // Well formed, but the easting lies beyond the permitted range, so a different message appears
    // and the centre again stays put.
    e.txtMapReferenzkoordinaten = "957000;5754000";
    s.cmdNeueReferenz_Click();
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Die Referenzkoordinaten befinden sich nicht im EPSG:32583 2-3\n"));
    EXPECT_EQ(MapMitteRechtswert, 457000);
}

TEST_F(Steuerung, EpsgWechselWieCs2cs)
{
    e.txtEPSG = "25833";
    e.txtMapReferenzkoordinaten = "457000;5754000";
    const int vorher = aufbau.Aufbauten();
    // Choosing the code that is already set must not rebuild the map.
    s.ComboEPSG_Click("25833");
    EXPECT_EQ(aufbau.Aufbauten(), vorher);

    s.ComboEPSG_Click("25832");
    EXPECT_EQ(e.txtEPSG, "25832");
    EXPECT_EQ(EPSG, "25832");
    // cs2cs reads the point from its standard input.
    QProcess cs;
    // The PROJ command line tool serves as an independent reference for the conversion from zone
    // 33 to zone 32. It has to be installed and on the search path, otherwise the test stops at
    // the start check.
    cs.start("cs2cs", {"-f", "%.3f", "EPSG:25833", "EPSG:25832"});
    ASSERT_TRUE(cs.waitForStarted());
    cs.write("457000 5754000\n");
    // cs2cs reads until end of input, so without closing the channel it would keep waiting and
    // waitForFinished would time out.
    cs.closeWriteChannel();
    ASSERT_TRUE(cs.waitForFinished());
    // The output separates its columns with tabs as well as blanks; simplified() turns both into
    // single blanks so that split yields easting and northing first.
    const QStringList w = QString::fromUtf8(cs.readAllStandardOutput()).simplified().split(' ');
    ASSERT_GE(w.size(), 2);
    EXPECT_NEAR(MapMitteRechtswert, w[0].toDouble(), 0.01);
    EXPECT_NEAR(MapMitteHochwert, w[1].toDouble(), 0.01);

    // A blank code falls back to 25833. The centre is converted back from zone 32, so it must
    // return to its starting point within a centimetre.
    s.ComboEPSG_Click("  ");
    EXPECT_EQ(e.txtEPSG, "25833");
    EXPECT_NEAR(MapMitteRechtswert, 457000, 0.01);
    EXPECT_NEAR(MapMitteHochwert, 5754000, 0.01);
}

TEST_F(Steuerung, NeuZeichnenLeertAuswahlen)
{
    GGVisDatei = "x.txt";
    MapZoomFensterGezogen = true;
    bool währenddessen = false;
    // The hook samples the flag while a build is under way, because MapNeuZeichnen is true only
    // during the redraw and already false again once the click returns.
    aufbau.VorDemAufbau = [&] { währenddessen = MapNeuZeichnen; };
    s.cmdNeuZeichnen_Click();
    EXPECT_TRUE(währenddessen);
    EXPECT_FALSE(MapNeuZeichnen);
    EXPECT_TRUE(GGVisDatei.isEmpty());
    EXPECT_FALSE(MapZoomFensterGezogen);
    const int n = aufbau.Aufbauten();
    s.cmdRefresh_Click();
    EXPECT_EQ(aufbau.Aufbauten(), n + 1);
}

// The two bounds of the controls, each exactly and one beyond: the factor 150 of the scale
// step and the easting 900000 of the reference point.
TEST_F(Steuerung, GrenzenDesSchrittsUndDesRechtswerts)
{
    e.comboMapMaßstabManu = "600";   // 600 / 96 × 72 = factor 450
    s.comboMapMaßstabManu_Enter();
    ASSERT_EQ(MapMeterJePunkt, 450);
    e.MapMaßstabKorr = "300";
    s.cmdMapMKorr_MouseUp(1, false);
    EXPECT_EQ(MapMeterJePunkt, 150);   // exactly at the bound: taken
    // The smallest whole step shows that the bound is sharp: 150, which is scale 1:200, is the
    // last factor accepted.
    e.MapMaßstabKorr = "1";
    s.cmdMapMKorr_MouseUp(1, false);
    EXPECT_EQ(MapMeterJePunkt, 150);   // 149 would be below it

    Dienst().einträge.clear();
    e.txtMapReferenzkoordinaten = "900000;5754000";
    s.cmdNeueReferenz_Click();
    EXPECT_EQ(MapMitteRechtswert, 900000);
    EXPECT_TRUE(Dienst().einträge.empty());
    // One metre more is refused with a single message, and the centre keeps the 900000 accepted
    // just before.
    e.txtMapReferenzkoordinaten = "900001;5754000";
    s.cmdNeueReferenz_Click();
    EXPECT_EQ(MapMitteRechtswert, 900000);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Die Referenzkoordinaten befinden sich nicht im EPSG:32583 2-3\n"));
}

// A code other than the two zones keeps the centre as it is and draws there.
TEST_F(Steuerung, EpsgAndererCodeBehältDieMitte)
{
    e.txtEPSG = "25833";
    e.txtMapReferenzkoordinaten = "457000;5754000";
    const int vorher = aufbau.Aufbauten();
    // Unlike the switch between 25833 and 25832, nothing is converted here: the same numbers stand
    // under the new code, yet the map is still rebuilt exactly once.
    s.ComboEPSG_Click("31467");
    EXPECT_EQ(e.txtEPSG, "31467");
    EXPECT_EQ(e.txtMapReferenzkoordinaten, "457000;5754000");
    EXPECT_EQ(MapMitteRechtswert, 457000);
    EXPECT_EQ(MapMitteHochwert, 5754000);
    EXPECT_EQ(aufbau.Aufbauten(), vorher + 1);
}

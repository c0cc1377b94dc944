// The deferred map start: its four paths, the level choices, centre and scale.
#include <QMap>

#include "common/global.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/startablauf.h"
#include "map/kartenzustand.h"
#include "nasimport/nasstatus.h"
#include "support/testhilfe.h"

namespace {

// Runs Timer1Ablauf against callbacks that record its requests, so no map window is needed. The
// inputs are process-wide globals, the settings in werte and the layer lists in listen; each test
// fills these, then checks the returned letter and the changed globals. 'A' is a start by hand,
// 'B' one from data, 'C' one from data with a parcel search, 'D' a plain rebuild and '-' no build.
// Since the globals outlive a test, SetUp and TearDown have to reset them.
struct Start : ::testing::Test
{
    void SetUp() override
    {
        MapFensterTitel.clear();
        MapStartAusDaten = false;
        MapStartSucheFKZ.clear();
        Befehlszeile.clear();
        EPSG.clear();
        // Zero stands for no centre yet; a hand start that finds none elsewhere returns '-'.
        MapMitteRechtswert = MapMitteHochwert = 0;
        MapMaßstabKorrektur = 0;
        MapBitmapFaktor = "1.0";
        listen = {{1, {"BB-TOP", "BB-ALKIS", "BB-Basemap", "SN-Kataster"}},
                  {2, {"BB-TOP", "BB-ALKIS", "BB-Basemap", "SN-Kataster", "ohne"}},
                  {3, {"BB-TOP", "BB-ALKIS", "BB-Basemap", "SN-Kataster", "ohne"}}};
        u.eingaben = &e;
        // A key missing from werte reads as an empty string, which is how the tests leave a
        // setting unset.
        u.Einstellung = [this](const QString& k) { return werte.value(k); };
        u.Ebenenliste = [this](int ebene) { return listen.value(ebene); };
        // Stores the name behind the index, so expectations don't depend on list positions; at()
        // requires an index inside that layer's list.
        u.EbeneWählen = [this](int ebene, int i) { gewählt[ebene] = listen.value(ebene).at(i); };
        u.Land = [this] { return land; };
        u.FüllungUndNummer = [this] { füllung = true; };
        u.MapLoad = [this] { ++aufbauten; };
        // Keeps only the texts shown; calls that hide the notice leave no entry.
        u.BitteWarten = [this](bool z, const QString& t) {
            if (z)
                warten << t;
        };
    }
    void TearDown() override
    {
        MapFensterTitel.clear();
        Befehlszeile.clear();
        EPSG = "25833";
        MapMaßstabKorrektur = 0;
    }
    KartenEingaben e;
    Startumgebung u;
    QMap<QString, QString> werte;
    QMap<int, QStringList> listen;
    QMap<int, QString> gewählt;
    QString land;
    bool füllung = false;
    int aufbauten = 0;
    QStringList warten;
};

}  // namespace

TEST_F(Start, HandstartMitMapOhneKoordinaten)
{
    Befehlszeile = "/map";
    e.txtEPSG.clear();
    werte = {{"StartMapWebServiceKoo", "33412345 5812300"}, {"StartMapWebServiceMaßstab", "2000"},
             {"StartMapWebService", "SN-Kataster"}, {"MapBitmapFaktor_allgemein", "1.5"}};
    EXPECT_EQ(Timer1Ablauf(u), 'A');
    EXPECT_EQ(e.txtEPSG, "25833");
    EXPECT_EQ(MapMitteRechtswert, 412345);  // the zone digits go
    EXPECT_EQ(MapMitteHochwert, 5812300);
    // 2000 / 96 * 72 is 1500, less 750 leaves a correction of 750.
    EXPECT_DOUBLE_EQ(MapMaßstabKorrektur, 2000.0 / 96 * 72 - 750);
    EXPECT_EQ(MapBitmapFaktor, "1.5");
    EXPECT_EQ(gewählt.value(1), "SN-Kataster");
    EXPECT_EQ(MapFensterTitel, "manuell");
    EXPECT_FALSE(MapErsterStart1 || MapErsterStart2);
    EXPECT_EQ(aufbauten, 1);
    EXPECT_EQ(warten.value(0), "Bitte warten...");
    // A second run (a resize) only rebuilds.
    EXPECT_EQ(Timer1Ablauf(u), 'D');
    EXPECT_EQ(aufbauten, 2);
}

TEST_F(Start, HandstartOhneMitteBautNichts)
{
    // This run must leave the start by hand pending, because the next call reaches 'A' without a
    // reset.
    EXPECT_EQ(Timer1Ablauf(u), '-');
    EXPECT_EQ(aufbauten, 0);
    // A start place from the command line; an unknown service takes the list's first.
    Befehlszeile = "/map 412000;5800000";
    werte = {{"StartMapWebService", "gibt es nicht"}};
    EXPECT_EQ(Timer1Ablauf(u), 'A');
    EXPECT_EQ(MapMitteRechtswert, 412000);
    EXPECT_EQ(gewählt.value(1), "BB-TOP");
    EXPECT_EQ(MapMaßstabKorrektur, 0);  // no start scale: the scale stays
    EXPECT_EQ(MapBitmapFaktor, "1.0");  // no factor set: the factor stays
}

TEST_F(Start, EPSGAusDenEinstellungenNurWennLeer)
{
    werte = {{"StartMapWebServiceEPSG", "31467"}, {"StartMapWebServiceKoo", "1;1"}};
    EPSG = "25832";
    Timer1Ablauf(u);
    EXPECT_EQ(EPSG, "25832");
    // The zone is the last two digits of the code: 25832 gives 32, 31467 gives 67.
    EXPECT_EQ(EPSGZone, "32");
    EPSG.clear();
    // The first run set the title to "manuell"; left standing, it would turn the second run into a
    // mere rebuild.
    MapFensterTitel.clear();
    Timer1Ablauf(u);
    EXPECT_EQ(EPSG, "31467");
    EXPECT_EQ(e.txtEPSG, "31467");
    EXPECT_EQ(EPSGZone, "67");
}

TEST_F(Start, AusDatenEbenenJeLandUndRechtswert)
{
    struct Fall
    {
        const char* dienst;
        const char* land;
        double rechtswert;
        bool mitAlkis;
        const char* e1;
        const char* e3;
        const char* maßstab;
    };
    // Zone digits in the easting (33412000) move Brandenburg from BB-ALKIS to BB-Basemap in layer
    // 1 and leave layer 3 at "ohne". The expected scale is 2250 for Brandenburg and 750 for the
    // other states.
    const Fall fälle[] = {
        {"BB-TOP", "Brandenburg", 412000, true, "BB-ALKIS", "BB-Basemap", "2250"},
        {"BB-TOP", "Brandenburg", 33412000, true, "BB-Basemap", "ohne", "2250"},
        {"SN-Kataster", "Sachsen", 412000, true, "SN-Kataster", "ohne", "750"},
        {"", "Berlin", 412000, true, "", "ohne", "750"},
        {"SN-Kataster", "Brandenburg", 412000, false, "SN-Kataster", "ohne", "2250"},
    };
    for (const Fall& f : fälle) {
        // Restores the globals and the full lists for each row, including the BB-ALKIS entry that
        // a row may remove. SetUp doesn't touch the inputs or the recorded results, so the loop
        // resets those itself.
        SetUp();
        e = KartenEingaben();
        if (!f.mitAlkis)
            listen[1].removeAll("BB-ALKIS");
        werte = {{"StartMapWebService", f.dienst}, {"MapBitmapFaktor_nur_ALKIS", "2.0"}};
        land = f.land;
        MapFensterTitel = "Daten";
        MapStartAusDaten = true;
        MapMitteRechtswert = f.rechtswert;
        EXPECT_EQ(Timer1Ablauf(u), 'B');
        EXPECT_EQ(gewählt.value(1), f.e1) << f.dienst << f.rechtswert;
        EXPECT_EQ(gewählt.value(2), "ohne");
        EXPECT_EQ(gewählt.value(3), f.e3) << f.dienst << f.rechtswert;
        EXPECT_EQ(e.MapStartMaßstab, f.maßstab);
        // Fill and number are requested just in the row whose layer 1 list lacks BB-ALKIS.
        EXPECT_EQ(füllung, !f.mitAlkis);
        EXPECT_EQ(MapBitmapFaktor, "2.0");
        EXPECT_FALSE(MapStartAusDaten);
        EXPECT_TRUE(MapAutoZeichnen);
        EXPECT_EQ(aufbauten, 1);
        gewählt.clear();
        füllung = false;
        aufbauten = 0;
    }
}

TEST_F(Start, MitFlurstückssuche)
{
    MapFensterTitel = "Daten";
    MapStartAusDaten = true;
    // A pending parcel key turns the start from data into path 'C', which takes its centre from
    // the settings.
    MapStartSucheFKZ = "12345600100012000000";
    werte = {{"StartMapWebServiceKoo", "412000;5800000"}, {"StartMapWebService", "BB-ALKIS"}};
    QString gesucht;
    u.FlurstückSuchen = [&](const QString& k) { gesucht = k; };
    EXPECT_EQ(Timer1Ablauf(u), 'C');
    EXPECT_EQ(gesucht, "12345600100012000000");
    // The key is used up, so a later run can't repeat the search.
    EXPECT_EQ(MapStartSucheFKZ, "");
    EXPECT_EQ(MapMitteRechtswert, 412000);
    EXPECT_EQ(gewählt.value(1), "BB-ALKIS");
    EXPECT_TRUE(warten.contains("Suche nach FKZ 12345600100012000000 gestartet! Bitte warten..."));
    // The search callback here only stores the key, so both builds come from Timer1Ablauf itself.
    EXPECT_EQ(aufbauten, 2);
    MapStartSucheFKZ.clear();
}

#include "common/global.h"
#include "mainwindow/befehlszeile.h"
#include "mainwindow/hauptzustand.h"

#include "common/datei.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Fall
{
    const char* name;
    QStringList argumente;
    QString befehlszeile;
    QString startDatei;
    bool laden, batch, dxf, textSch, map, timer1, timer2, abbruch;
    QString meldung;   // part of the one message, empty: none
};

class BefehlszeileTabelle : public ::testing::TestWithParam<Fall>
{
};

TEST_P(BefehlszeileTabelle, Schalter)
{
    const Fall& f = GetParam();
    const Befehlszeilenergebnis e = BefehlszeileAuswerten(f.argumente, QStringLiteral("/home/nutzer"));
    EXPECT_EQ(e.Befehlszeile, f.befehlszeile);
    EXPECT_EQ(e.StartDatei, f.startDatei);
    EXPECT_EQ(e.StartDateiLaden, f.laden);
    EXPECT_EQ(e.BatchStill, f.batch);
    EXPECT_EQ(e.NASDirektExport, f.batch);
    EXPECT_EQ(e.NASDirektExportDXF, f.dxf);
    EXPECT_EQ(e.BatchGGTextSchraffur, f.textSch);
    EXPECT_EQ(e.NurMapModus, f.map);
    EXPECT_EQ(e.Timer1, f.timer1);
    EXPECT_EQ(e.Timer2, f.timer2);
    EXPECT_EQ(e.Abbruch, f.abbruch);
    if (f.meldung.isEmpty()) {
        EXPECT_TRUE(e.meldungen.empty()) << e.meldungen.front().text.toStdString();
    } else {
        ASSERT_EQ(e.meldungen.size(), 1u);
        EXPECT_TRUE(e.meldungen[0].text.contains(f.meldung)) << e.meldungen[0].text.toStdString();
    }
}

const QString nas = QStringLiteral("/daten/Los 1/NAS.Teil.2.xml");

INSTANTIATE_TEST_SUITE_P(
    Formen, BefehlszeileTabelle,
    ::testing::Values(
        Fall{"leer", {}, "", "", false, false, false, false, false, false, false, false, ""},
        Fall{"Datei_gross_in_Anfuehrung", {"\"/Daten/Kreis/ALB.XML\""}, "/Daten/Kreis/ALB.XML", "xml", true, false,
             false, false, false, true, false, false, ""},
        Fall{"WLDGE_relativ", {"los/Kreis.wldge"}, "/home/nutzer/los/Kreis.wldge", "wldge", true, false, false, false,
             false, true, false, false, ""},
        Fall{"Gridddatei", {"/a/b.fil"}, "/a/b.fil", "fil", true, false, false, false, false, true, false, false, ""},
        Fall{"Datenbank", {"/a/b.sqlite"}, "/a/b.sqlite", "sqlite", true, false, false, false, false, true, false, false,
             ""},
        Fall{"GRAFBAT_still", {nas, "/ggout", "/still"}, nas, nas, false, true, false, false, false, false, true, false,
             ""},
        Fall{"GRAFBAT_Texte", {nas, "/GGOUT", "/Still", "/txt-sch"}, nas, nas, false, true, false, true, false, false,
             true, false, ""},
        Fall{"DXF", {nas, "/dxfout", "/still"}, nas, nas, false, true, true, false, false, false, true, false, ""},
        Fall{"Textdatei", {"/a/liste.txt"}, "/a/liste.txt", "", false, false, false, false, false, false, false, false,
             "Der Dateityp \".txt\" kann vom Katavo z.Z. nicht automatisiert eingelesen werden!   "},
        Fall{"ohne_Punkt", {"/a/liste"}, "/a/liste", "", false, false, false, false, false, false, false, false,
             "Der Dateityp \"./a/liste\""},
        Fall{"Schalter_falsche_Reihe", {nas, "/still", "/ggout"}, nas, "", false, false, false, false, false, false,
             false, true, "Der Dateityp \".xml /still /ggout\""},
        Fall{"nur_Schalter", {"/ggout", "/still"}, "", "", false, false, false, false, false, false, false, true,
             "Fehlerhafte Auftragspfadbeschreibung! Abbruch!   "},
        Fall{"Pfad_mit_map_ist_Datei", {"/srv/map/Kreis.wldge"}, "/srv/map/Kreis.wldge", "wldge", true, false, false,
             false, false, true, false, false, ""},
        Fall{"map_Semikolon", {"/map", "385000.5;5810000"}, "385000.5;5810000", "", false, false, false, false, true,
             false, false, false, ""},
        Fall{"map_Leerzeichen", {"/MAP", "385000", "5810000"}, "385000;5810000", "", false, false, false, false, true,
             false, false, false, ""},
        Fall{"map_gemischt", {"vorher", "/map", " 385000 ;; ", "5810000"}, "385000;5810000", "", false, false, false,
             false, true, false, false, false, ""},
        Fall{"map_allein", {"/map"}, "", "", false, false, false, false, true, false, false, false, ""},
        Fall{"map_ein_Wert", {"/map", "385000"}, "385000", "", false, false, false, false, true, false, false, false,
             "ETRS89-Koordinaten müssen mit \";\" getrennt werden!   "}),
    [](const ::testing::TestParamInfo<Fall>& i) { return std::string(i.param.name); });

TEST(Befehlszeile, MapModusSetztMitteUndTitel)
{
    const Befehlszeilenergebnis e =
        BefehlszeileAuswerten({QStringLiteral("/map"), QStringLiteral("385000.5;5810000.25")}, QStringLiteral("/"));
    EXPECT_TRUE(e.MapStartAusDaten);
    EXPECT_DOUBLE_EQ(e.MapMitteRechtswert, 385000.5);
    EXPECT_DOUBLE_EQ(e.MapMitteHochwert, 5810000.25);
    EXPECT_EQ(e.MapFensterTitel, QStringLiteral("Gemarkung: , Flur: , Flurstück: "));
    EXPECT_EQ(e.MapTitel, QStringLiteral("Gemarkung: , Flur: "));

    const Befehlszeilenergebnis einzeln = BefehlszeileAuswerten({QStringLiteral("/map"), QStringLiteral("7")}, "/");
    EXPECT_FALSE(einzeln.MapStartAusDaten);
    EXPECT_TRUE(einzeln.MapFensterTitel.isEmpty());
}

TEST(Befehlszeile, ÜbernahmeInGemeinsameSchalter)
{
    BatchStill = false;
    const Befehlszeilenergebnis e = BefehlszeileAuswerten(
        {QStringLiteral("/tmp/NAS.xml"), QStringLiteral("/dxfout"), QStringLiteral("/still")}, QStringLiteral("/"));
    BefehlszeileÜbernehmen(e);
    EXPECT_TRUE(BatchStill);
    EXPECT_TRUE(NASDirektExportDXF);
    EXPECT_EQ(StartDatei, QStringLiteral("/tmp/NAS.xml"));
    EXPECT_EQ(DialogOrdner, QStringLiteral("/tmp/"));
    EXPECT_TRUE(BefehlszeileStill({QStringLiteral("a.xml"), QStringLiteral("/STILL")}));
    EXPECT_FALSE(BefehlszeileStill({QStringLiteral("/srv/still/a.xml")}));
    BatchStill = false;
    NASDirektExport = NASDirektExportDXF = false;
    StartDatei.clear();
}

// A double quotation mark is part of a file name like any other character: the path names
// that file, not another one.
TEST(Befehlszeile, AnführungszeichenImPfadBleiben)
{
    Testordner dir;
    const QString datei = dir.path() + QStringLiteral("/Kreis \"Nord\".wldge");
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Befehlszeilenergebnis e = BefehlszeileAuswerten({datei}, QStringLiteral("/"));
    EXPECT_EQ(e.Befehlszeile, datei);
    EXPECT_EQ(e.StartDatei, QStringLiteral("wldge"));
    EXPECT_TRUE(e.Timer1);
    EXPECT_TRUE(DateiVorhanden(e.Befehlszeile));
    // Relative to the working folder, and as a batch file with a quote in its name.
    const QString nas = dir.path() + QStringLiteral("/a\"b.xml");
    ASSERT_TRUE(f.copy(nas));
    e = BefehlszeileAuswerten({QStringLiteral("a\"b.xml"), QStringLiteral("/ggout"), QStringLiteral("/still")}, dir.path());
    EXPECT_EQ(e.StartDatei, nas);
    EXPECT_TRUE(e.Timer2);
    EXPECT_TRUE(DateiVorhanden(e.StartDatei));
    // A name that begins and ends with a quotation mark and exists is taken as it is.
    const QString umschlossen = dir.path() + QStringLiteral("/\"x.fil\"");
    ASSERT_TRUE(f.copy(umschlossen));
    e = BefehlszeileAuswerten({QStringLiteral("\"x.fil\"")}, dir.path());
    EXPECT_EQ(e.Befehlszeile, umschlossen);
    EXPECT_TRUE(e.meldungen.size() == 1 && e.meldungen[0].text.contains(QStringLiteral("\".fil\"\"")))
        << (e.meldungen.empty() ? std::string() : e.meldungen[0].text.toStdString());
    EXPECT_TRUE(BefehlszeileStill({QStringLiteral("a.xml"), QStringLiteral("\"/still\"")}));
}

}  // namespace

#include "common/zitat.h"
#include "common/global.h"
#include "mainwindow/befehlszeile.h"
#include "mainwindow/hauptzustand.h"

#include "common/datei.h"
#include "common/rohname.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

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

// A case prints as its name: its bytes hold pointers, which differ from run to run, and the
// list of the tests prints each parameter.
void PrintTo(const Fall& f, std::ostream* aus) { *aus << f.name; }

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

// Without a current folder that can be named (the program passes it empty) a relative name
// is refused: in the window the file is not loaded and the program goes on, an unattended run
// ends; an absolute name is taken as ever.
TEST(Befehlszeile, OhneBenennbarenOrdnerWirdEinRelativerNameAbgelehnt)
{
    const QString grund = QStringLiteral("Fehler: [Der aktuelle Ordner kann nicht benannt werden");
    Befehlszeilenergebnis e = BefehlszeileAuswerten({QStringLiteral("los/Kreis.wldge")}, QString());
    EXPECT_FALSE(e.StartDateiLaden || e.Timer1 || e.Abbruch);
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_TRUE(e.meldungen[0].text.startsWith(grund)) << e.meldungen[0].text.toStdString();
    EXPECT_TRUE(e.meldungen[0].text.contains(QStringLiteral("\"los/Kreis.wldge\" ist relativ zu ihm angegeben.] Sie wird nicht eingelesen!")));

    e = BefehlszeileAuswerten({QStringLiteral("x.xml"), QStringLiteral("/ggout"), QStringLiteral("/still")}, QString());
    EXPECT_FALSE(e.BatchStill || e.Timer2);
    EXPECT_TRUE(e.Abbruch);
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_TRUE(e.meldungen[0].text.startsWith(grund) && e.meldungen[0].text.endsWith(QStringLiteral("] Abbruch!   ")));

    e = BefehlszeileAuswerten({nas, QStringLiteral("/ggout"), QStringLiteral("/still")}, QString());
    EXPECT_TRUE(e.BatchStill && e.meldungen.empty());
    EXPECT_EQ(e.StartDatei, nas);
}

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

// A path whose bytes are no text is judged by its bytes: relative to the folder's own bytes,
// cleaned, its quotes dropped where no file has them; the file dialogs keep to a folder of
// text; an unattended export of it is refused before anything starts, with the name as its
// bytes are and what to do.
TEST(Befehlszeile, EinPfadDerKeinTextIstGiltNachSeinenBytes)
{
    Testordner dir;
    RohnamenWeg weg(dir.path());
    const QByteArray o = QFile::encodeName(dir.path());
    ASSERT_TRUE(RohAnlegen(o + "/" + kLatin1Müller + ".xml", "<x/>"));
    const auto auswerten = [&](const QList<QByteArray>& bytes, const QByteArray& ordner) {
        QStringList texte;
        for (const QByteArray& b : bytes)
            texte << QFile::decodeName(b);
        return BefehlszeileAuswerten(texte, QFile::decodeName(ordner), bytes, ordner);
    };
    Befehlszeilenergebnis e = auswerten({"\"x/../" + kLatin1Müller + ".xml\""}, o);
    EXPECT_EQ(e.BefehlszeileBytes, o + "/" + kLatin1Müller + ".xml");
    EXPECT_EQ(e.Befehlszeile, dir.path() + QStringLiteral("/M\uFFFDller.xml"));
    EXPECT_EQ(e.StartDatei, QStringLiteral("xml"));
    EXPECT_TRUE(e.StartDateiLaden && e.Timer1);
    EXPECT_EQ(e.DialogOrdner, dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(e.meldungen.empty());
    // A name of text in a folder of bytes: no folder for the dialogs.
    e = auswerten({"a.wldge"}, o + "/" + kLatin1Müller);
    EXPECT_EQ(e.BefehlszeileBytes, o + "/" + kLatin1Müller + "/a.wldge");
    EXPECT_TRUE(e.DialogOrdner.isEmpty());
    // Text stays text: nothing of bytes is kept.
    e = auswerten({"a.wldge"}, o);
    EXPECT_TRUE(e.BefehlszeileBytes.isEmpty());
    EXPECT_EQ(e.Befehlszeile, dir.path() + QStringLiteral("/a.wldge"));

    for (const QList<QByteArray>& schalter : {QList<QByteArray>{"/ggout", "/still"}, QList<QByteArray>{"/dxfout", "/still"}}) {
        e = auswerten(QList<QByteArray>{kLatin1Müller + ".xml"} + schalter, o);
        EXPECT_TRUE(e.Abbruch);
        EXPECT_FALSE(e.BatchStill || e.NASDirektExport || e.Timer2);
        ASSERT_EQ(e.meldungen.size(), 1u);
        EXPECT_EQ(e.meldungen[0].text,
                  QStringLiteral("Fehler: [Der Name der Eingabedatei \"") + PfadText(dir.path()) +
                      QStringLiteral("/M\\xFCller.xml\" ist kein UTF-8-Text; die Ausgaben des Laufs, die nach ihr benannt "
                                     "werden, können nicht angelegt werden.] Bitte benennen Sie die Datei um, etwa in "
                                     "\"Müller.xml\". Abbruch!   "));
    }
    // One that is not there is said to be missing.
    e = auswerten({"Gr\xfcn.xml", "/ggout", "/still"}, o);
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_EQ(e.meldungen[0].text, QStringLiteral("Fehler: [Die Eingabedatei \"") + PfadText(dir.path()) +
                                       QStringLiteral("/Gr\\xFCn.xml\" wurde nicht gefunden.] Abbruch!   "));
    EXPECT_TRUE(e.Abbruch);
    // An unknown type names its ending as its bytes are.
    e = auswerten({"liste.t\xfc"}, o);
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_EQ(e.meldungen[0].text,
              QStringLiteral("Der Dateityp \".t\\xFC\" kann vom Katavo z.Z. nicht automatisiert eingelesen werden!   "));
}

// The file offered for loading is held at once: the readers get its descriptor's path.
TEST(Befehlszeile, EineDateiDieKeinTextIstWirdGehalten)
{
    Testordner dir;
    RohnamenWeg weg(dir.path());
    const QByteArray pfad = QFile::encodeName(dir.path()) + "/" + kLatin1Müller + ".wldge";
    ASSERT_TRUE(RohAnlegen(pfad, "Kopf"));
    Befehlszeilenergebnis e = BefehlszeileAuswerten({QFile::decodeName(pfad)}, dir.path(), {pfad});
    EingabedateiPrüfen(e);
    EXPECT_TRUE(e.meldungen.empty());
    EXPECT_TRUE(e.Timer1);
    EXPECT_EQ(GehaltenerPfad(e.Befehlszeile), pfad);
    EXPECT_EQ(Bytes(e.Befehlszeile), QByteArray("Kopf"));
    // Without it (the text alone) the same path names no file.
    e = BefehlszeileAuswerten({QFile::decodeName(pfad)}, dir.path());
    EingabedateiPrüfen(e);
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_TRUE(e.meldungen[0].text.contains(QStringLiteral("wurde nicht gefunden"))) << e.meldungen[0].text.toStdString();
    EXPECT_FALSE(e.Timer1);
}

}  // namespace

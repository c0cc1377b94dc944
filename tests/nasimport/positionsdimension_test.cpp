// The NAS reader on positions with heights: a srsDimension of 3 on a gml:posList or gml:pos
// or on the geometry around it makes three numbers one position. Read in pairs,
// "x1 y1 z1 x2 y2 z2" was the line (x1,y1),(z1,x2),(y2,z2); GDAL reads it as two points with
// heights. The working database keeps the places a 2-D delivery gives, a point's as a
// line's; a height-only location (srsDimension 1) keeps its height; a count that does not
// fit and a dimension of no position end the import naming the table, the field and the
// object.
#include "nastest.h"

#include "dreidimensional.h"
#include "hoehenort.h"
#include "nasimport/reader/positionsdimension.h"
#include "support/pfade.h"

#include <cstring>

namespace {

const QString kFälle = Testdaten("/exchange/nasexport/export_faelle.xml");

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Positionsdimension : public ::testing::Test
{
protected:
    NasImportUmgebung u;

    bool Importieren(const QByteArray& text) { return u.TextImportieren(text); }
};

// Rings (with an arc, an inner ring), a boundary line, the land-use objects, the point
// locations and the texts' places of 3-D deliveries, the dimension on each position or on
// the geometry around it: every table holds what the 2-D delivery gives.
TEST_F(Positionsdimension, ThreeDimensionalPositionsGiveTheTablesOfTheTwoDimensionalDelivery)
{
    for (const QString& quelle : {NasSample(), kFälle}) {
        ASSERT_TRUE(Importieren(Lesen(quelle))) << u.ergebnis.log.toStdString();
        const std::string flach = u.Inhalt();
        for (Dimensionsangabe angabe : {Dimensionsangabe::AmPosList, Dimensionsangabe::AnDerGeometrie}) {
            SCOPED_TRACE(quelle.toStdString() + (angabe == Dimensionsangabe::AmPosList ? " am posList" : " an der Geometrie"));
            const QByteArray text = Dreidimensional(Lesen(quelle), angabe);
            const std::vector<const char*> marken =
                angabe == Dimensionsangabe::AmPosList
                    ? std::vector<const char*>{"<gml:posList srsDimension=\"3\">412000.000 5712000.000 41.25 ",
                                               "<gml:pos srsDimension=\"3\">412000.000 5712000.000 41.25</gml:pos>"}
                    : std::vector<const char*>{"<gml:Surface srsDimension=\"3\" ", "<gml:Point srsDimension=\"3\" "};
            for (const char* m : marken)
                ASSERT_TRUE(text.contains(m)) << m;
            ASSERT_TRUE(Importieren(text)) << u.ergebnis.log.toStdString();
            EXPECT_EQ(u.Inhalt(), flach);
        }
    }
    // the places themselves, as the 2-D delivery has them
    EXPECT_EQ(u.Wert("SELECT position FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000 414140.000 5714000.000");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K12'"), "414100.000 5714000.000");
}

// A line of segments keeps its points "x y;x y"; a point keeps its place; the value of
// srsDimension may be written as XML writes a positive whole number. A point without
// srsDimension keeps every number it has, as before.
TEST_F(Positionsdimension, SegmentsAndPointsKeepTheirStoredForms)
{
    const QByteArray punkt = "<gml:pos>414100.000 5714000.000</gml:pos>";
    QByteArray text = Lesen(kFälle);
    ASSERT_EQ(text.count(punkt), 1);
    // the boundary's gml:LineString becomes a gml:Curve of two segments
    const qsizetype anfang = text.indexOf("<gml:LineString gml:id=\"DEBBEX0000000B01_l\"");
    const qsizetype ende = text.indexOf("</gml:LineString>", anfang);
    ASSERT_TRUE(anfang > 0 && ende > anfang);
    text.replace(anfang, ende + qsizetype(sizeof("</gml:LineString>")) - 1 - anfang, "<gml:Curve gml:id=\"c\" srsName=\"urn:adv:crs:ETRS89_UTM33\" srsDimension=\" +03 \"><gml:segments>"
                        "<gml:LineStringSegment><gml:posList>414100.000 5714000.000 7.5 414120.000 5714010.000 7.5"
                        "</gml:posList></gml:LineStringSegment><gml:LineStringSegment><gml:posList srsDimension=\"2\">"
                        "414120.000 5714010.000 414140.000 5714000.000</gml:posList></gml:LineStringSegment>"
                        "</gml:segments></gml:Curve>");
    const QByteArray mitHöhe = QByteArray(text).replace(punkt, "<gml:pos srsDimension=\"3\">414100.000 5714000.000 51.125</gml:pos>");
    ASSERT_TRUE(Importieren(mitHöhe)) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.Wert("SELECT \"gml:LineStringSegment\" FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000;414120.000 5714010.000;414120.000 5714010.000;414140.000 5714000.000");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000 414120.000 5714010.000 414120.000 5714010.000 414140.000 5714000.000");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K12'"), "414100.000 5714000.000");
    ASSERT_TRUE(Importieren(text.replace(punkt, "<gml:pos>414100.000 5714000.000 51.125</gml:pos>"))) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.Wert("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K12'"), "414100.000 5714000.000 51.125");
}

// A height-only location, a gml:Point of one number with srsDimension="1" in the height
// system, reads as it did before srsDimension was read at all: its height alone.
TEST_F(Positionsdimension, AHeightOnlyLocationKeepsItsHeight)
{
    ASSERT_TRUE(Importieren(MitHöhenort(false))) << u.ergebnis.log.toStdString();
    const std::string ohne = u.Inhalt();
    const QByteArray mit = MitHöhenort(true);
    ASSERT_TRUE(mit.contains(kHöhenortMitDimension));
    ASSERT_TRUE(Importieren(mit)) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.Wert("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K13'"), "45.25");
    EXPECT_EQ(u.Wert("SELECT \"AX_Aufnahmepunkt\" FROM \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" WHERE id = 'DEBBEX0000000K13'"),
              "DEBBEX0000000K11");
    EXPECT_EQ(u.Inhalt(), ohne);
}

// A count of values that does not fit the dimension in force, and a dimension that is no 2
// or 3, end the import: the message names the table, the field and the delivery's object.
TEST_F(Positionsdimension, ACountThatDoesNotFitOrABadDimensionEndsTheImportNamingTheObject)
{
    struct Fall
    {
        const char* alt;
        const char* neu;
        const char* fehler;   // the ERR line of the log up to the line number
    };
    const char* linie = "<gml:posList>414100.000 5714000.000 414140.000 5714000.000</gml:posList>";
    const char* system = "<gml:LineString gml:id=\"DEBBEX0000000B01_l\" srsName=\"urn:adv:crs:ETRS89_UTM33\">";
    const Fall fälle[] = {
        {linie, "<gml:posList srsDimension=\"3\">414100.000 5714000.000 1 414140.000 5714000.000</gml:posList>",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:posList mit 5 Werten passt nicht zu srsDimension 3: "
         "\"414100.000 5714000.000 1 414140.000 5714000.000\"), ID: DEBBEX0000000B01, Zeile: "},
        // inherited from the line: four values are no whole positions of three
        {system, "<gml:LineString gml:id=\"DEBBEX0000000B01_l\" srsName=\"urn:adv:crs:ETRS89_UTM33\" srsDimension=\"3\">",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:posList mit 4 Werten passt nicht zu srsDimension 3: "
         "\"414100.000 5714000.000 414140.000 5714000.000\"), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"2\">414100.000 5714000.000 414140.000</gml:posList>",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:posList mit 3 Werten passt nicht zu srsDimension 2: "
         "\"414100.000 5714000.000 414140.000\"), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"x\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (srsDimension \"x\" ist weder 1, 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"4\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (srsDimension \"4\" ist weder 1, 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"18446744073709551619\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (srsDimension \"18446744073709551619\" ist weder 1, 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        // a point's gml:pos holds one position
        {"<gml:pos>414100.000 5714000.000</gml:pos>", "<gml:pos srsDimension=\"3\">414100.000 5714000.000</gml:pos>",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:pos mit 2 Werten passt nicht zu srsDimension 3: "
         "\"414100.000 5714000.000\"), ID: DEBBEX0000000K12, Zeile: "},
        {"<gml:pos>414100.000 5714000.000</gml:pos>", "<gml:pos srsDimension=\"1\">414100.000 5714000.000</gml:pos>",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:pos mit 2 Werten passt nicht zu srsDimension 1: "
         "\"414100.000 5714000.000\"), ID: DEBBEX0000000K12, Zeile: "},
        // heights alone make no line
        {linie, "<gml:posList srsDimension=\"1\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (gml:posList mit srsDimension 1 außerhalb eines gml:Point: eine Höhe allein ist "
         "keine Lage), ID: DEBBEX0000000B01, Zeile: "},
        // nor does one height in a line's place, though its count fits
        {linie, "<gml:pos srsDimension=\"1\">45.25</gml:pos>",
         ", ERR: Typen unverträglich (gml:pos mit srsDimension 1 außerhalb eines gml:Point: eine Höhe allein ist "
         "keine Lage), ID: DEBBEX0000000B01, Zeile: "},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.neu);
        QByteArray text = Lesen(kFälle);
        ASSERT_EQ(text.count(f.alt), 1);
        EXPECT_FALSE(Importieren(text.replace(f.alt, f.neu)));
        const QString log = u.ergebnis.log;
        EXPECT_TRUE(log.contains(QString::fromUtf8(f.fehler))) << log.toStdString();
        const char* tabelle = std::strstr(f.fehler, "K12") ? "AX_PunktortAU" : "AX_BesondereFlurstuecksgrenze";
        EXPECT_TRUE(log.contains(QStringLiteral(", Tabellenname: %1, Feldname: position, ").arg(QLatin1String(tabelle))))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral(", ALKIS importiert...")));
    }
}

TEST(SrsDimension, OnlyOneTwoAndThreeInXmlsFormsAreDimensions)
{
    for (const char* zwei : {"2", " 2\t", "+2", "002", "+0002"})
        EXPECT_EQ(nasleser::SrsDimensionLesen(zwei), 2) << zwei;
    EXPECT_EQ(nasleser::SrsDimensionLesen("1"), 1);
    EXPECT_EQ(nasleser::SrsDimensionLesen("3"), 3);
    for (const char* kein : {"", " ", "0", "4", "-3", "-1", "3.0", "1.0", "2 3", "++3", "0x3", "٣", "18446744073709551618"})
        EXPECT_EQ(nasleser::SrsDimensionLesen(kein), -1) << kein;
}

}  // namespace

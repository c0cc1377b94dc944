// The NAS reader on positions with heights: a srsDimension of 3 on a gml:posList or on the
// geometry around it makes three numbers one position. Read in pairs, "x1 y1 z1 x2 y2 z2"
// was the line (x1,y1),(z1,x2),(y2,z2); GDAL reads it as two points with heights. The
// working database keeps the places a 2-D delivery gives; a count that does not fit and a
// dimension that is no 2 or 3 end the import naming the table, the field and the object.
#include "nastest.h"

#include "dreidimensional.h"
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

    // A delivery of the test's own, imported.
    bool Importieren(const QByteArray& text, const QString& name = QStringLiteral("lage.xml"))
    {
        const QString pfad = u.daten + name;
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(text), text.size());
        f.close();
        ALKISDatenbank.Schließen();
        return u.Import(pfad);
    }
    // Every table of the working database, row by row with every column.
    QStringList Tabellen()
    {
        QStringList zeilen;
        for (const QString& tabelle : u.Spalte(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            QStringList spalten = u.Spalte(QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                                               .arg(QString(tabelle).replace(QLatin1Char('\''), QStringLiteral("''"))));
            for (QString& sp : spalten)
                sp = QStringLiteral("quote(%1)").arg(Bezeichner(sp));
            zeilen << QStringLiteral("== ") + tabelle;
            zeilen << u.Spalte(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(spalten.join(QStringLiteral(" || '|' || ")),
                                                                                        Bezeichner(tabelle)));
        }
        return zeilen;
    }
};

std::string T(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// Rings (with an arc, an inner ring), a boundary line and the land-use objects of 3-D
// deliveries, the dimension on each position list or on the geometry around it: every
// table holds what the 2-D delivery gives.
TEST_F(Positionsdimension, ThreeDimensionalPositionListsGiveTheTablesOfTheTwoDimensionalDelivery)
{
    for (const QString& quelle : {NasSample(), kFälle}) {
        ASSERT_TRUE(Importieren(Lesen(quelle))) << u.ergebnis.log.toStdString();
        const QStringList flach = Tabellen();
        for (Dimensionsangabe angabe : {Dimensionsangabe::AmPosList, Dimensionsangabe::AnDerGeometrie}) {
            SCOPED_TRACE(quelle.toStdString() + (angabe == Dimensionsangabe::AmPosList ? " am posList" : " an der Geometrie"));
            const QByteArray text = Dreidimensional(Lesen(quelle), angabe);
            ASSERT_TRUE(text.contains(angabe == Dimensionsangabe::AmPosList ? "srsDimension=\"3\">412000.000 5712000.000 41.25 "
                                                                  : "<gml:Surface srsDimension=\"3\" "));
            ASSERT_TRUE(Importieren(text)) << u.ergebnis.log.toStdString();
            EXPECT_EQ(T(Tabellen()), T(flach));
        }
    }
    // the places themselves, as the 2-D delivery has them
    EXPECT_EQ(u.Wert("SELECT position FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000 414140.000 5714000.000");
}

// A line of segments keeps its points "x y;x y"; a point keeps its height; the value of
// srsDimension may be written as XML writes a positive whole number.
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
    text.replace(punkt, "<gml:pos srsDimension=\"3\">414100.000 5714000.000 51.125</gml:pos>");
    ASSERT_TRUE(Importieren(text)) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.Wert("SELECT \"gml:LineStringSegment\" FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000;414120.000 5714010.000;414120.000 5714010.000;414140.000 5714000.000");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_BesondereFlurstuecksgrenze WHERE id = 'DEBBEX0000000B01'"),
              "414100.000 5714000.000 414120.000 5714010.000 414120.000 5714010.000 414140.000 5714000.000");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K12'"), "414100.000 5714000.000 51.125");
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
         ", ERR: Typen unverträglich (srsDimension \"x\" ist weder 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"4\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (srsDimension \"4\" ist weder 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        {linie, "<gml:posList srsDimension=\"18446744073709551619\">414100.000 5714000.000 414140.000 5714000.000</gml:posList>",
         ", ERR: Typen unverträglich (srsDimension \"18446744073709551619\" ist weder 2 noch 3), ID: DEBBEX0000000B01, Zeile: "},
        // a point's gml:pos holds one position
        {"<gml:pos>414100.000 5714000.000</gml:pos>", "<gml:pos srsDimension=\"3\">414100.000 5714000.000</gml:pos>",
         ", ERR: Index außerhalb des gültigen Bereichs (gml:pos mit 2 Werten passt nicht zu srsDimension 3: "
         "\"414100.000 5714000.000\"), ID: DEBBEX0000000K12, Zeile: "},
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

TEST(SrsDimension, OnlyTwoAndThreeInXmlsFormsAreDimensions)
{
    for (const char* zwei : {"2", " 2\t", "+2", "002", "+0002"})
        EXPECT_EQ(nasleser::SrsDimensionLesen(zwei), 2) << zwei;
    EXPECT_EQ(nasleser::SrsDimensionLesen("3"), 3);
    for (const char* kein : {"", " ", "0", "1", "4", "-3", "3.0", "2 3", "++3", "0x3", "٣", "18446744073709551618"})
        EXPECT_EQ(nasleser::SrsDimensionLesen(kein), -1) << kein;
}

}  // namespace

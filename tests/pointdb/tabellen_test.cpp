// The point database's fixed tables written down: the fields of table QGIS in their order,
// every field of a point-file row and of an SQL row as the import stores them, the zone
// check at its bounds and the seventeen display colours.
#include "pointdb/darstellung.h"
#include "pointdb/punktdb.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDaten = Testdaten("/pointdb/");

QStringList Sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), QStringLiteral("-nullvalue"),
                                        QStringLiteral("<null>"), db, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Fields 1 to 20 in their order, NULL shown as <null>.
const QString kAlleFelder = QStringLiteral(
    "SELECT rev_pnr, jahr, folge, linientyp, linienname, pnr, rw, hw, dhhn92, diff, messtyp, zustand, the_geom, "
    "zeitstempel, vat, diff_Hoehe, y_utm, x_utm, lfdNr_rev_pnr, NrDummy FROM QGIS WHERE rev_pnr = '%1'");

}  // namespace

TEST(PunktTabelle, FelderInIhrerReihenfolge)
{
    EXPECT_EQ(PunktFelder(),
              (QStringList{QStringLiteral("rev_pnr"), QStringLiteral("jahr"), QStringLiteral("folge"),
                           QStringLiteral("linientyp"), QStringLiteral("linienname"), QStringLiteral("pnr"),
                           QStringLiteral("rw"), QStringLiteral("hw"), QStringLiteral("dhhn92"), QStringLiteral("diff"),
                           QStringLiteral("messtyp"), QStringLiteral("zustand"), QStringLiteral("the_geom"),
                           QStringLiteral("zeitstempel"), QStringLiteral("vat"), QStringLiteral("diff_Hoehe"),
                           QStringLiteral("y_utm"), QStringLiteral("x_utm"), QStringLiteral("lfdNr_rev_pnr"),
                           QStringLiteral("NrDummy"), QStringLiteral("link")}));
}

// Every field of one row of each kind of file, written down from the fixtures.
TEST(PunktTabelle, JedesFeldEinerPunktdateiUndEinerSqlZeile)
{
    Testordner tmp;
    PunktZustand z;
    const QString heute = QDate::currentDate().toString(Qt::ISODate);
    struct Fall { const char* datei; bool punktdatei; const char* nummer; const char* zeile; };
    const Fall fälle[] = {
        // "4711 HP 33391390.731 5817855.241 34.512": five columns unchanged, the rest empty
        // or untouched, the sort key right-aligned in 20 characters.
        {"punkte_lf.pkt", true, "4711",
         "4711|%1|<null>||||||34.512|<null>||||%1|HP|0.0000|33391390.731|5817855.241|1|                4711"},
        // VALUES('12.03.2020', 'N', 'L1', '4713', 4713, 391400, 5817800, 33.95, 2, 'gut, gesichert',
        // ST_GeomFromText('POINT(391400 5817800)',25833), 0, 'AP'): values 2 to 4 keep their
        // apostrophes, rw ".000", hw "0.000", dhhn92 "0.0000", no zone fields, no sort key.
        {"punkte.sql", false, "4713",
         "4713|2020-03-12|<null>|'N'|'L1'|'4713'|391400.000|5817800.000|33.9500|<null>|2|gut, gesichert|"
         "391400 5817800|%1|'AP'|0.0000|||1|<null>"},
    };
    for (const Fall& f : fälle) {
        ASSERT_TRUE(QGIS_einlesen(z, kDaten + QString::fromLatin1(f.datei), f.punktdatei, tmp.path() + QLatin1Char('/')).ok);
        EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, kAlleFelder.arg(QString::fromLatin1(f.nummer))).join('\n').toStdString(),
                  QString::fromUtf8(f.zeile).arg(heute).toStdString());
    }
}

// The rounded easting needs seven characters; of those only a leading 5 fails.
TEST(PunktTabelle, ZonenprüfungAnIhrenGrenzen)
{
    struct Fall { const char* ostwert; int ergebnis; };
    const Fall fälle[] = {
        {"999999.4", 1},   // rounds to 999999: six characters
        {"999999.5", 0},   // rounds to 1000000: seven
        {"1000000", 0},    {"5000000", 2},   {"5999999.4", 2}, {"6000000", 0}, {"4999999.4", 0},
        {"32500000.000", 0},   // eight characters beginning with 3
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(ZonenPrüfung(QString::fromUtf8(f.ostwert)), f.ergebnis) << f.ostwert;
}

// The colour list of the point window: name and Windows colour value (red in the low byte)
// of every entry; "ohne" is 0.
TEST(PunktTabelle, SiebzehnFarben)
{
    struct Fall { const char* name; std::uint32_t wert; };
    const Fall fälle[] = {
        {"Blau", 0xFF0000},     {"Blaugrün", 0x808000}, {"Dunkelblau", 0x800000},     {"Dunkelgrün", 0x008000},
        {"Dunkelrot", 0x000080}, {"Gelb", 0x00FFFF},     {"Grau", 0x808080},           {"Grün", 0x00FF00},
        {"Hellgrau", 0xE0E0E0}, {"Magenta", 0xFF00FF},  {"Ocker", 0x008080},          {"Rot", 0x0000FF},
        {"Schwarz", 0x010101},  {"Violett", 0x800080},  {"Weiss", 0xFEFEFE},          {"Zyan (Türkis)", 0xFFFF00},
        {"ohne", 0},
    };
    for (int i = 0; i < 17; ++i) {
        EXPECT_STREQ(QGISFarbnamen()[i], fälle[i].name) << i;
        EXPECT_EQ(QGISTextfarben()[i], fälle[i].wert) << i;
    }
}

// The fitted scale is raised to 1000 below it: 720 points are 0.254 m, so an easting span of
// 168.91 m gives 665 × 1.5 = 997.5 → 1000, one of 170.18 m gives 670 × 1.5 = 1005.
TEST(PunktTabelle, EinpassungNichtUnterTausend)
{
    EXPECT_EQ(EinpassungBerechnen({{33391000, 5817000}, {33391168.91, 5817000}}, 720, 720).maßstab, 1000);
    EXPECT_EQ(EinpassungBerechnen({{33391000, 5817000}, {33391170.18, 5817000}}, 720, 720).maßstab, 1005);
}

// On a picture of 720 × 450 points (0.254 m × 0.15875 m) the easting span is measured
// against the width and the northing span against the height; the larger scale wins.
TEST(PunktTabelle, EinpassungNachDerGrößerenSpanne)
{
    struct Fall { double breite, höhe; long long maßstab; const char* was; };
    const Fall fälle[] = {
        {127, 254, 2400, "tall: 254 / 0.15875 = 1600 beats 127 / 0.254 = 500"},
        {254, 127, 1500, "wide: 254 / 0.254 = 1000 beats 127 / 0.15875 = 800"},
        {254, 158.75, 1500, "both 1000"},
        {254, 159.385, 1506, "the northing just ahead: 1004 × 1.5"},
    };
    for (const Fall& f : fälle) {
        const Einpassung e = EinpassungBerechnen({{33391000, 5817000}, {33391000 + f.breite, 5817000 + f.höhe}}, 720, 450);
        EXPECT_EQ(e.maßstab, f.maßstab) << f.was;
    }
}
